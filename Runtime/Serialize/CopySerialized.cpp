/*
 * Copies by serializing the source into a temporary byte buffer and reading that buffer back into
 * the destination. The type checks come first, because the bytes are only meaningful to an object
 * with the same field layout.
 */
#include "Runtime/Serialize/CopySerialized.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCopySerializedSource = "Runtime/Serialize/CopySerialized";

void LogTypeMismatch(int line)
{
    LogMessage("Source and Destination Types do not match", 0, kCopySerializedSource, line, kLogModeError, 0,
               0);
}
} // namespace

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        LogTypeMismatch(__LINE__);
        return;
    }
    // For script objects an equal class ID does not settle the field layout, so the trees
    // generated under the copy's own transfer flag are compared too.
    if (source.IsScriptObject())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kCopyThroughMemory);
        GenerateTypeTree(destination, destinationTree, kCopyThroughMemory);
        if (!CompareTypeTrees(sourceTree, destinationTree))
        {
            LogTypeMismatch(__LINE__);
            return;
        }
    }
    dynamic_array<uint8_t> data(kMemSerializationTemp);
    // A failed write has logged; reading half-written bytes would corrupt the destination.
    if (!WriteObjectToVector(source, data, kCopyThroughMemory))
        return;
    if (!ReadObjectFromVector(destination, data, kCopyThroughMemory))
        return;
    // Reached only once both transfers have succeeded.
    destination.PostLoad(4);
}
