#pragma once
// The labelled memory manager. Every engine allocation names a MemoryLabel; the manager routes it
// to one of six allocators (see BaseAllocator.h): "ALLOC_TEMP_THREAD" (the calling thread's stack),
// "ALLOC_DEFAULT", "IOS new_delete" (global new/delete), "ALLOC_GAMEOBJECT", "ALLOC_GFX" and
// "ALLOC_PROFILER". The manager lives in static storage, is built on the first allocation of the
// process and is never destroyed.

#include <cstddef>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"

class BaseAllocator;

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // the call may answer null instead of reporting
};

enum
{
    kDefaultMemoryAlignment = 16,
    kMainThreadTempStackSize = 256 * 1024,
    kWorkerThreadTempStackSize = 128 * 1024,
};

// Alignment 16; never answers null for a non-zero size (out of memory is reported, then aborts).
// Size 0 answers null.
void* AllocateWithLabel(size_t size, MemoryLabel label, const char* file, int line);
void* AllocateAlignedWithLabel(size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                               int line);
void* ReallocateAlignedWithLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                 const char* file, int line);
// Frees through whichever allocator owns the block, whatever label is given; null is ignored.
void FreeWithLabel(void* ptr, MemoryLabel label);

#define HALVO_MALLOC(label, size) AllocateWithLabel((size), (label), __FILE__, __LINE__)
#define HALVO_MALLOC_ALIGNED(label, size, align)                                                             \
    AllocateAlignedWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define HALVO_REALLOC_ALIGNED(label, ptr, size, align)                                                       \
    ReallocateAlignedWithLabel((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define HALVO_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Objects placed in labelled memory: HALVO_NEW(Type, label)(args...), released with HALVO_DELETE.
#define HALVO_NEW(type, label) new (AllocateAlignedWithLabel(sizeof(type), alignof(type), (label), \
                                    kAllocateOptionNone, __FILE__, __LINE__)) type
template <class T> inline void HalvoDeleteWithLabel(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const volatile void*>(ptr)), label);
}
#define HALVO_DELETE(ptr, label) HalvoDeleteWithLabel((ptr), (label))

class MemoryManager;
// Builds the manager on first use; safe to call during static initialisation.
MemoryManager& GetMemoryManager();
