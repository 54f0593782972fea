/*
 * Writes the values that need no template straight into m_Cache. For raw data, TransferTypeless
 * writes the size and TransferTypelessData the bytes, so the caller must use them in that order.
 */
#include "Runtime/Serialize/BinaryWriteTransfer.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

int32_t BinaryWriteTransfer::WriteCount(size_t size)
{
    if (size <= static_cast<size_t>(INT32_MAX))
        return static_cast<int32_t>(size);
    LogMessageString(FormatString("Cannot serialize %zu elements: the count does not fit in 32 bits", size),
                     0, "Runtime/Serialize/BinaryWriteTransfer", __LINE__, kLogModeError);
    return 0;
}

void BinaryWriteTransfer::TransferTypeless(uint32_t* byteSize, const char*, int)
{
    m_Cache.Write(*byteSize);
}

void BinaryWriteTransfer::TransferTypelessData(uint32_t byteSize, const void* data, int)
{
    // Returns before Align, so empty data adds no padding even at an unaligned position.
    if (byteSize == 0)
        return;
    if (data != nullptr)
        m_Cache.WriteBytes(data, byteSize);
    else
    {
        // The reader skips the same bytes, so the layout stays the same.
        const uint8_t zero = 0;
        for (uint32_t i = 0; i < byteSize; ++i)
            m_Cache.Write(zero);
    }
    m_Cache.Align();
}

void BinaryWriteTransfer::TransferPPtrInstanceID(InstanceID id)
{
    // Both values are preset and both are written whatever the flags say, so a pointer takes 8
    // bytes either way.
    int32_t first = id;
    int32_t second = 0;
    if (IsSerializedFileData())
        InstanceIDToFileLocation(id, first, second);
    m_Cache.Write(first);
    m_Cache.Write(second);
}
