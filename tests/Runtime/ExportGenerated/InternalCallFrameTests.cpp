/*
 * Checks what happens at the border between managed code and native functions, inside a running
 * Mono runtime. Small native functions are registered as internal calls, managed methods that
 * reach them are invoked through CallStatic, and the boxed results are compared with values worked
 * out by hand. The wrapper tests turn a managed wrapper into a native object by cached pointer, by
 * id in memory or through the persistent manager, which a recording fake replaces for the length
 * of a test. The last tests queue release callbacks from another thread and check when they run.
 * That queue is shared by the whole process, so those tests drain it before they count anything.
 */
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

// PointOnRay reads the caller's memory through this layout, so the field order and size must agree
// with the value type on the managed side. Swapping the fields would still compile and would give
// wrong points.
struct RayShape
{
    Vector3f origin;
    Vector3f direction;
};

// Fixture natives in the engine's shapes: value types in by pointer to the caller's copy, value-type
// results by value, booleans as one byte.
Vector3f ScaleVector(const Vector3f* v, float factor)
{
    return Vector3f(v->x * factor, v->y * factor, v->z * factor);
}

// The components are assigned by name, so the result does not depend on the argument order of a
// constructor.
Quaternionf MakeQuaternion(float x, float y, float z, float w)
{
    Quaternionf q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

// Worked example from the test below: origin (1, 2, 3), direction (0, 1, -1) and distance 3 give
// (1 + 0, 2 + 3, 3 - 3) = (1, 5, 0).
Vector3f PointOnRay(const RayShape* ray, float distance)
{
    return Vector3f(ray->origin.x + ray->direction.x * distance, ray->origin.y + ray->direction.y * distance,
                    ray->origin.z + ray->direction.z * distance);
}

// Every element gets a different value, so a result that comes back shifted, transposed or cut
// short is noticed. With first = 10 the elements run from 10 to 25 in storage order.
Matrix4x4f MakeMatrix(float first)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = first + static_cast<float>(i);
    return m;
}

// Unlike the functions above, this one answers through an out pointer, which covers the other way
// for a value type to come back.
void GetFixed(Vector3f* out)
{
    *out = Vector3f(7.0f, 8.0f, 9.0f);
}

ScriptingBool Not(ScriptingBool value)
{
    return BoolToScriptingBool(!ScriptingBoolToBool(value));
}

// The integer between the two booleans shows whether the arguments kept their places: if a boolean
// took up the wrong space, between would not be 12345 and the answer would be -1, which no test
// case expects.
int CountTrue(ScriptingBool a, int between, ScriptingBool b)
{
    if (between != 12345)
        return -1;
    return (ScriptingBoolToBool(a) ? 1 : 0) + (ScriptingBoolToBool(b) ? 1 : 0);
}

// The conversions as natives use them, each answering the instance id of what it found (0 for none).
int TransformThis(ScriptingObjectWrapper* self)
{
    // A failed conversion leaves a managed exception pending and returns null; it does not unwind
    // this native frame. The function must therefore check for null and return normally. The tests
    // then see the exception, not the -1.
    Transform* transform = WrapperToObjectOrThrow<Transform>(self);
    if (transform == nullptr)
        return -1;
    return transform->GetInstanceID();
}

int AnyObject(ScriptingObjectWrapper* value)
{
    // Object is the base class, so this conversion accepts a game object as well as a transform.
    // Finding nothing gives 0 and raises no exception.
    Object* object = WrapperToObject<Object>(value);
    return object != nullptr ? object->GetInstanceID() : 0;
}

int GameObjectArgument(ScriptingObjectWrapper* value)
{
    Halvo::GameObject* gameObject = WrapperToObject<Halvo::GameObject>(value);
    return gameObject != nullptr ? gameObject->GetInstanceID() : 0;
}

int StoredID(ScriptingObjectWrapper* value)
{
    // Reads the id held in the wrapper without searching for an object, so it still answers after
    // the object has been destroyed. A null wrapper gives 0.
    return GetInstanceIDFromScriptingWrapper(value);
}

// Stands in for the persistent manager: a positive id it is asked for is "read from its file" as a new
// game object under that id.
class FileObjects : public PersistentManagerInterface
{
public:
    Object* ReadObject(int32_t instanceID) override
    {
        // Recorded before the id is judged, so refused requests show up too. That is what lets an
        // empty list prove that no conversion came here.
        reads.push_back(instanceID);
        if (instanceID <= 0 || instanceID != fileObjectID)
            return nullptr;
        // The object is registered under the requested id, so a later lookup by that id finds it
        // in memory and needs no second read.
        Object* object =
            Object::CreateByClassID(CLASS_GameObject, instanceID, kMemBaseObject, CreateAndRegister);
        loaded.push_back(object);
        return object;
    }
    Object* ReadObjectThreaded(int32_t instanceID) override { return ReadObject(instanceID); }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    // The default of 0 means that no file object exists, because ReadObject refuses ids of zero
    // and below before it compares them.
    InstanceID fileObjectID = 0;
    std::vector<int32_t> reads;
    std::vector<Object*> loaded;
};

void RegisterShapeNatives()
{
    const struct
    {
        const char* name;
        const void* function;
    } natives[] = {
        {"HalvoBindingTests.FrameShapes::INTERNAL_CALL_ScaleVector",
         reinterpret_cast<const void*>(&ScaleVector)},
        {"HalvoBindingTests.FrameShapes::INTERNAL_CALL_MakeQuaternion",
         reinterpret_cast<const void*>(&MakeQuaternion)},
        {"HalvoBindingTests.FrameShapes::INTERNAL_CALL_PointOnRay",
         reinterpret_cast<const void*>(&PointOnRay)},
        {"HalvoBindingTests.FrameShapes::INTERNAL_CALL_MakeMatrix",
         reinterpret_cast<const void*>(&MakeMatrix)},
        {"HalvoBindingTests.FrameShapes::INTERNAL_get_Fixed", reinterpret_cast<const void*>(&GetFixed)},
        {"HalvoBindingTests.FrameShapes::Not", reinterpret_cast<const void*>(&Not)},
        {"HalvoBindingTests.FrameShapes::CountTrue", reinterpret_cast<const void*>(&CountTrue)},
        {"HalvoBindingTests.FrameObjects::TransformThis", reinterpret_cast<const void*>(&TransformThis)},
        {"HalvoBindingTests.FrameObjects::AnyObject", reinterpret_cast<const void*>(&AnyObject)},
        {"HalvoBindingTests.FrameObjects::GameObjectArgument",
         reinterpret_cast<const void*>(&GameObjectArgument)},
        {"HalvoBindingTests.FrameObjects::StoredID", reinterpret_cast<const void*>(&StoredID)},
    };
    // The names carry no parameter list, so Mono matches them by class and method name alone. An
    // overload of one of these methods would resolve to the same function.
    for (const auto& native : natives)
        mono_add_internal_call(native.name, native.function);
}

class InternalCallFrameTest : public BindingTest
{
protected:
    // GoogleTest runs this once for each suite, including the suite of the derived fixture, so
    // StartRuntime is called more than once in the process.
    static void SetUpTestSuite() { StartRuntime(&RegisterShapeNatives); }

    // Copies sizeof(T) raw bytes out of the boxed object, so T must match the managed value type
    // in size and layout. EXPECT_NE reports a null box without stopping the test, which is why the
    // copy has its own check.
    template <class T> T Unbox(MonoObject* boxed)
    {
        T value;
        EXPECT_NE(nullptr, boxed);
        if (boxed != nullptr)
            std::memcpy(&value, mono_object_unbox(boxed), sizeof(value));
        return value;
    }
};

TEST_F(InternalCallFrameTest, ValueTypesCrossByPointerAndComeBackByValue)
{
    Vector3f v(1.0f, -2.0f, 3.5f);
    float factor = 2.0f;
    // Value-type arguments are passed as pointers to the values, so the locals must outlive the
    // call. The numbers here are exact in binary floating point, which makes comparison by
    // equality valid.
    void* scaleArgs[] = {&v, &factor};
    EXPECT_EQ(Vector3f(2.0f, -4.0f, 7.0f),
              Unbox<Vector3f>(CallStatic("FrameShapes", "ScaleVector", scaleArgs, 2)));

    // Four different values, one of them negative, so that two swapped components cannot pass
    // unnoticed.
    float q[] = {0.5f, -0.25f, 0.125f, 4.0f};
    void* quaternionArgs[] = {&q[0], &q[1], &q[2], &q[3]};
    const Quaternionf quaternion =
        Unbox<Quaternionf>(CallStatic("FrameShapes", "MakeQuaternion", quaternionArgs, 4));
    EXPECT_EQ(0.5f, quaternion.x);
    EXPECT_EQ(-0.25f, quaternion.y);
    EXPECT_EQ(0.125f, quaternion.z);
    EXPECT_EQ(4.0f, quaternion.w);

    Vector3f origin(1.0f, 2.0f, 3.0f);
    Vector3f direction(0.0f, 1.0f, -1.0f);
    float distance = 3.0f;
    void* rayArgs[] = {&origin, &direction, &distance};
    EXPECT_EQ(Vector3f(1.0f, 5.0f, 0.0f),
              Unbox<Vector3f>(CallStatic("FrameShapes", "PointOnRay", rayArgs, 3)));

    float first = 10.0f;
    void* matrixArgs[] = {&first};
    const Matrix4x4f matrix = Unbox<Matrix4x4f>(CallStatic("FrameShapes", "MakeMatrix", matrixArgs, 1));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(10.0f + static_cast<float>(i), matrix.m_Data[i]) << i;

    EXPECT_EQ(Vector3f(7.0f, 8.0f, 9.0f), Unbox<Vector3f>(CallStatic("FrameShapes", "Fixed", nullptr, 0)));
}

TEST_F(InternalCallFrameTest, BooleansCrossAsZeroOrOne)
{
    EXPECT_EQ(7, UnboxInt(CallStatic("FrameShapes", "NotTable", nullptr, 0)));
    const struct
    {
        MonoBoolean a, b;
        int count;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}};
    for (const auto& c : cases)
    {
        // The table is const while the argument array holds plain void pointers, so the values are
        // copied into locals first. The failure message casts to int because a MonoBoolean would
        // print as a character.
        MonoBoolean a = c.a, b = c.b;
        void* args[] = {&a, &b};
        EXPECT_EQ(c.count, UnboxInt(CallStatic("FrameShapes", "CountBoth", args, 2))) << int(c.a) << int(c.b);
    }
}

// What a conversion answered through the fixture: an instance id, or the class and message of the
// exception it left pending.
struct Answer
{
    // Stays 0 when an exception came back, so a 0 here means "none" only if exception is empty as
    // well.
    int id;
    std::string exception;
    std::string message;
};

class WrapperConversionTest : public InternalCallFrameTest
{
protected:
    void SetUp() override
    {
        InternalCallFrameTest::SetUp();
        SetPersistentManagerInterface(&m_Files);
    }

    void TearDown() override
    {
        for (Object* object : m_Files.loaded)
            if (Object::FindLoadedObjectByID(object->GetInstanceID()) == object)
                DestroySingleObject(object);
        // The fake is a member of the fixture and dies with it, so the global pointer to it must
        // be cleared before then.
        SetPersistentManagerInterface(nullptr);
        InternalCallFrameTest::TearDown();
    }

    // The string selects which native the managed method calls with the wrapper. The class of the
    // returned object tells the outcome: a boxed int is the native's answer, and anything else is
    // taken to be the exception. A null result leaves the answer empty.
    Answer Call(const char* which, ScriptingObjectWrapper* wrapper)
    {
        void* args[] = {mono_string_new(mono_domain_get(), which), wrapper};
        MonoObject* result = CallStatic("FrameObjects", "Call", args, 2);
        Answer answer{0, "", ""};
        if (result == nullptr)
            return answer;
        MonoClass* klass = mono_object_get_class(result);
        if (klass == mono_get_int32_class())
            answer.id = *static_cast<int*>(mono_object_unbox(result));
        else
        {
            answer.exception = ClassFullName(klass);
            answer.message = ExceptionMessage(result);
        }
        return answer;
    }

    void ExpectNullReference(const Answer& answer)
    {
        EXPECT_EQ("System.NullReferenceException", answer.exception);
        EXPECT_EQ("", answer.message);
    }

    Halvo::GameObject& NewGameObject()
    {
        Halvo::GameObject* gameObject = CreateGameObject("Converted", "Transform", nullptr);
        EXPECT_NE(nullptr, gameObject);
        // The id is kept instead of the pointer, so the object can be looked up again when it is
        // time to destroy it.
        m_Made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // The tests call this themselves, since TearDown deals only with objects that the fake loaded.
    // One test calls it halfway through to get a wrapper whose object is gone. Clearing the list
    // makes a second call do nothing.
    void TearDownObjects()
    {
        for (InstanceID id : m_Made)
            DestroyObjectChecked(Object::FindLoadedObjectByID(id));
        m_Made.clear();
    }

    FileObjects m_Files;
    std::vector<InstanceID> m_Made;
};

TEST_F(WrapperConversionTest, ConnectedWrapperIsUsedWithoutLookup)
{
    Halvo::GameObject& gameObject = NewGameObject();
    Transform& transform = *gameObject.QueryComponentExactType<Transform>();
    ScriptingObjectWrapper* wrapper = Connect(transform);
    EXPECT_EQ(transform.GetInstanceID(), Call("TransformThis", wrapper).id);
    EXPECT_EQ(transform.GetInstanceID(), Call("AnyObject", wrapper).id);
    // The pointer decides, not the id beside it.
    ScriptingObjectWrapper* pointerOnly = MakeWrapper(EngineClass("Component"), 0, &transform);
    EXPECT_EQ(transform.GetInstanceID(), Call("TransformThis", pointerOnly).id);
    EXPECT_TRUE(m_Files.reads.empty());
    TearDownObjects();
}

TEST_F(WrapperConversionTest, NullAndIdZeroAreNoneWithoutAnyLookup)
{
    ScriptingObjectWrapper* empty = MakeWrapper(EngineClass("Component"), 0, nullptr);
    // Both forms of "none" must behave alike: no wrapper at all, and a wrapper with neither
    // pointer nor id. The throwing conversion raises an exception for them, and the plain one
    // answers 0.
    for (ScriptingObjectWrapper* wrapper : {static_cast<ScriptingObjectWrapper*>(nullptr), empty})
    {
        ExpectNullReference(Call("TransformThis", wrapper));
        const Answer any = Call("AnyObject", wrapper);
        EXPECT_EQ(0, any.id);
        EXPECT_EQ("", any.exception);
        EXPECT_EQ(0, Call("StoredID", wrapper).id);
    }
    EXPECT_TRUE(m_Files.reads.empty());
}

TEST_F(WrapperConversionTest, UnconnectedWrapperIsFoundByIdAndStaysUnconnected)
{
    Halvo::GameObject& gameObject = NewGameObject();
    Transform& transform = *gameObject.QueryComponentExactType<Transform>();
    ScriptingObjectWrapper* wrapper =
        MakeWrapper(EngineClass("Component"), transform.GetInstanceID(), nullptr);
    EXPECT_EQ(transform.GetInstanceID(), Call("TransformThis", wrapper).id);
    // A successful lookup does not write the pointer back into the wrapper, so the next conversion
    // goes by the id again.
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(wrapper));
    EXPECT_TRUE(m_Files.reads.empty());
    TearDownObjects();
}

TEST_F(WrapperConversionTest, DestroyedRuntimeObjectIsNull)
{
    Halvo::GameObject& gameObject = NewGameObject();
    Transform& transform = *gameObject.QueryComponentExactType<Transform>();
    // Taken now because the transform reference is no longer valid once the objects are destroyed.
    const InstanceID id = transform.GetInstanceID();
    // The test depends on a negative id: with a positive one, the failed lookup in memory could go
    // on to the persistent manager.
    ASSERT_LT(id, 0);
    ScriptingObjectWrapper* wrapper = Connect(transform);
    TearDownObjects();
    // Destroying the object clears the pointer in its wrapper but leaves the id, so the
    // conversions below must go by an id that no longer names a loaded object.
    ASSERT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(wrapper));

    ExpectNullReference(Call("TransformThis", wrapper));
    EXPECT_EQ(0, Call("AnyObject", wrapper).id);
    EXPECT_EQ(id, Call("StoredID", wrapper).id);
    // Negative ids never live in files: the persistent manager is not asked.
    EXPECT_TRUE(m_Files.reads.empty());
}

TEST_F(WrapperConversionTest, UnloadedFileObjectIsLoadedAgain)
{
    m_Files.fileObjectID = 4242;
    ScriptingObjectWrapper* wrapper = MakeWrapper(EngineClass("GameObject"), 4242, nullptr);
    EXPECT_EQ(4242, Call("GameObjectArgument", wrapper).id);
    EXPECT_EQ(std::vector<int32_t>{4242}, m_Files.reads);
    ASSERT_EQ(1u, m_Files.loaded.size());
    EXPECT_EQ(m_Files.loaded[0], Object::FindLoadedObjectByID(4242));
    // Now in memory: the next conversion finds it without the file.
    EXPECT_EQ(4242, Call("AnyObject", wrapper).id);
    EXPECT_EQ(1u, m_Files.reads.size());

    // An id the file does not hold stays null.
    ScriptingObjectWrapper* missing = MakeWrapper(EngineClass("GameObject"), 4244, nullptr);
    EXPECT_EQ(0, Call("GameObjectArgument", missing).id);
}

TEST_F(WrapperConversionTest, ObjectOfAnotherClassIsNullOnEveryPath)
{
    Halvo::GameObject& gameObject = NewGameObject();
    Transform& transform = *gameObject.QueryComponentExactType<Transform>();
    // Found by id: a game object where a transform is expected, and the reverse.
    ScriptingObjectWrapper* byID =
        MakeWrapper(EngineClass("GameObject"), gameObject.GetInstanceID(), nullptr);
    ExpectNullReference(Call("TransformThis", byID));
    ScriptingObjectWrapper* transformByID =
        MakeWrapper(EngineClass("Component"), transform.GetInstanceID(), nullptr);
    EXPECT_EQ(0, Call("GameObjectArgument", transformByID).id);
    // Connected: the cached pointer is tested as well.
    ScriptingObjectWrapper* connected = Connect(gameObject);
    // The same connected wrapper is refused as a transform, yet accepted as a game object and as
    // the base class, so the class test depends on what each native asks for.
    ExpectNullReference(Call("TransformThis", connected));
    EXPECT_EQ(gameObject.GetInstanceID(), Call("GameObjectArgument", connected).id);
    EXPECT_EQ(gameObject.GetInstanceID(), Call("AnyObject", connected).id);
    TearDownObjects();
}

TEST_F(InternalCallFrameTest, OwnedNativePointerIsTheFirstField)
{
    MonoClass* coroutine = EngineClass("Coroutine");
    // The field is read by name through Mono, independently of the accessor pair. If the accessors
    // used another place in the object, the value read here would differ from the one written.
    MonoClassField* field = mono_class_get_field_from_name(coroutine, "nativeCoroutine");
    ASSERT_NE(nullptr, field);
    MonoObject* handle = mono_object_new(mono_domain_get(), coroutine);
    int marker = 0;
    SetNativePointerField(handle, &marker);
    void* read = nullptr;
    mono_field_get_value(handle, field, &read);
    EXPECT_EQ(&marker, read);
    EXPECT_EQ(&marker, GetNativePointerField(handle));
    EXPECT_EQ(nullptr, GetNativePointerField(nullptr));
    // The handle's finaliser hands its record back: it must find none.
    SetNativePointerField(handle, nullptr);
}

// 0x100 and 0x8000 are true although their low byte is zero, so testing one byte would not be
// enough. 0x10000 is false because only its upper half is set, while 0x10001 is true through its
// lowest bit.
TEST(ScriptingBoolTest, LowSixteenBitsDecide)
{
    const struct
    {
        uint32_t word;
        bool value;
    } cases[] = {{0u, false},     {1u, true},        {0x100u, true},       {0x8000u, true},
                 {0xFFFFu, true}, {0x10000u, false}, {0xFFFF0000u, false}, {0x10001u, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ScriptingBoolToBool(c.word)) << std::hex << c.word;
    EXPECT_EQ(1, BoolToScriptingBool(true));
    EXPECT_EQ(0, BoolToScriptingBool(false));
}
} // namespace

namespace
{
std::vector<int> gReleased;

// Reads the record as an int when the queue is drained, not when it is queued, so the record must
// still exist by then.
void RecordRelease(void* record)
{
    gReleased.push_back(*static_cast<int*>(record));
}

// Lives at namespace scope because it is read in a later drain, after the function that queued it
// has returned. Its value differs from those in the records array, so its place in the order can
// be recognised.
int gRequeued = 99;
void ReleaseAndQueueAnother(void* record)
{
    RecordRelease(record);
    QueueMainThreadRelease(&RecordRelease, &gRequeued);
}

// Records handed over on other threads are released on the draining thread, in queue order; one queued
// by a release waits for the next drain.
TEST(MainThreadReleaseQueueTest, OtherThreadsQueueTheMainThreadReleases)
{
    // Empties whatever earlier tests left in the queue. The list is cleared afterwards, since
    // those leftovers might themselves add to it.
    RunQueuedMainThreadReleases();
    gReleased.clear();
    // Static storage lets the thread's lambda use the array without capturing it.
    static int records[] = {1, 2, 3};
    std::thread finalizer(
        []
        {
            QueueMainThreadRelease(&RecordRelease, &records[0]);
            QueueMainThreadRelease(&ReleaseAndQueueAnother, &records[1]);
            // An entry without a function is dropped when queued, so the count below is 2 and not
            // 3.
            QueueMainThreadRelease(nullptr, &records[2]);
        });
    finalizer.join();
    // Still empty after the join, which shows that queueing alone runs no release on the queueing
    // thread.
    EXPECT_TRUE(gReleased.empty());
    EXPECT_EQ(2u, GetQueuedMainThreadReleaseCount());
    // Two releases run, for records 1 and 2. The second queues 99 during the drain, which is
    // neither run nor counted until the next call, where it makes the count 1.
    EXPECT_EQ(2u, RunQueuedMainThreadReleases());
    EXPECT_EQ((std::vector<int>{1, 2}), gReleased);
    EXPECT_EQ(1u, RunQueuedMainThreadReleases());
    EXPECT_EQ((std::vector<int>{1, 2, 99}), gReleased);
    EXPECT_EQ(0u, RunQueuedMainThreadReleases());
}
} // namespace

namespace
{
int gFrameReleased = 0;

// Ignores its record, so a null record can be queued; only a null function causes an entry to be
// dropped.
void CountFrameRelease(void*)
{
    ++gFrameReleased;
}

// The runtime drains the queue at the start of every player frame.
TEST_F(InternalCallFrameTest, EachFrameReleasesWhatWasQueued)
{
    // Drained before the counter is reset, because a leftover entry could be this same callback
    // and would raise the count.
    RunQueuedMainThreadReleases();
    gFrameReleased = 0;
    std::thread finalizer([] { QueueMainThreadRelease(&CountFrameRelease, nullptr); });
    finalizer.join();
    EXPECT_EQ(0, gFrameReleased);
    // One pass of the player loop must do the drain by itself, as the test does not call it again.
    // The counter then goes from 0 to 1.
    PlayerLoop();
    EXPECT_EQ(1, gFrameReleased);
    EXPECT_EQ(0u, GetQueuedMainThreadReleaseCount());
}
} // namespace
