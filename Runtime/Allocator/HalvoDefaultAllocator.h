#pragma once
// The general heap: blocks from LLAlloc with a header before the caller's data and a guard word after
// it, and an ownership bitmap answering which blocks are its own. Thread-safe: statistics and bitmap
// sit under one recursive mutex.
//
// Block layout around the address p handed out (all sizes in bytes):
//   p - 20  4  padding length, present only when the padding is not 0
//   p - 16  8  bit 0: padding present; bits 1-63: the requested size
//   p - 8   4  unused (0)
//   p - 4   2  the allocator's id (low 16 bits)
//   p - 2   2  0xDFA0 | log2(alignment)
//   p       size  the caller's data, then the guard word 0xFDFDFDFD
// The LLAlloc block starts padding + 16 bytes before p.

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

    explicit HalvoDefaultAllocator(const char* name);
    ~HalvoDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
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

private:
    void WriteHeader(char* ptr, size_t size, size_t alignment, size_t padding);
    // Under the mutex; false when the bitmap cannot take the block (nothing changed then).
    bool RegisterAllocationLocked(void* ptr, size_t size, size_t alignment);
    bool UnregisterAllocationLocked(void* ptr, size_t size, size_t alignment);
    void AddBitmapOverhead(size_t bytesBefore);

    OwnershipBitmap m_Bitmap;
    Mutex m_Mutex;
};
