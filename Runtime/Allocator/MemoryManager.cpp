#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

#include "Runtime/Allocator/AllocationMath.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocatorCache.h"
#include "Runtime/Allocator/HeldPages.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef HalvoDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

const char* const kMemoryManagerFile = "Runtime/Allocator/MemoryManager";

// The manager and its six allocators, built in place: no heap exists while they are made.
struct MemoryManagerStorage
{
    alignas(MemoryManager) unsigned char manager[sizeof(MemoryManager)];
    alignas(TempAllocator) unsigned char temp[sizeof(TempAllocator)];
    alignas(DefaultAllocator) unsigned char defaults[4][sizeof(DefaultAllocator)];
    alignas(IphoneNewLabelAllocator) unsigned char newDelete[sizeof(IphoneNewLabelAllocator)];
};
MemoryManagerStorage s_Storage;
MemoryManager* s_MemoryManager = nullptr;

// Custom-label allocators, kept apart from the manager, in ascending label order. Registration is rare;
// the count lets the common paths skip the lock while the table is empty.
struct CustomLabelEntry
{
    MemoryLabel label;
    BaseAllocator* allocator;
};
enum
{
    kMaxCustomLabels = 64,
    kMaxReportedLabels = 32,
};
pthread_mutex_t s_CustomMutex = PTHREAD_MUTEX_INITIALIZER;
CustomLabelEntry s_CustomLabels[kMaxCustomLabels];
std::atomic<int> s_CustomLabelCount(0);
// Labels already reported as having no allocator, so a loop does not flood the log.
MemoryLabel s_ReportedLabels[kMaxReportedLabels];
int s_ReportedLabelCount = 0;

int CopyCustomLabels(CustomLabelEntry* entries)
{
    if (s_CustomLabelCount.load(std::memory_order_acquire) == 0)
        return 0;
    pthread_mutex_lock(&s_CustomMutex);
    const int count = s_CustomLabelCount.load(std::memory_order_relaxed);
    std::memcpy(entries, s_CustomLabels, sizeof(CustomLabelEntry) * count);
    pthread_mutex_unlock(&s_CustomMutex);
    return count;
}

// The out-of-memory report is built here, never on the heap that just failed.
char s_OutOfMemoryReport[MemoryManager::kOutOfMemoryReportSize];
pthread_mutex_t s_ReportMutex = PTHREAD_MUTEX_INITIALIZER;
thread_local bool t_ReportingOutOfMemory = false;

size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
{
    if (length + 1 >= capacity)
        return length;
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    if (written < 0)
        return length;
    length += static_cast<size_t>(written);
    return length < capacity ? length : capacity - 1;
}

#if defined(__SANITIZE_THREAD__)
#define HALVO_SANITIZER_HEAP 2
#elif defined(__SANITIZE_ADDRESS__)
#define HALVO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HALVO_SANITIZER_HEAP 2
#elif __has_feature(address_sanitizer)
#define HALVO_SANITIZER_HEAP 1
#endif
#endif

#ifdef HALVO_SANITIZER_HEAP
extern "C" int __sanitizer_get_ownership(const volatile void* ptr);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* ptr);
#endif

// Whether the two words before ptr (prev_size, size) can be the C library heap's header of a block in
// use, by the checks its free makes before it trusts them. A sanitizer's heap has headers of its own
// and answers the question itself.
bool LooksLikeCLibraryBlock(const void* ptr, const uint64_t header[2])
{
#ifdef HALVO_SANITIZER_HEAP
    (void)header;
#if HALVO_SANITIZER_HEAP == 2
    // ThreadSanitizer's ownership answer covers any address inside its regions; its size is only
    // known for a live block's start.
    return __sanitizer_get_allocated_size(ptr) != 0;
#else
    return __sanitizer_get_ownership(ptr) != 0;
#endif
#else
    const uintptr_t chunk = reinterpret_cast<uintptr_t>(ptr) - 16;
    const uint64_t size = header[1] & ~uint64_t(7);
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0 || size < 32 || (size & 15) != 0 ||
        size >= (uint64_t(1) << 47) || chunk + size < chunk)
        return false;
    if ((header[1] & 2) != 0)
    {
        // Mapped on its own: the mapping starts prev_size bytes before and spans whole pages.
        const uint64_t pageMask = static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) - 1;
        return header[0] <= chunk && (((chunk - header[0]) | (header[0] + size)) & pageMask) == 0;
    }
    // The next chunk must see this one in use.
    uint64_t nextSize = 0;
    if (!HeldPages::ReadSafely(reinterpret_cast<const void*>(chunk + size + 8), &nextSize, sizeof(nextSize)))
        return false;
    return (nextSize & 1) != 0 && (nextSize & ~uint64_t(7)) >= 16;
#endif
}
} // namespace

__thread StackAllocator* t_ThreadTempStack = nullptr;

MemoryManager& GetMemoryManager()
{
    if (s_MemoryManager == nullptr)
        s_MemoryManager = new (s_Storage.manager) MemoryManager();
    return *s_MemoryManager;
}

MemoryManager::MemoryManager() : m_TempAllocator(nullptr), m_NumAllocators(0)
{
    for (int i = 0; i < kMaxAllocators; ++i)
        m_Allocators[i] = nullptr;
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i] = nullptr;
        m_HeapMap[i] = nullptr;
    }

    m_TempAllocator = new (s_Storage.temp) TempAllocator("ALLOC_TEMP_THREAD");
    m_Allocators[m_NumAllocators++] = m_TempAllocator;

    BaseAllocator* defaultAllocator = new (s_Storage.defaults[0]) DefaultAllocator("ALLOC_DEFAULT");
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    for (int label = 0; label < kMemNamedLabelCount; ++label)
        m_AllocatorMap[label] = defaultAllocator;
    for (int label = kMemNamedLabelCount; label < kMemLabelCount; ++label)
        m_AllocatorMap[label] = m_TempAllocator;

    BaseAllocator* newDelete = new (s_Storage.newDelete) IphoneNewLabelAllocator("IOS new_delete");
    m_Allocators[m_NumAllocators++] = newDelete;
    m_AllocatorMap[kMemNewDelete] = newDelete;

    BaseAllocator* gameObject = new (s_Storage.defaults[1]) DefaultAllocator("ALLOC_GAMEOBJECT");
    BaseAllocator* gfx = new (s_Storage.defaults[2]) DefaultAllocator("ALLOC_GFX");
    BaseAllocator* profiler = new (s_Storage.defaults[3]) DefaultAllocator("ALLOC_PROFILER");
    m_Allocators[m_NumAllocators++] = gameObject;
    m_Allocators[m_NumAllocators++] = gfx;
    m_Allocators[m_NumAllocators++] = profiler;

    const MemoryLabel gfxLabels[] = {kMemDynamicGeometry, kMemVertexData,      kMemImmediateGeometry,
                                     kMemGeometry,        kMemBatchedGeometry, kMemTexture};
    for (MemoryLabel label : gfxLabels)
        m_AllocatorMap[label] = gfx;
    m_AllocatorMap[kMemBaseObject] = gameObject;
    m_AllocatorMap[kMemProfiler] = profiler;
    m_AllocatorMap[kMemMemoryProfiler] = profiler;
    m_AllocatorMap[kMemMemoryProfilerString] = profiler;

    // The four heaps keep per-thread caches of small blocks; every label they serve reaches them
    // directly, temporary labels included (for threads without a stack).
    DefaultAllocator* heaps[4] = {static_cast<DefaultAllocator*>(defaultAllocator),
                                  static_cast<DefaultAllocator*>(gameObject), static_cast<DefaultAllocator*>(gfx),
                                  static_cast<DefaultAllocator*>(profiler)};
    for (int i = 0; i < 4; ++i)
    {
        m_Heaps[i] = heaps[i];
        m_Heaps[i]->EnableThreadCache();
    }
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = label < kMemNamedLabelCount ? m_AllocatorMap[label] : defaultAllocator;
        for (DefaultAllocator* heap : heaps)
            if (allocator == heap)
                m_HeapMap[label] = heap;
    }
}

BaseAllocator* MemoryManager::GetAllocatorAt(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label)
{
    if (label >= 0 && label < kMemLabelCount)
    {
        BaseAllocator* allocator = m_AllocatorMap[label];
        if (allocator != m_TempAllocator)
            return allocator;
        // Temporary requests of a thread without a stack go to "ALLOC_DEFAULT".
        if (m_TempAllocator->GetReservedBytes() != 0)
            return allocator;
        return m_AllocatorMap[kMemDefault];
    }
    if (label < kMemFirstCustomLabel)
        return nullptr;
    CustomLabelEntry entries[kMaxCustomLabels];
    const int count = CopyCustomLabels(entries);
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].label == label)
            return entries[i].allocator;
    }
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorOrDefault(MemoryLabel label)
{
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr)
        return allocator;

    bool report = true;
    pthread_mutex_lock(&s_CustomMutex);
    for (int i = 0; i < s_ReportedLabelCount && report; ++i)
        report = s_ReportedLabels[i] != label;
    if (report && s_ReportedLabelCount < kMaxReportedLabels)
        s_ReportedLabels[s_ReportedLabelCount++] = label;
    pthread_mutex_unlock(&s_CustomMutex);
    if (report)
    {
        char text[160];
        snprintf(text, sizeof(text),
                 "No allocator is registered for memory label %d; ALLOC_DEFAULT serves it", label);
        LogMessage(text, 0, kMemoryManagerFile, __LINE__, kLogModeError);
    }
    return m_AllocatorMap[kMemDefault];
}

bool MemoryManager::RegisterCustomLabelAllocator(MemoryLabel label, BaseAllocator* allocator)
{
    if (label < kMemFirstCustomLabel || allocator == nullptr)
        return false;
    bool registered = false;
    pthread_mutex_lock(&s_CustomMutex);
    int count = s_CustomLabelCount.load(std::memory_order_relaxed);
    int index = 0;
    while (index < count && s_CustomLabels[index].label < label)
        ++index;
    if (index < count && s_CustomLabels[index].label == label)
    {
        s_CustomLabels[index].allocator = allocator;
        registered = true;
    }
    else if (count < kMaxCustomLabels)
    {
        std::memmove(&s_CustomLabels[index + 1], &s_CustomLabels[index],
                     sizeof(CustomLabelEntry) * (count - index));
        s_CustomLabels[index].label = label;
        s_CustomLabels[index].allocator = allocator;
        s_CustomLabelCount.store(count + 1, std::memory_order_release);
        registered = true;
    }
    pthread_mutex_unlock(&s_CustomMutex);
    return registered;
}

void MemoryManager::UnregisterCustomLabelAllocator(MemoryLabel label)
{
    pthread_mutex_lock(&s_CustomMutex);
    const int count = s_CustomLabelCount.load(std::memory_order_relaxed);
    for (int index = 0; index < count; ++index)
    {
        if (s_CustomLabels[index].label != label)
            continue;
        std::memmove(&s_CustomLabels[index], &s_CustomLabels[index + 1],
                     sizeof(CustomLabelEntry) * (count - index - 1));
        s_CustomLabelCount.store(count - 1, std::memory_order_release);
        break;
    }
    pthread_mutex_unlock(&s_CustomMutex);
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                              int line)
{
    // The common request: a small block of a heap, from the thread's cache (temporary labels of a thread
    // with a stack go to the stack).
    if (size - 1 < DefaultAllocator::kCacheMaxSize && alignment <= kDefaultMemoryAlignment && label >= 0 &&
        label < kMemLabelCount && m_HeapMap[label] != nullptr &&
        !(IsTemporaryMemoryLabel(label) && t_ThreadTempStack != nullptr))
    {
        if (void* ptr = m_HeapMap[label]->AllocateSmall(size))
            return ptr;
    }
    return AllocateSlow(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* MemoryManager::AllocateSlow(size_t size, size_t alignment, MemoryLabel label,
                                                            int options, const char* file, int line)
{
    if (size == 0)
        return nullptr;
    const size_t raised = NormalizeAlignment(alignment);
    void* ptr;
    StackAllocator* stack;
    // Temporary memory on a thread with a stack is the hot path: one thread-local read, no lock.
    if (IsTemporaryMemoryLabel(label) && (stack = m_TempAllocator->GetCurrentAllocator()) != nullptr &&
        stack->HasBlock())
        ptr = raised != 0 ? stack->StackAllocator::Allocate(size, raised) : nullptr;
    else if (raised == kDefaultMemoryAlignment && size <= DefaultAllocator::kCacheMaxSize && label >= 0 &&
             label < kMemLabelCount && m_HeapMap[label] != nullptr)
        ptr = m_HeapMap[label]->AllocateSmall(size);
    else
    {
        BaseAllocator* allocator = GetAllocatorOrDefault(label);
        ptr = raised != 0 ? allocator->Allocate(size, raised) : nullptr;
    }
    if (ptr != nullptr || (options & kAllocateOptionReturnNullIfOutOfMemory) != 0)
        return ptr;
    // Callers of a request that may not fail do not check for null: report, then end the process.
    ReportOutOfMemory(size, raised != 0 ? raised : alignment, label, line, file);
    std::abort();
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    // A small block of the label's heap that stays in its size class keeps its place without a lock.
    if (alignment <= kDefaultMemoryAlignment && label >= 0 && label < kMemLabelCount && m_HeapMap[label] != nullptr &&
        !(IsTemporaryMemoryLabel(label) && t_ThreadTempStack != nullptr) &&
        m_HeapMap[label]->TryReallocateSmallInPlace(ptr, size))
        return ptr;
    // The label's allocator tests that it owns the block and resizes it in one step (one lock).
    BaseAllocator* allocator = GetAllocatorOrDefault(label);
    const size_t raised = NormalizeAlignment(alignment);
    void* result = nullptr;
    const bool owned = raised != 0 ? allocator->TryReallocate(ptr, size, raised, result) : allocator->Contains(ptr);
    if (!owned)
    {
        allocator = FindAllocatorContaining(ptr);
        if (allocator == nullptr)
            return RefuseStaleBlock(ptr) ? nullptr : realloc(ptr, size);
        result = raised != 0 ? allocator->Reallocate(ptr, size, raised) : nullptr;
    }
    if (result != nullptr || (options & kAllocateOptionReturnNullIfOutOfMemory) != 0)
        return result;
    ReportOutOfMemory(size, raised != 0 ? raised : alignment, label, line, file);
    std::abort();
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    // The common case: a small block of the label's heap goes to the thread's cache without a lock.
    if (label >= 0 && label < kMemLabelCount && m_HeapMap[label] != nullptr &&
        !(IsTemporaryMemoryLabel(label) && t_ThreadTempStack != nullptr) && m_HeapMap[label]->TryDeallocateSmall(ptr))
        return;
    DeallocateSlow(ptr, label);
}

__attribute__((noinline)) void MemoryManager::DeallocateSlow(void* ptr, MemoryLabel label)
{
    StackAllocator* stack;
    if (IsTemporaryMemoryLabel(label) && (stack = t_ThreadTempStack) != nullptr &&
        stack->StackAllocator::Contains(ptr))
    {
        stack->StackAllocator::Deallocate(ptr);
        return;
    }
    DefaultAllocator* heap = label >= 0 && label < kMemLabelCount ? m_HeapMap[label] : nullptr;
    if (heap != nullptr && heap->TryDeallocateSmall(ptr))
        return;
    BaseAllocator* labelAllocator = GetAllocator(label);
    if (labelAllocator != nullptr && labelAllocator->TryDeallocate(ptr))
        return;
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator != nullptr && allocator != labelAllocator && allocator->TryDeallocate(ptr))
            return;
    }
    CustomLabelEntry entries[kMaxCustomLabels];
    const int count = CopyCustomLabels(entries);
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].allocator != labelAllocator && entries[i].allocator->TryDeallocate(ptr))
            return;
    }
    if (RefuseStaleBlock(ptr))
        return;
    // No allocator owns it and it never was ours: it came from the C library.
    free(ptr);
}

bool MemoryManager::RefuseStaleBlock(void* ptr)
{
    for (DefaultAllocator* heap : m_Heaps)
    {
        if (heap->IsFreedBlock(ptr))
        {
            heap->ReportDoubleFree(kMemoryManagerFile, __LINE__);
            return true;
        }
    }
    const char* const crossThreadText =
        "A temporary block must be freed on the thread that allocated it; the free is ignored";
    StackAllocator* own = t_ThreadTempStack;
    StackAllocator* holder = StackAllocator::FindStackHolding(ptr);
    if (holder != nullptr)
    {
        // The calling thread's own stack no longer holds it (freed before, or the stack is empty).
        if (holder == own)
            holder->ReportDoubleFree(kMemoryManagerFile, __LINE__);
        else
            LogMessage(crossThreadText, 0, kMemoryManagerFile, __LINE__, kLogModeError);
        return true;
    }
    // A stack allocation taken from the heap: its region is a live heap block that the calling thread's
    // stack does not hold (else it would have been freed above), so it is another thread's. No pointer
    // into a live heap block can be a C library block either.
    void* region = StackAllocator::OverflowRegionOf(ptr);
    BaseAllocator* overflowHeap = m_AllocatorMap[kMemTempOverflow];
    if (region != nullptr && overflowHeap->Contains(region))
    {
        LogMessage(crossThreadText, 0, kMemoryManagerFile, __LINE__, kLogModeError);
        return true;
    }
    // Its region was freed already: a second free of a popped heap allocation.
    if (region != nullptr && static_cast<DefaultAllocator*>(overflowHeap)->IsFreedBlock(region))
    {
        if (own != nullptr)
            own->ReportDoubleFree(kMemoryManagerFile, __LINE__);
        else
            m_TempAllocator->ReportDoubleFree(kMemoryManagerFile, __LINE__);
        return true;
    }
    // A page that never held an engine block: the C library's block.
    const char* before = static_cast<const char*>(ptr) - 16;
    if (HeldPages::Query(before) == HeldPages::kNeverHeld)
        return false;
    // Its page held engine blocks. Not mapped any more: the block went back to the system (a large block
    // is unmapped when freed). Mapped, but without the C library's header of a block in use: an engine
    // block whose header was overwritten once its memory was reused. Neither may reach the C library.
    uint64_t header[2];
    if (!HeldPages::ReadSafely(before, header, sizeof(header)) || !LooksLikeCLibraryBlock(ptr, header))
    {
        LogMessage("The memory manager cannot free a block that is no longer allocated; the free is ignored", 0,
                   kMemoryManagerFile, __LINE__, kLogModeError);
        return true;
    }
    return false;
}

BaseAllocator* MemoryManager::FindAllocatorContaining(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i] != nullptr && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    }
    CustomLabelEntry entries[kMaxCustomLabels];
    const int count = CopyCustomLabels(entries);
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].allocator->Contains(ptr))
            return entries[i].allocator;
    }
    return nullptr;
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    if (m_TempAllocator->GetReservedBytes() != 0)
        return;
    if (stackSize == 0)
    {
        LogMessage("A thread's temporary stack needs a size above 0", 0, kMemoryManagerFile, __LINE__,
                   kLogModeError);
        return;
    }
    StackAllocator* stack = new StackAllocator(stackSize, "ALLOC_TEMP_THREAD");
    if (!stack->HasBlock())
    {
        // Without a block the thread keeps routing temporary labels to "ALLOC_DEFAULT".
        delete stack;
        LogMessage("Could not reserve the thread's temporary stack", 0, kMemoryManagerFile, __LINE__,
                   kLogModeError);
        return;
    }
    StackAllocator* previous = m_TempAllocator->GetCurrentAllocator();
    m_TempAllocator->SetCurrentAllocator(stack);
    t_ThreadTempStack = stack;
    DefaultAllocator::OpenThreadCaches();
    delete previous;
}

void MemoryManager::ThreadCleanup()
{
    StackAllocator* stack = m_TempAllocator->GetCurrentAllocator();
    m_TempAllocator->SetCurrentAllocator(nullptr);
    t_ThreadTempStack = nullptr;
    delete stack;
    // The thread's cached blocks go back now; what it frees after this takes the locked path.
    DefaultAllocator::CloseThreadCaches();
}

size_t MemoryManager::AppendMemoryOverview(char* buffer, size_t capacity, size_t length)
{
    length = AppendFormat(buffer, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator == nullptr)
            continue;
        length =
            AppendFormat(buffer, capacity, length, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                         allocator->GetName(), allocator->GetAllocatedBytes(),
                         allocator->GetPeakAllocatedBytes(), allocator->GetReservedBytes());
    }
    return length;
}

void MemoryManager::AppendMemoryOverview(std::string& text)
{
    char buffer[kMaxAllocators * 192 + 64];
    const size_t length = AppendMemoryOverview(buffer, sizeof(buffer), 0);
    text.append(buffer, length);
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line,
                                      const char* file)
{
    // A failure while the report is printed must not report again (the caller then ends the process).
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    pthread_mutex_lock(&s_ReportMutex);

    char* text = s_OutOfMemoryReport;
    const size_t capacity = sizeof(s_OutOfMemoryReport);
    size_t length = 0;
    text[0] = '\0';
    length = AppendFormat(text, capacity, length, "Could not allocate memory: System out of memory!\n");
    length =
        AppendFormat(text, capacity, length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n",
                     size, static_cast<int>(alignment), GetMemoryLabelName(label));
    length = AppendFormat(text, capacity, length, "Allocation happend at: Line:%d in %s\n", line,
                          file != nullptr ? file : "");
    length = AppendMemoryOverview(text, capacity, length);

    ConsolePrintf("%s", text);
    LogMessage(text, 0, kMemoryManagerFile, 656, kLogModeOutOfMemory, 0, 0);

    pthread_mutex_unlock(&s_ReportMutex);
    t_ReportingOutOfMemory = false;
}

void* AllocateAlignedWithLabelSlow(size_t size, size_t alignment, MemoryLabel label, int options,
                                   const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocateAlignedWithLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                 const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeWithLabelSlow(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

// Global new and delete go through the manager under "NewDelete". Defined beside the manager so the
// linker always takes them from this library.
namespace
{
std::atomic<GlobalNewObserver> s_GlobalNewObserver{nullptr};

inline void* NewWithLabel(size_t size, size_t alignment, int options, const char* file)
{
    if (GlobalNewObserver observer = s_GlobalNewObserver.load(std::memory_order_relaxed))
        observer(size);
    return GetMemoryManager().Allocate(size == 0 ? 4 : size, alignment, kMemNewDelete, options, file, 0);
}
} // namespace

void SetGlobalNewObserver(GlobalNewObserver observer)
{
    s_GlobalNewObserver.store(observer, std::memory_order_relaxed);
}

void* operator new(size_t size)
{
    return NewWithLabel(size, kDefaultMemoryAlignment, kAllocateOptionNone, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewWithLabel(size, kDefaultMemoryAlignment, kAllocateOptionNone, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, kDefaultMemoryAlignment, kAllocateOptionReturnNullIfOutOfMemory,
                        "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, kDefaultMemoryAlignment, kAllocateOptionReturnNullIfOutOfMemory,
                        "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return NewWithLabel(size, static_cast<size_t>(alignment), kAllocateOptionNone, "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewWithLabel(size, static_cast<size_t>(alignment), kAllocateOptionNone, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, static_cast<size_t>(alignment), kAllocateOptionReturnNullIfOutOfMemory,
                        "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, static_cast<size_t>(alignment), kAllocateOptionReturnNullIfOutOfMemory,
                        "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete(void* ptr, size_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, size_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete(void* ptr, std::align_val_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(ptr, kMemNewDelete);
}
