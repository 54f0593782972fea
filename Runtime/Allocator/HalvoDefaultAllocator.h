#pragma once
// The general heap: blocks from LLAlloc with a header before the caller's data and a guard word after
// it, and an ownership bitmap answering which blocks are its own. Thread-safe: statistics and bitmap
// sit under one recursive mutex.
//
// Block layout around the address p handed out (all sizes in bytes):
//   p - 20  4  padding length, present only when the padding is not 0
//   p - 16  8  bit 0: padding present; bits 1-63: the requested size
//   p - 8   4  block state: a check word of p saying live, cached (freed into a thread's cache, still
//              registered) or released (given back to LLAlloc), so bad frees are recognised
//   p - 4   2  the allocator's id (low 16 bits)
//   p - 2   2  0xDFA0 | log2(alignment)
//   p       size  the caller's data, then the guard word 0xFDFDFDFD
// The LLAlloc block starts padding + 16 bytes before p.
//
// Heaps of the memory manager also keep a per-thread cache of freed small blocks (up to 256 bytes,
// alignment 16): they stay registered, so the common allocate/free takes no lock. Statistics moved by a
// cache are kept per thread and summed by the getters; the lock is taken once per refill or flush.

#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/OwnershipBitmap.h"
#include "Runtime/Threads/Mutex.h"

template <class LLAlloc> class HalvoDefaultAllocator : public BaseAllocator
{
public:
    enum : uint32_t
    {
        kFixedHeaderSize = 16,
        kGuardSize = 4,
        kPaddingWordSize = 4,
        kHeaderMagic = 0xDFA0,
        kGuardWord = 0xFDFDFDFDu,
    };
    // Recorded per block on top of its alignment (fixed header + guard word - 1).
    static const size_t kBlockOverhead = kFixedHeaderSize + kGuardSize - 1;

    enum
    {
        kCacheClassBytes = 16,
        kCacheMaxSize = 256,
        kCacheClassCount = kCacheMaxSize / kCacheClassBytes,
        // A bin holds up to kCacheBinBytes of blocks of its class, within these counts: enough for a
        // tree of a few hundred nodes built and freed at once (a type tree) to stay in the cache.
        kCacheBinBytes = 32768,
        kCacheBinMinCapacity = 32,
        kCacheBinCapacity = 256,
        kCacheRefillCount = 8,
        kMaxCachingAllocators = 8,
    };
    enum BlockState : uint32_t
    {
        kBlockLive = 0x4C495645u,
        kBlockCached = 0x43414348u,
        kBlockReleased = 0x46524545u,
    };

    // The number of blocks the bin of a class may hold.
    static constexpr uint32_t CacheBinCapacity(size_t sizeClass)
    {
        return ClampBinCapacity(static_cast<uint32_t>(kCacheBinBytes / ((sizeClass + 1) * kCacheClassBytes)));
    }
    static constexpr uint32_t ClampBinCapacity(uint32_t count)
    {
        return count < uint32_t(kCacheBinMinCapacity) ? uint32_t(kCacheBinMinCapacity)
               : count > uint32_t(kCacheBinCapacity)  ? uint32_t(kCacheBinCapacity)
                                                      : count;
    }

    explicit HalvoDefaultAllocator(const char* name);
    ~HalvoDefaultAllocator() override;

    // Gives this allocator a slot in every thread's block cache; false when all slots are taken. Called
    // for the memory manager's heaps while they are built (before a second thread exists).
    bool EnableThreadCache();
    bool HasThreadCache() const { return m_CacheSlot >= 0; }
    // Gives the calling thread's cached blocks of every caching allocator back (thread end, cleanup).
    static void FlushThreadCaches();
    // Flushes and stops caching on the calling thread (its cleanup); Open starts again.
    static void CloseThreadCaches();
    static void OpenThreadCaches();
    // Blocks held by the caches of all threads.
    size_t GetCachedBlockCount();

    // The memory manager's path for 1 to 256 bytes at alignment 16: from the thread's cache when it can.
    void* AllocateSmall(size_t size);
    // Frees through the thread's cache when the header shows a live small block of this allocator.
    // A live block of this heap that a thread cache can hold; its size through size.
    bool IsLiveCacheableBlock(void* ptr, size_t* size) const;
    bool TryDeallocateSmall(void* ptr);
    // Resizes a live small block of this allocator within its size class, where it already has the
    // room: no lock, the same address. False (nothing changed) when the block or size does not allow it.
    bool TryReallocateSmallInPlace(void* ptr, size_t size);
    // True when p's header says this allocator released it or holds it in a cache (a stale free).
    bool IsFreedBlock(const void* ptr) const;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // The ownership test and the resize under one lock.
    bool TryReallocate(void* ptr, size_t size, size_t alignment, void*& result) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    void* ResolvePointer(void* ptr) override { return ptr; }

    // Header fields of a block this allocator handed out.
    static size_t GetRequestedSize(const void* ptr);
    static size_t GetPadding(const void* ptr);
    static bool HasPaddingWord(const void* ptr);
    static size_t GetAlignment(const void* ptr);
    static int GetHeaderAllocatorId(const void* ptr);
    static uint16_t GetHeaderMagic(const void* ptr);

    size_t GetBitmapBytes() const { return m_Bitmap.GetNodeBytes(); }

    size_t GetAllocatedBytes() override;
    size_t GetUsedBytesWithOverhead() override;
    size_t GetPeakAllocatedBytes() override;
    size_t GetOverheadBytes() override;
    int GetNumberOfAllocations() override;

    struct ThreadCache;

private:
    void WriteHeader(char* ptr, size_t size, size_t alignment, size_t padding);
    // Reallocate's work; with ownedOnly it first tests, under the same lock, that the block is a live one
    // of this allocator, and answers false (nothing touched) when it is not.
    bool Resize(void* ptr, size_t size, size_t alignment, bool ownedOnly, void*& result);
    bool OwnsLiveBlockLocked(const void* ptr);
    // Under the mutex; false when the bitmap cannot take the block (nothing changed then).
    bool RegisterAllocationLocked(void* ptr, size_t size, size_t alignment);
    bool UnregisterAllocationLocked(void* ptr, size_t size, size_t alignment);
    void AddBitmapOverhead(size_t bytesBefore);
    // Statistics changes under the mutex; with caches the peak also counts what the caches moved.
    void AddStatsLocked(size_t size, size_t overhead);
    void RemoveStatsLocked(size_t size, size_t overhead);
    void RaisePeakLocked(ThreadCache* self);
    void FoldCacheLocked(ThreadCache* cache);
    ThreadCache* MakeThreadCache();
    void* AllocateSmallSlow(ThreadCache* cache, size_t size);
    // Counts an in-place growth that passes the thread's room under the mutex (a possible new peak).
    void GrowSmallInPlaceSlow(ThreadCache* cache, size_t oldSize, size_t size);
    void FlushBin(ThreadCache* cache, unsigned sizeClass, unsigned keep);
    void ReleaseThreadCache(ThreadCache* cache);
    void ReportAlreadyFreed() const;

    OwnershipBitmap m_Bitmap;
    Mutex m_Mutex;
    int m_CacheSlot;
    ThreadCache* m_Caches; // every thread's cache of this allocator, under the mutex
};
