/*
 * Checks a colour gradient whose keys hold colour and alpha together but are placed by two
 * separate 16-bit time lists, so the two sides blend independently. The gradient tests fill keys
 * by hand and compare Evaluate with exact bytes, which pins down the fixed-point rounding as well
 * as the shape. Bake is compared with Evaluate at the merged key times, and RepairAfterRead with
 * the keys it must leave behind. The last test covers process-wide slots instead, which it has to
 * hand back empty for whatever runs after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core-math/ColorSpace.h"
#include "core-math/Gradient.h"
#include "core-math/ModuleInterfaces.h"

namespace
{
// Red at 0 to blue at 65535, alpha 255 to 0 over the same span.
Gradient RedToBlue()
{
    Gradient g;
    g.m_NumColorKeys = 2;
    g.m_NumAlphaKeys = 2;
    g.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(0, 0, 255, 0);
    // Times 0 to 65535 stand for 0 to 1. Key i has a colour time and an alpha time, though both
    // values sit in m_Keys[i].
    g.m_ColorTimes[0] = g.m_AlphaTimes[0] = 0;
    g.m_ColorTimes[1] = g.m_AlphaTimes[1] = 65535;
    return g;
}
} // namespace

TEST(Gradient, EvaluatesPackedChannelsInFixedPoint)
{
    // Half of 255 is inexact, and both directions end on 127. Blue rises by 255 * 128 >> 8 = 127,
    // while red and alpha change by -127.5, which the shift rounds down to -128, so 255 - 128 =
    // 127. Rounding to nearest would fail here.
    const Gradient g = RedToBlue();
    // T = 32768, f = 128; the packed subtraction borrows from the blue lane.
    EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(127, 0, 127, 127));

    // NaN is expected to act like a time below the range, so the clamp has to turn an unordered
    // comparison into 0 before the time becomes an integer.
    struct Case
    {
        const char* name;
        float time;
        ColorRGBA32 expected;
    } cases[] = {
        {"start", 0.0f, ColorRGBA32(255, 0, 0, 255)},
        {"end", 1.0f, ColorRGBA32(0, 0, 255, 0)},
        {"below range", -3.0f, ColorRGBA32(255, 0, 0, 255)},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), ColorRGBA32(255, 0, 0, 255)},
        {"above range", 7.0f, ColorRGBA32(0, 0, 255, 0)},
        {"infinity", std::numeric_limits<float>::infinity(), ColorRGBA32(0, 0, 255, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.Evaluate(c.time), c.expected) << c.name;
}

TEST(Gradient, FindsTheSegmentAndClampsToTheOuterKeys)
{
    Gradient g;
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(200, 100, 0, 255);
    g.m_Keys[2] = ColorRGBA32(200, 100, 50, 255);
    g.m_ColorTimes[0] = 16384;
    g.m_ColorTimes[1] = 32768;
    g.m_ColorTimes[2] = 49152;
    // Keys 0 and 1 both carry alpha 255, so alpha stays 255 and the checks below depend on colour
    // alone.
    g.m_NumAlphaKeys = 2;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 65535;

    EXPECT_EQ(g.Evaluate(0.0f), ColorRGBA32(0, 0, 0, 255));      // before the first key
    EXPECT_EQ(g.Evaluate(1.0f), ColorRGBA32(200, 100, 50, 255)); // after the last key
    // 0.5 * 65535 = 32767.5 has to round up to 32768 to land on the key. Truncated to 32767, f
    // would be (16383 * 65536 / 16384) >> 8 = 255 and red 200 * 255 >> 8 = 199.
    EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(200, 100, 0, 255));  // exactly on the middle key
    // Half way through the second segment: f = 128.
    EXPECT_EQ(g.Evaluate(40960.0f / 65535.0f), ColorRGBA32(200, 100, 25, 255));
}

TEST(Gradient, DegenerateKeysNeverDivideByZero)
{
    Gradient g = RedToBlue();
    g.m_ColorTimes[0] = g.m_ColorTimes[1] = 30000;
    g.m_AlphaTimes[0] = g.m_AlphaTimes[1] = 30000;
    EXPECT_EQ(g.Evaluate(0.0f), ColorRGBA32(255, 0, 0, 255));
    // At the shared time the divisor becomes 1: (0 * 65536 / 1) >> 8 = 0, the first key.
    EXPECT_EQ(g.Evaluate(30000.0f / 65535.0f), ColorRGBA32(255, 0, 0, 255));

    // Fewer than two keys leave opaque white (colour) and the colour pass's alpha.
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 0;
    EXPECT_EQ(g.Evaluate(0.3f), ColorRGBA32(255, 255, 255, 255));

    // Counts from damaged data are never followed past the eight keys.
    g = RedToBlue();
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 200;
    (void)g.Evaluate(0.7f);
    BakedGradient baked;
    g.Bake(baked);
    // Eight colour times and eight alpha times without a duplicate give the upper bound of 16.
    EXPECT_LE(baked.count, 16);
}

TEST(Gradient, BakeMergesSortsAndStoresReciprocals)
{
    BakedGradient baked;
    RedToBlue().Bake(baked);
    // Colour and alpha share the times 0 and 65535, so four key times merge into two entries.
    ASSERT_EQ(baked.count, 2);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 65535u);
    // A factor belongs to the segment that ends at its own entry: (1 << 24) / 65535 = 256, plus 1
    // is 257.
    EXPECT_EQ(baked.factors[1], 257u);
    EXPECT_EQ(baked.colors[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(baked.colors[1], ColorRGBA32(0, 0, 255, 0));

    // Colour times 0, 40000, 65535 and alpha times 0, 1000, 65535 merge to 0, 1000, 40000, 65535.
    // At the two inner entries one side has no key of its own, so its value must be interpolated.
    Gradient g = RedToBlue();
    g.m_NumColorKeys = 3;
    g.m_ColorTimes[1] = 40000;
    g.m_ColorTimes[2] = 65535;
    g.m_Keys[2] = ColorRGBA32(0, 255, 0, 0);
    g.m_NumAlphaKeys = 3;
    g.m_AlphaTimes[1] = 1000;
    g.m_AlphaTimes[2] = 65535;
    g.Bake(baked);
    ASSERT_EQ(baked.count, 4);
    const uint32_t expectedTimes[4] = {0, 1000, 40000, 65535};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(baked.times[i], expectedTimes[i]);
        EXPECT_EQ(baked.colors[i], g.Evaluate(static_cast<float>(expectedTimes[i]) / 65535.0f));
    }
    EXPECT_EQ(baked.factors[1], (1u << 24) / 1000u + 1u);
    EXPECT_EQ(baked.factors[2], (1u << 24) / 39000u + 1u);
    EXPECT_EQ(baked.factors[3], (1u << 24) / 25535u + 1u);
}

TEST(Gradient, RepairGivesAtLeastTwoKeysSpanningTheRange)
{
    Gradient g;
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 1;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    // Lies past the count of 1, so the repair must overwrite it rather than adopt it as the second
    // key.
    g.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    g.m_ColorTimes[0] = 500;
    g.m_AlphaTimes[0] = 600;
    g.RepairAfterRead();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    EXPECT_EQ(g.Evaluate(0.9f), ColorRGBA32(10, 20, 30, 40));

    // Only the alpha side repaired: key1's colour stays.
    Gradient alphaOnly = g;
    alphaOnly.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    alphaOnly.m_NumAlphaKeys = 0;
    alphaOnly.RepairAfterRead();
    // Alpha 4 becomes key 0's 40, while red, green and blue keep 1, 2, 3 because the colour side
    // already has two keys.
    EXPECT_EQ(alphaOnly.m_Keys[1], ColorRGBA32(1, 2, 3, 40));
}

TEST(ProcessSlots, ColorSpaceAndNavMeshManager)
{
    // The slot is process-wide, so this holds as long as no earlier test in the same process
    // leaves a colour space set.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetActiveColorSpace(kLinearColorSpace);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    SetActiveColorSpace(kUninitializedColorSpace);

    struct Manager : INavMeshManager
    {
        int updates = 0;
        void Update() override { ++updates; }
    } manager;
    EXPECT_EQ(GetNavMeshManagerInterface(), nullptr);
    SetNavMeshManagerInterface(&manager);
    ASSERT_EQ(GetNavMeshManagerInterface(), &manager);
    GetNavMeshManagerInterface()->Update();
    EXPECT_EQ(manager.updates, 1);
    // The manager is a local object; a slot still holding its address after this scope would
    // dangle.
    SetNavMeshManagerInterface(nullptr);
    EXPECT_EQ(GetNavMeshManagerInterface(), nullptr);
    EXPECT_EQ(GetHeightSourceInterface(), nullptr);
}
