#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "tests/LogCapture.h"

namespace
{
typedef HalvoDefaultAllocator<LowLevelAllocator> DefaultAllocator;

const char* const kCrossThreadText =
    "A temporary block must be freed on the thread that allocated it; the free is ignored";

DefaultAllocator* Heap(MemoryLabel label)
{
    return static_cast<DefaultAllocator*>(GetMemoryManager().GetAllocator(label));
}

StackAllocator* MainStack()
{
    return GetMemoryManager().GetTempAllocator()->GetCurrentAllocator();
}

void FreeTwiceWithDelete(void* ptr)
{
    ::operator delete(ptr);
}

void FreeTwiceWithLabel(void* ptr)
{
    FreeWithLabel(ptr, kMemDefault);
}
} // namespace

// A second free of a heap block, small (cached) or not, padded or not, through either entry point, is
// refused with an error and changes nothing; before, it reached the C library with an interior pointer.
TEST(BadFreeTest, SecondFreeOfAHeapBlockIsRefused)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        void (*secondFree)(void*);
    };
    const Case cases[] = {
        {64, 16, FreeTwiceWithLabel},  {64, 16, FreeTwiceWithDelete},  {200, 16, FreeTwiceWithLabel},
        {600, 16, FreeTwiceWithDelete}, {600, 16, FreeTwiceWithLabel}, {100, 64, FreeTwiceWithDelete},
    };
    DefaultAllocator* heap = Heap(kMemDefault);
    for (const Case& c : cases)
    {
        void* ptr = AllocateAlignedWithLabel(c.size, c.alignment, kMemDefault, kAllocateOptionNone, __FILE__,
                                             __LINE__);
        FreeWithLabel(ptr, kMemDefault);
        const size_t allocated = heap->GetAllocatedBytes();
        const int count = heap->GetNumberOfAllocations();
        LogCapture capture;
        c.secondFree(ptr);
        EXPECT_EQ(1u, capture.CountMessages("ALLOC_DEFAULT cannot free a block that is already free"))
            << c.size << " " << c.alignment;
        EXPECT_EQ(allocated, heap->GetAllocatedBytes());
        EXPECT_EQ(count, heap->GetNumberOfAllocations());
        EXPECT_EQ(nullptr, GetMemoryManager().FindAllocatorContaining(ptr));
    }
    // The heap still works: the next blocks are sound.
    void* again = AllocateWithLabel(64, kMemDefault, __FILE__, __LINE__);
    std::memset(again, 1, 64);
    FreeWithLabel(again, kMemDefault);
}

TEST(BadFreeTest, AHeapAloneRecognisesItsReleasedBlocks)
{
    DefaultAllocator allocator("test");
    void* ptr = allocator.Allocate(80, 16);
    EXPECT_TRUE(allocator.TryDeallocate(ptr));
    LogCapture capture;
    allocator.Deallocate(ptr);
    EXPECT_TRUE(capture.HasMessage("test cannot free a block that is already free"));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    // Another heap's block is not this one's to judge.
    DefaultAllocator other("other");
    void* foreign = other.Allocate(80, 16);
    other.Deallocate(foreign);
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
}

// Temporary blocks of one thread's stack, inside the block or on the heap after an overflow, are
// refused when another thread frees them, whether that thread has a stack of its own or not.
TEST(BadFreeTest, TemporaryBlockFreedOnAnotherThreadIsRefused)
{
    StackAllocator* stack = MainStack();
    ASSERT_NE(nullptr, stack);
    void* inBlock = AllocateWithLabel(100, kMemDefaultTemp, __FILE__, __LINE__);
    void* overflow = AllocateWithLabel(kMainThreadTempStackSize + 1000, kMemDefaultTemp, __FILE__, __LINE__);
    ASSERT_TRUE(stack->InBlock(inBlock));
    ASSERT_FALSE(stack->InBlock(overflow));
    const size_t allocated = stack->GetAllocatedBytes();
    const size_t heapBytes = Heap(kMemTempOverflow)->GetAllocatedBytes();

    for (bool withStack : {false, true})
    {
        LogCapture capture;
        std::thread other(
            [&]
            {
                if (withStack)
                    GetMemoryManager().ThreadInitialize(16 * 1024);
                FreeWithLabel(inBlock, kMemDefaultTemp);
                FreeWithLabel(overflow, kMemTempOverflowTemp);
                ::operator delete(inBlock);
                if (withStack)
                    GetMemoryManager().ThreadCleanup();
            });
        other.join();
        EXPECT_EQ(3u, capture.CountMessages(kCrossThreadText)) << withStack;
        EXPECT_EQ(allocated, stack->GetAllocatedBytes());
        EXPECT_EQ(heapBytes, Heap(kMemTempOverflow)->GetAllocatedBytes());
        EXPECT_EQ(overflow, stack->GetTop());
    }
    FreeWithLabel(overflow, kMemDefaultTemp);
    FreeWithLabel(inBlock, kMemDefaultTemp);
    EXPECT_EQ(allocated - 100 - (kMainThreadTempStackSize + 1000), stack->GetAllocatedBytes());
}

// A stack detects a second free of its blocks: out of order, of the top, or once the stack is empty.
TEST(BadFreeTest, StackSecondFreeIsRefused)
{
    StackAllocator* stack = MainStack();
    ASSERT_NE(nullptr, stack);
    const size_t allocated = stack->GetAllocatedBytes();
    void* a = AllocateWithLabel(40, kMemDefaultTemp, __FILE__, __LINE__);
    void* b = AllocateWithLabel(50, kMemDefaultTemp, __FILE__, __LINE__);
    void* c = AllocateWithLabel(60, kMemDefaultTemp, __FILE__, __LINE__);
    const char* const text = "ALLOC_TEMP_THREAD cannot free a block that is already free";
    {
        LogCapture capture;
        FreeWithLabel(b, kMemDefaultTemp); // out of order: only marked
        FreeWithLabel(b, kMemDefaultTemp);
        FreeWithLabel(c, kMemDefaultTemp); // the top: c and b go
        FreeWithLabel(c, kMemDefaultTemp);
        FreeWithLabel(b, kMemDefaultTemp);
        EXPECT_EQ(3u, capture.CountMessages(text));
        EXPECT_EQ(a, stack->GetTop());
        EXPECT_EQ(allocated + 40, stack->GetAllocatedBytes());
    }
    // A new block where c was: freeing c's stale pointer again must not free it.
    void* d = AllocateWithLabel(200, kMemDefaultTemp, __FILE__, __LINE__);
    {
        LogCapture capture;
        FreeWithLabel(static_cast<char*>(d) + 48, kMemDefaultTemp);
        EXPECT_EQ(1u, capture.CountMessages(text));
        EXPECT_EQ(d, stack->GetTop());
    }
    FreeWithLabel(d, kMemDefaultTemp);
    FreeWithLabel(a, kMemDefaultTemp);
    EXPECT_EQ(allocated, stack->GetAllocatedBytes());

    // The stack on its own, and through the manager once it is empty.
    StackAllocator alone(1024, "alone");
    void* x = alone.Allocate(16, 16);
    alone.Deallocate(x);
    LogCapture capture;
    alone.Deallocate(x);
    EXPECT_TRUE(capture.HasMessage("alone cannot free a block that is already free"));
    if (stack->IsEmpty())
    {
        void* y = AllocateWithLabel(16, kMemDefaultTemp, __FILE__, __LINE__);
        FreeWithLabel(y, kMemDefaultTemp);
        FreeWithLabel(y, kMemDefaultTemp);
        EXPECT_TRUE(capture.HasMessage(text));
    }
}

// A popped allocation that had overflowed to the heap, freed again on its own thread.
TEST(BadFreeTest, SecondFreeOfAnOverflowAllocationIsRefused)
{
    LogCapture capture;
    std::thread worker(
        []
        {
            GetMemoryManager().ThreadInitialize(64);
            StackAllocator* stack = GetMemoryManager().GetTempAllocator()->GetCurrentAllocator();
            void* first = AllocateWithLabel(100, kMemDefaultTemp, __FILE__, __LINE__);
            void* second = AllocateWithLabel(100, kMemDefaultTemp, __FILE__, __LINE__);
            EXPECT_FALSE(stack->InBlock(first));
            FreeWithLabel(second, kMemDefaultTemp);
            FreeWithLabel(second, kMemDefaultTemp); // below the top's region now
            FreeWithLabel(first, kMemDefaultTemp);
            FreeWithLabel(first, kMemDefaultTemp); // the stack is empty
            EXPECT_TRUE(stack->IsEmpty());
            EXPECT_EQ(size_t(0), stack->GetAllocatedBytes());
            GetMemoryManager().ThreadCleanup();
        });
    worker.join();
    EXPECT_EQ(2u, capture.CountMessages("ALLOC_TEMP_THREAD cannot free a block that is already free"));
}

// A block in a thread's cache is free: nothing claims it, and the statistics leave it out.
TEST(ThreadCacheTest, CachedBlocksAreFreeButStayRegistered)
{
    DefaultAllocator* heap = Heap(kMemDefault);
    ASSERT_TRUE(heap->HasThreadCache());
    const size_t allocated = heap->GetAllocatedBytes();
    void* ptr = AllocateWithLabel(48, kMemDefault, __FILE__, __LINE__);
    EXPECT_EQ(allocated + 48, heap->GetAllocatedBytes());
    // A refill may have made bitmap nodes; the block itself counts its alignment + 19 bytes.
    const size_t overhead = heap->GetOverheadBytes() - (16 + DefaultAllocator::kBlockOverhead);
    EXPECT_EQ(heap, GetMemoryManager().FindAllocatorContaining(ptr));
    EXPECT_EQ(0xFDFDFDFDu, *reinterpret_cast<uint32_t*>(static_cast<char*>(ptr) + 48));
    const size_t cached = heap->GetCachedBlockCount();
    FreeWithLabel(ptr, kMemDefault);
    EXPECT_EQ(cached + 1, heap->GetCachedBlockCount());
    EXPECT_FALSE(heap->Contains(ptr));
    EXPECT_EQ(nullptr, GetMemoryManager().FindAllocatorContaining(ptr));
    EXPECT_EQ(allocated, heap->GetAllocatedBytes());
    EXPECT_EQ(overhead, heap->GetOverheadBytes());

    // The overview prints the same exact figure.
    std::string overview;
    GetMemoryManager().AppendMemoryOverview(overview);
    EXPECT_NE(std::string::npos, overview.find("[ ALLOC_DEFAULT ] used: " + std::to_string(allocated) + "B"));
}

// The peak is exact while one thread allocates from its cache: it follows every new high.
TEST(ThreadCacheTest, PeakFollowsCachedAllocations)
{
    DefaultAllocator* heap = Heap(kMemGeometry);
    std::vector<void*> blocks;
    // Warm the cache so most of the blocks below come from it.
    for (int i = 0; i < 20; ++i)
        blocks.push_back(AllocateWithLabel(120, kMemGeometry, __FILE__, __LINE__));
    for (void* ptr : blocks)
        FreeWithLabel(ptr, kMemGeometry);
    blocks.clear();
    const size_t peak = heap->GetPeakAllocatedBytes();
    while (heap->GetAllocatedBytes() <= peak + 2000)
    {
        blocks.push_back(AllocateWithLabel(120, kMemGeometry, __FILE__, __LINE__));
        if (heap->GetAllocatedBytes() > peak)
        {
            EXPECT_EQ(heap->GetAllocatedBytes(), heap->GetPeakAllocatedBytes());
        }
    }
    const size_t high = heap->GetPeakAllocatedBytes();
    FreeWithLabel(blocks.back(), kMemGeometry);
    blocks.pop_back();
    blocks.push_back(AllocateWithLabel(100, kMemGeometry, __FILE__, __LINE__));
    EXPECT_EQ(high, heap->GetPeakAllocatedBytes());
    for (void* ptr : blocks)
        FreeWithLabel(ptr, kMemGeometry);
}

// Blocks made on one thread and freed on another, threads that end with full caches, and several
// threads at once: afterwards every figure is back where it was and no cache is left behind.
TEST(ThreadCacheTest, BlocksCrossThreadsAndThreadsFlushWhenTheyEnd)
{
    DefaultAllocator* heap = Heap(kMemDefault);
    const size_t allocated = heap->GetAllocatedBytes();
    const int count = heap->GetNumberOfAllocations();
    const size_t cached = heap->GetCachedBlockCount();

    // Made on a producer, freed here.
    std::vector<void*> blocks(300);
    std::thread producer(
        [&]
        {
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                blocks[i] = AllocateWithLabel(16 + (i * 37) % 241, kMemDefault, __FILE__, __LINE__);
                std::memset(blocks[i], static_cast<int>(i), 16);
            }
        });
    producer.join();
    EXPECT_EQ(static_cast<int>(count + blocks.size()), heap->GetNumberOfAllocations());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(static_cast<char>(i), static_cast<char*>(blocks[i])[15]);
        FreeWithLabel(blocks[i], kMemDefault);
    }
    EXPECT_EQ(allocated, heap->GetAllocatedBytes());
    EXPECT_EQ(count, heap->GetNumberOfAllocations());
    HalvoDefaultAllocator<LowLevelAllocator>::FlushThreadCaches();
    const size_t cachedAfterFlush = heap->GetCachedBlockCount();
    EXPECT_LE(cachedAfterFlush, cached);

    // Threads that fill their caches and end: their caches are given back.
    std::atomic<int> live(0);
    std::vector<std::thread> workers;
    std::vector<void*> handover(4 * 200, nullptr);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [&, t]
            {
                live.fetch_add(1);
                std::vector<void*> own;
                for (int round = 0; round < 50; ++round)
                {
                    for (int i = 0; i < 40; ++i)
                        own.push_back(AllocateWithLabel(16 + (i * 53 + t) % 241, kMemDefault, __FILE__, __LINE__));
                    for (void* ptr : own)
                        FreeWithLabel(ptr, kMemDefault);
                    own.clear();
                }
                for (int i = 0; i < 200; ++i)
                    handover[t * 200 + i] = AllocateWithLabel(32 + i, kMemDefault, __FILE__, __LINE__);
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(4, live.load());
    EXPECT_EQ(cachedAfterFlush, heap->GetCachedBlockCount());
    std::thread consumer(
        [&]
        {
            for (void* ptr : handover)
                FreeWithLabel(ptr, kMemDefault);
        });
    consumer.join();
    EXPECT_EQ(cachedAfterFlush, heap->GetCachedBlockCount());
    EXPECT_EQ(allocated, heap->GetAllocatedBytes());
    EXPECT_EQ(count, heap->GetNumberOfAllocations());
}
