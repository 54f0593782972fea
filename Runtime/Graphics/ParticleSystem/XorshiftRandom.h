#pragma once
// The particle code's random generator is the engine's xorshift128 Rand under the particle code's name:
// one implementation, so the legacy particle generators (ParticleRandom.h) and the modules that re-seed
// a generator per particle from its seed plus a constant of their own draw the same sequences.

#include "Runtime/Utilities/Rand.h"

typedef Rand XorshiftRandom;
