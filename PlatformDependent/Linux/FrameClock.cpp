/*
 * Reads and waits on CLOCK_MONOTONIC for the running program, and gives tests a clock of the same
 * interface that they step by hand. Deadlines are absolute seconds on the clock in use, so callers
 * build them from its Now(). The manual clock's two waits both go through MoveTo, which counts
 * them and jumps the time under one mutex.
 */
#include "PlatformDependent/Linux/FrameClock.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

namespace
{
// Floor keeps the fraction at zero or above: 2.25 becomes 2 s and 250000000 ns.
timespec ToTimespec(double seconds)
{
    timespec time;
    const double whole = std::floor(seconds);
    time.tv_sec = static_cast<time_t>(whole);
    time.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
    // clock_nanosleep refuses a tv_nsec of a full second, so it is carried over.
    if (time.tv_nsec >= 1000000000L)
    {
        time.tv_sec += 1;
        time.tv_nsec -= 1000000000L;
    }
    return time;
}

class SystemFrameClock : public FrameClock
{
public:
    double Now() override
    {
        timespec time;
        clock_gettime(CLOCK_MONOTONIC, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    }

    void SleepUntil(double deadline) override
    {
        // Written as a negation so that a NaN deadline returns here too.
        if (!(deadline > 0.0))
            return;
        const timespec until = ToTimespec(deadline);
        // An interrupting signal ends the wait early: the caller may have a flag to look at.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }

    void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   double deadline) override
    {
        // The steady clock of the C++ library is CLOCK_MONOTONIC on Linux.
        const std::chrono::steady_clock::time_point until(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(deadline)));
        condition.wait_until(lock, until);
    }
};
} // namespace

FrameClock& GetSystemFrameClock()
{
    static SystemFrameClock clock;
    return clock;
}

double ManualFrameClock::Now()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Now;
}

// A deadline already passed still counts as a wait but leaves the time alone: at 5.0, MoveTo(3.0)
// stays at 5.0.
void ManualFrameClock::MoveTo(double deadline)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Waits;
    if (deadline > m_Now)
        m_Now = deadline;
}

void ManualFrameClock::SleepUntil(double deadline)
{
    MoveTo(deadline);
}

void ManualFrameClock::WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, double deadline)
{
    MoveTo(deadline);
}

void ManualFrameClock::Advance(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (seconds > 0.0)
        m_Now += seconds;
}

int ManualFrameClock::GetWaitCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Waits;
}
