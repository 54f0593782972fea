#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
class AnimationEventScriptTest : public ScriptBehaviourTest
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
        m_Behaviour = AddBehaviour("AnimationEventReceiver", &m_GameObject);
        ASSERT_NE(m_Behaviour, nullptr);
        m_Animation = static_cast<Animation*>(
            Object::CreateByClassID(CLASS_Animation, 0, kMemBaseObject, CreateAndRegister));
        m_GameObject->AttachComponent(*m_Animation);
        Journal();
    }

    void TearDown() override
    {
        SetAnimationEventDispatcher(nullptr);
        ScriptBehaviourTest::TearDown();
    }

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
    AnimationState m_State;
    bool m_LastResult = false;
};

TEST_F(AnimationEventScriptTest, ArgumentsFollowTheParameterType)
{
    EXPECT_EQ(Fire("NoArguments"), "none");
    EXPECT_EQ(Fire("TakesInt", 7), "int 7");
    EXPECT_EQ(Fire("TakesEnum", 7), "enum Right");
    EXPECT_EQ(Fire("TakesString", 0, ""), "string []");
    EXPECT_EQ(Fire("TakesObject"), "object null");
    EXPECT_EQ(Fire("TakesEvent"), "event True");
    MonoObject* empty = mono_runtime_invoke(
        mono_class_get_method_from_name(FixtureClass("AnimationEventReceiver"), "KeptEventIsEmpty", 0), nullptr,
        nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(empty)));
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

TEST_F(AnimationEventScriptTest, DisabledScriptsAreCalledInactiveObjectsAreNot)
{
    m_Behaviour->SetEnabled(false);
    EXPECT_EQ(Fire("TakesInt", 3), "int 3");
    m_GameObject->SetActive(false);
    EXPECT_EQ(Fire("TakesInt", 3), "");
    EXPECT_FALSE(m_LastResult);
}

TEST_F(AnimationEventScriptTest, AnEnumeratorResultRunsAsACoroutine)
{
    EXPECT_EQ(Fire("Routine"), "routine start");
    Frame();
    EXPECT_EQ(Journal(), "routine resumed");
}
} // namespace
