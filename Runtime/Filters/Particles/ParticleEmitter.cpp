#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include "Runtime/Misc/ServiceCallTrace.h"

void ParticleEmitter::UpdateAllEmitters()
{
    TraceServiceCall("ParticleEmitter::UpdateAllEmitters");
}
