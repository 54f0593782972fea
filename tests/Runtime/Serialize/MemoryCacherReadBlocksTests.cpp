/*
 * Checks how a reader over a list of separate memory blocks presents them as one run of bytes. A
 * shared fixture cuts a pattern into blocks, so each result can be compared with the uncut
 * pattern. The tests lock single blocks, copy ranges that cross block borders and drive a
 * CacheWrapReader over the same reader, up to and past the end of the data. A LogCapture is
 * created just before the calls whose messages are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"

namespace
{
// 250 pattern bytes in three separate blocks of 100, 100 and 50 bytes.
struct ThreeBlocks
{
    ThreeBlocks()
        : data(MakePattern(250)), first(data.begin(), data.begin() + 100),
          second(data.begin() + 100, data.begin() + 200), third(data.begin() + 200, data.end())
    {
        blocks[0] = first.data();
        blocks[1] = second.data();
        blocks[2] = third.data();
    }
    // Members are initialised in declaration order, so data must stay in front of the three
    // vectors copied from it.
    std::vector<uint8_t> data, first, second, third;
    // Points into the vectors above, so a copied ThreeBlocks would still refer to the blocks of
    // the original.
    uint8_t* blocks[3];
};

TEST(MemoryCacherReadBlocks, BlocksAreConsecutivePiecesWithAShortLastOne)
{
    ThreeBlocks memory;
    MemoryCacherReadBlocks reader(memory.blocks, 250, 100);
    struct Case
    {
        size_t block;
        uint8_t* start;
        size_t length;
    };
    const Case cases[] = {{0, memory.blocks[0], 100},
                          {1, memory.blocks[1], 100},
                          {2, memory.blocks[2], 50},
                          {3, nullptr, 0},
                          {1000, nullptr, 0}};
    for (const Case& c : cases)
    {
        // Starts as a non-null dummy, so the null expected for blocks 3 and 1000 must have been
        // written by LockBlock.
        uint8_t* start = reinterpret_cast<uint8_t*>(1);
        uint8_t* end = nullptr;
        reader.LockBlock(c.block, &start, &end);
        EXPECT_EQ(c.start, start) << c.block;
        EXPECT_EQ(c.length, static_cast<size_t>(end - start)) << c.block;
        reader.UnlockBlock(c.block);
    }
    EXPECT_EQ("none", reader.GetPathName());
    EXPECT_EQ(250u, reader.GetFileLength());
    EXPECT_EQ(100u, reader.GetBlockSize());
    EXPECT_EQ(memory.blocks[0], reader.GetAddressOfMemory());
}

TEST(MemoryCacherReadBlocks, ReadDirectGathersAcrossBlocksAndZeroesPastTheEnd)
{
    ThreeBlocks memory;
    MemoryCacherReadBlocks reader(memory.blocks, 250, 100);
    std::vector<uint8_t> out(180);
    // Covers bytes 50 to 229: 50 from the first block, 100 from the second and 30 from the third.
    reader.ReadDirect(out.data(), 50, 180);
    EXPECT_EQ(0, std::memcmp(out.data(), memory.data.data() + 50, 180));

    LogCapture capture;
    // The 0xCC fill shows that the 20 zeros after the 10 remaining bytes were written by
    // ReadDirect.
    std::vector<uint8_t> tail(30, 0xCC);
    reader.ReadDirect(tail.data(), 240, 30);
    EXPECT_EQ(0, std::memcmp(tail.data(), memory.data.data() + 240, 10));
    for (size_t i = 10; i < 30; ++i)
        EXPECT_EQ(0, tail[i]);
    EXPECT_TRUE(
        capture.HasMessage("Reading 30 bytes at position 240 passes the end of 250 bytes of memory data"));
}

TEST(MemoryCacherReadBlocks, CursorReadsTheWholeDataAndStopsAtItsEnd)
{
    ThreeBlocks memory;
    MemoryCacherReadBlocks reader(memory.blocks, 250, 100);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 250);
    // Four bytes from 98 take two from each side of the first block border.
    cursor.SetPosition(98);
    uint32_t word = 0;
    cursor.Read(word);
    EXPECT_EQ(0, std::memcmp(&word, memory.data.data() + 98, 4));
    std::vector<uint8_t> rest(148);
    cursor.ReadRange(rest.data(), rest.size());
    EXPECT_EQ(0, std::memcmp(rest.data(), memory.data.data() + 102, rest.size()));
    EXPECT_EQ(250u, cursor.GetPosition());

    LogCapture capture;
    cursor.Read(word);
    EXPECT_EQ(0u, word);
    // Past both the data and the range: each failed check reports once.
    EXPECT_EQ(2u, capture.CountMessages("[Position out of bounds! 254 > 250]"));
    // The console text carries the source line of each check, so moving those checks means
    // updating these numbers.
    EXPECT_NE(std::string::npos, capture.Console().find("Line: 260)"));
    EXPECT_NE(std::string::npos, capture.Console().find("Line: 269)"));
    // A repeated failing read adds no entry; the total stays at two.
    cursor.Read(word);
    EXPECT_EQ(2u, capture.Entries().size());
    EXPECT_EQ(250u, cursor.End());
}

TEST(MemoryCacherReadBlocks, UnusableArgumentsReadAsEmpty)
{
    LogCapture capture;
    MemoryCacherReadBlocks reader(nullptr, 100, 10);
    EXPECT_EQ(0u, reader.GetFileLength());
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());
    EXPECT_TRUE(capture.HasMessage("Memory blocks of 100 bytes need a block list and a block size above 0"));
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    reader.LockBlock(0, &start, &end);
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(nullptr, end);
}
} // namespace
