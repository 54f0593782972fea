#include "Runtime/Serialize/CacheWriterBase.h"

#include "Runtime/Utilities/LogAssert.h"

CacheWriterBase::~CacheWriterBase() {}

bool CacheWriterBase::ReservedQuery()
{
    return false;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0,
               "./Runtime/Serialize/FileCache", 65, kLogModeError);
    return nullptr;
}
