/*
 * Exercises a linked chain of event callbacks through a fixture that stores just the head pointer.
 * Adding and removing both return the head to keep, so the Add and Remove helpers assign it back.
 * A Listener is the user data of its node: Record logs its name and then runs an optional action,
 * which may edit the chain in the middle of a run. Invoke clears the log first, so each
 * expectation covers a single run. Later tests compare node addresses to see when the pool hands a
 * block out again.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EventManager.h"
#include "tests/LogCapture.h"

namespace
{
class EventManagerTest;

// One listener: its callback records its name and then runs its action, if any.
struct Listener
{
    EventManagerTest* test;
    std::string name;
    // A plain function pointer has no state of its own, so an action reaches the fixture through
    // self.test.
    void (*action)(Listener& self);
};

// A chain owner as objects keep one: the head pointer only.
class EventManagerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        events.FreeEventChain(head);
        head = nullptr;
    }

    static void Record(void* userData, void* sender, int eventType)
    {
        // The log is written before the action runs, because the action may remove this node, free
        // the chain or start a nested run that logs more names.
        Listener& listener = *static_cast<Listener*>(userData);
        listener.test->calls.push_back(listener.name);
        listener.test->lastSender = sender;
        listener.test->lastEventType = eventType;
        if (listener.action != nullptr)
            listener.action(listener);
    }
    static void Other(void*, void*, int) {}

    Listener& MakeListener(const std::string& name, void (*action)(Listener&) = nullptr)
    {
        // Appending to a deque leaves references to its elements valid, so an action can create a
        // listener during a run; a vector could move them and leave the nodes with dangling user
        // data.
        listeners.push_back(Listener{this, name, action});
        return listeners.back();
    }
    void Add(Listener& listener) { head = events.AddEvent(&Record, &listener, head); }
    void Remove(Listener& listener) { head = events.RemoveEvent(head, &Record, &listener); }
    std::vector<std::string> Invoke(int eventType = 3)
    {
        calls.clear();
        events.InvokeEvent(head, this, eventType);
        return calls;
    }

    EventManager events;
    EventCallbackNode* head = nullptr;
    std::vector<std::string> calls;
    void* lastSender = nullptr;
    int lastEventType = -1;
    // Stable addresses: listeners are the user data of the nodes.
    std::deque<Listener> listeners;

public:
    // Actions run inside an invocation.
    static void RemoveSelf(Listener& self) { self.test->Remove(self); }
    static void RemoveSelfAndAddNew(Listener& self)
    {
        // Removing first matters: the block given up here is the one the pool would otherwise hand
        // straight to the new node.
        self.test->Remove(self);
        self.test->Add(self.test->MakeListener("late"));
    }
    static void RemoveSelfAndNext(Listener& self)
    {
        self.test->Remove(self);
        // Index 1 is the second listener created, so this action depends on the creation order in
        // the test that uses it.
        self.test->Remove(self.test->listeners[1]);
    }
    static void RemoveNext(Listener& self) { self.test->Remove(self.test->listeners[1]); }
    static void FreeWholeChain(Listener& self)
    {
        self.test->events.FreeEventChain(self.test->head);
        // Without this the fixture would keep a pointer to released nodes, and TearDown would free
        // them a second time.
        self.test->head = nullptr;
    }
    static void InvokeAgainThenRemoveSelf(Listener& self)
    {
        // Swapping the action before the nested run also stops the recursion, since this listener
        // would otherwise start another run each time it is called.
        self.action = &RemoveSelf; // the nested run removes the node under the outer run
        self.test->events.InvokeEvent(self.test->head, nullptr, 9);
    }
};

TEST_F(EventManagerTest, NewerCallbacksRunFirst)
{
    EXPECT_TRUE(Invoke().empty()) << "an empty chain calls nothing";
    Add(MakeListener("A"));
    Add(MakeListener("B"));
    Add(MakeListener("C"));
    // New nodes go in front, so the last one added runs first and the head belongs to C, which is
    // listeners[2].
    EXPECT_EQ(Invoke(42), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(lastSender, this);
    EXPECT_EQ(lastEventType, 42);
    EXPECT_EQ(head->userData, &listeners[2]);
    EXPECT_EQ(head->callback, &Record);
}

TEST_F(EventManagerTest, RemoveTakesOnlyTheFirstMatchingPair)
{
    EXPECT_EQ(events.RemoveEvent(nullptr, &Record, nullptr), nullptr);

    Listener& a = MakeListener("A");
    Listener& b = MakeListener("B");
    Add(a);
    Add(b);
    // From the head the chain is now A, B, A, with the same pair in it twice.
    Add(a);
    // Same callback with other data, or same data with another callback, is not a match.
    EventCallbackNode* before = head;
    head = events.RemoveEvent(head, &Other, &a);
    // The address of the deque serves as a pointer that no node holds as user data.
    head = events.RemoveEvent(head, &Record, &listeners);
    EXPECT_EQ(head, before);
    EXPECT_EQ(Invoke(), (std::vector<std::string>{"A", "B", "A"}));

    Remove(a);
    EXPECT_EQ(Invoke(), (std::vector<std::string>{"B", "A"})) << "the later duplicate stays";
    Remove(a);
    // No A is left for this third removal, which must leave the chain as it is.
    Remove(a);
    EXPECT_EQ(Invoke(), (std::vector<std::string>{"B"}));
    Remove(b);
    EXPECT_EQ(head, nullptr);
}

TEST_F(EventManagerTest, NullCallbackIsRefused)
{
    Add(MakeListener("A"));
    EventCallbackNode* before = head;
    LogCapture capture;
    // A refused add returns the head it was given, so a caller that assigns the result keeps its
    // chain.
    head = events.AddEvent(nullptr, nullptr, head);
    EXPECT_EQ(head, before);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "An event callback can't be null.");
    EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
}

TEST_F(EventManagerTest, RemovalWhileTheChainRuns)
{
    // Listeners are created 0 (runs last), 1, 2 (runs first); index 1 is "the next" of index 2.
    struct Case
    {
        const char* what;
        void (*firstAction)(Listener&);
        // The first list is the run in which the action fires; the second is a later run without
        // actions, which shows what is left in the chain.
        std::vector<std::string> called;
        std::vector<std::string> calledAfterwards;
    };
    // In the second case the late node goes in front of the chain, behind the run's position, so
    // it is first called in the next run. In the last case the outer run logs first, the nested
    // run logs first, middle, last and removes the first node, and the outer run then goes on with
    // middle and last: six names.
    const Case cases[] = {
        {"removes itself", &RemoveSelf, {"first", "middle", "last"}, {"middle", "last"}},
        {"removes itself and adds a node",
         &RemoveSelfAndAddNew,
         {"first", "middle", "last"},
         {"late", "middle", "last"}},
        {"removes the next node", &RemoveNext, {"first", "last"}, {"first", "last"}},
        {"removes itself and the next node", &RemoveSelfAndNext, {"first", "last"}, {"last"}},
        {"frees the whole chain", &FreeWholeChain, {"first"}, {}},
        {"runs the chain again, which removes it",
         &InvokeAgainThenRemoveSelf,
         {"first", "first", "middle", "last", "middle", "last"},
         {"middle", "last"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Nodes left by the previous case point at its listeners, so they are freed before the
        // listeners are cleared. Clearing also makes index 1 the middle listener again.
        events.FreeEventChain(head);
        head = nullptr;
        listeners.clear();
        Add(MakeListener("last"));
        Add(MakeListener("middle"));
        Add(MakeListener("first", c.firstAction));

        EXPECT_EQ(Invoke(), c.called);
        EXPECT_EQ(events.GetPendingReleaseCount(), 0u) << "removed nodes go back once the run ends";
        for (Listener& listener : listeners)
            listener.action = nullptr;
        EXPECT_EQ(Invoke(), c.calledAfterwards);
    }
}

TEST_F(EventManagerTest, RemovedNodeIsNotReusedUntilTheRunEnds)
{
    Listener& first = MakeListener("first", &RemoveSelfAndAddNew);
    Add(MakeListener("last"));
    Add(first);
    // Kept for its address alone, as the node is released during the run.
    EventCallbackNode* removed = head;
    Invoke();
    // The node added during the run did not take the removed node's block, whose next pointer the
    // run still followed.
    EXPECT_NE(head, removed);
    EXPECT_EQ(head->userData, &listeners.back());

    // Afterwards the block is free again and the pool hands it out first.
    EventCallbackNode* again = events.AddEvent(&Other, nullptr, head);
    EXPECT_EQ(again, removed);
    // The added node is in front, so removing it returns the chain that was below it.
    head = events.RemoveEvent(again, &Other, nullptr);
}

TEST_F(EventManagerTest, PoolReusesFreedNodes)
{
    EXPECT_EQ(events.GetPool().GetBlockSize(), sizeof(EventCallbackNode));
    Listener& a = MakeListener("A");
    Add(a);
    EventCallbackNode* node = head;
    Remove(a);
    Add(a);
    EXPECT_EQ(head, node) << "a freed node is the next one handed out";
    Remove(a);

    // A long chain needs several bubbles; freed and rebuilt, it needs no more.
    const int kNodes = 1000;
    for (int i = 0; i < kNodes; ++i)
        Add(a);
    const size_t bubbles = events.GetPool().GetBubbleCount();
    // Makes sure the chain outgrew one bubble; otherwise the equal count at the end would prove
    // little.
    EXPECT_GT(bubbles, 1u);
    events.FreeEventChain(head);
    head = nullptr;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < kNodes; ++i)
            Add(a);
        // All nodes hold the same pair, so each removal takes the head and 1000 of them empty the
        // chain.
        for (int i = 0; i < kNodes; ++i)
            Remove(a);
        EXPECT_EQ(head, nullptr);
    }
    EXPECT_EQ(events.GetPool().GetBubbleCount(), bubbles);
}

TEST(EventManagerSharedTest, OneSharedPool)
{
    EventManager& events = GetEventManager();
    EXPECT_EQ(&GetEventManager(), &events);
    EXPECT_EQ(events.GetPool().GetBlockSize(), sizeof(EventCallbackNode));
    // Static, because only a lambda without captures converts to a plain function pointer, and
    // such a lambda can still reach a static.
    static int called = 0;
    EventCallbackNode* head = events.AddEvent([](void*, void*, int) { ++called; }, nullptr, nullptr);
    events.InvokeEvent(head, nullptr, 0);
    EXPECT_EQ(called, 1);
    // The shared manager outlives this test, so the node is given back here.
    events.FreeEventChain(head);
}
} // namespace
