/*
 * Checks how objects get even instance ids from a falling counter, how the id map finds them
 * again, and when a lookup goes on to the persistent manager. A typical test creates objects,
 * compares ids, map entries and log messages, then destroys what it made. The counter, the map and
 * the class registry are shared by the whole process, so a test that moves the counter sets it
 * again at the end, and a test that needs untouched state runs in a child process.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

namespace
{
class InstanceIDTest : public ObjectLeakCheckTest
{
};

// A run-time id is the counter less 2: from -10 come -12 and -14. Lowering moves the counter to
// -10000, so the next id is -10002; a second lowering finds it already below that and leaves it,
// giving -10004. Failed checks inside the child process would not be reported by the parent, so
// they are gathered into one exit code.
TEST_F(InstanceIDTest, RuntimeIDsFallFromMinus12AndFromMinus10002AfterLowering)
{
    // The counter's starting value is only visible in a process that has created no object yet.
    EXPECT_EXIT(
        {
            Object* first =
                Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
            Object* second =
                Object::CreateByClassID(CLASS_BoxCollider, 0, kMemBaseObject, CreateUnderHeldLock);
            Object::LowerInstanceIDCounter();
            Object* third = Object::CreateByClassID(CLASS_Texture, 0, kMemBaseObject, CreateForLoadingThread);
            Object::LowerInstanceIDCounter();
            Object* fourth = Object::CreateByClassID(CLASS_Texture, 0, kMemBaseObject, CreateAndRegister);
            const bool ok = first->GetInstanceID() == -12 && second->GetInstanceID() == -14 &&
                            third->GetInstanceID() == -10002 && fourth->GetInstanceID() == -10004 &&
                            Object::FindLoadedObjectByID(-14) == second &&
                            Object::FindLoadedObjectByID(-10002) == third;
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Lowering takes the counter to -10000 only when it stands higher. Raising one that is already
// lower would hand out ids a second time while live objects may still hold them.
TEST_F(InstanceIDTest, LoweringLeavesALowerCounterAlone)
{
    const InstanceID saved = Object::GetInstanceIDCounter();
    for (InstanceID counter : {-10000, -10002, -20000, -2000000})
    {
        Object::SetInstanceIDCounter(counter);
        Object::LowerInstanceIDCounter();
        EXPECT_EQ(Object::GetInstanceIDCounter(), counter);
    }
    Object::SetInstanceIDCounter(-9998);
    Object::LowerInstanceIDCounter();
    EXPECT_EQ(Object::GetInstanceIDCounter(), -10000);
    // The counter must not go back above -10000 here. A saved -12000 is kept, while a saved -50
    // becomes -10000, which is still below every id handed out on the way to -50.
    Object::SetInstanceIDCounter(saved < -10000 ? saved : -10000);
}

TEST_F(InstanceIDTest, CounterNeverWrapsAndNeverHandsOutReservedIDs)
{
    const InstanceID saved = Object::GetInstanceIDCounter();
    // The next id is the counter less 2, so this leaves room for exactly one more: INT32_MIN,
    // which is even and the lowest value the type holds. A further step would wrap round to
    // positive ids.
    Object::SetInstanceIDCounter(INT32_MIN + 2);
    Object* last = CreateTestObject<Object>(CLASS_EditorExtension);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetInstanceID(), INT32_MIN);

    LogCapture capture;
    // Once the range is used up, creation returns null and logs once per attempt in both modes.
    // The counter stays at INT32_MIN, so later attempts fail in the same way instead of wrapping.
    EXPECT_EQ(CreateTestObject<Object>(CLASS_EditorExtension), nullptr);
    EXPECT_EQ(CreateTestObject<Object>(CLASS_EditorExtension, 0, CreateUnderHeldLock), nullptr);
    EXPECT_EQ(capture.CountMessages("Out of run-time instance ids"), 2u);
    EXPECT_EQ(Object::GetInstanceIDCounter(), INT32_MIN);
    DestroySingleObject(last);

    // Counters that would hand out 0, -1, -2 or odd ids are refused.
    capture.Clear();
    // A valid value is set first so that the later check can tell a refused value from an accepted
    // one: six refusals must leave -10 in place. From 0 the next id would be the reserved -2, and
    // from 2 it would be 0, which asks for a run-time id when passed to creation.
    Object::SetInstanceIDCounter(-10);
    for (InstanceID bad : {0, -1, 1, -3, 2, 100})
        Object::SetInstanceIDCounter(bad);
    EXPECT_EQ(capture.CountMessages("Instance id counter"), 6u);
    EXPECT_EQ(Object::GetInstanceIDCounter(), -10);
    // -2 is accepted although it is itself a reserved id, because the counter holds the last value
    // used and the first id handed out is -4.
    Object::SetInstanceIDCounter(-2);
    Object* afterMinus2 = CreateTestObject<Object>(CLASS_EditorExtension);
    EXPECT_EQ(afterMinus2->GetInstanceID(), -4);
    DestroySingleObject(afterMinus2);
    // Without this, later tests would count down from -4 and meet ids already given to other
    // objects.
    Object::SetInstanceIDCounter(saved);
}

TEST_F(InstanceIDTest, GivenIDsFollowTheCreationMode)
{
    Object* registered = CreateTestObject<Object>(CLASS_EditorExtension, 1000, CreateAndRegister);
    Object* underLock = nullptr;
    // In this creation mode the caller holds the object mutex around the call; the mode's name
    // states that precondition.
    LockObjectMutex();
    underLock = CreateTestObject<Object>(CLASS_Texture, 1002, CreateUnderHeldLock);
    UnlockObjectMutex();
    // With a given id this mode sets the id on the object but does not enter it in the map, so
    // 1004 is not found until the object is registered explicitly. An object created in the same
    // mode with id 0 is entered at once, as the first test shows for -10002.
    Object* loading = CreateTestObject<Object>(CLASS_BoxCollider, 1004, CreateForLoadingThread);
    ASSERT_NE(registered, nullptr);
    ASSERT_NE(underLock, nullptr);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(1000), registered);
    EXPECT_EQ(Object::FindLoadedObjectByIDLocked(1002), underLock);
    EXPECT_EQ(loading->GetInstanceID(), 1004);
    EXPECT_EQ(Object::FindLoadedObjectByID(1004), nullptr);
    EXPECT_TRUE(Object::RegisterInstanceIDLocked(loading));
    EXPECT_EQ(Object::FindLoadedObjectByID(1004), loading);
    // Registering the same object again is harmless.
    EXPECT_TRUE(Object::RegisterInstanceID(loading));

    for (Object* object : {registered, underLock, loading})
    {
        // The id is read before the destruction, since the object can't be asked for it
        // afterwards.
        const InstanceID id = object->GetInstanceID();
        DestroySingleObject(object);
        EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
    }
}

TEST_F(InstanceIDTest, ThreadsCreatingTogetherGetDistinctIDs)
{
    enum
    {
        kPerThread = 2000
    };
    // Each thread appends to its own vector, so the vectors need no lock and the threads compete
    // only for the id counter and the object bookkeeping.
    std::vector<Object*> made[2];
    std::thread first(
        [&]
        {
            for (int i = 0; i < kPerThread; ++i)
                made[0].push_back(CreateTestObject<Object>(CLASS_EditorExtension));
        });
    std::thread second(
        [&]
        {
            for (int i = 0; i < kPerThread; ++i)
            {
                // This thread takes the mutex itself for each object, while the other leaves
                // locking to the creation call. Both routes have to exclude each other, or two
                // objects could draw the same id.
                LockObjectMutex();
                made[1].push_back(CreateTestObject<Object>(CLASS_Texture, 0, CreateUnderHeldLock));
                UnlockObjectMutex();
            }
        });
    // Both joins must come before the vectors are read, and they also make sure that neither
    // thread outlives the locals it captured by reference.
    first.join();
    second.join();

    std::set<InstanceID> ids;
    for (std::vector<Object*>& list : made)
    {
        for (Object* object : list)
        {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetInstanceID() & 1, 0);
            EXPECT_LT(object->GetInstanceID(), -10);
            EXPECT_EQ(Object::FindLoadedObjectByID(object->GetInstanceID()), object);
            ids.insert(object->GetInstanceID());
        }
    }
    // The set drops duplicates, so two objects sharing an id would bring the size below 4000.
    EXPECT_EQ(ids.size(), 2u * kPerThread);
    for (std::vector<Object*>& list : made)
    {
        for (Object* object : list)
            DestroySingleObject(object);
    }
}

TEST_F(InstanceIDTest, ReservedOddAndTakenIDsAreRefused)
{
    const InstanceID counter = Object::GetInstanceIDCounter();
    LogCapture capture;
    for (ObjectCreationMode mode : {CreateAndRegister, CreateForLoadingThread, CreateUnderHeldLock})
    {
        // -1 and -2 are reserved and 3 and -5 are odd. Four ids in three modes give the 12 log
        // entries expected below, one for each refusal, and no refusal may use up a run-time id.
        for (InstanceID bad : {-1, -2, 3, -5})
        {
            SCOPED_TRACE(bad);
            EXPECT_EQ(CreateTestObject<Object>(CLASS_EditorExtension, bad, mode), nullptr);
        }
    }
    EXPECT_EQ(capture.Entries().size(), 12u);
    EXPECT_EQ(Object::GetInstanceIDCounter(), counter);

    Object* holder = CreateTestObject<Object>(CLASS_EditorExtension, 2000);
    capture.Clear();
    EXPECT_EQ(CreateTestObject<Object>(CLASS_Texture, 2000), nullptr);
    EXPECT_TRUE(capture.HasMessage("Instance id 2000 is already taken by another object."));
    // The refused object is gone without taking the holder's entry along.
    EXPECT_EQ(Object::FindLoadedObjectByID(2000), holder);

    // The loading mode does not look for a clash, so a second object with id 2000 can exist for a
    // while. The clash shows when it is registered: that returns false and leaves the holder's
    // entry alone.
    Object* shadow = CreateTestObject<Object>(CLASS_Texture, 2000, CreateForLoadingThread);
    EXPECT_FALSE(Object::RegisterInstanceIDLocked(shadow));
    // Deleting the shadow must not erase the map entry for 2000 just because the ids match, which
    // the next check confirms.
    DeleteObjectNow(shadow);
    EXPECT_EQ(Object::FindLoadedObjectByID(2000), holder);
    DestroySingleObject(holder);
    EXPECT_EQ(Object::FindLoadedObjectByID(-1), nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(-2), nullptr);
}

TEST_F(InstanceIDTest, AbstractAndUnknownClassesCreateNothing)
{
    const InstanceID counter = Object::GetInstanceIDCounter();
    LogCapture capture;
    // Both ways of choosing an id are tried: 0 asks for a run-time id and 3000 is given. An
    // abstract class must be turned away before either takes effect, so the counter stands still
    // and 3000 stays free.
    for (InstanceID id : {0, 3000})
    {
        EXPECT_EQ(Object::CreateByClassID(CLASS_Collider, id, kMemBaseObject, CreateAndRegister), nullptr);
        EXPECT_EQ(Object::CreateByClassID(CLASS_NamedObject, id, kMemBaseObject, CreateUnderHeldLock),
                  nullptr);
        EXPECT_EQ(Object::CreateByClassID(CLASS_Object, id, kMemBaseObject, CreateAndRegister), nullptr);
    }
    EXPECT_TRUE(capture.Entries().empty()) << "abstract classes are not an error";
    EXPECT_EQ(Object::GetInstanceIDCounter(), counter);
    EXPECT_EQ(Object::FindLoadedObjectByID(3000), nullptr);

    // Negative values down to INT_MIN and values far too large must be caught before they are used
    // to look up a class. Unlike an abstract class, each unknown one is logged.
    for (int classID : {57, -1, -5000, 221, 100000, INT_MIN})
        EXPECT_EQ(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister), nullptr);
    EXPECT_EQ(capture.CountMessages("Can't create an object of unknown class id"), 6u);
    EXPECT_EQ(Object::GetInstanceIDCounter(), counter);
}

TEST_F(InstanceIDTest, TheMapUsesTheReservedKeysAndLabel43)
{
    InstanceIDMap* map = GetInstanceIDMap();
    ASSERT_NE(map, nullptr);
    // The hash map marks unused and erased buckets with these two keys, so neither may ever belong
    // to an object. That is why creation refuses -1 and -2 as ids.
    EXPECT_EQ(map->empty_key(), -1);
    EXPECT_EQ(map->deleted_key(), -2);
    EXPECT_EQ(map->get_allocator().GetLabel(), kMemSTL);
}

TEST(InstanceIDHash, MatchesTheIntegerHash)
{
    // Values worked out by hand from the six steps.
    EXPECT_EQ(InstanceIDHashFunctor::Hash(0), 0x6b4ed927u);
    EXPECT_EQ(InstanceIDHashFunctor::Hash(2), 0xe267b84cu);
    // Ids are hashed by their unsigned bit pattern, so -12 goes in as 0xfffffff4.
    EXPECT_EQ(InstanceIDHashFunctor::Hash(static_cast<uint32_t>(-12)), 0x8a5e3b9bu);
    EXPECT_EQ(InstanceIDHashFunctor::Hash(10002), 0x3ebe7d8bu);
    EXPECT_EQ(InstanceIDHashFunctor::Hash(0x7fffffff), 0xeb5744b1u);
}

// Earlier tests may have made the map grow, so it is torn down and built again. Doing that in the
// child keeps the parent's class registrations intact. The expected 131072 is 2 to the power of
// 17.
TEST_F(InstanceIDTest, MapStartsWith131072Buckets)
{
    // Only a fresh map shows its starting size.
    EXPECT_EXIT(
        {
            Object::CleanupAllClasses();
            Object::InitializeAllClasses();
            _exit(GetInstanceIDMap()->bucket_count() == 131072 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(InstanceIDTest, FindObjectByIDAsksThePersistentManagerOnlyForLoadableIDs)
{
    FakePersistentManager manager;
    // This object's own id is a run-time one, so nothing but the fake manager ties it to 4000.
    // Finding it under 4000 proves that the lookup went through the manager.
    Object* loadable = CreateTestObject<Object>(CLASS_EditorExtension, 0, CreateForLoadingThread);
    manager.loadable[4000] = loadable;

    EXPECT_EQ(Object::FindObjectByID(0), nullptr);
    EXPECT_TRUE(manager.readCalls.empty());
    // Negative ids belong to run-time objects, which have no file to load from, so neither the
    // lookup nor the direct read may bother the manager with them.
    EXPECT_EQ(Object::FindObjectByID(-40), nullptr);
    EXPECT_EQ(ReadObjectFromPersistentManager(-40), nullptr);
    EXPECT_EQ(ReadObjectFromPersistentManager(0), nullptr);
    EXPECT_TRUE(manager.readCalls.empty());
    EXPECT_EQ(Object::FindObjectByID(4000), loadable);
    EXPECT_EQ(Object::FindObjectByID(4002), nullptr);
    // Both positive ids reached the manager, including 4002, for which it has nothing. A miss is
    // therefore asked for and then reported as null.
    EXPECT_EQ(manager.readCalls, (std::vector<int32_t>{4000, 4002}));

    Object* live = CreateTestObject<Object>(CLASS_Texture);
    // A live object is found in the map first, so the count of manager reads stays at 2.
    EXPECT_EQ(Object::FindObjectByID(live->GetInstanceID()), live);
    EXPECT_EQ(manager.readCalls.size(), 2u);

    // Off the main thread: live objects under the lock, the rest through the threaded load.
    Object* foundLive = nullptr;
    Object* foundLoaded = nullptr;
    // Starts as a non-null marker that is never dereferenced, so a null afterwards proves that the
    // lookup ran and returned null.
    Object* foundNone = reinterpret_cast<Object*>(1);
    std::thread other(
        [&]
        {
            foundLive = Object::FindObjectByID(live->GetInstanceID());
            foundLoaded = Object::FindObjectByID(4000);
            foundNone = Object::FindObjectByID(0);
        });
    other.join();
    EXPECT_EQ(foundLive, live);
    EXPECT_EQ(foundLoaded, loadable);
    EXPECT_EQ(foundNone, nullptr);
    // Only 4000 takes the threaded route: the live object is found without it and 0 is turned away
    // early. The main-thread read count must not move either.
    EXPECT_EQ(manager.threadedCalls, (std::vector<int32_t>{4000}));
    EXPECT_EQ(manager.readCalls.size(), 2u);

    DestroySingleObject(live);
    DeleteObjectNow(loadable);
}

TEST_F(InstanceIDTest, FileLocationsForwardToThePersistentManager)
{
    // Both outputs start at -1 so that the zeros below prove they were written. With no manager
    // present, locations read as 0 and 0 and the reverse lookup gives id 0.
    int32_t fileID = -1;
    int32_t pathID = -1;
    InstanceIDToFileLocation(10, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(FileLocationToInstanceID(1, 2), 0);

    FakePersistentManager manager;
    EXPECT_EQ(FileLocationToInstanceID(1, 2), 1004);
    InstanceIDToFileLocation(10, fileID, pathID);
    EXPECT_EQ(fileID, 7);
    EXPECT_EQ(pathID, 5);
    // Id 0 has no location even with a manager present, and the 7 and 5 left from the previous
    // call must be overwritten with zeros.
    InstanceIDToFileLocation(0, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
}

TEST_F(InstanceIDTest, DestroyDetachesPersistentObjects)
{
    FakePersistentManager manager;
    Object* persistent = CreateTestObject<Object>(CLASS_Texture, 5000);
    persistent->SetIsPersistent(true);
    EXPECT_TRUE(persistent->IsPersistent());
    Object* runtime = CreateTestObject<Object>(CLASS_Texture);
    const InstanceID runtimeID = runtime->GetInstanceID();

    DestroySingleObject(persistent);
    DestroySingleObject(runtime);
    DestroySingleObject(nullptr);
    DeleteObjectNow(nullptr);
    // Only the object flagged as persistent is reported to the manager. The run-time object and
    // the two null calls leave no trace there.
    EXPECT_EQ(manager.unpersisted, (std::vector<int32_t>{5000}));
    EXPECT_EQ(Object::FindLoadedObjectByID(5000), nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(runtimeID), nullptr);
}

TEST_F(InstanceIDTest, QueriesOverLiveObjects)
{
    // The ids are deliberately out of step with creation order, so the sorted results below can't
    // come out right by accident: 6000 was created after 6004 but must come first.
    Object* boxA = CreateTestObject<Object>(CLASS_BoxCollider, 6004);
    Object* boxB = CreateTestObject<Object>(CLASS_BoxCollider, 6000);
    Object* texture = CreateTestObject<Object>(CLASS_Texture, 6002);

    dynamic_array<Object*> colliders;
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Collider, &colliders, true), 2);
    ASSERT_EQ(colliders.size(), 2u);
    EXPECT_EQ(colliders[0], boxB);
    EXPECT_EQ(colliders[1], boxA);
    // A null output asks for the count alone. Derived classes count too: the texture is the one
    // NamedObject, and all three objects are EditorExtensions.
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_NamedObject, nullptr, false), 1);
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_EditorExtension, nullptr, false), 3);

    dynamic_array<InstanceID> ids;
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(CLASS_Object, &ids, true), 3);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{6000, 6002, 6004}));

    LogCapture capture;
    EXPECT_EQ(Object::FindObjectsOfType(-1, &colliders, true), 0);
    EXPECT_EQ(Object::FindAllDerivedObjectIDs(9999, &ids, true), 0);
    EXPECT_EQ(capture.CountMessages("is outside the class registry"), 2u);

    // Entries naming a live object become 0, here 6000 and 6002. 7777 names nothing loaded and
    // stays, as do 0 and the reserved -2 and -1, which must not be taken for map entries.
    InstanceID list[] = {6000, 0, 7777, 6002, -2, -1};
    Object::ClearLoadedInstanceIDs(list, 6);
    EXPECT_EQ(std::vector<InstanceID>(list, list + 6), (std::vector<InstanceID>{0, 0, 7777, 0, -2, -1}));
    Object::ClearLoadedInstanceIDs(nullptr, 3);

    DestroySingleObject(boxA);
    DestroySingleObject(boxB);
    DestroySingleObject(texture);
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Object, nullptr, false), 0);
}

// The runs hold what FindObjectsOfType gives, in its order: one run per class with live objects, each
// run of its class alone.
TEST_F(InstanceIDTest, ObjectRunsGiveEachClassItsOwnList)
{
    Object* made[] = {CreateTestObject<Object>(CLASS_BoxCollider), CreateTestObject<Object>(CLASS_Texture),
                      CreateTestObject<Object>(CLASS_BoxCollider),
                      CreateTestObject<Object>(CLASS_EditorExtension)};
    dynamic_array<Object::ObjectRun> runs;
    // The result is the number of objects, 4, and not the number of runs, which is 3 because the
    // two box colliders share one.
    EXPECT_EQ(Object::GetObjectRunsOfType(CLASS_EditorExtension, &runs), 4u);
    dynamic_array<Object*> flat;
    Object::FindObjectsOfType(CLASS_EditorExtension, &flat, false);
    std::vector<Object*> fromRuns;
    std::set<int> classes;
    for (const Object::ObjectRun& run : runs)
    {
        EXPECT_GT(run.count, 0u);
        // Inserting a class id a second time fails, which would show a class split over two runs.
        EXPECT_TRUE(classes.insert(run.classID).second) << run.classID;
        for (size_t i = 0; i < run.count; ++i)
        {
            EXPECT_EQ(run.objects[i]->GetClassID(), run.classID);
            fromRuns.push_back(run.objects[i]);
        }
    }
    EXPECT_EQ(classes, (std::set<int>{CLASS_EditorExtension, CLASS_BoxCollider, CLASS_Texture}));
    EXPECT_EQ(fromRuns, std::vector<Object*>(flat.begin(), flat.end()));

    // Runs are appended; a class list is in creation order; the count needs no output.
    EXPECT_EQ(Object::GetObjectRunsOfType(CLASS_Collider, &runs), 2u);
    // The first call left three runs and this one adds a single run behind them, so the new one
    // sits at index 3.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[3].classID, CLASS_BoxCollider);
    ASSERT_EQ(runs[3].count, 2u);
    EXPECT_EQ(runs[3].objects[0], made[0]);
    EXPECT_EQ(runs[3].objects[1], made[2]);
    EXPECT_EQ(Object::GetObjectRunsOfType(CLASS_Collider, nullptr), 2u);

    LogCapture capture;
    runs.clear();
    EXPECT_EQ(Object::GetObjectRunsOfType(-1, &runs), 0u);
    EXPECT_EQ(Object::GetObjectRunsOfType(9999, &runs), 0u);
    EXPECT_EQ(capture.CountMessages("is outside the class registry"), 2u);
    for (Object* object : made)
        DestroySingleObject(object);
    // A class whose last object is gone adds no empty run, so the list cleared earlier is still
    // empty.
    EXPECT_EQ(Object::GetObjectRunsOfType(CLASS_EditorExtension, &runs), 0u);
    EXPECT_TRUE(runs.empty());
}
} // namespace
