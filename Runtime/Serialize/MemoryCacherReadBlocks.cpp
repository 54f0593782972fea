/*
 * Serves reads at any position from data held as a list of equal-sized memory blocks, the last of
 * which may be shorter. ReadDirect cuts a request at the block borders, gets each piece's address
 * range from LockBlock and copies it out. Nothing has to be released afterwards, because the
 * blocks stay in memory throughout. The constructor turns unusable arguments into a length of
 * zero, and the other methods rely on that length to keep away from the block list.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kFileCacheSource = "Runtime/Serialize/FileCache";
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t fileLength, size_t blockSize)
    : m_Blocks(blocks), m_FileLength(fileLength), m_BlockSize(blockSize)
{
    // A null block list is accepted when the length is 0, since no block is looked up then.
    if ((blocks == nullptr && fileLength != 0) || blockSize == 0)
    {
        LogMessageString(
            FormatString("Memory blocks of %zu bytes need a block list and a block size above 0", fileLength),
            0, kFileCacheSource, __LINE__, kLogModeError);
        // An unusable reader reads as empty data.
        m_FileLength = 0;
    }
}

int MemoryCacherReadBlocks::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    *start = nullptr;
    *end = nullptr;
    // The zero test comes first because the divisions need a block size above 0. The count is
    // rounded up: 600 bytes in blocks of 256 make 3 blocks, and block 2 yields 600 - 512 = 88
    // bytes.
    if (m_BlockSize == 0 || block >= m_FileLength / m_BlockSize + (m_FileLength % m_BlockSize != 0 ? 1 : 0))
        return 0;
    const size_t base = block * m_BlockSize;
    const size_t length = m_FileLength - base < m_BlockSize ? m_FileLength - base : m_BlockSize;
    *start = m_Blocks[block];
    *end = *start + length;
    return 0;
}

void MemoryCacherReadBlocks::UnlockBlock(size_t) {}

void MemoryCacherReadBlocks::ReadDirect(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (size == 0)
        return;
    // Only bytes inside the data are copied; the rest of the destination is zeroed.
    size_t inside = 0;
    // Subtracting from the length avoids the sum position + size, which could wrap around for huge
    // values.
    if (position < m_FileLength)
        inside = m_FileLength - position < size ? m_FileLength - position : size;
    if (inside < size)
    {
        LogMessageString(
            FormatString("Reading %zu bytes at position %zu passes the end of %zu bytes of memory data", size,
                         position, m_FileLength),
            0, kFileCacheSource, __LINE__, kLogModeError);
        std::memset(out + inside, 0, size - inside);
    }

    size_t done = 0;
    while (done < inside)
    {
        const size_t at = position + done;
        // With 256-byte blocks, position 300 falls in block 1 at offset 44, so the first piece is
        // at most 212 bytes.
        const size_t block = at / m_BlockSize;
        const size_t offset = at - block * m_BlockSize;
        uint8_t* start;
        uint8_t* end;
        LockBlock(block, &start, &end);
        const size_t available = static_cast<size_t>(end - start) - offset;
        const size_t chunk = available < inside - done ? available : inside - done;
        std::memcpy(out + done, start + offset, chunk);
        UnlockBlock(block);
        done += chunk;
    }
}

std::string MemoryCacherReadBlocks::GetPathName() const
{
    return "none";
}

uint8_t* MemoryCacherReadBlocks::GetAddressOfMemory()
{
    return m_Blocks != nullptr && m_FileLength != 0 ? m_Blocks[0] : nullptr;
}
