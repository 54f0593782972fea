#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>

// Placeholder routing straight to the C library until the allocators land.
void* AllocateWithLabel(size_t size, MemoryLabel label, const char* file, int line)
{
    return AllocateAlignedWithLabel(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, file, line);
}

void* AllocateAlignedWithLabel(size_t size, size_t alignment, MemoryLabel, int, const char*, int)
{
    if (size == 0)
        return nullptr;
    void* p = nullptr;
    if (alignment < 16)
        alignment = 16;
    if (posix_memalign(&p, alignment, size) != 0)
        return nullptr;
    return p;
}

void* ReallocateAlignedWithLabel(void* ptr, size_t size, size_t, MemoryLabel, int, const char*, int)
{
    return realloc(ptr, size);
}

void FreeWithLabel(void* ptr, MemoryLabel)
{
    free(ptr);
}
