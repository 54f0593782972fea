/*
 * Checks how animation events reach script methods and how clip curves write script fields, using
 * behaviours that note each call in a journal. In the first suite, Fire builds an event, sends it
 * through FireAnimationEvent and returns what the script wrote. The second suite builds clips with
 * field curves, samples them once through the Animation and compares the PostLoad entries. Reading
 * the journal also empties it, so both suites drain it after set-up and each later read shows only
 * what happened since.
 */
#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
class AnimationEventScriptTest : public ScriptBehaviourTest
{
protected:
    // The classes are registered before the base set-up runs, and the scripting hooks are
    // installed before the receiver exists. The last Journal call throws away whatever creating
    // the components wrote, so the first Fire starts from an empty journal.
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Motion, &RegisterClass_Motion},
                             {CLASS_AnimationClip, &RegisterClass_AnimationClip},
                             {CLASS_Animation, &RegisterClass_Animation}});
        ScriptBehaviourTest::SetUp();
        InstallAnimationScripting();
        m_Behaviour = AddBehaviour("AnimationEventReceiver", &m_GameObject);
        ASSERT_NE(m_Behaviour, nullptr);
        m_Animation = static_cast<Animation*>(
            Object::CreateByClassID(CLASS_Animation, 0, kMemBaseObject, CreateAndRegister));
        m_GameObject->AttachComponent(*m_Animation);
        Journal();
    }

    // The event dispatcher is global state, so it is cleared before the base class tears down what
    // a dispatched event would need.
    void TearDown() override
    {
        SetAnimationEventDispatcher(nullptr);
        ScriptBehaviourTest::TearDown();
    }

    // Sends one event to the receiver's game object and returns the text its script wrote, or an
    // empty string if no method ran. The dispatch result goes to m_LastResult for tests that need
    // it. The sendingState check holds for every call: the event must not keep a pointer to the
    // state once dispatch is over.
    std::string Fire(const char* function, int intParameter = 0, const char* data = "")
    {
        AnimationEvent event;
        event.functionName = function;
        event.intParameter = intParameter;
        event.data = data;
        m_LastResult = FireAnimationEvent(event, m_State, *m_Animation);
        EXPECT_EQ(event.sendingState, nullptr);
        return Journal();
    }

    MonoBehaviour* m_Behaviour = nullptr;
    Halvo::GameObject* m_GameObject = nullptr;
    Animation* m_Animation = nullptr;
    // A default-built state that only serves as the sender; no clip is behind it.
    AnimationState m_State;
    // Tells whether the last dispatch was accepted, which is not the same as a method having run:
    // a missing function gives true, an inactive game object false.
    bool m_LastResult = false;
};

TEST_F(AnimationEventScriptTest, ArgumentsFollowTheParameterType)
{
    EXPECT_EQ(Fire("NoArguments"), "none");
    EXPECT_EQ(Fire("TakesInt", 7), "int 7");
    // The enum argument is taken from intParameter, like the int above it, so 7 arrives as the
    // member named Right.
    EXPECT_EQ(Fire("TakesEnum", 7), "enum Right");
    EXPECT_EQ(Fire("TakesString", 0, ""), "string []");
    EXPECT_EQ(Fire("TakesObject"), "object null");
    EXPECT_EQ(Fire("TakesEvent"), "event True");
    // Asks the script whether the event object it kept from TakesEvent has been emptied now that
    // the call is over. The method is static, so no instance is passed, and its bool comes back
    // boxed and has to be unboxed.
    MonoObject* empty = mono_runtime_invoke(
        mono_class_get_method_from_name(FixtureClass("AnimationEventReceiver"), "KeptEventIsEmpty", 0), nullptr,
        nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(empty)));
    // A function that no script has is passed over without a journal entry, and the dispatch still
    // reports true.
    EXPECT_EQ(Fire("Missing"), "");
    EXPECT_TRUE(m_LastResult);
}

TEST_F(AnimationEventScriptTest, TwoParametersAreRefusedWithTheFunctionAndClass)
{
    EXPECT_EQ(Fire("TakesTwo"), "");
    EXPECT_TRUE(HasLogged("Failed to call AnimationEvent TakesTwo of class AnimationEventReceiver.\nThe function must "
                          "have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, "
                          "Object and AnimationEvent.",
                          1));
}

// Disabling the behaviour does not stop events, but deactivating its game object does, and then
// the dispatch reports false.
TEST_F(AnimationEventScriptTest, DisabledScriptsAreCalledInactiveObjectsAreNot)
{
    m_Behaviour->SetEnabled(false);
    EXPECT_EQ(Fire("TakesInt", 3), "int 3");
    m_GameObject->SetActive(false);
    EXPECT_EQ(Fire("TakesInt", 3), "");
    EXPECT_FALSE(m_LastResult);
}

// The event runs the routine up to its first yield; the rest follows in the next Frame, which
// shows that the returned enumerator was started as a coroutine.
TEST_F(AnimationEventScriptTest, AnEnumeratorResultRunsAsACoroutine)
{
    EXPECT_EQ(Fire("Routine"), "routine start");
    Frame();
    EXPECT_EQ(Journal(), "routine resumed");
}

// Script fields driven by a clip: two behaviours of different classes on one game object.
class AnimationScriptFieldTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Motion, &RegisterClass_Motion},
                             {CLASS_AnimationClip, &RegisterClass_AnimationClip},
                             {CLASS_Animation, &RegisterClass_Animation}});
        ScriptBehaviourTest::SetUp();
        InstallAnimationScripting();
        // Bindings start from the transform, so the owner gets one before its scripts.
        m_Owner = &NewGameObject("fields");
        m_Owner->AttachComponent(*static_cast<Transform*>(
            Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister)));
        ASSERT_NE(m_Owner->GetTransformPtr(), nullptr);
        std::string error;
        m_A = dynamic_cast<MonoBehaviour*>(
            ProduceComponent(*m_Owner, CLASS_MonoBehaviour, MakeScript("AnimatedFieldsA"), &error));
        ASSERT_NE(m_A, nullptr) << error;
        m_B = dynamic_cast<MonoBehaviour*>(
            ProduceComponent(*m_Owner, CLASS_MonoBehaviour, MakeScript("AnimatedFieldsB"), &error));
        ASSERT_NE(m_B, nullptr) << error;
        m_Animation = static_cast<Animation*>(
            Object::CreateByClassID(CLASS_Animation, 0, kMemBaseObject, CreateAndRegister));
        // With automatic play off, only the states that a test enables itself take part in a
        // sample.
        m_Animation->SetPlayAutomatically(false);
        m_Owner->AttachComponent(*m_Animation);
        Journal();
    }

    // A field curve holding value over 0..1 (two keys: one-key curves are never written).
    static void AddField(AnimationClip& clip, MonoBehaviour& behaviour, const char* field, float value)
    {
        FloatCurve record;
        record.classID = CLASS_MonoBehaviour;
        // Both behaviours share one class ID and both have a field named x, so the script
        // reference is what tells a curve for A from a curve for B.
        record.script = PPtr<MonoScript>(behaviour.GetScript().GetInstanceID());
        record.attribute = field;
        Keyframe<float> keys[2] = {Keyframe<float>(0.0f, value), Keyframe<float>(1.0f, value)};
        record.curve.Assign(keys, keys + 2);
        clip.GetFloatCurves().push_back(record);
    }

    // The clip starts without curves. Tests add the fields, call PostLoad, hand it to the
    // Animation, and at the end remove and destroy it themselves.
    AnimationClip* NewClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
        clip->SetName(name);
        return clip;
    }

    Halvo::GameObject* m_Owner = nullptr;
    MonoBehaviour* m_A = nullptr;
    MonoBehaviour* m_B = nullptr;
    Animation* m_Animation = nullptr;
};

// Writes to one component are grouped: its PostLoad runs when the next curve belongs to another
// component, and once more after the final curve.
TEST_F(AnimationScriptFieldTest, AComponentIsPostLoadedWhenTheSampleMovesOnAndAfterTheLast)
{
    struct Case
    {
        const char* order; // the curves in clip order: a, y (both on A) or b (on B)
        const char* journal;
    };
    // In the journal A lists x, then y, then a value no curve here drives. For "ayb" both A curves
    // are neighbours, so A loads once with 1 and 2. For "aby" B comes between them, so A loads
    // first with y still 0 and again after y is written.
    const Case cases[] = {{"ayb", "A:1:2:0 B:3"}, {"aby", "A:1:0:0 B:3 A:1:2:0"}, {"a", "A:1:0:0"}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // Each case gets its own name, fields0 to fields2, so GetState finds the state of this
        // clip.
        const std::string name = "fields" + std::to_string(index++);
        AnimationClip* clip = NewClip(name.c_str());
        for (const char* p = c.order; *p != '\0'; ++p)
        {
            if (*p == 'a')
                AddField(*clip, *m_A, "x", 1.0f);
            else if (*p == 'y')
                AddField(*clip, *m_A, "y", 2.0f);
            else
                AddField(*clip, *m_B, "x", 3.0f);
        }
        clip->PostLoad(0);
        m_Animation->AddClip(*clip);
        AnimationState* state = m_Animation->GetState(name);
        ASSERT_NE(state, nullptr);
        m_Animation->Stop();
        state->SetEnabled(true);
        // At full weight the field receives the curve's value itself, such as 3 for B, and not a
        // blend.
        state->SetWeightImmediate(1.0f, false);
        // Fields back to zero without a PostLoad, so each case sees only its own writes.
        MonoObject* a = m_A->GetInstance();
        MonoObject* b = m_B->GetInstance();
        float zero = 0.0f;
        mono_field_set_value(a, mono_class_get_field_from_name(mono_object_get_class(a), "x"), &zero);
        mono_field_set_value(a, mono_class_get_field_from_name(mono_object_get_class(a), "y"), &zero);
        mono_field_set_value(b, mono_class_get_field_from_name(mono_object_get_class(b), "x"), &zero);
        Journal();
        m_Animation->SampleNow();
        EXPECT_EQ(Journal(), c.journal);
        // The Animation lets go of the clip before it is destroyed, so it holds no reference to a
        // dead object in the next case.
        m_Animation->RemoveClip(*clip);
        DestroySingleObject(clip);
    }
}

// Float and bool fields can be bound, an int field cannot. The first half asks the binder
// directly; the second half shows that a sample skips the int curve and still applies the float
// curve in the same clip.
TEST_F(AnimationScriptFieldTest, AnIntFieldIsNotBound)
{
    BoundTarget target;
    EXPECT_FALSE(GetAnimationBinder().BindCurve(*m_A, CLASS_MonoBehaviour, "count", target));
    EXPECT_EQ(target.type, static_cast<uint32_t>(kUnbound));
    ASSERT_TRUE(GetAnimationBinder().BindCurve(*m_A, CLASS_MonoBehaviour, "x", target));
    EXPECT_EQ(target.Kind(), kBindFloat);
    // The instance may move under the collector: the target keeps an offset and finds the field each time.
    EXPECT_NE(target.type & kBindScriptInstanceFlag, 0u);
    // The address is worked out from the live instance of this object, so it is filled in before
    // FloatTargetAddress is called.
    target.targetObject = m_A;
    // targetPtr holds a byte offset into the instance here, not an address, so the expected result
    // is the instance's current address plus that offset.
    EXPECT_EQ(FloatTargetAddress(target),
              static_cast<void*>(reinterpret_cast<char*>(m_A->GetInstance()) +
                                 reinterpret_cast<uintptr_t>(target.targetPtr)));
    ASSERT_TRUE(GetAnimationBinder().BindCurve(*m_A, CLASS_MonoBehaviour, "on", target));
    EXPECT_EQ(target.Kind(), kBindFloatToBool);

    // Through a sample: the int keeps its value, the float beside it is written.
    AnimationClip* clip = NewClip("counting");
    AddField(*clip, *m_A, "count", 5.0f);
    AddField(*clip, *m_A, "x", 1.0f);
    clip->PostLoad(0);
    m_Animation->AddClip(*clip);
    AnimationState* state = m_Animation->GetState("counting");
    ASSERT_NE(state, nullptr);
    state->SetEnabled(true);
    state->SetWeightImmediate(1.0f, false);
    m_Animation->SampleNow();
    // Two curves went in, but only x has a bound target; count leaves no empty entry behind.
    EXPECT_EQ(m_Animation->GetBoundTargets().size(), 1u);
    EXPECT_EQ(Journal(), "A:1:0:0");
    m_Animation->RemoveClip(*clip);
    DestroySingleObject(clip);
}
} // namespace
