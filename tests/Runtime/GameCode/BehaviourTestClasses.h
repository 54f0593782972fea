#pragma once
// A concrete behaviour for the behaviour and manager tests: it joins the phase managers picked by its
// phase mask, records every phase call in a shared journal and can run an action inside its Update.
// EnsureBehaviourTestClasses builds the class registry once per process, as start-up does.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"

enum
{
    kTestBehaviourClassID = 200,
};

class TestBehaviour : public Behaviour
{
public:
    enum Phase
    {
        kUpdatePhase = 1 << 0,
        kFixedPhase = 1 << 1,
        kLatePhase = 1 << 2,
        kSecondUpdatePhase = 1 << 3,
    };

    explicit TestBehaviour(MemoryLabel label);

    int GetClassID() const override { return kTestBehaviourClassID; }
    static int GetClassIDStatic() { return kTestBehaviourClassID; }

    // Journal entries: the name for Update, name + "/fixed" and name + "/late" for the other phases.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string name;
    int executionOrder = 0;
    unsigned phases = kUpdatePhase;
    std::vector<std::string>* journal = nullptr;
    // Runs after the Update journal entry; it may clear itself or destroy the behaviour.
    std::function<void(TestBehaviour&)> onUpdate;

    int addCalls = 0;
    int removeCalls = 0;
    // IsAddedToManager as the last membership call saw it.
    bool addedFlagSeenByLastCall = false;

    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
    BehaviourListNode lateNode;
    BehaviourListNode secondUpdateNode;
};

void EnsureBehaviourTestClasses();

// Runs the registry and the class initialisers (which create the phase managers) once, and checks that a
// test leaves no object behind.
class BehaviourTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered behaviour without game object, in no manager yet.
    TestBehaviour* MakeBehaviour(const std::string& name, int executionOrder = 0,
                                 unsigned phases = TestBehaviour::kUpdatePhase);
    // Creates a behaviour and puts it into its managers (as an active game object would).
    TestBehaviour* Join(const std::string& name, int executionOrder = 0,
                        unsigned phases = TestBehaviour::kUpdatePhase);
    // Runs one BehaviourManager pass and answers (and clears) what it called.
    std::vector<std::string> RunUpdatePass();

    std::vector<std::string> m_Journal;

private:
    size_t m_LiveAtStart = 0;
    std::vector<InstanceID> m_Made;
};
