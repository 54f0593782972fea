/*
 * Exercises the job scheduler through its group protocol: BeginGroup opens one of four groups for
 * a stated number of jobs, SubmitJob adds them, and WaitForGroup returns when they are done and
 * frees the group. The fixture builds the global scheduler for a chosen processor count, which
 * decides how many workers exist and whether jobs run at submission. Job functions record their
 * runs, results or thread in their user data, and a gate lets a test hold a worker at a known
 * point. Many tests finish by opening all groups again, which would expose a leaked one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "tests/LogCapture.h"

namespace
{
// Creates the global scheduler for an injected processor count and removes it afterwards.
class JobSchedulerTest : public testing::Test
{
protected:
    // The count has to be injected before creation, because the number of workers follows from it.
    // The reference ends with DestroyJobScheduler, so tests that loop over processor counts fetch
    // a new one each round.
    JobScheduler& Create(int processors)
    {
        SetProcessorCountOverride(processors);
        CreateJobScheduler();
        return *GetJobScheduler();
    }

    void TearDown() override
    {
        // Also reached after tests that destroyed the scheduler themselves, so DestroyJobScheduler
        // has to accept that none exists.
        DestroyJobScheduler();
        SetProcessorCountOverride(0);
    }
};

struct Counted
{
    // Atomic because several threads may run CountRun on the same object at once.
    std::atomic<int> runs{0};
    int value = 0;
};

int CountRun(void* userData)
{
    Counted* counted = static_cast<Counted*>(userData);
    counted->runs.fetch_add(1);
    // The scheduler stores this return value through the result pointer given to SubmitJob; a null
    // pointer discards it.
    return counted->value * 2;
}

struct CallerRecord
{
    // A plain field: it is read only where the job has already run inline on the reading thread.
    ThreadID thread;
};

int RecordCaller(void* userData)
{
    static_cast<CallerRecord*>(userData)->thread = Thread::GetCurrentThreadID();
    return 7;
}

// Opens every group and checks that exactly all of them could be opened, then frees them again.
void ExpectAllGroupsFree(JobScheduler& scheduler)
{
    // All groups are held open together before the first is waited on; opening and freeing them
    // one by one would pass with a single free group. Each is announced for one job but gets none,
    // so the wait must also return for a group that was never filled.
    std::vector<int> groups;
    for (int i = 0; i < scheduler.GetGroupCount(); ++i)
    {
        groups.push_back(scheduler.BeginGroup(1));
        EXPECT_NE(-1, groups.back()) << "group " << i << " was not free";
    }
    for (int group : groups)
        if (group != -1)
            scheduler.WaitForGroup(group);
}

TEST_F(JobSchedulerTest, WorkerCountLeavesOneProcessorAndIsCapped)
{
    EXPECT_EQ(nullptr, GetJobScheduler());
    struct Case
    {
        int processors, workers;
    };
    // One processor is left for the submitting thread, so 4 give three workers. The cap of 128 is
    // reached at 129 processors, and 200 stay at it.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 3}, {129, 128}, {200, 128}};
    for (const Case& c : cases)
    {
        JobScheduler& scheduler = Create(c.processors);
        EXPECT_EQ(c.workers, scheduler.GetWorkerCount()) << c.processors;
        EXPECT_EQ(4, scheduler.GetGroupCount());
        // Each round removes its own scheduler, since TearDown would see only the last one.
        DestroyJobScheduler();
        EXPECT_EQ(nullptr, GetJobScheduler());
    }
}

TEST_F(JobSchedulerTest, SingleProcessorRunsJobsInlineAtSubmission)
{
    LogCapture log;
    JobScheduler& scheduler = Create(1);
    ASSERT_EQ(0, scheduler.GetWorkerCount());
    int group = scheduler.BeginGroup(2);
    ASSERT_NE(-1, group);

    Counted counted;
    counted.value = 21;
    int result = 0;
    CallerRecord caller;
    // Without workers nobody would pick up a queued job, so SubmitJob runs it before it returns.
    // The count and the result, 21 * 2 = 42, are therefore checked before the wait.
    EXPECT_TRUE(scheduler.SubmitJob(group, CountRun, &counted, &result));
    EXPECT_EQ(1, counted.runs.load());
    EXPECT_EQ(42, result);
    EXPECT_TRUE(scheduler.SubmitJob(group, RecordCaller, &caller, nullptr));
    EXPECT_TRUE(IsCurrentThread(caller.thread));

    // The wait has to free the group without running its jobs a second time.
    scheduler.WaitForGroup(group);
    EXPECT_EQ(1, counted.runs.load());
    ExpectAllGroupsFree(scheduler);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST_F(JobSchedulerTest, TooManyGroupsAndInvalidIdsAreRefused)
{
    // One processor gives no workers and three give two, so inline and queued operation must
    // refuse in the same way.
    for (int processors : {1, 3})
    {
        LogCapture log;
        JobScheduler& scheduler = Create(processors);
        int groups[4];
        for (int& group : groups)
            group = scheduler.BeginGroup(4);
        // Open groups count against the limit even while they have no jobs, so the fifth is
        // refused.
        EXPECT_EQ(-1, scheduler.BeginGroup(4));
        EXPECT_EQ(1u, log.CountMessages("JobScheduler: too many job groups"));
        for (int group : groups)
            scheduler.WaitForGroup(group);

        // Out of range, and a group that is free (never opened, or already waited on).
        Counted counted;
        log.Clear();
        // groups[0] is in range, but the wait above freed it. Each of the four ids is reported
        // twice, once by the submit and once by the wait, which makes eight messages.
        for (int bad : {-1, 4, 1000, groups[0]})
        {
            EXPECT_FALSE(scheduler.SubmitJob(bad, CountRun, &counted, nullptr)) << bad;
            scheduler.WaitForGroup(bad);
        }
        EXPECT_EQ(8u, log.CountMessages("Invalid job group ID"));
        EXPECT_EQ(0, counted.runs.load());
        // The refused waits left the group counters intact.
        ExpectAllGroupsFree(scheduler);
        // Still eight entries: opening and freeing the groups again added none.
        EXPECT_EQ(8u, log.Entries().size()) << log.Console();
        DestroyJobScheduler();
    }
}

TEST_F(JobSchedulerTest, JobsBeyondTheAnnouncedCountAreRefused)
{
    for (int processors : {1, 4})
    {
        LogCapture log;
        JobScheduler& scheduler = Create(processors);
        Counted counted;
        int group = scheduler.BeginGroup(2);
        EXPECT_TRUE(scheduler.SubmitJob(group, CountRun, &counted, nullptr));
        EXPECT_TRUE(scheduler.SubmitJob(group, CountRun, &counted, nullptr));
        // The limit counts submissions, not jobs still pending: with one processor the first two
        // have already run by now, and the third is refused all the same.
        EXPECT_FALSE(scheduler.SubmitJob(group, CountRun, &counted, nullptr));
        EXPECT_EQ(1u, log.CountMessages("JobScheduler: more jobs submitted than the group was opened for"));
        // The group is already full, yet the message is the one about the missing function.
        EXPECT_FALSE(scheduler.SubmitJob(group, nullptr, &counted, nullptr));
        EXPECT_EQ(1u, log.CountMessages("JobScheduler: job without a function"));
        scheduler.WaitForGroup(group);
        EXPECT_EQ(2, counted.runs.load());

        // A negative count opens no group, whereas zero is accepted, as the next test shows.
        EXPECT_EQ(-1, scheduler.BeginGroup(-1));
        EXPECT_EQ(1u, log.CountMessages("JobScheduler: invalid job count"));
        ExpectAllGroupsFree(scheduler);
        DestroyJobScheduler();
    }
}

TEST_F(JobSchedulerTest, EmptyGroupIsFreeAfterWaiting)
{
    // No job ever completes in an empty group, so the wait alone has to free it. Losing one group
    // per round would still let all three rounds find one of the four; the check after the loop
    // would expose that.
    for (int processors : {1, 4})
    {
        LogCapture log;
        JobScheduler& scheduler = Create(processors);
        for (int round = 0; round < 3; ++round)
        {
            int group = scheduler.BeginGroup(0);
            ASSERT_NE(-1, group);
            scheduler.WaitForGroup(group);
        }
        ExpectAllGroupsFree(scheduler);
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
        DestroyJobScheduler();
    }
}

// One counter per job, so that a job run twice cannot hide another that was skipped, as it could
// in a single total.
struct Tally
{
    std::unique_ptr<std::atomic<int>[]> runs;
    std::unique_ptr<int[]> results;
};

// User data of one job. The scheduler is given its address, so the vector that holds it must not
// be resized while jobs are pending.
struct TallyJob
{
    Tally* tally;
    int index;
};

int RunTallyJob(void* userData)
{
    TallyJob* job = static_cast<TallyJob*>(userData);
    job->tally->runs[job->index].fetch_add(1);
    // One more than the index, so that job 0 also returns something other than the 0 its result
    // starts with.
    return job->index + 1;
}

class JobSchedulerLoadTest : public JobSchedulerTest, public testing::WithParamInterface<int>
{
};

TEST_P(JobSchedulerLoadTest, EveryJobRunsExactlyOnce)
{
    LogCapture log;
    JobScheduler& scheduler = Create(GetParam());
    const int kJobs = 100000;
    const int kGroups = 4;
    const int kPerGroup = kJobs / kGroups;
    Tally tally;
    tally.runs.reset(new std::atomic<int>[kJobs]);
    tally.results.reset(new int[kJobs]);
    std::vector<TallyJob> jobs(kJobs);
    for (int i = 0; i < kJobs; ++i)
    {
        // Array new need not initialise the atomics, so they are set to zero before the first job
        // counts in them.
        tally.runs[i].store(0);
        tally.results[i] = 0;
        jobs[i] = TallyJob{&tally, i};
    }

    for (int round = 0; round < 2; ++round)
    {
        int groups[kGroups];
        for (int g = 0; g < kGroups; ++g)
        {
            groups[g] = scheduler.BeginGroup(kPerGroup);
            ASSERT_NE(-1, groups[g]);
        }
        // Interleaved submission keeps all four groups busy at once.
        for (int i = 0; i < kPerGroup; ++i)
            for (int g = 0; g < kGroups; ++g)
            {
                // Each group owns a slice of 25000 jobs: group 2 with i = 5 submits job 50005.
                int index = g * kPerGroup + i;
                ASSERT_TRUE(scheduler.SubmitJob(groups[g], RunTallyJob, &jobs[index], &tally.results[index]));
            }
        for (int g = 0; g < kGroups; ++g)
            scheduler.WaitForGroup(groups[g]);

        int wrong = 0;
        // The counters are not cleared between rounds, so they must stand at 1 after the first and
        // at 2 after the second. Mismatches are totalled to give one failure instead of up to
        // 100000.
        for (int i = 0; i < kJobs; ++i)
            if (tally.runs[i].load() != round + 1 || tally.results[i] != i + 1)
                ++wrong;
        EXPECT_EQ(0, wrong) << "round " << round;
    }
    ExpectAllGroupsFree(scheduler);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

// These are processor counts; they give three and seven workers.
INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerLoadTest, testing::Values(4, 8));

// Holds a thread inside a job: started tells the test that the job is running, and release lets it
// go on to set finished. The thread id is written before started is signalled, so it may be read
// once that signal has arrived.
struct Gate
{
    Semaphore started;
    Semaphore release;
    std::atomic<bool> finished{false};
    ThreadID thread;
};

int BlockUntilReleased(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->thread = Thread::GetCurrentThreadID();
    gate->started.Signal();
    gate->release.WaitForSignal();
    gate->finished.store(true);
    return 1;
}

TEST_F(JobSchedulerTest, WaitBlocksUntilAJobTakenByAWorkerFinishes)
{
    JobScheduler& scheduler = Create(2);
    ASSERT_EQ(1, scheduler.GetWorkerCount());
    Gate gate;
    int result = 0;
    int group = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, BlockUntilReleased, &gate, &result));
    // Only the worker can start the job: this thread has not begun to wait.
    gate.started.WaitForSignal();
    EXPECT_FALSE(IsCurrentThread(gate.thread));

    std::thread releaser(
        [&]
        {
            // The pause only makes an early return visible; a correct wait returns after it either way.
            Thread::Sleep(0.02);
            gate.release.Signal();
        });
    // The job has been taken by the worker but is blocked inside it. A wait that only looked for
    // unstarted jobs would return now, with finished still false.
    scheduler.WaitForGroup(group);
    EXPECT_TRUE(gate.finished.load());
    EXPECT_EQ(1, result);
    releaser.join();
    ExpectAllGroupsFree(scheduler);
}

TEST_F(JobSchedulerTest, WaitingThreadRunsJobsWhenWorkersAreBusy)
{
    JobScheduler& scheduler = Create(2);
    Gate gate;
    int busy = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(busy, BlockUntilReleased, &gate, nullptr));
    gate.started.WaitForSignal();

    // The only worker is held: the waiter must run these itself.
    Counted counted;
    int group = scheduler.BeginGroup(50);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, CountRun, &counted, nullptr));
    // The held worker is released only after this call, so a waiter that merely slept would hang
    // here instead of failing a check.
    scheduler.WaitForGroup(group);
    EXPECT_EQ(50, counted.runs.load());

    gate.release.Signal();
    scheduler.WaitForGroup(busy);
    EXPECT_TRUE(gate.finished.load());
    ExpectAllGroupsFree(scheduler);
}

// Four threads with at most one open group each never need more than the four groups there are, so
// a -1 from BeginGroup counts as an error.
TEST_F(JobSchedulerTest, SeveralThreadsUseTheirOwnGroups)
{
    JobScheduler& scheduler = Create(4);
    const int kThreads = 4;
    const int kRounds = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    // Lives on this thread's stack for one round only. That works because
                    // WaitForGroup does not return before the group's jobs have finished with it.
                    Counted counted;
                    int group = scheduler.BeginGroup(16);
                    if (group == -1)
                    {
                        wrong.fetch_add(1);
                        continue;
                    }
                    for (int i = 0; i < 16; ++i)
                        scheduler.SubmitJob(group, CountRun, &counted, nullptr);
                    scheduler.WaitForGroup(group);
                    if (counted.runs.load() != 16)
                        wrong.fetch_add(1);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
    ExpectAllGroupsFree(scheduler);
}
} // namespace
