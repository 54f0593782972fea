/*
 * Checks that a behaviour is in its managers exactly when its enabled flag is set and its game
 * object is active, and that the flag is stored in the expected layout. The tests change one of
 * the two conditions at a time and compare the flag, the membership and the counted add and remove
 * calls through ExpectMembership, then often run a pass to see who is really called. Behaviours
 * without a game object use the plain BehaviourTest fixture; the others use one that also owns
 * game objects and destroys them before the base class counts what is left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/GameObjectTeardown.h"
#include "tests/Runtime/GameCode/BehaviourTestClasses.h"

namespace
{
typedef std::vector<std::string> Calls;

class BehaviourWithGameObjectTest : public BehaviourTest
{
protected:
    void TearDown() override
    {
        // Must run before the base TearDown, whose leak check would otherwise count the game
        // objects.
        DestroyGameObjects();
        BehaviourTest::TearDown();
    }

    // Destroys the game objects made so far and their components.
    void DestroyGameObjects()
    {
        DestroyTestGameObjects(m_GameObjects);
        // Tests also call this between cases; forgetting the pointers keeps TearDown from
        // destroying the same objects again.
        m_GameObjects.clear();
    }

    Halvo::GameObject* MakeGameObject(bool active)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(gameObject, nullptr);
        m_GameObjects.push_back(gameObject);
        // A new game object starts inactive.
        if (active)
            gameObject->Activate();
        return gameObject;
    }

    TestBehaviour* MakeAttached(Halvo::GameObject* gameObject, const std::string& name,
                                int executionOrder = 0)
    {
        TestBehaviour* behaviour = MakeBehaviour(name, executionOrder);
        // A new behaviour is enabled, so attaching it to an active game object joins it at once,
        // while an inactive one keeps it out.
        gameObject->AttachComponent(*behaviour);
        return behaviour;
    }

    std::vector<Halvo::GameObject*> m_GameObjects;
};

// The state expected at one moment. The call counts run from the creation of the behaviour, so
// they also reveal a needless leave and rejoin that ends in the same state.
struct Membership
{
    bool enabled;
    bool added;
    int addCalls;
    int removeCalls;
};

void ExpectMembership(const TestBehaviour& behaviour, const Membership& expected)
{
    EXPECT_EQ(behaviour.GetEnabled(), expected.enabled);
    EXPECT_EQ(behaviour.IsAddedToManager(), expected.added);
    EXPECT_EQ(behaviour.addCalls, expected.addCalls);
    EXPECT_EQ(behaviour.removeCalls, expected.removeCalls);
    // The behaviours checked here have the default mask with just the update phase, so this one
    // node stands for the whole membership.
    EXPECT_EQ(behaviour.updateNode.IsInList(), expected.added);
    // The membership calls see the flag already updated.
    if (behaviour.addCalls + behaviour.removeCalls > 0)
    {
        EXPECT_EQ(behaviour.addedFlagSeenByLastCall, expected.added);
    }
}

TEST_F(BehaviourTest, IsAnAbstractComponentClass)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_Behaviour);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "Behaviour");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, CLASS_Component);
    EXPECT_TRUE(record->isAbstract);

    // A refused creation must return null and must not use up an instance id.
    const InstanceID counter = Object::GetInstanceIDCounter();
    EXPECT_EQ(Object::CreateByClassID(CLASS_Behaviour, 0, kMemBaseObject, CreateAndRegister), nullptr);
    EXPECT_EQ(Object::GetInstanceIDCounter(), counter);
    EXPECT_TRUE(Object::IsDerivedFrom(kTestBehaviourClassID, CLASS_Behaviour));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Behaviour, CLASS_Component));
    EXPECT_TRUE(BehaviourManagersExist());

    // Being enabled is not enough: a new behaviour stays out until its membership is evaluated.
    TestBehaviour* behaviour = MakeBehaviour("A");
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
}

TEST_F(BehaviourTest, WithoutGameObjectTheFlagIsStoredAndNothingJoins)
{
    TestBehaviour* behaviour = MakeBehaviour("A");
    behaviour->SetEnabled(false);
    ExpectMembership(*behaviour, {false, false, 0, 0});
    behaviour->SetEnabled(true);
    ExpectMembership(*behaviour, {true, false, 0, 0});
    // Evaluates membership again, but without a game object the result is still to stay out, so
    // neither counter moves.
    behaviour->PostLoad(8);
    ExpectMembership(*behaviour, {true, false, 0, 0});
    EXPECT_TRUE(RunUpdatePass().empty());
}

TEST_F(BehaviourTest, SetEnabledWithAnUnchangedValueTouchesNothing)
{
    // In the managers although nothing would keep it there: an unchanged flag must not re-evaluate.
    TestBehaviour* behaviour = Join("A");
    behaviour->SetEnabled(true);
    // A new evaluation would find no game object and take A out, giving {true, false, 1, 1}
    // instead.
    ExpectMembership(*behaviour, {true, true, 1, 0});

    TestBehaviour* disabled = MakeBehaviour("B");
    disabled->SetEnabled(false);
    // Asking for membership can't override the flag: a disabled behaviour stays out and
    // AddToManager is not called.
    disabled->UpdateEnabledState(true);
    disabled->SetEnabled(false);
    ExpectMembership(*disabled, {false, false, 0, 0});
}

TEST_F(BehaviourWithGameObjectTest, MembershipFollowsEnabledAndActive)
{
    enum Step
    {
        kEnable,
        kDisable,
        kActivate,
        kDeactivate,
    };
    struct Case
    {
        const char* label;
        bool startActive;
        std::vector<std::pair<Step, Membership>> steps; // membership right after attaching comes first
    };
    // Attaching to an active game object has already made the first add call, so the counts start
    // at 1 and 0.
    const Membership attachedActive{true, true, 1, 0};
    const Membership attachedInactive{true, false, 0, 0};
    // In the first case disabling gives one remove call (1, 1), and disabling again adds none.
    // Enabling gives 2, 1. Deactivating takes the behaviour out but leaves its flag set: {true,
    // false, 2, 2}. Activating then rejoins it from that flag: 3, 2. In the third case activating
    // changes nothing until the flag is set as well.
    const Case cases[] = {
        {"active game object",
         true,
         {{kEnable, attachedActive},
          {kDisable, {false, false, 1, 1}},
          {kDisable, {false, false, 1, 1}},
          {kEnable, {true, true, 2, 1}},
          {kDeactivate, {true, false, 2, 2}},
          {kActivate, {true, true, 3, 2}}}},
        {"inactive game object",
         false,
         {{kEnable, attachedInactive},
          {kDisable, {false, false, 0, 0}},
          {kEnable, {true, false, 0, 0}},
          {kActivate, {true, true, 1, 0}},
          {kActivate, {true, true, 1, 0}},
          {kDeactivate, {true, false, 1, 1}},
          {kDeactivate, {true, false, 1, 1}}}},
        {"disabled while inactive stays out when activated",
         false,
         {{kDisable, {false, false, 0, 0}},
          {kActivate, {false, false, 0, 0}},
          {kEnable, {true, true, 1, 0}},
          {kDisable, {false, false, 1, 1}},
          {kDeactivate, {false, false, 1, 1}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Halvo::GameObject* gameObject = MakeGameObject(c.startActive);
        TestBehaviour* behaviour = MakeAttached(gameObject, "A");
        ExpectMembership(*behaviour, c.startActive ? attachedActive : attachedInactive);
        int index = 0;
        for (const auto& step : c.steps)
        {
            // The steps have no labels, so a failure is located by its index.
            SCOPED_TRACE(index++);
            switch (step.first)
            {
            case kEnable:
                behaviour->SetEnabled(true);
                break;
            case kDisable:
                behaviour->SetEnabled(false);
                break;
            case kActivate:
                gameObject->Activate();
                break;
            case kDeactivate:
                gameObject->Deactivate(0);
                break;
            }
            ExpectMembership(*behaviour, step.second);
            // The flags and counts alone would not show a manager that still calls a behaviour
            // which has left, so a real pass is run too.
            EXPECT_EQ(RunUpdatePass(), step.second.added ? Calls{"A"} : Calls{});
        }
        // A behaviour left in the shared manager would add another "A" to the passes of the next
        // case.
        DestroyGameObjects();
    }
}

TEST_F(BehaviourWithGameObjectTest, ReactivatedBehavioursRejoinAtTheEndOfTheirOrder)
{
    Halvo::GameObject* first = MakeGameObject(true);
    Halvo::GameObject* second = MakeGameObject(true);
    MakeAttached(first, "A");
    MakeAttached(second, "B");
    MakeAttached(first, "C");
    // Joins last but is called first, because -1 precedes the default order 0.
    MakeAttached(second, "D", -1);
    EXPECT_EQ(RunUpdatePass(), (Calls{"D", "A", "B", "C"}));

    // Takes out both components of this game object, A and C, and leaves B and D where they are.
    first->Deactivate(0);
    EXPECT_EQ(RunUpdatePass(), (Calls{"D", "B"}));
    // A and C join again in the order they were attached, both behind B, which never left: D, B,
    // A, C.
    first->Activate();
    EXPECT_EQ(RunUpdatePass(), (Calls{"D", "B", "A", "C"}));
}

TEST_F(BehaviourWithGameObjectTest, DisabledByAnotherBeforeItsTurnIsNotCalled)
{
    Halvo::GameObject* gameObject = MakeGameObject(true);
    TestBehaviour* a = MakeAttached(gameObject, "A");
    TestBehaviour* b = MakeAttached(gameObject, "B");
    TestBehaviour* c = MakeAttached(gameObject, "C");
    // Also runs in the second pass, where B is already disabled and setting the same value does
    // nothing.
    a->onUpdate = [b](TestBehaviour&) { b->SetEnabled(false); };
    // C leaves during its own call, so it is still in the first journal and missing from the
    // second.
    c->onUpdate = [](TestBehaviour& self) { self.SetEnabled(false); };
    EXPECT_EQ(RunUpdatePass(), (Calls{"A", "C"}));
    EXPECT_EQ(RunUpdatePass(), (Calls{"A"}));
}

// One line per node: depth, name, type, byte size, meta flags (hex), index.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // With a 32-bit unsigned int, %x writes at most eight digits and the terminator, so 16 bytes
    // are enough.
    char flags[16];
    std::snprintf(flags, sizeof(flags), "%x", node.m_MetaFlag);
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + " " + node.m_Type + " " +
                  std::to_string(node.m_ByteSize) + " " + flags + " #" + std::to_string(node.m_Index));
    // Children follow their parent at once, so the lines come out in the same sequence as the
    // indices in the expected tree, 0 to 4.
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out);
}

TEST_F(BehaviourWithGameObjectTest, PersistentFormIsComponentThenEnabledByteAligned)
{
    Halvo::GameObject* gameObject = MakeGameObject(false);
    TestBehaviour* behaviour = MakeAttached(gameObject, "A");

    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    std::vector<std::string> lines;
    Flatten(tree, 0, lines);
    // The root's 9 bytes are the 8 of the reference, two SInt32 of 4 each, plus 1 for the flag.
    // Alignment padding is not part of this size, although the written data below is 12 bytes
    // long.
    const std::vector<std::string> expected = {
        "Base Behaviour 9 8000 #0",       "  m_GameObject PPtr<GameObject> 8 10041 #1",
        "    m_FileID SInt32 4 10041 #2", "    m_PathID SInt32 4 10041 #3",
        "  m_Enabled UInt8 1 4101 #4",
    };
    EXPECT_EQ(lines, expected);

    struct Case
    {
        bool enabled;
        uint8_t byte;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}})
    {
        SCOPED_TRACE(c.enabled);
        behaviour->SetEnabled(c.enabled);
        dynamic_array<uint8_t> data(kMemDynamicArray);
        ASSERT_TRUE(WriteObjectToVector(*behaviour, data));
        // Game object reference (instance id, 0), the flag, three bytes of alignment.
        ASSERT_EQ(data.size(), 12u);
        // Copied out with memcpy because a byte buffer must not be read through an int32_t
        // pointer.
        int32_t ids[2];
        std::memcpy(ids, data.data(), sizeof(ids));
        EXPECT_EQ(ids[0], gameObject->GetInstanceID());
        EXPECT_EQ(ids[1], 0);
        // The flag follows the two 4-byte ids, so it is at offset 8.
        EXPECT_EQ(data[8], c.byte);
        // The OR is 0 only if all three padding bytes are 0.
        EXPECT_EQ(data[9] | data[10] | data[11], 0);
    }

    // Reading changes the flag only; the following PostLoad brings membership in line.
    gameObject->Activate();
    // The loop above ended with the flag off; with the game object now active, setting it joins
    // the managers.
    behaviour->SetEnabled(true);
    ASSERT_TRUE(behaviour->IsAddedToManager());
    dynamic_array<uint8_t> data(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*behaviour, data));
    // Changes the flag and nothing else, so the reference read back still leads to the same game
    // object, as the last check confirms.
    data[8] = 0;
    ASSERT_TRUE(ReadObjectFromVector(*behaviour, data));
    EXPECT_FALSE(behaviour->GetEnabled());
    // The flag and the membership disagree at this point, which is why PostLoad has to follow a
    // read.
    EXPECT_TRUE(behaviour->IsAddedToManager());
    behaviour->PostLoad(1);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->GetGameObjectPtr(), gameObject);
}
} // namespace
