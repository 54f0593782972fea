/*
 * Drives the write cursor over a test writer that hands out 8-byte blocks, then inspects the
 * stored bytes, the held lock and the final length. A write begins on a writer, places values and
 * ends with Complete, which releases the block, sets the length and tells whether all went well.
 * One test feeds the written blocks to the read cursor to show that the two agree on layout. The
 * last one covers the base classes' refusal to give out a memory address.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/CacheWrapWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"

namespace
{
TEST(CacheWrapWriter, ValuesStraddlingABlockLandInBothBlocks)
{
    struct Case
    {
        size_t position;
        size_t expectedBlock; // the block locked after the write
    };
    // Starting 2 bytes before the end, and ending exactly at the end (which moves on to the next block).
    const Case cases[] = {{6, 1}, {4, 1}, {0, 0}};
    for (const Case& c : cases)
    {
        TestBlockWriter writer(8);
        CacheWrapWriter cursor;
        cursor.Begin(writer);
        cursor.SetPosition(c.position);
        const uint32_t value = 0x11223344u;
        cursor.Write(value);
        EXPECT_EQ(c.position + 4, cursor.GetPosition());
        uint8_t bytes[4];
        // The bytes are looked up before Complete, so a value must already be in its blocks when
        // Write returns.
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = writer.ByteAt(c.position + i);
        EXPECT_EQ(0, std::memcmp(bytes, &value, 4)) << c.position;
        // The write from 4 ends at 8 and so takes a second block that holds no data yet. The read
        // cursor differs here: it waits for the next read before moving on.
        EXPECT_EQ(c.expectedBlock + 1, writer.blocks.size());
        EXPECT_EQ(1, writer.locked);
        EXPECT_TRUE(cursor.Complete());
        EXPECT_EQ(0, writer.locked);
        // The length follows the position and not the number of blocks: 8 for the write from 4,
        // although two blocks exist.
        EXPECT_EQ(c.position + 4, writer.fileLength);
    }
}

TEST(CacheWrapWriter, CompleteSetsTheWrittenLength)
{
    TestBlockWriter writer(8);
    CacheWrapWriter cursor;
    cursor.Begin(writer);
    const char text[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    cursor.WriteBytes(text, sizeof(text));
    EXPECT_TRUE(cursor.Complete());
    // Ten bytes take two blocks, 16 bytes in all, but the file must be cut to what was written.
    EXPECT_EQ(10u, writer.fileLength);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(text[i], static_cast<char>(writer.ByteAt(i)));
}

TEST(CacheWrapWriter, AlignPadsWithZerosToAMultipleOfFour)
{
    struct Case
    {
        size_t written;
        size_t aligned;
    };
    const Case cases[] = {{5, 8}, {8, 8}, {4, 4}, {7, 8}, {0, 0}};
    for (const Case& c : cases)
    {
        TestBlockWriter writer(8);
        CacheWrapWriter cursor;
        cursor.Begin(writer);
        for (size_t i = 0; i < c.written; ++i)
            cursor.Write(static_cast<uint8_t>(0xAA));
        cursor.Align();
        EXPECT_EQ(c.aligned, cursor.GetPosition()) << c.written;
        // After 5 written bytes, positions 5 to 7 are padding and must be zero, unlike the 0xAA
        // before them.
        for (size_t i = c.written; i < c.aligned; ++i)
            EXPECT_EQ(0, writer.ByteAt(i));
        EXPECT_TRUE(cursor.Complete());
        // Padding counts towards the length, so 5 written bytes give a file of 8.
        EXPECT_EQ(c.aligned, writer.fileLength);
    }
}

// What the write cursor produces, the read cursor gets back over the same blocks.
TEST(CacheWrapWriter, WrittenBlocksReadBackThroughMemoryBlocks)
{
    TestBlockWriter writer(8);
    CacheWrapWriter out;
    out.Begin(writer);
    const uint32_t words[3] = {0xDEADBEEFu, 7u, 0x01020304u};
    uint8_t bulk[37];
    // Runs down from 200 to 164, so a shifted or repeated byte shows up in the comparison.
    for (size_t i = 0; i < sizeof(bulk); ++i)
        bulk[i] = static_cast<uint8_t>(200 - i);
    out.Write(static_cast<uint8_t>(1));
    out.Align();
    out.Write(words[0]);
    out.Write(static_cast<uint16_t>(0xBEEF));
    out.Write(words[1]);
    out.WriteBytes(bulk, sizeof(bulk));
    out.Align();
    out.Write(words[2]);
    ASSERT_TRUE(out.Complete());
    const size_t length = writer.fileLength;
    // The flag and its padding end at 4, the first word at 8, the half at 10, the second word at
    // 14, the bulk bytes at 51, their padding at 52 and the last word at 56.
    EXPECT_EQ(56u, length);

    MemoryCacherReadBlocks blocks(writer.blocks.data(), length, 8);
    CacheWrapReader in;
    in.Begin(blocks, 0, length);
    uint8_t flag = 0;
    uint32_t word = 0;
    uint16_t half = 0;
    in.Read(flag);
    EXPECT_EQ(1, flag);
    // The reads must mirror the writes step by step, aligns included, because no types or sizes
    // are stored with the values.
    in.Align();
    in.Read(word);
    EXPECT_EQ(words[0], word);
    in.Read(half);
    EXPECT_EQ(0xBEEF, half);
    in.Read(word);
    EXPECT_EQ(words[1], word);
    uint8_t back[sizeof(bulk)];
    in.ReadRange(back, sizeof(back));
    EXPECT_EQ(0, std::memcmp(back, bulk, sizeof(bulk)));
    in.Align();
    in.Read(word);
    EXPECT_EQ(words[2], word);
    EXPECT_EQ(length, in.End());
    // Reading up to the exact end is not an overrun. The flag is set by asking for something
    // beyond it.
    EXPECT_FALSE(in.IsEndOfData());
}

TEST(CacheWrapWriter, BlocksTheWriterCannotProvideFailTheWrite)
{
    TestBlockWriter writer(8, true);
    CacheWrapWriter cursor;
    cursor.Begin(writer);
    // This first write already finds no block. The calls after it must still return normally, and
    // the failure must last until Complete reports it.
    cursor.Write(static_cast<uint32_t>(5));
    const char text[20] = {};
    cursor.WriteBytes(text, sizeof(text));
    cursor.Align();
    EXPECT_TRUE(cursor.HasFailed());
    EXPECT_FALSE(cursor.Complete());
    EXPECT_EQ(0, writer.locked);
}

TEST(CacheBases, GetAddressOfMemoryIsRefusedByTheBases)
{
    LogCapture capture;
    TestBlockWriter writer(8);
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_FALSE(writer.ReservedQuery());
    TestBlockReader reader(MakePattern(8), 8);
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());

    // Two entries in call order, writer first and then reader. ReservedQuery answers false without
    // logging, or there would be a third.
    const std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("GetAddressOfMemory called on CacheWriterBase which does not support it", entries[0].message);
    EXPECT_EQ("GetAddressOfMemory called on CacheReaderBase which does not support it", entries[1].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    const std::string console = capture.Console();
    // The two refusals share a file name in the log but carry different lines, 65 for the writer
    // and 48 for the reader.
    EXPECT_NE(std::string::npos, console.find("(Filename: ./Runtime/Serialize/FileCache Line: 65)"));
    EXPECT_NE(std::string::npos, console.find("(Filename: ./Runtime/Serialize/FileCache Line: 48)"));
}
} // namespace
