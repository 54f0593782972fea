#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/HeldPages.h"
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

const char* const kAlreadyFreeText = "ALLOC_DEFAULT cannot free a block that is already free";
const char* const kNoLongerAllocatedText =
    "The memory manager cannot free a block that is no longer allocated; the free is ignored";

// False once the system took the page holding the header before ptr back.
bool HeaderIsMapped(const void* ptr)
{
    const uintptr_t page = (reinterpret_cast<uintptr_t>(ptr) - 16) & ~uintptr_t(4095);
    unsigned char resident;
    return mincore(reinterpret_cast<void*>(page), 4096, &resident) == 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitizerHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitizerHeap = true;
#else
const bool kSanitizerHeap = false;
#endif
#else
const bool kSanitizerHeap = false;
#endif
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

// Past the small sizes the C library writes its free-list words further into a chunk it takes back
// (large chunks) or unmaps the block (the largest): a second free still never reads an unmapped header
// nor reaches the C library. The heap is named while the header can be read; once the block's memory
// is gone only the manager's own text can be given.
TEST(BadFreeTest, SecondFreeOfABlockOfAnySizeIsRefused)
{
    const size_t sizes[] = {16, 300, 1000, 1024, 4096, 100 * 1024, 1024 * 1024, 8 * 1024 * 1024, 40 * 1024 * 1024};
    DefaultAllocator* heap = Heap(kMemDefault);
    for (size_t size : sizes)
    {
        for (void (*secondFree)(void*) : {FreeTwiceWithLabel, FreeTwiceWithDelete})
        {
            void* ptr = AllocateWithLabel(size, kMemDefault, __FILE__, __LINE__);
            std::memset(ptr, 0x5A, size);
            EXPECT_EQ(HeldPages::kHeld, HeldPages::Query(ptr));
            FreeWithLabel(ptr, kMemDefault);
            const bool mapped = HeaderIsMapped(ptr);
            // Beyond the C library's largest heap request every block is mapped on its own.
            if (size == 40 * 1024 * 1024 && !kSanitizerHeap)
            {
                EXPECT_FALSE(mapped);
            }
            const size_t allocated = heap->GetAllocatedBytes();
            const int count = heap->GetNumberOfAllocations();
            LogCapture capture;
            secondFree(ptr);
            EXPECT_EQ(mapped ? 1u : 0u, capture.CountMessages(kAlreadyFreeText)) << size;
            EXPECT_EQ(mapped ? 0u : 1u, capture.CountMessages(kNoLongerAllocatedText)) << size;
            EXPECT_EQ(allocated, heap->GetAllocatedBytes());
            EXPECT_EQ(count, heap->GetNumberOfAllocations());
        }
    }
}

// A resize of a freed block answers null with the error, for a large block too.
TEST(BadFreeTest, ReallocateOfAFreedBlockIsRefused)
{
    for (size_t size : {size_t(64), size_t(5000), size_t(40 * 1024 * 1024)})
    {
        void* ptr = AllocateWithLabel(size, kMemDefault, __FILE__, __LINE__);
        FreeWithLabel(ptr, kMemDefault);
        const bool mapped = HeaderIsMapped(ptr);
        LogCapture capture;
        EXPECT_EQ(nullptr, ReallocateAlignedWithLabel(ptr, 2 * size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__)) << size;
        EXPECT_EQ(1u, capture.CountMessages(mapped ? kAlreadyFreeText : kNoLongerAllocatedText)) << size;
    }
}

// Other blocks take the freed memory between the two frees: the stale free is refused, or when its
// header was overwritten it is ignored (never handed to the C library); the new blocks stay sound.
TEST(BadFreeTest, SecondFreeAfterTheMemoryWasReusedIsIgnored)
{
    const size_t sizes[] = {48, 300, 1024, 4096, 70 * 1024};
    for (size_t size : sizes)
    {
        void* stale = AllocateWithLabel(size, kMemDefault, __FILE__, __LINE__);
        FreeWithLabel(stale, kMemDefault);
        // Churn: blocks of other sizes and foreign blocks over the freed memory, written through, freed.
        std::vector<void*> churn;
        for (int i = 0; i < 64; ++i)
        {
            const size_t bytes = 16 + (size_t(i) * 97 + size / 3) % (2 * size);
            void* block = (i % 4 == 3) ? malloc(bytes) : AllocateWithLabel(bytes, kMemDefault, __FILE__, __LINE__);
            std::memset(block, 0xA5 + i, bytes);
            churn.push_back(block);
        }
        for (size_t i = 0; i < churn.size(); ++i)
        {
            if (i % 4 == 3)
                free(churn[i]);
            else
                FreeWithLabel(churn[i], kMemDefault);
        }
        LogCapture capture;
        FreeWithLabel(stale, kMemDefault);
        EXPECT_EQ(1u, capture.CountMessages(kAlreadyFreeText) + capture.CountMessages(kNoLongerAllocatedText))
            << size;
    }
    // The heap and the C library still work.
    void* check = AllocateWithLabel(4096, kMemDefault, __FILE__, __LINE__);
    std::memset(check, 1, 4096);
    FreeWithLabel(check, kMemDefault);
    void* foreign = malloc(4096);
    std::memset(foreign, 1, 4096);
    free(foreign);
}

// Blocks of the C library, beside engine blocks or not, small or mapped on their own, are still its to
// resize and free through the manager.
TEST(BadFreeTest, ForeignBlocksStillReachTheCLibrary)
{
    std::vector<void*> engine;
    for (int i = 0; i < 32; ++i)
        engine.push_back(AllocateWithLabel(32 + i * 16, kMemDefault, __FILE__, __LINE__));
    LogCapture capture;
    for (size_t size : {size_t(24), size_t(300), size_t(2000), size_t(200 * 1024), size_t(40 * 1024 * 1024)})
    {
        void* foreign = malloc(size);
        ASSERT_NE(nullptr, foreign);
        std::memset(foreign, 3, size);
        EXPECT_EQ(nullptr, GetMemoryManager().FindAllocatorContaining(foreign));
        foreign = ReallocateAlignedWithLabel(foreign, size + 100, 16, kMemDefault, kAllocateOptionNone, __FILE__,
                                             __LINE__);
        ASSERT_NE(nullptr, foreign);
        EXPECT_EQ(3, static_cast<char*>(foreign)[size - 1]);
        FreeWithLabel(foreign, kMemDefault);
    }
    EXPECT_EQ(0u, capture.Entries().size());
    for (void* ptr : engine)
        FreeWithLabel(ptr, kMemDefault);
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

// A bin keeps a share of a fixed byte budget of its class: a few hundred small blocks freed together
// (a whole tree) come back from the cache, and a bin never grows past its share.
TEST(ThreadCacheTest, ABinHoldsItsClassesShareOfTheBudget)
{
    DefaultAllocator* heap = Heap(kMemDefault);
    struct Case
    {
        size_t size;
        uint32_t capacity;
    };
    const Case cases[] = {{16, 256}, {100, 256}, {150, 204}, {256, 128}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.capacity, DefaultAllocator::CacheBinCapacity((c.size - 1) / 16)) << c.size;
        DefaultAllocator::FlushThreadCaches();
        // Refills come in batches: stay one batch below the capacity so the frees below all fit.
        const size_t count = c.capacity - DefaultAllocator::kCacheRefillCount;
        std::vector<void*> blocks;
        for (size_t i = 0; i < count; ++i)
            blocks.push_back(AllocateWithLabel(c.size, kMemDefault, __FILE__, __LINE__));
        const size_t cached = heap->GetCachedBlockCount();
        for (void* ptr : blocks)
            FreeWithLabel(ptr, kMemDefault);
        EXPECT_EQ(cached + count, heap->GetCachedBlockCount()) << c.size;
        std::vector<void*> again;
        for (size_t i = 0; i < count; ++i)
            again.push_back(AllocateWithLabel(c.size, kMemDefault, __FILE__, __LINE__));
        EXPECT_EQ(cached, heap->GetCachedBlockCount()) << c.size;
        std::sort(blocks.begin(), blocks.end());
        std::sort(again.begin(), again.end());
        EXPECT_TRUE(blocks == again) << c.size;

        for (void* ptr : again)
            FreeWithLabel(ptr, kMemDefault);
        DefaultAllocator::FlushThreadCaches();
        const size_t empty = heap->GetCachedBlockCount();
        std::vector<void*> many;
        for (size_t i = 0; i < 2 * c.capacity; ++i)
            many.push_back(AllocateWithLabel(c.size, kMemDefault, __FILE__, __LINE__));
        for (void* ptr : many)
            FreeWithLabel(ptr, kMemDefault);
        EXPECT_LE(heap->GetCachedBlockCount(), empty + c.capacity) << c.size;
        EXPECT_GE(heap->GetCachedBlockCount(), empty + c.capacity / 2) << c.size;
    }
    DefaultAllocator::FlushThreadCaches();
}

// A small block resized within its size class stays where it is; across classes it moves. Either way
// the data, size, guard word and statistics follow.
TEST(ThreadCacheTest, ReallocationKeepsDataSizeGuardAndStatistics)
{
    DefaultAllocator* heap = Heap(kMemDefault);
    struct Case
    {
        size_t from;
        size_t to;
        bool inPlace;
    };
    const Case cases[] = {{40, 48, true}, {48, 33, true}, {1, 16, true}, {241, 256, true},
                          {40, 64, false}, {200, 20, false}, {100, 600, false}, {600, 120, false}};
    for (const Case& c : cases)
    {
        const size_t allocated = heap->GetAllocatedBytes();
        const int count = heap->GetNumberOfAllocations();
        char* block = static_cast<char*>(AllocateWithLabel(c.from, kMemDefault, __FILE__, __LINE__));
        for (size_t i = 0; i < c.from; ++i)
            block[i] = static_cast<char>(i * 3 + 1);
        char* resized = static_cast<char*>(ReallocateAlignedWithLabel(block, c.to, 16, kMemDefault,
                                                                     kAllocateOptionNone, __FILE__, __LINE__));
        if (c.inPlace)
        {
            EXPECT_EQ(block, resized) << c.from << " -> " << c.to;
        }
        for (size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(static_cast<char>(i * 3 + 1), resized[i]) << c.from << " -> " << c.to << " byte " << i;
        EXPECT_EQ(c.to, heap->GetPtrSize(resized));
        uint32_t guard = 0;
        std::memcpy(&guard, resized + c.to, sizeof(guard));
        EXPECT_EQ(0xFDFDFDFDu, guard);
        EXPECT_EQ(allocated + c.to, heap->GetAllocatedBytes()) << c.from << " -> " << c.to;
        EXPECT_EQ(count + 1, heap->GetNumberOfAllocations());
        EXPECT_GE(heap->GetPeakAllocatedBytes(), heap->GetAllocatedBytes());
        EXPECT_EQ(heap, GetMemoryManager().FindAllocatorContaining(resized));
        FreeWithLabel(resized, kMemDefault);
        EXPECT_EQ(allocated, heap->GetAllocatedBytes());
        EXPECT_EQ(count, heap->GetNumberOfAllocations());
    }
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
