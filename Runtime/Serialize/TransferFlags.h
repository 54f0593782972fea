#pragma once
// The 32-bit option word every transfer carries. The serialized-file reader and the copy helpers set
// these bits; class transfer functions may test them.

#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // Persistent pointers are stored as file id and path id of a serialized file.
    kSerializedFileData = 1u << 0,
    // Set on every object read from a serialized file.
    kReadFromSerializedFile = 1u << 8,
    // A copy through memory (CopySerialized, cloning): hierarchy references are skipped.
    kCopyThroughMemory = 1u << 14,
    // The object is read by the loading thread (creation mode 1).
    kLoadedOnLoadingThread = 1u << 23,
    // The object comes from the built-in default resources file.
    kBuiltinResourcesFile = 1u << 24,
};
