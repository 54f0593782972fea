#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/Graphics/ParticleSystem/XorshiftRandom.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct XorshiftCase
{
    uint32_t seed;
    uint32_t state[4];
    uint32_t words[3];
    uint32_t floatBits[3];
};

// Worked out from the formulas alone: each state word is the previous one times 1812433253 plus 1; a draw
// is t = x ^ (x << 11), the words shift down, w ^= (w >> 19) ^ t ^ (t >> 8); the float is the low 23 bits
// of w times the float with bits 0x34000001, e.g. seed 5: 0x546da7 * 0x1.000002p-23 = 0x3f28db4f.
const XorshiftCase kSeedCases[] = {
    {5,
     {0x5, 0x1c25aefa, 0x8657d2a3, 0x86d45550},
     {0x86d46da7, 0xb7b751f9, 0x8f4d4f66},
     {0x3f28db4f, 0x3edd47e6, 0x3f1a9ecd}},
    {3,
     {0x3, 0x44169c30, 0x7bd14ef1, 0xb16a1e16},
     {0xb16a1020, 0x416ded21, 0xb03a853b},
     {0x3f542042, 0x3f5bda44, 0x3eea14ee}},
    {2,
     {0x2, 0xd80f12cb, 0x768e0d18, 0x46b50279},
     {0x46b51abd, 0xe68cc1ea, 0xe06cf6ee},
     {0x3ed46af6, 0x3dcc1ea2, 0x3f59edde}},
};

TEST(XorshiftRandomTest, SeedsFiveThreeAndTwoDrawTheWorkedOutWordsAndFloats)
{
    for (const XorshiftCase& c : kSeedCases)
    {
        XorshiftRandom words(c.seed);
        EXPECT_EQ(words.x, c.state[0]) << "seed " << c.seed;
        EXPECT_EQ(words.y, c.state[1]) << "seed " << c.seed;
        EXPECT_EQ(words.z, c.state[2]) << "seed " << c.seed;
        EXPECT_EQ(words.w, c.state[3]) << "seed " << c.seed;
        XorshiftRandom floats(c.seed);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(words.Get(), c.words[i]) << "seed " << c.seed << " draw " << i;
            EXPECT_EQ(FloatBits(floats.GetFloat()), c.floatBits[i]) << "seed " << c.seed << " draw " << i;
            EXPECT_EQ(FloatBits(XorshiftRandom::ToFloat(c.words[i])), c.floatBits[i]);
        }
    }
}

TEST(XorshiftRandomTest, TheLegacyParticleGeneratorsAreThisGenerator)
{
    static_assert(std::is_same<XorshiftRandom, Rand>::value, "one generator, two names");
    ResetParticleRandomGenerators();
    XorshiftRandom* generators[] = {&GetParticleEmitterRandom(), &GetEllipsoidParticleEmitterRandom(0),
                                    &GetParticleAnimatorRandom()};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FloatBits(generators[g]->GetFloat()), kSeedCases[g].floatBits[i])
                << "seed " << kSeedCases[g].seed << " draw " << i;
    ResetParticleRandomGenerators();
}

TEST(XorshiftRandomTest, FloatsReachBothEndsAndUseOnlyTheLow23Bits)
{
    EXPECT_EQ(FloatBits(1.0f / 8388607.0f), 0x34000001u);
    EXPECT_EQ(XorshiftRandom::ToFloat(0), 0.0f);
    EXPECT_EQ(XorshiftRandom::ToFloat(0x007FFFFFu), 1.0f);
    EXPECT_EQ(XorshiftRandom::ToFloat(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(XorshiftRandom::ToFloat(0xFF800000u), 0.0f);
}

TEST(XorshiftRandomTest, AModuleReseedRepeatsItsSequenceAndWrapsTheSeedSum)
{
    // A particle's seed plus a module constant wraps modulo 2^32, and the same sum gives the same draws.
    const uint32_t particleSeed = 0x80000000u;
    const uint32_t moduleConstant = 0x96AA4DE3u;
    XorshiftRandom first(particleSeed + moduleConstant);
    XorshiftRandom again(0x16AA4DE3u);
    XorshiftRandom zero(0);
    XorshiftRandom zeroAgain(0);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(first.Get(), again.Get());
        EXPECT_EQ(FloatBits(zero.GetFloat()), FloatBits(zeroAgain.GetFloat()));
    }
}
} // namespace
