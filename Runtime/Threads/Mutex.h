#pragma once
// The engine's recursive mutex, with a scoped lock.

#include <pthread.h>

// How a thread waits for a mutex another thread holds. The scripting runtime installs a bracket around
// such a wait so that its collector need not wait for the thread meanwhile (the holder may be the thread
// that collects); begin's answer is handed to end. Null (the default): plain waits. The bracket must live
// for the rest of the process, as a waiter may still be inside it after it was taken out. Any thread.
struct MutexWaitBracket
{
    void* (*begin)();
    void (*end)(void* cookie);
};
void SetMutexWaitBracket(const MutexWaitBracket* bracket);

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when acquired.
    bool TryLock();
    // True when another thread holds it; the owning thread itself sees false.
    bool IsLocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
