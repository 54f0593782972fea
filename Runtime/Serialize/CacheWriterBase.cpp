/*
 * Gives writers that implement only plain block locking a working default for each optional call:
 * cursor locks become ordinary locks, and runs are refused.
 */
#include "Runtime/Serialize/CacheWriterBase.h"

#include "Runtime/Utilities/LogAssert.h"

CacheWriterBase::~CacheWriterBase() {}

bool CacheWriterBase::ReservedQuery()
{
    return false;
}

int CacheWriterBase::LockBlockForCursor(size_t block, uint8_t** start, uint8_t** end)
{
    // A writer keeping both this and the empty ZeroFill must zero fresh bytes in LockBlock.
    return LockBlock(block, start, end);
}

void CacheWriterBase::ZeroFill(size_t, size_t) {}

bool CacheWriterBase::LockRunForCursor(size_t, uint8_t**, uint8_t**)
{
    return false;
}

void CacheWriterBase::UnlockRunForCursor(size_t) {}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0,
               "./Runtime/Serialize/FileCache", 65, kLogModeError);
    return nullptr;
}
