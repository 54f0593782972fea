/*
 * Gives readers without in-memory data their defaults: MappedBytes answers null quietly, so
 * callers can probe it, while GetAddressOfMemory also logs an error.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Utilities/LogAssert.h"

const uint8_t* CacheReaderBase::MappedBytes(size_t, size_t)
{
    return nullptr;
}

CacheReaderBase::~CacheReaderBase() {}

uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0,
               "./Runtime/Serialize/FileCache", 48, kLogModeError);
    return nullptr;
}
