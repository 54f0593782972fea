/*
 * Runs groups of short jobs on a pool of threads. Opening a group claims an entry whose pending
 * count is -1 and sizes its job array; submitting fills a slot, publishes it by raising queued and
 * wakes sleepers. Workers and the waiting opener claim slots by raising taken, and the job that
 * brings pending to 0 signals the opener. A worker stays with its group while the hint names it;
 * otherwise it searches all groups under the lock, polls briefly and then sleeps. Submissions come
 * after BeginGroup and before WaitForGroup, on the opener's thread.
 */
#include "Runtime/Threads/JobScheduler.h"

#include <new>
#include <sched.h>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kJobSchedulerFile = "Runtime/Threads/JobScheduler";
const size_t kJobArrayGranularity = 256;
// About tens of microseconds of polling before an idle worker goes to sleep.
const int kWorkerSpinCount = 2000;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}

JobScheduler* s_JobScheduler = nullptr;

void LogJobError(const char* message, int line)
{
    LogMessage(message, 0, kJobSchedulerFile, line, kLogModeError);
}
} // namespace

// The counters that submitters and workers touch lie on cache lines of their own.
struct alignas(64) JobGroup
{
    // -1 free; 1 for the opener plus one per submitted job not yet finished.
    alignas(64) std::atomic<int> pending{-1};
    // Workers taking jobs from this group; changed under the scheduler's lock.
    int attached = 0;
    // Next slot to hand out, raised by compare-and-swap and kept at or below queued: queued 5 and
    // taken 2 leave three jobs.
    alignas(64) std::atomic<int> taken{0};
    alignas(64) std::atomic<int> queued{0};
    dynamic_array<JobInfo> jobs{kMemDynamicArray};
    // Signalled only when a job, not the opener, brings pending to 0, so at most once per opening.
    Semaphore done;
};

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Groups(nullptr), m_GroupCount(0), m_WorkerCount(0), m_Threads(nullptr), m_Quit(false), m_Sleeping(0),
      m_Hint(0)
{
    Init(workerCount, groupCount, firstProcessor);
}

JobScheduler::~JobScheduler()
{
    Shutdown();
}

void JobScheduler::Init(int workerCount, int groupCount, int firstProcessor)
{
    m_WorkerCount = workerCount < 0 ? 0 : (workerCount > kMaxWorkerCount ? kMaxWorkerCount : workerCount);
    m_GroupCount = groupCount < 0 ? 0 : groupCount;
    m_Quit.store(false);
    m_Sleeping.store(0);
    m_Hint.store(0);

    if (m_GroupCount > 0)
    {
        // JobGroup is aligned to 64 bytes, so the alignment is passed explicitly; the groups are
        // constructed in place and Shutdown runs their destructors by hand.
        m_Groups = static_cast<JobGroup*>(
            HALVO_MALLOC_ALIGNED(kMemDefault, sizeof(JobGroup) * m_GroupCount, alignof(JobGroup)));
        for (int i = 0; i < m_GroupCount; ++i)
            new (&m_Groups[i]) JobGroup();
    }

    if (m_WorkerCount == 0)
        return;
    m_Threads = static_cast<Thread*>(
        HALVO_MALLOC_ALIGNED(kMemDefault, sizeof(Thread) * m_WorkerCount, alignof(Thread)));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread* thread = new (&m_Threads[i]) Thread();
        thread->SetName("HalvoWorker");
        // Workers start scanning the groups at once, so those are built first. A firstProcessor of
        // 2 gives 2, 3, 4 and so on.
        thread->Run(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
    }
}

void JobScheduler::Shutdown()
{
    if (m_Threads != nullptr)
    {
        // Set before the signals, so that a worker they wake finds the flag and leaves its loop.
        m_Quit.store(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkSemaphore.Signal();
        // Workers use the groups and the lock until they exit, so all are joined before anything
        // is freed.
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Threads[i].WaitForExit(true);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Threads[i].~Thread();
        HALVO_FREE(kMemDefault, m_Threads);
        m_Threads = nullptr;
    }
    if (m_Groups != nullptr)
    {
        for (int i = 0; i < m_GroupCount; ++i)
            m_Groups[i].~JobGroup();
        HALVO_FREE(kMemDefault, m_Groups);
        m_Groups = nullptr;
    }
    m_GroupCount = 0;
    m_WorkerCount = 0;
}

bool JobScheduler::IsOpenGroup(int group) const
{
    // Only the opener lowers pending below 1, so this holds for the opener's thread.
    return group >= 0 && group < m_GroupCount && m_Groups[group].pending.load() >= 1;
}

int JobScheduler::BeginGroup(int jobCount)
{
    if (jobCount < 0)
    {
        LogJobError("JobScheduler: invalid job count", __LINE__);
        return -1;
    }
    // The first pass skips free groups that still have a worker attached, since taking one means
    // waiting; the second pass accepts them.
    int group = ReserveGroup(jobCount, false);
    if (group == -1)
        group = ReserveGroup(jobCount, true);
    if (group == -1)
        LogJobError("JobScheduler: too many job groups", 235);
    return group;
}

int JobScheduler::ReserveGroup(int jobCount, bool busyAllowed)
{
    SemaphoreLock::AutoLock lock(m_Lock);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        if (group.pending.load() != -1 || (!busyAllowed && group.attached > 0))
            continue;
        // Claims the group: other callers now pass over it, even while the lock is dropped below.
        group.pending.store(1);
        // A worker still attached may be reading taken and queued without the lock.
        while (group.attached > 0)
        {
            // A worker needs this lock to detach, so holding it here would keep attached from
            // reaching 0.
            m_Lock.Unlock();
            sched_yield();
            m_Lock.Lock();
        }
        group.taken.store(0);
        group.queued.store(0);
        // Rounds up to a multiple of 256: 300 jobs reserve 512 slots, 0 jobs none. If the rounded
        // figure exceeds the array's limit, the exact count is used.
        size_t room = (static_cast<size_t>(jobCount) + kJobArrayGranularity - 1) / kJobArrayGranularity *
                      kJobArrayGranularity;
        if (room > dynamic_array<JobInfo>::kCapacityMask)
            room = static_cast<size_t>(jobCount);
        group.jobs.reserve(room);
        group.jobs.resize_uninitialized(static_cast<size_t>(jobCount));
        return i;
    }
    return -1;
}

bool JobScheduler::SubmitJob(int groupIndex, JobFunc func, void* userData, int* result)
{
    if (!IsOpenGroup(groupIndex))
    {
        LogJobError("Invalid job group ID", 206);
        return false;
    }
    if (func == nullptr)
    {
        LogJobError("JobScheduler: job without a function", __LINE__);
        return false;
    }
    JobGroup& group = m_Groups[groupIndex];
    // Only the opener's thread submits, so queued cannot move between this load and the increment
    // below.
    int slot = group.queued.load();
    if (slot >= static_cast<int>(group.jobs.size()))
    {
        LogJobError("JobScheduler: more jobs submitted than the group was opened for", __LINE__);
        return false;
    }

    if (m_WorkerCount == 0)
    {
        // Counted as queued and taken so that the wait finds nothing left to run.
        group.queued.store(slot + 1);
        group.taken.store(slot + 1);
        int value = func(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }

    // Counted before it is published; otherwise a fast worker could finish the job and bring
    // pending to 0 while work was still outstanding.
    group.pending.fetch_add(1);
    JobInfo& job = group.jobs[slot];
    job.func = func;
    job.userData = userData;
    job.result = result;
    // Publishes the slot, so its three fields must be written before this.
    int queued = group.queued.fetch_add(1) + 1;
    // Reading taken costs a contended cache line: only when someone sleeps.
    if (m_Sleeping.load() > 0)
        WakeWorkers(queued - group.taken.load());
    return true;
}

void JobScheduler::WakeWorkers(int count)
{
    for (int i = 0; i < count && m_Sleeping.load() > 0; ++i)
    {
        // Several submitters may see the same last sleeper, and that worker may withdraw its count
        // too. Whoever gets below 0 puts the count back and posts no signal.
        if (m_Sleeping.fetch_sub(1) - 1 < 0)
        {
            m_Sleeping.fetch_add(1);
            return;
        }
        m_WorkSemaphore.Signal();
    }
}

bool JobScheduler::TakeJobFromGroup(JobGroup& group, JobInfo& job)
{
    int taken = group.taken.load();
    for (;;)
    {
        if (taken >= group.queued.load())
            return false;
        if (group.taken.compare_exchange_weak(taken, taken + 1))
        {
            // Only the winner of the exchange reads this slot. The job still counts in pending, so
            // the group cannot be reopened and its array resized meanwhile.
            job = group.jobs[taken];
            return true;
        }
    }
}

// Call with m_Lock held: attached is a plain int that ReserveGroup reads under that lock.
void JobScheduler::DetachWorker(int& currentGroup)
{
    if (currentGroup != -1)
        m_Groups[currentGroup].attached -= 1;
    currentGroup = -1;
}

bool JobScheduler::FetchNextJob(int& currentGroup, JobInfo& job)
{
    // Path without the lock: being attached keeps ReserveGroup from resetting this group. When the
    // hint moves elsewhere, the worker drops to the search below and follows it.
    if (currentGroup != -1 && currentGroup == m_Hint.load() && TakeJobFromGroup(m_Groups[currentGroup], job))
        return true;

    SemaphoreLock::AutoLock lock(m_Lock);
    DetachWorker(currentGroup);
    int hint = m_Hint.load();
    if (hint < 0 || hint >= m_GroupCount)
        hint = 0;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        // Starts at the hint and wraps around: with 4 groups and hint 2 the order is 2, 3, 0, 1.
        int index = (hint + i) % m_GroupCount;
        if (TakeJobFromGroup(m_Groups[index], job))
        {
            m_Groups[index].attached += 1;
            m_Hint.store(index);
            currentGroup = index;
            return true;
        }
    }
    return false;
}

void JobScheduler::ExecuteJob(const JobInfo& job, JobGroup& group)
{
    // The result is stored before pending drops, because the waiter may return and release the
    // result slot as soon as the count reaches 0.
    int value = job.func(job.userData);
    if (job.result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = value;
    }
    if (group.pending.fetch_sub(1) - 1 == 0)
        group.done.Signal();
}

// The answer is only a hint read without the lock; FetchNextJob decides whether a job is really
// there. On quit it gives false, and the worker goes on to take the signal Shutdown posts.
bool JobScheduler::SpinForWork()
{
    for (int spin = 0; spin < kWorkerSpinCount; ++spin)
    {
        for (int i = 0; i < m_GroupCount; ++i)
            if (m_Groups[i].taken.load(std::memory_order_relaxed) <
                m_Groups[i].queued.load(std::memory_order_relaxed))
                return true;
        if (m_Quit.load(std::memory_order_relaxed))
            return false;
        CpuRelax();
    }
    return false;
}

void* JobScheduler::WorkerLoop(void* self)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(self);
    int currentGroup = -1;
    JobInfo job;
    while (!scheduler.m_Quit.load())
    {
        if (scheduler.FetchNextJob(currentGroup, job))
        {
            scheduler.ExecuteJob(job, scheduler.m_Groups[currentGroup]);
            continue;
        }
        // Submitters usually hand out jobs in bursts: a short spin catches the next job without the
        // cost of sleeping and being woken for every single one.
        if (scheduler.SpinForWork())
            continue;
        scheduler.m_Sleeping.fetch_add(1);
        // A job submitted between the search and the count above may have found no sleeper to wake:
        // look once more now that submitters can see this worker.
        if (scheduler.FetchNextJob(currentGroup, job))
        {
            // 0 or more means the worker withdrew its own count. Below 0, a submitter had already
            // taken it and a signal is due, so the subtraction is undone.
            bool cancelled = scheduler.m_Sleeping.fetch_sub(1) - 1 >= 0;
            if (!cancelled)
                scheduler.m_Sleeping.fetch_add(1);
            scheduler.ExecuteJob(job, scheduler.m_Groups[currentGroup]);
            if (!cancelled)
            {
                // A submitter already took this worker's count: take the signal it posts. Another
                // sleeper may take it first, so never sleep attached, or the group could not be reused.
                {
                    SemaphoreLock::AutoLock lock(scheduler.m_Lock);
                    scheduler.DetachWorker(currentGroup);
                }
                scheduler.m_WorkSemaphore.WaitForSignal();
            }
            continue;
        }
        // m_Sleeping is not lowered after waking, as WakeWorkers took the count off before it
        // signalled.
        scheduler.m_WorkSemaphore.WaitForSignal();
    }
    SemaphoreLock::AutoLock lock(scheduler.m_Lock);
    scheduler.DetachWorker(currentGroup);
    return nullptr;
}

void JobScheduler::WaitForGroup(int groupIndex)
{
    if (!IsOpenGroup(groupIndex))
    {
        LogJobError("Invalid job group ID", 285);
        return;
    }
    JobGroup& group = m_Groups[groupIndex];
    // Gives up the opener's share. With three jobs unfinished, pending goes from 4 to 3 and the
    // last job signals done; at 0 no signal comes, so waiting would hang.
    if (group.pending.fetch_sub(1) - 1 > 0)
    {
        m_Hint.store(groupIndex);
        JobInfo job;
        // Unclaimed jobs run here. If this thread finishes the last one, it posts the signal
        // itself and the wait below returns at once.
        while (TakeJobFromGroup(group, job))
            ExecuteJob(job, group);
        group.done.WaitForSignal();
    }
    // Goes from 0 to -1, which marks the group free for ReserveGroup.
    group.pending.fetch_sub(1);
}

void CreateJobScheduler()
{
    if (s_JobScheduler != nullptr)
        return;
    // Leaves a processor for the thread that submits and helps in WaitForGroup: 8 processors give
    // 7 workers, 1 gives none.
    int workers = GetProcessorCount() - 1;
    if (workers > JobScheduler::kMaxWorkerCount)
        workers = JobScheduler::kMaxWorkerCount;
    if (workers < 0)
        workers = 0;
    s_JobScheduler = HALVO_NEW(JobScheduler, kMemDefault)(workers, JobScheduler::kDefaultGroupCount, -1);
}

JobScheduler* GetJobScheduler()
{
    return s_JobScheduler;
}

void DestroyJobScheduler()
{
    HALVO_DELETE(s_JobScheduler, kMemDefault);
    s_JobScheduler = nullptr;
}
