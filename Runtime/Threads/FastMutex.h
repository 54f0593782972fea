#pragma once
// A lock made of a 32-bit counter and a semaphore: uncontended locking costs one atomic add; only a
// contended lock waits on the semaphore. Not recursive.

#include "Runtime/Threads/SemaphoreLock.h"

class FastMutex : public SemaphoreLock
{
};
