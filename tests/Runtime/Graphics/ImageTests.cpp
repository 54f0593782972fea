/*
 * Exercises the image container from size calculation through construction, reformatting and PNG
 * output, plus the global anisotropy limits. Most image tests write a known pattern through the
 * pixel setter, run one operation, then work out the expected pixels from the same pattern and
 * compare them with the pixel getter, the raw bytes or a decoded PNG file. Running out of memory
 * is staged with a countdown in the low-level allocator, which is shared state: a test sets it to
 * 1 just before the call under test and back to 0 before checking the outcome. Refused operations
 * are checked for what they leave behind as well as for their answer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Graphics/PNGTestDecoder.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// A recognisable colour per pixel, so a moved or flipped row shows.
void PatternRGBA(int x, int y, uint8_t rgba[4])
{
    // The casts wrap silently, so larger images would repeat values: red fits a byte up to x = 12
    // and green up to y = 5. Pixel (4, 2) gives (90, 160, 50, 194). At the sizes used here no
    // channel reaches 255, so a channel that was filled in as 255 cannot pass for a stored one.
    rgba[0] = static_cast<uint8_t>(10 + x * 20);
    rgba[1] = static_cast<uint8_t>(100 + y * 30);
    rgba[2] = static_cast<uint8_t>(x * 7 + y * 11);
    rgba[3] = static_cast<uint8_t>(200 - x - y);
}

// Goes through SetPixelRGBA instead of the raw bytes, so the image's format decides which channels
// are kept and in what order. An empty image has zero width and height and is left alone.
void FillPattern(Image& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t rgba[4];
            PatternRGBA(x, y, rgba);
            image.SetPixelRGBA(x, y, rgba);
        }
}

class ImageTest : public testing::Test
{
protected:
    // The countdown outlives a test, so it is cleared here even when a fatal assertion leaves the
    // test body early. Otherwise a later test could have an allocation refused.
    void TearDown() override { LowLevelAllocator::SetFailureCountdownForTests(0); }
};
} // namespace

TEST(ImageSizeTest, ByteSizesAreCheckedIn64Bits)
{
    struct Case
    {
        int64_t width;
        int64_t height;
        int format;
        bool ok;
        size_t bytes;
    };
    // A zero side is a valid size of 0 bytes, while a negative side is refused. The last row
    // multiplies to 2^64, which wraps to exactly 0 in 64 bits, so without an overflow check it
    // would look like an image with no pixels.
    const Case cases[] = {
        {2, 3, kTexFormatRGB24, true, 18},
        {2, 3, kTexFormatRGBA32, true, 24},
        {2, 3, kTexFormatARGB32, true, 24},
        {5, 1, kTexFormatAlpha8, true, 5},
        {0, 7, kTexFormatRGBA32, true, 0},
        // Sizes whose 32-bit product would wrap still come out right.
        {65536, 65536, kTexFormatRGBA32, true, size_t(1) << 34},
        {-1, 4, kTexFormatRGBA32, false, 0},
        {4, -1, kTexFormatRGBA32, false, 0},
        {4, 4, 2, false, 0}, // a format images do not hold
        {4, 4, 0, false, 0},
        {INT64_MAX / 2, 3, kTexFormatRGBA32, false, 0},
        {int64_t(1) << 32, int64_t(1) << 32, kTexFormatRGBA32, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        size_t bytes = 0;
        EXPECT_EQ(c.ok, ComputeImageByteSize(c.width, c.height, c.format, &bytes));
        // The byte count is compared only on success; a refusal makes no promise about the output
        // value.
        if (c.ok)
        {
            EXPECT_EQ(c.bytes, bytes);
        }
    }
}

TEST_F(ImageTest, ImagesThatCannotBeMadeStayEmpty)
{
    Image good(kTexFormatRGB24, 3, 2);
    ASSERT_FALSE(good.IsEmpty());
    EXPECT_EQ(3, good.GetWidth());
    EXPECT_EQ(2, good.GetHeight());
    // Rows are packed without padding: 3 pixels of 3 bytes make 9, and two rows make 18.
    EXPECT_EQ(9u, good.GetRowBytes());
    EXPECT_EQ(18u, good.GetByteSize());

    struct Case
    {
        int format;
        int width;
        int height;
    };
    // The 0 x 0 case ends up empty although ComputeImageByteSize accepts a zero side.
    const Case cases[] = {
        {2, 4, 4}, {kTexFormatRGBA32, -4, 4}, {kTexFormatRGBA32, 4, -4}, {kTexFormatRGBA32, 0, 0}};
    for (const Case& c : cases)
    {
        Image image(c.format, c.width, c.height);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(nullptr, image.GetImageData());
        EXPECT_EQ(0, image.GetWidth());
        EXPECT_EQ(0, image.GetHeight());
    }

    // Memory that cannot be had is refused quietly instead of ending the process.
    LogCapture capture;
    // A countdown of 1 makes the next allocation fail, and 0 turns the failures off again. The log
    // capture is created first so that only the image constructor runs under the countdown.
    LowLevelAllocator::SetFailureCountdownForTests(1);
    Image refused(kTexFormatRGBA32, 64, 64);
    LowLevelAllocator::SetFailureCountdownForTests(0);
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_EQ(0, refused.GetWidth());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(ImageTest, ReformatConvertsEveryHeldFormat)
{
    const int formats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8};
    for (int from : formats)
        for (int to : formats)
        {
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            Image image(from, 3, 2);
            FillPattern(image);
            ASSERT_TRUE(image.Reformat(3, 2, to));
            EXPECT_EQ(to, image.GetFormat());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                {
                    uint8_t expected[4];
                    PatternRGBA(x, y, expected);
                    // What either format lacks reads back as white or opaque.
                    const bool colour = from != kTexFormatAlpha8 && to != kTexFormatAlpha8;
                    // Both ends matter, because a channel missing from the source cannot come back
                    // in the target. Pixel (0, 0) is (10, 100, 0, 200): from RGB24 to RGBA32 its
                    // alpha reads 255, and from RGBA32 to Alpha8 it reads (255, 255, 255, 200).
                    const bool alpha = from != kTexFormatRGB24 && to != kTexFormatRGB24;
                    uint8_t got[4];
                    image.GetPixelRGBA(x, y, got);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(colour ? expected[i] : 255, got[i]) << "channel " << i;
                    EXPECT_EQ(alpha ? expected[3] : 255, got[3]);
                }
        }
}

TEST_F(ImageTest, ReformatToNarrowerPixelsKeepsTheBufferAndTheBytesPacked)
{
    Image image(kTexFormatRGBA32, 4, 3);
    FillPattern(image);
    // An unchanged address after the call shows that the conversion was done in place.
    const uint8_t* before = image.GetImageData();
    // No second buffer is needed, even when no memory is left.
    LowLevelAllocator::SetFailureCountdownForTests(1);
    const bool ok = image.Reformat(4, 3, kTexFormatRGB24);
    LowLevelAllocator::SetFailureCountdownForTests(0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(before, image.GetImageData());
    EXPECT_EQ(12u, image.GetRowBytes());
    // The pointer runs on from row to row without being reset, so the check also fails if rows
    // keep their old spacing. Row 1 must now start at byte 12, not at byte 16 as it did with
    // four-byte pixels.
    const uint8_t* p = image.GetImageData();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x, p += 3)
        {
            uint8_t expected[4];
            PatternRGBA(x, y, expected);
            EXPECT_EQ(0, std::memcmp(expected, p, 3)) << x << "," << y;
        }
}

TEST_F(ImageTest, ReformatToANewSizeSamplesTheNearestPixel)
{
    Image image(kTexFormatRGBA32, 2, 2);
    FillPattern(image);
    ASSERT_TRUE(image.Reformat(4, 6, kTexFormatRGB24));
    EXPECT_EQ(4, image.GetWidth());
    EXPECT_EQ(6, image.GetHeight());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t expected[4];
            // Doubling the width and tripling the height maps columns 0 and 1 to source column 0,
            // and rows 0 to 2 to source row 0. Only three bytes are compared, since RGB24 drops
            // the alpha.
            PatternRGBA(x / 2, y / 3, expected);
            uint8_t got[4];
            image.GetPixelRGBA(x, y, got);
            EXPECT_EQ(0, std::memcmp(expected, got, 3)) << x << "," << y;
        }
    // Shrinking picks one pixel, here (0, 0), and does not average.
    ASSERT_TRUE(image.Reformat(1, 1, kTexFormatRGB24));
    uint8_t got[4];
    image.GetPixelRGBA(0, 0, got);
    uint8_t expected[4];
    PatternRGBA(0, 0, expected);
    EXPECT_EQ(0, std::memcmp(expected, got, 3));
}

TEST_F(ImageTest, RefusedReformatLeavesTheImageAsItWas)
{
    Image image(kTexFormatRGB24, 2, 2);
    FillPattern(image);
    const uint8_t* before = image.GetImageData();
    struct Case
    {
        int width;
        int height;
        int format;
        bool outOfMemory;
    };
    const Case cases[] = {
        {2, 2, 2, false},
        {0, 2, kTexFormatRGB24, false},
        {2, -1, kTexFormatRGBA32, false},
        {2, 2, kTexFormatRGBA32, true}, // wider pixels need a new buffer
        {8, 8, kTexFormatRGB24, true},
    };
    for (const Case& c : cases)
    {
        // The countdown is armed only for the out-of-memory rows, so the others must be refused
        // because of their arguments.
        LowLevelAllocator::SetFailureCountdownForTests(c.outOfMemory ? 1 : 0);
        EXPECT_FALSE(image.Reformat(c.width, c.height, c.format));
        LowLevelAllocator::SetFailureCountdownForTests(0);
        EXPECT_EQ(before, image.GetImageData());
        EXPECT_EQ(2, image.GetWidth());
        EXPECT_EQ(2, image.GetHeight());
        EXPECT_EQ(kTexFormatRGB24, image.GetFormat());
    }
    // An empty image has no pixels to convert, so Reformat cannot be used to give it a size.
    Image empty;
    EXPECT_FALSE(empty.Reformat(2, 2, kTexFormatRGB24));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ImageTest, PNGFilesDecodeUprightToTheImagePixels)
{
    TempFolder folder;
    struct Case
    {
        int format;
        int colorType;
        bool colour;
        bool alpha;
    };
    // Alpha8 has no PNG type of its own here: it is saved as RGBA with white colour, which keeps
    // the alpha.
    const Case cases[] = {
        {kTexFormatRGB24, PNG_COLOR_TYPE_RGB, true, false},
        {kTexFormatRGBA32, PNG_COLOR_TYPE_RGB_ALPHA, true, true},
        {kTexFormatARGB32, PNG_COLOR_TYPE_RGB_ALPHA, true, true},
        {kTexFormatAlpha8, PNG_COLOR_TYPE_RGB_ALPHA, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        Image image(c.format, 5, 3);
        FillPattern(image);
        const std::string path = folder / ("image" + std::to_string(c.format) + ".png");
        ASSERT_TRUE(SaveImageToPNGFile(image, path));
        DecodedPNG png;
        ASSERT_TRUE(DecodePNGFile(path, &png));
        EXPECT_EQ(5, png.width);
        EXPECT_EQ(3, png.height);
        EXPECT_EQ(8, png.bitDepth);
        EXPECT_EQ(c.colorType, png.colorType);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                uint8_t expected[4];
                PatternRGBA(x, y, expected);
                // Image row 0 is the bottom row while PNG stores the top row first, so the lookup
                // counts from the bottom.
                const uint8_t* got = png.PixelFromBottom(x, y);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(c.colour ? expected[i] : 255, got[i]);
                EXPECT_EQ(c.alpha ? expected[3] : 255, got[3]);
            }
    }
}

TEST_F(ImageTest, PNGFilesWiderThanLibpngsDefaultLimitAreWritten)
{
    TempFolder folder;
    // One pixel more than libpng's default width limit of 1,000,000.
    Image image(kTexFormatRGB24, 1000001, 1);
    ASSERT_FALSE(image.IsEmpty());
    std::memset(image.GetImageData(), 7, image.GetByteSize());
    const std::string path = folder / "wide.png";
    ASSERT_TRUE(SaveImageToPNGFile(image, path));
    EXPECT_TRUE(IsPNGSignature(path));
    EXPECT_GT(GetFileLength(path), 0);
}

TEST_F(ImageTest, PNGSaveFailuresAnswerFalseAndWriteNothing)
{
    TempFolder folder;
    Image empty;
    EXPECT_FALSE(SaveImageToPNGFile(empty, folder / "empty.png"));
    EXPECT_FALSE(IsFileCreated(folder / "empty.png"));

    Image image(kTexFormatRGB24, 4, 4);
    FillPattern(image);
    EXPECT_FALSE(SaveImageToPNGFile(image, folder / "missing-folder/a.png"));
    EXPECT_FALSE(SaveImageToPNGFile(image, folder.Path())); // a folder, not a file

    // The encoder's memory failing fails the save, not the process, and quietly.
    LogCapture capture;
    LowLevelAllocator::SetFailureCountdownForTests(1);
    const bool saved = SaveImageToPNGFile(image, folder / "nomemory.png");
    LowLevelAllocator::SetFailureCountdownForTests(0);
    EXPECT_FALSE(saved);
    // A failed save must not leave an empty or partial file behind.
    EXPECT_FALSE(IsFileCreated(folder / "nomemory.png"));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(TextureSettingsTest, AnisoLimitsOutsideTheirRangeAreLoggedAndKept)
{
    struct Case
    {
        int minAniso;
        int maxAniso;
        int expectedMin;
        int expectedMax;
        const char* message;
    };
    // The bounds 1 and 16 are themselves accepted. Values beyond them are reported but stored
    // unclamped, so the expected limits equal the input in every row.
    const Case cases[] = {
        {1, 16, 1, 16, nullptr},
        {16, 16, 16, 16, nullptr},
        {0, 8, 0, 8, "gUserMinAniso < 1"},
        {2, 17, 2, 17, "gUserMaxAniso > 16"},
    };
    int savedMin = 0;
    int savedMax = 0;
    // The limits are global, so the starting values are saved here and put back at the end.
    TextureSettings::GetAnisoLimits(savedMin, savedMax);
    EXPECT_EQ(1, savedMin);
    EXPECT_EQ(16, savedMax);
    for (const Case& c : cases)
    {
        LogCapture capture;
        TextureSettings::SetAnisoLimits(c.minAniso, c.maxAniso);
        int minAniso = 0;
        int maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        EXPECT_EQ(c.expectedMin, minAniso);
        EXPECT_EQ(c.expectedMax, maxAniso);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(capture.Entries().empty());
            continue;
        }
        ASSERT_EQ(1u, capture.Entries().size());
        EXPECT_EQ(c.message, capture.Entries()[0].message);
        EXPECT_EQ(kLogTypeError, capture.Entries()[0].type);
    }
    LogCapture capture;
    // Each limit is checked on its own, so two bad values give two messages.
    TextureSettings::SetAnisoLimits(-3, 40);
    EXPECT_EQ(1u, capture.CountMessages("gUserMinAniso < 1"));
    EXPECT_EQ(1u, capture.CountMessages("gUserMaxAniso > 16"));
    TextureSettings::SetAnisoLimits(savedMin, savedMax);
}

TEST_F(ImageTest, EncodeImageToPNGAppendsAnUprightFileToTheArray)
{
    Image image(kTexFormatARGB32, 3, 2);
    FillPattern(image);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(EncodeImageToPNG(image, bytes));
    TempFolder folder;
    const std::string path = folder / "encoded.png";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    DecodedPNG png;
    ASSERT_TRUE(DecodePNGFile(path, &png));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, png.colorType);
    // The file's first row is the image's top row (row 1).
    uint8_t top[4];
    // Pixel (0, 1) is (10, 130, 11, 199), which also shows that ARGB32 bytes are reordered to
    // RGBA.
    PatternRGBA(0, 1, top);
    EXPECT_EQ(0, std::memcmp(top, &png.rgba[0], 4));

    // RGB565 views become RGB files; an empty view encodes nothing and leaves the array alone.
    uint16_t rgb565[4] = {0xF800, 0xF800, 0x001F, 0x001F};
    // Encoding appends, so the second file needs a fresh array to start at byte 0.
    dynamic_array<uint8_t> more;
    ASSERT_TRUE(EncodeImageToPNG(ImageReference(2, 2, 4, kTexFormatRGB565, rgb565), more));
    ASSERT_TRUE(WriteBytesToFile(more.data(), more.size(), path));
    ASSERT_TRUE(DecodePNGFile(path, &png));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, png.colorType);
    // Row 0 is red and row 1 blue. A full 5-bit channel, 31, must widen to 255 and not stop at
    // 248.
    EXPECT_EQ(255, png.PixelFromBottom(0, 0)[0]);
    EXPECT_EQ(255, png.PixelFromBottom(0, 1)[2]);
    // The array still holds the first file, so either clearing it or adding to it would change the
    // size.
    const size_t size = bytes.size();
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), bytes));
    EXPECT_EQ(size, bytes.size());
}
