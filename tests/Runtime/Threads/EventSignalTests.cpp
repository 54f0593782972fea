#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Threads/EventSignal.h"

// A notification between a waiter's check and its wait is not lost: the generation it read has moved.
TEST(EventSignalTest, ANotifyAfterTheReadEndsTheWaitAndAQuietSignalTimesOut)
{
    EventSignal signal;
    const uint64_t seen = signal.GetGeneration();
    signal.Notify();
    EXPECT_TRUE(signal.WaitForChange(seen));
    EXPECT_NE(signal.GetGeneration(), seen);
    EXPECT_FALSE(signal.WaitForChange(signal.GetGeneration(), 0.0));
}

// Whether the waiters got into their wait before the notify or after it, both return on it.
TEST(EventSignalTest, AnotherThreadsNotifyWakesEveryWaiter)
{
    EventSignal signal;
    std::atomic<int> woken{0};
    const uint64_t seen = signal.GetGeneration();
    std::thread first([&] { woken += signal.WaitForChange(seen) ? 1 : 0; });
    std::thread second([&] { woken += signal.WaitForChange(seen) ? 1 : 0; });
    signal.Notify();
    first.join();
    second.join();
    EXPECT_EQ(woken.load(), 2);
}
