#pragma once
// Decoded web-stream data in 102,400-byte blocks, so it never moves while it grows: byte n lies in block
// n / kBlockSize at offset n % kBlockSize. Blocks (and the table of them) are allocated as data arrives,
// never from a size claimed by the container. One thread writes; any thread may read what was written
// before it was published (the file stream's processed size); the table itself is guarded inside.

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Mutex.h"

class FileStreamBlockTable
{
public:
    enum
    {
        kBlockSize = 102400,
    };

    // fileLabel: blocks and table in the "File" label, 16-byte aligned; else the engine's new[].
    // totalSize is only printed when the table cannot grow.
    FileStreamBlockTable(bool fileLabel, int64_t totalSize);
    ~FileStreamBlockTable();
    FileStreamBlockTable(const FileStreamBlockTable&) = delete;
    FileStreamBlockTable& operator=(const FileStreamBlockTable&) = delete;

    // Copies count bytes to the decoded position. False (printed on the console) when a block or the
    // table could not be allocated; nothing past the failure is written.
    bool Write(uint64_t position, const uint8_t* data, size_t count);
    // Copies written bytes out; false when part of the range lies in a block never written.
    bool Read(uint64_t position, uint8_t* out, size_t count) const;
    // Null when the block does not exist yet. The pointer stays valid while the table lives.
    const uint8_t* GetBlock(size_t index) const;
    size_t GetBlockCount() const;

private:
    uint8_t* AllocateBlock();
    bool Grow(size_t minimumCount);

    bool m_FileLabel;
    int64_t m_TotalSize;
    uint8_t** m_Blocks;
    size_t m_Count;
    size_t m_Capacity;
    mutable Mutex m_Mutex;
};
