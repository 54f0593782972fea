/*
 * Drives the read cursor over small in-memory readers filled with a known byte pattern and checks
 * the values, the position, the log and the reader's lock count. A test begins a range, moves or
 * reads through it, and ends it, which gives back the final position and lets go of the held
 * block. Blocks are mostly 8 bytes long, so block crossings can be worked out by hand. An overrun
 * is logged, ends the read and turns later values into zeros. The last test runs one walk over a
 * block reader and over a mapped one and expects the same answers from both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CacheWrapReader.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"

namespace
{
// The common head of every bounds report checked here. A test appends the failing numbers, so a
// read ending at 34 in 32 bytes of data must log this text followed by "34 > 32]".
const char* const kOutOfBounds =
    "The file 'test.bytes' is corrupted! Remove it and launch halvo again!\n[Position out "
    "of bounds! ";

// Gives the word the cursor should read at a position. It relies on MakePattern producing the same
// leading bytes whatever length is asked for, since the tests' readers hold longer patterns. The
// memcpy keeps the host's byte order and allows unaligned positions such as 10.
uint32_t PatternWord(size_t position)
{
    const std::vector<uint8_t> bytes = MakePattern(position + 4);
    uint32_t value;
    std::memcpy(&value, bytes.data() + position, 4);
    return value;
}

TEST(CacheWrapReader, ValuesStraddlingABlockReadFromBothBlocks)
{
    struct Case
    {
        size_t position;
        size_t width;
    };
    // 4-byte values starting 1, 2 and 3 bytes before a block end, and a 2-byte one starting 1 before.
    const Case cases[] = {{7, 4}, {6, 4}, {5, 4}, {15, 2}};
    for (const Case& c : cases)
    {
        // With 8-byte blocks, the value at 7 takes one byte from block 0 and three from block 1.
        // The 2-byte value at 15 takes one byte each from blocks 1 and 2.
        TestBlockReader reader(MakePattern(32), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 32);
        cursor.SetPosition(c.position);
        uint8_t value[4] = {};
        if (c.width == 4)
        {
            uint32_t word;
            cursor.Read(word);
            std::memcpy(value, &word, 4);
        }
        else
        {
            uint16_t half;
            cursor.Read(half);
            std::memcpy(value, &half, 2);
        }
        const std::vector<uint8_t> expected = MakePattern(32);
        EXPECT_EQ(0, std::memcmp(value, expected.data() + c.position, c.width)) << c.position;
        // The end position also gives the block that must be held: 7 + 4 = 11 lies in block 1, and
        // 15 + 2 = 17 in block 2.
        EXPECT_EQ(c.position + c.width, cursor.GetPosition());
        // The cursor now holds the second block, and only that one.
        EXPECT_EQ((c.position + c.width) / 8, reader.lockedBlocks.back());
        // A count of 2 here would mean the first block was left locked when the cursor moved on.
        EXPECT_EQ(1, reader.locked);
        EXPECT_EQ(c.position + c.width, cursor.End());
        EXPECT_EQ(0, reader.locked);
    }
}

TEST(CacheWrapReader, ValueEndingAtTheBlockEndStaysInTheBlock)
{
    TestBlockReader reader(MakePattern(32), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 32);
    // Bytes 4 to 7 are the last four of block 0, so the read ends exactly on the boundary at 8.
    cursor.SetPosition(4);
    uint32_t word;
    cursor.Read(word);
    EXPECT_EQ(PatternWord(4), word);
    EXPECT_EQ(8u, cursor.GetPosition());
    // Reaching the boundary does not lock the next block. That waits for the read below, so a
    // range ending on a boundary does not touch a block it has no use for.
    EXPECT_EQ(1u, reader.lockedBlocks.size());
    cursor.Read(word);
    EXPECT_EQ(PatternWord(8), word);
    EXPECT_EQ(12u, cursor.GetPosition());
    cursor.End();
}

// A range that ends inside the first block, or inside a later one: the first byte past it is reported
// once with the range end, reads as zero, and so does everything after it without further reports.
TEST(CacheWrapReader, ReadingPastTheRangeReportsOnceThenYieldsZeros)
{
    const size_t rangeEnds[] = {5, 13};
    for (size_t rangeEnd : rangeEnds)
    {
        LogCapture capture;
        // The data runs on to byte 32, so what stops the reads at 5 or 13 is the range and not the
        // end of the data.
        TestBlockReader reader(MakePattern(32), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, rangeEnd);
        const std::vector<uint8_t> expected = MakePattern(32);
        for (size_t i = 0; i < rangeEnd; ++i)
        {
            uint8_t byte = 0;
            cursor.Read(byte);
            ASSERT_EQ(expected[i], byte) << i;
        }
        EXPECT_TRUE(capture.Entries().empty());

        // Starts as nonzero so that the zero below proves the failed read wrote to its output.
        uint8_t byte = 0xFF;
        cursor.Read(byte);
        EXPECT_EQ(0, byte);
        EXPECT_TRUE(cursor.IsEndOfData());
        // The one-byte read fails on the position it would have ended at. For a range of 5 the
        // report ends in "6 > 5]".
        const std::string text =
            std::string(kOutOfBounds) + std::to_string(rangeEnd + 1) + " > " + std::to_string(rangeEnd) + "]";
        EXPECT_EQ(1u, capture.CountMessages(text)) << capture.Console();
        // The reported line is part of the expected output too. It tells this limit apart from the
        // others, which BoundsChecksNameTheFailedLimit lists.
        EXPECT_NE(std::string::npos,
                  capture.Console().find("(Filename: Runtime/Serialize/CacheWrap Line: 269)"));

        // From here every kind of call is tried on the finished read. The outputs are prefilled
        // with nonzero bytes, so the zeros must come from the cursor.
        uint32_t word = 0xFFFFFFFFu;
        cursor.Read(word);
        char bulk[20];
        std::memset(bulk, 0x55, sizeof(bulk));
        cursor.ReadRange(bulk, sizeof(bulk));
        cursor.Skip(2);
        cursor.Align();
        // Position 0 is inside the range, yet going back there does not revive the read, as the
        // unchanged end position below shows.
        cursor.SetPosition(0);
        EXPECT_EQ(0u, word);
        for (char c : bulk)
            EXPECT_EQ(0, c);
        EXPECT_EQ(1u, capture.Entries().size());
        // The position no longer moves once the read is over.
        EXPECT_EQ(rangeEnd, cursor.End());
        EXPECT_EQ(0, reader.locked);
    }
}

TEST(CacheWrapReader, BoundsChecksNameTheFailedLimit)
{
    struct Case
    {
        size_t rangeStart;
        size_t rangeSize;
        size_t position;
        size_t size;
        const char* text;
        int line;
    };
    // Each row breaks one limit and keeps the others. In the second, 14 + 4 = 18 is within the 32
    // bytes of data but past the range end of 16. The third has size 0, so its start alone is at
    // fault.
    const Case cases[] = {
        // Past the data even though the range allows it.
        {0, 100, 30, 4, "34 > 32]", 260},
        // Past the range.
        {0, 16, 14, 4, "18 > 16]", 269},
        // Before the range.
        {8, 8, 4, 0, "4 < 8]", 278},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        TestBlockReader reader(MakePattern(32), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, c.rangeStart, c.rangeSize);
        // CheckBounds is called directly, with no read before it, so the single report must come
        // from the check itself.
        EXPECT_FALSE(cursor.CheckBounds(c.position, c.size));
        EXPECT_EQ(1u, capture.CountMessages(std::string(kOutOfBounds) + c.text)) << capture.Console();
        EXPECT_NE(std::string::npos, capture.Console().find("Line: " + std::to_string(c.line) + ")"))
            << capture.Console();
        EXPECT_EQ(kLogTypeError, capture.Entries().front().type);
        cursor.End();
    }
}

TEST(CacheWrapReader, HugeSizesAndPositionsNeverWrap)
{
    LogCapture capture;
    TestBlockReader reader(MakePattern(32), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 8, 16);
    // The range covers 8 up to 24, and a request ending exactly at 24 is allowed because the end
    // is exclusive.
    EXPECT_TRUE(cursor.CheckBounds(8, 16));
    // position + size would wrap around to a small end.
    EXPECT_FALSE(cursor.CheckBounds(8, SIZE_MAX - 4));
    // A failed check ends the read by itself, even though no value was asked for.
    EXPECT_TRUE(cursor.IsEndOfData());
    cursor.End();

    // A range whose end would wrap: its end stands at the top instead, and the data bound still holds.
    capture.Clear();
    // 16 + SIZE_MAX would wrap to 15, an end before the start.
    cursor.Begin(reader, 16, SIZE_MAX);
    // A plain sum would wrap here too: 16 + SIZE_MAX - 2 comes to 13, which looks like a harmless
    // step back. The skip must instead fail and leave the position at 16.
    cursor.Skip(SIZE_MAX - 2);
    EXPECT_TRUE(cursor.IsEndOfData());
    EXPECT_EQ(16u, cursor.End());
    EXPECT_EQ(1u, capture.Entries().size());
}

TEST(CacheWrapReader, ReadRangeReadsWholeBlocksDirectly)
{
    // Three whole blocks from a block boundary: one direct read, no further locks.
    {
        TestBlockReader reader(MakePattern(64), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 64);
        uint8_t bytes[24];
        cursor.ReadRange(bytes, sizeof(bytes));
        EXPECT_EQ(0, std::memcmp(bytes, MakePattern(64).data(), sizeof(bytes)));
        ASSERT_EQ(1u, reader.directReads.size());
        EXPECT_EQ(0u, reader.directReads[0].first);
        EXPECT_EQ(24u, reader.directReads[0].second);
        // The one lock is the block Begin took. The direct read fills the caller's buffer without
        // locking the three blocks it covers.
        EXPECT_EQ(1u, reader.lockedBlocks.size());
        EXPECT_EQ(24u, cursor.GetPosition());
        // The next value comes from the block after the bulk data.
        uint32_t word;
        cursor.Read(word);
        EXPECT_EQ(PatternWord(24), word);
        EXPECT_EQ(28u, cursor.End());
        EXPECT_EQ(0, reader.locked);
    }
    // Unaligned head, whole blocks, tail.
    {
        TestBlockReader reader(MakePattern(64), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 64);
        cursor.Skip(3);
        // From position 3, the 30 bytes split into 5 to finish block 0, 24 read directly from
        // blocks 1 to 3, and 1 from block 4, ending at 33.
        uint8_t bytes[30];
        cursor.ReadRange(bytes, sizeof(bytes));
        EXPECT_EQ(0, std::memcmp(bytes, MakePattern(64).data() + 3, sizeof(bytes)));
        ASSERT_EQ(1u, reader.directReads.size());
        EXPECT_EQ(8u, reader.directReads[0].first);
        EXPECT_EQ(24u, reader.directReads[0].second);
        EXPECT_EQ(33u, cursor.End());
        EXPECT_EQ(0, reader.locked);
    }
    // Inside the locked block: a plain copy.
    {
        TestBlockReader reader(MakePattern(64), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 64);
        uint8_t bytes[6];
        // Six bytes from position 0 stay inside block 0, which is already held, so there is
        // nothing to read directly.
        cursor.ReadRange(bytes, sizeof(bytes));
        EXPECT_EQ(0, std::memcmp(bytes, MakePattern(64).data(), sizeof(bytes)));
        EXPECT_TRUE(reader.directReads.empty());
        EXPECT_EQ(6u, cursor.End());
    }
}

TEST(CacheWrapReader, ReadRangePastTheRangeIsZeroFilled)
{
    LogCapture capture;
    TestBlockReader reader(MakePattern(64), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 20);
    std::vector<uint8_t> bytes(40, 0xAB);
    // The request is checked as a whole before anything is copied. Although 20 of the 40 bytes lie
    // in the range, the entire buffer becomes zero rather than half data and half zeros.
    cursor.ReadRange(bytes.data(), bytes.size());
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
    EXPECT_TRUE(reader.directReads.empty());
    EXPECT_EQ(1u, capture.CountMessages(std::string(kOutOfBounds) + "40 > 20]"));
    // The refused bulk read does not advance the position, not even over the part that was in
    // range.
    EXPECT_EQ(0u, cursor.End());
}

TEST(CacheWrapReader, AlignMovesToTheNextMultipleOfFour)
{
    struct Case
    {
        size_t from;
        size_t to;
    };
    // Positions round up to a multiple of four, and one already aligned stays: 5 becomes 8, and 8
    // remains 8. The rows from 5 and 7 also land on a block boundary.
    const Case cases[] = {{0, 0}, {1, 4}, {5, 8}, {7, 8}, {8, 8}, {13, 16}};
    for (const Case& c : cases)
    {
        TestBlockReader reader(MakePattern(32), 8);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 32);
        cursor.SetPosition(c.from);
        cursor.Align();
        EXPECT_EQ(c.to, cursor.GetPosition()) << c.from;
        cursor.End();
    }

    // Aligning past the range's end is an overrun like any other.
    LogCapture capture;
    TestBlockReader reader(MakePattern(32), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 10);
    // From 9 the aligned position would be 12, past the range end of 10. The move is refused, so
    // End answers 9.
    cursor.Skip(9);
    cursor.Align();
    EXPECT_EQ(1u, capture.CountMessages(std::string(kOutOfBounds) + "12 > 10]"));
    EXPECT_EQ(9u, cursor.End());
}

TEST(CacheWrapReader, BeginAtAnOffsetAndSkipAcrossBlocks)
{
    TestBlockReader reader(MakePattern(64), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 10, 40);
    // Positions count from the start of the data, not from the start of the range, so a fresh read
    // at offset 10 stands at 10.
    EXPECT_EQ(10u, cursor.GetPosition());
    uint32_t word;
    cursor.Read(word);
    EXPECT_EQ(PatternWord(10), word);
    // The word left the position at 14, so the skip goes to 34, jumping from block 1 over blocks 2
    // and 3 into block 4.
    cursor.Skip(20);
    EXPECT_EQ(34u, cursor.GetPosition());
    cursor.Read(word);
    EXPECT_EQ(PatternWord(34), word);
    EXPECT_EQ(1, reader.locked);
    EXPECT_EQ(38u, cursor.End());
    EXPECT_EQ(0, reader.locked);
}

TEST(CacheWrapReader, AbandonedReadReleasesItsBlock)
{
    TestBlockReader reader(MakePattern(32), 8);
    {
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 32);
        // Moves the cursor from block 0 to block 2, giving up the first lock for the second.
        cursor.SetPosition(20);
        EXPECT_EQ(1, reader.locked);
        // Beginning again drops the earlier block too.
        cursor.Begin(reader, 0, 32);
        EXPECT_EQ(1, reader.locked);
    }
    // End was not called. The cursor's destructor has to unlock the block, or the reader would
    // still count one here.
    EXPECT_EQ(0, reader.locked);
}

TEST(CacheWrapReader, ReaderWithoutBlocksReadsZeros)
{
    LogCapture capture;
    // With a block size of 0 no position can be mapped to a block, so the cursor has to report
    // this and end the read instead of dividing by it.
    TestBlockReader reader(MakePattern(32), 0);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 32);
    uint32_t word = 1;
    cursor.Read(word);
    EXPECT_EQ(0u, word);
    EXPECT_TRUE(capture.HasMessage("The file 'test.bytes' cannot be read: its reader has a block size of 0"));
    EXPECT_EQ(0u, cursor.End());
}

TEST(CacheWrapReader, ResourceImageDataIsCheckedAgainstTheImage)
{
    LogCapture capture;
    TestBlockReader reader(MakePattern(8), 8);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, 8);

    // No current image.
    EXPECT_EQ(nullptr, cursor.GetResourceImageData(0));
    // The null result comes with an error naming the data file, since there is no image path to
    // name yet.
    EXPECT_EQ(1u, capture.CountMessages("Resource image for 'test.bytes' couldn't be loaded!"));
    EXPECT_NE(std::string::npos, capture.Console().find("(Filename: Runtime/Serialize/CacheWrap Line: 82)"));
    StreamingInfo info;
    EXPECT_FALSE(cursor.GetStreamingInfo(4, 8, info));
    // The count is 2 because the streaming lookup logs the same message as the data lookup above.
    EXPECT_EQ(2u, capture.CountMessages("Resource image for 'test.bytes' couldn't be loaded!"));
    capture.Clear();

    // A path-only image answers streaming records.
    ResourceImage streamed("/nowhere/file.resS", true);
    ResourceImageGroup group;
    group.m_Images[kResourceImageStreaming] = &streamed;
    // Handing over the group makes its images available from the cursor. The lookups below use the
    // current image, which is set separately with SetResourceImage.
    cursor.SetResourceImages(group);
    EXPECT_EQ(&streamed, cursor.GetResourceImages().m_Images[kResourceImageStreaming]);
    cursor.SetResourceImage(&streamed);
    // The offset and size come back as given, joined with the image's path. They are not checked
    // against the image's bytes, of which it has none.
    ASSERT_TRUE(cursor.GetStreamingInfo(4, 8, info));
    EXPECT_EQ(4u, info.offset);
    EXPECT_EQ(8u, info.size);
    EXPECT_EQ("/nowhere/file.resS", info.path);
    // It holds no bytes of its own.
    EXPECT_EQ(nullptr, cursor.GetResourceImageData(4));
    EXPECT_EQ(1u, capture.CountMessages("lies outside the resource image '/nowhere/file.resS' of 0 bytes"));
    EXPECT_TRUE(capture.Console().find("Line: 82)") == std::string::npos);
    cursor.SetResourceImage(nullptr);
    cursor.End();
}
} // namespace

namespace
{
// Holds its bytes in memory and says so, as the memory reader does: the cursor walks its range as one
// window and locks no block.
class MappingBlockReader : public TestBlockReader
{
public:
    // The base is initialised before the member, so it gets the bytes while the vector is still
    // full. Only then is the vector moved from.
    MappingBlockReader(std::vector<uint8_t> data, size_t blockSize)
        : TestBlockReader(data, blockSize), m_Bytes(std::move(data))
    {
    }
    // Answers a pointer only if the whole span lies in the data. Subtracting avoids a wrapping
    // sum: of 256 bytes, position 200 leaves 56, so a size of 100 gives null.
    const uint8_t* MappedBytes(size_t position, size_t size) override
    {
        // Counted before the check, so refused requests are included.
        ++mapped;
        if (position > m_Bytes.size() || size > m_Bytes.size() - position || size == 0)
            return nullptr;
        return m_Bytes.data() + position;
    }
    int mapped = 0;

private:
    std::vector<uint8_t> m_Bytes;
};

// One walk over a range: mixed reads, aligns, skips and seeks, running past the end of the shorter
// ranges. Answers every value read, the positions between steps and the final position.
std::vector<uint64_t> Walk(CacheReaderBase& reader, size_t start, size_t size)
{
    std::vector<uint64_t> seen;
    CacheWrapReader cursor;
    cursor.Begin(reader, start, size);
    for (int round = 0; round < 6; ++round)
    {
        // The nonzero fills make an output the cursor failed to write differ from one it set to
        // zero.
        uint8_t byte = 0xAA;
        uint32_t word = 0xAAAAAAAAu;
        uint64_t wide = ~0ull;
        uint8_t range[21];
        std::memset(range, 0xAA, sizeof(range));
        cursor.Read(byte);
        cursor.Align();
        cursor.Read(word);
        cursor.Read(byte);
        cursor.Read(wide);
        seen.push_back(cursor.GetPosition());
        cursor.Skip(5);
        cursor.Align();
        cursor.ReadRange(range, sizeof(range));
        cursor.Read(word);
        seen.insert(seen.end(), {byte, word, wide, cursor.GetPosition()});
        for (uint8_t b : range)
            seen.push_back(b);
        // Goes back once, to an odd offset from the start, so later rounds reread bytes. If the
        // range has already been overrun, this changes nothing.
        if (round == 2)
            cursor.SetPosition(start + 3);
    }
    seen.push_back(cursor.End());
    seen.push_back(cursor.IsEndOfData() ? 1 : 0);
    return seen;
}

TEST(CacheWrapReader, AMappedRangeReadsAsItsBlocksDo)
{
    struct Case
    {
        size_t start;
        size_t size;
    };
    // Ranges on and off block boundaries, whole, cut short inside the walk, and reaching past the data.
    const Case cases[] = {{0, 400}, {16, 300}, {5, 333}, {6, 40}, {32, 17}, {200, 100}, {0, 256}};
    // For the range of 17 from 32, the first 8-byte value ends exactly at 49, and Skip(5) then
    // overruns with 54 > 49. For the range from 200, it is the data end at 256 that stops the
    // second round.
    for (const Case& c : cases)
    {
        // Both readers have the same bytes and block size, so any difference in the results comes
        // from the mapping.
        TestBlockReader blocks(MakePattern(256), 16);
        MappingBlockReader mapping(MakePattern(256), 16);
        LogCapture blockLog;
        const std::vector<uint64_t> expected = Walk(blocks, c.start, c.size);
        const std::vector<LogCapture::Entry> expectedLog = blockLog.Entries();
        // One capture serves both walks, so the first walk's entries are copied out and cleared
        // before the second begins.
        blockLog.Clear();
        const std::vector<uint64_t> seen = Walk(mapping, c.start, c.size);
        EXPECT_EQ(expected, seen) << c.start << "+" << c.size;
        const std::vector<LogCapture::Entry> log = blockLog.Entries();
        ASSERT_EQ(expectedLog.size(), log.size()) << c.start << "+" << c.size;
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_EQ(expectedLog[i].message, log[i].message) << c.start << "+" << c.size;
        // Without these checks the test could pass by quietly reading through blocks. The mapped
        // walk must lock none, read none directly and have asked for the mapping at least once.
        EXPECT_TRUE(mapping.lockedBlocks.empty()) << c.start << "+" << c.size;
        EXPECT_TRUE(mapping.directReads.empty()) << c.start << "+" << c.size;
        EXPECT_GT(mapping.mapped, 0);
        EXPECT_EQ(0, blocks.locked);
    }
}
} // namespace
