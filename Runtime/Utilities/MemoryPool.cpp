/*
 * Hands out fixed-size blocks from a singly linked free list whose links are stored inside the
 * free blocks themselves. Allocate pops the head and calls AllocNewBubble only when the list is
 * empty; Deallocate pushes the block back, so the block freed last is reused first. Single bubbles
 * are not returned: DeleteAllBubbles frees them together, and the pool can grow afresh afterwards.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kPoolSource = "Runtime/Utilities/MemoryPool";
const uint32_t kMinBlockSize = 4;

// Free blocks need not be pointer-aligned (12-byte blocks), so the link is copied, never dereferenced.
void* NextFree(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize < static_cast<int>(kMinBlockSize) ? kMinBlockSize
                                                              : static_cast<uint32_t>(blockSize)),
      m_BubbleSize(bubbleSize), m_BlocksPerBubble(0), m_Bubbles(label), m_HeadOfFreeList(nullptr),
      m_MayGrow(true), m_Label(label), m_BlockStride(0)
{
    // A free block must have room for a pointer: with 8-byte pointers, block size 4 gives a stride
    // of 8, while 12 stays 12.
    m_BlockStride = m_BlockSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : m_BlockSize;
    // A bubble holds at least one block, or growing would never yield one.
    if (m_BubbleSize < static_cast<int>(m_BlockStride))
        m_BubbleSize = static_cast<int>(m_BlockStride);
    // The division rounds down: a bubble of 100 bytes with stride 12 holds 8 blocks and leaves 4
    // bytes unused.
    m_BlocksPerBubble = m_BubbleSize / static_cast<int>(m_BlockStride);
}

MemoryPool::~MemoryPool()
{
    DeleteAllBubbles();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        LogMessageString(
            FormatString("requested larger amount than block size! requested: %zu, blocksize: %u", size,
                         m_BlockSize),
            0, kPoolSource, 124, kLogModeError);
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    // Still empty when the pool may not grow or the bubble could not be allocated.
    if (m_HeadOfFreeList == nullptr)
        return nullptr;

    void* block = m_HeadOfFreeList;
    m_HeadOfFreeList = NextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the first bytes of the block, so its contents are lost from here on.
    SetNextFree(block, m_HeadOfFreeList);
    m_HeadOfFreeList = block;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_MayGrow)
        return;
    char* bubble = static_cast<char*>(AllocateAlignedWithLabel(static_cast<size_t>(m_BubbleSize), 16, m_Label,
                                                               kAllocateOptionNone, kPoolSource, 82));
    if (bubble == nullptr)
    {
        LogMessage("out of memory!", 0, kPoolSource, 105, kLogModeError);
        return;
    }
    m_Bubbles.push_back(bubble);

    // Links the blocks in address order, so a new bubble is handed out from its start.
    for (int i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNextFree(bubble + static_cast<size_t>(i) * m_BlockStride,
                    bubble + static_cast<size_t>(i + 1) * m_BlockStride);
    SetNextFree(bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockStride, m_HeadOfFreeList);
    m_HeadOfFreeList = bubble;
}

void MemoryPool::DeleteAllBubbles()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    // The old head points into freed memory; null makes the next Allocate ask for a new bubble.
    m_HeadOfFreeList = nullptr;
}
