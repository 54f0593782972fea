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
#include "Runtime/Allocator/StackAllocator.h"

class BaseAllocator;
template <class LLAlloc> class HalvoDefaultAllocator;
class LowLevelAllocator;

// The calling thread's temporary stack as the memory manager gave it (null before ThreadInitialize):
// temporary requests bump and pop it inline.
extern __thread StackAllocator* t_ThreadTempStack;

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

void* AllocateAlignedWithLabelSlow(size_t size, size_t alignment, MemoryLabel label, int options,
                                   const char* file, int line);
void FreeWithLabelSlow(void* ptr, MemoryLabel label);

// Alignment 16; never answers null for a non-zero size (out of memory is reported, then aborts).
// Size 0 answers null.
inline void* AllocateWithLabel(size_t size, MemoryLabel label, const char* file, int line)
{
    StackAllocator* stack;
    if (IsTemporaryMemoryLabel(label) && (stack = t_ThreadTempStack) != nullptr)
    {
        if (void* ptr = stack->TryAllocateFast(size))
            return ptr;
    }
    return AllocateAlignedWithLabelSlow(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, file, line);
}

inline void* AllocateAlignedWithLabel(size_t size, size_t alignment, MemoryLabel label, int options,
                                      const char* file, int line)
{
    StackAllocator* stack;
    if (alignment <= kDefaultMemoryAlignment && IsTemporaryMemoryLabel(label) &&
        (stack = t_ThreadTempStack) != nullptr)
    {
        if (void* ptr = stack->TryAllocateFast(size))
            return ptr;
    }
    return AllocateAlignedWithLabelSlow(size, alignment, label, options, file, line);
}

void* ReallocateAlignedWithLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                 const char* file, int line);

// Frees through whichever allocator owns the block, whatever label is given; null is ignored. A block
// that was already freed, or a temporary block of another thread, is refused with an error.
inline void FreeWithLabel(void* ptr, MemoryLabel label)
{
    // Null first: an empty stack's top is null too.
    if (ptr == nullptr)
        return;
    StackAllocator* stack;
    if (IsTemporaryMemoryLabel(label) && (stack = t_ThreadTempStack) != nullptr && stack->TryDeallocateFast(ptr))
        return;
    FreeWithLabelSlow(ptr, label);
}

#define HALVO_MALLOC(label, size) AllocateWithLabel((size), (label), __FILE__, __LINE__)
#define HALVO_MALLOC_ALIGNED(label, size, align)                                                             \
    AllocateAlignedWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define HALVO_REALLOC_ALIGNED(label, ptr, size, align)                                                       \
    ReallocateAlignedWithLabel((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define HALVO_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Objects placed in labelled memory: HALVO_NEW(Type, label)(args...), released with HALVO_DELETE.
#define HALVO_NEW(type, label)                                                                               \
    new (AllocateAlignedWithLabel(sizeof(type), alignof(type), (label), kAllocateOptionNone, __FILE__,       \
                                  __LINE__)) type
template <class T> inline void HalvoDeleteWithLabel(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const volatile void*>(ptr)), label);
}
#define HALVO_DELETE(ptr, label) HalvoDeleteWithLabel((ptr), (label))

class StackAllocator;
template <class T> class TLSAllocator;

// Tests and benchmarks count with it: called with the size of every request of global new, on the thread
// that makes it, before the request is served. Null (the default) calls nothing; the observer must not
// use global new itself.
typedef void (*GlobalNewObserver)(size_t size);
void SetGlobalNewObserver(GlobalNewObserver observer);

// Routes labelled requests to the allocators and reports failures. One instance per process, built in
// static storage by GetMemoryManager; any thread may call it. Temporary labels are served from the
// calling thread's stack (after ThreadInitialize), whose blocks must be freed on that thread.
class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kOutOfMemoryReportSize = 30720,
    };

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Size 0 answers null. A failure without kAllocateOptionReturnNullIfOutOfMemory is reported
    // (console, overview, log) and ends the process.
    void* Allocate(size_t size, size_t alignment, MemoryLabel label, int options = kAllocateOptionNone,
                   const char* file = "", int line = 0);
    // A null block allocates; size 0 frees the block and answers null.
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label,
                     int options = kAllocateOptionNone, const char* file = "", int line = 0);
    void Deallocate(void* ptr, MemoryLabel label);

    // Null for label 155 and for a custom label without a registered allocator.
    BaseAllocator* GetAllocator(MemoryLabel label);
    BaseAllocator* FindAllocatorContaining(const void* ptr);

    // Gives the calling thread its temporary stack (no effect when it has one already).
    void ThreadInitialize(size_t stackSize);
    // Frees the calling thread's temporary stack and every block still on it.
    void ThreadCleanup();

    void AppendMemoryOverview(std::string& text);
    void ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);

    // Custom labels (156 and above) are served by the allocator registered for them; the allocator must
    // outlive its registration. Answers false for a label outside the custom range, a null allocator or a
    // full table. Registering an already registered label replaces its allocator.
    bool RegisterCustomLabelAllocator(MemoryLabel label, BaseAllocator* allocator);
    void UnregisterCustomLabelAllocator(MemoryLabel label);

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const;
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }

private:
    friend MemoryManager& GetMemoryManager();
    // Only GetMemoryManager builds the manager: its allocators live in one static buffer.
    MemoryManager();

    void* AllocateSlow(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line);
    void DeallocateSlow(void* ptr, MemoryLabel label);
    // Label 155 and unregistered custom labels fall back to "ALLOC_DEFAULT" after an error.
    BaseAllocator* GetAllocatorOrDefault(MemoryLabel label);
    size_t AppendMemoryOverview(char* buffer, size_t capacity, size_t length);
    // A block no allocator owns: true (after an error) when it was ours and is already free, or is a
    // temporary block of another thread's stack; false for a foreign block (the C library's).
    bool RefuseStaleBlock(void* ptr);

    TLSAllocator<StackAllocator>* m_TempAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
    // The default heap behind each label when it has a thread cache (temporary labels: "ALLOC_DEFAULT",
    // for threads without a stack).
    HalvoDefaultAllocator<LowLevelAllocator>* m_HeapMap[kMemLabelCount];
    HalvoDefaultAllocator<LowLevelAllocator>* m_Heaps[4];
};

// Builds the manager on first use; safe to call during static initialisation (no lock: the first call
// happens before a second thread exists).
MemoryManager& GetMemoryManager();
