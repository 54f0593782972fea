#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "tests/LogCapture.h"

namespace
{
// Pixel (x, y) of a 4 x 4 RGBA32 image holds (x, y, 7, 9).
std::vector<uint8_t> CoordinateImage(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 9;
        }
    return pixels;
}

// A DXT1 block of one 5-6-5 colour.
void SolidDXT1Block(uint16_t colour, uint8_t block[8])
{
    block[0] = static_cast<uint8_t>(colour);
    block[1] = static_cast<uint8_t>(colour >> 8);
    block[2] = block[0];
    block[3] = block[1];
    std::memset(block + 4, 0, 4);
}

TEST(ImagePixelTest, AddressingWrapsOrClamps)
{
    const std::vector<uint8_t> pixels = CoordinateImage(4, 4);
    const ColorRGBA32 repeat = GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, false, -1, 5);
    EXPECT_EQ(3, repeat.r);
    EXPECT_EQ(1, repeat.g);
    const ColorRGBA32 clamp = GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, true, -1, 5);
    EXPECT_EQ(0, clamp.r);
    EXPECT_EQ(3, clamp.g);
    // Far coordinates, INT_MIN included, still land inside.
    const ColorRGBA32 far = GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, false, INT_MIN, -9);
    EXPECT_EQ(0, far.r);
    EXPECT_EQ(3, far.g);
}

TEST(ImagePixelTest, ChannelsFollowTheFormatTable)
{
    const uint8_t bytes[4] = {10, 20, 30, 40};
    struct Case
    {
        int format;
        ColorRGBA32 expected;
    } cases[] = {
        {kTexFormatAlpha8, ColorRGBA32(255, 255, 255, 10)}, {kTexFormatRGB24, ColorRGBA32(10, 20, 30, 255)},
        {kTexFormatRGBA32, ColorRGBA32(10, 20, 30, 40)},    {kTexFormatARGB32, ColorRGBA32(20, 30, 40, 10)},
        {kTexFormatBGRA32, ColorRGBA32(30, 20, 10, 40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.expected, GetImagePixel(bytes, 1, 1, c.format, true, 0, 0));
        ColorRGBAf block;
        ASSERT_TRUE(GetImagePixelBlock(bytes, 1, 1, c.format, 0, 0, 1, 1, &block));
        EXPECT_FLOAT_EQ(c.expected.r / 255.0f, block.r);
        EXPECT_FLOAT_EQ(c.expected.a / 255.0f, block.a);
    }

    // Writes: a into byte 0 of ARGB32, the rest after it; out-of-range floats clamp, halves round up.
    uint8_t argb[4] = {};
    SetImagePixel(ImageReference(1, 1, 4, kTexFormatARGB32, argb), 0, 0, true, ColorRGBAf(1.5f, -0.2f, 0.5f, 0.0f));
    EXPECT_EQ(0, argb[0]);
    EXPECT_EQ(255, argb[1]);
    EXPECT_EQ(0, argb[2]);
    EXPECT_EQ(128, argb[3]);
    uint8_t alpha = 0;
    SetImagePixel(ImageReference(1, 1, 1, kTexFormatAlpha8, &alpha), 3, 3, false, ColorRGBAf(0, 0, 0, 0.5f));
    EXPECT_EQ(128, alpha);

    LogCapture log;
    uint8_t other[2] = {1, 2};
    SetImagePixel(ImageReference(1, 1, 2, kTexFormatRGB565, other), 0, 0, true, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(1, other[0]);
    EXPECT_TRUE(log.HasMessage("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    const uint8_t etc[8] = {};
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), GetImagePixel(etc, 4, 4, kTexFormatETC_RGB4, true, 1, 1));
    EXPECT_TRUE(
        log.HasMessage("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImagePixelTest, BlockWritesCheckInOrder)
{
    std::vector<uint8_t> pixels = CoordinateImage(4, 4);
    std::vector<ColorRGBAf> colours(4, ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        int format, x, y, w, h, count;
        const char* message;
    } cases[] = {
        {kTexFormatDXT1, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatRGBA32, 0, 0, 0, 2, 4, "Width and height must be positive"},
        // One colour short comes before the rectangle test, even for a rectangle that is out of bounds.
        {kTexFormatRGBA32, 9, 9, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, INT_MAX - 1, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.count, colours.data()));
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find(c.message));
    }
    EXPECT_EQ(CoordinateImage(4, 4), pixels);

    // Rows are consumed from the bottom row of the rectangle up.
    const ColorRGBAf rows[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1),
                                ColorRGBAf(0, 1, 0, 1)};
    ASSERT_TRUE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, 4, rows));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, true, 2, 2));
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, true, 1, 3));
    EXPECT_EQ(ColorRGBA32(0, 2, 7, 9), GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, true, 0, 2));
}

// Rows are converted several colours at a time with the one-by-one rounding as the reference: every
// writable format, row lengths that leave each possible tail, and values at the rounding edges and
// outside the range (NaN, infinities, -0, huge) in every channel position.
TEST(ImagePixelTest, BlockRowsConvertLikeSinglePixels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {
        nan,  inf,   -inf,   -0.0f, 0.0f,  1.0f,       1.5f,        -0.2f,
        0.5f, 1e30f, -1e30f, 3e9f,  -3e9f, 1.0000001f, 0.99999994f, std::numeric_limits<float>::denorm_min()};
    for (int k = 0; k < 256; ++k)
    {
        // Each byte's rounding edge and both its neighbours.
        const float edge = (static_cast<float>(k) + 0.5f) / 255.0f;
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0f));
        values.push_back(std::nextafter(edge, 2.0f));
    }
    uint32_t seed = 2024;
    for (int i = 0; i < 400; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(static_cast<float>(seed >> 8) / 8388608.0f - 0.5f);
    }
    const int kWidth = 37;
    std::vector<ColorRGBAf> colours;
    for (size_t i = 0; i < values.size() * 4; i += 3)
        colours.push_back(ColorRGBAf(values[i % values.size()], values[(i + 1) % values.size()],
                                     values[(i + 2) % values.size()], values[(i + 5) % values.size()]));
    while (colours.size() % kWidth != 0)
        colours.push_back(ColorRGBAf(nan, inf, -inf, 0.5f));
    const int height = static_cast<int>(colours.size() / kWidth);
    for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32})
        for (int width = 1; width <= kWidth; width += (width < 20 ? 1 : 8))
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " width " << width);
            const int bpp = BytesPerPixel(format);
            std::vector<uint8_t> block(static_cast<size_t>(kWidth) * height * bpp + 1, 0xA5);
            std::vector<uint8_t> single(block);
            // The block sits one pixel in from the left, so unaligned rows and the untouched column show.
            const int x = kWidth - width > 0 ? 1 : 0;
            const int w = width - x > 0 ? width - x : width;
            ASSERT_TRUE(SetImagePixelBlock(block.data(), kWidth, height, format, x, 0, w, height,
                                           static_cast<int>(colours.size()), colours.data()));
            const ImageReference view(kWidth, height, kWidth * bpp, format, single.data());
            for (int y = 0; y < height; ++y)
                for (int i = 0; i < w; ++i)
                    SetImagePixel(view, x + i, y, true, colours[static_cast<size_t>(y) * w + i]);
            ASSERT_EQ(single, block);
        }
    // The special values themselves.
    uint8_t rgba[16] = {};
    const ColorRGBAf specials[4] = {ColorRGBAf(nan, inf, -inf, -0.0f), ColorRGBAf(1e30f, -1e30f, 1.5f, -0.2f),
                                    ColorRGBAf(0.5f, 1.0f, 0.0f, 0.0019607f), ColorRGBAf(0.0019608f, 0, 0, 0)};
    ASSERT_TRUE(SetImagePixelBlock(rgba, 4, 1, kTexFormatRGBA32, 0, 0, 4, 1, 4, specials));
    const uint8_t expected[16] = {0, 255, 0, 0, 255, 0, 255, 0, 128, 255, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, rgba, 16));
}

TEST(ImagePixelTest, BlockReadBoundsNearTheIntLimits)
{
    const std::vector<uint8_t> pixels = CoordinateImage(4, 4);
    std::vector<ColorRGBAf> out(16);
    struct Case
    {
        int x, y, w, h;
        const char* message;
    } cases[] = {
        // The y test comes after the x test and its text wins.
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {3, 0, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 1, 2, 4, "Texture rectangle is out of bounds (1 + 4 > 4)"},
        {INT_MAX - 10, 0, 100, 1, "Texture rectangle is out of bounds (2147483637 + 100 > 4)"},
        {0, INT_MAX, 1, INT_MAX, "Texture rectangle is out of bounds (2147483647 + 2147483647 > 4)"},
        {INT_MIN, 0, 1, 1, "Texture rectangle is out of bounds (-2147483648 < 0)"},
        {0, 0, -1, 1, "Width and height must be positive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, out.data()));
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find(c.message)) << log.Entries()[0].message;
    }
    LogCapture log;
    const uint8_t etc[8] = {};
    EXPECT_FALSE(GetImagePixelBlock(etc, 4, 4, kTexFormatETC_RGB4, 0, 0, 1, 1, out.data()));
    EXPECT_TRUE(
        log.HasMessage("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImagePixelTest, DXTReadsDecodeTheRightBlock)
{
    // A 6 x 6 DXT1 image has a 2 x 2 block grid: (x + 3) / 4 blocks wide, not x / 4.
    uint8_t data[32];
    SolidDXT1Block(0xF800, data);      // red
    SolidDXT1Block(0x07E0, data + 8);  // green
    SolidDXT1Block(0x001F, data + 16); // blue
    SolidDXT1Block(0xFFFF, data + 24); // white
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), GetImagePixel(data, 6, 6, kTexFormatDXT1, true, 1, 1));
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), GetImagePixel(data, 6, 6, kTexFormatDXT1, true, 5, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), GetImagePixel(data, 6, 6, kTexFormatDXT1, true, 0, 4));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), GetImagePixel(data, 6, 6, kTexFormatDXT1, true, 5, 5));

    std::vector<ColorRGBAf> out(4);
    ASSERT_TRUE(GetImagePixelBlock(data, 6, 6, kTexFormatDXT1, 3, 3, 2, 2, out.data()));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[0]);
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), out[1]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[2]);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), out[3]);

    // DXT1's three-colour form: index 3 is transparent black. DXT3 keeps explicit 4-bit alphas, DXT5
    // interpolates between its two alpha end points.
    uint8_t block[16] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    uint8_t rgba[64];
    DecompressDXTBlock(kTexFormatDXT1, block, rgba);
    EXPECT_EQ(0, rgba[3]);
    EXPECT_EQ(0, rgba[0]);
    EXPECT_EQ(255, rgba[4 * 4 + 3]);
    uint8_t dxt3[16] = {0x0F, 0x00, 0, 0, 0, 0, 0, 0};
    SolidDXT1Block(0xF800, dxt3 + 8);
    DecompressDXTBlock(kTexFormatDXT3, dxt3, rgba);
    EXPECT_EQ(255, rgba[3]);
    EXPECT_EQ(0, rgba[7]);
    EXPECT_EQ(255, rgba[0]);
    uint8_t dxt5[16] = {200, 100, 0x01, 0, 0, 0, 0, 0};
    SolidDXT1Block(0x001F, dxt5 + 8);
    DecompressDXTBlock(kTexFormatDXT5, dxt5, rgba);
    EXPECT_EQ(100, rgba[3]);
    EXPECT_EQ(200, rgba[7]);
    EXPECT_EQ(255, rgba[6]);

    // Whole images decode through the same blocks; short data is refused.
    std::vector<uint8_t> decoded(6 * 6 * 4);
    ASSERT_TRUE(DecompressDXT(kTexFormatDXT1, 6, 6, data, sizeof(data), decoded.data()));
    EXPECT_EQ(255, decoded[(5 * 6 + 5) * 4 + 1]);
    EXPECT_FALSE(DecompressDXT(kTexFormatDXT1, 6, 6, data, sizeof(data) - 1, decoded.data()));
}

// The in-between palette entries, worked out by hand from the block layouts: colours at thirds (DXT1's
// three-colour form at the half), DXT5 alphas at sevenths or fifths, all rounded down; pixel i of the block
// takes index i of the pattern below.
TEST(ImagePixelTest, DXTInterpolatedEntriesRoundDown)
{
    struct Case
    {
        int format;
        uint8_t block[16];
        int pixel;
        uint8_t rgba[4];
    };
    // Colour indices 0, 1, 2, 3 for pixels 0 to 3 (0xE4); alpha indices 0 to 7 for pixels 0 to 7.
    const Case cases[] = {
        {kTexFormatDXT1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 2, {170, 0, 85, 255}},
        {kTexFormatDXT1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 3, {85, 0, 170, 255}},
        {kTexFormatDXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4}, 2, {127, 0, 127, 255}},
        {kTexFormatDXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4}, 3, {0, 0, 0, 0}},
        // DXT3 and DXT5 colour halves stay four-colour even when the first end point is not the larger.
        {kTexFormatDXT3, {0x80, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4}, 1, {255, 0, 0, 136}},
        {kTexFormatDXT3, {0x80, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4}, 3, {170, 0, 85, 0}},
        {kTexFormatDXT5, {200, 100, 0x88, 0xC6, 0xFA}, 2, {0, 0, 0, 185}},
        {kTexFormatDXT5, {200, 100, 0x88, 0xC6, 0xFA}, 7, {0, 0, 0, 114}},
        {kTexFormatDXT5, {100, 200, 0x88, 0xC6, 0xFA}, 2, {0, 0, 0, 120}},
        {kTexFormatDXT5, {100, 200, 0x88, 0xC6, 0xFA}, 5, {0, 0, 0, 180}},
        {kTexFormatDXT5, {100, 200, 0x88, 0xC6, 0xFA}, 6, {0, 0, 0, 0}},
        {kTexFormatDXT5, {100, 200, 0x88, 0xC6, 0xFA}, 7, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        uint8_t rgba[64];
        DecompressDXTBlock(c.format, c.block, rgba);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.rgba[k], rgba[c.pixel * 4 + k])
                << "format " << c.format << " pixel " << c.pixel << " channel " << k;
    }
}

TEST(ImagePixelTest, ETCAndATCExtractAsZeros)
{
    uint8_t view[4 * 4 * 4];
    std::memset(view, 0x5A, sizeof(view));
    const uint8_t data[16] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (int format : {kTexFormatETC_RGB4, kTexFormatATC_RGB4, kTexFormatATC_RGBA8})
    {
        std::memset(view, 0x5A, sizeof(view));
        EXPECT_FALSE(DecodeCompressedImage(format, 4, 4, data, sizeof(data), ImageReference(4, 4, 16,
                                                                                            kTexFormatRGBA32, view)));
        for (uint8_t b : view)
            ASSERT_EQ(0, b);
    }
}
// Whole-width blocks convert as one run, and the widest steps first bring the colour input to a cache line
// one colour at a time: every input alignment, every remainder and the rounding edges must give the
// single-pixel bytes.
TEST(ImagePixelTest, WholeRowBlocksConvertLikeSinglePixelsAtEveryInputAlignment)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {nan,  inf,   -inf, -0.0f, 0.0f,  1.0f,
                                 1.5f, -0.2f, 0.5f, 1e30f, -3e9f, 0.99999994f};
    for (int k = 0; k < 256; ++k)
    {
        const float edge = (static_cast<float>(k) + 0.5f) / 255.0f;
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0f));
        values.push_back(std::nextafter(edge, 2.0f));
        values.push_back(static_cast<float>(k) / 255.0f);
    }
    const int kMaxPixels = 100 * 7;
    std::vector<ColorRGBAf> pool(kMaxPixels + 3);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = ColorRGBAf(values[(i * 4) % values.size()], values[(i * 4 + 1) % values.size()],
                             values[(i * 4 + 2) % values.size()], values[(i * 4 + 7) % values.size()]);
    for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32})
        for (int width : {1, 15, 16, 33, 64, 100})
            for (int skip = 0; skip < 4; ++skip)
            {
                SCOPED_TRACE(testing::Message()
                             << "format " << format << " width " << width << " skip " << skip);
                const int height = 7;
                const int bpp = BytesPerPixel(format);
                const ColorRGBAf* colours = pool.data() + skip;
                // Rows 1 to 6 of 8: the rows around the block stay as they were.
                std::vector<uint8_t> block(static_cast<size_t>(width) * (height + 1) * bpp, 0x5A);
                std::vector<uint8_t> single(block);
                ASSERT_TRUE(SetImagePixelBlock(block.data(), width, height + 1, format, 0, 1, width,
                                               height - 1, width * (height - 1), colours));
                const ImageReference view(width, height + 1, width * bpp, format, single.data());
                for (int y = 1; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        SetImagePixel(view, x, y, true, colours[static_cast<size_t>(y - 1) * width + x]);
                ASSERT_EQ(single, block);
            }
}
} // namespace
