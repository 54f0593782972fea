#pragma once
// A small xorshift128 pseudo-random generator; a plain value, one per user (not thread-safe to share).
// Seeding spreads the seed over the four words: x = seed, then each next word is the previous one
// times 1812433253 plus 1. The particle code knows it as XorshiftRandom
// (Runtime/Graphics/ParticleSystem/XorshiftRandom.h); its modules keep the four words in their own records.

#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1U;
        z = y * 1812433253U + 1U;
        w = z * 1812433253U + 1U;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
        return w;
    }

    // Uniform in [0, 1], from the low 23 bits; both ends are reachable.
    float GetFloat() { return ToFloat(Get()); }

    // The float of one drawn word, for callers that take more than the float from a draw. The factor is
    // the float nearest 1 / 8388607 (bits 0x34000001), so 0x7FFFFF maps to exactly 1.
    static float ToFloat(uint32_t word)
    {
        return static_cast<float>(word & 0x007FFFFFU) * (1.0f / 8388607.0f);
    }

    uint32_t x, y, z, w;
};
