/*
 * Exercises an allocator that surrounds its blocks with a header, optional padding and a trailing
 * guard, and tracks which blocks are live in a bitmap. A test allocates through its own instance,
 * reads the bookkeeping back with static accessors that take just the block pointer, and compares
 * the instance's totals before and after freeing. Fill and Check carry a byte pattern across
 * resizes to show that the data moved intact. The failure countdown is set on the low-level class,
 * not on an instance, so a test that arms it must set it back to 0 before it needs memory again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OwnershipBitmap.h"

namespace
{
typedef HalvoDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// Byte i becomes seed + i * 7 modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd, the values
// repeat only after 256 bytes, and data moved by a smaller offset fails Check.
void Fill(void* ptr, size_t size, unsigned seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

// Needs the seed given to Fill. A byte depends on its index and the seed alone, so a size below
// the filled one checks just the prefix that survives a shrink.
bool Check(const void* ptr, size_t size, unsigned seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    return true;
}

uint32_t GuardAfter(const void* ptr, size_t size)
{
    uint32_t guard;
    // Copied rather than read through a uint32_t pointer, because ptr + size need not be
    // 4-aligned: the sizes used here include odd ones such as 25.
    std::memcpy(&guard, static_cast<const char*>(ptr) + size, sizeof(guard));
    return guard;
}
} // namespace

TEST(DefaultAllocatorTest, HeaderRecordsSizeAlignmentIdAndPadding)
{
    DefaultAllocator allocator("test");
    bool sawPadding = false;
    bool sawNoPadding = false;
    std::vector<void*> blocks;
    // Blocks from the low-level heap are 16-aligned, so an alignment of 64 needs padding about 3 times in 4.
    for (int i = 0; i < 64 && !(sawPadding && sawNoPadding); ++i)
    {
        // Sizes run upwards from 24, which moves the guard to a different offset from the block
        // start on each pass.
        const size_t size = 24 + i;
        void* ptr = allocator.Allocate(size, 64);
        ASSERT_NE(nullptr, ptr);
        // Blocks stay live until the end, so the heap must give a new address on each pass and
        // both padding cases get a chance to appear.
        blocks.push_back(ptr);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % 64);
        EXPECT_EQ(size, DefaultAllocator::GetRequestedSize(ptr));
        EXPECT_EQ(size_t(64), DefaultAllocator::GetAlignment(ptr));
        EXPECT_EQ(0xDFA0 | 6, DefaultAllocator::GetHeaderMagic(ptr));
        // The header is compared with the low 16 bits of the identifier, so identifiers that
        // differ only above those bits look alike here.
        EXPECT_EQ(allocator.GetAllocatorIdentifier() & 0xFFFF, DefaultAllocator::GetHeaderAllocatorId(ptr));
        EXPECT_EQ(0xFDFDFDFDu, GuardAfter(ptr, size));
        const size_t padding = DefaultAllocator::GetPadding(ptr);
        EXPECT_EQ(padding != 0, DefaultAllocator::HasPaddingWord(ptr));
        // Stepping back over the header and the padding must land on the start of the heap block,
        // which is 16-aligned whatever alignment was asked for.
        EXPECT_EQ(0u, (reinterpret_cast<uintptr_t>(ptr) - DefaultAllocator::kFixedHeaderSize - padding) % 16);
        (padding != 0 ? sawPadding : sawNoPadding) = true;
    }
    // Without both cases the loop would have checked one header layout only, so a run that missed
    // either one fails.
    EXPECT_TRUE(sawPadding);
    EXPECT_TRUE(sawNoPadding);
    for (void* ptr : blocks)
        allocator.Deallocate(ptr);
}

// A 16-aligned heap block plus the fixed header must already land on a multiple of 16, which holds
// only while kFixedHeaderSize is itself a multiple of 16.
TEST(DefaultAllocatorTest, AlignmentSixteenNeedsNoPadding)
{
    DefaultAllocator allocator("test");
    for (size_t size : {size_t(1), size_t(15), size_t(16), size_t(100), size_t(4000)})
    {
        void* ptr = allocator.Allocate(size, 16);
        EXPECT_FALSE(DefaultAllocator::HasPaddingWord(ptr)) << size;
        allocator.Deallocate(ptr);
    }
}

TEST(DefaultAllocatorTest, StatisticsFollowBlocksAndBitmapNodes)
{
    DefaultAllocator allocator("test");
    // A zero size answers null and must not create bitmap nodes either, which is why the used
    // total is read before the first real block.
    EXPECT_EQ(nullptr, allocator.Allocate(0, 16));
    EXPECT_EQ(size_t(0), allocator.GetUsedBytesWithOverhead());

    void* a = allocator.Allocate(100, 16);
    EXPECT_EQ(size_t(100), allocator.GetAllocatedBytes());
    // A block is charged its full alignment, not the padding it really got, plus a constant; the
    // bitmap's own nodes come on top.
    EXPECT_EQ(16 + DefaultAllocator::kBlockOverhead + allocator.GetBitmapBytes(),
              allocator.GetOverheadBytes());
    void* b = allocator.Allocate(50, 32);
    EXPECT_EQ(size_t(150), allocator.GetAllocatedBytes());
    EXPECT_EQ(2, allocator.GetNumberOfAllocations());
    allocator.Deallocate(a);
    EXPECT_EQ(size_t(50), allocator.GetAllocatedBytes());
    // The peak keeps the 150 reached while both blocks were live, although only 50 bytes remain.
    EXPECT_EQ(size_t(150), allocator.GetPeakAllocatedBytes());
    // Just b is left, so its alignment of 32 replaces the 16 charged for a.
    EXPECT_EQ(32 + DefaultAllocator::kBlockOverhead + allocator.GetBitmapBytes(),
              allocator.GetOverheadBytes());
    allocator.Deallocate(b);
    EXPECT_EQ(size_t(0), allocator.GetAllocatedBytes());
    // Zero overhead also means that freeing the last block released the bitmap nodes.
    EXPECT_EQ(size_t(0), allocator.GetOverheadBytes());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DefaultAllocatorTest, FreeingTheLastBlockOfALeafDropsOverheadBy68)
{
    DefaultAllocator allocator("test");
    std::vector<void*> blocks;
    void* other = nullptr;
    // Heap blocks of 1 KiB soon leave the first block's 8 KiB leaf; keep the first one alone in a new leaf
    // while still under the first block's last-level node (2 MiB), so only the leaf goes with it.
    for (int i = 0; i < 64 && other == nullptr; ++i)
    {
        void* ptr = allocator.Allocate(1024, 16);
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        bool sharesLeaf = false;
        for (void* block : blocks)
            sharesLeaf |= (reinterpret_cast<uintptr_t>(block) >> 13) == (address >> 13);
        // Shifting by 13 gives the 8 KiB leaf and by 21 the 2 MiB node: 0x10000 and 0x12000 are in
        // leaves 8 and 9 but both in node 0. The loop ends at the first match, so no later block
        // can join that leaf.
        if (!blocks.empty() && !sharesLeaf &&
            (address >> 21) == (reinterpret_cast<uintptr_t>(blocks[0]) >> 21))
            other = ptr;
        else
            blocks.push_back(ptr);
    }
    ASSERT_NE(nullptr, other);
    const size_t before = allocator.GetOverheadBytes();
    allocator.Deallocate(other);
    // The drop has two parts: the charge for the block itself, and the leaf that no longer holds a
    // live block.
    EXPECT_EQ(before - (16 + DefaultAllocator::kBlockOverhead) - OwnershipBitmap::kLeafNodeBytes,
              allocator.GetOverheadBytes());
    for (void* ptr : blocks)
        allocator.Deallocate(ptr);
    EXPECT_EQ(size_t(0), allocator.GetOverheadBytes());
    EXPECT_EQ(size_t(0), allocator.GetBitmapBytes());
}

TEST(DefaultAllocatorTest, ReallocateKeepsDataAcrossPaddingAndAlignmentChanges)
{
    DefaultAllocator allocator("test");
    struct Step
    {
        size_t size;
        size_t alignment;
    };
    // Growing, shrinking, and alignments up and down; a shrink from a large alignment must still reach
    // the data that sits behind the old padding.
    const Step steps[] = {{40, 16}, {300, 256}, {5000, 64}, {70, 4096}, {60, 16}, {8000, 512}, {10, 16}};
    void* ptr = allocator.Allocate(steps[0].size, steps[0].alignment);
    Fill(ptr, steps[0].size, 3);
    size_t kept = steps[0].size;
    for (size_t i = 1; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        ptr = allocator.Reallocate(ptr, steps[i].size, steps[i].alignment);
        ASSERT_NE(nullptr, ptr);
        // The old contents survive up to the smaller of the two sizes: 40 to 300 keeps 40 bytes,
        // 5000 to 70 keeps 70.
        kept = kept < steps[i].size ? kept : steps[i].size;
        EXPECT_TRUE(Check(ptr, kept, 3)) << i;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % steps[i].alignment) << i;
        EXPECT_EQ(steps[i].size, DefaultAllocator::GetRequestedSize(ptr));
        EXPECT_EQ(0xFDFDFDFDu, GuardAfter(ptr, steps[i].size));
        EXPECT_TRUE(allocator.Contains(ptr));
        EXPECT_EQ(steps[i].size, allocator.GetAllocatedBytes());
        // The old alignment's charge must be gone: after the second step the overhead counts 64,
        // not 256 + 64.
        EXPECT_EQ(steps[i].alignment + DefaultAllocator::kBlockOverhead + allocator.GetBitmapBytes(),
                  allocator.GetOverheadBytes());
        // Refilled to the full new size, so the next step also checks bytes that this one added.
        Fill(ptr, steps[i].size, 3);
        kept = steps[i].size;
    }
    allocator.Deallocate(ptr);
    EXPECT_EQ(size_t(0), allocator.GetOverheadBytes());
    // A null block makes Reallocate behave like Allocate.
    void* fresh = allocator.Reallocate(nullptr, 32, 16);
    EXPECT_TRUE(allocator.Contains(fresh));
    allocator.Deallocate(fresh);
}

TEST(DefaultAllocatorTest, FailuresAnswerNullAndKeepTheOldBlock)
{
    DefaultAllocator allocator("test");
    void* ptr = allocator.Allocate(64, 16);
    Fill(ptr, 64, 9);
    // A countdown of 1 must fail both calls below, so the failure lasts until 0 is set.
    LowLevelAllocator::SetFailureCountdownForTests(1);
    EXPECT_EQ(nullptr, allocator.Allocate(64, 16));
    EXPECT_EQ(nullptr, allocator.Reallocate(ptr, 100000, 16));
    LowLevelAllocator::SetFailureCountdownForTests(0);
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_TRUE(Check(ptr, 64, 9));
    EXPECT_EQ(size_t(64), allocator.GetAllocatedBytes());

    // Sizes whose block arithmetic would wrap are refused outright.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX, 16));
    // Adding the alignment alone gives SIZE_MAX - 4, which does not wrap; it takes the header and
    // guard to overflow it.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX - 20, 16));
    // Here the alignment already wraps the sum to 7, which could pass for a small shrink of the
    // live block.
    EXPECT_EQ(nullptr, allocator.Reallocate(ptr, SIZE_MAX - 8, 16));
    EXPECT_TRUE(allocator.Contains(ptr));
    allocator.Deallocate(ptr);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DefaultAllocatorTest, ContainsOnlyItsOwnLiveBlockStarts)
{
    DefaultAllocator allocator("test");
    DefaultAllocator other("other");
    void* ptr = allocator.Allocate(64, 16);
    void* foreign = other.Allocate(64, 16);
    int onStack = 0;
    EXPECT_TRUE(allocator.Contains(ptr));
    // This address is 16-aligned and inside the 64-byte block, but it is not the block's start.
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(ptr) + 16));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(size_t(64), allocator.GetPtrSize(ptr));
    EXPECT_EQ(ptr, allocator.ResolvePointer(ptr));
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_TRUE(other.Contains(foreign));
    EXPECT_TRUE(allocator.TryDeallocate(ptr));
    EXPECT_FALSE(allocator.Contains(ptr));
    other.Deallocate(foreign);
}

TEST(DefaultAllocatorTest, TryReallocateResizesOnlyItsOwnLiveBlocks)
{
    DefaultAllocator allocator("test");
    DefaultAllocator other("other");
    void* foreign = other.Allocate(64, 16);
    Fill(foreign, 64, 5);
    int onStack = 0;
    void* ptr = allocator.Allocate(64, 16);
    Fill(ptr, 64, 2);

    // Not ours: false, nothing touched, whatever the size asked for.
    struct
    {
        void* block;
        size_t size;
    } strangers[] = {{foreign, 128}, {static_cast<char*>(ptr) + 16, 128}, {&onStack, 8}, {nullptr, 32},
                     {foreign, SIZE_MAX - 8}};
    for (const auto& s : strangers)
    {
        // Starts as a non-null pointer, so the null expected below proves that a refused call
        // writes the result.
        void* result = ptr;
        // Null is refused here, whereas Reallocate would allocate. The foreign block with SIZE_MAX
        // - 8 answers false, not true with null, so ownership decides before the size does.
        EXPECT_FALSE(allocator.TryReallocate(s.block, s.size, 16, result));
        EXPECT_EQ(nullptr, result);
    }
    EXPECT_TRUE(other.Contains(foreign));
    EXPECT_TRUE(Check(foreign, 64, 5));
    EXPECT_EQ(size_t(64), allocator.GetAllocatedBytes());

    // Ours: resized with its data, through growing and shrinking; a refused or failed resize answers
    // owned with no block and keeps the old one.
    void* result = nullptr;
    ASSERT_TRUE(allocator.TryReallocate(ptr, 100000, 16, result));
    ASSERT_NE(nullptr, result);
    // The old pointer may be dead after a successful resize, so ptr has to follow the result each
    // time.
    ptr = result;
    EXPECT_TRUE(Check(ptr, 64, 2));
    EXPECT_EQ(size_t(100000), allocator.GetAllocatedBytes());
    ASSERT_TRUE(allocator.TryReallocate(ptr, 40, 64, result));
    ptr = result;
    EXPECT_EQ(size_t(0), reinterpret_cast<uintptr_t>(ptr) % 64);
    EXPECT_TRUE(Check(ptr, 40, 2));
    EXPECT_EQ(size_t(40), allocator.GetPtrSize(ptr));
    EXPECT_TRUE(allocator.TryReallocate(ptr, SIZE_MAX - 8, 16, result));
    EXPECT_EQ(nullptr, result);
    LowLevelAllocator::SetFailureCountdownForTests(1);
    EXPECT_TRUE(allocator.TryReallocate(ptr, 200000, 16, result));
    LowLevelAllocator::SetFailureCountdownForTests(0);
    EXPECT_EQ(nullptr, result);
    // The null results were not copied into ptr, so it still names the 40-byte block.
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_TRUE(Check(ptr, 40, 2));
    EXPECT_EQ(size_t(40), allocator.GetAllocatedBytes());

    // A freed block is no longer ours.
    allocator.Deallocate(ptr);
    EXPECT_FALSE(allocator.TryReallocate(ptr, 64, 16, result));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    other.Deallocate(foreign);
}
