#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <cstring>

namespace
{
const size_t kMaxArraySize = dynamic_array<uint8_t>::kCapacityMask;
}

MemoryCacheWriter::~MemoryCacheWriter() {}

bool MemoryCacheWriter::SetFileLength(size_t length)
{
    if (length > kMaxArraySize)
        return false;
    const size_t oldSize = m_Data.size();
    m_Data.resize_uninitialized(length);
    if (length > oldSize)
        std::memset(m_Data.data() + oldSize, 0, length - oldSize);
    // Trim the spare room that block-wise growth left behind.
    m_Data.shrink_to_fit();
    return true;
}

int MemoryCacheWriter::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    *start = nullptr;
    *end = nullptr;
    ++m_LockCount;
    if (block >= kMaxArraySize / kBlockSize)
        return m_LockCount;
    const size_t needed = (block + 1) * kBlockSize;
    if (m_Data.size() < needed)
    {
        if (needed > m_Data.capacity())
        {
            size_t grown = static_cast<size_t>(m_Data.capacity()) * 2;
            if (grown < needed)
                grown = needed;
            if (grown > kMaxArraySize)
                grown = kMaxArraySize;
            m_Data.reserve(grown);
        }
        // Zeroed, so bytes a write skips never carry old memory; one memset, as a byte loop through the
        // array cannot be turned into one (the bytes could alias the array's own fields).
        const size_t oldSize = m_Data.size();
        m_Data.resize_uninitialized(needed);
        std::memset(m_Data.data() + oldSize, 0, needed - oldSize);
    }
    *start = m_Data.data() + block * kBlockSize;
    *end = *start + kBlockSize;
    return m_LockCount;
}

void MemoryCacheWriter::UnlockBlock(size_t)
{
    --m_LockCount;
}

std::string MemoryCacheWriter::GetPathName() const
{
    return "MemoryStream";
}
