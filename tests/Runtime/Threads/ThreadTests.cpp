/*
 * Covers the Thread wrapper: running an entry function with user data, joining it, asking it to
 * quit, and its priorities, sleep intervals and identity checks. The entry functions report
 * through their user data, which the tests read once the thread has been joined. A Thread can run
 * again only after that join, and two tests check what happens when one is destroyed or run again
 * without it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <sched.h>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "tests/LogCapture.h"

namespace
{
void* StoreAnswer(void* userData)
{
    *static_cast<int*>(userData) = 42;
    return nullptr;
}

// Finds out which allocator serves temporary memory on the calling thread by asking who owns a
// trial block. The lookup has to come before the free, while the block still belongs to its owner.
// No owner gives an empty name.
std::string TempAllocatorName()
{
    void* block = HALVO_MALLOC(kMemDefaultTemp, 64);
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(block);
    std::string name = owner != nullptr ? owner->GetName() : "";
    HALVO_FREE(kMemDefaultTemp, block);
    return name;
}

void* RecordTempAllocator(void* userData)
{
    *static_cast<std::string*>(userData) = TempAllocatorName();
    return nullptr;
}

struct QuitPoll
{
    // Has to be set before Run, because the entry function reads it at once.
    Thread* thread;
    std::atomic<bool> finished{false};
};

void* WaitForQuit(void* userData)
{
    QuitPoll* poll = static_cast<QuitPoll*>(userData);
    // Ends only on a quit request, so joining this entry without one would hang.
    while (!poll->thread->IsQuitSignaled())
        sched_yield();
    poll->finished.store(true);
    return nullptr;
}

TEST(ThreadTest, RunsEntryWithUserDataAndJoins)
{
    LogCapture log;
    Thread thread;
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    EXPECT_FALSE(thread.IsRunning());
    int answer = 0;
    // The last two arguments are the stack size and the processor; the processor is still reported
    // after the join.
    thread.Run(StoreAnswer, &answer, 0, 3);
    thread.WaitForExit(true);
    EXPECT_EQ(42, answer);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(3, thread.GetProcessor());

    // A small stack is raised to what the system needs; the object can run again once joined.
    answer = 0;
    thread.Run(StoreAnswer, &answer, 1024);
    thread.WaitForExit(false);
    EXPECT_EQ(42, answer);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST(ThreadTest, EntryHasItsOwnTemporaryStack)
{
    std::string name;
    Thread thread;
    thread.Run(RecordTempAllocator, &name, 256 * 1024);
    thread.WaitForExit(true);
    EXPECT_EQ("ALLOC_TEMP_THREAD", name);

    // A thread that was not started through Thread has no stack: the default heap serves it.
    std::string plain;
    std::thread other([&plain] { plain = TempAllocatorName(); });
    other.join();
    EXPECT_EQ("ALLOC_DEFAULT", plain);
}

TEST(ThreadTest, WaitForExitRequestsQuit)
{
    Thread thread;
    QuitPoll poll;
    poll.thread = &thread;
    thread.Run(WaitForQuit, &poll);
    // That the join returns at all shows that a quit was requested, since the entry ends on
    // nothing else. The request stays visible afterwards.
    thread.WaitForExit(true);
    EXPECT_TRUE(poll.finished.load());
    EXPECT_TRUE(thread.IsQuitSignaled());
}

TEST(ThreadTest, DestroyingARunningThreadLogsAndJoinsIt)
{
    LogCapture log;
    // Declared outside the block because the entry still uses it while the destructor joins the
    // thread.
    QuitPoll poll;
    {
        Thread thread;
        poll.thread = &thread;
        thread.Run(WaitForQuit, &poll);
    }
    EXPECT_TRUE(poll.finished.load());
    EXPECT_EQ(1u, log.CountMessages("***Thread was not cleaned up!***"));

    // A thread whose entry returned but which was never joined is not cleaned up either.
    log.Clear();
    int answer = 0;
    {
        Thread thread;
        thread.Run(StoreAnswer, &answer);
    }
    EXPECT_EQ(42, answer);
    EXPECT_EQ(1u, log.CountMessages("***Thread was not cleaned up!***"));
}

TEST(ThreadTest, RunIsRefusedWhileAThreadIsAttached)
{
    LogCapture log;
    Thread thread;
    QuitPoll poll;
    poll.thread = &thread;
    thread.Run(WaitForQuit, &poll);
    int answer = 0;
    // The refused call leaves the first thread attached, so it can still be joined, and
    // StoreAnswer never runs: answer stays 0.
    thread.Run(StoreAnswer, &answer);
    EXPECT_EQ(1u, log.CountMessages("Thread::Run called while the previous thread was not joined"));
    thread.WaitForExit(true);
    EXPECT_TRUE(poll.finished.load());
    EXPECT_EQ(0, answer);
}

// go holds the new thread back until the test has finished with the priority, so the probe reads
// the final value. A policy of -1 would mean that the probe never ran.
struct PriorityProbe
{
    Semaphore go;
    int policy = -1;
    int priority = -1;
};

void* ReadOwnPriority(void* userData)
{
    PriorityProbe* probe = static_cast<PriorityProbe*>(userData);
    probe->go.WaitForSignal();
    sched_param parameters;
    // Asks the system for the thread's actual setting, not the value stored in the Thread object.
    pthread_getschedparam(pthread_self(), &probe->policy, &parameters);
    probe->priority = parameters.sched_priority;
    return nullptr;
}

TEST(ThreadTest, SetPriorityOnARunningThreadAppliesThePolicyValue)
{
    LogCapture log;
    Thread thread;
    PriorityProbe probe;
    thread.Run(ReadOwnPriority, &probe);
    thread.SetPriority(3);
    EXPECT_EQ(3, thread.GetPriority());
    probe.go.Signal();
    thread.WaitForExit(true);
    ASSERT_GE(probe.policy, 0);
    // Priority 3 maps to the policy's minimum. The policy is the one the thread reported, so the
    // expectation follows the system; under Linux's ordinary time-sharing policy minimum and
    // maximum are both 0.
    EXPECT_EQ(sched_get_priority_min(probe.policy), probe.priority);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();

    // Before Run the priority is only stored; Run applies it.
    Thread later;
    later.SetPriority(kHighPriority);
    EXPECT_EQ(kHighPriority, later.GetPriority());
    PriorityProbe laterProbe;
    later.Run(ReadOwnPriority, &laterProbe);
    laterProbe.go.Signal();
    later.WaitForExit(true);
    EXPECT_EQ(sched_get_priority_max(laterProbe.policy), laterProbe.priority);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST(ThreadTest, EnginePrioritiesMapOntoThePolicyRange)
{
    struct Case
    {
        int priority, minimum, maximum, defaultPriority, expected;
    };
    // Low and high take the ends of the range and normal takes the default. Below normal is the
    // mean of minimum and default, cut toward zero: (1 + 50) / 2 = 25 and (-10 - 3) / 2 = -6,
    // where minimum plus half the distance would give -7. The values 3, -1 and 7 fall back to the
    // minimum.
    const Case cases[] = {
        {kLowPriority, 1, 99, 50, 1},
        {kBelowNormalPriority, 1, 99, 50, 25},
        {kNormalPriority, 1, 99, 50, 50},
        {3, 1, 99, 50, 1},
        {kHighPriority, 1, 99, 50, 99},
        {-1, 1, 99, 50, 1},
        {7, 1, 99, 50, 1},
        {kBelowNormalPriority, -10, 10, -3, -6},
        {kBelowNormalPriority, 0, 0, 0, 0},
        {kHighPriority, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Thread::SystemPriorityFor(c.priority, c.minimum, c.maximum, c.defaultPriority))
            << c.priority << " in " << c.minimum << ".." << c.maximum << " default " << c.defaultPriority;
}

TEST(ThreadTest, SleepSplitsIntoSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    // The fraction is cut to whole microseconds: 0.0000004 s gives nothing, and 3.0000015 s gives
    // 3 s and 1000 ns. Negative and NaN lengths become zero, and lengths too large for an int
    // become INT_MAX seconds without a fraction.
    const Case cases[] = {
        {1.25, 1, 250000000},
        {0.0, 0, 0},
        {-1.5, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {0.0000004, 0, 0},
        {0.1, 0, 100000000},
        {3.0000015, 3, 1000},
        {1e30, INT_MAX, 0},
        {std::numeric_limits<double>::infinity(), INT_MAX, 0},
    };
    for (const Case& c : cases)
    {
        timespec interval = Thread::SleepInterval(c.seconds);
        EXPECT_EQ(c.wholeSeconds, static_cast<long>(interval.tv_sec)) << c.seconds;
        EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
    }
    // Nothing is measured here; both calls only have to return, also for a negative length.
    Thread::Sleep(0.0001);
    Thread::Sleep(-3.0);
}

TEST(ThreadTest, CurrentThreadIdentity)
{
    ThreadID self = Thread::GetCurrentThreadID();
    EXPECT_TRUE(IsCurrentThread(self));
    // Holds because the test body runs on the thread recorded as the main one.
    EXPECT_TRUE(IsCurrentThread(Thread::mainThreadId));
    // Starts as true, so the test also fails if the other thread never makes the comparison.
    bool otherIsSelf = true;
    std::thread other([&] { otherIsSelf = IsCurrentThread(self); });
    other.join();
    EXPECT_FALSE(otherIsSelf);
}
} // namespace
