/*
 * The count covers the holder and waiters; Unlock wakes one waiter.
 */
#include "Runtime/Threads/SemaphoreLock.h"

void SemaphoreLock::Lock()
{
    if (m_Count.fetch_add(1) + 1 != 1)
        m_Semaphore.WaitForSignal();
}

void SemaphoreLock::Unlock()
{
    if (m_Count.fetch_sub(1) - 1 != 0)
        m_Semaphore.Signal();
}
