#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>
#include <pthread.h>

#include "Runtime/Allocator/AllocationMath.h"
#include "Runtime/Allocator/HeldPages.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RawMemoryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kStackAllocatorFile = "Runtime/Allocator/StackAllocator";

inline size_t HeaderSpace(size_t alignment)
{
    return AlignUp(StackAllocator::kHeaderSize, alignment);
}
} // namespace

namespace
{
// Every live stack, of every thread: a free on the wrong thread is recognised by its address.
pthread_mutex_t s_StackListMutex = PTHREAD_MUTEX_INITIALIZER;
StackAllocator* s_FirstStack = nullptr;
} // namespace

StackAllocator::StackAllocator(size_t stackSize, const char* name)
    : BaseAllocator(name), m_Block(nullptr), m_Size(0), m_LastAlloc(nullptr), m_TopEnd(nullptr),
      m_BlockEnd(nullptr), m_FreedBytes(0), m_PeakSizes(0), m_NextStack(nullptr), m_PreviousStack(nullptr)
{
    m_Block = LowLevelAllocator::Malloc(stackSize);
    // Without its block every request goes to the heap, and the stack reserves nothing.
    if (m_Block != nullptr)
        m_Size = stackSize;
    m_BlockEnd = m_Block != nullptr ? static_cast<char*>(m_Block) + m_Size : nullptr;
    m_TotalReservedBytes = m_Size;
    RefreshTopEnd();
    pthread_mutex_lock(&s_StackListMutex);
    m_NextStack = s_FirstStack;
    if (s_FirstStack != nullptr)
        s_FirstStack->m_PreviousStack = this;
    s_FirstStack = this;
    pthread_mutex_unlock(&s_StackListMutex);
}

StackAllocator::~StackAllocator()
{
    while (m_LastAlloc != nullptr)
        Deallocate(m_LastAlloc);
    pthread_mutex_lock(&s_StackListMutex);
    if (m_PreviousStack != nullptr)
        m_PreviousStack->m_NextStack = m_NextStack;
    else
        s_FirstStack = m_NextStack;
    if (m_NextStack != nullptr)
        m_NextStack->m_PreviousStack = m_PreviousStack;
    pthread_mutex_unlock(&s_StackListMutex);
    LowLevelAllocator::Free(m_Block);
}

void StackAllocator::RefreshTopEnd()
{
    if (m_LastAlloc == nullptr)
        m_TopEnd = static_cast<char*>(m_Block);
    else
        m_TopEnd = InBlock(m_LastAlloc) ? static_cast<char*>(m_LastAlloc) + GetSize(m_LastAlloc) : m_BlockEnd;
}

StackAllocator::ChainState StackAllocator::FindInChain(const void* ptr) const
{
    // Allocations inside the block lie below the ones above them, so the walk stops once it passes p.
    for (void* alloc = m_LastAlloc; alloc != nullptr; alloc = PreviousAlloc(alloc))
    {
        if (alloc == ptr)
            return IsFreed(alloc) ? kChainFreed : kChainLive;
        if (InBlock(alloc) && alloc < ptr)
            return kChainMissing;
    }
    return kChainMissing;
}

void StackAllocator::NoteAllocation(void* ptr)
{
    void* previous = PreviousAlloc(ptr);
    PrefixSizes(ptr) = (previous != nullptr ? PrefixSizes(previous) : 0) + GetSize(ptr);
    const size_t allocated = AllocatedBytes();
    if (allocated > m_PeakRequestedBytes)
    {
        m_PeakRequestedBytes = allocated;
        m_PeakSizes = allocated + m_FreedBytes;
    }
}

int StackAllocator::GetNumberOfAllocations()
{
    int count = 0;
    for (void* alloc = m_LastAlloc; alloc != nullptr; alloc = PreviousAlloc(alloc))
        count += IsFreed(alloc) ? 0 : 1;
    return count;
}

size_t StackAllocator::GetOverheadBytes()
{
    return static_cast<size_t>(GetNumberOfAllocations()) * kHeaderSize;
}

size_t StackAllocator::GetUsedBytesWithOverhead()
{
    return AllocatedBytes() + GetOverheadBytes();
}

StackAllocator* StackAllocator::FindStackHolding(const void* ptr)
{
    StackAllocator* found = nullptr;
    pthread_mutex_lock(&s_StackListMutex);
    for (StackAllocator* stack = s_FirstStack; stack != nullptr && found == nullptr; stack = stack->m_NextStack)
        if (stack->InBlock(ptr))
            found = stack;
    pthread_mutex_unlock(&s_StackListMutex);
    return found;
}

void* StackAllocator::OverflowRegionOf(const void* ptr)
{
    // The word before p names its region, which starts a power-of-two header space (32 or more) before
    // p. Whether that region really is a heap block is for the caller to ask the heap.
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return nullptr;
    // Read only where it cannot fault: the page may have held a heap block the system took back.
    uintptr_t region = 0;
    const char* word = static_cast<const char*>(ptr) - 8;
    switch (HeldPages::Query(word))
    {
    case HeldPages::kHeld:
        region = ReadWordBefore(ptr, 8);
        break;
    case HeldPages::kHeldBefore:
        if (!HeldPages::ReadSafely(word, &region, sizeof(region)))
            return nullptr;
        break;
    case HeldPages::kNeverHeld:
        return nullptr; // never an engine block
    }
    const uintptr_t space = reinterpret_cast<uintptr_t>(ptr) - region;
    if (region > reinterpret_cast<uintptr_t>(ptr) || space < kFastHeaderSpace || space > (uintptr_t(1) << 31) ||
        (space & (space - 1)) != 0)
        return nullptr;
    return reinterpret_cast<void*>(region);
}

char* StackAllocator::EndOfTop() const
{
    if (m_LastAlloc == nullptr)
        return static_cast<char*>(m_Block);
    return static_cast<char*>(m_LastAlloc) + GetSize(m_LastAlloc);
}

void* StackAllocator::AllocateInternal(size_t size, size_t alignment)
{
    alignment = NormalizeAlignment(alignment);
    if (alignment == 0)
        return nullptr;
    const size_t headerSpace = HeaderSpace(alignment);
    // A size whose region arithmetic would wrap (or that the 63-bit size field cannot hold) is refused.
    if (size > (SIZE_MAX >> 1) - headerSpace - alignment)
        return nullptr;
    const size_t total = AlignUp(size + headerSpace, alignment);

    char* blockStart = static_cast<char*>(m_Block);
    char* blockEnd = blockStart + m_Size;
    char* start = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(EndOfTop()), alignment));
    // While the top lives on the heap, everything does: the bump position is outside the block.
    const bool topInBlock = m_LastAlloc == nullptr || InBlock(m_LastAlloc);
    const bool fits = m_Block != nullptr && topInBlock && start >= blockStart && start < blockEnd &&
                      total < static_cast<size_t>(blockEnd - start);
    if (!fits)
    {
        start = static_cast<char*>(AllocateAlignedWithLabel(total, alignment, kMemTempOverflow,
                                                            kAllocateOptionNone, kStackAllocatorFile, 56));
        if (start == nullptr)
            return nullptr;
    }
    char* ptr = start + headerSpace;
    SizeWord(ptr) = static_cast<uint64_t>(size) << 1;
    PreviousAlloc(ptr) = m_LastAlloc;
    RegionStart(ptr) = start;
    m_LastAlloc = ptr;
    RefreshTopEnd();
    NoteAllocation(ptr);
    return ptr;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateInternal(size, alignment);
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (TryDeallocateFast(ptr))
        return;
    // Only a live allocation may be freed: a second free, or a stale pointer into the block, is refused.
    const ChainState state = ptr == m_LastAlloc ? kChainLive : FindInChain(ptr);
    if (state != kChainLive)
    {
        if (InBlock(ptr) || state == kChainFreed)
            ReportDoubleFree(kStackAllocatorFile, __LINE__);
        else
            ReportForeignBlock(kStackAllocatorFile, __LINE__);
        return;
    }
    if (!IsFreed(ptr))
    {
        SetFreedBytes(m_FreedBytes + GetSize(ptr));
        SizeWord(ptr) |= 1;
    }
    if (ptr != m_LastAlloc)
        return; // reclaimed once everything above it is gone

    // Release the top and every freed allocation right below it.
    while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
    {
        void* top = m_LastAlloc;
        SetFreedBytes(m_FreedBytes - GetSize(top));
        m_LastAlloc = PreviousAlloc(top);
        if (!InBlock(top))
            FreeWithLabel(RegionStart(top), kMemTempOverflow);
    }
    RefreshTopEnd();
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return AllocateInternal(size, alignment);
    alignment = NormalizeAlignment(alignment);
    if (alignment == 0)
        return nullptr;
    const size_t oldSize = GetSize(ptr);
    const size_t headerSpace = HeaderSpace(alignment);
    if (size > (SIZE_MAX >> 1) - headerSpace - alignment)
        return nullptr;
    const bool inBlock = InBlock(ptr);

    if (ptr == m_LastAlloc && inBlock && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0)
    {
        const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_Size;
        const uintptr_t endOfTop = AlignUp(reinterpret_cast<uintptr_t>(ptr) + oldSize, alignment);
        if (endOfTop <= blockEnd && size < blockEnd - endOfTop + oldSize)
        {
            const bool freed = IsFreed(ptr);
            SizeWord(ptr) = (static_cast<uint64_t>(size) << 1) | (freed ? 1 : 0);
            if (freed)
                SetFreedBytes(m_FreedBytes - oldSize + size);
            NoteAllocation(ptr);
            RefreshTopEnd();
            return ptr;
        }
    }

    if (inBlock)
    {
        void* newPtr = AllocateInternal(size, alignment);
        if (newPtr == nullptr)
            return nullptr;
        std::memcpy(newPtr, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
        return newPtr;
    }

    // The region lives on the heap: resize it and move the header along.
    char* oldRegion = static_cast<char*>(RegionStart(ptr));
    const size_t oldHeaderSpace = static_cast<size_t>(static_cast<char*>(ptr) - oldRegion);
    const size_t keptSize = oldSize < size ? oldSize : size;
    size_t regionSize = AlignUp(size + headerSpace, alignment);
    // The kept data sits at the old header space until it is moved.
    if (regionSize < oldHeaderSpace + keptSize)
        regionSize = oldHeaderSpace + keptSize;
    const uint64_t sizeWord = SizeWord(ptr);
    void* previous = PreviousAlloc(ptr);
    char* region = static_cast<char*>(ReallocateAlignedWithLabel(
        oldRegion, regionSize, alignment, kMemTempOverflow, kAllocateOptionNone, kStackAllocatorFile, 100));
    if (region == nullptr)
        return nullptr;
    char* newPtr = region + headerSpace;
    if (headerSpace != oldHeaderSpace)
        std::memmove(newPtr, region + oldHeaderSpace, keptSize);
    SizeWord(newPtr) = (static_cast<uint64_t>(size) << 1) | (sizeWord & 1);
    PreviousAlloc(newPtr) = previous;
    RegionStart(newPtr) = region;
    const bool wasTop = ptr == m_LastAlloc;
    if (wasTop)
        m_LastAlloc = newPtr;
    else if (newPtr != ptr)
        RelinkOverflowBlock(ptr, newPtr);
    // The running sums of the allocations above move by the change in size.
    const uint64_t delta = static_cast<uint64_t>(size) - static_cast<uint64_t>(oldSize);
    for (void* alloc = m_LastAlloc; alloc != nullptr && alloc != newPtr; alloc = PreviousAlloc(alloc))
        PrefixSizes(alloc) += delta;
    if ((sizeWord & 1) != 0)
        SetFreedBytes(m_FreedBytes - oldSize + size);
    NoteAllocation(newPtr);
    RefreshTopEnd();
    return newPtr;
}

void StackAllocator::RelinkOverflowBlock(void* oldPtr, void* newPtr)
{
    for (void* alloc = m_LastAlloc; alloc != nullptr && !InBlock(alloc); alloc = PreviousAlloc(alloc))
    {
        if (PreviousAlloc(alloc) == oldPtr)
        {
            PreviousAlloc(alloc) = newPtr;
            return;
        }
    }
    LogMessage("Allocation no found in temp allocation list", 0, kStackAllocatorFile, 225,
               kLogModeOutOfMemory);
}

bool StackAllocator::Contains(const void* ptr)
{
    if (m_LastAlloc == nullptr)
        return false;
    if (InBlock(ptr))
        return true;
    for (void* alloc = m_LastAlloc; alloc != nullptr && !InBlock(alloc); alloc = PreviousAlloc(alloc))
    {
        if (alloc == ptr)
            return true;
    }
    return false;
}

size_t StackAllocator::GetPtrSize(const void* ptr)
{
    return GetSize(ptr);
}
