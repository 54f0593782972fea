#pragma once
// A CacheWriterBase that writes into a byte array owned by the caller, in 256-byte blocks; the array
// grows as blocks are locked and takes its final length from SetFileLength. The array must outlive the
// writer and must not be touched by others while the writer uses it.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum : size_t
    {
        kBlockSize = 256
    };

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0) {}
    ~MemoryCacheWriter() override;

    // False when the length is more than a byte array can hold.
    bool SetFileLength(size_t length) override;
    // A null start when the block would grow the array past what it can hold.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetPathName() const override;
    size_t GetFileLength() const override { return m_Data.size(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount;
};
