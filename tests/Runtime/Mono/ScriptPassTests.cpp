// The update passes as one managed loop: each scenario changes the lists from inside a pass and must give
// exactly what the engine's own walk of its lists gives, which the same scenario run without the loop
// shows; the main expectations are spelled out as well.

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptPassRunner.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
class ScriptPassTest : public ScriptBehaviourTest
{
protected:
    void TearDown() override
    {
        // Every case leaves the loop installed, as the manager installed it.
        InstallScriptPassRunner(m_Mono->GetEngineImage());
        ScriptBehaviourTest::TearDown();
    }

    void CallActor(const char* method, MonoObject* argument)
    {
        MonoClass* actor = FixtureClass("PassActor");
        ASSERT_NE(actor, nullptr);
        MonoMethod* found = mono_class_get_method_from_name(actor, method, argument != nullptr ? 1 : 0);
        ASSERT_NE(found, nullptr) << method;
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(found, nullptr, arguments, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }

    struct Run
    {
        std::vector<std::string> frames;
        size_t failures = 0;
        std::vector<int> failedIDs;
        std::vector<std::string> failedMessages;
        std::vector<int> actorIDs;
    };

    // Five actors A to E (execution orders as given), C disabled first when asked, then three frames.
    Run RunScenario(const char* scenario, bool managedLoop, const std::vector<int>& orders, bool cStartsDisabled)
    {
        Run run;
        if (managedLoop)
            InstallScriptPassRunner(m_Mono->GetEngineImage());
        else
            UninstallScriptPassRunner();
        EXPECT_EQ(IsScriptPassRunnerInstalled(), managedLoop);
        CallActor("Use", reinterpret_cast<MonoObject*>(ScriptingStringNew(scenario)));
        std::vector<Halvo::GameObject*> objects;
        std::vector<int> ids;
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; ++i)
        {
            Halvo::GameObject& owner = NewGameObject(names[i]);
            std::string error;
            Halvo::Component* component = ProduceComponent(
                owner, CLASS_MonoBehaviour, MakeScript("PassActor", orders.empty() ? 0 : orders[i]), &error);
            EXPECT_NE(component, nullptr) << error;
            objects.push_back(&owner);
            ids.push_back(component != nullptr ? component->GetInstanceID() : 0);
            if (cStartsDisabled && i == 2 && component != nullptr)
                static_cast<MonoBehaviour*>(component)->SetEnabled(false);
        }
        run.actorIDs = ids;
        Journal();
        const size_t before = Logged().size();
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame();
            CallActor("NextPass", nullptr);
            run.frames.push_back(Journal());
        }
        for (size_t i = before; i < Logged().size(); ++i)
            if (Logged()[i].message.find("pass actor failed") != std::string::npos)
            {
                ++run.failures;
                run.failedIDs.push_back(Logged()[i].instanceID);
                run.failedMessages.push_back(Logged()[i].message + "\n" + Logged()[i].stackTrace);
            }
        for (size_t i = 0; i < ids.size(); ++i)
            if (Object* object = Object::FindObjectByID(ids[i]))
                DestroyObjectChecked(static_cast<Halvo::Component*>(object)->GetGameObjectPtr());
        DestroyLeftoverActors();
        return run;
    }

    // Actors a scenario made from a script (F) go with the others.
    void DestroyLeftoverActors()
    {
        dynamic_array<Object*> behaviours(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_MonoBehaviour, &behaviours, false);
        for (Object* object : behaviours)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
            if (behaviour->GetGameObjectPtr() != nullptr && behaviour->GetClass() == FixtureClass("PassActor"))
                DestroyObjectChecked(behaviour->GetGameObjectPtr());
        }
    }
};

TEST_F(ScriptPassTest, ChangesFromInsideAPassMatchTheEnginesOwnWalk)
{
    const struct
    {
        const char* scenario;
        bool cStartsDisabled;
        std::vector<std::string> frames;
    } cases[] = {
        {"none", false, {"A B C D E", "A B C D E", "A B C D E"}},
        // A later behaviour disabled before its turn is not called.
        {"disable", false, {"A B D E", "A B D E", "A B D E"}},
        // Enabled during the pass: first called by the next one, after those already in the list.
        {"enable", true, {"A B D E", "A B D E", "A B D E C"}},
        {"disable and enable again", false, {"A B D E", "A B D E C", "A B D E C"}},
        {"disable itself", false, {"A B C D E", "A B D E", "A B D E"}},
        {"destroy later", false, {"A B C E", "A B C E", "A B C E"}},
        {"destroy itself", false, {"A B C D E", "A B D E", "A B D E"}},
        // Destroy frees the object after the pass, but takes it out of the lists at once.
        {"destroy at the end of the frame", false, {"A B C D", "A B C D", "A B C D"}},
        {"deactivate", false, {"A B C E", "A B C E", "A B C E"}},
        // Added during the pass: called from the next one on.
        {"add", false, {"A B C D E", "A B C D E F", "A B C D E F"}},
    };
    for (const auto& test : cases)
    {
        const Run walked = RunScenario(test.scenario, false, {}, test.cStartsDisabled);
        const Run looped = RunScenario(test.scenario, true, {}, test.cStartsDisabled);
        EXPECT_EQ(looped.frames, test.frames) << test.scenario;
        EXPECT_EQ(looped.frames, walked.frames) << test.scenario;
    }
}

TEST_F(ScriptPassTest, AnExceptionInTheThirdOfFiveIsLoggedOnceAndTheRestRun)
{
    for (bool managed : {false, true})
    {
        const Run run = RunScenario("throw", managed, {}, false);
        EXPECT_EQ(run.frames, (std::vector<std::string>{"A B C D E", "A B C D E", "A B C D E"})) << managed;
        ASSERT_EQ(run.failures, 3u) << managed;
        for (int id : run.failedIDs)
            EXPECT_NE(id, 0);
        EXPECT_EQ(run.failedIDs[0], run.failedIDs[2]);
    }
    const Run walked = RunScenario("throw after disabling the next", false, {}, false);
    const Run looped = RunScenario("throw after disabling the next", true, {}, false);
    EXPECT_EQ(looped.frames, (std::vector<std::string>{"A B C E", "A B C E", "A B C E"}));
    EXPECT_EQ(looped.frames, walked.frames);
    EXPECT_EQ(looped.failures, 1u);
    EXPECT_EQ(walked.failures, 1u);
}

// Leaving slots at the end of the list, before and after the one being called, while others join.
TEST_F(ScriptPassTest, LeavingTheEndOfTheListWhileOthersJoinMatchesTheEnginesOwnWalk)
{
    const struct
    {
        const char* scenario;
        std::vector<std::string> frames;
    } cases[] = {
        {"destroy the last two and add", {"A B C", "A B C F", "A B C F"}},
        {"destroy the first and the last", {"A B C D", "B C D", "B C D"}},
        {"destroy all after the first and add two", {"A", "A F G", "A F G"}},
    };
    for (const auto& test : cases)
    {
        const Run walked = RunScenario(test.scenario, false, {}, false);
        const Run looped = RunScenario(test.scenario, true, {}, false);
        EXPECT_EQ(looped.frames, test.frames) << test.scenario;
        EXPECT_EQ(looped.frames, walked.frames) << test.scenario;
    }
}

// Wherever a message throws, each throw is logged once against its behaviour and the pass goes on.
TEST_F(ScriptPassTest, AnExceptionAnywhereInThePassIsLoggedOnceAndThePassGoesOn)
{
    const struct
    {
        const char* scenario;
        size_t failuresPerFrame;
    } cases[] = {{"throw first", 1}, {"throw last", 1}, {"throw from two", 2}};
    for (const auto& test : cases)
    {
        const Run walked = RunScenario(test.scenario, false, {}, false);
        const Run looped = RunScenario(test.scenario, true, {}, false);
        EXPECT_EQ(looped.frames, (std::vector<std::string>{"A B C D E", "A B C D E", "A B C D E"})) << test.scenario;
        EXPECT_EQ(looped.failures, 3 * test.failuresPerFrame) << test.scenario;
        EXPECT_EQ(looped.failures, walked.failures) << test.scenario;
        // The same report as the engine's own call gives: the message's frames, none of the loop's.
        EXPECT_EQ(looped.failedMessages, walked.failedMessages) << test.scenario;
        ASSERT_FALSE(looped.failedMessages.empty());
        EXPECT_NE(looped.failedMessages[0].find("PassActor"), std::string::npos) << looped.failedMessages[0];
        EXPECT_EQ(looped.failedMessages[0].find("BehaviourPassRunner"), std::string::npos) << looped.failedMessages[0];
        // Each frame names the same behaviours in the same order, none unnamed.
        ASSERT_EQ(looped.failedIDs.size(), looped.failures) << test.scenario;
        for (size_t i = 0; i < looped.failedIDs.size(); ++i)
        {
            EXPECT_NE(looped.failedIDs[i], 0) << test.scenario;
            EXPECT_EQ(looped.failedIDs[i], looped.failedIDs[i % test.failuresPerFrame]) << test.scenario;
        }
        if (test.failuresPerFrame == 2)
        {
            EXPECT_NE(looped.failedIDs[0], looped.failedIDs[1]);
        }
    }
}

// A behaviour that destroys itself, adds another (which takes the place it left) and throws is still the one
// the report names.
TEST_F(ScriptPassTest, AnExceptionAfterTheSlotWasTakenNamesTheBehaviourThatThrew)
{
    for (bool managed : {false, true})
    {
        const Run run = RunScenario("destroy itself last, add and throw", managed, {}, false);
        EXPECT_EQ(run.frames, (std::vector<std::string>{"A B C D E", "A B C D F", "A B C D F"})) << managed;
        ASSERT_EQ(run.failedIDs.size(), 1u) << managed;
        EXPECT_EQ(run.failedIDs[0], run.actorIDs[4]) << managed;
    }
}

TEST_F(ScriptPassTest, ExecutionOrderThenJoinOrder)
{
    const std::vector<int> orders = {5, -3, 0, -3, 5};
    for (const char* scenario : {"none", "disable and enable again", "add"})
    {
        const Run walked = RunScenario(scenario, false, orders, false);
        const Run looped = RunScenario(scenario, true, orders, false);
        EXPECT_EQ(looped.frames, walked.frames) << scenario;
        if (std::string(scenario) == "none")
        {
            EXPECT_EQ(looped.frames[0], "B D C A E");
        }
    }
}

TEST_F(ScriptPassTest, CoroutinesStartedStoppedAndNestedDuringThePass)
{
    const Run walked = RunScenario("coroutines", false, {}, false);
    const Run looped = RunScenario("coroutines", true, {}, false);
    EXPECT_EQ(looped.frames, walked.frames);
    // Started in B's and C's Update, stepped after the pass; D stops B's in the second.
    EXPECT_EQ(looped.frames[0], "A B b1 C outer1 inner1 D E");
    EXPECT_EQ(looped.frames[1].find("b2"), std::string::npos) << looped.frames[1];
}

TEST_F(ScriptPassTest, AnUpdateThatReturnsAValueIsCalledByTheEngineInItsPlace)
{
    std::vector<std::string> journals[2];
    for (bool managed : {false, true})
    {
        if (managed)
            InstallScriptPassRunner(m_Mono->GetEngineImage());
        else
            UninstallScriptPassRunner();
        Halvo::GameObject* first = nullptr;
        Halvo::GameObject* second = nullptr;
        Halvo::GameObject* third = nullptr;
        AddBehaviour("DerivedRecorder", &first);
        AddBehaviour("ReturningUpdate", &second);
        AddBehaviour("DerivedRecorder", &third);
        for (int frame = 0; frame < 2; ++frame)
        {
            Frame();
            journals[managed ? 1 : 0].push_back(Journal());
        }
        for (Halvo::GameObject* owner : {first, second, third})
            DestroyObjectChecked(owner);
    }
    EXPECT_EQ(journals[1], journals[0]);
    EXPECT_EQ(journals[1].front(), journals[1].back());
    EXPECT_EQ(journals[1].front(), "Base.Update returning Base.Update");
}

TEST_F(ScriptPassTest, BehavioursInTheListsWhenTheLoopIsInstalledKeepTheirOrder)
{
    UninstallScriptPassRunner();
    AddBehaviour("DerivedRecorder");
    MonoBehaviour* counting = AddBehaviour("CountingUpdate");
    AddBehaviour("DerivedRecorder");
    ASSERT_NE(counting, nullptr);
    Frame();
    const std::string walked = Journal();
    InstallScriptPassRunner(m_Mono->GetEngineImage());
    ASSERT_TRUE(IsScriptPassRunnerInstalled());
    Frame();
    EXPECT_EQ(Journal(), walked);
}
// The loop's copy of the lists costs a joining behaviour no managed object of its own: its call is shared
// by its class. Measured once the copy's arrays have grown to hold them all.
TEST_F(ScriptPassTest, JoiningTheLoopAllocatesNothingPerBehaviour)
{
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    MonoMethod* allocated = gc != nullptr ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0)
                                          : nullptr;
    ASSERT_NE(allocated, nullptr);
    auto bytes = [allocated]() {
        MonoObject* exception = nullptr;
        MonoObject* boxed = mono_runtime_invoke(allocated, nullptr, nullptr, &exception);
        return boxed != nullptr ? *static_cast<int64_t*>(mono_object_unbox(boxed)) : int64_t(-1);
    };
    auto addAll = [this](int count, std::vector<Halvo::GameObject*>& owners) {
        for (int i = 0; i < count; ++i)
        {
            Halvo::GameObject* owner = nullptr;
            AddBehaviour("CountingUpdate", &owner);
            owners.push_back(owner);
        }
    };
    int64_t spent[2] = {};
    for (bool managed : {false, true})
    {
        if (managed)
            InstallScriptPassRunner(m_Mono->GetEngineImage());
        else
            UninstallScriptPassRunner();
        std::vector<Halvo::GameObject*> owners;
        addAll(100, owners);
        Frame();
        for (Halvo::GameObject* owner : owners)
            DestroyObjectChecked(owner);
        owners.clear();
        const int64_t before = bytes();
        addAll(64, owners);
        spent[managed ? 1 : 0] = bytes() - before;
        Frame();
        for (Halvo::GameObject* owner : owners)
            DestroyObjectChecked(owner);
        Journal();
    }
    EXPECT_GT(spent[0], 0);
    EXPECT_EQ(spent[1], spent[0]);
}
} // namespace
