/*
 * Keeps a byte stream in fixed-size heap blocks reached through a growing array of pointers. Write
 * adds the blocks a position needs and copies the bytes in; Read walks the same blocks through
 * GetBlock. Growing replaces only the pointer array, so a block keeps its address until the
 * destructor. The mutex covers the array and its count, not the bytes inside the blocks, so
 * readers must keep to ranges the writer has already announced.
 */
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

FileStreamBlockTable::FileStreamBlockTable(bool fileLabel, int64_t totalSize)
    : m_FileLabel(fileLabel), m_TotalSize(totalSize), m_Blocks(nullptr), m_Count(0), m_Capacity(0)
{
}

FileStreamBlockTable::~FileStreamBlockTable()
{
    for (size_t i = 0; i < m_Count; ++i)
    {
        // m_FileLabel is fixed at construction, so each pointer goes back to the allocator it came
        // from.
        if (m_FileLabel)
            FreeWithLabel(m_Blocks[i], kMemFile);
        else
            delete[] m_Blocks[i];
    }
    if (m_FileLabel)
        FreeWithLabel(m_Blocks, kMemFile);
    else
        delete[] m_Blocks;
}

uint8_t* FileStreamBlockTable::AllocateBlock()
{
    uint8_t* block;
    if (m_FileLabel)
        block = static_cast<uint8_t*>(AllocateAlignedWithLabel(kBlockSize, kDefaultMemoryAlignment, kMemFile,
                                                               kAllocateOptionReturnNullIfOutOfMemory,
                                                               __FILE__, __LINE__));
    else
        block = new (std::nothrow) uint8_t[kBlockSize];
    if (block == nullptr)
        ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
    return block;
}

bool FileStreamBlockTable::Grow(size_t minimumCount)
{
    // Doubling keeps regrowth rare: 0 gives 4, then 8, then 16. A far first write overrides it:
    // index 9 asks for 10 slots, so the array gets 10 rather than 4.
    size_t capacity = m_Capacity == 0 ? 4 : m_Capacity * 2;
    if (capacity < minimumCount)
        capacity = minimumCount;
    uint8_t** blocks;
    if (m_FileLabel)
        blocks = static_cast<uint8_t**>(
            AllocateAlignedWithLabel(capacity * sizeof(uint8_t*), kDefaultMemoryAlignment, kMemFile,
                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    else
        blocks = new (std::nothrow) uint8_t*[capacity];
    if (blocks == nullptr)
    {
        ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(m_TotalSize));
        return false;
    }
    if (m_Count > 0)
        std::memcpy(blocks, m_Blocks, m_Count * sizeof(uint8_t*));
    // The copy above needs no lock because only the writer changes the array. The swap does:
    // GetBlock could otherwise index the old array after it is freed.
    Mutex::AutoLock lock(m_Mutex);
    if (m_FileLabel)
        FreeWithLabel(m_Blocks, kMemFile);
    else
        delete[] m_Blocks;
    m_Blocks = blocks;
    m_Capacity = capacity;
    return true;
}

bool FileStreamBlockTable::Write(uint64_t position, const uint8_t* data, size_t count)
{
    while (count > 0)
    {
        // Position 204,700 with 300 bytes: block 1 at offset 102,300 takes 100 bytes, then block 2
        // at offset 0 takes the other 200.
        const size_t index = static_cast<size_t>(position / kBlockSize);
        const size_t offset = static_cast<size_t>(position % kBlockSize);
        // Only the writer changes the table, so it may read m_Count without the lock.
        while (m_Count <= index)
        {
            if (m_Count == m_Capacity && !Grow(index + 1))
                return false;
            uint8_t* block = AllocateBlock();
            if (block == nullptr)
                return false;
            // Pointer and count change in one locked step, so GetBlock never accepts an index
            // whose pointer is not yet set.
            Mutex::AutoLock lock(m_Mutex);
            m_Blocks[m_Count++] = block;
        }
        const size_t piece = count < kBlockSize - offset ? count : kBlockSize - offset;
        std::memcpy(m_Blocks[index] + offset, data, piece);
        data += piece;
        count -= piece;
        position += piece;
    }
    return true;
}

bool FileStreamBlockTable::Read(uint64_t position, uint8_t* out, size_t count) const
{
    while (count > 0)
    {
        const uint8_t* block = GetBlock(static_cast<size_t>(position / kBlockSize));
        // Pieces from earlier blocks are already in out when this fails.
        if (block == nullptr)
            return false;
        const size_t offset = static_cast<size_t>(position % kBlockSize);
        const size_t piece = count < kBlockSize - offset ? count : kBlockSize - offset;
        std::memcpy(out, block + offset, piece);
        out += piece;
        count -= piece;
        position += piece;
    }
    return true;
}

const uint8_t* FileStreamBlockTable::GetBlock(size_t index) const
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Count ? m_Blocks[index] : nullptr;
}

size_t FileStreamBlockTable::GetBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Count;
}
