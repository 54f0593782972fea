#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Semaphore.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/PersistentManagerTestSupport.h"

namespace
{
// What the operations did, in order, from both threads.
struct EventLog
{
    std::mutex mutex;
    std::vector<std::string> events;

    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    bool Has(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.clear();
    }
};
EventLog gEvents;

// Records "load:", "main:", "deleted:" events under its name; may hold its work on a gate, read a file
// and wait for the main thread to integrate it, ask for a main-thread step and wait for permission.
class TestOperation : public PreloadManagerOperation
{
public:
    explicit TestOperation(const std::string& name, int priority = 0) : m_Name(name)
    {
        WritePriority(priority);
    }

    void RunOnLoadingThread() override
    {
        gEvents.Add("load:" + m_Name);
        m_OnMainThreadDuringLoad.store(IsCurrentThread(Thread::mainThreadId));
        m_Started.store(true);
        if (m_UseGate)
            m_Gate.WaitForSignal();
        if (!m_FileToLoad.empty())
        {
            PersistentManager& manager = GetPersistentManager();
            dynamic_array<int32_t> pathIDs;
            dynamic_array<InstanceID> ids;
            manager.LoadFileCompletely(m_FileToLoad, pathIDs, ids, -1, false, nullptr);
            manager.WaitForIntegration();
            if (m_AfterIntegration)
                m_AfterIntegration();
        }
        if (!m_NeedsMainThreadStep)
            m_Done.store(true);
    }
    void RunOnMainThread() override
    {
        gEvents.Add("main:" + m_Name);
        m_Done.store(true);
    }
    bool NeedsMainThreadStep() override { return m_NeedsMainThreadStep; }
    bool MustCompleteNow() override { return m_MustCompleteNow.load(); }
    bool MayActivate() override { return m_MayActivate.load(); }
    void SetMayActivate(bool value) override { m_MayActivate.store(value); }

    std::string m_Name;
    bool m_UseGate = false;
    bool m_NeedsMainThreadStep = false;
    std::string m_FileToLoad;
    // On the loading thread once the integration of the file it loaded has been waited for.
    std::function<void()> m_AfterIntegration;
    Semaphore m_Gate;
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_OnMainThreadDuringLoad{true};
    std::atomic<bool> m_MustCompleteNow{false};
    std::atomic<bool> m_MayActivate{true};

protected:
    ~TestOperation() override { gEvents.Add("deleted:" + m_Name); }
};

// Turns a hang into a failure: when the guarded code has not finished within a generous limit, the
// rescue runs (it lets the blocked operation go) and the guard reports that it had to.
class Watchdog
{
public:
    explicit Watchdog(std::function<void()> rescue)
        : m_Thread(
              [this, rescue]
              {
                  std::unique_lock<std::mutex> lock(m_Mutex);
                  if (!m_Done.wait_for(lock, std::chrono::seconds(30), [this] { return m_Finished; }))
                  {
                      m_Fired = true;
                      rescue();
                  }
              })
    {
    }
    ~Watchdog() { Finish(); }
    // True when the rescue had to run.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Fired;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    bool m_Fired = false;
    std::thread m_Thread;
};

// A continuation's user data names its operation.
void ResumeCallback(Object*, void* userData)
{
    gEvents.Add("resumed:" + *static_cast<std::string*>(userData));
}
void CleanupCallback(void* userData)
{
    gEvents.Add("cleanup:" + *static_cast<std::string*>(userData));
}

// Every reading of the clock moves it on by one millisecond.
std::atomic<uint64_t> gTicks{0};
uint64_t SteppingTicks()
{
    return gTicks.fetch_add(1000000) + 1000000;
}

int CountIntegrated()
{
    int count = 0;
    for (const AssetEvent& e : AssetEvents())
        count += e.mode == 3 && e.onMainThread ? 1 : 0;
    return count;
}

std::vector<AssetDescription> Assets(int count)
{
    std::vector<AssetDescription> assets;
    for (int i = 1; i <= count; ++i)
        assets.push_back({i, i, 0, 0});
    return assets;
}
} // namespace

class PreloadManagerTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        gEvents.Clear();
        m_Preload.reset(new PreloadManager());
        m_Owner = Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister);
    }
    void TearDown() override
    {
        m_Preload.reset();
        for (auto& operation : m_Operations)
            operation->Release();
        m_Operations.clear();
        SetPreloadThreadScriptingHooks({nullptr, nullptr, nullptr});
        SetUploadThreadLoadedTexturesFunction(nullptr);
        PersistentManagerTest::TearDown();
    }

    // The test keeps its creator's reference until TearDown unless it releases it itself.
    TestOperation* Make(const std::string& name, int priority = 0)
    {
        TestOperation* operation = new TestOperation(name, priority);
        m_Operations.push_back(operation);
        return operation;
    }
    void ReleaseCreatorReference(TestOperation* operation)
    {
        for (size_t i = 0; i < m_Operations.size(); ++i)
            if (m_Operations[i] == operation)
                m_Operations.erase(m_Operations.begin() + i);
        operation->Release();
    }
    void Wait(TestOperation* operation)
    {
        operation->SetContinuation(&ResumeCallback, m_Owner, &operation->m_Name, &CleanupCallback);
    }

    // Runs frames (or the given frame function) until the condition holds; gives up (failing) after a
    // generous wall-clock limit.
    template <class Condition, class Frame> void FramesUntil(Condition condition, Frame frame)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "condition never held";
            frame();
            std::this_thread::yield();
        }
    }
    template <class Condition> void FramesUntil(Condition condition)
    {
        FramesUntil(condition, [&] { m_Preload->FrameUpdate(); });
    }

    void FramesUntilIdle()
    {
        FramesUntil([&] { return !m_Preload->IsBusy(); });
        // The operations that finished during the last frame complete in the next one.
        m_Preload->FrameUpdate();
    }

    std::unique_ptr<PreloadManager> m_Preload;
    std::vector<TestOperation*> m_Operations;
    Object* m_Owner = nullptr;
};

TEST_F(PreloadManagerTest, TheHighestPriorityRunsFirstAndEqualPrioritiesKeepTheirQueueOrder)
{
    struct Case
    {
        std::vector<int> priorities;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 5}, {"load:1", "load:0"}},
        {{3, 3, 3}, {"load:0", "load:1", "load:2"}},
        {{1, 7, -2, 7, 2}, {"load:1", "load:3", "load:4", "load:0", "load:2"}},
    };
    for (const Case& c : cases)
    {
        gEvents.Clear();
        // A fresh manager: all are queued before the first frame starts its thread.
        m_Preload.reset(new PreloadManager());
        for (size_t i = 0; i < c.priorities.size(); ++i)
            m_Preload->Enqueue(Make(std::to_string(i), c.priorities[i]));
        FramesUntilIdle();
        std::vector<std::string> loads;
        for (const std::string& e : gEvents.Take())
            if (e.compare(0, 5, "load:") == 0)
                loads.push_back(e);
        EXPECT_EQ(loads, c.expected);
    }
    EXPECT_TRUE(m_Preload->IsRunning());
    EXPECT_FALSE(m_Operations.back()->m_OnMainThreadDuringLoad.load());
}

TEST_F(PreloadManagerTest, APriorityChangedWhileQueuedDecidesTheOrder)
{
    TestOperation* first = Make("first", 5);
    TestOperation* second = Make("second", 1);
    m_Preload->Enqueue(first);
    m_Preload->Enqueue(second);
    second->WritePriority(9);
    FramesUntilIdle();
    EXPECT_EQ(gEvents.Take().front(), "load:second");
}

TEST_F(PreloadManagerTest, MayActivateFalseHoldsTheThreadAndEveryLaterOperation)
{
    TestOperation* held = Make("held");
    held->m_NeedsMainThreadStep = true;
    held->SetMayActivate(false);
    Wait(held);
    TestOperation* later = Make("later");
    m_Preload->Enqueue(held);
    m_Preload->Enqueue(later);

    FramesUntil([&] { return m_Preload->IsAwaitingMainThreadStep(); });
    for (int frame = 0; frame < 20; ++frame)
        m_Preload->FrameUpdate();
    EXPECT_EQ(gEvents.Take(), std::vector<std::string>{"load:held"});
    EXPECT_FALSE(held->IsFinished());
    EXPECT_TRUE(m_Preload->IsBusy());

    // The first frame after the flag is set runs the step.
    held->SetMayActivate(true);
    m_Preload->FrameUpdate();
    EXPECT_TRUE(gEvents.Has("main:held"));
    EXPECT_TRUE(held->IsFinished());

    FramesUntilIdle();
    // The completion of the first and the work of the next may interleave.
    const std::vector<std::string> events = gEvents.Take();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "load:held");
    EXPECT_EQ(events[1], "main:held");
    EXPECT_TRUE(gEvents.Has("resumed:held"));
    EXPECT_TRUE(gEvents.Has("cleanup:held"));
    EXPECT_TRUE(gEvents.Has("load:later"));
    // Completed: only the creator's reference is left.
    EXPECT_EQ(held->GetRetainCount(), 1);
    EXPECT_EQ(later->GetRetainCount(), 1);
}

TEST_F(PreloadManagerTest, MustCompleteNowBlocksTheFrameUntilTheQueueIsIdle)
{
    // Also with an earlier operation that waits for permission: the blocked frame could never end.
    for (bool mayActivate : {true, false})
    {
        gEvents.Clear();
        const std::string level = WriteFile(mayActivate ? "a.assets" : "b.assets", Assets(3));
        TestOperation* before = Make("before");
        before->m_NeedsMainThreadStep = true;
        before->SetMayActivate(mayActivate);
        TestOperation* other = Make("other", 3);
        TestOperation* now = Make("now");
        now->m_MustCompleteNow.store(true);
        now->m_FileToLoad = level;
        Wait(now);
        m_Preload->Enqueue(before);
        m_Preload->Enqueue(other);
        m_Preload->Enqueue(now);
        const int integratedBefore = CountIntegrated();

        Watchdog watchdog([before] { before->SetMayActivate(true); });
        m_Preload->FrameUpdate();
        SCOPED_TRACE(mayActivate);
        EXPECT_FALSE(watchdog.Finish()) << "the frame waited for permission that never came";
        EXPECT_FALSE(m_Preload->IsBusy());
        EXPECT_TRUE(gEvents.Has("load:before"));
        EXPECT_TRUE(gEvents.Has("main:before"));
        EXPECT_TRUE(gEvents.Has("load:other"));
        EXPECT_TRUE(gEvents.Has("load:now"));
        EXPECT_TRUE(before->IsFinished() && other->IsFinished() && now->IsFinished());
        EXPECT_EQ(CountIntegrated() - integratedBefore, 3);
        EXPECT_FALSE(GetPersistentManager().HasThreadedObjectsToIntegrate());

        m_Preload->FrameUpdate();
        EXPECT_TRUE(gEvents.Has("resumed:now"));
        EXPECT_EQ(now->GetRetainCount(), 1);
    }
}

TEST_F(PreloadManagerTest, IsBusyWhileAnOperationIsPerformedEvenWithAnEmptyQueue)
{
    EXPECT_FALSE(m_Preload->IsBusy());
    TestOperation* operation = Make("gated");
    operation->m_UseGate = true;
    m_Preload->Enqueue(operation);
    EXPECT_TRUE(m_Preload->IsBusy());

    FramesUntil([&] { return operation->m_Started.load(); });
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Preload->FrameUpdate();
        EXPECT_TRUE(m_Preload->IsBusy());
    }
    operation->m_Gate.Signal();
    FramesUntilIdle();
    EXPECT_FALSE(m_Preload->IsBusy());
    EXPECT_EQ(operation->GetRetainCount(), 1);
}

TEST_F(PreloadManagerTest, StoppingFinishesTheHeldOperationAndCancelsTheQueuedOnes)
{
    TestOperation* held = Make("held");
    held->m_NeedsMainThreadStep = true;
    held->SetMayActivate(false);
    Wait(held);
    TestOperation* queued1 = Make("queued1");
    TestOperation* queued2 = Make("queued2", 4);
    Wait(queued1);
    Wait(queued2);
    m_Preload->Enqueue(held);
    m_Preload->Enqueue(queued1);
    m_Preload->Enqueue(queued2);
    held->WritePriority(10);
    ReleaseCreatorReference(queued1);
    ReleaseCreatorReference(queued2);
    FramesUntil([&] { return m_Preload->IsAwaitingMainThreadStep(); });

    // Shutdown runs the step a may-activate flag still holds back: the thread could never be joined.
    Watchdog watchdog([held] { held->SetMayActivate(true); });
    m_Preload->StopThread();
    EXPECT_FALSE(watchdog.Finish()) << "stopping waited for permission that never came";
    EXPECT_FALSE(m_Preload->IsRunning());
    EXPECT_FALSE(m_Preload->IsBusy());
    const std::vector<std::string> expected = {"load:held",       "main:held",       "resumed:held",
                                               "cleanup:held",    "cleanup:queued1", "deleted:queued1",
                                               "cleanup:queued2", "deleted:queued2"};
    EXPECT_EQ(gEvents.Take(), expected);
    EXPECT_EQ(held->GetRetainCount(), 1);

    // Work queued after a stop starts the thread again.
    TestOperation* again = Make("again");
    m_Preload->Enqueue(again);
    FramesUntilIdle();
    EXPECT_TRUE(gEvents.Has("load:again"));
    EXPECT_TRUE(m_Preload->IsRunning());
}

TEST_F(PreloadManagerTest, EachFrameIntegratesWithinTheBudgetOfTheThreadPriority)
{
    // budget in ms; with a millisecond per look at the clock a frame integrates at most budget + 1 objects.
    struct Case
    {
        int priority;
        int budgetMs;
    };
    const Case cases[] = {
        {kLowPriority, 2}, {kBelowNormalPriority, 4}, {kNormalPriority, 10}, {kHighPriority, 50}, {3, 4}};
    SetMachTickSourceOverride(&SteppingTicks);
    ResetTimeSinceStartup();
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_FLOAT_EQ(PreloadManager::IntegrationBudgetForPriority(c.priority), c.budgetMs / 1000.0f);
        m_Preload->SetThreadPriority(c.priority);
        const int objectCount = 2 * c.budgetMs + 10;
        const std::string path = WriteFile("level" + std::to_string(fileNumber++), Assets(objectCount));
        TestOperation* operation = Make("load");
        operation->m_FileToLoad = path;
        m_Preload->Enqueue(operation);

        const int start = CountIntegrated();
        int largest = 0;
        int frames = 0;
        FramesUntil([&] { return CountIntegrated() - start == objectCount; },
                    [&]
                    {
                        const int before = CountIntegrated();
                        m_Preload->FrameUpdate();
                        const int step = CountIntegrated() - before;
                        largest = step > largest ? step : largest;
                        frames += step > 0 ? 1 : 0;
                    });
        // The float budget may sit just below its millisecond count (10 ms does).
        const double limit = PreloadManager::IntegrationBudgetForPriority(c.priority);
        EXPECT_EQ(largest, 1 + static_cast<int>(std::floor(limit * 1000.0 + 1e-9)));
        EXPECT_LE(largest, c.budgetMs + 1);
        EXPECT_GE(frames, 2);
        FramesUntilIdle();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_EQ(m_Preload->GetThreadPriority(), c.priority);
    }
}

// A record leaves the thread-loaded list before its object is registered and woken; the loading thread's
// wait must last until the waking is over, or it goes on to objects that need the one still waking.
TEST_F(PreloadManagerTest, WaitingForIntegrationEndsOnlyOnceTheLastObjectIsAwake)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool waitReturned = false;
    bool awake = false;
    bool awakeWhenTheWaitReturned = false;
    // The waking holds on until the wait has returned; a correct wait cannot, so the hold gives up after a
    // while and the object wakes.
    GetAssetLog().onMainThreadPostLoad = [&](LoadedAsset&)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return waitReturned; });
        awake = true;
    };
    TestOperation* operation = Make("load");
    operation->m_FileToLoad = WriteFile("one-object", Assets(1));
    operation->m_AfterIntegration = [&]
    {
        std::lock_guard<std::mutex> lock(mutex);
        awakeWhenTheWaitReturned = awake;
        waitReturned = true;
        changed.notify_all();
    };
    m_Preload->Enqueue(operation);
    FramesUntilIdle();
    GetAssetLog().onMainThreadPostLoad = nullptr;
    EXPECT_TRUE(waitReturned);
    EXPECT_TRUE(awakeWhenTheWaitReturned);
    EXPECT_EQ(CountIntegrated(), 1);
}

TEST_F(PreloadManagerTest, TheThreadAttachesToTheRecordedDomainAndEachStepUploadsTextures)
{
    static std::atomic<int> domainAsks{0};
    static std::atomic<void*> attached{nullptr};
    static std::atomic<bool> attachedOffMain{false};
    static std::atomic<int> detaches{0};
    static std::atomic<int> uploads{0};
    static int domain = 0;
    domainAsks = 0;
    attached = nullptr;
    detaches = 0;
    uploads = 0;
    PreloadThreadScriptingHooks hooks;
    hooks.currentDomain = []
    {
        ++domainAsks;
        return static_cast<void*>(&domain);
    };
    hooks.attachThread = [](void* d)
    {
        attached = d;
        attachedOffMain = !IsCurrentThread(Thread::mainThreadId);
    };
    hooks.detachThread = [] { ++detaches; };
    SetPreloadThreadScriptingHooks(hooks);
    SetUploadThreadLoadedTexturesFunction([] { ++uploads; });

    m_Preload->MainThreadStep();
    EXPECT_EQ(uploads.load(), 1);
    EXPECT_FALSE(m_Preload->IsRunning());
    m_Preload->Enqueue(Make("a"));
    FramesUntilIdle();
    EXPECT_EQ(domainAsks.load(), 1);
    EXPECT_EQ(attached.load(), &domain);
    EXPECT_TRUE(attachedOffMain.load());
    EXPECT_GT(uploads.load(), 1);
    m_Preload->StopThread();
    EXPECT_EQ(detaches.load(), 1);
}

TEST_F(PreloadManagerTest, TheGlobalInstanceIsMadeOnFirstUseAndKeepsItsPriority)
{
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(&GetPreloadManager(), &manager);
    EXPECT_STREQ(manager.GetName(), "HalvoPreload");
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
    manager.SetThreadPriority(kHighPriority);

    TestOperation* operation = Make("global");
    manager.Enqueue(operation);
    Wait(operation);
    {
        LogCapture log;
        manager.Enqueue(nullptr);
        EXPECT_TRUE(log.HasMessage("PreloadManager::Enqueue called without an operation"));
    }
    while (!operation->m_Started.load())
        manager.FrameUpdate();
    // The priority a script set before the first load still holds once the thread runs.
    EXPECT_EQ(manager.GetThreadPriority(), kHighPriority);

    DestroyPreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_TRUE(gEvents.Has("resumed:global"));
    EXPECT_EQ(operation->GetRetainCount(), 1);
    DestroyPreloadManager();
}
