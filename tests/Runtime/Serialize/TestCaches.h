/*
 * Serves cached blocks from plain memory in place of real files. The reader hands out windows into
 * one byte vector, while the writer allocates blocks on demand and keeps them until it is
 * destroyed. In both, LockBlock raises a shared count and UnlockBlock lowers it, so a balanced
 * user leaves locked at 0.
 */
#pragma once
// Small in-memory cache reader and writer for the cursor tests: they record every lock and direct read
// so a test can see which blocks a cursor touched.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"

// Byte i of the pattern is (i * 7 + 3) & 0xFF: no two neighbours are equal.
inline std::vector<uint8_t> MakePattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The cast wraps at 256: index 36 gives 255 and index 37 gives 6. The pattern repeats every
    // 256 bytes, so a position wrong by a multiple of 256 reads the same values.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

class TestBlockReader : public CacheReaderBase
{
public:
    TestBlockReader(std::vector<uint8_t> data, size_t blockSize)
        : m_Data(std::move(data)), m_BlockSize(blockSize)
    {
    }

    // The range must lie within the data; the call is recorded before the copy.
    void ReadDirect(void* destination, size_t position, size_t size) override
    {
        directReads.push_back(std::make_pair(position, size));
        std::memcpy(destination, m_Data.data() + position, size);
    }
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        lockedBlocks.push_back(block);
        ++locked;
        const size_t base = block * m_BlockSize;
        // A block at or past the end gives a null range but still counts as locked. With 10 bytes
        // and blocks of 4, block 2 holds 2 bytes and block 3 is null.
        if (base >= m_Data.size())
        {
            *start = *end = nullptr;
            return locked;
        }
        *start = m_Data.data() + base;
        *end = *start + std::min(m_BlockSize, m_Data.size() - base);
        return locked;
    }
    void UnlockBlock(size_t) override { --locked; }
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "test.bytes"; }
    size_t GetFileLength() const override { return m_Data.size(); }

    std::vector<size_t> lockedBlocks;
    std::vector<std::pair<size_t, size_t>> directReads;
    int locked = 0;

private:
    std::vector<uint8_t> m_Data;
    size_t m_BlockSize;
};

// Keeps the written bytes in separately allocated blocks, so MemoryCacherReadBlocks can read them back.
class TestBlockWriter : public CacheWriterBase
{
public:
    explicit TestBlockWriter(size_t blockSize, bool refuseBlocks = false)
        : m_BlockSize(blockSize), m_RefuseBlocks(refuseBlocks)
    {
    }
    ~TestBlockWriter() override
    {
        // The label has to match the one used for the allocation in LockBlock.
        for (uint8_t* block : blocks)
            FreeWithLabel(block, kMemDefault);
    }

    bool SetFileLength(size_t length) override
    {
        fileLength = length;
        return true;
    }
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        ++locked;
        // A refused block still counts as locked, so the caller has to unlock it too.
        if (m_RefuseBlocks)
        {
            *start = *end = nullptr;
            return locked;
        }
        // Also creates skipped blocks, so the index stays valid. Growing the vector moves only the
        // pointers, and ranges handed out earlier remain usable. The 0xEE fill makes unwritten
        // bytes recognizable.
        while (blocks.size() <= block)
        {
            uint8_t* memory = static_cast<uint8_t*>(HALVO_MALLOC(kMemDefault, m_BlockSize));
            std::memset(memory, 0xEE, m_BlockSize);
            blocks.push_back(memory);
        }
        *start = blocks[block];
        *end = *start + m_BlockSize;
        return locked;
    }
    void UnlockBlock(size_t) override { --locked; }
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "test.writer"; }
    size_t GetFileLength() const override { return fileLength; }

    // The block must have been locked before. With blocks of 4, position 9 is byte 1 of block 2.
    uint8_t ByteAt(size_t position) const { return blocks[position / m_BlockSize][position % m_BlockSize]; }

    std::vector<uint8_t*> blocks;
    size_t fileLength = 0;
    int locked = 0;

private:
    size_t m_BlockSize;
    bool m_RefuseBlocks;
};
