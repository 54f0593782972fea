#include "Runtime/Serialize/MemoryCacheReader.h"

#include <cstring>

MemoryCacheReader::~MemoryCacheReader() {}

void MemoryCacheReader::ReadDirect(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t length = m_Data.size();
    // Only the bytes the array holds are copied; the rest reads as zeros.
    const size_t available = position < length ? length - position : 0;
    const size_t copied = size < available ? size : available;
    if (copied != 0)
        std::memcpy(out, m_Data.data() + position, copied);
    if (copied != size)
        std::memset(out + copied, 0, size - copied);
}

int MemoryCacheReader::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const size_t length = m_Data.size();
    // Blocks are numbered from untrusted positions: a block far past the data must not wrap.
    if (block < length / kBlockSize + 1 && block * kBlockSize < length)
    {
        const size_t offset = block * kBlockSize;
        const size_t left = length - offset;
        // The cache interface hands out writable pointers; the reader itself never writes through them.
        *start = const_cast<uint8_t*>(m_Data.data()) + offset;
        *end = *start + (left < kBlockSize ? left : kBlockSize);
    }
    else
    {
        *start = nullptr;
        *end = nullptr;
    }
    return ++m_LockCount;
}

void MemoryCacheReader::UnlockBlock(size_t)
{
    --m_LockCount;
}

std::string MemoryCacheReader::GetPathName() const
{
    return "MemoryStream";
}

uint8_t* MemoryCacheReader::GetAddressOfMemory()
{
    return const_cast<uint8_t*>(m_Data.data());
}

const uint8_t* MemoryCacheReader::MappedBytes(size_t position, size_t size)
{
    const size_t length = m_Data.size();
    if (position > length || size > length - position || size == 0)
        return nullptr;
    return m_Data.data() + position;
}
