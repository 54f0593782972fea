/*
 * Recycles fixed-size blocks among all streams and limits how many each stream holds at once.
 * AcquireBlock counts the block against its stream, then takes a pooled one or allocates;
 * ReleaseBlock undoes the count and keeps the block if there is room. Recycled blocks still hold
 * old bytes, so users must track how much they filled.
 */
#include "PlatformDependent/CommonWebPlugin/WebStreamBlockPool.h"

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct BlockPool
{
    ~BlockPool()
    {
        for (size_t i = 0; i < count; ++i)
            FreeWithLabel(blocks[i], kMemFile);
        count = 0;
    }

    Mutex mutex;
    uint8_t* blocks[WebStreamBlockPool::kMaxPooled] = {};
    size_t count = 0;
};

BlockPool& GetPool()
{
    static BlockPool pool;
    return pool;
}
} // namespace

uint8_t* WebStreamBlockPool::AcquireBlock(HalvoWebStream& stream)
{
    // Adding before testing means two threads cannot both take the last place; the one over the
    // limit takes its count back and waits.
    while (stream.AdjustBlocksInFlight(1) > kMaxInFlight)
    {
        stream.AdjustBlocksInFlight(-1);
        // A failed stream's worker stops taking blocks, so waiting for a place might never end.
        if (stream.IsFailed())
            return nullptr;
        Thread::Sleep(0.05);
    }
    BlockPool& pool = GetPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (pool.count > 0)
            return pool.blocks[--pool.count];
    }
    return static_cast<uint8_t*>(AllocateAlignedWithLabel(kBlockSize, kDefaultMemoryAlignment, kMemFile,
                                                          kAllocateOptionNone, __FILE__, __LINE__));
}

void WebStreamBlockPool::ReleaseBlock(HalvoWebStream& stream, uint8_t* block)
{
    stream.AdjustBlocksInFlight(-1);
    BlockPool& pool = GetPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (pool.count < kMaxPooled)
        {
            pool.blocks[pool.count++] = block;
            return;
        }
    }
    // The pool is full, so the block is freed, outside the lock.
    FreeWithLabel(block, kMemFile);
}

size_t WebStreamBlockPool::GetPooledCount()
{
    BlockPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    return pool.count;
}

void WebStreamBlockPool::Clear()
{
    BlockPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    // Frees only idle blocks; those held by streams return later through ReleaseBlock.
    for (size_t i = 0; i < pool.count; ++i)
        FreeWithLabel(pool.blocks[i], kMemFile);
    pool.count = 0;
}
