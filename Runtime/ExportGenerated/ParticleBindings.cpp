// HalvoEngine.ParticleEmitter and HalvoEngine.ParticleAnimator: emission switches and bursts, the emission
// bounds, clearing, and the animator's five colour keys. `this` is converted first on every call.

#include <cstring>

#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "core-math/Color.h"

namespace
{
// Above 1 gives 255, else max(0, value) × 255 rounded.
uint8_t ChannelToByte(float value)
{
    // NaN fails both this test and the next one, so it ends up as 0 and never reaches the integer
    // cast as NaN.
    if (value > 1.0f)
        return 255;
    const float clamped = value > 0.0f ? value : 0.0f;
    // Adding 0.5 turns the cast's truncation into rounding: 0.5 gives 127.5 + 0.5 = 128. At the
    // top, 1.0 gives 255.5, which truncates to 255, so the result always fits the byte.
    return static_cast<uint8_t>(static_cast<uint32_t>(clamped * 255.0f + 0.5f));
}

void ParticleEmitter_set_emit(ScriptingObjectWrapper* self, ScriptingBool emit)
{
    if (ParticleEmitter* emitter = SelfToObjectOrThrow<ParticleEmitter>(self))
        emitter->SetEmit(emit != 0);
}

// A negative count emits nothing (the spawn point still snaps).
void ParticleEmitter_Emit2(ScriptingObjectWrapper* self, int count)
{
    if (ParticleEmitter* emitter = SelfToObjectOrThrow<ParticleEmitter>(self))
        emitter->EmitFromScript(count);
}

void ParticleEmitter_INTERNAL_CALL_ClearParticles(ScriptingObjectWrapper* self)
{
    if (ParticleEmitter* emitter = SelfToObjectOrThrow<ParticleEmitter>(self))
        emitter->ClearParticles();
}

float ParticleEmitter_get_minEmission(ScriptingObjectWrapper* self)
{
    // A failed conversion of `this` yields a null emitter, and the script then gets 0 rather than
    // a read through null.
    ParticleEmitter* emitter = SelfToObjectOrThrow<ParticleEmitter>(self);
    return emitter != nullptr ? emitter->m_MinEmission : 0.0f;
}

float ParticleEmitter_get_maxEmission(ScriptingObjectWrapper* self)
{
    ParticleEmitter* emitter = SelfToObjectOrThrow<ParticleEmitter>(self);
    return emitter != nullptr ? emitter->m_MaxEmission : 0.0f;
}

// Builds a new managed array on each call, so a script that edits an element changes only its
// copy; the animator's keys change when the array is assigned back through the setter.
MonoArray* ParticleAnimator_get_colorAnimation(ScriptingObjectWrapper* self)
{
    ParticleAnimator* animator = SelfToObjectOrThrow<ParticleAnimator>(self);
    MonoManager* manager = GetMonoManagerPtr();
    if (animator == nullptr || manager == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(manager->GetCommonClasses().color, 5);
    if (array == nullptr)
        return nullptr;
    ColorRGBAf* colors = GetScriptingArrayStart<ColorRGBAf>(array);
    for (int i = 0; i < 5; ++i)
    {
        // Byte channels become floats in 0..1. The setter's rounding undoes this exactly: 128
        // becomes about 0.502, which times 255 plus 0.5 is about 128.5 and truncates to 128 again.
        const ColorRGBA32& key = animator->m_ColorAnimation[i];
        colors[i] = ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, key.a / 255.0f);
    }
    return array;
}

void ParticleAnimator_set_colorAnimation(ScriptingObjectWrapper* self, MonoArray* colors)
{
    ParticleAnimator* animator = SelfToObjectOrThrow<ParticleAnimator>(self);
    if (animator == nullptr)
        return;
    if (colors == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    // The length is checked before the first write, so an array of 4 or 6 colours leaves all five
    // keys as they were.
    if (GetScriptingArraySize(colors) != 5)
    {
        ThrowScriptEngineError(" Array needs to contain exactly 5 Colors for colorAnimation.");
        return;
    }
    // The elements are read in place, which holds only while the managed colour has the layout of
    // ColorRGBAf.
    const ColorRGBAf* values = GetScriptingArrayStart<ColorRGBAf>(colors);
    for (int i = 0; i < 5; ++i)
        animator->m_ColorAnimation[i] = ColorRGBA32(ChannelToByte(values[i].r), ChannelToByte(values[i].g),
                                                    ChannelToByte(values[i].b), ChannelToByte(values[i].a));
}

// The casts erase each function's signature, so the compiler can't check it against the managed
// declaration; a changed parameter list must be changed on both sides.
const InternalCallEntry kEntries[] = {
    {"HalvoEngine.ParticleAnimator::get_colorAnimation", reinterpret_cast<const void*>(&ParticleAnimator_get_colorAnimation)},
    {"HalvoEngine.ParticleAnimator::set_colorAnimation", reinterpret_cast<const void*>(&ParticleAnimator_set_colorAnimation)},
    {"HalvoEngine.ParticleEmitter::Emit2", reinterpret_cast<const void*>(&ParticleEmitter_Emit2)},
    {"HalvoEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles",
     reinterpret_cast<const void*>(&ParticleEmitter_INTERNAL_CALL_ClearParticles)},
    {"HalvoEngine.ParticleEmitter::get_minEmission", reinterpret_cast<const void*>(&ParticleEmitter_get_minEmission)},
    {"HalvoEngine.ParticleEmitter::get_maxEmission", reinterpret_cast<const void*>(&ParticleEmitter_get_maxEmission)},
    {"HalvoEngine.ParticleEmitter::set_emit", reinterpret_cast<const void*>(&ParticleEmitter_set_emit)},
};
} // namespace

InternalCallGroup GetParticleInternalCalls()
{
    // The group points into the static table and copies nothing, so the caller has nothing to
    // free.
    return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};
}
