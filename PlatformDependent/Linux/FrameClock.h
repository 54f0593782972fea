#pragma once
// The clock that paces frames: seconds on CLOCK_MONOTONIC, and waits against it. The frame driver, the
// display link and the main run loop take one by reference so tests can step time by hand instead of
// sleeping.
//
// Threading: either clock may be used from any thread.

#include <condition_variable>
#include <mutex>

class FrameClock
{
public:
    virtual ~FrameClock() = default;

    // Seconds since an arbitrary fixed point; never goes back.
    virtual double Now() = 0;
    // Returns at the deadline or earlier when a signal interrupts the wait; callers check again.
    virtual void SleepUntil(double deadline) = 0;
    // Waits on the condition (lock held by the caller) until it is notified or the deadline passes.
    virtual void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           double deadline) = 0;
};

// CLOCK_MONOTONIC; valid for the whole process.
FrameClock& GetSystemFrameClock();

// Time moves only when a wait reaches its deadline or Advance is called; a wait returns at once.
class ManualFrameClock : public FrameClock
{
public:
    explicit ManualFrameClock(double start = 0.0) : m_Now(start) {}

    double Now() override;
    void SleepUntil(double deadline) override;
    void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   double deadline) override;
    void Advance(double seconds);
    // Sleeps and waits so far.
    int GetWaitCount() const;

private:
    void MoveTo(double deadline);

    mutable std::mutex m_Mutex;
    double m_Now;
    int m_Waits = 0;
};
