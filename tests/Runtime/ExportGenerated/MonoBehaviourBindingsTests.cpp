/*
 * Drives a script component's coroutine, timed-call and enabled members from managed code through
 * a BindingCaller instance, and checks the results against the native component. SetUp attaches
 * the component, pins its managed instance and empties the journal; most checks then go through
 * Call, which turns a returned exception object into a type name and message that can be compared.
 * Journal hands back what the scripts wrote since its last read, so each read has to follow the
 * frames it describes. The last case takes a release function straight from the internal call
 * table so that it can run on another thread.
 */
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

// Result of one managed call: either value, or exception and message when the method returned an
// exception object. A null value with an empty exception means the method returned null or
// nothing, which is how a coroutine refused on an inactive object looks.
struct Outcome
{
    // A bare managed pointer with no handle behind it; a case that needs the object for longer
    // pins it itself.
    MonoObject* value = nullptr;
    std::string exception;
    std::string message;
};

class MonoBehaviourBindingsTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        m_Behaviour = AddBehaviour("BindingCaller", &m_GameObject);
        ASSERT_NE(nullptr, m_Behaviour);
        m_Instance = m_Behaviour->GetInstance();
        ASSERT_NE(nullptr, m_Instance);
        // The 1 asks for a pinned handle: the collector neither frees nor moves the instance, so
        // the raw m_Instance pointer stays usable in later calls, even after the native component
        // is destroyed.
        m_Pin = mono_gchandle_new(m_Instance, 1);
        // Drops whatever was written while the component was attached, so a case's first read
        // holds only its own entries.
        Journal();
    }

    void TearDown() override
    {
        mono_gchandle_free(m_Pin);
        ScriptBehaviourTest::TearDown();
    }

    // Calls a BindingCaller method on the managed instance.
    Outcome Call(const char* method, void** args, int count)
    {
        Outcome outcome;
        // The lookup matches name and parameter count, so count has to agree with the managed
        // signature; a mismatch fails the test and returns an empty outcome.
        MonoMethod* m = mono_class_get_method_from_name(FixtureClass("BindingCaller"), method, count);
        if (m == nullptr)
        {
            ADD_FAILURE() << method;
            return outcome;
        }
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, m_Instance, args, &exception);
        // The BindingCaller methods hand exceptions back as their result, so one that escapes is a
        // failure. The message is built only when the check fails, so ExceptionMessage is not
        // called here with null.
        EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
        if (result != nullptr && mono_object_isinst(result, mono_get_exception_class()) != nullptr)
        {
            outcome.exception = ClassFullName(mono_object_get_class(result));
            outcome.message = ExceptionMessage(result);
        }
        else
            outcome.value = result;
        return outcome;
    }

    Outcome CallWithName(const char* method, const char* name)
    {
        // A null name becomes a managed null, not an empty string.
        void* args[] = {name != nullptr ? mono_string_new(mono_domain_get(), name) : nullptr};
        return Call(method, args, 1);
    }

    Outcome Invoke(const char* name, float time, float rate)
    {
        // mono_runtime_invoke takes references as the object pointer and value types by address,
        // hence the mixed array.
        void* args[] = {mono_string_new(mono_domain_get(), name), &time, &rate};
        return Call("CallInvokeRepeating", args, 3);
    }

    MonoBehaviour* m_Behaviour = nullptr;
    Halvo::GameObject* m_GameObject = nullptr;
    MonoObject* m_Instance = nullptr;
    uint32_t m_Pin = 0;
};

TEST_F(MonoBehaviourBindingsTest, StartingCoroutines)
{
    int value = 5;
    void* byName[] = {mono_string_new(mono_domain_get(), "Counted"),
                      mono_value_box(mono_domain_get(), mono_get_int32_class(), &value)};
    Outcome started = Call("StartByName", byName, 2);
    // The first stretch of the coroutine runs inside the start call, before any frame, and already
    // has the argument 5.
    EXPECT_EQ("c1:5", Journal());
    ASSERT_NE(nullptr, started.value);
    EXPECT_EQ("HalvoEngine.Coroutine", ClassFullName(mono_object_get_class(started.value)));
    MonoBehaviourBindingsTest::Frame();
    EXPECT_EQ("c2", Journal());

    MonoBoolean withRoutine = 1;
    // Holds the address of withRoutine, so assigning the variable later changes what the next call
    // passes.
    void* enumerator[] = {&withRoutine};
    started = Call("StartEnumerator", enumerator, 1);
    EXPECT_EQ("r1", Journal());
    EXPECT_NE(nullptr, started.value);

    // A missing name or enumerator: the null-argument exception, nothing started.
    void* noName[] = {nullptr, nullptr};
    // Braced elements are evaluated in order, so the lambda clears withRoutine only after the
    // first call has returned.
    for (const Outcome& refused : {Call("StartByName", noName, 2), [&]
                                   {
                                       withRoutine = 0;
                                       return Call("StartEnumerator", enumerator, 1);
                                   }()})
    {
        EXPECT_EQ("System.NullReferenceException", refused.exception);
        // This text tells a missing argument from a missing this, which raises the same type with
        // an empty message.
        EXPECT_EQ("(null)", refused.message);
    }

    // An inactive game object starts nothing and says why.
    m_GameObject->Deactivate(0);
    // The lambda above left this at 0; without the reset the call would repeat the
    // missing-enumerator case.
    withRoutine = 1;
    started = Call("StartEnumerator", enumerator, 1);
    EXPECT_EQ(nullptr, started.value);
    EXPECT_EQ("", started.exception);
    EXPECT_EQ("", Journal());
    EXPECT_TRUE(HasLogged(std::string("Coroutine couldn't be started because the the game object '") +
                              m_Behaviour->GetName() + "' is inactive!",
                          kLogModeError));
}

TEST_F(MonoBehaviourBindingsTest, StopCoroutineByName)
{
    void* args[] = {mono_string_new(mono_domain_get(), "Routine"), nullptr};
    Call("StartByName", args, 2);
    EXPECT_EQ("r1", Journal());
    // Another name, and the started-from-an-enumerator coroutine, are left alone.
    MonoBoolean withRoutine = 1;
    void* enumerator[] = {&withRoutine};
    Call("StartEnumerator", enumerator, 1);
    EXPECT_EQ("r1", Journal());
    CallWithName("Stop", "Counted");
    Frame();
    // Both copies advance, so stopping a name that is not running touched neither.
    EXPECT_EQ("r2 r2", Journal());

    Call("StartByName", args, 2);
    Call("StartEnumerator", enumerator, 1);
    EXPECT_EQ("r1 r1", Journal());
    // Two coroutines now run the same method, and only the one started by name stops: two frames
    // give one r2 instead of two.
    EXPECT_EQ("", CallWithName("Stop", "Routine").exception);
    Frame();
    Frame();
    EXPECT_EQ("r2", Journal());
}

TEST_F(MonoBehaviourBindingsTest, InvokeAndRepeatRates)
{
    // The bound itself is refused: 0.00001 raises and 0.0000101 passes. Zero lies below the bound
    // but is accepted as a case of its own.
    const struct
    {
        float rate;
        bool raises;
    } rates[] = {{-1.0f, true}, {0.00001f, true}, {0.0f, false}, {0.0000101f, false}};
    for (const auto& c : rates)
    {
        const Outcome outcome = Invoke("Ping", 0.0f, c.rate);
        EXPECT_EQ(c.raises ? "HalvoEngine.HalvoException" : "", outcome.exception) << c.rate;
        if (c.raises)
        {
            EXPECT_EQ("Invoke repeat rate has to be larger than 0.00001F)", outcome.message);
        }
        EXPECT_EQ(c.raises ? 0 : 1, IsInvoking(*m_Behaviour, "Ping") ? 1 : 0) << c.rate;
        // Clears the pending call so that the next rate's IsInvoking check starts from nothing.
        CallWithName("CallCancelInvoke", "Ping");
        EXPECT_FALSE(IsInvoking(*m_Behaviour, "Ping"));
    }

    // Invoke runs once; CancelInvoke takes exactly its name; a null name matches nothing.
    float time = 0.0f;
    void* once[] = {mono_string_new(mono_domain_get(), "Ping"), &time};
    EXPECT_EQ("", Call("CallInvoke", once, 2).exception);
    // Differs from the first name only in case. Cancelling it has to leave Ping pending, and the
    // second frame below would expose a repeat.
    void* lower[] = {mono_string_new(mono_domain_get(), "ping"), &time};
    Call("CallInvoke", lower, 2);
    CallWithName("CallCancelInvoke", "ping");
    EXPECT_EQ("", CallWithName("CallCancelInvoke", nullptr).exception);
    Frame();
    Frame();
    EXPECT_EQ("Ping", Journal());
}

TEST_F(MonoBehaviourBindingsTest, EnabledAndAMissingThis)
{
    MonoBoolean off = 0;
    void* args[] = {&off};
    EXPECT_EQ("", Call("SetEnabled", args, 1).exception);
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    // The state is off at this point, so true then false makes each write a real change.
    for (bool enabled : {true, false})
    {
        m_Behaviour->SetEnabled(enabled);
        Outcome read = Call("IsEnabled", nullptr, 0);
        ASSERT_NE(nullptr, read.value);
        EXPECT_EQ(enabled, *static_cast<MonoBoolean*>(mono_object_unbox(read.value)) != 0);
    }

    // Once the component is gone, every member that converts this raises with an empty message.
    DestroyObjectChecked(m_Behaviour);
    m_Behaviour = nullptr;
    for (const Outcome& outcome : {Call("SetEnabled", args, 1), Call("IsEnabled", nullptr, 0),
                                   CallWithName("Stop", "Counted"),
                                   CallWithName("CallCancelInvoke", "Ping"), Invoke("Ping", 0.0f, 0.0f)})
    {
        EXPECT_EQ("System.NullReferenceException", outcome.exception);
        EXPECT_EQ("", outcome.message);
    }
}

// The handle's release comes from its finaliser thread: the record is only queued there and released on
// the main thread.
TEST_F(MonoBehaviourBindingsTest, ReleasingTheHandleOffTheMainThreadIsQueued)
{
    typedef void (*Release)(MonoObject*);
    Release release = nullptr;
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, "HalvoEngine.Coroutine::ReleaseCoroutine") == 0)
            release = reinterpret_cast<Release>(const_cast<void*>(entries[i].function));
    ASSERT_NE(nullptr, release);

    // Handles dropped by earlier cases may be finalised at any collection; they are only queued, and
    // counts change only when the main thread drains.
    MonoBoolean withRoutine = 1;
    void* args[] = {&withRoutine};
    MonoObject* handle = Call("StartEnumerator", args, 1).value;
    ASSERT_NE(nullptr, handle);
    // The pin keeps the raw pointer valid for the other thread and stops the handle from being
    // finalised early, which would release the record before the test does.
    const uint32_t pin = mono_gchandle_new(handle, 1);
    EXPECT_EQ("r1", Journal());
    Frame();
    EXPECT_EQ("r2", Journal());
    // Finished, but the handle still claims the record.
    Coroutine* record = static_cast<Coroutine*>(GetNativePointerField(handle));
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->done);
    EXPECT_TRUE(record->hasManagedHandle);

    const int live = GetLiveCoroutineCount();
    std::thread finalizer([&] { release(handle); });
    finalizer.join();
    // Off the main thread only the handle's link is cleared; the record, its flag and the live
    // count stay as they were until the queue is drained.
    EXPECT_EQ(live, GetLiveCoroutineCount());
    EXPECT_TRUE(record->hasManagedHandle);
    EXPECT_GE(GetQueuedMainThreadReleaseCount(), 1u);
    EXPECT_EQ(nullptr, GetNativePointerField(handle));
    // The record may be gone after this, so it is not read again. The count is checked as lower,
    // not as one less, because the same drain can release records of other handles.
    RunQueuedMainThreadReleases();
    EXPECT_LT(GetLiveCoroutineCount(), live);
    // A second release finds no record.
    const int after = GetLiveCoroutineCount();
    release(handle);
    EXPECT_EQ(after, GetLiveCoroutineCount());
    mono_gchandle_free(pin);
}
} // namespace
