/*
 * Checks reading and writing a byte array through 256-byte blocks, directly and through a cursor.
 * The writer tests follow a block from lock to unlock to the final length, with attention to the
 * block that crosses the end of the array's storage, here called the room. Stale bytes are planted
 * in that storage first, so a gap that was not zeroed shows up. A counting heap shows when memory
 * is requested. The last test plays the same script with the room locked as one run and then block
 * by block, and requires equal results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheWrapWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
// Byte i is (i * 7 + 1) mod 256, so a test can work out the value at an index without keeping a
// copy. Growing by push_back may leave more capacity than size.
dynamic_array<uint8_t> MakeData(size_t size)
{
    dynamic_array<uint8_t> data;
    for (size_t i = 0; i < size; ++i)
        data.push_back(static_cast<uint8_t>(i * 7 + 1));
    return data;
}

TEST(MemoryCacheReader, BlocksCoverTheArrayAndNothingPastIt)
{
    const dynamic_array<uint8_t> data = MakeData(600);
    MemoryCacheReader reader(data);
    EXPECT_EQ(reader.GetBlockSize(), 256u);
    EXPECT_EQ(reader.GetPathName(), "MemoryStream");
    EXPECT_EQ(reader.GetFileLength(), 600u);
    EXPECT_EQ(reader.GetAddressOfMemory(), data.data());

    struct Case
    {
        size_t block;
        size_t offset;
        size_t length; // 0: null start
    };
    // 600 bytes make blocks of 256, 256 and 88. Block 3 would start at 768, past the end. With a
    // 64-bit size_t the last index times 256 wraps to 256 below zero, and its end to exactly 0, so
    // a bounds check on the wrapped products could be fooled.
    const Case cases[] = {{0, 0, 256}, {1, 256, 256}, {2, 512, 88}, {3, 0, 0}, {~size_t(0) / 2, 0, 0}};
    int locks = 0;
    for (const Case& c : cases)
    {
        // Starts as a non-null value, so a null afterwards must have been stored by LockBlock.
        uint8_t* start = reinterpret_cast<uint8_t*>(1);
        uint8_t* end = nullptr;
        // LockBlock returns the number of locks now held. A block that yields a null start counts
        // as well, so it needs its unlock like the others.
        EXPECT_EQ(reader.LockBlock(c.block, &start, &end), ++locks);
        if (c.length == 0)
            EXPECT_EQ(start, nullptr) << c.block;
        else
        {
            EXPECT_EQ(start, data.data() + c.offset) << c.block;
            EXPECT_EQ(static_cast<size_t>(end - start), c.length) << c.block;
        }
    }
    for (const Case& c : cases)
        reader.UnlockBlock(c.block);
    EXPECT_EQ(reader.GetLockCount(), 0);
}

TEST(MemoryCacheReader, ReadDirectCopiesWhatTheArrayHoldsAndZeroesTheRest)
{
    const dynamic_array<uint8_t> data = MakeData(10);
    MemoryCacheReader reader(data);
    uint8_t out[6];
    reader.ReadDirect(out, 2, 6);
    EXPECT_EQ(std::memcmp(out, data.data() + 2, 6), 0);
    std::memset(out, 0xCC, sizeof(out));
    // Position 7 of 10 leaves three bytes to copy and three to zero.
    reader.ReadDirect(out, 7, 6);
    const uint8_t expected[6] = {data[7], data[8], data[9], 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    // The position is 3 below the wrap point, so position + size comes out as 3, which looks as if
    // it were inside the 10-byte array. out[0] held data[7], which is 50, before this call, so its
    // zero is new.
    reader.ReadDirect(out, ~size_t(0) - 2, 6);
    EXPECT_EQ(out[0] | out[5], 0);
}

TEST(MemoryCacheWriter, LockGrowsTheArrayAndSetFileLengthTrimsIt)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter writer(data);
    EXPECT_EQ(writer.GetBlockSize(), 256u);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");

    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    // Block 2 is locked first, on an empty array: the array must grow to 3 * 256 = 768 bytes in
    // one go, and the block starts at 512.
    EXPECT_EQ(writer.LockBlock(2, &start, &end), 1);
    EXPECT_EQ(data.size(), 768u);
    EXPECT_EQ(start, data.data() + 512);
    EXPECT_EQ(end - start, 256);
    // Touches the last byte of the block, which is also the last byte of the grown array.
    start[255] = 0xAB;
    writer.UnlockBlock(2);
    EXPECT_EQ(writer.GetLockCount(), 0);

    // A lower block does not shrink the array.
    EXPECT_EQ(writer.LockBlock(0, &start, &end), 1);
    EXPECT_EQ(data.size(), 768u);
    writer.UnlockBlock(0);

    // Cuts both size and capacity to the exact length, so no spare storage from whole-block growth
    // remains.
    EXPECT_TRUE(writer.SetFileLength(600));
    EXPECT_EQ(data.size(), 600u);
    EXPECT_EQ(data.capacity(), 600u);
    EXPECT_EQ(writer.GetFileLength(), 600u);
    EXPECT_TRUE(writer.SetFileLength(0));
    EXPECT_EQ(data.capacity(), 0u);
}

TEST(MemoryCacheWriter, ABlockBeyondWhatAnArrayHoldsIsRefused)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter writer(data);
    uint8_t* start = reinterpret_cast<uint8_t*>(1);
    uint8_t* end = nullptr;
    // The highest block index whose start still fits in size_t. Its end, one block further, wraps
    // to 0, so a size computed from it would look tiny instead of enormous.
    writer.LockBlock(~size_t(0) / 256, &start, &end);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(data.size(), 0u);
    writer.UnlockBlock(0);
    // 2^32 is one more than a 32-bit length can express.
    EXPECT_FALSE(writer.SetFileLength(size_t(1) << 32));
}
// A heap that counts the requests reaching it, behind a label of its own.
class CountingHeap : public HalvoDefaultAllocator<LowLevelAllocator>
{
public:
    // Registers itself for the label, so arrays built with that label allocate here. The heap has
    // to outlive those arrays, which is why the tests declare it first.
    explicit CountingHeap(MemoryLabel label) : HalvoDefaultAllocator<LowLevelAllocator>("COUNTING"), m_Label(label)
    {
        GetMemoryManager().RegisterCustomLabelAllocator(label, this);
    }
    ~CountingHeap() override { GetMemoryManager().UnregisterCustomLabelAllocator(m_Label); }

    // Fresh allocations and reallocations go into the same counter; frees are not counted.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        return HalvoDefaultAllocator<LowLevelAllocator>::Allocate(size, alignment);
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        ++requests;
        return HalvoDefaultAllocator<LowLevelAllocator>::Reallocate(ptr, size, alignment);
    }

    // Tests compare this before and after a step, so its absolute value doesn't matter.
    int requests = 0;

private:
    MemoryLabel m_Label;
};

// Clears the array and writes it again one byte at a time through a cursor. Clearing keeps the
// storage, which is what lets a repeated write reuse it. The seed makes successive writes differ,
// so leftovers of an earlier one can't pass as new data.
void WritePattern(dynamic_array<uint8_t>& data, size_t length, uint8_t seed)
{
    data.clear();
    MemoryCacheWriter writer(data);
    CacheWrapWriter cursor;
    cursor.Begin(writer);
    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t value = static_cast<uint8_t>(seed + i * 13);
        cursor.Write(value);
    }
    EXPECT_TRUE(cursor.Complete());
    EXPECT_EQ(0, writer.GetLockCount());
}

::testing::AssertionResult HoldsPattern(const dynamic_array<uint8_t>& data, size_t length, uint8_t seed)
{
    // The capacity must match as well as the size: a finished write leaves no spare storage.
    if (data.size() != length || data.capacity() != length)
        return ::testing::AssertionFailure() << "size " << data.size() << ", capacity " << data.capacity();
    for (size_t i = 0; i < length; ++i)
    {
        // The cast reduces the sum modulo 256, as the writing side does: seed 1 at index 20 gives
        // 261, stored as 5.
        if (data[i] != static_cast<uint8_t>(seed + i * 13))
            return ::testing::AssertionFailure() << "byte " << i;
    }
    return ::testing::AssertionSuccess();
}

TEST(MemoryCacheWriter, ARepeatedWriteOfTheSameLengthNeedsNoNewMemory)
{
    CountingHeap heap(4101);
    // 255, 256 and 257 lie around one block; the others end inside a block or exactly on a later
    // boundary.
    const size_t lengths[] = {1, 100, 255, 256, 257, 450, 512, 1000, 5000};
    for (size_t length : lengths)
    {
        dynamic_array<uint8_t> data(4101);
        WritePattern(data, length, 1);
        EXPECT_TRUE(HoldsPattern(data, length, 1)) << length;

        // Taken after the first write, so only requests of the second write can change the count.
        // The same storage pointer then shows that the array wasn't moved either.
        const int requests = heap.requests;
        const uint8_t* storage = data.data();
        WritePattern(data, length, 2);
        EXPECT_TRUE(HoldsPattern(data, length, 2)) << length;
        EXPECT_EQ(requests, heap.requests) << length;
        EXPECT_EQ(storage, data.data()) << length;

        // Longer and shorter writes still end with storage of exactly their length.
        WritePattern(data, length + 300, 3);
        EXPECT_TRUE(HoldsPattern(data, length + 300, 3)) << length;
        // For length 1 this writes nothing and must leave both size and capacity at 0.
        WritePattern(data, length / 2, 4);
        EXPECT_TRUE(HoldsPattern(data, length / 2, 4)) << length;
    }
}

TEST(MemoryCacheWriter, TheBlockAtTheEndOfTheRoomKeepsTheArraysBytesAndReachesTheArray)
{
    // The array's own bytes in the crossing block show through; the rest of the block reads as zero.
    dynamic_array<uint8_t> data = MakeData(300);
    // Removes spare capacity, so the room ends at 300, inside block 1, which covers 256 to 511.
    data.shrink_to_fit();
    {
        MemoryCacheWriter writer(data);
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        writer.LockBlock(1, &start, &end);
        ASSERT_EQ(256, end - start);
        for (size_t i = 0; i < 256; ++i)
            EXPECT_EQ(i < 44 ? static_cast<uint8_t>((256 + i) * 7 + 1) : 0, start[i]) << i;
        // While the block is in use the length counts all of it, although the array had only 300
        // bytes.
        EXPECT_EQ(512u, writer.GetFileLength());
        start[100] = 0xAB;
        writer.UnlockBlock(1);
        // The length falls inside the crossing block, so bytes 300 to 399 must reach the array
        // from it. Offset 100 in block 1 is byte 356, checked below together with its untouched
        // neighbour.
        EXPECT_TRUE(writer.SetFileLength(400));
        EXPECT_EQ(400u, writer.GetFileLength());
    }
    ASSERT_EQ(400u, data.size());
    EXPECT_EQ(400u, data.capacity());
    EXPECT_EQ(static_cast<uint8_t>(299 * 7 + 1), data[299]);
    EXPECT_EQ(0xAB, data[356]);
    EXPECT_EQ(0, data[357]);

    // A later block, or a writer that never sets the length, brings the block into the array.
    struct Case
    {
        bool lockNext;
    };
    for (const Case& c : {Case{true}, Case{false}})
    {
        // An empty array has no room, so block 0 already lies past its end.
        dynamic_array<uint8_t> grown;
        {
            MemoryCacheWriter writer(grown);
            uint8_t* start = nullptr;
            uint8_t* end = nullptr;
            writer.LockBlock(0, &start, &end);
            start[5] = 0xCD;
            writer.UnlockBlock(0);
            if (c.lockNext)
            {
                // Block 0 is in the array now; block 1 crosses the end of the new room in its turn.
                writer.LockBlock(1, &start, &end);
                writer.UnlockBlock(1);
                // The array has block 0 only, while the writer's length of 512 also counts block
                // 1. The destructor brings block 1 in, as the sizes after the scope show.
                ASSERT_EQ(256u, grown.size());
                EXPECT_EQ(0xCD, grown[5]);
                EXPECT_EQ(512u, writer.GetFileLength());
            }
        }
        ASSERT_EQ(c.lockNext ? 512u : 256u, grown.size());
        EXPECT_EQ(0xCD, grown[5]);
        EXPECT_EQ(0, grown[4]);
    }
}

TEST(MemoryCacheWriter, BytesACursorSkipsReadAsZeroWhateverTheStorageHeld)
{
    // The array is first filled and emptied, so its storage holds stale bytes; the cursor writes 10
    // bytes, seeks forward, writes 4 more and maybe seeks back before completing or giving up.
    struct Case
    {
        size_t room;   // storage left by the previous write
        size_t skipTo; // the forward seek
        size_t backTo; // a seek back before Complete, or 0
        bool complete;
    };
    const Case cases[] = {
        {448, 100, 0, true},   // gap inside block 0
        {448, 300, 0, true},   // into the block that crosses the room's end
        {448, 700, 0, true},   // past it, so the array grows
        {1200, 600, 0, true},  // across a whole block of reused room
        {1200, 600, 20, true}, // back again: the length is the final position
        {448, 300, 0, false},  // abandoned in the crossing block
        {1200, 600, 0, false}, // abandoned in reused room
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> data;
        WritePattern(data, c.room, 7);
        // 0xEE differs from both written values and from zero, so a stale byte can't be mistaken
        // for an expected one. The clear that follows changes the size and leaves these bytes in
        // the storage.
        std::memset(data.data(), 0xEE, c.room);
        data.clear();
        {
            MemoryCacheWriter writer(data);
            {
                // The inner scope destroys the cursor before the writer. In the abandoned cases
                // this is what gives back the block the cursor still holds, and the lock count is
                // read right after.
                CacheWrapWriter cursor;
                cursor.Begin(writer);
                for (int i = 0; i < 10; ++i)
                    cursor.Write(static_cast<uint8_t>(0xA5));
                cursor.SetPosition(c.skipTo);
                cursor.Write(static_cast<uint32_t>(0x5A5A5A5Au));
                if (c.backTo != 0)
                    cursor.SetPosition(c.backTo);
                if (c.complete)
                {
                    EXPECT_TRUE(cursor.Complete());
                }
            }
            EXPECT_EQ(0, writer.GetLockCount());
        }
        // Complete sets the length to the final position: skipping to 600 and writing 4 bytes
        // gives 604, but going back to 20 gives 20 and drops the later bytes.
        const size_t end = c.backTo != 0 ? c.backTo : c.skipTo + 4;
        // An abandoned write keeps whole blocks up to the last one used: skipping to 300 ends in
        // block 1 and leaves 512 bytes, skipping to 600 ends in block 2 and leaves 768.
        if (c.complete)
            ASSERT_EQ(end, data.size()) << c.skipTo;
        else
            ASSERT_EQ((c.skipTo / 256 + 1) * 256, data.size()) << c.skipTo;
        for (size_t i = 0; i < data.size(); ++i)
        {
            const uint8_t expected = i < 10 ? 0xA5 : i >= c.skipTo && i < c.skipTo + 4 ? 0x5A : 0;
            ASSERT_EQ(expected, data[i]) << "skip to " << c.skipTo << ", byte " << i;
        }
    }

    // Bytes the array already held are its own: a seek over them keeps them.
    dynamic_array<uint8_t> held = MakeData(300);
    // A second copy to compare with, since held is changed in place.
    const dynamic_array<uint8_t> original = MakeData(300);
    {
        MemoryCacheWriter writer(held);
        CacheWrapWriter cursor;
        cursor.Begin(writer);
        cursor.SetPosition(280);
        cursor.Write(static_cast<uint32_t>(0));
        cursor.SetPosition(350);
        EXPECT_TRUE(cursor.Complete());
    }
    ASSERT_EQ(350u, held.size());
    // Bytes 280 to 283 are the zeros written, 300 to 349 are new and zero, and the rest must still
    // be the array's own.
    for (size_t i = 0; i < 350; ++i)
        ASSERT_EQ((i >= 280 && i < 284) || i >= 300 ? 0 : original[i], held[i]) << i;
}

// The memory writer with its runs turned down, so every cursor lock is a block lock; it counts both.
class CountingLocksWriter : public MemoryCacheWriter
{
public:
    CountingLocksWriter(dynamic_array<uint8_t>& data, bool runs) : MemoryCacheWriter(data), m_Runs(runs) {}

    // With runs off it returns false without asking the base class, so the cursor falls back to
    // LockBlockForCursor. Only runs that were granted are counted.
    bool LockRunForCursor(size_t block, uint8_t** start, uint8_t** end) override
    {
        const bool locked = m_Runs && MemoryCacheWriter::LockRunForCursor(block, start, end);
        runLocks += locked ? 1 : 0;
        return locked;
    }
    // Counts each request, then leaves the work to the base class, so counting doesn't alter the
    // result.
    int LockBlockForCursor(size_t block, uint8_t** start, uint8_t** end) override
    {
        ++blockLocks;
        return MemoryCacheWriter::LockBlockForCursor(block, start, end);
    }

    int runLocks = 0;
    int blockLocks = 0;

private:
    bool m_Runs;
};

struct CursorStep
{
    enum Kind
    {
        kValue, // one value of amount bytes (1, 2, 4, 8 or 16) through Write
        kBytes, // WriteBytes of amount bytes
        kRoom,  // amount bytes straight into RoomInBlock's room, else through WriteBytes
        kSeek,  // SetPosition (amount)
        kAlign,
    } kind;
    size_t amount;
};

// held must not exceed room: RunScript fills the held bytes while the array has the size of the
// room.
struct WriteScript
{
    size_t room; // the array's storage before the write
    size_t held; // its size before: bytes of its own, the rest of the room stale
    std::vector<CursorStep> steps;
    bool complete;
};

// What one run of a script left behind. The lock count starts at -1 so that an outcome never
// filled in can't pass for one with all locks released.
struct WriteOutcome
{
    std::vector<uint8_t> bytes;
    size_t capacity = 0;
    std::vector<size_t> positions;
    bool completed = false;
    int lockCountAfter = -1;
    int heapRequests = 0;
    int runLocks = 0;
    int blockLocks = 0;
};

// A plain struct of N bytes, so that Write takes a value of exactly that size in one call.
template <size_t N> struct ValueBytes
{
    uint8_t bytes[N];
};

template <size_t N> void WriteValue(CacheWrapWriter& cursor, uint8_t seed)
{
    ValueBytes<N> value;
    for (size_t i = 0; i < N; ++i)
        value.bytes[i] = static_cast<uint8_t>(seed + i * 5);
    cursor.Write(value);
}

// Prepares an array, plays the script on it through a cursor, and collects the result. The bytes
// depend on the script alone, so two calls that differ only in runs must produce the same array.
WriteOutcome RunScript(const WriteScript& script, bool runs, CountingHeap& heap, MemoryLabel label)
{
    dynamic_array<uint8_t> data(label);
    data.reserve(script.room);
    // Takes the full room first so that all of it can be filled with 0xEE; the later resize to
    // held bytes leaves the rest as stale storage behind the array's end.
    data.resize_uninitialized(script.room);
    if (script.room != 0)
        std::memset(data.data(), 0xEE, script.room);
    for (size_t i = 0; i < script.held; ++i)
        data[i] = static_cast<uint8_t>(i * 3 + 11);
    data.resize_uninitialized(script.held);

    WriteOutcome outcome;
    // Read after the setup, so the array's own allocation isn't charged to the write.
    const int requests = heap.requests;
    {
        // The order of the scopes matters: the cursor goes first and gives up its lock, then the
        // lock count is read from the living writer, and the array is examined only after the
        // writer's destructor has put its last block in place.
        CountingLocksWriter writer(data, runs);
        {
            CacheWrapWriter cursor;
            cursor.Begin(writer);
            uint8_t seed = 1;
            std::vector<uint8_t> bulk;
            for (const CursorStep& step : script.steps)
            {
                // Changes on each step, seeks and aligns included, so two steps in a row never
                // write the same sequence.
                seed = static_cast<uint8_t>(seed + 37);
                switch (step.kind)
                {
                case CursorStep::kValue:
                    switch (step.amount)
                    {
                    case 1:
                        WriteValue<1>(cursor, seed);
                        break;
                    case 2:
                        WriteValue<2>(cursor, seed);
                        break;
                    case 4:
                        WriteValue<4>(cursor, seed);
                        break;
                    case 8:
                        WriteValue<8>(cursor, seed);
                        break;
                    default:
                        WriteValue<16>(cursor, seed);
                        break;
                    }
                    break;
                case CursorStep::kBytes:
                case CursorStep::kRoom:
                {
                    bulk.resize(step.amount);
                    for (size_t i = 0; i < bulk.size(); ++i)
                        bulk[i] = static_cast<uint8_t>(seed + i * 13);
                    // A kBytes step leaves out null and so goes through WriteBytes. A kRoom step
                    // does the same when RoomInBlock offers no room; otherwise the bytes are
                    // copied in place and Advance moves the cursor behind them.
                    size_t offset = 0;
                    uint8_t* out =
                        step.kind == CursorStep::kRoom ? cursor.RoomInBlock(step.amount, &offset) : nullptr;
                    if (out != nullptr)
                    {
                        // An empty vector may have a null data pointer, which memcpy must not be
                        // given even for zero bytes.
                        if (!bulk.empty())
                            std::memcpy(out, bulk.data(), bulk.size());
                        cursor.Advance(out + bulk.size());
                    }
                    else
                        cursor.WriteBytes(bulk.data(), bulk.size());
                    break;
                }
                case CursorStep::kSeek:
                    cursor.SetPosition(step.amount);
                    break;
                case CursorStep::kAlign:
                    cursor.Align();
                    break;
                }
                outcome.positions.push_back(cursor.GetPosition());
            }
            // Without Complete the cursor is simply destroyed, which is the abandoned case.
            if (script.complete)
                outcome.completed = cursor.Complete();
        }
        outcome.lockCountAfter = writer.GetLockCount();
        outcome.runLocks = writer.runLocks;
        outcome.blockLocks = writer.blockLocks;
    }
    outcome.heapRequests = heap.requests - requests;
    outcome.bytes.assign(data.begin(), data.end());
    outcome.capacity = data.capacity();
    return outcome;
}

::testing::AssertionResult SameOutcome(const WriteOutcome& runs, const WriteOutcome& blocks)
{
    // Sizes come first because the loop below indexes both arrays by the size of one.
    if (runs.bytes.size() != blocks.bytes.size())
        return ::testing::AssertionFailure()
               << "size " << runs.bytes.size() << " against " << blocks.bytes.size();
    for (size_t i = 0; i < runs.bytes.size(); ++i)
        if (runs.bytes[i] != blocks.bytes[i])
            return ::testing::AssertionFailure()
                   << "byte " << i << ": " << int(runs.bytes[i]) << " against " << int(blocks.bytes[i]);
    if (runs.capacity != blocks.capacity)
        return ::testing::AssertionFailure()
               << "capacity " << runs.capacity << " against " << blocks.capacity;
    if (runs.positions != blocks.positions)
        return ::testing::AssertionFailure() << "positions differ";
    // Equal lock counts are not enough: both must be zero.
    if (runs.completed != blocks.completed || runs.lockCountAfter != 0 || blocks.lockCountAfter != 0)
        return ::testing::AssertionFailure() << "completion or lock count";
    if (runs.heapRequests != blocks.heapRequests)
        return ::testing::AssertionFailure()
               << "heap requests " << runs.heapRequests << " against " << blocks.heapRequests;
    // The run and block lock counts are left out of the comparison, since the two ways differ in
    // them; the caller checks them instead.
    return ::testing::AssertionSuccess();
}

// The cursor over the array's room as one run leaves the array exactly as block-by-block locks do: the
// same bytes, size, capacity, positions and heap requests, whether the write ends inside the room, at
// its very end, past it, seeks about or is abandoned.
TEST(MemoryCacheWriter, TheRoomAsOneRunEndsAsBlockByBlockLocksDo)
{
    CountingHeap heap(4102);
    typedef CursorStep S;
    struct Case
    {
        const char* what;
        WriteScript script;
        int runLocks;   // with runs, or -1 for any
        int blockLocks; // with runs, or -1 for any
    };
    // A room of 480 ends inside block 1. Writes of 200 + 16 + 264 or 476 + 4 bytes end exactly
    // there and need the run alone, while 478 + 4 goes two bytes beyond and needs a block lock
    // too. Filling 512, which ends on a block boundary, takes one block lock as well. A room of
    // 200 has no whole block and is given no run.
    const Case cases[] = {
        {"a write of the room's length",
         {480, 0, {{S::kBytes, 200}, {S::kValue, 16}, {S::kRoom, 264}}, true},
         1,
         0},
        {"the last value ends at the room's end", {480, 0, {{S::kBytes, 476}, {S::kValue, 4}}, true}, 1, 0},
        {"a value across the room's end", {480, 0, {{S::kBytes, 478}, {S::kValue, 4}}, true}, 1, 1},
        {"standing at the room's end, then on",
         {480, 0, {{S::kRoom, 480}, {S::kValue, 8}, {S::kBytes, 300}}, true},
         1,
         -1},
        {"abandoned at the room's end", {480, 0, {{S::kRoom, 480}}, false}, 1, 0},
        {"abandoned past the room", {480, 0, {{S::kBytes, 470}, {S::kValue, 16}}, false}, 1, 1},
        {"a room of whole blocks, filled", {512, 0, {{S::kBytes, 512}}, true}, 1, 1},
        {"seeks forward in the room, back, and past it",
         {1000,
          0,
          {{S::kValue, 4}, {S::kSeek, 700}, {S::kValue, 8}, {S::kSeek, 20}, {S::kSeek, 1300}, {S::kValue, 2}},
          true},
         -1,
         -1},
        {"the array's own bytes seeked over",
         {600, 300, {{S::kSeek, 280}, {S::kValue, 4}, {S::kSeek, 350}}, true},
         1,
         0},
        {"own bytes, abandoned past them", {600, 300, {{S::kSeek, 290}, {S::kBytes, 40}}, false}, 1, 0},
        {"a room under one block", {200, 0, {{S::kBytes, 150}}, true}, 0, 1},
        {"no room", {0, 0, {{S::kBytes, 700}, {S::kAlign, 0}}, true}, -1, -1},
        {"align at the room's end",
         {483, 0, {{S::kRoom, 481}, {S::kAlign, 0}, {S::kValue, 1}}, true},
         -1,
         -1},
    };
    for (const Case& c : cases)
    {
        const WriteOutcome runs = RunScript(c.script, true, heap, 4102);
        const WriteOutcome blocks = RunScript(c.script, false, heap, 4102);
        EXPECT_TRUE(SameOutcome(runs, blocks)) << c.what;
        if (c.runLocks >= 0)
        {
            EXPECT_EQ(c.runLocks, runs.runLocks) << c.what;
        }
        if (c.blockLocks >= 0)
        {
            EXPECT_EQ(c.blockLocks, runs.blockLocks) << c.what;
        }
        // Shows that the comparison side really worked block by block; otherwise equal outcomes
        // would prove nothing.
        EXPECT_EQ(0, blocks.runLocks) << c.what;
    }

    // Seeded scripts over rooms of every kind.
    std::mt19937 random(20261219u);
    // The upper bound is included: upTo(4) can return each index of the five value sizes. The
    // generator's seed is fixed, so a build repeats the same scripts on every run.
    const auto upTo = [&random](size_t most)
    { return std::uniform_int_distribution<size_t>(0, most)(random); };
    const size_t valueSizes[] = {1, 2, 4, 8, 16};
    for (int n = 0; n < 1500; ++n)
    {
        WriteScript script;
        script.room = n % 5 == 0 ? 0 : upTo(1300);
        // Drawing from 0 to room keeps held within the room, as RunScript needs. Every third
        // script starts with an empty array, every fifth has no room, and every fourth is
        // abandoned.
        script.held = n % 3 == 0 ? 0 : upTo(script.room);
        script.complete = n % 4 != 0;
        const size_t steps = 1 + upTo(24);
        for (size_t i = 0; i < steps; ++i)
        {
            // Of ten equally likely kinds, four write a value, two write bytes, two use the room
            // in place, one seeks and one aligns. Bytes and room steps are split into short ones
            // up to 40 and long ones up to 600, which can cross several blocks.
            const size_t kind = upTo(9);
            if (kind < 4)
                script.steps.push_back({S::kValue, valueSizes[upTo(4)]});
            else if (kind < 6)
                script.steps.push_back({S::kBytes, upTo(kind == 4 ? 40 : 600)});
            else if (kind < 8)
                script.steps.push_back({S::kRoom, upTo(kind == 6 ? 40 : 600)});
            else if (kind == 8)
                script.steps.push_back({S::kSeek, upTo(1500)});
            else
                script.steps.push_back({S::kAlign, 0});
        }
        const WriteOutcome runs = RunScript(script, true, heap, 4102);
        const WriteOutcome blocks = RunScript(script, false, heap, 4102);
        // Stops at the first difference; the script number is enough to find the failing script
        // again, as the scripts are generated in a fixed order.
        ASSERT_TRUE(SameOutcome(runs, blocks)) << "script " << n;
    }
}
} // namespace
