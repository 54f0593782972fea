#pragma once
// The heaps' block header accessors and the common paths of their per-thread caches, inline for the
// memory manager's entry points. Internal to the allocators.

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/HeldPages.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/RawMemoryRead.h"

namespace HeapBlockDetail
{
typedef uint64_t __attribute__((may_alias)) AliasU64;
typedef uint32_t __attribute__((may_alias)) AliasU32;
typedef uint16_t __attribute__((may_alias)) AliasU16;

inline AliasU64& SizeWord(const void* ptr)
{
    return *reinterpret_cast<AliasU64*>(const_cast<char*>(static_cast<const char*>(ptr)) - 16);
}

inline AliasU16* IdWords(const void* ptr)
{
    return reinterpret_cast<AliasU16*>(const_cast<char*>(static_cast<const char*>(ptr)) - 4);
}

inline AliasU32& PaddingWord(const void* ptr)
{
    return *reinterpret_cast<AliasU32*>(const_cast<char*>(static_cast<const char*>(ptr)) - 20);
}

inline AliasU32* StateWord(const void* ptr)
{
    return reinterpret_cast<AliasU32*>(const_cast<char*>(static_cast<const char*>(ptr)) - 8);
}

inline size_t PaddingFor(uintptr_t lowLevel, size_t alignment)
{
    return (0 - (lowLevel + 16)) & (alignment - 1);
}

// The state word mixes the block's address in, so bytes that merely sit before some other pointer do
// not pass for one of our headers.
inline uint32_t StateCheck(const void* ptr, uint32_t state)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr) >> 4) ^ state;
}

// Other threads may read a block's state (Contains) while its owner caches or takes it.
inline void SetState(void* ptr, uint32_t state)
{
    __atomic_store_n(StateWord(ptr), StateCheck(ptr, state), __ATOMIC_RELAXED);
}

inline bool HasState(const void* ptr, uint32_t state)
{
    return __atomic_load_n(StateWord(ptr), __ATOMIC_RELAXED) == StateCheck(ptr, state);
}

// Reads the 16 header bytes before any pointer handed to a free: for a foreign block they are the C
// library's (or the sanitizer's) own header, which is always mapped, so the reads are not instrumented.
struct RawHeader
{
    uint64_t sizeWord;
    uint32_t state;
    uint16_t id;
    uint16_t magic;
};

HALVO_RAW_MEMORY_READ inline RawHeader ReadRawHeader(const void* ptr)
{
    // Two words: the size, then state, id and tag together (the state word is also read atomically by
    // Contains on other threads; a whole-word relaxed read sees the same value).
    RawHeader header;
    header.sizeWord = SizeWord(ptr);
    const uint64_t tail = __atomic_load_n(reinterpret_cast<const AliasU64*>(static_cast<const char*>(ptr) - 8),
                                          __ATOMIC_RELAXED);
    header.state = static_cast<uint32_t>(tail);
    header.id = static_cast<uint16_t>(tail >> 32);
    header.magic = static_cast<uint16_t>(tail >> 48);
    return header;
}

// The same header for a pointer whose page may have been given back to the system: read by the kernel,
// false when it is not mapped.
inline bool ReadRawHeaderSafely(const void* ptr, RawHeader& header)
{
    uint64_t words[2];
    if (!HeldPages::ReadSafely(static_cast<const char*>(ptr) - 16, words, sizeof(words)))
        return false;
    header.sizeWord = words[0];
    header.state = static_cast<uint32_t>(words[1]);
    header.id = static_cast<uint16_t>(words[1] >> 32);
    header.magic = static_cast<uint16_t>(words[1] >> 48);
    return true;
}

// The header before a pointer no allocator owns, when it can be the engine's: false for a page that
// never held an engine block (a C library block) or one no longer mapped. The 16 bytes before a
// 16-aligned pointer share one page.
inline bool ReadStaleHeader(const void* ptr, RawHeader& header)
{
    switch (HeldPages::Query(static_cast<const char*>(ptr) - 16))
    {
    case HeldPages::kHeld:
        header = ReadRawHeader(ptr);
        return true;
    case HeldPages::kHeldBefore:
        return ReadRawHeaderSafely(ptr, header);
    case HeldPages::kNeverHeld:
        break;
    }
    return false;
}

inline bool LooksAligned(const void* ptr)
{
    return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & 15) == 0;
}

// Low-level size of every cached block: enough for the largest request of its class.
inline size_t CacheClassOf(size_t size)
{
    return (size - 1) / 16;
}

template <class LLAlloc> inline size_t CachedLowLevelSize(size_t sizeClass)
{
    return (sizeClass + 1) * 16 + 16 + HalvoDefaultAllocator<LLAlloc>::kBlockOverhead;
}

const size_t kSmallBlockOverhead = 16 + 19; // alignment 16 + fixed header + guard - 1

// Each class's bin capacity, looked up on every free instead of divided out.
struct BinCapacities
{
    uint16_t values[HalvoDefaultAllocator<LowLevelAllocator>::kCacheClassCount];
};
constexpr BinCapacities MakeBinCapacities()
{
    BinCapacities capacities{};
    for (size_t sizeClass = 0; sizeClass < HalvoDefaultAllocator<LowLevelAllocator>::kCacheClassCount; ++sizeClass)
        capacities.values[sizeClass] =
            static_cast<uint16_t>(HalvoDefaultAllocator<LowLevelAllocator>::CacheBinCapacity(sizeClass));
    return capacities;
}
inline constexpr BinCapacities kBinCapacities = MakeBinCapacities();

// The calling thread's caches, one slot per caching allocator. Plain thread-locals: no constructor
// runs, and a pthread key gives them back when the thread ends.
extern __thread void* t_ThreadCaches[8];

// Only the owning thread writes its cache's counters; others read them under the heap's mutex.
template <class T> inline void AddOwned(std::atomic<T>& counter, T delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace HeapBlockDetail


template <class LLAlloc> struct HalvoDefaultAllocator<LLAlloc>::ThreadCache
{
    HalvoDefaultAllocator* owner;
    ThreadCache* next;
    // Statistics this thread moved since its last fold, read by other threads under the owner's mutex.
    // Every cached block moves alignment 16 + 19 bytes of overhead with it, so the overhead follows
    // from the count.
    std::atomic<int64_t> requested;
    std::atomic<int64_t> count;
    // The requested delta this thread may reach before the peak must be checked under the mutex;
    // lowered by other threads (under the mutex) when they need the room for a new peak.
    std::atomic<int64_t> limit;
    std::atomic<uint32_t> binCount[kCacheClassCount];
    void* bins[kCacheClassCount][kCacheBinCapacity];
};

// Inside the member functions below the helpers are used unqualified.
template <class LLAlloc> inline void* HalvoDefaultAllocator<LLAlloc>::AllocateSmall(size_t size)
{
    using namespace HeapBlockDetail;
    // Forced heap failures must reach every request, cached or not.
    if (m_CacheSlot < 0 || LowLevelAllocator::FailuresArmedForTests())
        return Allocate(size, 16);
    ThreadCache* cache = static_cast<ThreadCache*>(t_ThreadCaches[m_CacheSlot]);
    if (__builtin_expect(cache == nullptr, 0) && (cache = MakeThreadCache()) == nullptr)
        return Allocate(size, 16);
    const size_t sizeClass = CacheClassOf(size);
    const int64_t requested = cache->requested.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
    std::atomic<uint32_t>& binCount = cache->binCount[sizeClass];
    const uint32_t count = binCount.load(std::memory_order_relaxed);
    if (__builtin_expect(count == 0 || requested > cache->limit.load(std::memory_order_relaxed), 0))
        return AllocateSmallSlow(cache, size);
    char* ptr = static_cast<char*>(cache->bins[sizeClass][count - 1]);
    binCount.store(count - 1, std::memory_order_relaxed);
    // A cached block already carries this heap's id and the alignment-16 tag.
    SizeWord(ptr) = static_cast<uint64_t>(size) << 1;
    SetState(ptr, kBlockLive);
    const uint32_t guard = kGuardWord;
    std::memcpy(ptr + size, &guard, sizeof(guard));
    cache->requested.store(requested, std::memory_order_relaxed);
    AddOwned<int64_t>(cache->count, 1);
    return ptr;
}

template <class LLAlloc>
inline bool HalvoDefaultAllocator<LLAlloc>::IsLiveCacheableBlock(void* ptr, size_t* size) const
{
    using namespace HeapBlockDetail;
    // The header is read only where a live block keeps the page mapped: a stale pointer into a block
    // the system took back takes the slow path.
    if (!LooksAligned(ptr) || !HeldPages::IsHeld(static_cast<const char*>(ptr) - 16))
        return false;
    const RawHeader header = ReadRawHeader(ptr);
    // Only a live block of this heap, at alignment 16, without padding, of a size a cache holds: the
    // state, id and tag words compare as one.
    const uint64_t liveTail = (uint64_t(kHeaderMagic | 4) << 48) |
                              (uint64_t(static_cast<uint16_t>(m_AllocatorIdentifier)) << 32) |
                              StateCheck(ptr, kBlockLive);
    const uint64_t tail = (uint64_t(header.magic) << 48) | (uint64_t(header.id) << 32) | header.state;
    if (tail != liveTail || (header.sizeWord & 1) != 0 || (header.sizeWord >> 1) - 1 >= kCacheMaxSize)
        return false;
    *size = static_cast<size_t>(header.sizeWord >> 1);
    return true;
}

template <class LLAlloc> inline bool HalvoDefaultAllocator<LLAlloc>::TryDeallocateSmall(void* ptr)
{
    using namespace HeapBlockDetail;
    size_t size = 0;
    if (!IsLiveCacheableBlock(ptr, &size))
        return false;
    // A caching heap gives every such block its class's full size (Allocate, Reallocate, refills), so
    // any of them can serve the class again.
    const size_t sizeClass = CacheClassOf(size);
    // The cache is made or flushed off the common path, which then needs no saved registers.
    ThreadCache* cache = static_cast<ThreadCache*>(t_ThreadCaches[m_CacheSlot]);
    uint32_t count = cache != nullptr ? cache->binCount[sizeClass].load(std::memory_order_relaxed) : 0;
    if (__builtin_expect(cache == nullptr || count >= kBinCapacities.values[sizeClass], 0))
    {
        auto makeRoom = [this, &cache, &count, sizeClass]() __attribute__((noinline))
        {
            // A closed thread (after its cleanup) has no caches and makes none.
            if (cache == nullptr && (cache = MakeThreadCache()) == nullptr)
                return false;
            const uint32_t capacity = kBinCapacities.values[sizeClass];
            if (cache->binCount[sizeClass].load(std::memory_order_relaxed) >= capacity)
                FlushBin(cache, static_cast<unsigned>(sizeClass), capacity / 2);
            count = cache->binCount[sizeClass].load(std::memory_order_relaxed);
            return true;
        };
        if (!makeRoom())
            return false;
    }
    std::atomic<uint32_t>& binCount = cache->binCount[sizeClass];
    SetState(ptr, kBlockCached);
    cache->bins[sizeClass][count] = ptr;
    binCount.store(count + 1, std::memory_order_relaxed);
    AddOwned<int64_t>(cache->requested, -static_cast<int64_t>(size));
    AddOwned<int64_t>(cache->count, -1);
    return true;
}

template <class LLAlloc> inline bool HalvoDefaultAllocator<LLAlloc>::TryReallocateSmallInPlace(void* ptr, size_t size)
{
    using namespace HeapBlockDetail;
    size_t oldSize = 0;
    if (m_CacheSlot < 0 || size - 1 >= kCacheMaxSize || LowLevelAllocator::FailuresArmedForTests() ||
        !IsLiveCacheableBlock(ptr, &oldSize))
        return false;
    // Every such block has its class's full size, so any size of the class fits.
    if (CacheClassOf(oldSize) != CacheClassOf(size))
        return false;
    ThreadCache* cache = static_cast<ThreadCache*>(t_ThreadCaches[m_CacheSlot]);
    if (cache == nullptr)
        return false;
    // A growth past the room this thread has before a new peak is counted under the mutex.
    const int64_t requested = cache->requested.load(std::memory_order_relaxed) + static_cast<int64_t>(size) -
                              static_cast<int64_t>(oldSize);
    if (__builtin_expect(requested > cache->limit.load(std::memory_order_relaxed), 0))
        GrowSmallInPlaceSlow(cache, oldSize, size);
    else
        cache->requested.store(requested, std::memory_order_relaxed);
    SizeWord(ptr) = static_cast<uint64_t>(size) << 1;
    const uint32_t guard = kGuardWord;
    std::memcpy(static_cast<char*>(ptr) + size, &guard, sizeof(guard));
    return true;
}
