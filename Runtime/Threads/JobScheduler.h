#pragma once
// The job scheduler: a pool of worker threads (one fewer than the processors, at most 128) that runs
// short jobs in groups. A caller opens a group for n jobs with BeginGroup, submits at most n jobs to it
// from that one thread, and waits on it with WaitForGroup, which helps run the jobs and frees the group.
// Without workers, jobs run at submission on the submitting thread. Result slots and user data must
// stay valid until WaitForGroup returns.

#include <atomic>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SemaphoreLock.h"

class Thread;
struct JobGroup;

typedef int (*JobFunc)(void* userData);

struct JobInfo
{
    JobFunc func;
    void* userData;
    int* result;
};

class JobScheduler
{
public:
    enum
    {
        kMaxWorkerCount = 128,
        kDefaultGroupCount = 4,
    };

    // firstProcessor < 0: workers are not tied to processors (the processor is recorded only).
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A group id, or -1 (logged) when all groups are open or the count is negative.
    int BeginGroup(int jobCount);
    // False (logged) for an id that is not an open group, a null function or a job beyond the group's count.
    bool SubmitJob(int group, JobFunc func, void* userData, int* result);
    // Returns once every job of the group has finished; the group is free afterwards.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    void Init(int workerCount, int groupCount, int firstProcessor);
    void Shutdown();
    bool IsOpenGroup(int group) const;
    int ReserveGroup(int jobCount, bool busyAllowed);
    void WakeWorkers(int count);
    bool TakeJobFromGroup(JobGroup& group, JobInfo& job);
    bool FetchNextJob(int& currentGroup, JobInfo& job);
    void ExecuteJob(const JobInfo& job, JobGroup& group);
    void DetachWorker(int& currentGroup);
    bool SpinForWork();
    static void* WorkerLoop(void* self);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Threads;
    std::atomic<bool> m_Quit;
    SemaphoreLock m_Lock;
    Semaphore m_WorkSemaphore;
    std::atomic<int> m_Sleeping;
    std::atomic<int> m_Hint;
};

// Creates the global scheduler sized by GetProcessorCount (no effect when it exists); main thread only.
void CreateJobScheduler();
// The global scheduler, or null before CreateJobScheduler and after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
// Stops the workers and deletes the global scheduler; every group must have been waited on.
void DestroyJobScheduler();
