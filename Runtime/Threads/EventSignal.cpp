/*
 * Pairs a counter with a condition variable, so waiters compare generations instead of relying on
 * catching the wake-up.
 */
#include "Runtime/Threads/EventSignal.h"

#include <chrono>

uint64_t EventSignal::GetGeneration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Generation;
}

void EventSignal::Notify()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Generation;
    }
    m_Changed.notify_all();
}

bool EventSignal::WaitForChange(uint64_t seen, double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (seconds < 0.0)
    {
        m_Changed.wait(lock, [&] { return m_Generation != seen; });
        return true;
    }
    // Spurious wake-ups fail the predicate; on a time-out its final value is returned.
    return m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_Generation != seen; });
}
