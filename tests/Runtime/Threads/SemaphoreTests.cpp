/*
 * Checks that a semaphore remembers signals given before the wait, that a wait outlasts an
 * interrupting signal handler, and that SemaphoreLock keeps threads out of each other's critical
 * section. The interruption test follows the waiter's state in /proc, so its steps need no fixed
 * pauses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SemaphoreLock.h"
#include "tests/LogCapture.h"

namespace
{
TEST(SemaphoreTest, CountsSignals)
{
    LogCapture log;
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    // Both signals came first, so both waits return at once; a semaphore that kept only a flag
    // would block on the second.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woke.store(true);
        });
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

// Changed inside a signal handler, where a lock could deadlock; it tells the test that the handler
// has run.
std::atomic<int> s_Interruptions{0};
void CountInterruption(int)
{
    s_Interruptions.fetch_add(1);
}

// The scheduler state of one thread of this process ('S' while it sleeps in a wait).
char ThreadState(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name stands in parentheses and may contain ')' itself, so the last one is
    // searched for. The state follows after one space: in "12 (a) b) S 1" it is the S. Text that
    // is missing or too short gives '?'.
    size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST(SemaphoreTest, WaitResumesAfterAnInterruption)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the interrupted wait sees EINTR
    // The handler applies to the whole process, so the previous one is kept and put back at the
    // end.
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    Semaphore semaphore;
    std::atomic<long> tid{0};
    std::atomic<bool> returned{false};
    std::thread waiter(
        [&]
        {
            // The kernel's thread id names the directory under /proc/self/task; the pthread handle
            // does not.
            tid.store(static_cast<long>(syscall(SYS_gettid)));
            semaphore.WaitForSignal();
            returned.store(true);
        });
    // The waiter has to be asleep before it is interrupted, or the signal would not hit the wait.
    while (tid.load() == 0 || ThreadState(tid.load()) != 'S')
        sched_yield();

    s_Interruptions.store(0);
    // Aimed at the waiter alone; a signal sent to the process could be handled by another thread.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    // Without this step the loop below could take the sleep from before the interruption for a
    // return to it.
    while (s_Interruptions.load() == 0)
        sched_yield();
    // Either the wait returned (the fault) or the thread went back to sleep in it.
    while (!returned.load() && ThreadState(tid.load()) != 'S')
        sched_yield();
    EXPECT_FALSE(returned.load());

    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(returned.load());
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(SemaphoreLockTest, ExcludesOtherThreads)
{
    SemaphoreLock lock;
    long counter = 0;
    const int kThreads = 4;
    const int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    SemaphoreLock::AutoLock guard(lock);
                    // A read-modify-write that interleaving would break.
                    long seen = counter;
                    counter = seen + 1;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // 4 * 20000 = 80000; an update lost between the read and the write would leave less.
    EXPECT_EQ(static_cast<long>(kThreads) * kRounds, counter);
}
} // namespace
