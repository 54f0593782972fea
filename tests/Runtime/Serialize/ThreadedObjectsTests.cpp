/*
 * Tests how objects read ahead of time are handed over to the main thread. A read leaves a record
 * in the PersistentManager; integration then registers the object under its instance id and wakes
 * it a second time, with mode 3. LoadingJob plays the loader: it reads, then blocks in
 * WaitForIntegration, and that wait is what lets the per-frame IntegrateThreadedObjects do any
 * work. A test that runs a LoadingJob must drain the queue before it joins the thread, or both
 * sides would wait for each other. The other tests queue objects with no loader waiting and take
 * them out with the calls that integrate at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/PersistentManagerTestSupport.h"

namespace
{
const char* const kStall = "Stalling Integration because ThreadAwake for object is not completed";
const char* const kActivation =
    "Internal thread activation error. Activating object that has not been fully thread loaded.";

// Every reading of the clock moves it on by one millisecond.
std::atomic<uint64_t> gTicks{0};
uint64_t SteppingTicks()
{
    // fetch_add returns the value before the addition, so the step is added once more: the first
    // reading is 1000000, the second 2000000. The atomic is needed because the loading thread and
    // the main thread may both read the clock.
    return gTicks.fetch_add(1000000) + 1000000;
}

// What a loading thread does: read a file (or single ids), then wait for the main thread.
struct LoadingJob
{
    // The fields above done are plain data. The test fills in the inputs before the thread starts
    // and reads the results only after done is set or integration has been requested, so they need
    // no lock.
    PersistentManager* manager = nullptr;
    std::string path;
    InstanceID extraID = 0;
    Object* extra = nullptr;
    // Starts as true so that the test's EXPECT_FALSE can only pass if Run really made the lookup.
    bool extraRegistered = true;
    dynamic_array<InstanceID> ids;
    // With this set and extraID left at 0 the job reads nothing and goes straight to the wait,
    // which serves a test that has already queued its records.
    bool extraOnly = false;
    std::atomic<bool> done{false};

    static void* Run(void* self)
    {
        LoadingJob& job = *static_cast<LoadingJob*>(self);
        if (!job.extraOnly)
        {
            dynamic_array<int32_t> pathIDs;
            job.manager->LoadFileCompletely(job.path, pathIDs, job.ids, -1, false, nullptr);
        }
        if (job.extraID != 0)
        {
            // Off the main thread the object model asks the manager's threaded road.
            job.extra = Object::FindObjectByID(job.extraID);
            // Must be looked up before WaitForIntegration: once the main thread has integrated the
            // object it is registered, and the answer would be true.
            job.extraRegistered = Object::FindLoadedObjectByIDLocked(job.extraID) != nullptr;
        }
        // Blocks until the main thread has integrated what is queued. The results above are
        // complete by now, and done is set only afterwards, so a true done means that both the
        // reading and the waiting are over.
        job.manager->WaitForIntegration();
        job.done.store(true);
        return nullptr;
    }
};

// Returns once a loader has reached WaitForIntegration. LoadingJob fills ids before that call, so
// the main thread may read job.ids from here on although the job is still running.
void WaitUntilIntegrationRequested(PersistentManager& manager)
{
    while (!manager.IsIntegrationRequested())
        std::this_thread::yield();
}

int CountLoaded(const dynamic_array<InstanceID>& ids)
{
    // Counts registered objects only. An object that is read but still queued adds nothing, which
    // is how the tests tell a queued object from an integrated one.
    int count = 0;
    for (InstanceID id : ids)
        count += Object::FindLoadedObjectByID(id) != nullptr ? 1 : 0;
    return count;
}
} // namespace

class ThreadedObjectsTest : public PersistentManagerTest
{
protected:
    std::string ThreeAssets(const char* name)
    {
        // In each entry the first number is the identifier in the file, the one
        // GetInstanceIDFromPathAndFileID takes. The three identifiers 1, 2 and 3 give a file with
        // exactly three objects.
        return WriteFile(name, {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}});
    }
};

// Runs the whole handover with a real second thread: a bulk load of three objects plus a single
// lookup from another file, while the main thread integrates in small slices as a frame loop
// would.
TEST_F(ThreadedObjectsTest, LoadingThreadReadsAFileThatTheMainThreadIntegrates)
{
    const std::string path = ThreeAssets("level.assets");
    const std::string other = WriteFile("other.assets", {{8, 80, 0, 0}});
    LoadingJob job;
    job.manager = m_Manager.get();
    job.path = path;
    job.extraID = m_Manager->GetInstanceIDFromPathAndFileID(other, 8);
    Thread thread;
    thread.Run(&LoadingJob::Run, &job);
    // Waits on done rather than on an empty queue: the queue is also empty before the loader has
    // read anything, and leaving then would end in a join on a thread that nobody integrates for.
    while (!job.done.load())
    {
        m_Manager->IntegrateThreadedObjects(0.005f);
        std::this_thread::yield();
    }
    thread.WaitForExit();

    ASSERT_EQ(job.ids.size(), 3u);
    EXPECT_EQ(CountLoaded(job.ids), 3);
    ASSERT_NE(job.extra, nullptr);
    // The loader got a usable pointer, but the id was not registered yet. Registration belongs to
    // the main thread, and the next check shows that it yields the same object.
    EXPECT_FALSE(job.extraRegistered);
    EXPECT_EQ(Object::FindLoadedObjectByID(job.extraID), job.extra);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_FALSE(m_Manager->IsIntegrationRequested());

    // Each object: woken on the loading thread, then once with mode 3 on the main thread.
    const std::vector<AssetEvent> events = AssetEvents();
    dynamic_array<InstanceID> all = job.ids;
    all.push_back(job.extraID);
    for (InstanceID id : all)
    {
        int loading = 0, integrated = 0;
        for (const AssetEvent& e : events)
        {
            if (e.instanceID != id)
                continue;
            // Mode and thread are checked together, so a wake-up with the right mode on the wrong
            // thread is not counted and the sums below come out as 0.
            loading += e.mode == -1 && !e.onMainThread ? 1 : 0;
            integrated += e.mode == 3 && e.onMainThread ? 1 : 0;
        }
        EXPECT_EQ(loading, 1) << id;
        EXPECT_EQ(integrated, 1) << id;
    }
}

// Uses the stepping clock so that the budget depends on the number of clock readings and not on
// the speed of the machine.
TEST_F(ThreadedObjectsTest, EachCallIntegratesWithinItsTimeBudget)
{
    // Set before the loading thread starts, so both threads see the stepping clock from their
    // first reading.
    SetMachTickSourceOverride(&SteppingTicks);
    ResetTimeSinceStartup();
    LoadingJob job;
    job.manager = m_Manager.get();
    job.path = ThreeAssets("level.assets");
    Thread thread;
    thread.Run(&LoadingJob::Run, &job);
    WaitUntilIntegrationRequested(*m_Manager);

    // With no time to spare a call integrates one record (a call may find the lock taken and do nothing).
    for (int expected = 1; expected <= 2; ++expected)
    {
        int loaded = CountLoaded(job.ids);
        // Repeats until the count moves, because a call that finds the lock taken leaves it
        // unchanged. The check after the loop then proves that the successful call added exactly
        // one: from 0 to 1 in the first round, from 1 to 2 in the second. The third object is left
        // for the larger budget.
        while (loaded == expected - 1)
        {
            m_Manager->IntegrateThreadedObjects(0.0f);
            loaded = CountLoaded(job.ids);
        }
        EXPECT_EQ(loaded, expected);
    }
    // A budget of a second covers the rest at a millisecond per look at the clock.
    while (m_Manager->HasThreadedObjectsToIntegrate())
        m_Manager->IntegrateThreadedObjects(1.0f);
    EXPECT_EQ(CountLoaded(job.ids), 3);
    thread.WaitForExit();
    EXPECT_TRUE(job.done.load());
}

// Shows that the budget alone starts nothing: with no thread in WaitForIntegration even 100
// seconds leave all three records queued, still marked as loading and findable through
// FindThreadedObject.
TEST_F(ThreadedObjectsTest, WithoutAWaitingLoaderNothingIsIntegratedPerFrame)
{
    const dynamic_array<InstanceID> ids = LoadAll(ThreeAssets("level.assets"));
    m_Manager->IntegrateThreadedObjects(100.0f);
    EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ(CountLoaded(ids), 0);
    for (InstanceID id : ids)
    {
        EXPECT_TRUE(m_Manager->IsThreadLoading(id));
        EXPECT_NE(m_Manager->FindThreadedObject(id), nullptr);
    }

    // All at once: registered, then woken with mode 3 in ascending id order.
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(CountLoaded(ids), 3);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    std::vector<InstanceID> woken;
    for (const AssetEvent& e : AssetEvents())
        if (e.mode == 3)
            woken.push_back(e.instanceID);
    // Compares the whole sequence, so a missing, repeated or misplaced wake-up fails as well as a
    // wrong id.
    EXPECT_EQ(woken, std::vector<InstanceID>(ids.begin(), ids.end()));
}

// A record that has been added but not completed blocks the finished object queued after it.
// Integration logs the stall and leaves that object unregistered, instead of stepping over the
// gap.
TEST_F(ThreadedObjectsTest, AnUnfinishedFirstRecordStallsIntegration)
{
    const std::string path = ThreeAssets("level.assets");
    const InstanceID finished = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    // Added before the read below so that it is ahead of the finished object. Keeping the pointer
    // lets the test complete this very record later.
    ThreadedObjectRecord* unfinished = m_Manager->AddThreadedObjectRecord(50000);
    ASSERT_NE(m_Manager->LoadObjectByInstanceID(finished), nullptr);

    LoadingJob job;
    job.manager = m_Manager.get();
    job.extraOnly = true;
    Thread thread;
    thread.Run(&LoadingJob::Run, &job);
    WaitUntilIntegrationRequested(*m_Manager);
    {
        LogCapture log;
        // Loops until the message appears, since a single call may do nothing while the loader
        // holds the lock.
        while (!log.HasMessage(kStall))
            m_Manager->IntegrateThreadedObjects(1.0f);
        EXPECT_EQ(Object::FindLoadedObjectByID(finished), nullptr);

        // Direct activation does not wait for the record either: it logs an error, returns null
        // and keeps the record, so the id still counts as loading.
        EXPECT_EQ(m_Manager->ActivateThreadedObject(50000), nullptr);
        EXPECT_EQ(log.CountMessages(kActivation), 1u);
        EXPECT_TRUE(m_Manager->IsThreadLoading(50000));
        // An id with no record is simply not there.
        EXPECT_EQ(m_Manager->ActivateThreadedObject(60000), nullptr);
        EXPECT_EQ(log.CountMessages(kActivation), 1u);
    }

    // Completing the record with a null object stands for a read that produced nothing. It removes
    // the blockage, and it has to come before WaitForExit because the loader stays blocked until
    // the queue is drained.
    m_Manager->CompleteThreadedObjectRecord(unfinished, nullptr);
    while (m_Manager->HasThreadedObjectsToIntegrate())
        m_Manager->IntegrateThreadedObjects(1.0f);
    thread.WaitForExit();
    EXPECT_NE(Object::FindLoadedObjectByID(finished), nullptr);
}

// Follows one object from queued to integrated without a loader. Before activation
// LoadObjectByInstanceID answers with the queued object while the registry still returns null;
// afterwards the registry has it and the record is gone.
TEST_F(ThreadedObjectsTest, ActivationIntegratesOneObjectNow)
{
    const std::string path = ThreeAssets("level.assets");
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID(path, 3);
    Object* object = m_Manager->LoadObjectByInstanceID(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(m_Manager->LoadObjectByInstanceID(id), object);
    EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
    EXPECT_TRUE(object->IsPersistent());

    // The main-thread lookup finds it waiting and integrates it instead of reading it again.
    EXPECT_EQ(Object::FindObjectByID(id), object);
    EXPECT_EQ(Object::FindLoadedObjectByID(id), object);
    EXPECT_EQ(LiveAssetsWithID(id), 1);
    EXPECT_EQ(m_Manager->FindThreadedObject(id), nullptr);
    const std::vector<AssetEvent> events = AssetEvents();
    // Two events in all: the wake-up of the single read and the one of the integration. A second
    // read, or a load of the file's other objects, would add more.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mode, -1);
    EXPECT_EQ(events[1].mode, 3);
}

// Loads the third object from inside the wake-up of the first, so the bulk load meets an id that
// was read while it was running. It must not read that id again, yet it still lists it, since all
// three ids are found later.
TEST_F(ThreadedObjectsTest, AnObjectLoadedDuringABulkLoadIsReadOnce)
{
    const std::string path = ThreeAssets("level.assets");
    const InstanceID third = m_Manager->GetInstanceIDFromPathAndFileID(path, 3);
    PersistentManager* manager = m_Manager.get();
    GetAssetLog().onLoadingThread = [manager, third](LoadedAsset& asset)
    {
        if (asset.m_Value == 1)
            manager->LoadObjectByInstanceID(third);
    };
    const dynamic_array<InstanceID> ids = LoadAll(path);
    // Cleared before the next bulk load, because other.assets also holds an object with the value
    // 1 and would trigger the hook again.
    GetAssetLog().onLoadingThread = nullptr;
    EXPECT_EQ(LiveAssetsWithID(third), 1);
    EXPECT_FALSE(m_Manager->IsThreadLoading(third + 100));
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(CountLoaded(ids), 3);

    // An id read on its own outside a bulk load, then unloaded, is read again by the next bulk load.
    const std::string other = ThreeAssets("other.assets");
    const InstanceID single = m_Manager->GetInstanceIDFromPathAndFileID(other, 2);
    ASSERT_NE(m_Manager->LoadObjectByInstanceID(single), nullptr);
    Object* integrated = m_Manager->ActivateThreadedObject(single);
    ASSERT_NE(integrated, nullptr);
    // Deleting takes the object mutex around DeleteObjectNow. After it the id has neither a live
    // object nor a record, so the bulk load below has to read it afresh instead of trusting that
    // it was once read.
    LockObjectMutex();
    DeleteObjectNow(integrated);
    UnlockObjectMutex();
    const dynamic_array<InstanceID> again = LoadAll(other);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(CountLoaded(again), 3);
    EXPECT_EQ(LiveAssetsWithID(single), 1);
}

// An object that is already queued or loaded gets the id 0 in the result of a later bulk load, so
// that caller can tell which objects its own load brought in. The live count of 1 shows that no
// second copy was made.
TEST_F(ThreadedObjectsTest, BulkLoadsSkipObjectsAlreadyQueuedOrLoaded)
{
    const std::string path = ThreeAssets("level.assets");
    const dynamic_array<InstanceID> first = LoadAll(path);
    const dynamic_array<InstanceID> queued = LoadAll(path);
    m_Manager->IntegrateAllThreadedObjects();
    const dynamic_array<InstanceID> loaded = LoadAll(path);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(first[i], 0);
        EXPECT_EQ(queued[i], 0);
        EXPECT_EQ(loaded[i], 0);
        EXPECT_EQ(LiveAssetsWithID(first[i]), 1);
    }

    // A list of ids: duplicates, 0 and ids of no file each advance the progress and read nothing extra.
    const std::string other = ThreeAssets("other.assets");
    const InstanceID a = m_Manager->GetInstanceIDFromPathAndFileID(other, 1);
    const InstanceID b = m_Manager->GetInstanceIDFromPathAndFileID(other, 3);
    // Of the six entries only the first a and b lead to a read: the second a is a duplicate, 0 and
    // 77776 name nothing, and first[0] is loaded already. Progress still counts all six, so 6 of 6
    // items bring the output to the full 0.9.
    const InstanceID ids[] = {a, a, 0, 77776, b, first[0]};
    float output = 0;
    LoadProgress progress(&output, 0.9f, 6);
    m_Manager->LoadObjects(ids, 6, &progress);
    EXPECT_EQ(progress.currentItem, 6);
    EXPECT_FLOAT_EQ(output, 0.9f);
    EXPECT_EQ(LiveAssetsWithID(a), 1);
    EXPECT_EQ(LiveAssetsWithID(b), 1);
    EXPECT_EQ(LiveAssetsWithID(first[0]), 1);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_NE(Object::FindLoadedObjectByID(a), nullptr);
    EXPECT_NE(Object::FindLoadedObjectByID(b), nullptr);
}

// Extraction moves finished records into the caller's queue and takes them out of the manager. The
// unfinished record 50000 stays, since its object does not exist yet, and therefore something is
// still left to integrate.
TEST_F(ThreadedObjectsTest, ExtractionLeavesRecordsThatAreStillBeingRead)
{
    const std::string path = ThreeAssets("level.assets");
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID(path, 1);
    m_Manager->AddThreadedObjectRecord(50000);
    ASSERT_NE(m_Manager->LoadObjectByInstanceID(id), nullptr);

    AwakeQueue queue;
    m_Manager->ExtractThreadedObjects(queue);
    ASSERT_EQ(queue.GetList(AwakeQueue::kAssetKind).size(), 1u);
    EXPECT_EQ(queue.GetList(AwakeQueue::kAssetKind)[0].instanceID, id);
    EXPECT_EQ(m_Manager->FindThreadedObject(id), nullptr);
    EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_TRUE(m_Manager->IsThreadLoading(50000));
    // An extracted object is no longer known to the manager and becomes findable by id only
    // through this call.
    queue.RegisterInstanceIDs();
    EXPECT_NE(Object::FindLoadedObjectByID(id), nullptr);
}

// An object that is already registered must be returned as it is, whichever thread asks. The event
// count is taken before the two loads, so any hidden read or wake-up shows up as a difference.
TEST_F(ThreadedObjectsTest, ALiveObjectIsAnsweredNotReadAgain)
{
    const std::string path = ThreeAssets("level.assets");
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    Object* live = m_Manager->ReadAndActivateObject(id);
    ASSERT_NE(live, nullptr);
    const size_t eventsBefore = AssetEvents().size();

    // On the main thread and on a loading thread alike: the live object, no copy and no record.
    LogCapture log;
    EXPECT_EQ(m_Manager->LoadObjectByInstanceID(id), live);
    struct DirectLoad
    {
        PersistentManager* manager;
        InstanceID id;
        Object* object;
        static void* Run(void* self)
        {
            DirectLoad& load = *static_cast<DirectLoad*>(self);
            load.object = load.manager->LoadObjectByInstanceID(load.id);
            return nullptr;
        }
    } load{m_Manager.get(), id, nullptr};
    Thread thread;
    thread.Run(&DirectLoad::Run, &load);
    // Joined before load.object is read, because the field is a plain pointer written by the other
    // thread.
    thread.WaitForExit();
    EXPECT_EQ(load.object, live);
    EXPECT_EQ(LiveAssetsWithID(id), 1);
    EXPECT_EQ(AssetEvents().size(), eventsBefore);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_FALSE(m_Manager->IsThreadLoading(id));
    // With nothing queued this must be a no-op: no message is logged and the live object stays
    // registered.
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Object::FindLoadedObjectByID(id), live);

    // Once it is gone the id is read from its file again.
    LockObjectMutex();
    DeleteObjectNow(live);
    UnlockObjectMutex();
    Object* again = m_Manager->LoadObjectByInstanceID(id);
    ASSERT_NE(again, nullptr);
    // The new object is compared with its record and not with the old pointer, because the
    // allocator may hand out the same address again.
    EXPECT_EQ(m_Manager->FindThreadedObject(id), again);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(Object::FindLoadedObjectByID(id), again);
    EXPECT_EQ(LiveAssetsWithID(id), 1);
}
