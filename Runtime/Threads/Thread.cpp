/*
 * Runs an entry function on a POSIX thread and tracks it with two flags: m_Running falls when the
 * entry returns, m_HasHandle when the thread is joined. Run starts ThreadEntryTrampoline, which
 * puts the memory manager's per-thread set-up and clean-up around the entry. WaitForExit can
 * request a quit and then joins, after which Run may be called again. The request is only a flag,
 * so the entry function has to return by itself.
 */
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits.h>
#include <sched.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

// Set during static initialisation, so it holds the id of the thread that runs the initialisers.
ThreadID Thread::mainThreadId = pthread_self();

namespace
{
const char* const kThreadFile = "Runtime/Threads/Thread";

void LogThreadError(const char* format, int value, int line)
{
    char text[128];
    snprintf(text, sizeof(text), format, value);
    LogMessageString(text, 0, kThreadFile, line, kLogModeError);
}
} // namespace

Thread::Thread()
    : m_Thread(), m_HasHandle(false), m_DefaultPriority(0), m_Processor(-1), m_UserData(nullptr),
      m_EntryPoint(nullptr), m_Running(false), m_QuitRequested(false), m_Priority(kNormalPriority),
      m_Name(nullptr)
{
}

Thread::~Thread()
{
    if (m_Running.load() || m_HasHandle)
    {
        LogMessage("***Thread was not cleaned up!***", 0, kThreadFile, 473, kLogModeError);
        // The thread points at this object: it must end before the object goes away.
        if (m_HasHandle)
        {
            // The join blocks until the entry function returns, so an entry that ignores the
            // request holds up the destructor.
            m_QuitRequested.store(true);
            Join();
        }
        m_Running.store(false);
    }
}

void Thread::Run(EntryFunction entry, void* userData, unsigned stackSize, int processor)
{
    if (m_HasHandle)
    {
        LogMessage("Thread::Run called while the previous thread was not joined", 0, kThreadFile, __LINE__,
                   kLogModeError);
        return;
    }
    m_QuitRequested.store(false);
    m_UserData = userData;
    m_EntryPoint = entry;
    // Set before the thread is created, since a short entry may return and clear it before
    // pthread_create comes back.
    m_Running.store(true);
    m_DefaultPriority = 0;

    int error;
    if (stackSize != 0)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        size_t size = stackSize < PTHREAD_STACK_MIN ? static_cast<size_t>(PTHREAD_STACK_MIN) : stackSize;
        pthread_attr_setstacksize(&attributes, size);
        error = pthread_create(&m_Thread, &attributes, ThreadEntryTrampoline, this);
        pthread_attr_destroy(&attributes);
    }
    else
    {
        error = pthread_create(&m_Thread, nullptr, ThreadEntryTrampoline, this);
    }
    if (error != 0)
    {
        // Nothing runs, so nothing may be joined later.
        LogThreadError("Failed to create a thread: %d", error, __LINE__);
        m_Running.store(false);
        return;
    }
    m_HasHandle = true;

    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;

    m_Processor = processor;
    // A priority chosen before Run had no thread to act on, so it is applied now, after
    // m_DefaultPriority has been read for the mapping.
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
}

void* Thread::ThreadEntryTrampoline(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    GetMemoryManager().ThreadInitialize(kWorkerThreadTempStackSize);
    void* result = thread->m_EntryPoint(thread->m_UserData);
    // Cleared while clean-up is still to come, so a false m_Running does not mean the thread is
    // gone; only a join shows that.
    thread->m_Running.store(false);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}

void Thread::Join()
{
    if (!m_HasHandle)
        return;
    int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
        LogThreadError("Error joining threads: %d", error, 529);
    // Cleared even when the join failed, so the same handle is not joined again.
    m_HasHandle = false;
}

void Thread::WaitForExit(bool requestQuit)
{
    if (m_Running.load() && requestQuit)
        m_QuitRequested.store(true);
    Join();
    if (m_Running.load())
        LogMessage("Thread shouldn't be running anymore", 0, kThreadFile, 535, kLogModeError);
    m_Running.store(false);
}

// With minimum 1, maximum 99 and default 50, below normal gives (1 + 50) / 2 = 25, high gives 99
// and an unlisted priority gives 1. Linux's normal time-sharing policy has 0 for both bounds, so
// there the levels coincide.
int Thread::SystemPriorityFor(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kBelowNormalPriority:
        return (minimum + defaultPriority) / 2;
    case kNormalPriority:
        return defaultPriority;
    case kHighPriority:
        return maximum;
    default:
        return minimum;
    }
}

void Thread::SetPriority(int priority)
{
    // Compares with the old m_Priority, so the field is updated afterwards; without a thread the
    // value is just kept for Run.
    if (m_Running.load() && m_HasHandle && priority != m_Priority)
        ApplyPriority(priority);
    m_Priority = priority;
}

void Thread::ApplyPriority(int priority)
{
    if (!m_Running.load() || !m_HasHandle)
        return;
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
    {
        LogMessage("pthread_getschedparam(m_Thread, &policy, &param)", 0, kThreadFile, 148, kLogModeError);
        return;
    }
    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    parameters.sched_priority = SystemPriorityFor(priority, minimum, maximum, m_DefaultPriority);
    int error = pthread_setschedparam(m_Thread, policy, &parameters);
    // ESRCH: the entry returned in the meantime; there is no thread left to adjust.
    if (error != 0 && error != ESRCH)
        LogMessage("pthread_setschedparam(m_Thread, policy, &param)", 0, kThreadFile, 183, kLogModeError);
}

timespec Thread::SleepInterval(double seconds)
{
    timespec interval;
    interval.tv_sec = 0;
    interval.tv_nsec = 0;
    // Written as a negation so that NaN also gives a zero interval.
    if (!(seconds > 0.0))
        return interval;
    // Beyond this the duration does not fit the interval; it is forever in practice.
    const double kLongest = static_cast<double>(INT_MAX);
    if (seconds >= kLongest)
    {
        interval.tv_sec = INT_MAX;
        return interval;
    }
    // The fraction is cut to whole microseconds: 2.5 gives 2 s and 500000000 ns, while 0.0000005
    // gives zero and Sleep returns at once.
    double whole = std::floor(seconds);
    interval.tv_sec = static_cast<time_t>(whole);
    interval.tv_nsec = static_cast<long>(static_cast<int>((seconds - whole) * 1000000.0)) * 1000;
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec remaining = SleepInterval(seconds);
    if (remaining.tv_sec == 0 && remaining.tv_nsec == 0)
        return;
    // A signal handler interrupting the sleep does not shorten it.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool IsCurrentThread(ThreadID thread)
{
    // pthread_t is opaque in POSIX, so ids are compared with pthread_equal rather than ==.
    return pthread_equal(pthread_self(), thread) != 0;
}
