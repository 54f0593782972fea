#pragma once
// Last-in-first-out temporary memory: one block taken up front, allocations bumped from its end.
// A request that does not fit goes to the heap under "TempOverflow", and so does every later one until
// that request is freed. Used by its own thread only; no lock.
// Every stack is listed process-wide, so a block freed on the wrong thread is recognised and refused.
//
// Header of each allocation, ending at the address p handed out:
//   p - 24  8  bit 0: freed; bits 1-63: the requested size
//   p - 16  8  the previous allocation (the top before this one), or null
//   p - 8   8  the start of the region holding header and data: inside the block, or a heap block
// The header space before p is at least 32 bytes; its spare word at p - 32 holds the sum of the sizes of
// this allocation and every one below it, so the allocated bytes follow from the top alone and a pop
// needs no bookkeeping.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    enum
    {
        kHeaderSize = 24,
    };

    // The name must outlive the allocator.
    StackAllocator(size_t stackSize, const char* name);
    // Frees every live allocation (heap regions included), then the block.
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool IsSharedBetweenThreads() override { return false; }
    size_t GetAllocatedBytes() override { return AllocatedBytes(); }
    size_t GetUsedBytesWithOverhead() override;
    size_t GetOverheadBytes() override;
    int GetNumberOfAllocations() override;

    // Points the link of the allocation above oldPtr at newPtr after oldPtr's heap region moved.
    void RelinkOverflowBlock(void* oldPtr, void* newPtr);

    // The common temporary request: 1 byte up to the block's room at alignment 16, bumped from the block
    // while the top lives in it. Null when the general path must serve it.
    void* TryAllocateFast(size_t size)
    {
        // Larger requests (which no thread's stack holds anyway) take the general path, so the sums
        // below cannot wrap.
        if (size - 1 >= kFastMaxSize)
            return nullptr;
        // While the top lives on the heap m_TopEnd is the block end, so nothing fits.
        char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_TopEnd) + 15) & ~uintptr_t(15));
        const ptrdiff_t total = static_cast<ptrdiff_t>((size + kFastHeaderSpace + 15) & ~size_t(15));
        if (total >= m_BlockEnd - start)
            return nullptr;
        char* ptr = start + kFastHeaderSpace;
        void* previous = m_LastAlloc;
        const uint64_t sizes = (previous != nullptr ? PrefixSizes(previous) : 0) + size;
        SizeWord(ptr) = static_cast<uint64_t>(size) << 1;
        PreviousAlloc(ptr) = previous;
        // Plain word stores: merged into vector stores they cost more and forward worse to the pop.
        asm("" ::: "memory");
        RegionStart(ptr) = start;
        PrefixSizes(ptr) = sizes;
        m_LastAlloc = ptr;
        m_TopEnd = ptr + size;
        if (sizes > m_PeakSizes)
        {
            m_PeakRequestedBytes = sizes - m_FreedBytes;
            m_PeakSizes = sizes;
        }
        return ptr;
    }
    // Frees the top when it lives in the block and the allocation below it is live; false otherwise
    // (the general path then handles it).
    bool TryDeallocateFast(void* ptr)
    {
        if (ptr != m_LastAlloc || m_TopEnd == m_BlockEnd)
            return false;
        void* previous = PreviousAlloc(ptr);
        if (previous == nullptr)
        {
            m_LastAlloc = nullptr;
            m_TopEnd = static_cast<char*>(m_Block);
            return true;
        }
        const uint64_t below = SizeWord(previous);
        if ((below & 1) != 0)
            return false;
        m_LastAlloc = previous;
        asm("" ::: "memory");
        // Below a top inside the block every allocation is inside it too.
        m_TopEnd = static_cast<char*>(previous) + (below >> 1);
        return true;
    }

    // The stack, of any thread, whose block holds p; null for none. For blocks freed on the wrong
    // thread: takes the list's lock.
    static StackAllocator* FindStackHolding(const void* ptr);
    // The heap region p would lie in if it were a stack allocation taken from the heap, from p's header
    // (read without trusting it); null when the header cannot be one.
    static void* OverflowRegionOf(const void* ptr);

    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* ptr) const
    {
        return m_Block != nullptr && ptr >= m_Block && ptr < static_cast<const char*>(m_Block) + m_Size;
    }
    void* GetTop() const { return m_LastAlloc; }
    bool HasBlock() const { return m_Block != nullptr; }

private:
    static uint64_t& SizeWord(const void* ptr)
    {
        return *reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 24);
    }
    static void*& PreviousAlloc(const void* ptr)
    {
        return *reinterpret_cast<void**>(const_cast<char*>(static_cast<const char*>(ptr)) - 16);
    }
    static void*& RegionStart(const void* ptr)
    {
        return *reinterpret_cast<void**>(const_cast<char*>(static_cast<const char*>(ptr)) - 8);
    }
    static uint64_t& PrefixSizes(const void* ptr)
    {
        return *reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 32);
    }
    size_t AllocatedBytes() const
    {
        return m_LastAlloc != nullptr ? static_cast<size_t>(PrefixSizes(m_LastAlloc)) - m_FreedBytes : 0;
    }
    // Records p's running size sum (its previous link must be set) and raises the peak.
    void NoteAllocation(void* ptr);
    void SetFreedBytes(size_t bytes)
    {
        m_FreedBytes = bytes;
        m_PeakSizes = m_PeakRequestedBytes + bytes;
    }
    static size_t GetSize(const void* ptr) { return static_cast<size_t>(SizeWord(ptr) >> 1); }
    static bool IsFreed(const void* ptr) { return (SizeWord(ptr) & 1) != 0; }

    enum
    {
        kFastHeaderSpace = 32, // the header rounded up to alignment 16
        kFastMaxSize = 1 << 30,
    };

    char* EndOfTop() const;
    // The end of the top while it lives in the block (the block start when empty), else the block end.
    void RefreshTopEnd();
    // Bumps from the block, or takes a heap region when the block cannot hold the request.
    void* AllocateInternal(size_t size, size_t alignment);
    enum ChainState
    {
        kChainLive,
        kChainFreed, // freed out of order, not yet reclaimed
        kChainMissing,
    };
    // Where p stands in the chain (walks from the top down to p).
    ChainState FindInChain(const void* ptr) const;

    void* m_Block;
    size_t m_Size;
    void* m_LastAlloc;
    char* m_TopEnd;
    char* m_BlockEnd;
    size_t m_FreedBytes; // sizes of allocations freed out of order and not yet reclaimed
    size_t m_PeakSizes;  // the peak plus m_FreedBytes: a running sum above it is a new peak
    StackAllocator* m_NextStack;
    StackAllocator* m_PreviousStack;
};
