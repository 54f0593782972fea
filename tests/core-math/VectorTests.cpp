/*
 * Pins down the memory layout, packing and edge-case results of the small math types. The layout
 * checks matter to code that treats these types as plain arrays of floats or bytes. The other
 * tests run tables of inputs whose expected values include the fallbacks for tiny, huge,
 * non-finite or non-overlapping input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core-math/Color.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"
#include "tests/core-math/MathTestUtilities.h"

TEST(Vector, LayoutsAreTheComponentsInOrder)
{
    // Exact sizes rule out padding or hidden members, so an array of these types is a tightly
    // packed run of components.
    EXPECT_EQ(sizeof(Vector2f), 2 * sizeof(float));
    EXPECT_EQ(sizeof(Vector3f), 3 * sizeof(float));
    EXPECT_EQ(sizeof(Vector4f), 4 * sizeof(float));
    EXPECT_EQ(sizeof(Quaternionf), 4 * sizeof(float));
    EXPECT_EQ(sizeof(ColorRGBAf), 4 * sizeof(float));
    EXPECT_EQ(sizeof(ColorRGBA32), 4u);
    EXPECT_EQ(sizeof(Rectf), 4 * sizeof(float));
    const Vector3f v(1, 2, 3);
    EXPECT_EQ(v.GetPtr()[2], 3.0f);
    EXPECT_EQ(Quaternionf(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(Vector4f(), Vector4f(0, 0, 0, 0));

    // Right-handed cross product.
    EXPECT_EQ(Cross(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), Vector3f(0, 0, 1));

    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(c.GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32(0x44332211u), c);
    // Conversion clamps to 0..1 and then rounds: 0.5 * 255 = 127.5 gives 128, -1 gives 0 and 2
    // gives 255.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(1.0f, 0.5f, -1.0f, 2.0f)), ColorRGBA32(255, 128, 0, 255));
}

TEST(Vector, IsFiniteNeedsEveryComponentFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The limits are chosen to defeat shortcuts. A squared-length test would reject (big, -big,
    // big) because its squares overflow, yet each component is finite. Denormals and negative zero
    // count as finite as well.
    struct Case
    {
        Vector3f v;
        bool finite;
    } cases[] = {
        {Vector3f(0, -0.0f, 1), true},      {Vector3f(big, -big, big), true}, {Vector3f(tiny, -tiny, 0), true},
        {Vector3f(inf, 0, 0), false},       {Vector3f(0, -inf, 0), false},    {Vector3f(0, 0, nan), false},
        {Vector3f(inf, -inf, 0), false},    {Vector3f(nan, 1, 1), false},     {Vector3f(-nan, big, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFinite(c.v), c.finite) << c.v.x << ", " << c.v.y << ", " << c.v.z;
}

TEST(Vector, NormalizeRobust)
{
    // A vector with no usable direction yields +y and an inverse length of 0, which callers can
    // test for. Otherwise the inverse length is 1 / length: (0, 3, 4) has length 5, hence 0.2.
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float expectedInverseLength;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 3, 4), Vector3f(0, 0.6f, 0.8f), 0.2f},
        {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0), 0.5f},
        // Components below 1e-5 count as zero.
        {Vector3f(9e-6f, -9e-6f, 9e-6f), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(1e-6f, 0, -3), Vector3f(0, 0, -1), 1.0f / 3.0f},
        // Ties go to x, then y.
        {Vector3f(1, 1, 0), Vector3f(0.70710678f, 0.70710678f, 0), 0.70710678f},
        // Squares that would overflow a float.
        {Vector3f(3e30f, 4e30f, 0), Vector3f(0.6f, 0.8f, 0), 0.2f / 1e30f},
    };
    for (const Case& c : cases)
    {
        Vector3f out;
        // No valid result is negative, so -1 would reveal an output that was never written.
        float inverseLength = -1.0f;
        NormalizeRobust(c.input, out, inverseLength);
        ExpectNear(c.expected, out, 1e-6f);
        // The tolerance is relative, because the huge input has an inverse length of only 2e-31.
        // The small constant keeps it above zero when the expected value is 0.
        EXPECT_NEAR(inverseLength, c.expectedInverseLength, 1e-6f * c.expectedInverseLength + 1e-37f)
            << c.input.x << " " << c.input.y << " " << c.input.z;
    }
    // When the input is too short to normalise, the second argument comes back unchanged.
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 1e-6f), Vector3f(1, 0, 0)), Vector3f(1, 0, 0));
}

TEST(Rect, Intersect)
{
    // Rectangles are x, y, width, height. The result starts at the larger minimum and ends at the
    // smaller maximum, with a negative size cut to 0: for "disjoint in x" the start is 5 and the
    // end 1, so the width is 0 rather than -4.
    struct Case
    {
        const char* name;
        Rectf a, b, expected;
    } cases[] = {
        {"overlap", Rectf(0, 0, 4, 4), Rectf(2, 1, 4, 1), Rectf(2, 1, 2, 1)},
        {"contained", Rectf(0, 0, 10, 10), Rectf(2, 3, 1, 1), Rectf(2, 3, 1, 1)},
        {"disjoint in x", Rectf(0, 0, 1, 1), Rectf(5, 0, 1, 1), Rectf(5, 0, 0, 1)},
        {"disjoint in y", Rectf(0, 0, 1, 1), Rectf(0, -5, 1, 1), Rectf(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        // Intersect changes the rectangle it is called on, hence the copy.
        Rectf r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}
