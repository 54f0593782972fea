/*
 * Implements the behaviour used by the tests and the fixture that creates it, joins it and checks
 * for leaks. Join creates an object through the class registry and calls UpdateEnabledState(true),
 * from which AddToManager links one node for each phase bit; a manager's pass then calls the phase
 * method, which writes to the fixture's journal. The fixture remembers instance ids rather than
 * pointers, so a test may destroy its behaviours whenever it likes.
 */
#include "tests/Runtime/GameCode/BehaviourTestClasses.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "tests/ClassRegistration.h"

namespace
{
void RegisterClass_TestBehaviour()
{
    // The base record must exist before a class can be registered as derived from it.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(kTestBehaviourClassID, CLASS_Behaviour, "TestBehaviour", sizeof(TestBehaviour),
                          &ProduceObject<TestBehaviour>, false);
}
} // namespace

// Each node gets this behaviour as its target; a manager refuses a node that has none.
TestBehaviour::TestBehaviour(MemoryLabel label)
    : Behaviour(label), updateNode(this), fixedNode(this), lateNode(this), secondUpdateNode(this)
{
}

void TestBehaviour::Update()
{
    if (journal != nullptr)
        journal->push_back(name);
    // A copy: the action may clear onUpdate or destroy this behaviour.
    const std::function<void(TestBehaviour&)> action = onUpdate;
    if (action)
        action(*this);
}

void TestBehaviour::FixedUpdate()
{
    if (journal != nullptr)
        journal->push_back(name + "/fixed");
}

void TestBehaviour::LateUpdate()
{
    if (journal != nullptr)
        journal->push_back(name + "/late");
}

void TestBehaviour::AddToManager()
{
    ++addCalls;
    // Kept so that tests can check that the flag changes before this call, not after it.
    addedFlagSeenByLastCall = IsAddedToManager();
    // Each phase has its own node because a node can be in one list at a time; the order is the
    // same in all of them.
    if (phases & kUpdatePhase)
        GetBehaviourManager().AddBehaviour(updateNode, executionOrder);
    if (phases & kFixedPhase)
        GetFixedBehaviourManager().AddBehaviour(fixedNode, executionOrder);
    if (phases & kLatePhase)
        GetLateBehaviourManager().AddBehaviour(lateNode, executionOrder);
    if (phases & kSecondUpdatePhase)
        GetUpdateManager().AddBehaviour(secondUpdateNode, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++removeCalls;
    addedFlagSeenByLastCall = IsAddedToManager();
    // Ignores the phase mask, so a mask changed after joining leaves no node behind.
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
    lateNode.RemoveFromList();
    secondUpdateNode.RemoveFromList();
}

void EnsureBehaviourTestClasses()
{
    // Base classes come before the classes derived from them.
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_GameObject, &RegisterClass_GameObject},
                         {CLASS_Component, &RegisterClass_Component},
                         {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                          &Behaviour::CleanupClass},
                         {kTestBehaviourClassID, &RegisterClass_TestBehaviour}},
                        ClassStage::kInitialized);
}

void BehaviourTest::SetUp()
{
    EnsureBehaviourTestClasses();
    // Counted after the registry is built, so that objects made by class initialisers are not
    // taken for leaks.
    m_LiveAtStart = Object::GetLoadedObjectCount();
}

void BehaviourTest::TearDown()
{
    // Looked up by id because the test may have destroyed the behaviour already, which would leave
    // a stored pointer dangling.
    for (InstanceID id : m_Made)
        DestroySingleObject(Object::FindLoadedObjectByID(id));
    m_Made.clear();
    EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
}

TestBehaviour* BehaviourTest::MakeBehaviour(const std::string& name, int executionOrder, unsigned phases)
{
    TestBehaviour* behaviour = static_cast<TestBehaviour*>(
        Object::CreateByClassID(kTestBehaviourClassID, 0, kMemBaseObject, CreateAndRegister));
    // ASSERT_NE can't be used here, as it needs a function that returns void.
    EXPECT_NE(behaviour, nullptr);
    behaviour->name = name;
    behaviour->executionOrder = executionOrder;
    behaviour->phases = phases;
    behaviour->journal = &m_Journal;
    m_Made.push_back(behaviour->GetInstanceID());
    return behaviour;
}

TestBehaviour* BehaviourTest::Join(const std::string& name, int executionOrder, unsigned phases)
{
    TestBehaviour* behaviour = MakeBehaviour(name, executionOrder, phases);
    behaviour->UpdateEnabledState(true);
    return behaviour;
}

std::vector<std::string> BehaviourTest::RunUpdatePass()
{
    // Drops entries written by passes that were run outside this method.
    m_Journal.clear();
    GetBehaviourManager().Update();
    std::vector<std::string> called;
    // Swapping hands the entries over and leaves the journal empty for the next pass.
    called.swap(m_Journal);
    return called;
}
