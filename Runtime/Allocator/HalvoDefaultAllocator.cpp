/*
 * Hands out heap blocks with a header in front and a guard word behind, and keeps their addresses
 * in a bitmap so that ownership can be tested before a header is read. The general path gets
 * memory from LLAlloc and registers it under m_Mutex. On a heap that called EnableThreadCache,
 * small blocks can wait in per-thread bins, still registered but marked as cached. A cache gathers
 * its own byte and count deltas, which are folded into the shared totals under the lock, and its
 * limit says how far it may grow before the peak must be checked again.
 */
#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocatorCache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <pthread.h>

#include "Runtime/Allocator/AllocationMath.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/RawMemoryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Set once this thread has given its caches back; MakeThreadCache then refuses to build another
// that might never be flushed.
__thread bool t_ThreadCachesClosed = false;
pthread_key_t s_ThreadCacheKey;
bool s_ThreadCacheKeyMade = false;
int s_CachingAllocatorCount = 0;
void* s_CachingAllocators[8];

void FlushThreadCachesAtExit(void*);
} // namespace

using namespace HeapBlockDetail;

// Indexed by m_CacheSlot, one entry for each caching heap. The array holds 8 entries, so
// kMaxCachingAllocators must not exceed 8.
__thread void* HeapBlockDetail::t_ThreadCaches[8];

template <class LLAlloc>
HalvoDefaultAllocator<LLAlloc>::HalvoDefaultAllocator(const char* name)
    : BaseAllocator(name), m_CacheSlot(-1), m_Caches(nullptr)
{
}

template <class LLAlloc> HalvoDefaultAllocator<LLAlloc>::~HalvoDefaultAllocator() {}

// The size word is the requested size shifted left by one, with bit 0 telling whether a padding
// word exists: 100 bytes are stored as 200 without padding and as 201 with it.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetRequestedSize(const void* ptr)
{
    return static_cast<size_t>(SizeWord(ptr) >> 1);
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::HasPaddingWord(const void* ptr)
{
    return (SizeWord(ptr) & 1) != 0;
}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetPadding(const void* ptr)
{
    return HasPaddingWord(ptr) ? PaddingWord(ptr) : 0;
}

// The low five bits of the magic word hold the base-2 logarithm of the alignment, so 6 means 64.
// Five bits are enough because NormalizeAlignment stops at 2^31.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetAlignment(const void* ptr)
{
    return size_t(1) << (IdWords(ptr)[1] & 0x1F);
}

template <class LLAlloc> int HalvoDefaultAllocator<LLAlloc>::GetHeaderAllocatorId(const void* ptr)
{
    return IdWords(ptr)[0];
}

template <class LLAlloc> uint16_t HalvoDefaultAllocator<LLAlloc>::GetHeaderMagic(const void* ptr)
{
    return IdWords(ptr)[1];
}

// Needs a normalized alignment and a block that reaches four bytes past ptr + size for the guard,
// which is copied with memcpy because that address may be unaligned.
template <class LLAlloc>
void HalvoDefaultAllocator<LLAlloc>::WriteHeader(char* ptr, size_t size, size_t alignment, size_t padding)
{
    if (padding != 0)
        PaddingWord(ptr) = static_cast<uint32_t>(padding);
    SizeWord(ptr) = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
    SetState(ptr, kBlockLive);
    IdWords(ptr)[0] = static_cast<uint16_t>(m_AllocatorIdentifier);
    IdWords(ptr)[1] = static_cast<uint16_t>(kHeaderMagic | Log2OfPowerOfTwo(alignment));
    const uint32_t guard = kGuardWord;
    std::memcpy(ptr + size, &guard, sizeof(guard));
}

// Unsigned wrap-around also covers a shrinking bitmap: 4096 bytes before and 1024 now lower the
// total by 3072. The caller takes bytesBefore ahead of the bitmap change and holds the lock.
template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::AddBitmapOverhead(size_t bytesBefore)
{
    m_BookKeepingMemoryUsage += m_Bitmap.GetNodeBytes();
    m_BookKeepingMemoryUsage -= bytesBefore;
}

// Without caches the base total is complete and the plain peak check is right. With caches, part
// of the requested bytes sits in their deltas, so comparing the base total alone would miss a new
// peak.
template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::AddStatsLocked(size_t size, size_t overhead)
{
    if (m_Caches == nullptr)
    {
        UpdateAllocationStats(size, overhead);
        return;
    }
    m_TotalRequestedBytes += size;
    m_BookKeepingMemoryUsage += overhead;
    ++m_NumAllocations;
    RaisePeakLocked(nullptr);
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::RemoveStatsLocked(size_t size, size_t overhead)
{
    UpdateFreeStats(size, overhead);
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::FoldCacheLocked(ThreadCache* cache)
{
    // Only the owning thread changes its deltas, and it is the one folding them.
    const int64_t requested = cache->requested.load(std::memory_order_relaxed);
    // A thread that freed more than it allocated has a negative delta; the cast wraps and the
    // addition then subtracts, so -40 takes 40 off the total.
    m_TotalRequestedBytes += static_cast<size_t>(requested);
    const int64_t count = cache->count.load(std::memory_order_relaxed);
    m_BookKeepingMemoryUsage += static_cast<size_t>(count * int64_t(kSmallBlockOverhead));
    m_NumAllocations += static_cast<int>(count);
    cache->requested.store(0, std::memory_order_relaxed);
    cache->count.store(0, std::memory_order_relaxed);
    // Keeps base plus limit constant: folding a delta of 300 under a limit of 500 leaves a limit
    // of 200 and a base 300 higher, so the peak rule below still holds.
    cache->limit.store(cache->limit.load(std::memory_order_relaxed) - requested, std::memory_order_relaxed);
}

// The peak must stay at or above the base total plus every cache's limit: then no cache can pass it
// unseen. When the room is short, the other caches lose their headroom (their next allocation checks
// here); what is left is the calling cache's.
template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::RaisePeakLocked(ThreadCache* self)
{
    // The caller must have folded self's delta already, because only the base and the other caches
    // are added up here. Signed types are needed, as the base can fall below zero while a cache's
    // delta makes up for it.
    const int64_t base = static_cast<int64_t>(m_TotalRequestedBytes);
    int64_t reserved = 0;
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        if (cache != self)
            reserved += cache->limit.load(std::memory_order_relaxed);
    int64_t room = static_cast<int64_t>(m_PeakRequestedBytes) - base - reserved;
    // With a peak of 1000, a base of 900 and another cache at limit 200 with 50 requested, room is
    // -100. That limit drops to 50, the total is 950, the peak stays and self gets 50. With a base
    // of 980 the total of 1030 becomes the new peak and self gets nothing.
    if (room < 0)
    {
        int64_t total = base;
        for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        {
            if (cache == self)
                continue;
            const int64_t requested = cache->requested.load(std::memory_order_relaxed);
            cache->limit.store(requested, std::memory_order_relaxed);
            total += requested;
        }
        if (total > static_cast<int64_t>(m_PeakRequestedBytes))
            m_PeakRequestedBytes = static_cast<size_t>(total);
        room = static_cast<int64_t>(m_PeakRequestedBytes) - total;
    }
    if (self != nullptr)
        self->limit.store(room, std::memory_order_relaxed);
}

template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::RegisterAllocationLocked(void* ptr, size_t size, size_t alignment)
{
    const size_t bytesBefore = m_Bitmap.GetNodeBytes();
    if (!m_Bitmap.Register(ptr))
        return false;
    AddBitmapOverhead(bytesBefore);
    AddStatsLocked(size, alignment + kBlockOverhead);
    return true;
}

template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::UnregisterAllocationLocked(void* ptr, size_t size, size_t alignment)
{
    const size_t bytesBefore = m_Bitmap.GetNodeBytes();
    if (!m_Bitmap.Unregister(ptr))
        return false;
    AddBitmapOverhead(bytesBefore);
    RemoveStatsLocked(size, alignment + kBlockOverhead);
    return true;
}

namespace
{
// Requests that the refusal rules of the header cannot hold.
inline bool SizeTooLarge(size_t size, size_t alignment, size_t overhead)
{
    // Half the range less the extras: size << 1 then fits the size word and size + alignment +
    // overhead cannot wrap. The alignment must be normalized already, which keeps this subtraction
    // from wrapping.
    return size > (SIZE_MAX >> 1) - alignment - overhead - LowLevelAllocator::kHeaderSize;
}
} // namespace

template <class LLAlloc> void* HalvoDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    alignment = NormalizeAlignment(alignment);
    // Sizes whose block arithmetic would wrap, or that the 63-bit size field cannot hold, are refused.
    if (alignment == 0 || SizeTooLarge(size, alignment, kBlockOverhead))
        return nullptr;
    // A small block of a caching heap gets its class's full size, so a cache can hand it out again.
    const size_t lowLevelSize = m_CacheSlot >= 0 && size <= kCacheMaxSize && alignment == 16
                                    ? CachedLowLevelSize<LLAlloc>(CacheClassOf(size))
                                    : size + alignment + kBlockOverhead;
    char* lowLevel = static_cast<char*>(LLAlloc::Malloc(lowLevelSize));
    if (lowLevel == nullptr)
        return nullptr;
    const size_t padding = PaddingFor(reinterpret_cast<uintptr_t>(lowLevel), alignment);
    char* ptr = lowLevel + kFixedHeaderSize + padding;
    // The header is complete before the address enters the bitmap, because from then on other
    // threads asking about this address may read its state.
    WriteHeader(ptr, size, alignment, padding);

    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterAllocationLocked(ptr, size, alignment);
    }
    if (!registered)
    {
        LLAlloc::Free(lowLevel);
        return nullptr;
    }
    return ptr;
}

// Passes ownedOnly as false, so ownership is not tested first and ptr must be a live block of this
// heap.
template <class LLAlloc>
void* HalvoDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    void* result = nullptr;
    Resize(ptr, size, alignment, false, result);
    return result;
}

template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::TryReallocate(void* ptr, size_t size, size_t alignment, void*& result)
{
    result = nullptr;
    return ptr != nullptr && Resize(ptr, size, alignment, true, result);
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::OwnsLiveBlockLocked(const void* ptr)
{
    // A cached block is registered but free.
    return m_Bitmap.Contains(ptr) && !(m_CacheSlot >= 0 && HasState(ptr, kBlockCached));
}

// The answer tells whether ownership is settled, not whether the resize worked: false comes only
// with ownedOnly and a block that is not ours, while refusal and failure give true with a null
// result.
template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::Resize(void* ptr, size_t size, size_t alignment, bool ownedOnly, void*& result)
{
    result = nullptr;
    alignment = NormalizeAlignment(alignment);
    // With ownedOnly a refusal is only remembered here, since the caller must still learn whether
    // the block is ours.
    const bool refused = alignment == 0 || SizeTooLarge(size, alignment, kBlockOverhead);
    if (refused && !ownedOnly)
        return true;

    char* lowLevel;
    char* newPtr;
    size_t newPadding;
    size_t oldPadding;
    size_t keptSize;
    {
        // The resize runs under the lock: until the bitmap says otherwise the old block stays owned,
        // and a failed resize leaves it exactly as it was. The header is read only once the block is
        // known to be ours.
        Mutex::AutoLock lock(m_Mutex);
        if (ownedOnly && !OwnsLiveBlockLocked(ptr))
            return false;
        if (refused)
            return true;
        const size_t oldSize = GetRequestedSize(ptr);
        oldPadding = GetPadding(ptr);
        const size_t oldAlignment = GetAlignment(ptr);
        keptSize = oldSize < size ? oldSize : size;
        char* oldLowLevel = static_cast<char*>(ptr) - kFixedHeaderSize - oldPadding;
        // The kept data still sits at the old padding after the resize, so the block must reach that far
        // even when a smaller alignment needs less room.
        size_t lowLevelSize = m_CacheSlot >= 0 && size <= kCacheMaxSize && alignment == 16
                                  ? CachedLowLevelSize<LLAlloc>(CacheClassOf(size))
                                  : size + alignment + kBlockOverhead;
        // With an old padding of 240 and 100 bytes kept, the data ends 340 bytes past the fixed
        // header, whatever the new size and alignment ask for.
        if (lowLevelSize < kFixedHeaderSize + oldPadding + keptSize)
            lowLevelSize = kFixedHeaderSize + oldPadding + keptSize;

        // Should the block move, the header left behind must not pass for a live block any more.
        SetState(ptr, kBlockReleased);
        // If the block moves, its old address can go to another thread at once. That thread cannot
        // register it before this lock is released, and by then the old entry is gone from the
        // bitmap.
        lowLevel = static_cast<char*>(LLAlloc::Realloc(oldLowLevel, lowLevelSize));
        if (lowLevel == nullptr)
        {
            SetState(ptr, kBlockLive);
            return true;
        }
        newPadding = PaddingFor(reinterpret_cast<uintptr_t>(lowLevel), alignment);
        newPtr = lowLevel + kFixedHeaderSize + newPadding;
        if (newPtr == ptr)
        {
            // Same address: only the statistics move.
            RemoveStatsLocked(oldSize, oldAlignment + kBlockOverhead);
            // Adding after removing keeps the peak from seeing both sizes: growing from 100 to 150
            // counts as 150, not 250.
            AddStatsLocked(size, alignment + kBlockOverhead);
        }
        else if (!UnregisterAllocationLocked(ptr, oldSize, oldAlignment) ||
                 !RegisterAllocationLocked(newPtr, size, alignment))
        {
            // The bitmap cannot describe the new block (no memory for a node): the data is lost.
            LLAlloc::Free(lowLevel);
            return true;
        }
    }
    // Realloc kept the bytes at the old padding. They must move before WriteHeader, whose header
    // or guard could overwrite them, and the ranges may overlap, hence memmove. Going from padding
    // 48 to 16 shifts the data down by 32 bytes.
    if (newPadding != oldPadding)
        std::memmove(newPtr, lowLevel + kFixedHeaderSize + oldPadding, keptSize);
    WriteHeader(newPtr, size, alignment, newPadding);
    result = newPtr;
    return true;
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // A block that is not (or no longer) ours is left alone instead of corrupting the heap.
    if (!TryDeallocate(ptr))
        ReportForeignBlock("Runtime/Allocator/HalvoDefaultAllocator", __LINE__);
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::ReportAlreadyFreed() const
{
    ReportDoubleFree("Runtime/Allocator/HalvoDefaultAllocator", __LINE__);
}

// True means the pointer was dealt with, including a repeated free that was merely logged, so
// Deallocate does not report that one as foreign too.
template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    if (m_CacheSlot >= 0 && TryDeallocateSmall(ptr))
        return true;
    {
        Mutex::AutoLock lock(m_Mutex);
        // The header is read only once the bitmap has said the block is ours, or to see whether this
        // heap released it already (a second free).
        if (!m_Bitmap.Contains(ptr))
        {
            if (!IsFreedBlock(ptr))
                return false;
            ReportAlreadyFreed();
            return true;
        }
        // A cached block is still in the bitmap, so without this test a second free would release
        // memory that a bin still points to.
        if (HasState(ptr, kBlockCached))
        {
            ReportAlreadyFreed();
            return true;
        }
        const size_t bytesBefore = m_Bitmap.GetNodeBytes();
        m_Bitmap.Unregister(ptr);
        AddBitmapOverhead(bytesBefore);
        RemoveStatsLocked(GetRequestedSize(ptr), GetAlignment(ptr) + kBlockOverhead);
    }
    // The address left the bitmap before Free, since the low-level heap may then hand it to
    // another thread that registers it anew. The state is written first because the memory is no
    // longer ours after Free.
    SetState(ptr, kBlockReleased);
    LLAlloc::Free(static_cast<char*>(ptr) - kFixedHeaderSize - GetPadding(ptr));
    return true;
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return OwnsLiveBlockLocked(ptr);
}

// Three marks must match: the magic without its five alignment bits, this heap's id cut to 16 bits
// as WriteHeader stores it, and a state word for either free state at this address. An unreadable
// header counts as no match.
template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::IsFreedBlock(const void* ptr) const
{
    RawHeader header;
    if (!LooksAligned(ptr) || !ReadStaleHeader(ptr, header))
        return false;
    if ((header.magic & 0xFFE0) != kHeaderMagic ||
        header.id != static_cast<uint16_t>(m_AllocatorIdentifier))
        return false;
    return header.state == StateCheck(ptr, kBlockReleased) || header.state == StateCheck(ptr, kBlockCached);
}

// Reads the header without an ownership test, so ptr must be a block of this heap.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr)
{
    return GetRequestedSize(ptr);
}

// Adds the unfolded deltas to the shared total. The sum is signed because a thread may free what
// another allocated: 500, 120 and -80 give 540.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetAllocatedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t total = static_cast<int64_t>(m_TotalRequestedBytes);
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        total += cache->requested.load(std::memory_order_relaxed);
    return static_cast<size_t>(total);
}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetOverheadBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t total = static_cast<int64_t>(m_BookKeepingMemoryUsage);
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        total += cache->count.load(std::memory_order_relaxed) * int64_t(kSmallBlockOverhead);
    return static_cast<size_t>(total);
}

// The inner calls lock m_Mutex again, so it must be re-entrant. Holding it across both keeps a
// fold from landing between the two sums.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetUsedBytesWithOverhead()
{
    Mutex::AutoLock lock(m_Mutex);
    return GetAllocatedBytes() + GetOverheadBytes();
}

// The caches are not added here: their limits keep unfolded bytes from passing the stored peak
// unnoticed.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetPeakAllocatedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_PeakRequestedBytes;
}

template <class LLAlloc> int HalvoDefaultAllocator<LLAlloc>::GetNumberOfAllocations()
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t total = m_NumAllocations;
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        total += cache->count.load(std::memory_order_relaxed);
    return static_cast<int>(total);
}

// The bin counts are atomic because this reads other threads' caches while their owners may be
// using them.
template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetCachedBlockCount()
{
    Mutex::AutoLock lock(m_Mutex);
    size_t total = 0;
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        for (const std::atomic<uint32_t>& count : cache->binCount)
            total += count.load(std::memory_order_relaxed);
    return total;
}

// --- Per-thread caches -------------------------------------------------------------------------------

namespace
{
void FlushThreadCachesAtExit(void*)
{
    HalvoDefaultAllocator<LowLevelAllocator>::FlushThreadCaches();
    // Whatever the thread frees after this (other thread-exit work) takes the locked path.
    t_ThreadCachesClosed = true;
}
} // namespace

// A second call changes nothing, and a slot once given stays with its heap. The count and table
// are changed without a lock, so calls must not run at the same time.
template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::EnableThreadCache()
{
    if (m_CacheSlot >= 0)
        return true;
    if (s_CachingAllocatorCount >= kMaxCachingAllocators)
        return false;
    if (!s_ThreadCacheKeyMade)
    {
        // Made before a slot is taken: if this fails the heap stays uncached, and no cache can
        // exist that thread exit would not flush.
        if (pthread_key_create(&s_ThreadCacheKey, FlushThreadCachesAtExit) != 0)
            return false;
        s_ThreadCacheKeyMade = true;
    }
    m_CacheSlot = s_CachingAllocatorCount;
    s_CachingAllocators[s_CachingAllocatorCount++] = this;
    return true;
}

template <class LLAlloc>
__attribute__((noinline)) typename HalvoDefaultAllocator<LLAlloc>::ThreadCache*
HalvoDefaultAllocator<LLAlloc>::MakeThreadCache()
{
    if (t_ThreadCachesClosed)
        return nullptr;
    void* memory = LLAlloc::Calloc(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    cache->owner = this;
    cache->requested.store(0, std::memory_order_relaxed);
    cache->count.store(0, std::memory_order_relaxed);
    // A limit of zero gives the new cache no headroom, so joining the list leaves the sum that
    // RaisePeakLocked guards unchanged.
    cache->limit.store(0, std::memory_order_relaxed);
    for (std::atomic<uint32_t>& count : cache->binCount)
        count.store(0, std::memory_order_relaxed);
    {
        Mutex::AutoLock lock(m_Mutex);
        cache->next = m_Caches;
        m_Caches = cache;
    }
    t_ThreadCaches[m_CacheSlot] = cache;
    // The key's value only has to be non-null for its destructor to run at thread exit.
    pthread_setspecific(s_ThreadCacheKey, t_ThreadCaches);
    return cache;
}

// Refills an empty bin, but also serves one that still has blocks; then its work is to fold the
// deltas and obtain a new limit.
template <class LLAlloc>
__attribute__((noinline)) void* HalvoDefaultAllocator<LLAlloc>::AllocateSmallSlow(ThreadCache* cache, size_t size)
{
    const size_t sizeClass = CacheClassOf(size);
    std::atomic<uint32_t>& binCount = cache->binCount[sizeClass];
    uint32_t count = binCount.load(std::memory_order_relaxed);
    // A refill takes its blocks from the heap outside the lock and registers them in one go.
    char* fresh[kCacheRefillCount];
    unsigned freshCount = 0;
    if (count == 0)
    {
        for (; freshCount < kCacheRefillCount; ++freshCount)
        {
            char* lowLevel = static_cast<char*>(LLAlloc::Malloc(CachedLowLevelSize<LLAlloc>(sizeClass)));
            if (lowLevel == nullptr)
                break;
            fresh[freshCount] = lowLevel + kFixedHeaderSize;
            IdWords(fresh[freshCount])[0] = static_cast<uint16_t>(m_AllocatorIdentifier);
            // The 4 is the logarithm of alignment 16, as WriteHeader would store it; the zero size
            // word below says that there is no padding.
            IdWords(fresh[freshCount])[1] = static_cast<uint16_t>(kHeaderMagic | 4);
            SizeWord(fresh[freshCount]) = 0;
            // Marked before registration, so that OwnsLiveBlockLocked does not take a waiting
            // block for a live one.
            SetState(fresh[freshCount], kBlockCached);
        }
        if (freshCount == 0)
            return nullptr;
    }
    char* ptr = nullptr;
    unsigned refused = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        const size_t bytesBefore = m_Bitmap.GetNodeBytes();
        for (unsigned i = 0; i < freshCount; ++i)
        {
            // Refused entries are packed to the front of the same array. As refused never exceeds
            // i, no unread entry is lost: if 1 and 3 fail, they end up in 0 and 1.
            if (m_Bitmap.Register(fresh[i]))
                cache->bins[sizeClass][count++] = fresh[i];
            else
                fresh[refused++] = fresh[i]; // the bitmap had no room for it: back to the heap below
        }
        AddBitmapOverhead(bytesBefore);
        if (count != 0)
        {
            ptr = static_cast<char*>(cache->bins[sizeClass][--count]);
            FoldCacheLocked(cache);
            m_TotalRequestedBytes += size;
            // kSmallBlockOverhead must equal 16 + kBlockOverhead, because the locked TryDeallocate
            // takes off that amount for a block counted here.
            m_BookKeepingMemoryUsage += kSmallBlockOverhead;
            ++m_NumAllocations;
            RaisePeakLocked(cache);
        }
        binCount.store(count, std::memory_order_relaxed);
    }
    for (unsigned i = 0; i < refused; ++i)
        LLAlloc::Free(fresh[i] - kFixedHeaderSize);
    if (ptr != nullptr)
        WriteHeader(ptr, size, 16, 0);
    return ptr;
}

// Counts only the growth, as the block itself is already in the totals: 40 to 60 bytes adds 20.
// The fold comes first because RaisePeakLocked leaves out self's delta.
template <class LLAlloc>
__attribute__((noinline)) void HalvoDefaultAllocator<LLAlloc>::GrowSmallInPlaceSlow(ThreadCache* cache,
                                                                                    size_t oldSize, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    FoldCacheLocked(cache);
    m_TotalRequestedBytes += size - oldSize;
    RaisePeakLocked(cache);
}

// Keeps the lowest entries and releases the rest: with 40 cached and 16 to keep, entries 16 to 39
// go. Only the owning thread may call it, as the bins are read outside the lock.
template <class LLAlloc>
__attribute__((noinline)) void HalvoDefaultAllocator<LLAlloc>::FlushBin(ThreadCache* cache, unsigned sizeClass,
                                                                        unsigned keep)
{
    std::atomic<uint32_t>& binCount = cache->binCount[sizeClass];
    const uint32_t count = binCount.load(std::memory_order_relaxed);
    if (count <= keep)
        return;
    void** released = &cache->bins[sizeClass][keep];
    const unsigned releasedCount = count - keep;
    {
        Mutex::AutoLock lock(m_Mutex);
        const size_t bytesBefore = m_Bitmap.GetNodeBytes();
        for (unsigned i = 0; i < releasedCount; ++i)
            m_Bitmap.Unregister(released[i]);
        AddBitmapOverhead(bytesBefore);
        FoldCacheLocked(cache);
        RaisePeakLocked(cache);
        binCount.store(keep, std::memory_order_relaxed);
    }
    for (unsigned i = 0; i < releasedCount; ++i)
    {
        SetState(released[i], kBlockReleased);
        LLAlloc::Free(static_cast<char*>(released[i]) - kFixedHeaderSize);
    }
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::ReleaseThreadCache(ThreadCache* cache)
{
    for (unsigned sizeClass = 0; sizeClass < kCacheClassCount; ++sizeClass)
        FlushBin(cache, sizeClass, 0);
    {
        Mutex::AutoLock lock(m_Mutex);
        // FlushBin folds nothing when a bin is empty, so remaining deltas are folded here. This
        // must precede the unlinking, or those bytes would vanish from the totals.
        FoldCacheLocked(cache);
        ThreadCache** link = &m_Caches;
        while (*link != nullptr && *link != cache)
            link = &(*link)->next;
        if (*link == cache)
            *link = cache->next;
    }
    // Destroyed only after unlinking, since another thread summing statistics could otherwise walk
    // into freed memory.
    cache->~ThreadCache();
    LLAlloc::Free(cache);
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::FlushThreadCaches()
{
    for (int slot = 0; slot < s_CachingAllocatorCount; ++slot)
    {
        ThreadCache* cache = static_cast<ThreadCache*>(t_ThreadCaches[slot]);
        if (cache == nullptr)
            continue;
        // Cleared before the release, so this thread's slot does not point to a freed cache.
        t_ThreadCaches[slot] = nullptr;
        cache->owner->ReleaseThreadCache(cache);
    }
}

// The flag only stops new caches from being made, so the existing ones are flushed too. The thread
// then works without caches until OpenThreadCaches.
template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::CloseThreadCaches()
{
    FlushThreadCaches();
    t_ThreadCachesClosed = true;
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::OpenThreadCaches()
{
    t_ThreadCachesClosed = false;
}

// The member definitions live in this source file, so a low-level allocator needs its
// instantiation here. FlushThreadCachesAtExit also names this one and would have to cover another.
template class HalvoDefaultAllocator<LowLevelAllocator>;
