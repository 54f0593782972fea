/*
 * Compares the generator's state words and first outputs with fixed values for three seeds, then
 * checks the range of its floats. The exact numbers matter because any change to the seeding or
 * the shifts would alter every seeded sequence.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Rand.h"

namespace
{
TEST(RandTest, SeedSpreadsOverFourWordsAndSequenceIsXorshift128)
{
    struct Case
    {
        uint32_t seed;
        uint32_t words[4];
        uint32_t sequence[3];
    };
    // Worked out independently: each word is the previous one times 1812433253 plus 1, modulo 2^32.
    const Case cases[] = {
        {0, {0x0, 0x1, 0x6c078966, 0x714acb3f}, {0x714ac516, 0x714ac336, 0x215638c0}},
        {1, {0x1, 0x6c078966, 0x714acb3f, 0xdbffe6dc}, {0xdbfff5aa, 0x8be31b0a, 0xacd72a7a}},
        {12345, {0x3039, 0x7770877e, 0x3459e2b7, 0x28cb6134}, {0x294b1dec, 0xdaf324cc, 0x2144297f}},
    };
    for (const Case& c : cases)
    {
        Rand random(c.seed);
        // The state is read before the first Get(), which shifts it. For seed 0, x is 0, so the
        // first output is w ^ (w >> 19): 0x714acb3f ^ 0xe29 = 0x714ac516.
        EXPECT_EQ(random.x, c.words[0]);
        EXPECT_EQ(random.y, c.words[1]);
        EXPECT_EQ(random.z, c.words[2]);
        EXPECT_EQ(random.w, c.words[3]);
        for (uint32_t expected : c.sequence)
            EXPECT_EQ(random.Get(), expected) << "seed " << c.seed;
        // Reseeding restarts the same sequence.
        random.SetSeed(c.seed);
        EXPECT_EQ(random.Get(), c.sequence[0]);
    }
}

TEST(RandTest, FloatsStayInTheUnitInterval)
{
    Rand random(7);
    for (int i = 0; i < 10000; ++i)
    {
        const float value = random.GetFloat();
        // Both ends are allowed, so callers must be ready for exactly 1.0.
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}
} // namespace
