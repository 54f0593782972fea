#pragma once
// A CacheWriterBase that keeps the written bytes in separately allocated 256-byte blocks, so a buffer
// reused for many small objects never moves or grows as one piece: declaring a shorter length frees the
// blocks past it. MemoryCacherReadBlocks reads the same blocks back (GetCacheBlocks, GetFileLength).
//
// Ownership: the writer owns its blocks and block list and frees them when destroyed. Block pointers
// stay valid until the block list shrinks below them. One thread at a time.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum : size_t
    {
        kBlockSize = 256,
    };

    // Blocks are allocated in blockLabel; the block list itself in "File".
    explicit BlockMemoryCacheWriter(MemoryLabel blockLabel);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps length / 256 + 1 blocks; false (nothing changed) when that many cannot be listed.
    bool SetFileLength(size_t length) override;
    bool ReservedQuery() override { return false; }
    // Grows the block list to at least block + 1 blocks; a null start when it cannot grow that far.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetPathName() const override;
    size_t GetFileLength() const override { return m_FileLength; }

    // Room for count block pointers.
    void ReserveBlockList(size_t count) { m_Blocks.reserve(count); }
    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    // Frees blocks from the end down to count, or allocates zeroed blocks up to it.
    bool ResizeBlocks(size_t count);

    size_t m_FileLength;
    int m_LockCount;
    MemoryLabel m_BlockLabel;
    dynamic_array<uint8_t*> m_Blocks;
};
