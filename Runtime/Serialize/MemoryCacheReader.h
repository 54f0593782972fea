#pragma once
// A CacheReaderBase over a byte array owned by the caller, served in 256-byte blocks. The array must
// outlive the reader and must not change size while blocks are locked; the reader never writes to it.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum : size_t
    {
        kBlockSize = 256
    };

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0) {}
    ~MemoryCacheReader() override;

    void ReadDirect(void* destination, size_t position, size_t size) override;
    // A block at or past the data's end gives a null start and end.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetPathName() const override;
    size_t GetFileLength() const override { return m_Data.size(); }
    uint8_t* GetAddressOfMemory() override;
    const uint8_t* MappedBytes(size_t position, size_t size) override;

    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int m_LockCount;
};
