#pragma once
// A fixed-size block allocator that grows in large chunks ("bubbles") and frees them only all together.
// No lock: each pool is used by one thread at a time. Blocks stay valid until DeleteAllBubbles or the
// pool's destruction.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/dynamic_array.h"

class MemoryPool
{
public:
    // threadCheck and name are accepted for the callers' sake and not used. Block sizes below 4 become 4.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemoryLabel label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null (after logging) for a size above the block size, or when no bubble can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // The block must come from this pool; null is ignored.
    void Deallocate(void* block);
    void DeleteAllBubbles();

    // A pool that may not grow answers null once its bubbles are used up.
    void SetMayGrow(bool mayGrow) { m_MayGrow = mayGrow; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }

private:
    void AllocNewBubble();

    uint32_t m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_HeadOfFreeList;
    bool m_MayGrow;
    MemoryLabel m_Label;
    // Distance between blocks: the block size, but never less than the free-list link.
    uint32_t m_BlockStride;
};
