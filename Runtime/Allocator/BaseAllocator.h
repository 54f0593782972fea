#pragma once
// Common base of the engine's allocators: a name, an id and the byte statistics that the memory
// overview prints. Counters are kept by the concrete allocator under its own lock (if it has one).

#include <cstddef>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Answers null on failure; alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment);
    virtual void Deallocate(void* ptr) = 0;
    virtual bool Contains(const void* ptr) = 0;
    virtual bool IsValid() { return true; }
    virtual size_t GetAllocatedBytes() { return m_TotalRequestedBytes; }
    virtual size_t GetUsedBytesWithOverhead() { return m_TotalRequestedBytes + m_BookKeepingMemoryUsage; }
    virtual size_t GetReservedBytes() { return m_TotalReservedBytes; }
    virtual size_t GetPeakAllocatedBytes() { return m_PeakRequestedBytes; }
    virtual void NotifyA(int) {}
    virtual void NotifyB(int) {}
    virtual size_t GetPtrSize(const void*) { return 0; }
    virtual void* ResolvePointer(void*) { return nullptr; }
    virtual bool IsSharedBetweenThreads() { return true; }
    virtual const char* GetName() { return m_Name; }

    // Frees the block when this allocator owns it, in one step; answers whether it did.
    virtual bool TryDeallocate(void* ptr);
    // Resizes the block when this allocator owns it, in one step; answers whether it owned it, with the
    // resized block (null when the resize failed) in result.
    virtual bool TryReallocate(void* ptr, size_t size, size_t alignment, void*& result);

    // Allocators whose statistics are partly kept per thread sum them here.
    virtual size_t GetOverheadBytes() { return m_BookKeepingMemoryUsage; }
    virtual int GetNumberOfAllocations() { return m_NumAllocations; }

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

    // Logs that a block this allocator does not own was handed to it to free (and was left alone).
    void ReportForeignBlock(const char* file, int line) const;
    // Logs that a block of this allocator was freed again (and the second free was ignored).
    void ReportDoubleFree(const char* file, int line) const;

protected:
    void UpdateAllocationStats(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes += size;
        m_BookKeepingMemoryUsage += overhead;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        ++m_NumAllocations;
    }
    void UpdateFreeStats(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes -= size;
        m_BookKeepingMemoryUsage -= overhead;
        --m_NumAllocations;
    }
    const char* m_Name;
    int m_AllocatorIdentifier;
    size_t m_TotalRequestedBytes;
    size_t m_TotalReservedBytes;
    size_t m_BookKeepingMemoryUsage;
    size_t m_PeakRequestedBytes;
    int m_NumAllocations;
};
