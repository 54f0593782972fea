// The case host with the physics world: colliders, character controllers and the physics manager over the
// kit, for the controller cases.

#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
// Runs one managed fixture class with physics available, adding its own steps around the base
// host's set-up and tear-down.
class ManagedControllerCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        // The physics classes are registered before the base set-up runs, ahead of the
        // InitializeClass calls and the manager's creation below.
        RegisterTestClasses({{CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_CharacterController, &RegisterClass_CharacterController},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        CharacterController::InitializeClass();
        BuildMessageHandlers();
        InitializePhysics();
        MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
    }

    void TearDown() override
    {
        // Reverse of the set-up: the base host comes down while physics is still initialized, and
        // physics is cleaned up last.
        ManagedCaseHost::TearDown();
        CleanupPhysics();
    }
};
} // namespace

TEST_F(ManagedControllerCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
