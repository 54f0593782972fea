/*
 * Backs three managed calls that reach a particle emitter through its script wrapper, so a case
 * can set the emission bounds and then check the particle count and the emit flag.
 */
#include "tests/Managed/ParticleHostServices.h"

#include <mono/metadata/loader.h>

#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Scripting/InternalCallFrame.h"

namespace
{
void ParticleHost_SetEmission(ScriptingObjectWrapper* wrapper, float minEmission, float maxEmission)
{
    if (ParticleEmitter* emitter = WrapperToObject<ParticleEmitter>(wrapper))
    {
        // Both bounds go straight into the emitter's fields as given; without an emitter the call
        // does nothing.
        emitter->m_MinEmission = minEmission;
        emitter->m_MaxEmission = maxEmission;
    }
}

int ParticleHost_Count(ScriptingObjectWrapper* wrapper)
{
    ParticleEmitter* emitter = WrapperToObject<ParticleEmitter>(wrapper);
    // -1 means no emitter, which keeps it apart from 0, an emitter with no particles.
    return emitter != nullptr ? static_cast<int>(emitter->GetParticles().size()) : -1;
}

bool ParticleHost_Emits(ScriptingObjectWrapper* wrapper)
{
    ParticleEmitter* emitter = WrapperToObject<ParticleEmitter>(wrapper);
    return emitter != nullptr && emitter->m_Emit;
}
} // namespace

void RegisterParticleHostServices()
{
    mono_add_internal_call("HalvoCases.ParticleHost::SetEmission", reinterpret_cast<void*>(&ParticleHost_SetEmission));
    mono_add_internal_call("HalvoCases.ParticleHost::Count", reinterpret_cast<void*>(&ParticleHost_Count));
    mono_add_internal_call("HalvoCases.ParticleHost::Emits", reinterpret_cast<void*>(&ParticleHost_Emits));
}
