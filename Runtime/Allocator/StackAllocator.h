#pragma once
// Last-in-first-out temporary memory: one block taken up front, allocations bumped from its end.
// A request that does not fit goes to the heap under "TempOverflow", and so does every later one until
// that request is freed. Used by its own thread only; no lock.
//
// Header of each allocation, ending at the address p handed out:
//   p - 24  8  bit 0: freed; bits 1-63: the requested size
//   p - 16  8  the previous allocation (the top before this one), or null
//   p - 8   8  the start of the region holding header and data: inside the block, or a heap block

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

    // Points the link of the allocation above oldPtr at newPtr after oldPtr's heap region moved.
    void RelinkOverflowBlock(void* oldPtr, void* newPtr);

    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* ptr) const
    {
        return m_Block != nullptr && ptr >= m_Block && ptr < static_cast<const char*>(m_Block) + m_Size;
    }
    void* GetTop() const { return m_LastAlloc; }
    bool HasBlock() const { return m_Block != nullptr; }

private:
    static uint64_t& SizeWord(const void* ptr);
    static void*& PreviousAlloc(const void* ptr);
    static void*& RegionStart(const void* ptr);
    static size_t GetSize(const void* ptr) { return static_cast<size_t>(SizeWord(ptr) >> 1); }
    static bool IsFreed(const void* ptr) { return (SizeWord(ptr) & 1) != 0; }

    char* EndOfTop() const;
    // Bumps from the block, or takes a heap region when the block cannot hold the request.
    void* AllocateInternal(size_t size, size_t alignment);

    void* m_Block;
    size_t m_Size;
    void* m_LastAlloc;
};
