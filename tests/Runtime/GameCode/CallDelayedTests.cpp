#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace
{
uint64_t FixedTicks()
{
    return 1000;
}

// What the calls and cleanups did, in order: "name" for a run, "~name" for a cleanup.
std::vector<std::string> gEvents;

// One queued call's user data; the test owns it, the cleanup only records.
struct Tag
{
    const char* name;
    int runs = 0;
    int cleanups = 0;
    // Run by the call before it returns, when set.
    void (*action)(Tag& self) = nullptr;
    void* context = nullptr;
    Object* lastObject = nullptr;
};

void RecordCall(Object* object, void* userData)
{
    Tag& tag = *static_cast<Tag*>(userData);
    ++tag.runs;
    tag.lastObject = object;
    gEvents.push_back(tag.name);
    if (tag.action != nullptr)
        tag.action(tag);
}

void OtherCall(Object* object, void* userData)
{
    RecordCall(object, userData);
}

void RecordCleanup(void* userData)
{
    Tag& tag = *static_cast<Tag*>(userData);
    ++tag.cleanups;
    gEvents.push_back(std::string("~") + tag.name);
}

int MatchTag(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

class DelayedCallTest : public ManagerTest
{
protected:
    DelayedCallTest()
        : ManagerTest(
              {&RegisterClass_EditorExtension, &RegisterClass_TimeManager, &RegisterClass_DelayedCallManager})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        SetMachTickSourceOverride(&FixedTicks);
        gEvents.clear();
        m_LiveAtStart = Object::GetLoadedObjectCount();
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_Calls =
            MakeManager<DelayedCallManager>(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
        m_Object = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
        m_Other = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
        ASSERT_NE(m_Time, nullptr);
        ASSERT_NE(m_Calls, nullptr);
        m_Time->SetTime(10.0);
    }

    void TearDown() override
    {
        // Tags live on the test's stack: a call left queued would be cleaned up after its tag is gone.
        if (m_Calls != nullptr)
        {
            EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u) << "calls left queued";
        }
        DestroySingleObject(m_Calls);
        DestroySingleObject(m_Time);
        DestroySingleObject(m_Object);
        DestroySingleObject(m_Other);
        SetMachTickSourceOverride(nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
        ManagerTest::TearDown();
    }

    // A new frame at game time t.
    void NextFrame(double t)
    {
        m_Time->Update();
        m_Time->SetTime(t);
    }

    void Schedule(Tag& tag, float delay, int mode, float rate = 0.0f, Object* object = nullptr,
                  DelayedCallProc call = &RecordCall)
    {
        ScheduleDelayedCall(call, PPtr<Object>(object != nullptr ? object : m_Object), delay, &tag, rate,
                            &RecordCleanup, mode);
    }

    size_t m_LiveAtStart = 0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Object = nullptr;
    Object* m_Other = nullptr;
};

typedef std::vector<std::string> Events;

TEST_F(DelayedCallTest, ManagerIsRegisteredForSlotNine)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_DelayedCallManager);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "DelayedCallManager");
    EXPECT_EQ(Object::GetSuperClassID(CLASS_DelayedCallManager), CLASS_GlobalGameManager);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_STREQ(m_Calls->GetName(), "DelayedCallManager");
    EXPECT_EQ(GetDelayedCallManager(), m_Calls);
    // The slot holds nothing else.
    LogCapture log;
    SetManagerInTable(ManagerTable::kDelayedCallManager, m_Time);
    EXPECT_TRUE(log.HasMessage("can't be stored in manager table slot 9"));
    EXPECT_EQ(GetDelayedCallManager(), m_Calls);
}

TEST_F(DelayedCallTest, CallsRunByDueTimeThenQueueOrder)
{
    Tag a{"a"}, b{"b"}, c{"c"}, d{"d"}, start{"start"};
    Schedule(a, 0.0f, 3);
    Schedule(d, 0.5f, 3);
    Schedule(start, -10.0f, 7);
    Schedule(b, 0.0f, 3);
    Schedule(c, 0.25f, 3);
    const DelayedCallManager::Container& queue = m_Calls->GetQueue();
    ASSERT_EQ(queue.size(), 5u);
    // A zero delay is due a second early; -10 before it.
    EXPECT_FLOAT_EQ(queue.begin()->time, 0.0f);
    EXPECT_FLOAT_EQ(std::next(queue.begin())->time, 9.0f);

    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"start", "~start", "a", "~a", "b", "~b"}));
    gEvents.clear();
    m_Time->SetTime(10.5);
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"c", "~c", "d", "~d"}));
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    EXPECT_EQ(a.lastObject, m_Object);
}

TEST_F(DelayedCallTest, PassesRunTheModesThatShareABit)
{
    // One frame's passes in player-loop order.
    const int kPasses[] = {4, 1, 1, 2, 2, 16, 32};
    struct Case
    {
        int mode;
        int firstPass; // -1: never
    };
    const Case cases[] = {{4, 0}, {7, 0}, {1, 1}, {3, 1}, {2, 3}, {16, 5}, {32, 6}, {64, -1}, {0, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        gEvents.clear();
        Tag tag{"t"};
        Schedule(tag, 0.0f, c.mode);
        int ranIn = -1;
        for (int i = 0; i < static_cast<int>(sizeof(kPasses) / sizeof(kPasses[0])); ++i)
        {
            m_Calls->Update(kPasses[i]);
            if (tag.runs == 1 && ranIn == -1)
                ranIn = i;
        }
        EXPECT_EQ(ranIn, c.firstPass);
        EXPECT_LE(tag.runs, 1);
        // A call no pass selects stays queued until it is cancelled.
        if (c.firstPass == -1)
        {
            EXPECT_EQ(m_Calls->GetQueuedCallCount(), 1u);
            m_Calls->CancelCallsOfObject(PPtr<Object>(m_Object));
        }
        EXPECT_EQ(tag.cleanups, 1);
        EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    }
}

// Queues the tag's follow-up (context) from inside the running pass.
void QueueFollowUp(Tag& self)
{
    Tag& next = *static_cast<Tag*>(self.context);
    ScheduleDelayedCall(&RecordCall, PPtr<Object>(self.lastObject), 0.0f, &next, 0.0f, &RecordCleanup,
                        static_cast<int>(reinterpret_cast<intptr_t>(next.context)));
}

TEST_F(DelayedCallTest, CallsQueuedInAPassWaitForTheNextPassOrFrame)
{
    struct Case
    {
        int followUpMode;
        // Runs after: the queuing pass (mask 2, after Update), the mask-2 pass after LateUpdate of the
        // same frame, and the first mask-2 pass of the next frame.
        Events expected;
    };
    const Case cases[] = {
        {2, Events{"q", "~q", "f", "~f", "|"}},  // the same frame's second pass
        {10, Events{"q", "~q", "|", "f", "~f"}}, // not in the frame of queuing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.followUpMode);
        gEvents.clear();
        Tag followUp{"f"};
        followUp.context = reinterpret_cast<void*>(static_cast<intptr_t>(c.followUpMode));
        Tag queuer{"q"};
        queuer.action = &QueueFollowUp;
        queuer.context = &followUp;
        Schedule(queuer, 0.0f, 2);
        m_Calls->Update(2); // after Update: q runs and queues f, which this pass must not run
        m_Calls->Update(2); // after LateUpdate
        gEvents.push_back("|");
        NextFrame(m_Time->GetCurTime() + 0.02);
        m_Calls->Update(2);
        EXPECT_EQ(gEvents, c.expected);
        EXPECT_EQ(followUp.runs, 1);
        EXPECT_EQ(followUp.cleanups, 1);
    }
}

TEST_F(DelayedCallTest, WaitForNextFrameCountsFromTheQueuingFrame)
{
    Tag tag{"t"};
    Schedule(tag, 0.0f, 10);
    m_Calls->Update(2);
    m_Time->SetTime(11.0);
    m_Calls->Update(2);
    EXPECT_EQ(tag.runs, 0);
    NextFrame(11.0);
    m_Calls->Update(2);
    EXPECT_EQ(tag.runs, 1);
}

TEST_F(DelayedCallTest, RepeatingCallAdvancesFromItsDueTime)
{
    Tag tag{"r"};
    Schedule(tag, 0.1f, 3, 0.1f);
    const float firstDue = m_Calls->GetQueue().begin()->time;
    for (int pass = 1; pass <= 4; ++pass)
    {
        NextFrame(10.0 + 0.35 * pass);
        m_Calls->Update(2);
        // The only queued call runs once per pass and falls further behind the clock.
        EXPECT_EQ(tag.runs, pass);
        ASSERT_EQ(m_Calls->GetQueuedCallCount(), 1u);
        EXPECT_NEAR(m_Calls->GetQueue().begin()->time, firstDue + 0.1f * pass, 1e-5f);
    }
    // Repeating calls are cleaned up only when they are done with.
    EXPECT_EQ(tag.cleanups, 0);
    m_Calls->CancelCallsOfObject(PPtr<Object>(m_Object));
    EXPECT_EQ(tag.cleanups, 1);
}

TEST_F(DelayedCallTest, RepeatingCallRunsAgainBehindALaterCall)
{
    struct Case
    {
        int mode;
        Events expected;
    };
    const Case cases[] = {
        {3, Events{"r", "o", "~o", "r"}}, {11, Events{"r", "o", "~o"}}, // once per frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        gEvents.clear();
        m_Time->SetTime(10.0);
        Tag repeating{"r"}, other{"o"};
        Schedule(repeating, 0.1f, c.mode, 0.1f);
        Schedule(other, 0.15f, 3);
        NextFrame(10.45);
        m_Calls->Update(2);
        EXPECT_EQ(gEvents, c.expected);
        m_Calls->CancelCallsOfObject(PPtr<Object>(m_Object));
        EXPECT_EQ(repeating.cleanups, 1);
    }
}

TEST_F(DelayedCallTest, CallsOfDestroyedObjectsOnlyClean)
{
    Object* doomed = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
    Tag dropped{"dropped"}, kept{"kept"};
    Schedule(dropped, 0.0f, 2, 0.0f, doomed);
    Schedule(kept, 0.0f, 2);
    DestroySingleObject(doomed);
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"~dropped", "kept", "~kept"}));
    // A repeating call of a destroyed object is dropped as well.
    Tag repeating{"rep"};
    Object* another = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
    Schedule(repeating, 0.0f, 2, 1.0f, another);
    DestroySingleObject(another);
    m_Calls->Update(2);
    EXPECT_EQ(repeating.runs, 0);
    EXPECT_EQ(repeating.cleanups, 1);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

// Context for the cancelling actions: the manager, the victim tag and its object.
struct CancelPlan
{
    DelayedCallManager* manager;
    Tag* victim;
    Object* object;
    int selfCancelAfter;
};

void CancelVictim(Tag& self)
{
    CancelPlan& plan = *static_cast<CancelPlan*>(self.context);
    plan.manager->CancelDelayedCall(PPtr<Object>(plan.object), &RecordCall, &MatchTag, plan.victim);
}

void CancelVictimObject(Tag& self)
{
    CancelPlan& plan = *static_cast<CancelPlan*>(self.context);
    plan.manager->CancelCallsOfObject(PPtr<Object>(plan.object));
}

void CancelSelfAfter(Tag& self)
{
    CancelPlan& plan = *static_cast<CancelPlan*>(self.context);
    if (self.runs >= plan.selfCancelAfter)
        plan.manager->CancelDelayedCall(PPtr<Object>(self.lastObject), &RecordCall, &MatchTag, &self);
}

TEST_F(DelayedCallTest, CancelsDuringAPassDoNotDisturbIt)
{
    struct Case
    {
        const char* what;
        void (*action)(Tag&);
        Events expected;
    };
    const Case cases[] = {
        // The victim sits at the pass position: the pass moves on to the call behind it.
        {"cancel the next call", &CancelVictim, Events{"a", "~v", "~a", "z", "~z"}},
        {"cancel the next call's object", &CancelVictimObject, Events{"a", "~v", "~a", "z", "~z"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gEvents.clear();
        Tag canceller{"a"}, victim{"v"}, last{"z"};
        CancelPlan plan{m_Calls, &victim, m_Other, 0};
        canceller.action = c.action;
        canceller.context = &plan;
        Schedule(canceller, 0.0f, 2);
        Schedule(victim, 0.0f, 2, 0.0f, m_Other);
        Schedule(last, 0.0f, 2);
        m_Calls->Update(2);
        EXPECT_EQ(gEvents, c.expected);
        EXPECT_EQ(victim.runs, 0);
        EXPECT_EQ(victim.cleanups, 1);
        EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    }
}

TEST_F(DelayedCallTest, RepeatingCallCancelsItself)
{
    // Polls once per frame with a due time that keeps falling behind, as a download poll does.
    Tag poll{"poll"};
    CancelPlan plan{m_Calls, nullptr, nullptr, 3};
    poll.action = &CancelSelfAfter;
    poll.context = &plan;
    Schedule(poll, 0.0f, 10, -1.0f);
    for (int frame = 1; frame <= 5; ++frame)
    {
        NextFrame(10.0 + 0.02 * frame);
        m_Calls->Update(2);
        m_Calls->Update(2);
    }
    EXPECT_EQ(poll.runs, 3);
    EXPECT_EQ(poll.cleanups, 1);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancelOperationsSelectByObjectFunctionAndPredicate)
{
    struct Case
    {
        const char* what;
        void (*cancel)(DelayedCallManager&, Object*, Tag*);
        Events cleaned;
    };
    const Case cases[] = {
        {"function",
         [](DelayedCallManager& m, Object* o, Tag*)
         { m.CancelDelayedCall(PPtr<Object>(o), &RecordCall, nullptr, nullptr); },
         Events{"~a1", "~a2"}},
        {"function and predicate",
         [](DelayedCallManager& m, Object* o, Tag* match)
         { m.CancelDelayedCall(PPtr<Object>(o), &RecordCall, &MatchTag, match); },
         Events{"~a2"}},
        {"either function",
         [](DelayedCallManager& m, Object* o, Tag*)
         { m.CancelDelayedCallEither(PPtr<Object>(o), &RecordCall, &OtherCall); },
         Events{"~a1", "~b", "~a2"}},
        {"object", [](DelayedCallManager& m, Object* o, Tag*) { m.CancelCallsOfObject(PPtr<Object>(o)); },
         Events{"~a1", "~b", "~a2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gEvents.clear();
        Tag a1{"a1"}, b{"b"}, a2{"a2"}, foreign{"foreign"};
        Schedule(a1, 1.0f, 2);
        Schedule(b, 2.0f, 2, 0.0f, nullptr, &OtherCall);
        Schedule(a2, 3.0f, 2);
        Schedule(foreign, 1.0f, 2, 0.0f, m_Other);
        c.cancel(*m_Calls, m_Object, &a2);
        EXPECT_EQ(gEvents, c.cleaned);
        // Nothing cancelled runs; the rest still does.
        gEvents.clear();
        m_Time->SetTime(20.0);
        m_Calls->Update(2);
        for (Tag* tag : {&a1, &b, &a2, &foreign})
        {
            const bool cancelled = std::find(c.cleaned.begin(), c.cleaned.end(),
                                             std::string("~") + tag->name) != c.cleaned.end();
            EXPECT_EQ(tag->runs, cancelled ? 0 : 1) << tag->name;
            EXPECT_EQ(tag->cleanups, 1) << tag->name;
        }
        m_Time->SetTime(10.0);
    }
}

// Destroys the manager's other calls from a cleanup, as releasing a coroutine may.
void CancelOthersOnCleanup(void* userData)
{
    RecordCleanup(userData);
    Tag& tag = *static_cast<Tag*>(userData);
    CancelPlan& plan = *static_cast<CancelPlan*>(tag.context);
    plan.manager->CancelCallsOfObject(PPtr<Object>(plan.object));
    // A call queued while the manager is torn down is cleaned up too.
    if (plan.victim != nullptr)
    {
        ScheduleDelayedCall(&RecordCall, PPtr<Object>(plan.object), 5.0f, plan.victim, 0.0f, &RecordCleanup,
                            2);
        plan.victim = nullptr;
    }
}

TEST_F(DelayedCallTest, DestroyingTheManagerCleansEachCallOnce)
{
    Tag a{"a"}, b{"b"}, c{"c"}, late{"late"};
    CancelPlan plan{m_Calls, &late, m_Object, 0};
    a.context = &plan;
    ScheduleDelayedCall(&RecordCall, PPtr<Object>(m_Object), 1.0f, &a, 0.0f, &CancelOthersOnCleanup, 2);
    Schedule(b, 2.0f, 2);
    Schedule(c, 3.0f, 64);
    // No user data: the cleanup is not run.
    ScheduleDelayedCall(&RecordCall, PPtr<Object>(m_Object), 1.0f, nullptr, 0.0f, &RecordCleanup, 2);

    DestroySingleObject(m_Calls);
    m_Calls = nullptr;
    EXPECT_EQ(gEvents, (Events{"~a", "~b", "~c", "~late"}));
    EXPECT_EQ(GetDelayedCallManager(), nullptr);
    for (Tag* tag : {&a, &b, &c, &late})
    {
        EXPECT_EQ(tag->runs, 0) << tag->name;
        EXPECT_EQ(tag->cleanups, 1) << tag->name;
    }
}

// Runs a level-load pass from inside a running pass.
void RunNestedPass(Tag& self)
{
    static_cast<DelayedCallManager*>(self.context)->Update(16);
}

TEST_F(DelayedCallTest, NestedPassLeavesTheOuterPassIntact)
{
    Tag outer{"outer"}, loaded{"loaded"}, after{"after"};
    outer.action = &RunNestedPass;
    outer.context = m_Calls;
    Schedule(outer, 0.0f, 2);
    Schedule(loaded, 0.0f, 16);
    Schedule(after, 0.0f, 18);
    m_Calls->Update(2);
    // The nested pass took the calls of both masks; the outer pass went on without running them twice.
    EXPECT_EQ(gEvents, (Events{"outer", "loaded", "~loaded", "after", "~after", "~outer"}));
    for (Tag* tag : {&outer, &loaded, &after})
        EXPECT_EQ(tag->runs, 1) << tag->name;
}

TEST_F(DelayedCallTest, BadInputIsRefusedOrNeverDue)
{
    LogCapture log;
    Tag noFunction{"noFunction"};
    ScheduleDelayedCall(nullptr, PPtr<Object>(m_Object), 0.0f, &noFunction, 0.0f, &RecordCleanup, 2);
    EXPECT_TRUE(log.HasMessage("A delayed call needs a function to call."));
    EXPECT_EQ(noFunction.cleanups, 1);

    // A NaN or infinite delay is never due; it stays queued until cancelled.
    Tag nan{"nan"}, inf{"inf"}, due{"due"};
    Schedule(nan, std::numeric_limits<float>::quiet_NaN(), 2);
    Schedule(inf, std::numeric_limits<float>::infinity(), 2);
    Schedule(due, 0.0f, 2);
    m_Time->SetTime(1e9);
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"~noFunction", "due", "~due"}));
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 2u);
    m_Calls->CancelCallsOfObject(PPtr<Object>(m_Object));
    EXPECT_EQ(nan.cleanups + inf.cleanups, 2);

    // Without a manager the call is refused and its user data released.
    SetManagerInTable(ManagerTable::kDelayedCallManager, nullptr);
    Tag orphan{"orphan"};
    Schedule(orphan, 0.0f, 2);
    EXPECT_TRUE(log.HasMessage("A delayed call can't be queued without the delayed call manager."));
    EXPECT_EQ(orphan.cleanups, 1);
    SetManagerInTable(ManagerTable::kDelayedCallManager, m_Calls);
}
// A plain list of the same records, walked whole, as the reference for which calls run or are cancelled
// and in what order.
struct ModelCall
{
    float time;
    Object* object;
    DelayedCallProc call;
    Tag* tag;
};

void ModelInsert(std::vector<ModelCall>& model, const ModelCall& call)
{
    // Behind every record it does not precede; NaN after everything.
    size_t at = model.size();
    for (size_t i = 0; i < model.size(); ++i)
    {
        const float t = model[i].time;
        const bool before = call.time == call.time && (t != t || call.time < t);
        if (before)
        {
            at = i;
            break;
        }
    }
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), call);
}

TEST_F(DelayedCallTest, ManyObjectsRunAndCancelInQueueOrderLikeAWholeQueueWalk)
{
    Object* third = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
    Object* const objects[] = {m_Object, m_Other, third};
    const float delays[] = {0.0f, 0.5f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<std::string> names;
    std::vector<Tag> tags;
    names.reserve(600);
    tags.reserve(600);
    std::vector<ModelCall> model;
    Events expected;
    uint32_t seed = 12345u;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    double now = 10.0;
    for (int step = 0; step < 600; ++step)
    {
        const uint32_t op = next(10);
        if (op < 6)
        {
            names.push_back("c" + std::to_string(step));
            tags.push_back(Tag{names.back().c_str()});
            Object* object = objects[next(3)];
            const float delay = delays[next(6)];
            const DelayedCallProc call = next(2) == 0 ? &RecordCall : &OtherCall;
            Schedule(tags.back(), delay, 2, 0.0f, object, call);
            const double offset = delay == 0.0f ? -1.0 : static_cast<double>(delay);
            ModelInsert(model, ModelCall{static_cast<float>(offset + now), object, call, &tags.back()});
        }
        else if (op < 9)
        {
            Object* object = objects[next(3)];
            const uint32_t how = next(3);
            Tag* match = tags.empty() ? nullptr : &tags[next(static_cast<uint32_t>(tags.size()))];
            if (how == 0)
                m_Calls->CancelCallsOfObject(PPtr<Object>(object));
            else if (how == 1)
                m_Calls->CancelDelayedCall(PPtr<Object>(object), &OtherCall, nullptr, nullptr);
            else
                m_Calls->CancelDelayedCall(PPtr<Object>(object), &RecordCall, &MatchTag, match);
            for (size_t i = 0; i < model.size();)
            {
                const ModelCall& m = model[i];
                const bool hit = m.object == object &&
                                 (how == 0 || (how == 1 && m.call == &OtherCall) ||
                                  (how == 2 && m.call == &RecordCall && m.tag == match));
                if (hit)
                {
                    expected.push_back(std::string("~") + m.tag->name);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                }
                else
                    ++i;
            }
        }
        else
        {
            now += 0.25;
            NextFrame(now);
            m_Calls->Update(2);
            const float due = static_cast<float>(now);
            while (!model.empty() && model.front().time <= due)
            {
                expected.push_back(model.front().tag->name);
                expected.push_back(std::string("~") + model.front().tag->name);
                model.erase(model.begin());
            }
        }
        ASSERT_EQ(m_Calls->GetQueuedCallCount(), model.size()) << "step " << step;
    }
    EXPECT_EQ(gEvents, expected);
    // Each object's first remaining call of a function is found as a walk of the queue finds it.
    for (Object* object : objects)
    {
        const ModelCall* first = nullptr;
        for (const ModelCall& m : model)
        {
            if (m.object == object && m.call == &OtherCall)
            {
                first = &m;
                break;
            }
        }
        const DelayedCall* found =
            m_Calls->FindDelayedCall(object->GetInstanceID(), &OtherCall, nullptr, nullptr);
        ASSERT_EQ(found != nullptr, first != nullptr);
        if (found != nullptr)
        {
            EXPECT_EQ(found->userData, first->tag);
        }
    }
    for (Object* object : objects)
        m_Calls->CancelCallsOfObject(PPtr<Object>(object));
    DestroySingleObject(third);
}

// The cleanup's queue changes during a cancel walk of its object: context holds the plan.
struct QueueDuringCancel
{
    Object* object;
    std::vector<std::pair<Tag*, float>> toQueue;
};

void QueueOnCleanup(void* userData)
{
    RecordCleanup(userData);
    Tag& tag = *static_cast<Tag*>(userData);
    QueueDuringCancel* plan = static_cast<QueueDuringCancel*>(tag.context);
    if (plan == nullptr)
        return;
    tag.context = nullptr;
    for (const std::pair<Tag*, float>& queued : plan->toQueue)
        ScheduleDelayedCall(&RecordCall, PPtr<Object>(plan->object), queued.second, queued.first, 0.0f,
                            &RecordCleanup, 2);
}

TEST_F(DelayedCallTest, CallsQueuedByACancelledCallsCleanupAreCancelledOnlyBehindTheWalk)
{
    // Queue: a1 (1 s), b of another object (3 s), a2 (5 s). a1's cleanup queues more of the object's calls;
    // the walk goes on from b, so those behind b are cancelled in the same walk and those before it stay.
    Tag a1{"a1"}, b{"b"}, a2{"a2"}, early{"early"}, late{"late"}, tie{"tie"}, last{"last"};
    QueueDuringCancel plan{m_Object, {{&early, 2.0f}, {&late, 4.0f}, {&tie, 5.0f}, {&last, 9.0f}}};
    a1.context = &plan;
    ScheduleDelayedCall(&RecordCall, PPtr<Object>(m_Object), 1.0f, &a1, 0.0f, &QueueOnCleanup, 2);
    Schedule(b, 3.0f, 2, 0.0f, m_Other);
    Schedule(a2, 5.0f, 2);
    m_Calls->CancelCallsOfObject(PPtr<Object>(m_Object));
    EXPECT_EQ(gEvents, (Events{"~a1", "~late", "~a2", "~tie", "~last"}));
    gEvents.clear();
    m_Time->SetTime(20.0);
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"early", "~early", "b", "~b"}));
}

void CancelFirstObjectAndQueue(Tag& self)
{
    Tag& queued = *static_cast<Tag*>(self.context);
    DelayedCallManager* manager = GetDelayedCallManager();
    manager->CancelCallsOfObject(PPtr<Object>(queued.lastObject));
    ScheduleDelayedCall(&RecordCall, PPtr<Object>(queued.lastObject), 0.0f, &queued, 0.0f, &RecordCleanup, 2);
}

TEST_F(DelayedCallTest, ACancelInsideAPassOfEqualDueTimesKeepsTheRestInOrder)
{
    // All due at once: x1, y (another object), x2, z (another object), x3. y cancels x's calls and queues
    // one more for x, due at once too, which waits for the next pass.
    Tag x1{"x1"}, y{"y"}, x2{"x2"}, z{"z"}, x3{"x3"}, again{"again"};
    again.lastObject = m_Object;
    y.action = &CancelFirstObjectAndQueue;
    y.context = &again;
    Schedule(x1, 0.0f, 2);
    Schedule(y, 0.0f, 2, 0.0f, m_Other);
    Schedule(x2, 0.0f, 2);
    Schedule(z, 0.0f, 2, 0.0f, m_Other);
    Schedule(x3, 0.0f, 2);
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"x1", "~x1", "y", "~x2", "~x3", "~y", "z", "~z"}));
    EXPECT_NE(m_Calls->FindDelayedCall(m_Object->GetInstanceID(), &RecordCall, &MatchTag, &again), nullptr);
    EXPECT_EQ(m_Calls->FindDelayedCall(m_Object->GetInstanceID(), &RecordCall, &MatchTag, &x2), nullptr);
    gEvents.clear();
    m_Calls->Update(2);
    EXPECT_EQ(gEvents, (Events{"again", "~again"}));
}
} // namespace
