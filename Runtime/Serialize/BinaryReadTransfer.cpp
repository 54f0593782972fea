#include "Runtime/Serialize/BinaryReadTransfer.h"

size_t BinaryReadTransfer::ReadCount(size_t minimumElementSize)
{
    int32_t count = 0;
    m_Cache.Read(count);
    if (count == 0)
        return 0;
    if (count < 0)
    {
        // Impossible as a count; reported like any count that runs past the data.
        m_Cache.CheckBounds(m_Cache.GetPosition(), SIZE_MAX);
        return 0;
    }
    // Below 2^31 elements of a few bytes each: the product cannot wrap in 64 bits.
    const uint64_t needed = static_cast<uint64_t>(count) * minimumElementSize;
    if (!m_Cache.CheckBounds(m_Cache.GetPosition(), static_cast<size_t>(needed)))
        return 0;
    return static_cast<size_t>(count);
}

void BinaryReadTransfer::TransferTypeless(uint32_t* byteSize, const char*, int)
{
    uint32_t size = 0;
    m_Cache.Read(size);
    if (size != 0 && !m_Cache.CheckBounds(m_Cache.GetPosition(), size))
        size = 0;
    *byteSize = size;
}

void BinaryReadTransfer::TransferTypelessData(uint32_t byteSize, void* data, int)
{
    if (byteSize == 0)
        return;
    if (data != nullptr)
        m_Cache.ReadRange(data, byteSize);
    else
        m_Cache.Skip(byteSize);
    m_Cache.Align();
}

void BinaryReadTransfer::TransferPPtrInstanceID(InstanceID& id)
{
    int32_t first = 0;
    int32_t second = 0;
    m_Cache.Read(first);
    m_Cache.Read(second);
    if (!IsSerializedFileData())
    {
        id = first;
        return;
    }
    // Path id 0 is null whatever the file id says; no table is consulted for it.
    id = second == 0 ? 0 : FileLocationToInstanceID(first, second);
}
