/*
 * Each call traces its own name and leaves no state for the other.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include "Runtime/Misc/ServiceCallTrace.h"

void ParticleSystem::BeginUpdateAll()
{
    TraceServiceCall("ParticleSystem::BeginUpdateAll");
}

void ParticleSystem::EndUpdateAll()
{
    TraceServiceCall("ParticleSystem::EndUpdateAll");
}
