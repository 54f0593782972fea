/*
 * Writes small PNG files with libpng and compares them in pairs through CompareImageFiles. One
 * test moves a single channel of a single pixel and checks the count of differing pixels and the
 * largest gap against a tolerance of 2. The other passes a picture of another size, a cut file and
 * a missing file, and expects a refusal with an error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <png.h>
#include <string>
#include <vector>

#include "tools/ImageCompare/ImageCompare.h"

namespace
{
std::string TempPath(const std::string& name)
{
    // The same name gives the same path, so each case of the first test overwrites the "actual"
    // picture of the one before.
    return testing::TempDir() + "image-compare-" + name + ".png";
}

// A 4 x 3 picture of one grey, with one pixel's channel moved by the given amount.
std::string WritePicture(const std::string& name, int width, int height, int channel, int change)
{
    std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 4, 128);
    // The changed pixel is column 1 of row 1, so the picture must be at least 2 x 2. At width 4,
    // channel 2 is byte (4 + 1) * 4 + 2 = 22. A negative channel leaves the picture plain.
    if (channel >= 0)
        pixels[static_cast<size_t>(width + 1) * 4 + channel] = static_cast<png_byte>(128 + change);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const std::string path = TempPath(name);
    // A row stride of 0 tells libpng that the rows are tightly packed.
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
    return path;
}
} // namespace

TEST(ImageCompare, CountsPixelsFurtherApartThanTheToleranceInAnyChannel)
{
    const std::string expected = WritePicture("base", 4, 3, -1, 0);
    struct Case
    {
        int channel;
        int change;
        long differing;
        int largestGap;
    } cases[] = {
        {-1, 0, 0, 0}, {0, 2, 0, 2}, {0, -2, 0, 2}, {1, 3, 1, 3}, {2, -40, 1, 40}, {3, 3, 1, 3},
    };
    for (const Case& c : cases)
    {
        const std::string actual = WritePicture("actual", 4, 3, c.channel, c.change);
        ImageDifference difference;
        std::string error;
        ASSERT_TRUE(CompareImageFiles(actual, expected, 2, &difference, &error)) << error;
        EXPECT_EQ(c.differing, difference.differing) << "channel " << c.channel << " moved by " << c.change;
        EXPECT_EQ(c.largestGap, difference.largestGap) << "channel " << c.channel << " moved by " << c.change;
        EXPECT_EQ(4, difference.width);
        EXPECT_EQ(3, difference.height);
    }
}

TEST(ImageCompare, RefusesOtherSizesAndUnreadableFiles)
{
    const std::string expected = WritePicture("sized", 4, 3, -1, 0);
    const std::string wider = WritePicture("wider", 5, 3, -1, 0);
    ImageDifference difference;
    std::string error;
    EXPECT_FALSE(CompareImageFiles(wider, expected, 2, &difference, &error));
    EXPECT_NE(std::string::npos, error.find("5 x 3")) << error;

    // The first half of a real picture, then nothing.
    std::ifstream in(expected, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = TempPath("cut");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the comparison opens the file.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // Cleared so that the text of the previous refusal cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(CompareImageFiles(cut, expected, 2, &difference, &error));
    EXPECT_NE(std::string::npos, error.find(cut)) << error;

    error.clear();
    EXPECT_FALSE(CompareImageFiles(TempPath("missing-never-written"), expected, 2, &difference, &error));
    EXPECT_FALSE(error.empty());
}
