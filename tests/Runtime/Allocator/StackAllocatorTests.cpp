/*
 * Drives a stack allocator that serves requests from one fixed block and passes what does not fit
 * to the shared overflow heap, and a front that forwards to the stack set for the calling thread.
 * Allocations form a chain: freeing the top removes it together with the marked ones directly
 * below, while freeing lower down only marks. Most checks follow the top, the requested byte
 * counts and the overflow heap's total. That heap outlives each stack, so its total is compared
 * with a value taken at the start of the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/LogCapture.h"

namespace
{
BaseAllocator* OverflowHeap()
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}

struct LoggedCall
{
    std::string message;
    std::string file;
    int line;
    int mode;
};
// Holds the latest call only. The log callback is a plain function, so its result has to be kept
// at file scope.
LoggedCall s_LastCall;

void RecordCall(const std::string& message, std::string&, std::string&, int, std::string& file, int& line,
                int mode, int)
{
    s_LastCall = LoggedCall{message, file, line, mode};
}
} // namespace

TEST(StackAllocatorTest, OutOfOrderFreesAreReclaimedWhenTheTopGoes)
{
    StackAllocator stack(4096, "test");
    EXPECT_EQ(size_t(4096), stack.GetReservedBytes());
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    EXPECT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Counts the requested sizes, 100 + 200 + 300, without padding. The headers are reported
    // separately as overhead.
    EXPECT_EQ(size_t(600), stack.GetAllocatedBytes());
    EXPECT_EQ(size_t(3 * StackAllocator::kHeaderSize), stack.GetOverheadBytes());

    // Both blocks lie below the top. Their bytes leave the count at once, 600 - 200 - 100 = 300,
    // but their space stays taken until c goes.
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_EQ(size_t(300), stack.GetAllocatedBytes());
    EXPECT_EQ(c, stack.GetTop()); // nothing reclaimed yet
    // The holes left by a and b are not reused; a new block goes above the top.
    void* d = stack.Allocate(10, 16);
    EXPECT_GT(d, c);
    stack.Deallocate(d);
    EXPECT_EQ(c, stack.GetTop());

    stack.Deallocate(c);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(size_t(0), stack.GetAllocatedBytes());
    EXPECT_EQ(size_t(0), stack.GetOverheadBytes());
    // The peak stays at 600, because d was allocated when only 300 bytes were live and brought the
    // count to 310.
    EXPECT_EQ(size_t(600), stack.GetPeakAllocatedBytes());
    EXPECT_EQ(a, stack.Allocate(100, 16)); // the block is reused from its start
    stack.Deallocate(a);
}

TEST(StackAllocatorTest, AlignmentIsKeptInsideTheBlock)
{
    StackAllocator stack(8192, "test");
    for (size_t alignment : {size_t(16), size_t(32), size_t(64), size_t(256)})
    {
        void* ptr = stack.Allocate(24, alignment);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % alignment);
        EXPECT_TRUE(stack.InBlock(ptr));
        EXPECT_EQ(size_t(24), stack.GetPtrSize(ptr));
    }
    // Each free moves GetTop to the next block down, so the loop needs none of the earlier
    // pointers.
    while (!stack.IsEmpty())
        stack.Deallocate(stack.GetTop());
}

TEST(StackAllocatorTest, OverflowGoesToTheHeapUntilTheOverflowBlockIsFreed)
{
    StackAllocator stack(512, "test");
    const size_t heapBefore = OverflowHeap()->GetAllocatedBytes();
    void* a = stack.Allocate(100, 16);
    void* big = stack.Allocate(1000, 16);
    EXPECT_TRUE(stack.InBlock(a));
    EXPECT_FALSE(stack.InBlock(big));
    // Region of header and data, rounded to the alignment, on the heap under "TempOverflow".
    EXPECT_EQ(heapBefore + 1040, OverflowHeap()->GetAllocatedBytes());

    void* small = stack.Allocate(8, 16); // would fit in the block, but the top lives on the heap
    EXPECT_FALSE(stack.InBlock(small));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.Contains(small));
    // Both regions are filled to their last requested byte, so an overlap with a header would
    // upset the frees that follow.
    std::memset(big, 0x5A, 1000);
    std::memset(small, 0x6B, 8);

    stack.Deallocate(small);
    stack.Deallocate(big);
    EXPECT_EQ(heapBefore, OverflowHeap()->GetAllocatedBytes());
    // With the heap regions gone the top is back inside the block, which lets the next small
    // request be served there again.
    EXPECT_EQ(a, stack.GetTop());
    void* next = stack.Allocate(8, 16);
    EXPECT_TRUE(stack.InBlock(next));

    // Out of order with heap blocks: freeing below the top only marks; the top takes everything along.
    void* h1 = stack.Allocate(2000, 16);
    void* h2 = stack.Allocate(2000, 16);
    stack.Deallocate(h1);
    // Two regions of 2000 bytes plus headers are still held. Had h1 been released when it was
    // marked, the total would be far below 4000 above the start.
    EXPECT_GT(OverflowHeap()->GetAllocatedBytes(), heapBefore + 4000);
    stack.Deallocate(h2);
    EXPECT_EQ(heapBefore, OverflowHeap()->GetAllocatedBytes());
    stack.Deallocate(next);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocatorTest, ReallocateTopInPlaceOrMove)
{
    StackAllocator stack(4096, "test");
    void* a = stack.Allocate(64, 16);
    void* top = stack.Allocate(256, 16);
    std::memset(top, 7, 256);
    // The top can shrink and grow where it is: 64 + 100 = 164 bytes, then 64 + 1000 = 1064.
    EXPECT_EQ(top, stack.Reallocate(top, 100, 16));
    EXPECT_EQ(size_t(164), stack.GetAllocatedBytes());
    EXPECT_EQ(top, stack.Reallocate(top, 1000, 16)); // room above the top
    EXPECT_EQ(size_t(1064), stack.GetAllocatedBytes());

    // Not the top: a new allocation above, data copied, the old one only marked freed.
    std::memset(a, 9, 64);
    void* moved = stack.Reallocate(a, 128, 16);
    EXPECT_NE(a, moved);
    EXPECT_TRUE(stack.InBlock(moved));
    // Byte 63 is the last one of the old 64-byte block, so the whole old content was copied.
    EXPECT_EQ(9, static_cast<unsigned char*>(moved)[63]);
    // The new block adds 128 and the old one gives up its 64: 1064 + 128 - 64 = 1128.
    EXPECT_EQ(size_t(1128), stack.GetAllocatedBytes());

    // The top growing past the block end moves to the heap.
    void* grown = stack.Reallocate(moved, 8000, 16);
    EXPECT_FALSE(stack.InBlock(grown));
    EXPECT_EQ(9, static_cast<unsigned char*>(grown)[0]);
    // The 128 bytes of the moved block are replaced by 8000: 1128 - 128 + 8000 = 9000.
    EXPECT_EQ(size_t(9000), stack.GetAllocatedBytes());
    stack.Deallocate(grown);
    // Block a was marked freed when it moved, so it goes along with top and must not be freed
    // again.
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(size_t(0), stack.GetAllocatedBytes());
}

TEST(StackAllocatorTest, ReallocatingAHeapBlockBelowTheTopRelinksTheChain)
{
    // The block is too small for either request, so both live on the heap and upper sits on top of
    // lower.
    StackAllocator stack(256, "test");
    const size_t heapBefore = OverflowHeap()->GetAllocatedBytes();
    void* lower = stack.Allocate(1000, 16);
    void* upper = stack.Allocate(1000, 16);
    ASSERT_FALSE(stack.InBlock(lower));
    std::memset(lower, 0x33, 1000);
    // Growing by a lot makes the heap move the region (and with it the header).
    void* moved = stack.Reallocate(lower, 200000, 64);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % 64);
    EXPECT_EQ(0x33, static_cast<unsigned char*>(moved)[999]);
    EXPECT_TRUE(stack.Contains(moved));
    // 200000 for the grown region plus 1000 for upper.
    EXPECT_EQ(size_t(201000), stack.GetAllocatedBytes());
    stack.Deallocate(upper);
    // Freeing upper follows its link downwards, which has to lead to the new region and not to the
    // address lower had before.
    EXPECT_EQ(moved, stack.GetTop());
    stack.Deallocate(moved);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(heapBefore, OverflowHeap()->GetAllocatedBytes());
}

TEST(StackAllocatorTest, RelinkOfAnUnknownBlockIsLogged)
{
    StackAllocator stack(256, "test");
    void* heapBlock = stack.Allocate(1000, 16);
    int unknown = 0;
    LogCapture capture;
    SetLogEntryCallback(RecordCall);
    // No allocation starts at the address of a local variable, so the search finds nothing. The
    // call has to log this and leave the chain as it was.
    stack.RelinkOverflowBlock(&unknown, heapBlock);
    SetLogEntryCallback(nullptr);
    EXPECT_TRUE(capture.HasMessage("Allocation no found in temp allocation list"));
    EXPECT_EQ("Runtime/Allocator/StackAllocator", s_LastCall.file);
    // The reported file, line and mode are compared literally, so a change to the values passed by
    // the allocator's log call has to be made here too.
    EXPECT_EQ(225, s_LastCall.line);
    EXPECT_EQ(0x8011, s_LastCall.mode);
    EXPECT_EQ(heapBlock, stack.GetTop());
    stack.Deallocate(heapBlock);
}

TEST(StackAllocatorTest, ContainsCoversTheBlockWhileNotEmpty)
{
    StackAllocator stack(1024, "test");
    char* inside = static_cast<char*>(stack.Allocate(16, 16));
    stack.Deallocate(inside);
    // Once the stack is empty, even an address inside its block is not reported as contained.
    EXPECT_FALSE(stack.Contains(inside)); // empty stack
    void* ptr = stack.Allocate(16, 16);
    EXPECT_TRUE(stack.Contains(ptr));
    EXPECT_TRUE(stack.Contains(static_cast<char*>(ptr) + 600)); // any address inside the block
    int onStack = 0;
    EXPECT_FALSE(stack.Contains(&onStack));
    stack.Deallocate(ptr);
}

// Nothing is freed by hand here: the destructor has to walk the chain and return the regions of
// 5000 and 6000 bytes, which cannot fit in a block of 128.
TEST(StackAllocatorTest, DestructorReleasesHeapRegions)
{
    const size_t heapBefore = OverflowHeap()->GetAllocatedBytes();
    {
        StackAllocator stack(128, "test");
        stack.Allocate(50, 16);
        stack.Allocate(5000, 16);
        stack.Allocate(6000, 16);
        EXPECT_GT(OverflowHeap()->GetAllocatedBytes(), heapBefore);
    }
    EXPECT_EQ(heapBefore, OverflowHeap()->GetAllocatedBytes());
}

TEST(StackAllocatorTest, RefusesSizesThatWouldWrap)
{
    StackAllocator stack(1024, "test");
    // Adding the header and rounding up to the alignment would carry such sizes past SIZE_MAX to a
    // small number. They must be refused before anything is linked, so the stack stays empty.
    EXPECT_EQ(nullptr, stack.Allocate(SIZE_MAX, 16));
    EXPECT_EQ(nullptr, stack.Allocate(SIZE_MAX - 40, 16));
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(TLSAllocatorTest, ForwardsToTheCallingThreadsStack)
{
    TLSAllocator<StackAllocator> front("front");
    EXPECT_FALSE(front.IsSharedBetweenThreads());
    // Until a stack is set for this thread, the front has to answer queries without one: zero
    // bytes reserved and nothing contained.
    EXPECT_EQ(size_t(0), front.GetReservedBytes());
    int probe = 0;
    EXPECT_FALSE(front.Contains(&probe));

    StackAllocator stack(2048, "ALLOC_TEMP_THREAD");
    front.SetCurrentAllocator(&stack);
    void* ptr = front.Allocate(40, 16);
    EXPECT_TRUE(stack.InBlock(ptr));
    EXPECT_TRUE(front.Contains(ptr));
    EXPECT_EQ(size_t(40), front.GetAllocatedBytes());
    EXPECT_EQ(size_t(40 + StackAllocator::kHeaderSize), front.GetUsedBytesWithOverhead());
    EXPECT_EQ(size_t(2048), front.GetReservedBytes());
    EXPECT_EQ(size_t(0), front.GetPeakAllocatedBytes()); // the front's own counter

    // Written by the other thread and read only after join, so the flag needs no lock.
    bool otherThreadSeesNothing = false;
    std::thread other(
        [&] { otherThreadSeesNothing = front.GetCurrentAllocator() == nullptr && !front.Contains(ptr); });
    other.join();
    EXPECT_TRUE(otherThreadSeesNothing);

    front.Deallocate(ptr);
    EXPECT_TRUE(stack.IsEmpty());
    // The stack is declared after the front and is destroyed first, so the front must let go of
    // its pointer here.
    front.SetCurrentAllocator(nullptr);
}
