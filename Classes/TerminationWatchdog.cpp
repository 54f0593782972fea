/*
 * Ends the process from a thread of its own when a requested shutdown takes too long. The signal
 * handler and that thread meet at one semaphore: the first post starts the grace period, and a
 * second post or the deadline ends the wait. The other shared values are atomics, as they are
 * touched from the main thread, signal handlers and the watchdog. StartTerminationWatchdog must
 * succeed before notifications have an effect, and disarming counts only if it happens before the
 * wait ends.
 */
#include "Classes/TerminationWatchdog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace
{
const double kMaxGraceSeconds = 3600.0;

sem_t s_Wake;
std::atomic<bool> s_Started{false};
std::atomic<bool> s_Disarmed{false};
std::atomic<int> s_Signal{0};
std::atomic<double> s_GraceSeconds{kDefaultTerminationGraceSeconds};

void WaitForWake()
{
    // sem_wait can return early with EINTR without taking a post; only a real post may start the
    // grace period.
    while (sem_wait(&s_Wake) != 0 && errno == EINTR)
    {
    }
}

// True when woken again before the deadline.
bool WaitForWakeUntil(const timespec& deadline)
{
    // The deadline is absolute, so a retry after EINTR does not lengthen the wait.
    for (;;)
    {
        if (sem_clockwait(&s_Wake, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void* WatchdogMain(void*)
{
    WaitForWake();
    // Read once, after the first wake; a grace period stored later has no effect on this wait.
    const double grace = s_GraceSeconds.load();
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Carries whole seconds out of the sum, since tv_nsec must stay below 1000000000: a grace of
    // 0.5 with tv_nsec 700000000 gives 1200000000, so 1 second and 200000000 nanoseconds.
    const long long nanoseconds = static_cast<long long>(grace * 1e9) + deadline.tv_nsec;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    const bool again = WaitForWakeUntil(deadline);
    if (s_Disarmed.load())
        return nullptr;

    // The main thread may be stuck anywhere, holding any lock: only a plain write and _exit from here.
    const int signalNumber = s_Signal.load();
    char line[256];
    int length;
    if (again)
        length = std::snprintf(line, sizeof(line),
                               "Termination signal %d received again before the player ended; ending the process\n",
                               signalNumber);
    else
        length = std::snprintf(line, sizeof(line),
                               "Termination signal %d: the player did not end within %g seconds; ending the process\n",
                               signalNumber, grace);
    if (length > 0)
    {
        // snprintf answers the length it wanted, which can exceed the buffer; the written size is
        // capped at 255, leaving out the terminator.
        const size_t size = static_cast<size_t>(length) < sizeof(line) ? static_cast<size_t>(length) : sizeof(line) - 1;
        ssize_t ignored = write(STDERR_FILENO, line, size);
        (void)ignored;
    }
    _exit(128 + signalNumber);
}
} // namespace

double TerminationGraceSecondsFromEnvironment()
{
    const char* text = std::getenv("HALVO_TERMINATION_GRACE_SECONDS");
    if (text == nullptr || *text == '\0')
        return kDefaultTerminationGraceSeconds;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Refuses text without a number, trailing characters ("5s"), zero, negatives and NaN, which
    // fails value > 0.0. Too large a value gives the default, not the maximum.
    if (end == text || *end != '\0' || !(value > 0.0) || value > kMaxGraceSeconds)
        return kDefaultTerminationGraceSeconds;
    return value;
}

bool StartTerminationWatchdog(double graceSeconds)
{
    s_GraceSeconds.store(graceSeconds > 0.0 && graceSeconds <= kMaxGraceSeconds ? graceSeconds
                                                                                : kDefaultTerminationGraceSeconds);
    if (s_Started.load())
        return true;
    if (sem_init(&s_Wake, 0, 0) != 0)
        return false;
    // The thread starts with every signal blocked, so no signal, the runtime's included, lands on it.
    sigset_t all, previous;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so the mask is set before pthread_create and put
    // back afterwards, whether or not the thread was made.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attributes, &WatchdogMain, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!made)
    {
        sem_destroy(&s_Wake);
        return false;
    }
    // Set last, so a handler cannot post to a semaphore that is not yet set up.
    s_Started.store(true);
    return true;
}

void NotifyTerminationWatchdog(int signalNumber)
{
    if (!s_Started.load())
        return;
    int expected = 0;
    // Only the first signal is kept: SIGTERM (15) followed by SIGINT still exits with 143.
    s_Signal.compare_exchange_strong(expected, signalNumber);
    sem_post(&s_Wake);
}

void DisarmTerminationWatchdog()
{
    // Does not wake the thread; the flag is read once its wait is over.
    s_Disarmed.store(true);
}
