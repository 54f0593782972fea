/*
 * Runs an object's own transfer functions over a byte array: each helper opens the transfer's
 * cursor on a memory reader or writer, lets the object move its fields, then closes the cursor and
 * judges the result by its position.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kTransferUtilitySource = "Runtime/Serialize/TransferUtility";
}

bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags)
{
    data.clear();
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCache().Begin(writer);
    object.TransferWrite(transfer);
    // Taken before Complete, while the size is compared after it: a position of 40 needs exactly
    // 40 bytes in data.
    const size_t length = transfer.GetCache().GetPosition();
    const bool completed = transfer.GetCache().Complete();
    if (!completed || length != data.size())
    {
        LogMessage("Error while writing serialized data.", 0, kTransferUtilitySource, __LINE__, kLogModeError,
                   0, 0);
        // Data is not emptied again here, so it may still hold a partial object.
        return false;
    }
    return true;
}

bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags)
{
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(flags);
    transfer.GetCache().Begin(reader, 0, data.size());
    object.TransferRead(transfer);
    const bool ranOut = transfer.GetCache().IsEndOfData();
    const size_t position = transfer.GetCache().End();
    // With 12 bytes, position 13 is logged; running out without passing 12 returns false silently.
    if (position > data.size())
    {
        LogMessage("Error while reading serialized data.", 0, kTransferUtilitySource, __LINE__, kLogModeError,
                   0, 0);
        return false;
    }
    return !ranOut;
}
