/*
 * Checks how a resource file is held in memory: loaded whole, kept as a path only, or left empty
 * when the file is missing. An image can be attached to a read cursor, which then hands out
 * pointers into the image after checking offset and size against it. Log captures tell success
 * from failure, because a missing file and an empty one both report size 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
TEST(ResourceImage, LoadsTheWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "level0.res";
    const std::vector<uint8_t> bytes = MakePattern(5000);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));

    LogCapture capture;
    ResourceImage image(path, false);
    ASSERT_EQ(bytes.size(), image.GetSize());
    EXPECT_EQ(0, std::memcmp(image.GetData(), bytes.data(), bytes.size()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetData()) % 16);
    EXPECT_EQ(path, image.GetPath());
    EXPECT_TRUE(capture.Entries().empty());

    // Data handed out through a read cursor is checked against the image.
    TestBlockReader reader(MakePattern(8), 8);
    // The cursor reads its own 8-byte block, while the offsets below refer to the attached image
    // of 5000 bytes. The two sizes have nothing to do with each other.
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 8);
    cursor.SetResourceImage(&image);
    EXPECT_EQ(image.GetData() + 100, cursor.GetResourceImageData(100));
    // 4990 + 10 is exactly the image size, so this is the last range of ten bytes that fits. An
    // empty range may even start at the end, as the next line shows.
    EXPECT_EQ(image.GetData() + 4990, cursor.GetResourceImageData(4990, 10));
    EXPECT_EQ(image.GetData() + 5000, cursor.GetResourceImageData(5000, 0));
    EXPECT_TRUE(capture.Entries().empty());
    struct Case
    {
        uint64_t offset;
        uint64_t size;
    };
    // The first starts past the end, which is refused even for no bytes, and the second is one
    // byte too long. In the last two the 64-bit sum wraps, 8 + (UINT64_MAX - 4) to 3 and
    // UINT64_MAX + 2 to 1, so comparing offset + size with 5000 would let them through.
    const Case outside[] = {{5001, 0}, {4990, 11}, {8, UINT64_MAX - 4}, {UINT64_MAX, 2}};
    for (const Case& c : outside)
    {
        // Cleared for each case, or the message of an earlier one would satisfy the check.
        capture.Clear();
        EXPECT_EQ(nullptr, cursor.GetResourceImageData(c.offset, c.size));
        EXPECT_TRUE(capture.HasMessage("lies outside the resource image '" + path + "' of 5000 bytes"));
    }
    cursor.End();
}

TEST(ResourceImage, PathOnlyKeepsJustThePath)
{
    LogCapture capture;
    // With true no load is attempted, so the log stays empty; the next test shows that a failed
    // load writes an error.
    ResourceImage image("/nowhere/level0.resS", true);
    EXPECT_EQ("/nowhere/level0.resS", image.GetPath());
    EXPECT_EQ(nullptr, image.GetData());
    EXPECT_EQ(0u, image.GetSize());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(ResourceImage, MissingFileLogsAndStaysEmpty)
{
    TempFolder folder;
    LogCapture capture;
    ResourceImage image(folder / "missing.resG", false);
    EXPECT_EQ(nullptr, image.GetData());
    EXPECT_EQ(0u, image.GetSize());
    const std::vector<LogCapture::Entry> entries = capture.Entries();
    // An ASSERT, since the lines after it read the first entry.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Resource image couldn't be loaded completely", entries[0].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_NE(std::string::npos, capture.Console().find("(Filename: Runtime/Serialize/CacheWrap Line: 98)"));

    // An empty file loads fine.
    capture.Clear();
    const std::string empty = folder / "empty.res";
    ASSERT_TRUE(WriteBytesToFile("", 0, empty));
    ResourceImage emptyImage(empty, false);
    EXPECT_EQ(0u, emptyImage.GetSize());
    // The silent log is what separates this from the missing file, as the size is 0 in both.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(ResourceImage, ExtensionsInLookupOrder)
{
    EXPECT_STREQ("resG", GetResourceImageExtension(kResourceImageGPU));
    EXPECT_STREQ("res", GetResourceImageExtension(kResourceImageDefault));
    EXPECT_STREQ("resS", GetResourceImageExtension(kResourceImageStreaming));
    EXPECT_STREQ("", GetResourceImageExtension(kResourceImageCount));
}
} // namespace
