/*
 * Checks that lookups by class agree with the instance id map while objects are created, refused
 * and destroyed. ExpectFindsMatchTheMap does the main work: it derives the expected ids from the
 * map and compares them with sorted, unsorted and count-only finds for several classes. An object
 * made with CreateForLoadingThread is in neither the map nor the finds until it is registered,
 * which the tests do under the object mutex. Each test destroys what it created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

namespace
{
class ObjectFindTest : public ObjectLeakCheckTest
{
};

// Base classes are queried next to concrete ones, because a find has to include derived objects: a
// box collider must also turn up under CLASS_Collider and CLASS_Object.
const int kQueriedClasses[] = {CLASS_Object, CLASS_EditorExtension, CLASS_NamedObject,
                               CLASS_Collider, CLASS_BoxCollider,     CLASS_Texture};

// The id map is the registry's truth: what a find must answer, ascending by id.
std::vector<InstanceID> MapIDsOf(int classID)
{
    // Scans the whole map and does not use the find functions, so it can serve as an independent
    // answer. Entries with a null object are skipped, and sorting removes any dependence on the
    // map's iteration order.
    std::vector<InstanceID> ids;
    const InstanceIDMap* map = GetInstanceIDMap();
    for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
    {
        if (it->second != nullptr && Object::IsDerivedFrom(it->second->GetClassID(), classID))
            ids.push_back(it->first);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Can be called after any change to the set of objects. The step text and the class appear in each
// failure message, since many calls run through the same expectations.
void ExpectFindsMatchTheMap(const char* step)
{
    for (int classID : kQueriedClasses)
    {
        SCOPED_TRACE(testing::Message() << step << ", class " << classID);
        const std::vector<InstanceID> expected = MapIDsOf(classID);

        dynamic_array<Object*> objects;
        EXPECT_EQ(Object::FindObjectsOfType(classID, &objects, true), static_cast<int>(expected.size()));
        std::vector<InstanceID> found;
        for (Object* object : objects)
            found.push_back(object->GetInstanceID());
        EXPECT_EQ(found, expected);
        for (Object* object : objects)
            EXPECT_EQ(Object::FindLoadedObjectByID(object->GetInstanceID()), object);

        dynamic_array<InstanceID> ids;
        EXPECT_EQ(Object::FindAllDerivedObjectIDs(classID, &ids, true), static_cast<int>(expected.size()));
        EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), expected);

        // Unsorted: the same set.
        dynamic_array<InstanceID> unsorted;
        Object::FindAllDerivedObjectIDs(classID, &unsorted, false);
        std::vector<InstanceID> set(unsorted.begin(), unsorted.end());
        std::sort(set.begin(), set.end());
        EXPECT_EQ(set, expected);

        // Without an output array the find only counts.
        EXPECT_EQ(Object::FindObjectsOfType(classID, nullptr, false), static_cast<int>(expected.size()));
    }
}

// Runs a script of creations and destructions and compares the finds with the map after each
// change, including the moment when an object exists but is not yet registered.
TEST_F(ObjectFindTest, FindsFollowRegistrationsAndDestructionsInEveryCreationMode)
{
    struct Step
    {
        int classID;
        InstanceID id; // 0: a runtime id
        ObjectCreationMode mode;
        int destroyIndex; // after creating, destroy the object created at this step (-1: none)
    };
    // A destroyIndex never exceeds its own row and no row is named twice, so the object exists
    // when its turn comes; row 5 destroys the object it has just made. The fixed ids 8000, 7996,
    // 8010 and 7990 are not ascending, so creation order cannot pass for sorted order.
    const Step steps[] = {
        {CLASS_BoxCollider, 0, CreateAndRegister, -1},
        {CLASS_Texture, 8000, CreateAndRegister, -1},
        {CLASS_EditorExtension, 0, CreateUnderHeldLock, -1},
        {CLASS_BoxCollider, 7996, CreateForLoadingThread, -1},
        {CLASS_EditorExtension, 0, CreateAndRegister, 0},   // the first list entry leaves
        {CLASS_Texture, 0, CreateAndRegister, 5},           // the newest leaves at once
        {CLASS_BoxCollider, 8010, CreateAndRegister, -1},
        {CLASS_Texture, 0, CreateAndRegister, 3},           // a loading-thread object leaves
        {CLASS_BoxCollider, 0, CreateUnderHeldLock, 6},     // a middle entry of a list leaves
        {CLASS_Texture, 7990, CreateAndRegister, -1},
    };
    std::vector<Object*> created(sizeof(steps) / sizeof(steps[0]), nullptr);
    for (size_t i = 0; i < created.size(); ++i)
    {
        const Step& step = steps[i];
        // In this mode the caller has to hold the object mutex around the creation. It is released
        // again before the finds run.
        if (step.mode == CreateUnderHeldLock)
            LockObjectMutex();
        Object* object = Object::CreateByClassID(step.classID, step.id, kMemBaseObject, step.mode);
        if (step.mode == CreateUnderHeldLock)
            UnlockObjectMutex();
        ASSERT_NE(object, nullptr);
        if (step.mode == CreateForLoadingThread)
        {
            ExpectFindsMatchTheMap("created for the loading thread, not yet registered");
            LockObjectMutex();
            EXPECT_TRUE(Object::RegisterInstanceID(object));
            // A second registration of the same object lists it once.
            EXPECT_TRUE(Object::RegisterInstanceID(object));
            UnlockObjectMutex();
        }
        created[i] = object;
        ExpectFindsMatchTheMap("created");
        if (step.destroyIndex >= 0)
        {
            DestroySingleObject(created[static_cast<size_t>(step.destroyIndex)]);
            // Emptying the slot keeps the cleanup loop below from destroying the object a second
            // time. Four slots are emptied this way, leaving six objects for that loop.
            created[static_cast<size_t>(step.destroyIndex)] = nullptr;
            ExpectFindsMatchTheMap("destroyed");
        }
    }
    for (Object*& object : created)
    {
        DestroySingleObject(object);
        object = nullptr;
        ExpectFindsMatchTheMap("cleared");
    }
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Object, nullptr, false), 0);
}

// An id belongs to its first holder. A later object with the same id must not appear in any find,
// whether the creation or a separate registration refuses it.
TEST_F(ObjectFindTest, ARefusedObjectIsNeverFound)
{
    Object* holder = CreateTestObject<Object>(CLASS_Texture, 9000);
    LogCapture capture;
    // Same id, other object: refused and deleted by the creation.
    EXPECT_EQ(CreateTestObject<Object>(CLASS_BoxCollider, 9000), nullptr);
    // Same id from the loading thread: refused, the caller drops it.
    Object* late = CreateTestObject<Object>(CLASS_BoxCollider, 9000, CreateForLoadingThread);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(Object::RegisterInstanceIDLocked(late));
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Collider, nullptr, false), 0);
    // A refused registration does not delete the object, so that remains the caller's job.
    DeleteObjectNow(late);
    // One message from the refused creation and one from the refused registration.
    EXPECT_EQ(capture.CountMessages("is already taken by another object"), 2u);

    dynamic_array<Object*> all;
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Object, &all, true), 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], holder);
    DestroySingleObject(holder);
}

TEST_F(ObjectFindTest, EmptyClassesAndAppendedOutput)
{
    // The higher id is created first, so creation order and id order differ.
    Object* texture = CreateTestObject<Object>(CLASS_Texture, 5002);
    Object* earlier = CreateTestObject<Object>(CLASS_Texture, 5000);

    // A class without objects adds nothing and leaves what the caller had.
    dynamic_array<Object*> output;
    output.push_back(texture);
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Collider, &output, true), 0);
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_BoxCollider, nullptr, false), 0);
    ASSERT_EQ(output.size(), 1u);

    // Only the appended part is sorted; the caller's entries stay in front.
    Object* box = CreateTestObject<Object>(CLASS_BoxCollider, 100);
    // The return value counts the appended objects, 3, and not the array size of 4. The appended
    // part is ordered by id: 100, 5000, 5002. The texture ends up in the array twice, because
    // existing entries are not compared with the new ones.
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Object, &output, true), 3);
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0], texture);
    EXPECT_EQ(output[1], box);
    EXPECT_EQ(output[2], earlier);
    EXPECT_EQ(output[3], texture);

    DestroySingleObject(box);
    DestroySingleObject(earlier);
    DestroySingleObject(texture);
}

TEST_F(ObjectFindTest, DestroyingWhileWalkingAFoundListLeavesTheRestFindable)
{
    std::vector<Object*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(CreateTestObject<Object>(CLASS_BoxCollider));
    Object* texture = CreateTestObject<Object>(CLASS_Texture);

    // Each visit destroys the object and, by id, the one after it: later ids must be looked up again.
    dynamic_array<Object*> found;
    Object::FindObjectsOfType(CLASS_Collider, &found, true);
    // The ids are copied out before the walk, since the pointers in the found array dangle as soon
    // as their objects are destroyed.
    std::vector<InstanceID> ids;
    for (Object* object : found)
        ids.push_back(object->GetInstanceID());
    int visited = 0;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = Object::FindLoadedObjectByID(ids[i]);
        if (object == nullptr)
            continue;
        ++visited;
        DestroySingleObject(object);
        if (i + 1 < ids.size())
            DestroySingleObject(Object::FindLoadedObjectByID(ids[i + 1]));
        ExpectFindsMatchTheMap("during the walk");
    }
    // Visit 0 destroys objects 0 and 1, so id 1 is no longer found and is skipped, then visit 2
    // destroys 2 and 3, and so on: 8 objects give 4 visits.
    EXPECT_EQ(visited, 4);
    dynamic_array<Object*> left;
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Object, &left, false), 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], texture);
    DestroySingleObject(texture);
}

TEST_F(ObjectFindTest, ObjectsMadeOnAnotherThreadUnderTheLockAreFound)
{
    const int kPerThread = 200;
    // Each thread writes only to its own vector, and the main thread reads them after joining, so
    // they need no lock.
    std::vector<Object*> made[2];
    std::thread loaders[2];
    for (int t = 0; t < 2; ++t)
    {
        // The index is captured by value because the loop variable changes while the thread runs.
        loaders[t] = std::thread(
            [&made, t]()
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // The loading thread's path: created unregistered, then registered under the lock.
                    const InstanceID id = 20000 + (t * kPerThread + i) * 2;
                    // The ids of the two threads cannot collide: with 200 objects each, thread 0
                    // uses the even ids 20000 to 20398 and thread 1 uses 20400 to 20798.
                    Object* object = Object::CreateByClassID(t == 0 ? CLASS_BoxCollider : CLASS_Texture, id,
                                                             kMemBaseObject, CreateForLoadingThread);
                    LockObjectMutex();
                    Object::RegisterInstanceID(object);
                    UnlockObjectMutex();
                    made[t].push_back(object);
                    // Every other one also leaves under the lock, as a loading thread drops what it
                    // cannot use.
                    if (i % 2 == 1)
                    {
                        LockObjectMutex();
                        // At each odd i the object before it is deleted, so the even positions go
                        // and 100 of the 200 objects remain per thread.
                        DeleteObjectNow(made[t][static_cast<size_t>(i - 1)]);
                        UnlockObjectMutex();
                        made[t][static_cast<size_t>(i - 1)] = nullptr;
                    }
                }
            });
    }
    // Both threads must have finished before the map and the vectors are read.
    for (std::thread& loader : loaders)
        loader.join();

    ExpectFindsMatchTheMap("after the loading threads");
    // Only thread 0 made colliders, and half of its 200 are left.
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Collider, nullptr, false), kPerThread / 2);
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_NamedObject, nullptr, false), kPerThread / 2);
    for (std::vector<Object*>& objects : made)
    {
        // The positions deleted by the threads hold null here, so only the surviving objects are
        // destroyed.
        for (Object* object : objects)
            DestroySingleObject(object);
    }
}
} // namespace
