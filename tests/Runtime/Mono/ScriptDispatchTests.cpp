// Script behaviours reached from the engine's other passes: the GUI pass, engine messages, messages
// along the hierarchy, required components, and exception reports of the update pass (image filters and
// the frame's resume points have files of their own).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptHookJournal.h"

using Halvo::GameObject;

namespace
{
// Drives script behaviours through single engine entry points and compares what ran with the text
// the fixture scripts write into their journal. A test adds a script to a game object, calls the
// entry point and takes the journal; taking empties it, so set-up entries are dropped first by an
// extra Journal() call. The GUI tests share two globals with the hooks they install: gHookCalls
// records begin and end, gEventUsed supplies the hook's answer. The message tests need the table
// and the handlers built before the first send. Exceptions are looked up in the fixture's log by
// message text, then checked for mode and instance id.
typedef MessageIdentifier Id;

// Namespace-scope objects, so they exist before a SetUp runs and the table built there can number
// them. The third argument names the kind of data a message carries; a message without it is sent
// with an empty MessageData.
Id kTestPlain("OnTestPlain", Id::OptionScripts);
Id kTestInt("OnTestInt", Id::OptionScripts, ParameterTypeInt);
Id kTestBool("OnTestBool", Id::OptionScripts, ParameterTypeBool);
Id kTestFloat("OnTestFloat", Id::OptionScripts, ParameterTypeFloat);
Id kTestObject("OnTestObject", Id::OptionScripts, CLASS_GameObject);
// The extra option makes a disabled behaviour miss this message, while kTestPlain still reaches
// it.
Id kTestSkipped("OnTestSkipped", Id::OptionScripts | Id::OptionSkipDisabled);
// Its data is a managed object handed over as it is, so the dispatcher has to compare the object's
// class with the method's parameter before it calls.
Id kTestHit("OnTestHit", Id::OptionScripts, ParameterTypeControllerColliderHit);
Id kTestRoutine("OnTestRoutine", Id::OptionScripts);
Id kTestThrows("OnTestThrows", Id::OptionScripts);
// The message no fixture method answers: sending it must leave both the journal and the log empty.
Id kTestUnheard("OnTestUnheard", Id::OptionScripts);

// The hooks installed by GUIPassTest capture nothing, so they append to this global in the order
// they are called.
std::vector<std::string> gHookCalls;
// What the currentEventUsed hook answers. A test sets it before RunOnGUI, since it keeps its value
// from one case to the next.
bool gEventUsed = false;

std::string HookCalls()
{
    // Joins the recorded names with spaces, as in "begin end", and empties the list, so a second
    // call answers only for what ran in between.
    return TakeHookCalls(gHookCalls);
}

void SetField(MonoObject* object, const char* name, void* value)
{
    // For a reference field such as a string, Mono takes the object pointer itself as the value;
    // for a value type it takes the address of the value.
    mono_field_set_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), value);
}

void SetStaticInt(MonoClass* klass, const char* name, int value)
{
    // Static fields belong to a class within one domain, so the write goes through the class's
    // vtable in the current domain.
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), klass);
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(klass, name), &value);
}

std::vector<const ScriptLogEntry*> EntriesWith(const std::vector<ScriptLogEntry>& logged, const char* text)
{
    // The pointers lead into the vector that was passed in. They hold until that vector grows or
    // goes away, so callers search again after something more was logged.
    std::vector<const ScriptLogEntry*> found;
    for (const ScriptLogEntry& entry : logged)
    {
        if (entry.message.find(text) != std::string::npos)
            found.push_back(&entry);
    }
    return found;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The GUI pass

class GUIPassTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        MonoBehaviourSubsystemHooks hooks;
        hooks.beginGUI = [](MonoBehaviour&) { gHookCalls.push_back("begin"); };
        hooks.endGUI = [](MonoBehaviour&, bool fromException) {
            gHookCalls.push_back(fromException ? "end-exception" : "end");
        };
        hooks.currentEventUsed = []() { return gEventUsed; };
        SetMonoBehaviourSubsystemHooks(hooks);
        // Starts from an empty record, so calls left over from an earlier test cannot join the
        // first expected text.
        gHookCalls.clear();
    }
    void TearDown() override
    {
        // Default hooks replace the recording ones, so later suites do not call into this record.
        // The static mode goes back to 0 while the base fixture is still up, because FixtureClass
        // needs its assemblies.
        SetMonoBehaviourSubsystemHooks(MonoBehaviourSubsystemHooks());
        SetStaticInt(FixtureClass("GUIRecorder"), "mode", 0);
        ScriptBehaviourTest::TearDown();
    }
};

TEST_F(GUIPassTest, OnGUIRunsStartFirstAndAnswersWhetherTheEventWasUsed)
{
    // The answer follows gEventUsed after a normal return and after GUIExitException alike, and
    // only the end hook tells the two apart. Another exception answers false even with the event
    // used, as the last case shows, and is the one kind that is logged.
    const struct
    {
        int mode; // 0 returns, 1 leaves through GUIExitException, 2 throws another exception
        bool used;
        const char* hooks;
        bool result;
        bool reported;
    } cases[] = {
        {0, false, "begin end", false, false},
        {0, true, "begin end", true, false},
        {1, true, "begin end-exception", true, false},
        {1, false, "begin end-exception", false, false},
        {2, true, "begin end-exception", false, true},
    };
    for (const auto& test : cases)
    {
        SetStaticInt(FixtureClass("GUIRecorder"), "mode", test.mode);
        gEventUsed = test.used;
        // A new behaviour for each case, because "Start OnGUI" is expected once per instance.
        // Having an OnGUI method is what puts its node in the GUI list.
        MonoBehaviour* behaviour = AddBehaviour("GUIRecorder");
        ASSERT_NE(behaviour, nullptr);
        EXPECT_TRUE(behaviour->GetGUINode().IsInList());
        // Reports of earlier cases stay in the log, so the case looks only at the entries from
        // this index on.
        const size_t before = Logged().size();
        EXPECT_EQ(behaviour->RunOnGUI(0, 1), test.result) << test.mode << " " << test.used;
        EXPECT_EQ(Journal(), "Start OnGUI") << test.mode;
        EXPECT_EQ(HookCalls(), test.hooks) << test.mode;
        std::vector<ScriptLogEntry> after(Logged().begin() + static_cast<long>(before), Logged().end());
        const std::vector<const ScriptLogEntry*> reports = EntriesWith(after, "gui failed");
        // Checks that nothing at all was logged in the quiet cases, whereas the search for "gui
        // failed" would overlook an unrelated error.
        EXPECT_EQ(after.empty(), !test.reported) << test.mode;
        ASSERT_EQ(reports.size(), test.reported ? 1u : 0u) << test.mode;
        if (test.reported)
        {
            EXPECT_EQ(reports[0]->mode, kLogModeScriptException);
            EXPECT_EQ(reports[0]->instanceID, behaviour->GetInstanceID());
        }
        // Start ran once.
        EXPECT_EQ(behaviour->RunOnGUI(0, 1), test.result);
        EXPECT_EQ(Journal(), "OnGUI");
        // Drops the hook calls of the second run, which would otherwise stand in front of the next
        // case's "begin end".
        HookCalls();
    }
}

TEST_F(GUIPassTest, BehaviourWithoutOnGUIIsNotCalled)
{
    // With the event marked as used, a false answer can only mean that the call ended before the
    // hook was asked; the empty hook record confirms it.
    gEventUsed = true;
    MonoBehaviour* behaviour = AddBehaviour("StartWithoutUpdate");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->GetGUINode().IsInList());
    Journal();
    EXPECT_FALSE(behaviour->RunOnGUI(0, 1));
    EXPECT_EQ(HookCalls(), "");
    EXPECT_EQ(Journal(), "");
}

// ---------------------------------------------------------------------------------------------------
// Engine messages

class EngineMessageTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // Number the messages (the suite's own included) and fold the script dispatcher in.
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        BuildMessageHandlers();
    }

    std::string Send(GameObject& gameObject, const MessageIdentifier& message, MessageData data)
    {
        // Receivers run inside this call, so the journal holds their text at once. Whatever was
        // written before the send would be included, which is why tests empty the journal first.
        gameObject.SendMessageToComponents(message, data);
        return Journal();
    }
};

TEST_F(EngineMessageTest, ArgumentsFollowTheDataType)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("EngineMessages", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    Journal();
    MessageData withInt;
    withInt.SetInt(-7);
    MessageData withBool;
    withBool.SetBool(true);
    MessageData withFloat;
    withFloat.SetFloat(2.5f);
    MessageData withObject;
    // The engine side passes a native pointer with its class id. The script receives the managed
    // object for it and writes its instance id, which ties the argument to this very game object.
    withObject.SetObject(gameObject, CLASS_GameObject);
    const struct
    {
        // A reference, so the identifier that SetUp numbered is the one that is sent.
        const MessageIdentifier& message;
        MessageData data;
        std::string expected;
    } cases[] = {
        {kTestPlain, MessageData(), "plain"},
        {kTestInt, withInt, "int -7"},
        {kTestBool, withBool, "bool True"},
        {kTestFloat, withFloat, "float 2.5"},
        {kTestObject, withObject, "object " + std::to_string(gameObject->GetInstanceID())},
        {kTestSkipped, MessageData(), "skipped-ran"},
        {kTestUnheard, MessageData(), ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Send(*gameObject, test.message, test.data), test.expected) << test.message.name;

    MessageHandler& handler = GetMessageHandler();
    // Whether a behaviour handles a message depends on its script having the method, not on the
    // class id alone: the same behaviour answers yes for kTestPlain and no for kTestUnheard.
    EXPECT_TRUE(handler.WillHandleMessage(CLASS_MonoBehaviour, behaviour, kTestPlain));
    EXPECT_FALSE(handler.WillHandleMessage(CLASS_MonoBehaviour, behaviour, kTestUnheard));
    EXPECT_TRUE(Logged().empty());
}

TEST_F(EngineMessageTest, DisabledBehavioursMissOnlyMessagesThatSkipThem)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("EngineMessages", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetEnabled(false);
    // Emptied after the switch to disabled, so whatever that change made the script write stays
    // out of the comparison.
    Journal();
    EXPECT_EQ(Send(*gameObject, kTestSkipped, MessageData()), "");
    EXPECT_EQ(Send(*gameObject, kTestPlain, MessageData()), "plain");
    behaviour->SetEnabled(true);
    EXPECT_EQ(Send(*gameObject, kTestSkipped, MessageData()), "skipped-ran");
}

TEST_F(EngineMessageTest, EnumeratorResultRunsAsCoroutineAndExceptionsAreReported)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("EngineMessages", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    Journal();
    // The first part of the enumerator runs during the send, up to its first yield. The rest waits
    // for the frame, so "routine2" appears only after Frame().
    EXPECT_EQ(Send(*gameObject, kTestRoutine, MessageData()), "routine1");
    Frame();
    EXPECT_EQ(Journal(), "routine2");

    // The method writes its entry before it throws. The exception ends in the log with the
    // behaviour as its context and does not come back to the sender.
    EXPECT_EQ(Send(*gameObject, kTestThrows, MessageData()), "throws");
    const std::vector<const ScriptLogEntry*> reports = EntriesWith(Logged(), "message failed");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->mode, kLogModeScriptException);
    EXPECT_EQ(reports[0]->instanceID, behaviour->GetInstanceID());
}

TEST_F(EngineMessageTest, ControllerHitOfTheWrongClassIsRefused)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("EngineMessages", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    Journal();
    const CommonScriptingClasses& common = m_Mono->GetCommonClasses();
    // The fixture method takes a Camera, so a RenderTexture stands for the wrong class and a
    // Camera for the right one.
    MonoObject* wrong = NewManaged(common.renderTexture);
    MonoObject* right = NewManaged(common.camera);
    MessageData data;
    data.SetControllerColliderHit(wrong);
    EXPECT_EQ(Send(*gameObject, kTestHit, data), "");
    EXPECT_TRUE(HasLogged("OnTestHit couldn't be called because the expected parameter Camera doesn't match "
                          "RenderTexture.",
                          kLogModeError));
    EXPECT_EQ(Logged().back().instanceID, behaviour->GetInstanceID());
    data.SetControllerColliderHit(right);
    EXPECT_EQ(Send(*gameObject, kTestHit, data), "hit");
    // A null argument has no class to compare, so it passes the check and the method still runs.
    data.SetControllerColliderHit(nullptr);
    EXPECT_EQ(Send(*gameObject, kTestHit, data), "hit");
}

// ---------------------------------------------------------------------------------------------------
// Messages along the hierarchy

class HierarchyMessageTest : public ScriptBehaviourTest
{
protected:
    GameObject* Add(const char* name, GameObject* parent)
    {
        GameObject* gameObject = &NewGameObject(name);
        std::string error;
        // Parenting needs a transform, and one is added only when NewGameObject did not bring it
        // along.
        if (gameObject->GetTransformPtr() == nullptr)
        {
            EXPECT_NE(ProduceComponent(*gameObject, CLASS_Transform, nullptr, &error), nullptr) << error;
        }
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(
            ProduceComponent(*gameObject, CLASS_MonoBehaviour, MakeScript("Named"), &error));
        EXPECT_NE(behaviour, nullptr);
        if (behaviour == nullptr)
            return nullptr;
        MonoString* text = mono_string_new(mono_domain_get(), name);
        // The script writes this text after its greeting, so "hello grand" tells which object
        // received the message.
        SetField(behaviour->GetInstance(), "gameObjectName", text);
        if (parent != nullptr)
        {
            EXPECT_TRUE(gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr()));
        }
        return gameObject;
    }

    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // Builds root with the children child and sibling, and grand below child. The order of
        // creation matters: child is attached before sibling, so a broadcast from root visits
        // child and grand first.
        m_Root = Add("root", nullptr);
        m_Child = Add("child", m_Root);
        m_Grand = Add("grand", m_Child);
        m_Sibling = Add("sibling", m_Root);
        Journal();
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Grand = nullptr;
    GameObject* m_Sibling = nullptr;
};

TEST_F(HierarchyMessageTest, UpwardsWalksToTheRootAndBroadcastWalksDepthFirst)
{
    ASSERT_NE(m_Sibling, nullptr);
    // Both walks begin with the object they are given. They answer true when some receiver had the
    // method and false when none had, as the two NoSuchMethod calls show.
    EXPECT_TRUE(SendMessageUpwards(*m_Grand, "Hello", nullptr));
    EXPECT_EQ(Journal(), "hello grand hello child hello root");
    EXPECT_TRUE(SendMessageUpwards(*m_Sibling, "Hello", nullptr));
    EXPECT_EQ(Journal(), "hello sibling hello root");
    EXPECT_TRUE(BroadcastMessage(*m_Root, "Hello", nullptr));
    EXPECT_EQ(Journal(), "hello root hello child hello grand hello sibling");
    EXPECT_TRUE(BroadcastMessage(*m_Child, "Hello", nullptr));
    EXPECT_EQ(Journal(), "hello child hello grand");
    EXPECT_FALSE(SendMessageUpwards(*m_Grand, "NoSuchMethod", nullptr));
    EXPECT_FALSE(BroadcastMessage(*m_Root, "NoSuchMethod", nullptr));
    EXPECT_EQ(Journal(), "");
}

TEST_F(HierarchyMessageTest, WalksStopAtAnObjectDestroyedByItsReceiver)
{
    ASSERT_NE(m_Sibling, nullptr);
    // The id is taken beforehand, because the pointer must not be used once the receiver has
    // destroyed its object.
    const InstanceID grand = m_Grand->GetInstanceID();
    // "Bye" destroys the receiver's game object. The way to the parent is gone with it, so child
    // and root are not told although their scripts have the same method.
    EXPECT_TRUE(SendMessageUpwards(*m_Grand, "Bye", nullptr));
    EXPECT_EQ(Journal(), "bye grand");
    EXPECT_EQ(Object::FindLoadedObjectByID(grand), nullptr);
    EXPECT_NE(Object::FindLoadedObjectByID(m_Child->GetInstanceID()), nullptr);

    EXPECT_TRUE(BroadcastMessage(*m_Child, "Bye", nullptr));
    EXPECT_EQ(Journal(), "bye child");
    // A plain greeting from the root shows what is left: child is out of the hierarchy, and grand
    // went before it.
    EXPECT_TRUE(BroadcastMessage(*m_Root, "Hello", nullptr));
    EXPECT_EQ(Journal(), "hello root hello sibling");
}

// ---------------------------------------------------------------------------------------------------
// Required components

TEST_F(ScriptBehaviourTest, RequiredComponentTypesComeFromTheClassAndItsBases)
{
    ScriptComponentHost* host = GetScriptComponentHost();
    ASSERT_NE(host, nullptr);
    MonoClass* camera = m_Mono->GetCommonClasses().camera;
    // Behaviour is looked up in the image that holds Camera, so both expected classes come from
    // the engine assembly the fixture loaded.
    MonoClass* behaviour = mono_class_from_name(mono_class_get_image(camera), "HalvoEngine", "Behaviour");
    ASSERT_NE(behaviour, nullptr);
    const struct
    {
        const char* className;
        std::vector<MonoClass*> expected; // sorted unless the order is fixed
        bool ordered;
    } cases[] = {
        // A direct script with one attribute keeps its three slots.
        {"NeedsCamera", {camera, nullptr, nullptr}, true},
        {"NeedsTwo", {camera, behaviour}, false},
        {"NeedsMoreThanItsBase", {behaviour, camera}, true},
        {"NeedsNothing", {}, true},
    };
    // Asked twice: the second round's answers are the ones the first read, kept per class.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& test : cases)
        {
            // The list starts with a class in it, so the empty result for NeedsNothing shows that
            // the call replaces the contents and does not append to them.
            std::vector<ScriptingClass*> types = {reinterpret_cast<ScriptingClass*>(camera)};
            ScriptingClass* scriptClass = reinterpret_cast<ScriptingClass*>(FixtureClass(test.className));
            host->GetRequiredComponentTypes(scriptClass, types);
            std::vector<MonoClass*> found;
            for (ScriptingClass* type : types)
                found.push_back(reinterpret_cast<MonoClass*>(type));
            std::vector<MonoClass*> expected = test.expected;
            if (!test.ordered)
            {
                // Both sides are sorted by pointer value, because this case does not fix the order
                // in which the two types are found.
                std::sort(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(found, expected) << test.className << " round " << round;
        }
    }
    std::vector<ScriptingClass*> none = {reinterpret_cast<ScriptingClass*>(camera)};
    host->GetRequiredComponentTypes(nullptr, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(Logged().empty());
}

// ---------------------------------------------------------------------------------------------------
// Exception reports of the update pass

// Argument-less Update runs through a direct entry point unless the runtime would inline it there; either
// way its exception is logged exactly as an invocation of the same method logs it.
TEST_F(ScriptBehaviourTest, UpdatePassReportsExceptionsAsAnInvocationDoes)
{
    const struct
    {
        const char* className;
        bool directEntryPoint;
    } cases[] = {{"ThrowsBothWays", false}, {"ThrowsFromLongUpdate", true}};
    for (const auto& test : cases)
    {
        MonoBehaviour* behaviour = AddBehaviour(test.className);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->HasDirectEntryPoint(kScriptUpdate), test.directEntryPoint) << test.className;
        // The first case has already logged two entries with this text when the second begins, so
        // the expected counts are relative: one more after the update pass, two more after the
        // invocation.
        const size_t before = EntriesWith(Logged(), "failed the same way").size();
        GetBehaviourManager().Update();
        std::vector<const ScriptLogEntry*> entries = EntriesWith(Logged(), "failed the same way");
        ASSERT_EQ(entries.size(), before + 1) << test.className;
        // A copy, not a reference: the invocation below adds to the log, which may move the
        // entries that the pointers lead to.
        const ScriptLogEntry passed = *entries.back();

        ScriptingInvocation invocation(behaviour->GetMethod(kScriptUpdate));
        invocation.object = behaviour->GetInstance();
        // The context gives the logged entry its instance id, so it can be compared with the one
        // from the update pass.
        invocation.logContext = behaviour;
        MonoException* exception = nullptr;
        // InvokeWithException hands the exception out and also logs it, so a null result, a set
        // exception and one further entry are expected together.
        EXPECT_EQ(invocation.InvokeWithException(&exception), nullptr);
        EXPECT_NE(exception, nullptr);
        entries = EntriesWith(Logged(), "failed the same way");
        ASSERT_EQ(entries.size(), before + 2) << test.className;
        const ScriptLogEntry& invoked = *entries.back();

        EXPECT_EQ(passed.message, invoked.message) << test.className;
        EXPECT_EQ(passed.stackTrace, invoked.stackTrace) << test.className;
        EXPECT_EQ(passed.file, invoked.file) << test.className;
        EXPECT_EQ(passed.line, invoked.line) << test.className;
        // The trace must name the script's own Update, so two equally empty traces would not pass
        // as equal reports.
        EXPECT_NE(passed.stackTrace.find(std::string(test.className) + ".Update ()"), std::string::npos)
            << passed.stackTrace;
        EXPECT_EQ(passed.mode, kLogModeScriptException);
        EXPECT_EQ(invoked.mode, kLogModeScriptException);
        EXPECT_EQ(passed.instanceID, behaviour->GetInstanceID());
        EXPECT_EQ(invoked.instanceID, behaviour->GetInstanceID());
        // Out of the update pass for the next case.
        DestroyObjectChecked(behaviour->GetGameObjectPtr());
    }
}
