/*
 * Keeps four separately seeded generators at file scope, so draws from one leave the sequences of
 * the others unchanged. A reset gives each the seed it was constructed with, and references handed
 * out earlier stay usable.
 */
#include "Runtime/Filters/Particles/ParticleRandom.h"

#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/Rand.h"

namespace
{
Rand gAnimatorRandom(2);
Rand gEllipsoidRandom[2] = {Rand(3), Rand(4)};
Rand gEmitterRandom(5);
} // namespace

void ResetParticleRandomGenerators()
{
    TraceServiceCall("ResetParticleRandomGenerators");
    gAnimatorRandom.SetSeed(2);
    gEllipsoidRandom[0].SetSeed(3);
    gEllipsoidRandom[1].SetSeed(4);
    gEmitterRandom.SetSeed(5);
}

Rand& GetParticleAnimatorRandom()
{
    return gAnimatorRandom;
}

Rand& GetEllipsoidParticleEmitterRandom(int index)
{
    return gEllipsoidRandom[index == 1 ? 1 : 0];
}

Rand& GetParticleEmitterRandom()
{
    return gEmitterRandom;
}
