/*
 * Checks how an AsyncOperation counts its references and hands control back to a waiting callback.
 * A test operation and the callbacks write to a shared journal, so a test can compare the exact
 * order of resume, cleanup and destruction. The usual path is to create an operation, attach a
 * callback with owner, user data and cleanup, then run it, drop it or release the operation. The
 * expected rule throughout is that the user data is cleaned up exactly once, whether or not the
 * owner was resumed. The journal and user data are borrowed, so they must outlive the operation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "tests/ClassRegistration.h"

namespace
{
// What the operations and continuations of one test did, in order.
struct Journal
{
    // Plain fields without a lock: a test that destroys on another thread must join it before
    // reading them.
    int destroyed = 0;
    std::thread::id destroyedOn;
    std::vector<std::string> calls;
    // Filled by Resume alone, so its size is the number of Resume calls, not of cleanups or
    // reentrant resumes.
    std::vector<Object*> owners;
};

// Overrides just the finished state and progress, so priority, activation and continuation
// handling are tested as the base class provides them.
class TestOperation : public AsyncOperation
{
public:
    explicit TestOperation(Journal& journal) : m_Journal(journal) {}
    bool IsFinished() override { return m_Finished; }
    float ReadProgress() override { return m_Finished ? 1.0f : 0.5f; }
    void Finish() { m_Finished = true; }

protected:
    // Being protected, it rules out stack instances and a plain delete in the tests; Release has
    // to end the lifetime. It runs on the thread that drops the last reference, which is why the
    // thread is recorded here.
    ~TestOperation() override
    {
        ++m_Journal.destroyed;
        m_Journal.destroyedOn = std::this_thread::get_id();
    }

private:
    Journal& m_Journal;
    bool m_Finished = false;
};

// A script component stand-in that can own continuations.
class TestOwner : public Object
{
public:
    explicit TestOwner(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_MonoBehaviour; }
};

// Registers TestOwner under the MonoBehaviour class ID, so creating an object by that ID produces
// a TestOwner.
void RegisterClass_TestOwner()
{
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Object, "MonoBehaviour",
                          static_cast<int>(sizeof(TestOwner)), &ProduceObject<TestOwner>, false);
}

void EnsureClasses()
{
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_TestOwner});
}

// The user data of a continuation: the journal, and a tag naming the continuation.
struct Waiter
{
    Journal* journal;
    const char* tag;
};

void Resume(Object* owner, void* userData)
{
    Waiter* waiter = static_cast<Waiter*>(userData);
    waiter->journal->calls.push_back(std::string("resume ") + waiter->tag);
    waiter->journal->owners.push_back(owner);
}

// Logs without freeing anything, which lets the tests keep their Waiter objects on the stack.
void Cleanup(void* userData)
{
    Waiter* waiter = static_cast<Waiter*>(userData);
    waiter->journal->calls.push_back(std::string("cleanup ") + waiter->tag);
}

// Serves one file object, reading it anew whenever it is not in memory, as the persistent manager does.
class OneObjectPersistentManager : public PersistentManagerInterface
{
public:
    explicit OneObjectPersistentManager(InstanceID id) : m_ID(id) { SetPersistentManagerInterface(this); }
    ~OneObjectPersistentManager() override
    {
        // The global pointer is cleared before the object goes, so nothing can reach this
        // half-destroyed manager through it. The lookup may find no object if the test has already
        // destroyed it.
        SetPersistentManagerInterface(nullptr);
        DestroySingleObject(Object::FindLoadedObjectByID(m_ID));
    }
    Object* ReadObject(int32_t id) override
    {
        if (id != m_ID)
            return nullptr;
        Object* loaded = Object::FindLoadedObjectByID(id);
        if (loaded == nullptr)
        {
            // Created under the fixed m_ID, so an object read back answers to the same ID as the
            // one destroyed before it. The counter beside it rises on creation, not when the
            // object is already loaded.
            loaded = Object::CreateByClassID(CLASS_MonoBehaviour, m_ID, kMemBaseObject, CreateAndRegister);
            ++m_Reads;
        }
        return loaded;
    }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    int Reads() const { return m_Reads; }

private:
    InstanceID m_ID;
    int m_Reads = 0;
};

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override { EnsureClasses(); }

    Object* NewOwner()
    {
        return Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister);
    }

    Journal m_Journal;
};

TEST_F(AsyncOperationTest, DefaultsOfTheOptionalOperations)
{
    TestOperation* operation = new TestOperation(m_Journal);
    // The creator owns one reference from construction, without calling Retain, and so owes one
    // Release.
    EXPECT_EQ(operation->GetRetainCount(), 1);
    EXPECT_EQ(operation->ReadPriority(), 0);
    operation->WritePriority(5);
    EXPECT_EQ(operation->ReadPriority(), 0);
    EXPECT_TRUE(operation->MayActivate());
    operation->SetMayActivate(false);
    EXPECT_TRUE(operation->MayActivate());
    EXPECT_FALSE(operation->HasContinuation());
    EXPECT_FLOAT_EQ(operation->ReadProgress(), 0.5f);
    operation->Release();
    EXPECT_EQ(m_Journal.destroyed, 1);
}

TEST_F(AsyncOperationTest, QueueReferenceKeepsTheOperationAliveUntilItsRelease)
{
    TestOperation* operation = new TestOperation(m_Journal);
    operation->Retain();  // the queue's reference
    operation->Release(); // the creator lets go
    EXPECT_EQ(m_Journal.destroyed, 0);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Finish();
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_FLOAT_EQ(operation->ReadProgress(), 1.0f);
    operation->Release(); // the queue lets go
    EXPECT_EQ(m_Journal.destroyed, 1);
}

TEST_F(AsyncOperationTest, ConcurrentReferencesDeleteOnceOnTheThreadOfTheLastRelease)
{
    const int kRounds = 20000;
    TestOperation* operation = new TestOperation(m_Journal);
    // Taken before the thread starts. Each side then holds a reference of its own during its loop,
    // so the count cannot reach zero however the paired calls interleave.
    operation->Retain(); // the loading thread's reference
    std::atomic<bool> creatorDone(false);
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                operation->Retain();
                operation->Release();
            }
            // The loader lets go last, once the creator is done with its own churn.
            while (!creatorDone.load())
                std::this_thread::yield();
            operation->Release();
        });
    // Read before join, because a joined std::thread reports an empty ID.
    const std::thread::id loaderID = loader.get_id();
    for (int i = 0; i < kRounds; ++i)
    {
        operation->Retain();
        operation->Release();
    }
    operation->Release();
    // No race with the destructor here: the loader keeps its reference until creatorDone is set on
    // the next line.
    EXPECT_EQ(m_Journal.destroyed, 0);
    creatorDone.store(true);
    loader.join();
    EXPECT_EQ(m_Journal.destroyed, 1);
    EXPECT_EQ(m_Journal.destroyedOn, loaderID);
}

TEST_F(AsyncOperationTest, RunAndDropByOwnerState)
{
    enum OwnerState
    {
        kAlive,
        kDestroyed,
        kNone,
    };
    struct Case
    {
        const char* what;
        OwnerState owner;
        bool run; // RunContinuation, else DropContinuation
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"run, owner alive", kAlive, true, {"resume a", "cleanup a"}},
        {"run, owner destroyed", kDestroyed, true, {"cleanup a"}},
        {"run, no owner", kNone, true, {"cleanup a"}},
        {"drop, owner alive", kAlive, false, {"cleanup a"}},
        {"drop, owner destroyed", kDestroyed, false, {"cleanup a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh journal per case hides the fixture's, so calls from an earlier case cannot leak
        // into the comparison.
        Journal journal;
        Waiter waiter = {&journal, "a"};
        Object* owner = c.owner == kNone ? nullptr : NewOwner();
        TestOperation* operation = new TestOperation(journal);
        operation->SetContinuation(&Resume, owner, &waiter, &Cleanup);
        EXPECT_TRUE(operation->HasContinuation());
        EXPECT_EQ(operation->GetContinuationOwnerID(), owner != nullptr ? owner->GetInstanceID() : 0);
        if (c.owner == kDestroyed)
        {
            // Destroyed after it was attached, so the stored ID no longer finds an object. This
            // test installs no persistent manager, so the owner cannot be read back and cleanup is
            // expected without a resume.
            DestroySingleObject(owner);
            owner = nullptr;
        }
        if (c.run)
            operation->RunContinuation();
        else
            operation->DropContinuation();
        EXPECT_EQ(journal.calls, c.calls);
        if (!journal.owners.empty())
        {
            EXPECT_EQ(journal.owners[0], owner);
        }
        EXPECT_FALSE(operation->HasContinuation());
        EXPECT_EQ(operation->GetContinuationOwnerID(), 0);

        // Cleared: nothing runs a second time, not even from the destructor.
        operation->RunContinuation();
        operation->DropContinuation();
        operation->Release();
        EXPECT_EQ(journal.calls, c.calls);
        DestroySingleObject(owner);
    }
}

TEST_F(AsyncOperationTest, OwnerUnloadedMeanwhileIsReadBackToBeResumed)
{
    const InstanceID fileID = 4242;
    OneObjectPersistentManager persistent(fileID);
    Object* owner = persistent.ReadObject(fileID);
    ASSERT_NE(owner, nullptr);
    Waiter waiter = {&m_Journal, "a"};
    TestOperation* operation = new TestOperation(m_Journal);
    operation->SetContinuation(&Resume, owner, &waiter, &Cleanup);
    DestroySingleObject(owner);
    ASSERT_EQ(Object::FindLoadedObjectByID(fileID), nullptr);

    operation->RunContinuation();
    // One read came from the setup above, the second from RunContinuation looking for the
    // destroyed owner.
    EXPECT_EQ(persistent.Reads(), 2);
    EXPECT_EQ(m_Journal.calls, (std::vector<std::string>{"resume a", "cleanup a"}));
    ASSERT_EQ(m_Journal.owners.size(), 1u);
    ASSERT_NE(m_Journal.owners[0], nullptr);
    // Compared with a fresh lookup because the local owner pointer has dangled since the object
    // was destroyed.
    EXPECT_EQ(m_Journal.owners[0], Object::FindLoadedObjectByID(fileID));
    operation->Release();
}

TEST_F(AsyncOperationTest, ReplacedAndEmptyContinuationsReleaseTheirUserData)
{
    Object* owner = NewOwner();
    Waiter first = {&m_Journal, "first"};
    Waiter second = {&m_Journal, "second"};
    Waiter empty = {&m_Journal, "empty"};
    TestOperation* operation = new TestOperation(m_Journal);

    operation->SetContinuation(&Resume, owner, &first, &Cleanup);
    operation->SetContinuation(&Resume, owner, &second, &Cleanup);
    // Replacing a waiter cleans up its user data at once and does not resume it.
    EXPECT_EQ(m_Journal.calls, (std::vector<std::string>{"cleanup first"}));

    // A null callback is no continuation: the previous one is dropped and the new user data released.
    operation->SetContinuation(nullptr, owner, &empty, &Cleanup);
    EXPECT_FALSE(operation->HasContinuation());
    EXPECT_EQ(m_Journal.calls,
              (std::vector<std::string>{"cleanup first", "cleanup second", "cleanup empty"}));

    operation->RunContinuation();
    EXPECT_EQ(m_Journal.calls.size(), 3u);
    operation->Release();
    DestroySingleObject(owner);
}

TEST_F(AsyncOperationTest, LastReleaseWithAWaiterReleasesItsUserDataOnce)
{
    Object* owner = NewOwner();
    Waiter waiter = {&m_Journal, "a"};
    TestOperation* operation = new TestOperation(m_Journal);
    operation->SetContinuation(&Resume, owner, &waiter, &Cleanup);
    operation->Release();
    EXPECT_EQ(m_Journal.destroyed, 1);
    // Releasing the operation counts as a drop: cleanup without resume, even though the owner is
    // still alive.
    EXPECT_EQ(m_Journal.calls, (std::vector<std::string>{"cleanup a"}));
    DestroySingleObject(owner);
}

// The resumed code runs inside RunContinuation and may wait on the operation again or let it go.
struct Reentry
{
    Journal* journal;
    AsyncOperation* operation;
    Waiter next;
    bool releaseOperation;
};

// Either deletes the running operation or attaches the embedded next waiter to it, depending on
// releaseOperation.
void ResumeReentrant(Object* owner, void* userData)
{
    Reentry* reentry = static_cast<Reentry*>(userData);
    reentry->journal->calls.push_back("resume");
    if (reentry->releaseOperation)
        reentry->operation->Release();
    else
        reentry->operation->SetContinuation(&Resume, owner, &reentry->next, &Cleanup);
}

void CleanupReentrant(void* userData)
{
    // Reads the Reentry and not the operation, which may already be deleted when cleanup runs.
    static_cast<Reentry*>(userData)->journal->calls.push_back("cleanup");
}

TEST_F(AsyncOperationTest, ResumedCodeMayWaitAgainOrReleaseTheOperation)
{
    Object* owner = NewOwner();
    {
        TestOperation* operation = new TestOperation(m_Journal);
        Reentry reentry = {&m_Journal, operation, {&m_Journal, "next"}, false};
        operation->SetContinuation(&ResumeReentrant, owner, &reentry, &CleanupReentrant);
        operation->RunContinuation();
        // The exact match also shows that attaching the next waiter inside the callback did not
        // clean up the running one early, and that "next" is still untouched.
        EXPECT_EQ(m_Journal.calls, (std::vector<std::string>{"resume", "cleanup"}));
        // The continuation set while resuming survives the one that ran.
        EXPECT_TRUE(operation->HasContinuation());
        operation->RunContinuation();
        EXPECT_EQ(m_Journal.calls.back(), "cleanup next");
        operation->Release();
    }
    m_Journal.calls.clear();
    {
        // Releasing the last reference while resuming deletes the operation under the call.
        TestOperation* operation = new TestOperation(m_Journal);
        Reentry reentry = {&m_Journal, operation, {&m_Journal, "unused"}, true};
        operation->SetContinuation(&ResumeReentrant, owner, &reentry, &CleanupReentrant);
        // The first block has already destroyed one operation, so the check is on the difference.
        const int destroyedBefore = m_Journal.destroyed;
        operation->RunContinuation();
        EXPECT_EQ(m_Journal.destroyed, destroyedBefore + 1);
        // Cleanup still comes once, after the resume that deleted the operation. RunContinuation
        // therefore cannot depend on the operation's members once the callback returns. The test
        // makes no further Release, as its reference is spent.
        EXPECT_EQ(m_Journal.calls, (std::vector<std::string>{"resume", "cleanup"}));
    }
    DestroySingleObject(owner);
}
} // namespace
