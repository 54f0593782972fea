/*
 * Checks in which list AwakeQueue files an object and in which order it later calls PostLoad.
 * Small Sleeper classes are registered under engine class ids, and their PostLoad appends the id
 * and mode to one shared list, so the order of that list is the waking order. The fixture clears
 * this list and the script orders before each test and deletes the objects it made afterwards.
 * FakeReader takes the place of the persistent manager while it is in scope and records the ids it
 * is asked for. Together they show whether the queue found an object in memory, had to have it
 * read, or skipped it.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
const int kClass156 = 156;

struct Wake
{
    InstanceID id;
    int mode;
    bool operator==(const Wake& other) const { return id == other.id && mode == other.mode; }
};

// Shared by the Sleeper classes, which have no other way to report to a test. It outlives single
// tests, so SetUp clears it, and tests that wake several queues clear it again between passes.
std::vector<Wake>& Wakes()
{
    static std::vector<Wake> wakes;
    return wakes;
}

std::vector<InstanceID> WokenIDs()
{
    std::vector<InstanceID> ids;
    for (const Wake& wake : Wakes())
        ids.push_back(wake.id);
    return ids;
}

// Stands in for an engine class of the given id; its C++ base follows the registry's base.
template <class Base, int kClassID> class Sleeper : public Base
{
public:
    explicit Sleeper(MemoryLabel label) : Base(label) {}
    int GetClassID() const override { return kClassID; }
    // The base class runs first and the wake is recorded after it. The mode is kept so that tests
    // can check that the queue hands its own argument through unchanged.
    void PostLoad(int mode) override
    {
        Base::PostLoad(mode);
        Wakes().push_back(Wake{this->GetInstanceID(), mode});
    }
};

// The registry walks ids ascending, so a class whose base has a larger id registers the base itself.
void EnsureBaseRegistered(int baseClassID)
{
    if (Object::ClassIDToRecord(baseClassID) != nullptr)
        return;
    if (baseClassID == CLASS_GlobalGameManager)
        RegisterClass_GlobalGameManager();
    else if (baseClassID == CLASS_EditorExtension)
        RegisterClass_EditorExtension();
    else if (baseClassID == CLASS_NamedObject)
        RegisterClass_NamedObject();
}

template <class T, int kClassID, int kBaseClassID, bool kAbstract> void RegisterSleeper()
{
    EnsureBaseRegistered(kBaseClassID);
    // Class 156 gets its name from a literal, the other ids from GetClassNameForID. An abstract
    // class is registered with ProduceAbstractObject instead of a producer for T.
    Object::RegisterClass(
        kClassID, kBaseClassID, kClassID == kClass156 ? "Class156" : GetClassNameForID(kClassID),
        static_cast<int>(sizeof(T)), kAbstract ? &ProduceAbstractObject : &ProduceObject<T>, kAbstract);
}

typedef Sleeper<GlobalGameManager, CLASS_TimeManager> TimeManagerSleeper;
typedef Sleeper<NamedObject, CLASS_Texture2D> TextureSleeper;
// From here on, except for class 156, the C++ base is EditorExtension throughout. That Transform
// belongs below Component, or MonoBehaviour below Behaviour, is stated only by the base ids given
// to RegisterSleeper, and the expected kinds depend on those.
typedef Sleeper<EditorExtension, CLASS_GameObject> GameObjectSleeper;
typedef Sleeper<EditorExtension, CLASS_Component> ComponentSleeper;
typedef Sleeper<EditorExtension, CLASS_Behaviour> BehaviourSleeper;
typedef Sleeper<EditorExtension, CLASS_Transform> TransformSleeper;
typedef Sleeper<EditorExtension, CLASS_Rigidbody> RigidbodySleeper;
typedef Sleeper<NamedObject, kClass156> Class156Sleeper;
typedef Sleeper<EditorExtension, CLASS_MonoBehaviour> ScriptSleeper;

void EnsureAwakeQueueTestClasses()
{
    RegisterTestClasses(
        {{CLASS_Object, &RegisterClass_Object},
         {CLASS_GameObject,
          &RegisterSleeper<GameObjectSleeper, CLASS_GameObject, CLASS_EditorExtension, false>},
         {CLASS_Component, &RegisterSleeper<ComponentSleeper, CLASS_Component, CLASS_EditorExtension, true>},
         {CLASS_Transform, &RegisterSleeper<TransformSleeper, CLASS_Transform, CLASS_Component, false>},
         {CLASS_TimeManager,
          &RegisterSleeper<TimeManagerSleeper, CLASS_TimeManager, CLASS_GlobalGameManager, false>},
         {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
         {CLASS_Behaviour, &RegisterSleeper<BehaviourSleeper, CLASS_Behaviour, CLASS_Component, true>},
         {CLASS_GameManager, &RegisterClass_GameManager},
         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
         {CLASS_Texture2D, &RegisterSleeper<TextureSleeper, CLASS_Texture2D, CLASS_NamedObject, false>},
         {CLASS_Rigidbody, &RegisterSleeper<RigidbodySleeper, CLASS_Rigidbody, CLASS_Component, false>},
         {CLASS_MonoBehaviour, &RegisterSleeper<ScriptSleeper, CLASS_MonoBehaviour, CLASS_Behaviour, false>},
         {CLASS_NamedObject, &RegisterClass_NamedObject},
         {kClass156, &RegisterSleeper<Class156Sleeper, kClass156, CLASS_NamedObject, false>}});
}

// Answers ids of objects the test made loadable; counts what it was asked.
class FakeReader : public PersistentManagerInterface
{
public:
    // Installs itself on construction and puts null back on destruction, so its scope decides when
    // reads reach it. Two readers must not overlap, since the end of either one removes the
    // installed interface.
    FakeReader() { SetPersistentManagerInterface(this); }
    ~FakeReader() override { SetPersistentManagerInterface(nullptr); }
    Object* ReadObject(int32_t id) override
    {
        // Recorded before the lookup, so an id that cannot be loaded is counted too.
        reads.push_back(id);
        std::map<int32_t, Object*>::iterator it = loadable.find(id);
        return it != loadable.end() ? it->second : nullptr;
    }
    Object* ReadObjectThreaded(int32_t id) override { return ReadObject(id); }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    std::map<int32_t, Object*> loadable;
    std::vector<int32_t> reads;
};

std::map<InstanceID, int>& ScriptOrders()
{
    static std::map<InstanceID, int> orders;
    return orders;
}

// A behaviour without an entry counts as order 0, the same value GetScriptExecutionOrder gives
// when no hook is set.
int FakeScriptOrder(Object& behaviour)
{
    std::map<InstanceID, int>::iterator it = ScriptOrders().find(behaviour.GetInstanceID());
    return it != ScriptOrders().end() ? it->second : 0;
}

// Owns the objects made through Make and deletes the remaining ones in TearDown. The script order
// hook is global state, so it is reset both before and after a test and cannot leak into another
// suite.
class AwakeQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAwakeQueueTestClasses();
        Wakes().clear();
        ScriptOrders().clear();
        SetScriptExecutionOrderFunction(nullptr);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectNow(object);
        SetScriptExecutionOrderFunction(nullptr);
    }

    // A file-loaded object with the given id, registered unless the loading thread made it.
    Object* Make(int classID, InstanceID id, ObjectCreationMode mode = CreateAndRegister)
    {
        Object* object = Object::CreateByClassID(classID, id, kMemBaseObject, mode);
        EXPECT_NE(object, nullptr) << classID;
        m_Objects.push_back(object);
        return object;
    }
    // Takes the object off the list before deleting it, so TearDown does not delete it a second
    // time. The object must come from Make and still be on the list, because erase needs a valid
    // position.
    void Destroy(Object* object)
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        DeleteObjectNow(object);
    }

    std::vector<Object*> m_Objects;
};

TEST_F(AwakeQueueTest, KindsFollowTheClassTable)
{
    struct Case
    {
        int classID;
        int kind;
    };
    // The kind follows the registered base chain, and the narrower kinds win: Rigidbody and
    // MonoBehaviour both lead up to Component but have kinds of their own. TimeManager reaches
    // GameManager through GlobalGameManager. EditorExtension is an asset although GameObject and
    // Component are registered below it.
    const Case cases[] = {
        {CLASS_MonoBehaviour, AwakeQueue::kScriptBehaviourKind},
        {kClass156, AwakeQueue::kClass156Kind},
        {CLASS_Rigidbody, AwakeQueue::kRigidbodyKind},
        {CLASS_GameObject, AwakeQueue::kGameObjectAndComponentKind},
        {CLASS_Component, AwakeQueue::kGameObjectAndComponentKind},
        {CLASS_Behaviour, AwakeQueue::kGameObjectAndComponentKind},
        {CLASS_Transform, AwakeQueue::kGameObjectAndComponentKind},
        {CLASS_GameManager, AwakeQueue::kGameManagerKind},
        {CLASS_GlobalGameManager, AwakeQueue::kGameManagerKind},
        {CLASS_TimeManager, AwakeQueue::kGameManagerKind},
        {CLASS_Texture2D, AwakeQueue::kAssetKind},
        {CLASS_Object, AwakeQueue::kAssetKind},
        {CLASS_EditorExtension, AwakeQueue::kAssetKind},
        {CLASS_Camera, AwakeQueue::kAssetKind}, // not registered here: no derivation known
        {5000, AwakeQueue::kAssetKind},         // outside the registry
        {-1, AwakeQueue::kAssetKind},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwakeQueue::GetKindOfClass(c.classID), c.kind) << c.classID;
}

TEST_F(AwakeQueueTest, AddRecordsIdAndClassInItsKindsList)
{
    AwakeQueue queue;
    queue.Reserve(4);
    Object* texture = Make(CLASS_Texture2D, 30);
    Object* script = Make(CLASS_MonoBehaviour, 12);
    queue.Add(*texture);
    queue.Add(script);
    // A null pointer is ignored; the total of two further down would show an entry added for it.
    queue.Add(nullptr);

    ASSERT_EQ(queue.GetList(AwakeQueue::kAssetKind).size(), 1u);
    EXPECT_EQ(queue.GetList(AwakeQueue::kAssetKind)[0].object, texture);
    EXPECT_EQ(queue.GetList(AwakeQueue::kAssetKind)[0].instanceID, 30);
    EXPECT_EQ(queue.GetList(AwakeQueue::kAssetKind)[0].classID, CLASS_Texture2D);
    ASSERT_EQ(queue.GetList(AwakeQueue::kScriptBehaviourKind).size(), 1u);
    EXPECT_EQ(queue.GetList(AwakeQueue::kScriptBehaviourKind)[0].instanceID, 12);
    // Summing over the kinds shows that neither object was filed in a second list.
    size_t total = 0;
    for (int kind = 0; kind < AwakeQueue::kKindCount; ++kind)
        total += queue.GetList(kind).size();
    EXPECT_EQ(total, 2u);

    queue.ClearList(AwakeQueue::kAssetKind);
    EXPECT_EQ(queue.GetList(AwakeQueue::kAssetKind).size(), 0u);
    EXPECT_EQ(queue.GetList(AwakeQueue::kScriptBehaviourKind).size(), 1u);

    LogCapture log;
    // kKindCount is the first index past the end and -1 lies before the start. Each call logs one
    // message and leaves the lists as they were.
    queue.ClearList(AwakeQueue::kKindCount);
    queue.ClearList(-1);
    EXPECT_EQ(log.CountMessages("Awake queue kind"), 2u);
    EXPECT_EQ(queue.GetList(AwakeQueue::kScriptBehaviourKind).size(), 1u);
}

TEST_F(AwakeQueueTest, PostLoadAllWakesKindByKindAndByAscendingIdWithinAKind)
{
    AwakeQueue queue;
    // Queued against the waking order on purpose.
    const std::pair<int, InstanceID> queued[] = {
        {CLASS_MonoBehaviour, 14}, {CLASS_MonoBehaviour, 10}, {kClass156, 70},       {CLASS_Transform, 40},
        {CLASS_GameObject, 20},    {CLASS_Rigidbody, 50},     {CLASS_Texture2D, 60}, {CLASS_Texture2D, 30},
        {CLASS_TimeManager, 90},   {CLASS_TimeManager, 80},
    };
    for (const std::pair<int, InstanceID>& entry : queued)
        queue.Add(Make(entry.first, entry.second));

    queue.PostLoadAll(3);

    // By kind: managers 80 and 90, assets 30 and 60, rigidbody 50, game object and transform 20
    // and 40, class 156 with 70, then scripts 10 and 14. Ids ascend inside a kind only, so 90
    // wakes before 30.
    const std::vector<InstanceID> expected = {80, 90, 30, 60, 50, 20, 40, 70, 10, 14};
    EXPECT_EQ(WokenIDs(), expected);
    for (const Wake& wake : Wakes())
        EXPECT_EQ(wake.mode, 3);
}

TEST_F(AwakeQueueTest, PostLoadInScriptOrderSortsBehavioursByOrderThenLargerIdFirst)
{
    struct Case
    {
        const char* name;
        bool hook;
        std::vector<InstanceID> expected;
    };
    // Behaviours 12 and 14 share order 0, 16 runs early, 18 late. Textures stay in insertion order.
    const Case cases[] = {
        {"hook", true, {60, 30, 40, 20, 16, 14, 12, 18}},
        {"no hook: every behaviour counts 0", false, {60, 30, 40, 20, 18, 16, 14, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wakes().clear();
        ScriptOrders() = {{12, 0}, {14, 0}, {16, -5}, {18, 3}};
        SetScriptExecutionOrderFunction(c.hook ? &FakeScriptOrder : nullptr);
        AwakeQueue queue;
        const std::pair<int, InstanceID> queued[] = {
            {CLASS_MonoBehaviour, 12}, {CLASS_Texture2D, 60},     {CLASS_MonoBehaviour, 18},
            {CLASS_Transform, 40},     {CLASS_MonoBehaviour, 14}, {CLASS_Texture2D, 30},
            {CLASS_GameObject, 20},    {CLASS_MonoBehaviour, 16},
        };
        for (const std::pair<int, InstanceID>& entry : queued)
            queue.Add(Make(entry.first, entry.second));

        queue.PostLoadInScriptOrder(8);

        EXPECT_EQ(WokenIDs(), c.expected);
        for (const Wake& wake : Wakes())
            EXPECT_EQ(wake.mode, 8);
        // The next case makes objects with the same ids again, so these must be gone by then. The
        // loop walks a copy because Destroy erases from m_Objects.
        for (Object* object : std::vector<Object*>(m_Objects))
            Destroy(object);
    }
}

TEST_F(AwakeQueueTest, ScriptOrderAsksTheHookOnlyForScriptBehaviours)
{
    // The hook answers 7 for whatever it is given, so a 0 for the transform and the texture means
    // that it was not asked, or that its answer was not used.
    SetScriptExecutionOrderFunction([](Object&) { return 7; });
    EXPECT_EQ(GetScriptExecutionOrder(*Make(CLASS_MonoBehaviour, 12)), 7);
    EXPECT_EQ(GetScriptExecutionOrder(*Make(CLASS_Transform, 14)), 0);
    EXPECT_EQ(GetScriptExecutionOrder(*Make(CLASS_Texture2D, 16)), 0);
    SetScriptExecutionOrderFunction(nullptr);
    EXPECT_EQ(GetScriptExecutionOrder(*Make(CLASS_MonoBehaviour, 18)), 0);
}

TEST_F(AwakeQueueTest, ObjectsDestroyedWhileQueuedAreSkippedWithoutError)
{
    typedef void (AwakeQueue::*WakeFunction)(int);
    // Both ways of waking must cope with destroyed entries, so the same scenario runs through a
    // member function pointer for each.
    const std::pair<const char*, WakeFunction> wakers[] = {
        {"PostLoadAll", &AwakeQueue::PostLoadAll},
        {"PostLoadInScriptOrder", &AwakeQueue::PostLoadInScriptOrder},
    };
    SetScriptExecutionOrderFunction(&FakeScriptOrder);
    for (const std::pair<const char*, WakeFunction>& waker : wakers)
    {
        SCOPED_TRACE(waker.first);
        Wakes().clear();
        // Nothing is made loadable, so each read answers null. An id that is no longer in memory
        // therefore cannot be resolved, and the queue has to skip its entry.
        FakeReader reader;
        AwakeQueue queue;
        Object* keptTexture = Make(CLASS_Texture2D, 30);
        Object* goneTexture = Make(CLASS_Texture2D, 32);
        Object* keptScript = Make(CLASS_MonoBehaviour, 12);
        Object* goneScript = Make(CLASS_MonoBehaviour, 14);
        for (Object* object : {keptTexture, goneTexture, keptScript, goneScript})
            queue.Add(object);
        Destroy(goneTexture);
        Destroy(goneScript);

        // Opened after the two deletions, so just the messages of the waking itself are captured.
        LogCapture log;
        (queue.*waker.second)(1);

        const std::vector<InstanceID> expected = {30, 12};
        EXPECT_EQ(WokenIDs(), expected);
        EXPECT_TRUE(log.Entries().empty());
        // The gone ids were asked of the persistent manager, which knows them no more.
        EXPECT_NE(std::find(reader.reads.begin(), reader.reads.end(), 32), reader.reads.end());
        EXPECT_NE(std::find(reader.reads.begin(), reader.reads.end(), 14), reader.reads.end());
        // Frees ids 30 and 12 for the second pass, which makes new objects with the same ids.
        Destroy(keptTexture);
        Destroy(keptScript);
    }
}

TEST_F(AwakeQueueTest, IdsNotInMemoryAreReadFromThePersistentManager)
{
    FakeReader reader;
    // Made for the loading thread and never registered: only the persistent manager knows it.
    Object* unregistered = Make(CLASS_Texture2D, 40, CreateForLoadingThread);
    reader.loadable[40] = unregistered;
    AwakeQueue queue;
    queue.Add(unregistered);
    queue.PostLoadAll(1);
    EXPECT_EQ(WokenIDs(), std::vector<InstanceID>{40});
    // Exactly one read is expected: the queue resolves the id once and wakes the object it gets
    // back, although the entry already holds a pointer to it.
    EXPECT_EQ(reader.reads, std::vector<int32_t>{40});
}

TEST_F(AwakeQueueTest, RegisterInstanceIDsRegistersObjectsMadeForTheLoadingThread)
{
    AwakeQueue queue;
    // One object from each of four kinds, so registration has to go through several lists and not
    // just one.
    const std::pair<int, InstanceID> made[] = {{CLASS_TimeManager, 2},
                                               {CLASS_Texture2D, 10002},
                                               {CLASS_GameObject, 10004},
                                               {CLASS_MonoBehaviour, 10006}};
    for (const std::pair<int, InstanceID>& entry : made)
    {
        Object* object = Make(entry.first, entry.second, CreateForLoadingThread);
        // Confirms the starting point: an object made for the loading thread cannot be found by
        // its id until RegisterInstanceIDs has run.
        EXPECT_EQ(Object::FindLoadedObjectByID(entry.second), nullptr);
        queue.Add(object);
    }
    queue.RegisterInstanceIDs();
    for (const std::pair<int, InstanceID>& entry : made)
    {
        Object* found = Object::FindLoadedObjectByID(entry.second);
        ASSERT_NE(found, nullptr) << entry.second;
        EXPECT_EQ(found->GetClassID(), entry.first);
    }
    // Registered objects wake without asking the persistent manager.
    FakeReader reader;
    queue.PostLoadAll(3);
    EXPECT_EQ(WokenIDs(), (std::vector<InstanceID>{2, 10002, 10004, 10006}));
    EXPECT_TRUE(reader.reads.empty());
}
} // namespace
