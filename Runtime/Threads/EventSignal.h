#pragma once
// A wake-up for threads that wait for something to happen rather than poll for it: a waiter reads the
// generation, checks its own condition, and when that does not hold yet waits for the generation to move.
// Every Notify moves it, so a notification between the check and the wait is never lost.
//
// Threading: any thread may notify or wait; the signal must outlive every waiter. Its lock is a leaf: it may
// be notified while other locks are held.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class EventSignal
{
public:
    EventSignal() = default;
    EventSignal(const EventSignal&) = delete;
    EventSignal& operator=(const EventSignal&) = delete;

    uint64_t GetGeneration() const;
    // Moves the generation and wakes every waiter.
    void Notify();
    // Returns once the generation differs from the one seen (true), or after the seconds passed (false); a
    // negative time waits without a limit.
    bool WaitForChange(uint64_t seen, double seconds = -1.0);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_Generation = 0;
};
