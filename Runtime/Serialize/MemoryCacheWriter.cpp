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
    m_Data.resize_initialized(length, 0);
    if (m_Data.owns_data() && m_Data.capacity() != length)
    {
        // Trim the spare room that block-wise growth left behind.
        if (length == 0)
            m_Data.clear_dealloc();
        else
        {
            dynamic_array<uint8_t> exact(m_Data.get_label());
            exact.assign(m_Data.begin(), m_Data.end());
            m_Data.swap(exact);
        }
    }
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
        // Zeroed, so bytes a write skips never carry old memory.
        m_Data.resize_initialized(needed, 0);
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
