// Coroutine steps in the managed loop: each scenario changes things from inside the steps and must give
// exactly what the engine's own calls (one queued call per coroutine) give, which the same scenario run
// without the loop shows; the main expectations are spelled out as well.

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
typedef std::vector<std::string> Frames;

class CoroutineStepTest : public ScriptBehaviourTest
{
protected:
    void TearDown() override
    {
        // Every case leaves the managed steps installed, as the manager installed them.
        InstallManagedCoroutineSteps(m_Mono->GetEngineImage());
        ScriptBehaviourTest::TearDown();
    }

    void UseManagedSteps(bool managed)
    {
        if (managed)
            EXPECT_TRUE(InstallManagedCoroutineSteps(m_Mono->GetEngineImage()));
        else
            UninstallManagedCoroutineSteps();
        EXPECT_EQ(AreManagedCoroutineStepsInstalled(), managed);
    }

    // The player's order: start-up calls, each fixed step and its calls, Update and its calls, LateUpdate
    // and its calls, end of frame.
    void StepFrame(int fixedSteps = 1)
    {
        m_Now += 0.1;
        m_Time->Update();
        m_Time->SetTime(m_Now);
        m_Calls->Update(kRunStartupFrame);
        for (int i = 0; i < fixedSteps; ++i)
        {
            GetFixedBehaviourManager().Update();
            m_Calls->Update(kRunFixedFrameRate);
        }
        GetBehaviourManager().Update();
        m_Calls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        m_Calls->Update(kRunDynamicFrameRate);
        m_Calls->Update(kEndOfFrame);
        RunQueuedMainThreadReleases();
        DrainReleasedCoroutines();
    }

    struct Run
    {
        Frames frames;
        std::vector<ScriptLogEntry> failures;
        std::vector<int> ids;
        // Whether batches held coroutines at some frame's end.
        bool batched = false;
    };

    // Five actors A to E, each running its Loop from Start, then five frames.
    Run RunScenario(const char* scenario, bool managed, int fixedSteps = 1)
    {
        Run run;
        UseManagedSteps(managed);
        CallStatic("StepActor", "Use", reinterpret_cast<MonoObject*>(ScriptingStringNew(scenario)));
        // The script a scenario adds components of.
        MakeScript("StartRecorder");
        const size_t calls = m_Calls->GetQueuedCallCount();
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (const char* name : names)
        {
            Halvo::GameObject& owner = NewGameObject(name);
            std::string error;
            Halvo::Component* component = ProduceComponent(owner, CLASS_MonoBehaviour, MakeScript("StepActor"), &error);
            EXPECT_NE(component, nullptr) << error;
            run.ids.push_back(component != nullptr ? component->GetInstanceID() : 0);
        }
        Journal();
        const size_t before = Logged().size();
        for (int frame = 0; frame < 5; ++frame)
        {
            StepFrame(fixedSteps);
            run.frames.push_back(Journal());
            run.batched = run.batched || GetQueuedCoroutineBatchCount() > 0;
        }
        for (size_t i = before; i < Logged().size(); ++i)
            if (Logged()[i].message.find("step actor failed") != std::string::npos)
                run.failures.push_back(Logged()[i]);
        DestroyFixtureBehaviours();
        EXPECT_EQ(GetQueuedCoroutineBatchCount(), 0) << scenario;
        EXPECT_LE(m_Calls->GetQueuedCallCount(), calls) << scenario;
        return run;
    }

    void CallStatic(const char* className, const char* method, MonoObject* argument)
    {
        MonoClass* klass = FixtureClass(className);
        ASSERT_NE(klass, nullptr) << className;
        MonoMethod* found = mono_class_get_method_from_name(klass, method, argument != nullptr ? 1 : 0);
        ASSERT_NE(found, nullptr) << method;
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(found, nullptr, arguments, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }

    void DestroyFixtureBehaviours()
    {
        dynamic_array<Object*> behaviours(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_MonoBehaviour, &behaviours, false);
        for (Object* object : behaviours)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
            if (behaviour->GetGameObjectPtr() != nullptr &&
                (behaviour->GetClass() == FixtureClass("StepActor") ||
                 behaviour->GetClass() == FixtureClass("StartRecorder") ||
                 behaviour->GetClass() == FixtureClass("SelfDestroying")))
                DestroyObjectChecked(behaviour->GetGameObjectPtr());
        }
    }
};

TEST_F(CoroutineStepTest, ChangesFromInsideTheStepsMatchTheEnginesOwnCalls)
{
    const Frames plain = {"A0 B0 C0 D0 E0", "A1 B1 C1 D1 E1", "A2 B2 C2 D2 E2", "A3 B3 C3 D3 E3",
                          "A4 B4 C4 D4 E4"};
    const struct
    {
        const char* scenario;
        Frames frames;
    } cases[] = {
        {"none", plain},
        // A coroutine stopped before its turn in the batch does not step; one stopped by its own step,
        // whose wait is not queued while it runs, goes on.
        {"stop a later one", {plain[0], "A1 B1 D1 E1", "A2 B2 D2 E2", "A3 B3 D3 E3", "A4 B4 D4 E4"}},
        {"stop itself", plain},
        {"stop an earlier one", {plain[0], plain[1], "A2 C2 D2 E2", "A3 C3 D3 E3", "A4 C4 D4 E4"}},
        // Disabling a behaviour leaves its coroutines running; deactivating or destroying stops them.
        {"disable", plain},
        {"deactivate a later one", {plain[0], "A1 B1 C1 E1", "A2 B2 C2 E2", "A3 B3 C3 E3", "A4 B4 C4 E4"}},
        {"deactivate itself", {plain[0], plain[1], "A2 B2 D2 E2", "A3 B3 D3 E3", "A4 B4 D4 E4"}},
        {"destroy a later one", {plain[0], "A1 B1 C1 E1", "A2 B2 C2 E2", "A3 B3 C3 E3", "A4 B4 C4 E4"}},
        {"destroy itself", {plain[0], plain[1], "A2 B2 D2 E2", "A3 B3 D3 E3", "A4 B4 D4 E4"}},
        {"destroy itself, then throw", {plain[0], plain[1], "A2 B2 C2 E2", "A3 B3 C3 E3", "A4 B4 C4 E4"}},
        // Started during a step: its first wait is queued before the starter's.
        {"start one", {plain[0], "A1 B1 x0 C1 D1 E1", "A2 x1 B2 C2 D2 E2", plain[3], plain[4]}},
        // A coroutine waiting for another steps in the step that ends that one.
        {"nested", {plain[0], "A1 B1 C1 i0 D1 E1", "A2 B2 i1 C2 D2 E2", plain[3], plain[4]}},
        {"another behaviour's coroutine", {plain[0], "A1 B1 C1 D1 o0 E1", "A2 B2 C2 o1 D2 E2", plain[3], plain[4]}},
        {"throw", {plain[0], plain[1], "A2 B2 D2 E2", "A3 B3 D3 E3", "A4 B4 D4 E4"}},
        {"current throws", {plain[0], "A1 B1 y0 C1 D1 E1", "A2 y1 B2 C2 D2 E2", plain[3], plain[4]}},
        // Its behaviour destroyed by the enumerator's Current, the coroutine ends, and so does the
        // behaviour's own one later in the batch.
        {"current destroys", {plain[0], "A1 B1 y0 C1 D1 E1", "A2 y1 C2 D2 E2", "A3 C3 D3 E3", "A4 C4 D4 E4"}},
        // Each wait at its point of the frame: 0 seconds and anything else in the next frame after Update,
        // the end of this frame, the next fixed step, 0.25 seconds three frames on.
        {"waits", {plain[0], "A1 B1 C1 D1 E1 C2", "D2 A2 E2 C3", "D3 A3 E3 C4", "D4 A4 E4 C5 B2"}},
        // The Invoke's mode runs it in the fixed step before (for the same due time without one, below).
        {"invoke between equal waits", {plain[0], plain[1], "D2 E2", "D3 E3", "tick D4 E4 A2 B2 C2"}},
        {"start between equal waits", {plain[0], "A1 B1 C1 D1 E1 start", plain[2], plain[3], plain[4]}},
        {"end of frame then invoke",
         {plain[0], "A1 B1 C1 D1 E1 B2 D2 E2", "B3 tick D3 E3 A2 C2", "B4 D4 E4 A3 C3", "B5 D5 E5 A4 C4"}},
    };
    for (const auto& test : cases)
    {
        const Run engine = RunScenario(test.scenario, false);
        const Run managed = RunScenario(test.scenario, true);
        EXPECT_EQ(managed.frames, test.frames) << test.scenario;
        EXPECT_EQ(managed.frames, engine.frames) << test.scenario;
        EXPECT_TRUE(managed.batched) << test.scenario;
        EXPECT_FALSE(engine.batched) << test.scenario;
    }
    // Calls of one due time run in queuing order: an Invoke queued between coroutine waits of its due time
    // runs between them.
    const Run engine = RunScenario("invoke between equal waits", false, 0);
    const Run managed = RunScenario("invoke between equal waits", true, 0);
    EXPECT_EQ(managed.frames, (Frames{plain[0], plain[1], "D2 E2", "D3 E3", "D4 E4 A2 tick B2 C2"}));
    EXPECT_EQ(managed.frames, engine.frames);
}

TEST_F(CoroutineStepTest, AnExceptionIsLoggedOnceWithTheSameReportOnBothPaths)
{
    for (const char* scenario : {"throw", "current throws", "destroy itself, then throw"})
    {
        const Run engine = RunScenario(scenario, false);
        const Run managed = RunScenario(scenario, true);
        ASSERT_EQ(managed.failures.size(), 1u) << scenario;
        ASSERT_EQ(engine.failures.size(), 1u) << scenario;
        const ScriptLogEntry& a = engine.failures[0];
        const ScriptLogEntry& b = managed.failures[0];
        EXPECT_EQ(b.message, a.message) << scenario;
        EXPECT_EQ(b.mode, a.mode) << scenario;
        EXPECT_EQ(b.stackTrace, a.stackTrace) << scenario;
        EXPECT_EQ(b.file, a.file) << scenario;
        EXPECT_EQ(b.line, a.line) << scenario;
        EXPECT_NE(b.stackTrace.find("HalvoTests.StepActor"), std::string::npos) << b.stackTrace;
        EXPECT_EQ(b.stackTrace.find("BehaviourPassRunner"), std::string::npos) << b.stackTrace;
        // Against the behaviour whose coroutine failed (destroyed or not): C, B's, D's.
        const size_t actor = std::string(scenario) == "throw" ? 2 : std::string(scenario) == "current throws" ? 1 : 3;
        EXPECT_EQ(a.instanceID, engine.ids[actor]) << scenario;
        EXPECT_EQ(b.instanceID, managed.ids[actor]) << scenario;
    }
}

// A behaviour destroyed by its own coroutine's step, which then throws: the report names the behaviour by
// the id it had, in the first step and in a later one, and nothing reads the freed behaviour.
TEST_F(CoroutineStepTest, DestroyedByItsOwnStepThenThrowingIsReportedAgainstItsOldId)
{
    for (bool managed : {false, true})
        for (int steps : {0, 1})
        {
            UseManagedSteps(managed);
            Halvo::GameObject* owner = nullptr;
            MonoBehaviour* behaviour = AddBehaviour("SelfDestroying", &owner);
            ASSERT_NE(behaviour, nullptr);
            const int id = behaviour->GetInstanceID();
            StepFrame();
            MonoClass* klass = mono_object_get_class(behaviour->GetInstance());
            MonoMethod* method = mono_class_get_method_from_name(klass, "DestroyThenThrow", 1);
            void* arguments[] = {&steps};
            MonoObject* exception = nullptr;
            MonoObject* enumerator = mono_runtime_invoke(method, behaviour->GetInstance(), arguments, &exception);
            ASSERT_EQ(exception, nullptr);
            const size_t before = Logged().size();
            StartCoroutine(*behaviour, enumerator, nullptr);
            for (int frame = 0; frame < 2; ++frame)
                StepFrame();
            EXPECT_EQ(Object::FindObjectByID(id), nullptr) << managed << steps;
            int reports = 0;
            for (size_t i = before; i < Logged().size(); ++i)
                if (Logged()[i].message.find("destroyed and failed") != std::string::npos)
                {
                    ++reports;
                    EXPECT_EQ(Logged()[i].instanceID, id) << managed << steps;
                }
            EXPECT_EQ(reports, 1) << managed << steps;
            EXPECT_EQ(GetQueuedCoroutineBatchCount(), 0);
        }
}

// Coroutines waiting in batches when the loop goes (or comes) go on in the same order.
TEST_F(CoroutineStepTest, SwitchingPathsWhileCoroutinesWaitKeepsTheirOrder)
{
    const Run engine = RunScenario("start one", false);
    for (bool managedFirst : {true, false})
    {
        UseManagedSteps(managedFirst);
        CallStatic("StepActor", "Use", reinterpret_cast<MonoObject*>(ScriptingStringNew("start one")));
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (const char* name : names)
        {
            Halvo::GameObject& owner = NewGameObject(name);
            std::string error;
            ASSERT_NE(ProduceComponent(owner, CLASS_MonoBehaviour, MakeScript("StepActor"), &error), nullptr) << error;
        }
        Journal();
        Frames frames;
        for (int frame = 0; frame < 5; ++frame)
        {
            if (frame == 2)
                UseManagedSteps(!managedFirst);
            StepFrame();
            frames.push_back(Journal());
        }
        EXPECT_EQ(frames, engine.frames) << managedFirst;
        DestroyFixtureBehaviours();
        EXPECT_EQ(GetQueuedCoroutineBatchCount(), 0);
    }
}

// More distinct waits in one pass than batches stay open to join, repeated and interleaved: every wait
// comes due where its own call would.
TEST_F(CoroutineStepTest, ManyDistinctWaitsKeepTheirOrder)
{
    const float delays[] = {0.3f, 0.0f, 0.15f, 0.3f, -1.0f, 0.05f, 0.45f, 0.2f, 0.15f, 0.1f, 0.35f, 0.0f, 0.25f, 0.4f};
    Frames journals[2];
    for (bool managed : {false, true})
    {
        UseManagedSteps(managed);
        Halvo::GameObject* owner = nullptr;
        MonoBehaviour* behaviour = AddBehaviour("SecondsWaiter", &owner);
        ASSERT_NE(behaviour, nullptr);
        StepFrame();
        MonoClass* klass = mono_object_get_class(behaviour->GetInstance());
        MonoMethod* wait = mono_class_get_method_from_name(klass, "Wait", 2);
        Journal();
        int index = 0;
        for (float delay : delays)
        {
            std::string name(1, static_cast<char>('a' + index++));
            void* arguments[] = {ScriptingStringNew(name.c_str()), &delay};
            MonoObject* exception = nullptr;
            MonoObject* enumerator = mono_runtime_invoke(wait, behaviour->GetInstance(), arguments, &exception);
            ASSERT_EQ(exception, nullptr);
            StartCoroutine(*behaviour, enumerator, nullptr);
        }
        for (int frame = 0; frame < 16; ++frame)
        {
            StepFrame(frame % 3 == 0 ? 0 : 1);
            journals[managed ? 1 : 0].push_back(Journal());
        }
        EXPECT_EQ(GetQueuedCoroutineBatchCount(), 0);
        DestroyObjectChecked(owner);
    }
    EXPECT_EQ(journals[1], journals[0]);
    std::string all;
    for (const std::string& frame : journals[1])
        all += frame + " ";
    // Each of the fourteen stepped three times.
    for (char name = 'a'; name < 'a' + 14; ++name)
        EXPECT_NE(all.find(std::string(1, name) + "3"), std::string::npos) << name << " in " << all;
}

class StepOperation : public AsyncOperation
{
public:
    bool IsFinished() override { return finished; }
    float ReadProgress() override { return finished ? 1.0f : 0.0f; }
    bool finished = false;
};

// A managed step that yields an operation hands the wait to the engine: the coroutine resumes when the
// operation completes (or in the next frame when it is done already), on both paths alike.
TEST_F(CoroutineStepTest, AnOperationYieldedFromAManagedStepResumesWhenItCompletes)
{
    for (bool finishedFirst : {false, true})
    {
        std::vector<std::string> journals[2];
        for (bool managed : {false, true})
        {
            UseManagedSteps(managed);
            Halvo::GameObject* owner = nullptr;
            MonoBehaviour* behaviour = AddBehaviour("OperationWaiter", &owner);
            ASSERT_NE(behaviour, nullptr);
            StepFrame();
            StepOperation* operation = new StepOperation();
            operation->finished = finishedFirst;
            MonoObject* wrapper =
                mono_object_new(mono_domain_get(), GetMonoManagerPtr()->GetCommonClasses().asyncOperation);
            AsyncOperation* pointer = operation;
            memcpy(reinterpret_cast<char*>(wrapper) + sizeof(MonoObject), &pointer, sizeof(pointer));
            MonoObject* instance = behaviour->GetInstance();
            mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "operation"),
                                 wrapper);
            const int64_t steps = GetManagedCoroutineStepCount();
            Journal();
            StartCoroutineByName(*behaviour, "NullThenOperation", nullptr);
            std::vector<std::string>& journal = journals[managed ? 1 : 0];
            journal.push_back(Journal());
            StepFrame();
            journal.push_back(Journal());
            EXPECT_EQ(operation->HasContinuation(), !finishedFirst);
            StepFrame();
            journal.push_back(Journal());
            operation->finished = true;
            operation->RunContinuation();
            journal.push_back(Journal());
            EXPECT_FALSE(operation->HasContinuation());
            EXPECT_EQ(operation->GetRetainCount(), 1);
            EXPECT_EQ(GetManagedCoroutineStepCount() > steps, managed);
            pointer = nullptr;
            memcpy(reinterpret_cast<char*>(wrapper) + sizeof(MonoObject), &pointer, sizeof(pointer));
            operation->Release();
            DestroyObjectChecked(owner);
        }
        EXPECT_EQ(journals[1], journals[0]) << finishedFirst;
        EXPECT_EQ(journals[1], (std::vector<std::string>{"n1", "n2", finishedFirst ? "n3" : "", finishedFirst ? "" : "n3"}))
            << finishedFirst;
    }
}

// A batch that loses its last coroutine leaves the queue, and destroying the script of waiting coroutines
// leaves no call behind.
TEST_F(CoroutineStepTest, BatchesLeaveTheQueueWithTheirLastCoroutine)
{
    UseManagedSteps(true);
    MonoBehaviour* behaviour = AddBehaviour("Coroutines");
    ASSERT_NE(behaviour, nullptr);
    StepFrame();
    const size_t queued = m_Calls->GetQueuedCallCount();
    for (const char* method : {"Forever", "Forever", "Seconds"})
        ASSERT_NE(StartCoroutineByName(*behaviour, method, nullptr), nullptr) << method;
    EXPECT_EQ(GetQueuedCoroutineBatchCount(), 2);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), queued + 2);
    StepFrame();
    EXPECT_EQ(GetQueuedCoroutineBatchCount(), 2);
    StopCoroutine(*behaviour, "Forever");
    EXPECT_EQ(GetQueuedCoroutineBatchCount(), 1);
    DestroySingleObject(Object::FindObjectByID(behaviour->GetScript().GetInstanceID()));
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(GetQueuedCoroutineBatchCount(), 0);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), queued);
    Journal();
    StepFrame();
    EXPECT_EQ(Journal(), "");
}
} // namespace
