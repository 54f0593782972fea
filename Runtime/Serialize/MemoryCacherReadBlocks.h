#pragma once
// A reader over data held as consecutive memory blocks, each blockSize long except the last. The block
// array and the blocks stay the caller's and must outlive the reader; nothing is copied.

#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t fileLength, size_t blockSize);

    void ReadDirect(void* destination, size_t position, size_t size) override;
    // Blocks past the data give an empty range.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetPathName() const override;
    size_t GetFileLength() const override { return m_FileLength; }
    uint8_t* GetAddressOfMemory() override;

private:
    uint8_t** m_Blocks;
    size_t m_FileLength;
    size_t m_BlockSize;
};
