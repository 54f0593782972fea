/*
 * Wraps a recursive pthread mutex and lets an installed bracket surround contended waits in Lock.
 * An uncontended or nested lock succeeds at the first try and skips the bracket.
 */
#include "Runtime/Threads/Mutex.h"

#include <atomic>

namespace
{
// Set at the scripting runtime's start and stop, read by any thread that finds a mutex taken.
std::atomic<const MutexWaitBracket*> gWaitBracket(nullptr);
} // namespace

void SetMutexWaitBracket(const MutexWaitBracket* bracket)
{
    gWaitBracket.store(bracket, std::memory_order_release);
}

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

void Mutex::Lock()
{
    // Loaded once, so begin and end come from the same bracket even if it is replaced during the
    // wait.
    const MutexWaitBracket* bracket = gWaitBracket.load(std::memory_order_acquire);
    if (bracket == nullptr)
    {
        pthread_mutex_lock(&m_Mutex);
        return;
    }
    if (pthread_mutex_trylock(&m_Mutex) == 0)
        return;
    void* cookie = bracket->begin();
    pthread_mutex_lock(&m_Mutex);
    bracket->end(cookie);
}

void Mutex::Unlock()
{
    pthread_mutex_unlock(&m_Mutex);
}

bool Mutex::TryLock()
{
    return pthread_mutex_trylock(&m_Mutex) == 0;
}

bool Mutex::IsLocked()
{
    // The owner's try succeeds because the mutex is recursive; the level gained is given back
    // before returning.
    if (pthread_mutex_trylock(&m_Mutex) != 0)
        return true;
    pthread_mutex_unlock(&m_Mutex);
    return false;
}
