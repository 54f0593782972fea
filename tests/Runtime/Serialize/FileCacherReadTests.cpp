/*
 * Checks a block cache over real files: which bytes each lock returns, which blocks stay cached,
 * and how missing, shrunken or overrun files read. A test writes a pattern to a temporary file,
 * keeps the same bytes in memory, and compares what comes back through block locks, a cursor or
 * direct reads. A lock keeps its block in memory until the matching unlock, so the eviction tests
 * depend on the exact order of these calls. The failure tests capture the log and expect zeros in
 * place of bytes the file can't supply.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// A pattern file of the given size in a fresh folder.
class PatternFile : public testing::Test
{
protected:
    // Leaves the written bytes in m_Bytes as the expected content, so a second call replaces what
    // earlier files are compared with. The check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    std::string Make(size_t size, const char* name = "data.bytes")
    {
        const std::string path = m_Folder / name;
        m_Bytes = MakePattern(size);
        EXPECT_TRUE(WriteBytesToFile(m_Bytes.data(), m_Bytes.size(), path));
        return path;
    }

    TempFolder m_Folder;
    std::vector<uint8_t> m_Bytes;
};

// Locks the block and leaves it locked: the caller must unlock it once done with the data pointer.
// The length is end minus start, so a block past the end of the file gives 0.
size_t LockLength(FileCacherRead& reader, size_t block, const uint8_t** data = nullptr)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    reader.LockBlock(block, &start, &end);
    if (data != nullptr)
        *data = start;
    return static_cast<size_t>(end - start);
}

TEST_F(PatternFile, BlocksHoldTheFileAndTheLastOneIsShort)
{
    const std::string path = Make(250);
    FileCacherRead reader(path, 100, 2);
    EXPECT_EQ(250u, reader.GetFileLength());
    EXPECT_EQ(100u, reader.GetBlockSize());
    EXPECT_EQ(path, reader.GetPathName());
    // 250 bytes in blocks of 100: blocks 0 and 1 are full, block 2 holds bytes 200 to 249, and
    // block 3 would start at 300, past the end.
    const size_t lengths[] = {100, 100, 50, 0};
    for (size_t block = 0; block < 4; ++block)
    {
        const uint8_t* data = nullptr;
        ASSERT_EQ(lengths[block], LockLength(reader, block, &data)) << block;
        EXPECT_EQ(0, std::memcmp(data, m_Bytes.data() + block * 100, lengths[block]));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 16);
        reader.UnlockBlock(block);
    }
}

TEST_F(PatternFile, LeastRecentlyUsedUnlockedBlockIsEvicted)
{
    const std::string path = Make(1000);
    // Locking 0, 1, 2 in turn, each unlocked before the next: two buffers, block 0 goes first.
    {
        FileCacherRead reader(path, 100, 2);
        for (size_t block = 0; block < 3; ++block)
        {
            LockLength(reader, block);
            reader.UnlockBlock(block);
            EXPECT_LE(reader.GetCachedBlockCount(), 2u);
        }
        EXPECT_FALSE(reader.IsBlockCached(0));
        EXPECT_TRUE(reader.IsBlockCached(1));
        EXPECT_TRUE(reader.IsBlockCached(2));
    }
    // Using block 0 again makes block 1 the oldest.
    {
        FileCacherRead reader(path, 100, 2);
        // Blocks 0 and 1 fill both buffers, the second lock of 0 makes it the newer one, and block
        // 2 then takes the buffer of block 1.
        const size_t order[] = {0, 1, 0, 2};
        for (size_t block : order)
        {
            LockLength(reader, block);
            reader.UnlockBlock(block);
        }
        EXPECT_TRUE(reader.IsBlockCached(0));
        EXPECT_FALSE(reader.IsBlockCached(1));
        EXPECT_TRUE(reader.IsBlockCached(2));
    }
}

TEST_F(PatternFile, LockedBlocksAreNeverEvicted)
{
    const std::string path = Make(1000);
    FileCacherRead reader(path, 100, 2);
    const uint8_t* held = nullptr;
    // This lock is held until near the end of the test, so the pointer in held must stay valid
    // through all the evictions between.
    LockLength(reader, 0, &held);
    // Block 0 is the oldest but locked: block 1 goes instead.
    LockLength(reader, 1);
    reader.UnlockBlock(1);
    LockLength(reader, 2);
    reader.UnlockBlock(2);
    EXPECT_TRUE(reader.IsBlockCached(0));
    EXPECT_FALSE(reader.IsBlockCached(1));
    EXPECT_EQ(0, std::memcmp(held, m_Bytes.data(), 100));

    // With every block locked the cache grows past its maximum; each block keeps its own bytes.
    const uint8_t* data[5] = {held};
    // Starts at 1 because block 0 still has its first lock; a second one would need a second
    // unlock.
    for (size_t block = 1; block < 5; ++block)
        LockLength(reader, block, &data[block]);
    EXPECT_EQ(5u, reader.GetCachedBlockCount());
    for (size_t block = 0; block < 5; ++block)
        EXPECT_EQ(0, std::memcmp(data[block], m_Bytes.data() + block * 100, 100)) << block;

    // Unlocking shrinks it back to the maximum, oldest unlocked first.
    for (size_t block = 4; block >= 1; --block)
        reader.UnlockBlock(block);
    // The loop stops before block 0, so one locked block and one unlocked block remain of the
    // five.
    EXPECT_EQ(2u, reader.GetCachedBlockCount());
    EXPECT_TRUE(reader.IsBlockCached(0));
    EXPECT_EQ(0, std::memcmp(held, m_Bytes.data(), 100));
    reader.UnlockBlock(0);
    // Unlocking what is not locked or not cached changes nothing.
    reader.UnlockBlock(0);
    // The file has blocks 0 to 9, so 77 can't be in the cache.
    reader.UnlockBlock(77);
    EXPECT_EQ(2u, reader.GetCachedBlockCount());
}

TEST_F(PatternFile, CursorReadsStraddlingValuesAndTheWholeFile)
{
    const std::string path = Make(7168 * 3 + 100);
    FileCacherRead reader(path, 7168, 2);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, m_Bytes.size());
    // Two bytes before the block boundary at 7168: the four-byte value takes two bytes from block
    // 0 and two from block 1.
    cursor.SetPosition(7166);
    uint32_t word = 0;
    cursor.Read(word);
    EXPECT_EQ(0, std::memcmp(&word, m_Bytes.data() + 7166, 4));
    EXPECT_EQ(7170u, cursor.GetPosition());

    cursor.SetPosition(0);
    std::vector<uint8_t> all(m_Bytes.size());
    cursor.ReadRange(all.data(), all.size());
    EXPECT_EQ(m_Bytes, all);
    // End returns the position reached, which is the file's length after a full read.
    EXPECT_EQ(m_Bytes.size(), cursor.End());
    EXPECT_LE(reader.GetCachedBlockCount(), 2u);
}

TEST_F(PatternFile, ReadDirectPastTheEndLogsAndZeroFills)
{
    const std::string path = Make(100);
    FileCacherRead reader(path, 64, 2);
    LogCapture capture;
    // The 0xCC fill tells a byte that was set to zero from one that was never written.
    std::vector<uint8_t> out(40, 0xCC);
    // Only 20 of the 40 bytes exist from position 80 of a 100-byte file; the other 20 must come
    // back as zeros.
    reader.ReadDirect(out.data(), 80, 40);
    EXPECT_EQ(0, std::memcmp(out.data(), m_Bytes.data() + 80, 20));
    for (size_t i = 20; i < 40; ++i)
        EXPECT_EQ(0, out[i]);
    EXPECT_EQ(1u, capture.CountMessages("m_FileSize - position < size"));
    EXPECT_NE(std::string::npos, capture.Console().find("(Filename: Runtime/Serialize/FileCache Line: 211)"));

    // A position beyond the file must not wrap the length check.
    capture.Clear();
    // 100 - 1000 in unsigned arithmetic is a huge number, which would make the request look as if
    // it fitted.
    reader.ReadDirect(out.data(), 1000, 4);
    EXPECT_EQ(1u, capture.CountMessages("m_FileSize - position < size"));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0, out[i]);
}

TEST_F(PatternFile, MissingOrUnreadableFilesReadAsEmpty)
{
    // The second path is the folder itself: it exists, but can't be opened as a file.
    const std::string paths[] = {m_Folder / "missing.bytes", m_Folder.Path()};
    for (const std::string& path : paths)
    {
        LogCapture capture;
        FileCacherRead reader(path, 64, 2);
        EXPECT_EQ(0u, reader.GetFileLength());
        EXPECT_EQ(1u, capture.CountMessages("Could not open file " + path + " for read"))
            << capture.Console();
        EXPECT_NE(std::string::npos,
                  capture.Console().find("(Filename: Runtime/Serialize/FileCache Line: 138)"));
        // The silent open adds nothing of its own.
        EXPECT_EQ(1u, capture.Entries().size());

        capture.Clear();
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 16);
        // Starts as 1 so that the zero below must come from Read.
        uint32_t word = 1;
        cursor.Read(word);
        EXPECT_EQ(0u, word);
        // The 4 is where a four-byte read from position 0 would end, and the 0 is the length of
        // the file that did not open.
        EXPECT_TRUE(capture.HasMessage("[Position out of bounds! 4 > 0]"));
        EXPECT_EQ(0u, cursor.End());
    }
}

TEST_F(PatternFile, FileThatShrankAfterOpeningReadsZeros)
{
    const std::string path = Make(300);
    FileCacherRead reader(path, 128, 2);
    const std::vector<uint8_t> shorter(MakePattern(10));
    // Rewrites the file under the open reader, which keeps the length of 300 it found at
    // construction.
    ASSERT_TRUE(WriteBytesToFile(shorter.data(), shorter.size(), path));

    LogCapture capture;
    const uint8_t* data = nullptr;
    // The block still has its full 128 bytes, as the length comes from the opening; the 10 bytes
    // left on disk come first and zeros fill the rest.
    ASSERT_EQ(128u, LockLength(reader, 0, &data));
    EXPECT_EQ(0, std::memcmp(data, shorter.data(), 10));
    for (size_t i = 10; i < 128; ++i)
        EXPECT_EQ(0, data[i]) << i;
    reader.UnlockBlock(0);
    EXPECT_TRUE(
        capture.HasMessage("Could not read 128 bytes at position 0 from file " + path + " (10 bytes read)"));

    std::vector<uint8_t> out(128, 0xCC);
    // Bytes 128 to 255 lie inside the remembered length but wholly past the 10 bytes on disk, so
    // all of them read as zero.
    reader.ReadDirect(out.data(), 128, 128);
    for (uint8_t b : out)
        EXPECT_EQ(0, b);
}

TEST_F(PatternFile, ZeroBlockSizeFallsBackAndAddressIsRefused)
{
    const std::string path = Make(16);
    LogCapture capture;
    FileCacherRead reader(path, 0, 2);
    EXPECT_EQ(7168u, reader.GetBlockSize());
    EXPECT_TRUE(capture.HasMessage("A file cache needs a block size above 0; using 7168"));
    capture.Clear();
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());
    EXPECT_TRUE(capture.HasMessage("GetAddressOfMemory called on CacheReaderBase which does not support it"));
    EXPECT_TRUE(IsAbsolutePath(reader.GetPathName()));
}
} // namespace
