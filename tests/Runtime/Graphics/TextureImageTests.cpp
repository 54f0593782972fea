#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/LogCapture.h"

namespace
{
TEST(TextureFormatTest, ImageSizesByFormat)
{
    struct Case
    {
        int width, height, format, bytes;
    };
    const Case cases[] = {
        {1, 1, kTexFormatPVRTC_RGB4, 32}, {1, 1, kTexFormatPVRTC_RGB2, 32}, {8, 8, kTexFormatPVRTC_RGB4, 32},
        {8, 8, kTexFormatPVRTC_RGB2, 32}, {32, 8, kTexFormatPVRTC_RGBA2, 64}, {1, 1, kTexFormatETC_RGB4, 8},
        {5, 5, kTexFormatDXT1, 32},       {4, 4, kTexFormatDXT5, 16},         {8, 8, kTexFormatATC_RGBA8, 64},
        {2, 2, 39, 0},                    {3, 2, kTexFormatRGB24, 18},        {3, 2, kTexFormatBGRA32, 24},
        {3, 2, kTexFormatRGBA4444, 12},   {3, 2, 20, 0},                      {-3, 2, kTexFormatRGBA32, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        EXPECT_EQ(c.bytes, CalculateImageSize(c.width, c.height, c.format));
    }
    EXPECT_EQ(9, CountMipLevels(256, 1, 1));
    EXPECT_EQ(0, CountMipLevels(0, 0, 0));
    EXPECT_EQ(3, CountMipLevels(4, 3, 1));
    // 4x4 + 2x2 + 1x1 RGBA32; a chain of 1 x n levels keeps width 1.
    EXPECT_EQ(84, CalculateFullMipChainSize(4, 4, kTexFormatRGBA32));
    EXPECT_EQ((4 + 2 + 1) * 4, CalculateFullMipChainSize(1, 4, kTexFormatRGBA32));
    EXPECT_EQ(0, CalculateMipChainSize(4, 0, kTexFormatRGBA32, 3));
    EXPECT_TRUE(IsCompressedFormat(38));
    EXPECT_FALSE(IsCompressedFormat(kTexFormatBGRA32));
    EXPECT_FALSE(IsKnownTextureFormat(20));
}

TEST(ImageReferenceTest, ViewsOfFormatsWithoutPixelsAreEmpty)
{
    uint8_t pixels[64] = {};
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).IsValid());
    EXPECT_FALSE(ImageReference(2, 2, 4, kTexFormatAlpha16, pixels).IsValid());
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatDXT5, pixels).IsValid());
    EXPECT_FALSE(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels).IsValid());

    const ImageReference view(4, 4, 16, kTexFormatRGBA32, pixels);
    const ImageReference clipped = view.ClipImage(3, 1, 5, 2);
    EXPECT_EQ(1, clipped.GetWidth());
    EXPECT_EQ(2, clipped.GetHeight());
    EXPECT_EQ(pixels + 16 + 12, clipped.GetImageData());
    EXPECT_FALSE(view.ClipImage(4, 0, 2, 2).IsValid());
}

TEST(ImageReferenceTest, BlitConvertsChannelsByFormat)
{
    // One source pixel per format, all meaning the colour (r 0x10, g 0x80, b 0xF0, a 0xC0) as far as the
    // format holds it.
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
        uint8_t rgba[4];
    };
    const Case cases[] = {
        {kTexFormatRGBA32, {0x10, 0x80, 0xF0, 0xC0}, {0x10, 0x80, 0xF0, 0xC0}},
        {kTexFormatARGB32, {0xC0, 0x10, 0x80, 0xF0}, {0x10, 0x80, 0xF0, 0xC0}},
        {kTexFormatBGRA32, {0xF0, 0x80, 0x10, 0xC0}, {0x10, 0x80, 0xF0, 0xC0}},
        {kTexFormatRGB24, {0x10, 0x80, 0xF0}, {0x10, 0x80, 0xF0, 0xFF}},
        {kTexFormatAlpha8, {0xC0}, {0xFF, 0xFF, 0xFF, 0xC0}},
        // 4 bits each: r 1, g 8, b 15, a 12, little-endian words.
        {kTexFormatRGBA4444, {0xFC, 0x18}, {0x11, 0x88, 0xFF, 0xCC}},
        {kTexFormatARGB4444, {0x8F, 0xC1}, {0x11, 0x88, 0xFF, 0xCC}},
        // r 2 of 31, g 32 of 63, b 30 of 31.
        {kTexFormatRGB565, {0x1E, 0x14}, {16, 130, 247, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        std::vector<uint8_t> source = c.bytes;
        uint8_t out[4] = {1, 2, 3, 4};
        ImageReference::BlitImage(ImageReference(1, 1, 4, kTexFormatRGBA32, out),
                                  ImageReference(1, 1, static_cast<int>(source.size()), c.format, source.data()));
        EXPECT_EQ(0, std::memcmp(out, c.rgba, 4)) << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " "
                                                  << int(out[3]);
        // Back into the format: the channels it holds survive.
        std::vector<uint8_t> back(source.size(), 0);
        ImageReference::BlitImage(ImageReference(1, 1, static_cast<int>(back.size()), c.format, back.data()),
                                  ImageReference(1, 1, 4, kTexFormatRGBA32, out));
        EXPECT_EQ(source, back);
    }
}

TEST(ImageReferenceTest, BlitCopiesTheOverlapOrResizes)
{
    // 2 x 2 RGB24 rows bottom-up, into a 3 x 1 RGBA32 destination: only the overlap is written.
    uint8_t source[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t dest[12];
    std::memset(dest, 0xEE, sizeof(dest));
    ImageReference::BlitImage(ImageReference(3, 1, 12, kTexFormatRGBA32, dest),
                              ImageReference(2, 2, 6, kTexFormatRGB24, source));
    const uint8_t expected[12] = {1, 2, 3, 255, 4, 5, 6, 255, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(dest, expected, 12));

    // Nearest and bilinear resize of a 2 x 1 ramp onto 4 x 1.
    uint8_t ramp[2] = {0, 200};
    uint8_t nearest[4];
    uint8_t bilinear[4];
    ImageReference::BlitImage(ImageReference(4, 1, 4, kTexFormatAlpha8, nearest),
                              ImageReference(2, 1, 2, kTexFormatAlpha8, ramp), kImageBlitNearest);
    ImageReference::BlitImage(ImageReference(4, 1, 4, kTexFormatAlpha8, bilinear),
                              ImageReference(2, 1, 2, kTexFormatAlpha8, ramp), kImageBlitBilinear);
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 200, 200}), std::vector<uint8_t>(nearest, nearest + 4));
    EXPECT_EQ(std::vector<uint8_t>({0, 50, 150, 200}), std::vector<uint8_t>(bilinear, bilinear + 4));

    // Float data is refused, the destination kept.
    LogCapture capture;
    uint8_t floats[16] = {};
    ImageReference::BlitImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, floats),
                              ImageReference(1, 1, 4, kTexFormatRGBA32, dest));
    EXPECT_TRUE(capture.HasMessage("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(0, floats[0]);
}

TEST(ImageHelpersTest, PadImageBorderRepeatsTheEdges)
{
    // A 3 x 3 used area inside 4 x 4 Alpha8, pixel value 10 * y + x.
    uint8_t pixels[16] = {};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            pixels[y * 4 + x] = static_cast<uint8_t>(10 * y + x);
    PadImageBorder(ImageReference(4, 4, 4, kTexFormatAlpha8, pixels), 3, 3);
    const uint8_t expected[16] = {0, 1, 2, 2, 10, 11, 12, 12, 20, 21, 22, 22, 20, 21, 22, 22};
    EXPECT_EQ(0, std::memcmp(pixels, expected, 16));
}

TEST(ImageHelpersTest, PaddedBlockCopyClearsTheRest)
{
    // One DXT1 block (4 x 4) into an 8 x 8 grid: block 0 copied, the other three zero.
    uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dest[32];
    std::memset(dest, 0xAA, sizeof(dest));
    CopyCompressedBlocksPadded(kTexFormatDXT1, source, 4, 4, dest, 8, 8, true);
    EXPECT_EQ(0, std::memcmp(dest, source, 8));
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(0, dest[i]) << i;
}

TEST(ImageHelpersTest, BuildMipChainAveragesEachLevel)
{
    // 2 x 2 Alpha8 of 0, 100, 100, 200 gives a 1 x 1 level of their mean.
    uint8_t pixels[5] = {0, 100, 100, 200, 0};
    BuildMipChain(pixels, 2, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(100, pixels[4]);
}

// PVRTC data of one repeated block.
std::vector<uint8_t> RepeatedBlocks(int blocks, uint32_t modulation, uint32_t colour)
{
    std::vector<uint8_t> data(static_cast<size_t>(blocks) * 8);
    for (int b = 0; b < blocks; ++b)
        for (int i = 0; i < 4; ++i)
        {
            data[b * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
            data[b * 8 + 4 + i] = static_cast<uint8_t>(colour >> (8 * i));
        }
    return data;
}

TEST(PVRTCDecoderTest, UniformBlocksDecodeToTheirBlend)
{
    struct Case
    {
        const char* what;
        int format;
        uint32_t modulation;
        uint32_t colour;
        uint8_t rgba[4];
    };
    const Case cases[] = {
        // High opaque white, low opaque black, value 2 everywhere: weight 5 of 8.
        {"grey", kTexFormatPVRTC_RGB4, 0xAAAAAAAAu, 0xFFFF8000u, {159, 159, 159, 255}},
        // The same with the punch-through mode: value 2 is transparent.
        {"punch-through", kTexFormatPVRTC_RGBA4, 0xAAAAAAAAu, 0xFFFF8001u, {127, 127, 127, 0}},
        // Translucent high colours: blue bits 1111 are blue 31, bits 1000 blue 17 (weight 8: the high colour).
        {"blue 31", kTexFormatPVRTC_RGBA4, 0xFFFFFFFFu, 0x000F0000u, {0, 0, 255, 0}},
        {"blue 17", kTexFormatPVRTC_RGBA4, 0xFFFFFFFFu, 0x00080000u, {0, 0, 140, 0}},
        // Translucent low colour with blue bits 100: blue 18 (weight 0: the low colour).
        {"low blue 18", kTexFormatPVRTC_RGBA4, 0x00000000u, 0x00000008u, {0, 0, 148, 0}},
        // 2 bits per pixel, mode 0: every bit set means value 3, the high colour.
        {"2 bpp set bits", kTexFormatPVRTC_RGB2, 0xFFFFFFFFu, 0xFFFF8000u, {255, 255, 255, 255}},
        // Mode 1 with all stored values 2 (weight 5): the others average their neighbours to 5 too.
        {"2 bpp interpolated", kTexFormatPVRTC_RGB2, 0xAAAAAAAAu, 0xFFFF8001u, {159, 159, 159, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 8 x 8 pixels: a 2 x 2 grid (4 bits) or 2 x 2 blocks of 16 x 8 storage (2 bits).
        const std::vector<uint8_t> data = RepeatedBlocks(4, c.modulation, c.colour);
        ASSERT_EQ(32, CalculateImageSize(8, 8, c.format));
        std::vector<uint8_t> out(8 * 8 * 4, 0x55);
        ASSERT_TRUE(DecompressPVRTC(c.format, 8, 8, data.data(), data.size(), out.data()));
        for (int p = 0; p < 64; ++p)
            ASSERT_EQ(0, std::memcmp(&out[p * 4], c.rgba, 4))
                << "pixel " << p << ": " << int(out[p * 4]) << " " << int(out[p * 4 + 1]) << " "
                << int(out[p * 4 + 2]) << " " << int(out[p * 4 + 3]);
    }
}

TEST(PVRTCDecoderTest, PixelsBlendTheFourBlocksAroundThemInTwiddledOrder)
{
    // 8 x 8 at 4 bits: a 2 x 2 grid whose blocks lie at twiddled indices ((bx 1, by 0) is block 2). Only
    // that block's high colour is white; every pixel shows its high colour (value 3).
    std::vector<uint8_t> data = RepeatedBlocks(4, 0xFFFFFFFFu, 0x80008000u);
    const std::vector<uint8_t> white = RepeatedBlocks(1, 0xFFFFFFFFu, 0xFFFF8000u);
    std::memcpy(&data[2 * 8], white.data(), 8);
    std::vector<uint8_t> out(8 * 8 * 4, 0);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB4, 8, 8, data.data(), data.size(), out.data()));
    auto red = [&](int x, int y) { return out[(y * 8 + x) * 4]; };
    // Pixel (5, 1) lies in that block: 9 sixteenths of it (31 * 9 = 279, then 139 + 4).
    EXPECT_EQ(143, red(5, 1));
    // Pixel (1, 1) lies in block (0, 0) and has it as a side neighbour: 3 sixteenths.
    EXPECT_EQ(47, red(1, 1));
    // Pixel (1, 5) has it at the far corner of its neighbourhood: 1 sixteenth (31, then 15 + 0).
    EXPECT_EQ(15, red(1, 5));
    EXPECT_EQ(255, out[(1 * 8 + 5) * 4 + 3]);

    // 16 x 8: a 4 x 2 grid; past the interleaved bit, the wider side's remaining bits come on top, so
    // block (2, 0) is block 4, and pixel (9, 1) lies in it.
    std::vector<uint8_t> wide = RepeatedBlocks(8, 0xFFFFFFFFu, 0x80008000u);
    std::memcpy(&wide[4 * 8], white.data(), 8);
    std::vector<uint8_t> wideOut(16 * 8 * 4, 0);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB4, 16, 8, wide.data(), wide.size(), wideOut.data()));
    EXPECT_EQ(143, wideOut[(1 * 16 + 9) * 4]);
}

TEST(PVRTCDecoderTest, OtherFormatsAreLeftUndecoded)
{
    uint8_t source[16] = {};
    uint8_t out[64];
    std::memset(out, 0x77, sizeof(out));
    EXPECT_FALSE(DecompressPVRTC(kTexFormatDXT1, 4, 4, source, sizeof(source), out));
    EXPECT_FALSE(DecompressPVRTC(kTexFormatETC_RGB4, 4, 4, source, sizeof(source), out));
    EXPECT_EQ(0x77, out[0]);

    // A 1 x 1 image reads its one stored block grid without leaving it, and lands in a wider view.
    const std::vector<uint8_t> data = RepeatedBlocks(4, 0xFFFFFFFFu, 0xFFFF8000u);
    uint8_t view[4 * 4 * 4];
    std::memset(view, 0, sizeof(view));
    ASSERT_TRUE(DecodeCompressedImage(kTexFormatPVRTC_RGBA4, 1, 1, data.data(), data.size(),
                                      ImageReference(4, 4, 16, kTexFormatRGBA32, view)));
    EXPECT_EQ(255, view[0]);
    EXPECT_EQ(0, view[4]);

    // Sides that are not powers of two (damaged or foreign data) and short sources are refused unread.
    const int sizes[][2] = {{12, 12}, {6, 10}, {40, 3}};
    for (int format : {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA4})
    {
        for (const auto& size : sizes)
        {
            const std::vector<uint8_t> odd(static_cast<size_t>(CalculateImageSize(size[0], size[1], format)), 0x9C);
            std::vector<uint8_t> decoded(static_cast<size_t>(size[0]) * size[1] * 4, 0x11);
            EXPECT_FALSE(DecompressPVRTC(format, size[0], size[1], odd.data(), odd.size(), decoded.data()));
            EXPECT_EQ(0x11, decoded[0]);
        }
        const std::vector<uint8_t> full(static_cast<size_t>(CalculateImageSize(16, 16, format)), 0x9C);
        std::vector<uint8_t> decoded(16 * 16 * 4);
        EXPECT_TRUE(DecompressPVRTC(format, 16, 16, full.data(), full.size(), decoded.data()));
        EXPECT_FALSE(DecompressPVRTC(format, 16, 16, full.data(), full.size() - 1, decoded.data()));
    }
}
} // namespace
