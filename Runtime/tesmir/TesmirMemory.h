#pragma once
// Memory of the animation-graph runtime. Every record is made through the small Allocator interface, so
// the same code places it on the engine heap (HalvoTesmirAllocator, one block per record under the
// owner's label) or in an arena freed in one piece (ChainedAllocator). Records refer to their parts by
// OffsetPtr, so a tree built in one block survives being copied byte for byte. Records are freed through
// the allocator that made them, arrays before the record that holds them.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"

namespace tesmir
{
namespace memory
{
class Allocator
{
public:
    // p rounded up to a multiple of align (a power of two).
    virtual void* AlignAddress(void* p, size_t align);
    // Null when no memory could be had.
    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void Deallocate(void* p) = 0;
    // Called before every typed allocation; bookkeeping only.
    virtual void CountAllocation(size_t bytes, size_t count, size_t align, const char* type, const char* file,
                                 int line) = 0;

protected:
    ~Allocator() {}
};

// Address arithmetic of AlignAddress, for callers without an allocator at hand.
inline uintptr_t AlignUp(uintptr_t p, size_t align)
{
    return p + ((0 - p) & (align - 1));
}

// The alignment asked for, raised to the type's own: records holding 64-bit offsets need 8 where the
// stored layout's callers ask for 4.
template <class T> size_t TypeAlignment(size_t align)
{
    return align < alignof(T) ? alignof(T) : align;
}

// Typed allocation: the record or elements constructed with their initial values; null on failure.
template <class T> T* Construct(Allocator& allocator, size_t align)
{
    align = TypeAlignment<T>(align);
    allocator.CountAllocation(sizeof(T), 1, align, "unknow", nullptr, 0);
    void* p = allocator.Allocate(sizeof(T), align);
    if (p == nullptr)
        return nullptr;
    return new (p) T();
}

// Zero elements: null, and the allocator is not called at all.
template <class T> T* AllocateArray(Allocator& allocator, size_t count, size_t align)
{
    if (count == 0)
        return nullptr;
    align = TypeAlignment<T>(align);
    allocator.CountAllocation(count * sizeof(T), count, align, "unknow", nullptr, 0);
    void* p = allocator.Allocate(count * sizeof(T), align);
    if (p == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(p);
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Records are trivially destructible; null is ignored.
template <class T> void Free(Allocator& allocator, T* p)
{
    if (p != nullptr)
        allocator.Deallocate(p);
}

class ChainedAllocator : public Allocator
{
public:
    struct Block
    {
        Block* next;
        uint8_t* data;
        uint32_t size;
    };

    explicit ChainedAllocator(uint32_t blockSize)
        : m_Root(nullptr), m_Current(nullptr), m_Cursor(nullptr), m_BlockSize(blockSize)
    {
    }
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t align) override;
    // Arena memory returns only at Release.
    void Deallocate(void*) override {}
    void CountAllocation(size_t, size_t, size_t, const char*, const char*, int) override {}

    // One block of exactly n usable bytes becomes current; 0 does nothing. A failed engine allocation
    // leaves the chain as it was.
    void Reserve(size_t n);
    // Frees every block; the next Allocate starts a new chain.
    void Release();

    const Block* GetRoot() const { return m_Root; }
    const Block* GetCurrent() const { return m_Current; }
    uint32_t GetBlockSize() const { return m_BlockSize; }

private:
    Block* NewBlock(size_t usable);

    Block* m_Root;
    Block* m_Current;
    uint8_t* m_Cursor;
    uint32_t m_BlockSize;
};
} // namespace memory

// 64-bit adaptation: the raw address sits in the pointer-sized word before each result, with align +
// sizeof(void*) - 1 bytes of slack.
class HalvoTesmirAllocator : public memory::Allocator
{
public:
    explicit HalvoTesmirAllocator(MemoryLabel label) : m_Label(label) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* p) override;
    void CountAllocation(size_t bytes, size_t count, size_t align, const char* type, const char* file,
                         int line) override;
    MemoryLabel GetLabel() const { return m_Label; }

    // Process-wide statistics (nothing depends on them).
    static uint64_t GetRequestedBytes();
    static uint64_t GetAllocationCount();

private:
    MemoryLabel m_Label;
};
} // namespace tesmir

using tesmir::HalvoTesmirAllocator;
