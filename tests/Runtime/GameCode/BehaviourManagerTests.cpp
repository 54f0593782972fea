/*
 * Checks in which order the phase managers call behaviours, and what a running pass does when
 * behaviours join, leave or are destroyed in the middle of it. Most tests are tables of cases: a
 * case joins named behaviours, may plant a one-shot action in one of them, and compares the names
 * journalled by RunUpdatePass with the expected ones. The phase managers are shared and outlive a
 * case, so a case destroys what it joined before the next one starts. The last test works on an
 * UpdateManager of its own instead.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GameCode/BehaviourTestClasses.h"

namespace
{
typedef std::vector<std::string> Calls;

class BehaviourManagerTest : public BehaviourTest
{
protected:
    // Joins A, B, C (execution order 0) in that order.
    void JoinABC()
    {
        m_ByName.clear();
        for (const char* name : {"A", "B", "C"})
            m_ByName[name] = Join(name);
    }
    // An unknown name adds an empty slot and gives null, so call JoinABC first.
    TestBehaviour* Named(const std::string& name) { return m_ByName[name]; }

    // Plain pointers: they dangle once a case has destroyed its behaviours, until the next JoinABC
    // replaces them.
    std::map<std::string, TestBehaviour*> m_ByName;
};

TEST_F(BehaviourManagerTest, CallsByExecutionOrderThenOrderOfJoiningInEveryPass)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<std::string, int>> joins;
        Calls expected;
    };
    // In "mixed" the orders sort to -3, 0, 5. B joined before D at -3 and A before E at 5, which
    // gives B, D, C, A, E. "extremes" would catch a comparison done by subtraction, which
    // overflows for INT_MIN and INT_MAX.
    const Case cases[] = {
        {"equal orders", {{"A", 0}, {"B", 0}, {"C", 0}}, {"A", "B", "C"}},
        {"negative first", {{"A", 0}, {"B", -1}}, {"B", "A"}},
        {"mixed", {{"A", 5}, {"B", -3}, {"C", 0}, {"D", -3}, {"E", 5}}, {"B", "D", "C", "A", "E"}},
        {"extremes", {{"A", INT_MAX}, {"B", INT_MIN}, {"C", 0}}, {"B", "C", "A"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<TestBehaviour*> joined;
        for (const auto& join : c.joins)
            joined.push_back(Join(join.first, join.second));
        EXPECT_EQ(RunUpdatePass(), c.expected);
        // The second pass shows that a pass neither drops nor reorders what it has called.
        EXPECT_EQ(RunUpdatePass(), c.expected);
        for (TestBehaviour* behaviour : joined)
            DestroySingleObject(behaviour);
        // Nothing of this case may be left to be called in the next one.
        EXPECT_TRUE(RunUpdatePass().empty());
    }
}

TEST_F(BehaviourManagerTest, JoiningDuringAPassIsCalledFromTheNextPassOn)
{
    // D's order: the current one, a later one and an earlier one (both new entries made during the pass).
    for (int order : {0, 7, -7})
    {
        SCOPED_TRACE(order);
        JoinABC();
        TestBehaviour* d = nullptr;
        Named("A")->onUpdate = [&](TestBehaviour& self)
        {
            // Makes the action run once; otherwise A would join another D in every later pass.
            self.onUpdate = nullptr;
            d = Join("D", order);
        };
        // D is missing even for order 7, whose turn was still to come when it joined.
        EXPECT_EQ(RunUpdatePass(), (Calls{"A", "B", "C"}));
        // Order 0 puts D behind C in the same entry and order 7 in a later one, so both give A, B,
        // C, D. With -7 it comes first.
        const Calls next = order < 0 ? Calls{"D", "A", "B", "C"} : Calls{"A", "B", "C", "D"};
        EXPECT_EQ(RunUpdatePass(), next);
        EXPECT_EQ(RunUpdatePass(), next);
        for (TestBehaviour* behaviour : {Named("A"), Named("B"), Named("C"), d})
            DestroySingleObject(behaviour);
    }
}

TEST_F(BehaviourManagerTest, LeavingDuringAPass)
{
    // The actor runs the action once, inside its first Update.
    struct Case
    {
        const char* label;
        const char* actor;
        std::vector<std::pair<const char*, bool>> changes; // (behaviour, joins) in order
        Calls firstPass;
        Calls secondPass;
    };
    // A node that rejoins during a pass counts as new: it goes to the end of its order and waits.
    // So when A takes B out and puts it back, the first pass is A, C and the second A, C, B. The
    // last case removes C and then B, so that both the next node and the one after it vanish under
    // the running pass.
    const Case cases[] = {
        {"another leaves before its turn", "A", {{"B", false}}, {"A", "C"}, {"A", "C"}},
        {"leaves from its own call", "B", {{"B", false}}, {"A", "B", "C"}, {"A", "C"}},
        {"one already called leaves", "C", {{"A", false}}, {"A", "B", "C"}, {"B", "C"}},
        {"another leaves and rejoins before its turn",
         "A",
         {{"B", false}, {"B", true}},
         {"A", "C"},
         {"A", "C", "B"}},
        {"leaves and rejoins from its own call",
         "B",
         {{"B", false}, {"B", true}},
         {"A", "B", "C"},
         {"A", "C", "B"}},
        {"two leave, the next one first", "A", {{"C", false}, {"B", false}}, {"A"}, {"A"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        JoinABC();
        Named(c.actor)->onUpdate = [&](TestBehaviour& self)
        {
            self.onUpdate = nullptr;
            // Membership is set directly, because SetEnabled(true) joins nothing for a behaviour
            // without a game object.
            for (const auto& change : c.changes)
                Named(change.first)->UpdateEnabledState(change.second);
        };
        EXPECT_EQ(RunUpdatePass(), c.firstPass);
        EXPECT_EQ(RunUpdatePass(), c.secondPass);
        for (const char* name : {"A", "B", "C"})
            DestroySingleObject(Named(name));
    }
}

TEST_F(BehaviourManagerTest, DestroyedDuringAPassIsNeverTouchedAgain)
{
    struct Case
    {
        const char* actor;
        const char* victim;
        Calls firstPass;
        Calls secondPass;
    };
    // The victims are, in turn, the next to be called, the running one, one already called and the
    // last in the list.
    const Case cases[] = {
        {"A", "B", {"A", "C"}, {"A", "C"}},
        {"B", "B", {"A", "B", "C"}, {"A", "C"}},
        {"C", "A", {"A", "B", "C"}, {"B", "C"}},
        {"A", "C", {"A", "B"}, {"A", "B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.actor) + " destroys " + c.victim);
        JoinABC();
        TestBehaviour* victim = Named(c.victim);
        // The victim is captured by value and Update runs a stack copy of this function, so the
        // closure survives when B destroys itself.
        Named(c.actor)->onUpdate = [victim](TestBehaviour& self)
        {
            // Has to come before the destruction: self may be the victim, and its members are gone
            // afterwards.
            self.onUpdate = nullptr;
            // Nothing may touch the victim (possibly this very behaviour) after this.
            DestroySingleObject(victim);
        };
        EXPECT_EQ(RunUpdatePass(), c.firstPass);
        EXPECT_EQ(RunUpdatePass(), c.secondPass);
        for (const char* name : {"A", "B", "C"})
        {
            // The victim's pointer in m_ByName dangles by now, so it must not be destroyed a
            // second time.
            if (std::string(name) != c.victim)
                DestroySingleObject(Named(name));
        }
    }
}

TEST_F(BehaviourManagerTest, EachManagerCallsItsOwnPhase)
{
    TestBehaviour* a = Join("A", 0,
                            TestBehaviour::kUpdatePhase | TestBehaviour::kFixedPhase |
                                TestBehaviour::kLatePhase | TestBehaviour::kSecondUpdatePhase);
    TestBehaviour* b = Join("B", -1, TestBehaviour::kFixedPhase);
    struct Case
    {
        BaseBehaviourManager& manager;
        Calls expected;
    };
    // B has order -1 and so precedes A in the fixed phase. GetUpdateManager calls the same Update
    // method as GetBehaviourManager, hence a plain "A" in both.
    const Case cases[] = {
        {GetBehaviourManager(), {"A"}},
        {GetFixedBehaviourManager(), {"B/fixed", "A/fixed"}},
        {GetLateBehaviourManager(), {"A/late"}},
        {GetUpdateManager(), {"A"}},
    };
    for (const Case& c : cases)
    {
        // The managers are run directly here, not through RunUpdatePass, so the journal must be
        // emptied by hand.
        m_Journal.clear();
        c.manager.Update();
        EXPECT_EQ(m_Journal, c.expected);
    }

    // Leaving takes the behaviour out of every phase at once.
    a->UpdateEnabledState(false);
    b->UpdateEnabledState(false);
    m_Journal.clear();
    for (const Case& c : cases)
        c.manager.Update();
    EXPECT_TRUE(m_Journal.empty());
}

TEST_F(BehaviourManagerTest, EntriesAndPendingNodes)
{
    // Made but not joined, so that the nodes are free for the local manager below.
    TestBehaviour* a = MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    {
        // Lives in an inner scope so that it is destroyed before the behaviours, whose nodes are
        // checked afterwards.
        UpdateManager manager;
        // A pass over no entries makes none.
        manager.Update();
        EXPECT_EQ(manager.GetExecutionOrderCount(), 0u);

        manager.AddBehaviour(a->updateNode, 3);
        manager.AddBehaviour(b->updateNode, 3);
        EXPECT_EQ(manager.GetBehaviourCount(3), 2u);
        // Joining again elsewhere moves the node; the emptied entry stays.
        manager.AddBehaviour(a->updateNode, -2);
        EXPECT_EQ(manager.GetBehaviourCount(3), 1u);
        EXPECT_EQ(manager.GetBehaviourCount(-2), 1u);
        EXPECT_EQ(manager.GetExecutionOrderCount(), 2u);

        // Integrating by hand before the pass changes nothing in the result: A at -2, then B at 3,
        // each called once.
        manager.IntegrateLists();
        manager.Update();
        EXPECT_EQ(m_Journal, (Calls{"A", "B"}));

        // A node that stands for no behaviour is refused, so no pass calls through it.
        BehaviourListNode orphan;
        {
            LogCapture log;
            manager.AddBehaviour(orphan, 3);
            EXPECT_EQ(log.CountMessages("Assertion failed"), 1u);
        }
        EXPECT_FALSE(orphan.IsInList());
        EXPECT_EQ(manager.GetBehaviourCount(3), 1u);
    }
    // The destroyed manager let go of the nodes and left the behaviours alone.
    EXPECT_FALSE(a->updateNode.IsInList());
    EXPECT_FALSE(b->updateNode.IsInList());
    // Both counters only grow, so a sum of 0 means neither behaviour had RemoveFromManager called.
    EXPECT_EQ(a->removeCalls + b->removeCalls, 0);
}
} // namespace
