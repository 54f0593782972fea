// The case host with the physics world: the kit started, the physics manager in its slot, colliders and
// rigid bodies registered, and HalvoCases.PhysicsHost::Step to run fixed steps from a case.

#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
// Global because the internal call is a plain function with no fixture to ask; set in SetUp and
// null again after TearDown.
PhysicsManager* gPhysics = nullptr;

void StepPhysics(int steps)
{
    // Step(3) runs three fixed steps before control returns to the script; zero, a negative count
    // or a missing manager runs none.
    for (int i = 0; i < steps && gPhysics != nullptr; ++i)
        gPhysics->SimulateFixedStep();
}

class ManagedPhysicsCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_PhysicMaterial, &RegisterClass_PhysicMaterial},
                             {CLASS_Rigidbody, &RegisterClass_Rigidbody},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it is checked
        // again here before the world is used.
        if (HasFatalFailure())
            return;
        GetMessageHandler().BuildMessageTable();
        // Collider and Rigidbody were registered above without an initialiser, so theirs are
        // called by hand, between building the message table and building the handlers.
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        BuildMessageHandlers();
        InitializePhysics();
        gPhysics = MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        ASSERT_NE(gPhysics, nullptr);
        // Internal calls last for the whole process, so one registration serves later fixtures
        // too: StepPhysics reads the current manager through gPhysics.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.PhysicsHost::Step", reinterpret_cast<void*>(&StepPhysics));
        }
    }

    void TearDown() override
    {
        // The base goes down first, while the physics kit is still running.
        ManagedCaseHost::TearDown();
        gPhysics = nullptr;
        CleanupPhysics();
    }
};
} // namespace

TEST_F(ManagedPhysicsCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
