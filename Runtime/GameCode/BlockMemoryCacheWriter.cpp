/*
 * Stores a file in memory as a list of separately allocated blocks. SetFileLength and LockBlock
 * both size the list through ResizeBlocks. Growing never moves existing blocks, so a pointer from
 * LockBlock holds until a shrink or the destructor frees its block.
 */
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"

#include <cstring>

namespace
{
const size_t kMaxBlockCount = dynamic_array<uint8_t*>::kCapacityMask;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel blockLabel)
    : m_FileLength(0), m_LockCount(0), m_BlockLabel(blockLabel), m_Blocks(kMemFile)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

bool BlockMemoryCacheWriter::SetFileLength(size_t length)
{
    // One block more than the whole blocks in length: length 0 gives one block, and exactly two
    // blocks' worth gives three.
    const size_t count = length / kBlockSize + 1;
    if (length / kBlockSize >= kMaxBlockCount)
        return false;
    m_FileLength = length;
    return ResizeBlocks(count);
}

int BlockMemoryCacheWriter::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    *start = nullptr;
    *end = nullptr;
    // Counted even when the lock fails and both pointers stay null, so every LockBlock call pairs
    // with one UnlockBlock.
    ++m_LockCount;
    if (block >= kMaxBlockCount)
        return m_LockCount;
    // Locking past the end adds blocks but leaves m_FileLength unchanged.
    if (block >= m_Blocks.size() && !ResizeBlocks(block + 1))
        return m_LockCount;
    *start = m_Blocks[block];
    *end = *start + kBlockSize;
    return m_LockCount;
}

void BlockMemoryCacheWriter::UnlockBlock(size_t)
{
    --m_LockCount;
}

std::string BlockMemoryCacheWriter::GetPathName() const
{
    return "MemoryStream";
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    if (count > kMaxBlockCount)
        return false;
    while (m_Blocks.size() > count)
    {
        FreeWithLabel(m_Blocks.back(), m_BlockLabel);
        m_Blocks.pop_back();
    }
    if (m_Blocks.size() == count)
        return true;
    if (count > m_Blocks.capacity())
    {
        // Doubling keeps repeated one-block growth cheap: from capacity 8, a need for 9 reserves
        // 16, while a need for 40 reserves 40.
        size_t grown = static_cast<size_t>(m_Blocks.capacity()) * 2;
        if (grown < count)
            grown = count;
        if (grown > kMaxBlockCount)
            grown = kMaxBlockCount;
        m_Blocks.reserve(grown);
    }
    while (m_Blocks.size() < count)
    {
        uint8_t* block = static_cast<uint8_t*>(AllocateAlignedWithLabel(
            kBlockSize, 16, m_BlockLabel, kAllocateOptionNone, "Runtime/Serialize/FileCache", 192));
        // Zeroed, so bytes a write skips never carry old memory.
        std::memset(block, 0, kBlockSize);
        m_Blocks.push_back(block);
    }
    return true;
}
