/*
 * Tests the script-facing random, time, debug-log and behaviour-enabling calls, both as native
 * functions and through managed code. The ScriptRandomTest cases call the native random functions
 * directly, while the fixture's tests invoke managed methods through CallStatic or fetch a
 * function pointer with Native. The random state is shared by the whole process, so a test that
 * needs known draws holds a SeededRandom, which puts the earlier state back at scope exit. Setting
 * the four state words just before a call makes its result predictable.
 */
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ExportGenerated/RandomBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

// Finds a native by its exact registered name in the internal call table. A missing name records a
// non-fatal failure and returns null, so a caller has to stop on null before it casts and calls
// the result.
const void* Native(const char* name)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return entries[i].function;
    ADD_FAILURE() << "no native " << name;
    return nullptr;
}

// Keeps the process's generator as it was around a test that seeds it.
class SeededRandom
{
public:
    // m_Saved is filled in the initialiser list, before the body overwrites the generator. The
    // destructor can then restore the earlier state even when a fatal assertion returns from the
    // test early.
    explicit SeededRandom(const ScriptRandomState& state) : m_Saved(GetScriptRandomStateForTests())
    {
        SetScriptRandomStateForTests(state);
    }
    ~SeededRandom() { SetScriptRandomStateForTests(m_Saved); }

private:
    ScriptRandomState m_Saved;
};

// Reading the state takes no step, so this can stand between draws without disturbing the
// sequence.
void ExpectState(const ScriptRandomState& expected)
{
    const ScriptRandomState state = GetScriptRandomStateForTests();
    EXPECT_EQ(expected.x, state.x);
    EXPECT_EQ(expected.y, state.y);
    EXPECT_EQ(expected.z, state.z);
    EXPECT_EQ(expected.w, state.w);
}

// From x = y = z = 0 a step's value is w XOR (w >> 19): these give 0x7FFFFF and 0.
const ScriptRandomState kDrawsOne = {0, 0, 0, 0x007FFFF0u};
// The all-zero state is a fixed point: a step gives 0 and leaves all four words 0, so later draws
// stay 0 until the state is set again.
const ScriptRandomState kDrawsZero = {0, 0, 0, 0};

TEST(ScriptRandomTest, OneStepFromOneTwoThreeFour)
{
    SeededRandom seeded({1, 2, 3, 4});
    // The value comes from x = 1 and w = 4: 1 XOR (1 << 11) is 2049, 2049 XOR (2049 >> 8) is 2057,
    // and 2057 XOR 4 is 2061. The other words move down one place and the result becomes the new
    // w.
    EXPECT_EQ(2061u, ScriptRandomStep());
    ExpectState({2, 3, 4, 2061});
}

TEST(ScriptRandomTest, DrawsCoverTheClosedUnitInterval)
{
    // Low 23 bits all set give exactly 1; all clear give 0.
    SeededRandom seeded(kDrawsOne);
    // 0x007FFFF0 >> 19 is 0xF, which fills the four clear low bits of w and gives 0x7FFFFF. Exact
    // comparison is intended, since 1 itself must be reachable.
    EXPECT_EQ(1.0f, ScriptRandomDraw());
    SetScriptRandomStateForTests(kDrawsZero);
    EXPECT_EQ(0.0f, ScriptRandomDraw());
}

TEST(ScriptRandomTest, IntegerRanges)
{
    SeededRandom seeded({1, 2, 3, 4});
    // Equal bounds: the bound, and the generator does not move.
    EXPECT_EQ(3, ScriptRandomRangeInt(3, 3));
    ExpectState({1, 2, 3, 4});
    // One step each: 2061 % 10 = 1.
    EXPECT_EQ(1, ScriptRandomRangeInt(0, 10));
    SetScriptRandomStateForTests({1, 2, 3, 4});
    // With the bounds reversed the remainder is subtracted from the first one: 10 - 2061 % 10 = 9.
    EXPECT_EQ(9, ScriptRandomRangeInt(10, 0));
    // The extreme bounds work on the unsigned difference.
    SetScriptRandomStateForTests({1, 2, 3, 4});
    // The unsigned difference is 4294967295, so the remainder stays 2061 and is added to the lower
    // bound. A signed difference would overflow here.
    EXPECT_EQ(-2147483648 + 2061, ScriptRandomRangeInt(-2147483647 - 1, 2147483647));

    std::set<int> upward, downward;
    for (int i = 0; i < 2000; ++i)
    {
        upward.insert(ScriptRandomRangeInt(0, 10));
        downward.insert(ScriptRandomRangeInt(10, 0));
    }
    // The second bound is left out in both directions, so upward holds 0 to 9 and downward 1 to
    // 10. 2000 draws are plenty to meet each of the ten values.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), upward);
    EXPECT_EQ((std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), downward);
}

TEST(ScriptRandomTest, FloatRangesReachBothEnds)
{
    SeededRandom seeded(kDrawsOne);
    // A draw of 1 gives min, a draw of 0 gives max, whichever bound is larger.
    EXPECT_EQ(2.0f, ScriptRandomRange(2.0f, 5.0f));
    SetScriptRandomStateForTests(kDrawsZero);
    EXPECT_EQ(5.0f, ScriptRandomRange(2.0f, 5.0f));
    SetScriptRandomStateForTests(kDrawsOne);
    EXPECT_EQ(5.0f, ScriptRandomRange(5.0f, 2.0f));
    // The loop runs on from the state that kDrawsOne's step left behind. Starting from kDrawsZero
    // instead would repeat a draw of 0 and test one end only.
    for (int i = 0; i < 1000; ++i)
    {
        const float up = ScriptRandomRange(2.0f, 5.0f);
        const float down = ScriptRandomRange(5.0f, 2.0f);
        EXPECT_TRUE(up >= 2.0f && up <= 5.0f) << up;
        EXPECT_TRUE(down >= 2.0f && down <= 5.0f) << down;
    }
}

TEST(ScriptRandomTest, InsideUnitSphereTakesThreeStepsAndStaysInside)
{
    SeededRandom seeded({1, 2, 3, 4});
    ScriptRandomInsideUnitSphere();
    // The seed passed here does not matter, because all four words are overwritten below. Three
    // Get calls then have to land on the same state as one sphere point, which fixes how many
    // steps a point consumes.
    Rand reference(0);
    reference.x = 1;
    reference.y = 2;
    reference.z = 3;
    reference.w = 4;
    reference.Get();
    reference.Get();
    reference.Get();
    ExpectState({reference.x, reference.y, reference.z, reference.w});
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3f p = ScriptRandomInsideUnitSphere();
        // The small allowance covers rounding in the squares and the root for points at the
        // surface.
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f + 1e-6f);
    }
}

class TimeRandomDebugBindingsTest : public BindingTest
{
};

TEST_F(TimeRandomDebugBindingsTest, TimeReadsTheActiveState)
{
    m_Time->SetTimeScale(0.5f);
    m_Time->SetFixedDeltaTime(0.025f);
    m_Time->SetTime(12.75);
    m_Time->Update();
    // The array holds, in order, time, delta time, fixed delta time, time scale and real time
    // since startup.
    MonoArray* values = reinterpret_cast<MonoArray*>(CallStatic("EngineCalls", "TimeValues", nullptr, 0));
    ASSERT_NE(nullptr, values);
    ASSERT_EQ(5u, GetScriptingArraySize(values));
    const float* read = GetScriptingArrayStart<float>(values);
    EXPECT_EQ(static_cast<float>(m_Time->GetCurTime()), read[0]);
    EXPECT_EQ(m_Time->GetDeltaTime(), read[1]);
    EXPECT_EQ(0.025f, read[2]);
    EXPECT_EQ(0.5f, read[3]);
    EXPECT_GE(read[4], 0.0f);
    // Real time keeps running between the two reads, so the script's earlier reading can only be
    // bounded by a later one, not matched.
    EXPECT_LE(read[4], static_cast<float>(m_Time->GetRealtimeSinceStartup()));

    // During a fixed step the clock reads the fixed state.
    while (m_Time->AdvanceFixedTime())
    {
        // The values are fetched again on each step, since the array from the previous call holds
        // the older readings.
        values = reinterpret_cast<MonoArray*>(CallStatic("EngineCalls", "TimeValues", nullptr, 0));
        read = GetScriptingArrayStart<float>(values);
        EXPECT_EQ(static_cast<float>(m_Time->GetFixedClock().clockTime), read[0]);
        EXPECT_EQ(m_Time->GetFixedClock().frameDelta, read[1]);
    }

    MonoArray* frames =
        reinterpret_cast<MonoArray*>(CallStatic("EngineCalls", "FrameCountTwice", nullptr, 0));
    ASSERT_NE(nullptr, frames);
    EXPECT_EQ(m_Time->GetFrameCount(), GetScriptingArrayStart<int>(frames)[0]);
    EXPECT_EQ(m_Time->GetFrameCount(), GetScriptingArrayStart<int>(frames)[1]);
}

TEST_F(TimeRandomDebugBindingsTest, ScriptsDrawFromTheOneGenerator)
{
    SeededRandom seeded({1, 2, 3, 4});
    int min = 0, max = 10;
    // For value-type parameters the invoke takes pointers to the values; for reference types, as
    // with the log message further down, it takes the object itself.
    void* intArgs[] = {&min, &max};
    EXPECT_EQ(1, UnboxInt(CallStatic("EngineCalls", "RangeInt", intArgs, 2)));
    ExpectState({2, 3, 4, 2061});

    SetScriptRandomStateForTests(kDrawsOne);
    float low = 2.0f, high = 5.0f;
    void* floatArgs[] = {&low, &high};
    EXPECT_EQ(2.0f, UnboxFloat(CallStatic("EngineCalls", "RangeFloat", floatArgs, 2)));

    SetScriptRandomStateForTests({1, 2, 3, 4});
    const Vector3f expected = ScriptRandomInsideUnitSphere();
    // The native call above moved the generator three steps, so the same state is set again before
    // the script draws its point.
    SetScriptRandomStateForTests({1, 2, 3, 4});
    MonoObject* boxed = CallStatic("EngineCalls", "InsideUnitSphere", nullptr, 0);
    ASSERT_NE(nullptr, boxed);
    Vector3f point;
    std::memcpy(&point, mono_object_unbox(boxed), sizeof(point));
    EXPECT_EQ(expected, point);
}

TEST_F(TimeRandomDebugBindingsTest, ScriptLogLevelsAndContext)
{
    typedef void (*InternalLog)(int, MonoString*, ScriptingObjectWrapper*);
    InternalLog log = reinterpret_cast<InternalLog>(Native("HalvoEngine.Debug::Internal_Log"));
    ASSERT_NE(nullptr, log);
    Halvo::GameObject* gameObject = CreateGameObject("Context", "Transform", nullptr);
    ASSERT_NE(nullptr, gameObject);
    ScriptingObjectWrapper* context = Connect(*gameObject);

    // Levels 0 and 1 have their own modes; others, including the out-of-range 7 and -1, share the
    // mode of level 2.
    const struct
    {
        int level;
        int mode;
    } cases[] = {{0, 0x4400}, {1, 0x4200}, {2, 0x4100}, {7, 0x4100}, {-1, 0x4100}};
    for (const auto& c : cases)
    {
        ClearLogged();
        log(c.level, ScriptingStringNew("from a script"), context);
        log(c.level, ScriptingStringNew("no context"), nullptr);
        ASSERT_EQ(2u, Logged().size()) << c.level;
        EXPECT_EQ("from a script", Logged()[0].message);
        EXPECT_EQ(c.mode, Logged()[0].mode) << c.level;
        EXPECT_EQ(gameObject->GetInstanceID(), Logged()[0].instanceID);
        EXPECT_EQ("Runtime/ExportGenerated/DebugBindings", Logged()[0].file);
        EXPECT_EQ(c.mode, Logged()[1].mode);
        EXPECT_EQ(0, Logged()[1].instanceID);
    }
    DestroyObjectChecked(gameObject);

    // The managed members: the message's text form, the null literal, no context.
    ClearLogged();
    void* args[] = {mono_string_new(mono_domain_get(), "hello")};
    CallStatic("EngineCalls", "LogAll", args, 1);
    void* none[] = {nullptr};
    CallStatic("EngineCalls", "LogAll", none, 1);
    ASSERT_EQ(6u, Logged().size());
    const int modes[] = {0x4400, 0x4200, 0x4100};
    // Each LogAll call logs three messages in the order of modes, so entries 0 to 2 come from
    // "hello" and 3 to 5 from the null argument.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(i < 3 ? "hello" : "Null", Logged()[i].message);
        EXPECT_EQ(modes[i % 3], Logged()[i].mode);
        EXPECT_EQ(0, Logged()[i].instanceID);
    }

    ClearLogged();
    CallStatic("EngineCalls", "DrawLines", nullptr, 0);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(TimeRandomDebugBindingsTest, EnablingABehaviour)
{
    Halvo::GameObject* gameObject = CreateGameObject("Enabled", "Transform", "Camera", nullptr);
    ASSERT_NE(nullptr, gameObject);
    Behaviour* camera = gameObject->QueryComponentExactType<Camera>();
    ASSERT_NE(nullptr, camera);
    ScriptingObjectWrapper* wrapper = Connect(*camera);
    MonoBoolean value = 0;
    void* args[] = {wrapper, &value};
    CallStatic("EngineCalls", "Enable", args, 2);
    EXPECT_FALSE(camera->GetEnabled());
    // args holds the address of value, so changing the variable is enough for the second call to
    // pass true.
    value = 1;
    CallStatic("EngineCalls", "Enable", args, 2);
    EXPECT_TRUE(camera->GetEnabled());

    // A game object is no behaviour; a destroyed one is none.
    ScriptingObjectWrapper* notBehaviour =
        MakeWrapper(EngineClass("Camera"), gameObject->GetInstanceID(), nullptr);
    void* wrong[] = {notBehaviour, &value};
    MonoObject* exception = nullptr;
    MonoMethod* enable = mono_class_get_method_from_name(FixtureClass("EngineCalls"), "Enable", 2);
    // Invoked directly with an exception slot, so that the managed exception comes back to be
    // inspected.
    mono_runtime_invoke(enable, nullptr, wrong, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("System.NullReferenceException", ClassFullName(mono_object_get_class(exception)));
    EXPECT_EQ("", ExceptionMessage(exception));
    DestroyObjectChecked(gameObject);
    exception = nullptr;
    mono_runtime_invoke(enable, nullptr, args, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("System.NullReferenceException", ClassFullName(mono_object_get_class(exception)));
}
} // namespace
