#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationMath.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kStackAllocatorFile = "Runtime/Allocator/StackAllocator";

inline size_t HeaderSpace(size_t alignment)
{
    return AlignUp(StackAllocator::kHeaderSize, alignment);
}
} // namespace

uint64_t& StackAllocator::SizeWord(const void* ptr)
{
    return *reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 24);
}

void*& StackAllocator::PreviousAlloc(const void* ptr)
{
    return *reinterpret_cast<void**>(const_cast<char*>(static_cast<const char*>(ptr)) - 16);
}

void*& StackAllocator::RegionStart(const void* ptr)
{
    return *reinterpret_cast<void**>(const_cast<char*>(static_cast<const char*>(ptr)) - 8);
}

StackAllocator::StackAllocator(size_t stackSize, const char* name)
    : BaseAllocator(name), m_Block(nullptr), m_Size(0), m_LastAlloc(nullptr)
{
    m_Block = LowLevelAllocator::Malloc(stackSize);
    // Without its block every request goes to the heap, and the stack reserves nothing.
    if (m_Block != nullptr)
        m_Size = stackSize;
    m_TotalReservedBytes = m_Size;
}

StackAllocator::~StackAllocator()
{
    while (m_LastAlloc != nullptr)
        Deallocate(m_LastAlloc);
    LowLevelAllocator::Free(m_Block);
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
    UpdateAllocationStats(size, kHeaderSize);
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
    if (!IsFreed(ptr))
    {
        UpdateFreeStats(GetSize(ptr), kHeaderSize);
        SizeWord(ptr) |= 1;
    }
    if (ptr != m_LastAlloc)
        return; // reclaimed once everything above it is gone

    // Release the top and every freed allocation right below it.
    while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
    {
        void* top = m_LastAlloc;
        m_LastAlloc = PreviousAlloc(top);
        if (!InBlock(top))
            FreeWithLabel(RegionStart(top), kMemTempOverflow);
    }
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
            SizeWord(ptr) = (static_cast<uint64_t>(size) << 1) | (SizeWord(ptr) & 1);
            UpdateFreeStats(oldSize, kHeaderSize);
            UpdateAllocationStats(size, kHeaderSize);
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
    if (ptr == m_LastAlloc)
        m_LastAlloc = newPtr;
    else if (newPtr != ptr)
        RelinkOverflowBlock(ptr, newPtr);
    if ((sizeWord & 1) == 0)
    {
        UpdateFreeStats(oldSize, kHeaderSize);
        UpdateAllocationStats(size, kHeaderSize);
    }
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
