/*
 * Checks that DestroyObjectDelayed queues a call in the DelayedCallManager and that a later Update
 * pass destroys the object once the call is due. The fixture builds a TimeManager and a
 * DelayedCallManager, puts both in the manager table and starts game time at 10. A test then
 * queues objects, moves the clock with NextFrame where a delay has to pass, runs a pass and looks
 * the objects up by instance ID, since a pointer would dangle after the destroy. TearDown removes
 * what is left and compares the loaded object count with the one taken at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace
{
uint64_t FixedTicks()
{
    // The same tick at each reading means no real time passes between frames, so game time depends
    // on what the tests set.
    return 1000;
}

// A plain component (registered as MeshFilter, 33, which requires a Transform).
class PlainComponent : public Halvo::Component
{
public:
    explicit PlainComponent(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return CLASS_MeshFilter; }
};

// An asset stand-in (registered as TextAsset, 49).
class PlainAsset : public NamedObject
{
public:
    explicit PlainAsset(MemoryLabel label) : NamedObject(label) {}
    int GetClassID() const override { return CLASS_TextAsset; }
};

Object* ProducePlainComponent(MemoryLabel label, ObjectCreationMode)
{
    // Size and alignment come from the class itself, and the label that pays for the storage is
    // also handed to the constructor.
    void* storage = AllocateAlignedWithLabel(sizeof(PlainComponent), alignof(PlainComponent), label,
                                             kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) PlainComponent(label);
}

// Base classes are registered ahead of the classes that name them as parent. The last two entries
// put the plain test classes under real class IDs, which is how CreateGameObject can be asked for
// a "MeshFilter" by name.
void RegisterDestroyTestClasses()
{
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter", sizeof(PlainComponent),
                          &ProducePlainComponent, false);
    Object::RegisterClass(CLASS_TextAsset, CLASS_NamedObject, "TextAsset", sizeof(PlainAsset),
                          &ProduceObject<PlainAsset>, false);
}

class DestroyDelayedTest : public ManagerTest
{
protected:
    DestroyDelayedTest() : ManagerTest({&RegisterDestroyTestClasses}) {}

    void SetUp() override
    {
        // The static flag outlives each fixture object, so the message table is built once per
        // process however many tests run.
        static bool messagesBuilt = false;
        if (!messagesBuilt)
        {
            messagesBuilt = true;
            GetMessageHandler().BuildMessageTable();
            BuildMessageHandlers();
        }
        ManagerTest::SetUp();
        SetMachTickSourceOverride(&FixedTicks);
        // Counted before the two managers are made, so TearDown has to destroy them as well for
        // the totals to match.
        m_LiveAtStart = Object::GetLoadedObjectCount();
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_Calls =
            MakeManager<DelayedCallManager>(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
        // With the clock at 10, a delay of 2 falls due at 12.
        m_Time->SetTime(10.0);
    }

    void TearDown() override
    {
        m_Calls->ClearAll();
        dynamic_array<Object*> gameObjects(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
        // IDs are collected first because destroying objects while walking a list of pointers
        // could leave stale ones; an object already gone comes back from the lookup as null and is
        // skipped.
        std::vector<InstanceID> ids;
        for (size_t i = 0; i < gameObjects.size(); ++i)
            ids.push_back(gameObjects[i]->GetInstanceID());
        for (InstanceID id : ids)
        {
            GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
            if (gameObject != nullptr)
                DestroyGameObjectAndLoadedComponents(*gameObject);
        }
        // The lookup gives null when the test itself has already destroyed the object.
        for (InstanceID id : m_Extra)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
        // The table slots are emptied before the managers are destroyed, so the table is never
        // left pointing at freed objects.
        SetManagerInTable(ManagerTable::kDelayedCallManager, nullptr);
        SetManagerInTable(ManagerTable::kTimeManager, nullptr);
        DestroySingleObject(m_Calls);
        DestroySingleObject(m_Time);
        SetMachTickSourceOverride(nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
        ManagerTest::TearDown();
    }

    GameObject& NewGameObject(const char* name)
    {
        // The null ends the variable list of component names. Tests rely on the order given here:
        // index 0 is the Transform, index 1 the MeshFilter.
        GameObject* gameObject = CreateGameObject(name, "Transform", "MeshFilter", nullptr);
        EXPECT_NE(gameObject, nullptr);
        return *gameObject;
    }

    // A new frame at game time t.
    void NextFrame(double t)
    {
        // Update comes first so that whatever time it leaves is overwritten and t stands.
        m_Time->Update();
        m_Time->SetTime(t);
    }

    static bool IsAlive(InstanceID id) { return Object::FindLoadedObjectByID(id) != nullptr; }

    size_t m_LiveAtStart = 0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    // IDs of objects that are not game objects, which the search in TearDown would not find.
    std::vector<InstanceID> m_Extra;
};

TEST_F(DestroyDelayedTest, TheObjectGoesOnceItsDelayHasPassed)
{
    GameObject& gameObject = NewGameObject("Doomed");
    // Both IDs are read now, as the references are no longer usable once the pass has destroyed
    // the object.
    const InstanceID id = gameObject.GetInstanceID();
    const InstanceID componentID = gameObject.GetComponentAtIndex(1)->GetInstanceID();
    DestroyObjectDelayed(&gameObject, 2.0f);
    ASSERT_EQ(m_Calls->GetQueuedCallCount(), 1u);
    const DelayedCall& call = *m_Calls->GetQueue().begin();
    EXPECT_EQ(call.object, id);
    // Mode 3 covers both the fixed and the dynamic frame rate pass, as the table in the next test
    // shows.
    EXPECT_EQ(call.mode, 3);
    // The queue holds an absolute time, 10 + 2 = 12, not the delay.
    EXPECT_FLOAT_EQ(call.time, 12.0f);
    EXPECT_EQ(call.userData, nullptr);
    EXPECT_EQ(call.cleanup, nullptr);
    EXPECT_FALSE(call.repeat);

    // At 11.5 the call is still half a second early. At exactly 12.0 it runs, so the due time
    // itself counts as reached.
    NextFrame(11.5);
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(IsAlive(id));
    NextFrame(12.0);
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_FALSE(IsAlive(id));
    // The game object went with its components.
    EXPECT_FALSE(IsAlive(componentID));
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

TEST_F(DestroyDelayedTest, AZeroDelayRunsInTheNextPassOfModeBitsThree)
{
    struct Case
    {
        int pass;
        bool destroys;
    };
    const Case cases[] = {{kRunStartupFrame, false},
                          {kAfterLoadingCompleted, false},
                          {kEndOfFrame, false},
                          {kRunFixedFrameRate, true},
                          {kRunDynamicFrameRate, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        GameObject& gameObject = NewGameObject("Soon");
        const InstanceID id = gameObject.GetInstanceID();
        DestroyObjectDelayed(&gameObject, 0.0f);
        // Due at once, but not in a pass already running: the next pass takes it.
        m_Calls->Update(c.pass);
        EXPECT_EQ(IsAlive(id), !c.destroys);
        // Where the pass did not match, the call is still queued; clearing it keeps it out of the
        // next case.
        m_Calls->ClearAll();
        if (IsAlive(id))
            DestroyObjectChecked(Object::FindLoadedObjectByID(id));
    }
}

TEST_F(DestroyDelayedTest, ANullObjectQueuesACallThatFindsNothing)
{
    GameObject& bystander = NewGameObject("Bystander");
    DestroyObjectDelayed(nullptr, 0.0f);
    ASSERT_EQ(m_Calls->GetQueuedCallCount(), 1u);
    // A null object is stored as ID 0. The call still uses up its queue entry, and the bystander
    // shows that the lookup of 0 does not hit some other object.
    EXPECT_EQ(m_Calls->GetQueue().begin()->object, 0);
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    EXPECT_TRUE(IsAlive(bystander.GetInstanceID()));
}

TEST_F(DestroyDelayedTest, AnObjectDestroyedBeforeItsTimeDropsTheCall)
{
    GameObject& gameObject = NewGameObject("Early");
    const InstanceID id = gameObject.GetInstanceID();
    // Two calls for one object, both due at 11, must both be gone after the pass even though their
    // target no longer exists.
    DestroyObjectDelayed(&gameObject, 1.0f);
    DestroyObjectDelayed(&gameObject, 1.0f);
    DestroyObjectChecked(&gameObject);
    ASSERT_FALSE(IsAlive(id));
    // Capture starts after the direct destroy, so the empty log speaks for the pass alone.
    LogCapture log;
    NextFrame(11.0);
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DestroyDelayedTest, ComponentsAndAssetsGoThroughTheCheckedDestroy)
{
    GameObject& gameObject = NewGameObject("Owner");
    Halvo::Component& transform = *gameObject.GetComponentAtIndex(0);
    Halvo::Component& component = *gameObject.GetComponentAtIndex(1);
    const InstanceID transformID = transform.GetInstanceID();
    const InstanceID componentID = component.GetInstanceID();
    Object* asset = Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister);
    const InstanceID assetID = asset->GetInstanceID();
    // Noted before anything is queued, so the asset is cleaned up even if the delayed destroy does
    // not happen.
    m_Extra.push_back(assetID);

    // All three calls are due at 10 and run in one pass. The refused transform must not keep the
    // component and the asset from being destroyed.
    DestroyObjectDelayed(&transform, 0.0f);
    DestroyObjectDelayed(&component, 0.0f);
    DestroyObjectDelayed(asset, 0.0f);
    LogCapture log;
    m_Calls->Update(kRunFixedFrameRate);

    // The removal check applies: a transform cannot be removed from its game object.
    EXPECT_TRUE(IsAlive(transformID));
    EXPECT_TRUE(log.HasMessage("Can't destroy Transform component. If you want to destroy the game object "
                               "please call 'Destroy' on the game object instead. Destroying the transform "
                               "component is not allowed."));
    EXPECT_FALSE(IsAlive(componentID));
    // The one component left is the transform.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_FALSE(IsAlive(assetID));
}

TEST_F(DestroyDelayedTest, WithoutADelayedCallManagerNothingIsQueuedOrDestroyed)
{
    GameObject& gameObject = NewGameObject("Kept");
    // The slot is empty just for the call under test. m_Calls itself stays alive, so its queue can
    // be checked afterwards to show that nothing reached it.
    SetManagerInTable(ManagerTable::kDelayedCallManager, nullptr);
    LogCapture log;
    DestroyObjectDelayed(&gameObject, 0.0f);
    SetManagerInTable(ManagerTable::kDelayedCallManager, m_Calls);
    EXPECT_FALSE(log.Entries().empty());
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    EXPECT_TRUE(IsAlive(gameObject.GetInstanceID()));
}
} // namespace
