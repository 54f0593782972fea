/*
 * Supplies the runtime's memory in two ways: an arena that hands out bytes by moving a cursor
 * through a chain of blocks, and a heap allocator that makes a separate engine allocation for each
 * request. The arena starts its chain on first use, appends a block when the current one cannot
 * take a request, and gives memory back only when the whole chain is released. The heap allocator
 * keeps the raw address just before each result, so freeing depends on that word staying intact.
 * Two relaxed atomic counters are shared by the whole process.
 */
#include "Runtime/tesmir/TesmirMemory.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"

namespace tesmir
{
namespace
{
const char* const kTesmirMemoryFile = "Runtime/tesmir/TesmirMemory";
std::atomic<uint64_t> s_RequestedBytes(0);
std::atomic<uint64_t> s_AllocationCount(0);
// Three words of header; the data after them starts on 16 bytes.
const size_t kBlockSlack = sizeof(memory::ChainedAllocator::Block) + 15;
} // namespace

namespace memory
{
void* Allocator::AlignAddress(void* p, size_t align)
{
    return reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(p), align));
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t usable)
{
    void* raw = AllocateAlignedWithLabel(usable + kBlockSlack, 16, kMemAnimation,
                                         kAllocateOptionReturnNullIfOutOfMemory, kTesmirMemoryFile, 0);
    if (raw == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(raw);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block + 1), 16));
    block->size = static_cast<uint32_t>(usable);
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (m_Root == nullptr)
    {
        Block* first = NewBlock(m_BlockSize);
        if (first == nullptr)
            return nullptr;
        m_Root = m_Current = first;
        m_Cursor = first->data;
    }
    // The test counts align - 1 bytes of padding even if the cursor is already aligned: an empty
    // 64-byte block takes 64 bytes at align 1 but 49 at align 16.
    if (m_Cursor + size + align - 1 > m_Current->data + m_Current->size)
    {
        Block* block = NewBlock(size > m_BlockSize ? size : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        m_Current->next = block;
        m_Current = block;
        m_Cursor = block->data;
    }
    uint8_t* result = static_cast<uint8_t*>(AlignAddress(m_Cursor, align));
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t n)
{
    if (n == 0)
        return;
    Block* block = NewBlock(n);
    if (block == nullptr)
        return;
    if (m_Root == nullptr)
        m_Root = block;
    else
        m_Current->next = block;
    // Whatever was left in the previous block is given up, since Allocate looks only at the
    // current one.
    m_Current = block;
    m_Cursor = block->data;
}

void ChainedAllocator::Release()
{
    Block* block = m_Root;
    while (block != nullptr)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    m_Root = m_Current = nullptr;
    m_Cursor = nullptr;
}
} // namespace memory

void* HalvoTesmirAllocator::Allocate(size_t size, size_t align)
{
    // Counted before the request is made, so failed allocations are included.
    s_AllocationCount.fetch_add(1, std::memory_order_relaxed);
    const size_t word = sizeof(void*);
    // With 8-byte words, size 100 at align 16 asks for 123 bytes; the result lands at raw + 16 and
    // the raw address is kept at raw + 8.
    void* raw = AllocateAlignedWithLabel(size + align + word - 1, align, m_Label, kAllocateOptionNone,
                                         kTesmirMemoryFile, 0);
    if (raw == nullptr)
        return nullptr;
    uint8_t* result = static_cast<uint8_t*>(AlignAddress(static_cast<uint8_t*>(raw) + word, align));
    reinterpret_cast<void**>(result)[-1] = raw;
    return result;
}

void HalvoTesmirAllocator::Deallocate(void* p)
{
    if (p == nullptr)
    {
        FreeWithLabel(nullptr, m_Label);
        return;
    }
    FreeWithLabel(static_cast<void**>(p)[-1], m_Label);
}

void HalvoTesmirAllocator::CountAllocation(size_t bytes, size_t, size_t, const char*, const char*, int)
{
    s_RequestedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

uint64_t HalvoTesmirAllocator::GetRequestedBytes()
{
    return s_RequestedBytes.load(std::memory_order_relaxed);
}

uint64_t HalvoTesmirAllocator::GetAllocationCount()
{
    return s_AllocationCount.load(std::memory_order_relaxed);
}
} // namespace tesmir
