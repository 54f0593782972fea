#pragma once
// The random generators of the legacy particle module: one for the particle animator, two for ellipsoid
// emitters, one for the particle emitter. They are reseeded after every replacing level load so a level
// plays the same each time. Main thread only; references stay valid for the whole run.

class Rand;

// Seeds the animator's generator with 2, the ellipsoid emitters' with 3 and 4, the emitter's with 5.
void ResetParticleRandomGenerators();

Rand& GetParticleAnimatorRandom();
// index 0 or 1; any other index answers generator 0.
Rand& GetEllipsoidParticleEmitterRandom(int index);
Rand& GetParticleEmitterRandom();
