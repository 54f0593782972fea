#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The C library aligns to 16; larger alignments need the aligned entry point.
void* MallocAligned(size_t size, size_t alignment)
{
    if (alignment <= 16)
        return malloc(size);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() {}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    // No heap serves more than half the address space; refuse before the C library is asked.
    if (size > (SIZE_MAX >> 1))
        return nullptr;
    void* block = MallocAligned(size == 0 ? 1 : size, alignment);
    if (block == nullptr)
        return nullptr;
    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = m_Bitmap.Register(block);
    }
    if (!registered)
    {
        free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
        size = 1; // realloc to 0 would free the block
    if (size > (SIZE_MAX >> 1))
        return nullptr;
    Mutex::AutoLock lock(m_Mutex);
    // The resize runs under the lock so the bitmap never names a block the C library gave back.
    // The old address is kept as a number: after a move it only names a bit in the bitmap.
    const uintptr_t oldAddress = reinterpret_cast<uintptr_t>(ptr);
    void* block = realloc(ptr, size);
    if (block == nullptr)
        return nullptr;
    if (alignment > 16 && (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) != 0)
    {
        void* aligned = MallocAligned(size, alignment);
        if (aligned == nullptr)
        {
            // The data now lives in the unaligned block; keep it owned rather than lose it.
            m_Bitmap.UnregisterAddress(oldAddress);
            m_Bitmap.Register(block);
            return nullptr;
        }
        std::memcpy(aligned, block, size);
        free(block);
        block = aligned;
    }
    if (reinterpret_cast<uintptr_t>(block) != oldAddress)
    {
        m_Bitmap.UnregisterAddress(oldAddress);
        if (!m_Bitmap.Register(block))
        {
            free(block);
            return nullptr;
        }
    }
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (!TryDeallocate(ptr))
        ReportForeignBlock("Runtime/Allocator/IphoneNewLabelAllocator", __LINE__);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Bitmap.Unregister(ptr))
            return false;
    }
    free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Bitmap.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetMallocSize(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Bitmap.Contains(ptr))
        return 0;
    return malloc_usable_size(const_cast<void*>(ptr));
}
