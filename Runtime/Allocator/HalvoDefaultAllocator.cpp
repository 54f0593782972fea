#include "Runtime/Allocator/HalvoDefaultAllocator.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/AllocationMath.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline uint64_t& SizeWord(const void* ptr)
{
    return *reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 16);
}

inline uint16_t* IdWords(const void* ptr)
{
    return reinterpret_cast<uint16_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 4);
}

inline uint32_t& PaddingWord(const void* ptr)
{
    return *reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 20);
}

inline size_t PaddingFor(uintptr_t lowLevel, size_t alignment)
{
    return (0 - (lowLevel + 16)) & (alignment - 1);
}
} // namespace

template <class LLAlloc>
HalvoDefaultAllocator<LLAlloc>::HalvoDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> HalvoDefaultAllocator<LLAlloc>::~HalvoDefaultAllocator() {}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetRequestedSize(const void* ptr)
{
    return static_cast<size_t>(SizeWord(ptr) >> 1);
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::HasPaddingWord(const void* ptr)
{
    return (SizeWord(ptr) & 1) != 0;
}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetPadding(const void* ptr)
{
    return HasPaddingWord(ptr) ? PaddingWord(ptr) : 0;
}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetAlignment(const void* ptr)
{
    return size_t(1) << (IdWords(ptr)[1] & 0x1F);
}

template <class LLAlloc> int HalvoDefaultAllocator<LLAlloc>::GetHeaderAllocatorId(const void* ptr)
{
    return IdWords(ptr)[0];
}

template <class LLAlloc> uint16_t HalvoDefaultAllocator<LLAlloc>::GetHeaderMagic(const void* ptr)
{
    return IdWords(ptr)[1];
}

template <class LLAlloc>
void HalvoDefaultAllocator<LLAlloc>::WriteHeader(char* ptr, size_t size, size_t alignment, size_t padding)
{
    if (padding != 0)
        PaddingWord(ptr) = static_cast<uint32_t>(padding);
    SizeWord(ptr) = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
    *reinterpret_cast<uint32_t*>(ptr - 8) = 0;
    IdWords(ptr)[0] = static_cast<uint16_t>(m_AllocatorIdentifier);
    IdWords(ptr)[1] = static_cast<uint16_t>(kHeaderMagic | Log2OfPowerOfTwo(alignment));
    const uint32_t guard = kGuardWord;
    std::memcpy(ptr + size, &guard, sizeof(guard));
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::AddBitmapOverhead(size_t bytesBefore)
{
    m_BookKeepingMemoryUsage += m_Bitmap.GetNodeBytes();
    m_BookKeepingMemoryUsage -= bytesBefore;
}

template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::RegisterAllocationLocked(void* ptr, size_t size, size_t alignment)
{
    const size_t bytesBefore = m_Bitmap.GetNodeBytes();
    if (!m_Bitmap.Register(ptr))
        return false;
    AddBitmapOverhead(bytesBefore);
    UpdateAllocationStats(size, alignment + kBlockOverhead);
    return true;
}

template <class LLAlloc>
bool HalvoDefaultAllocator<LLAlloc>::UnregisterAllocationLocked(void* ptr, size_t size, size_t alignment)
{
    const size_t bytesBefore = m_Bitmap.GetNodeBytes();
    if (!m_Bitmap.Unregister(ptr))
        return false;
    AddBitmapOverhead(bytesBefore);
    UpdateFreeStats(size, alignment + kBlockOverhead);
    return true;
}

template <class LLAlloc> void* HalvoDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    alignment = NormalizeAlignment(alignment);
    // Sizes whose block arithmetic would wrap, or that the 63-bit size field cannot hold, are refused.
    if (alignment == 0 ||
        size > (SIZE_MAX >> 1) - alignment - kBlockOverhead - LowLevelAllocator::kHeaderSize)
        return nullptr;
    char* lowLevel = static_cast<char*>(LLAlloc::Malloc(size + alignment + kBlockOverhead));
    if (lowLevel == nullptr)
        return nullptr;
    const size_t padding = PaddingFor(reinterpret_cast<uintptr_t>(lowLevel), alignment);
    char* ptr = lowLevel + kFixedHeaderSize + padding;
    WriteHeader(ptr, size, alignment, padding);

    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterAllocationLocked(ptr, size, alignment);
    }
    if (!registered)
    {
        LLAlloc::Free(lowLevel);
        return nullptr;
    }
    return ptr;
}

template <class LLAlloc>
void* HalvoDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    alignment = NormalizeAlignment(alignment);
    if (alignment == 0 ||
        size > (SIZE_MAX >> 1) - alignment - kBlockOverhead - LowLevelAllocator::kHeaderSize)
        return nullptr;

    const size_t oldSize = GetRequestedSize(ptr);
    const size_t oldPadding = GetPadding(ptr);
    const size_t oldAlignment = GetAlignment(ptr);
    const size_t keptSize = oldSize < size ? oldSize : size;
    char* oldLowLevel = static_cast<char*>(ptr) - kFixedHeaderSize - oldPadding;
    // The kept data still sits at the old padding after the resize, so the block must reach that far
    // even when a smaller alignment needs less room.
    size_t lowLevelSize = size + alignment + kBlockOverhead;
    if (lowLevelSize < kFixedHeaderSize + oldPadding + keptSize)
        lowLevelSize = kFixedHeaderSize + oldPadding + keptSize;

    char* lowLevel;
    char* newPtr;
    size_t newPadding;
    {
        // The resize runs under the lock: until the bitmap says otherwise the old block stays owned,
        // and a failed resize leaves it exactly as it was.
        Mutex::AutoLock lock(m_Mutex);
        lowLevel = static_cast<char*>(LLAlloc::Realloc(oldLowLevel, lowLevelSize));
        if (lowLevel == nullptr)
            return nullptr;
        newPadding = PaddingFor(reinterpret_cast<uintptr_t>(lowLevel), alignment);
        newPtr = lowLevel + kFixedHeaderSize + newPadding;
        if (newPtr == ptr)
        {
            // Same address: only the statistics move.
            UpdateFreeStats(oldSize, oldAlignment + kBlockOverhead);
            UpdateAllocationStats(size, alignment + kBlockOverhead);
        }
        else if (!UnregisterAllocationLocked(ptr, oldSize, oldAlignment) ||
                 !RegisterAllocationLocked(newPtr, size, alignment))
        {
            // The bitmap cannot describe the new block (no memory for a node): the data is lost.
            LLAlloc::Free(lowLevel);
            return nullptr;
        }
    }
    if (newPadding != oldPadding)
        std::memmove(newPtr, lowLevel + kFixedHeaderSize + oldPadding, keptSize);
    WriteHeader(newPtr, size, alignment, newPadding);
    return newPtr;
}

template <class LLAlloc> void HalvoDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // A block that is not (or no longer) ours is left alone instead of corrupting the heap.
    if (!TryDeallocate(ptr))
        ReportForeignBlock("Runtime/Allocator/HalvoDefaultAllocator", __LINE__);
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    {
        Mutex::AutoLock lock(m_Mutex);
        // The header is read only once the bitmap has said the block is ours.
        const size_t bytesBefore = m_Bitmap.GetNodeBytes();
        if (!m_Bitmap.Unregister(ptr))
            return false;
        AddBitmapOverhead(bytesBefore);
        UpdateFreeStats(GetRequestedSize(ptr), GetAlignment(ptr) + kBlockOverhead);
    }
    LLAlloc::Free(static_cast<char*>(ptr) - kFixedHeaderSize - GetPadding(ptr));
    return true;
}

template <class LLAlloc> bool HalvoDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Bitmap.Contains(ptr);
}

template <class LLAlloc> size_t HalvoDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr)
{
    return GetRequestedSize(ptr);
}

template class HalvoDefaultAllocator<LowLevelAllocator>;
