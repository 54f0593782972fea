#pragma once
// A light, non-recursive lock: an atomic counter that only falls back to the semaphore under contention.
// Unlock must come from the thread that locked.

#include <atomic>

#include "Runtime/Threads/Semaphore.h"

class SemaphoreLock
{
public:
    SemaphoreLock() : m_Count(0) {}
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

    void Lock();
    void Unlock();

    class AutoLock
    {
    public:
        explicit AutoLock(SemaphoreLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SemaphoreLock& m_Lock;
    };

private:
    std::atomic<int> m_Count;
    Semaphore m_Semaphore;
};
