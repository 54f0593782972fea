// The case host with the physics world: colliders, character controllers and the physics manager over the
// kit, for the controller cases.

#include <cstdio>
#include <cstdlib>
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
class ManagedControllerCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_CharacterController, &RegisterClass_CharacterController},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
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
        ManagedCaseHost::TearDown();
        CleanupPhysics();
    }
};

std::string ControllerCaseClass()
{
    const char* value = std::getenv("HALVO_CASE_CLASS");
    return value != nullptr ? value : "";
}
} // namespace

TEST_F(ManagedControllerCaseHost, RunFixtureClass)
{
    const std::string className = ControllerCaseClass();
    ASSERT_FALSE(m_FixturePath.empty() || className.empty())
        << "name the fixture with HALVO_CASE_ASSEMBLY (its path) and HALVO_CASE_CLASS (a class in it)";
    std::string report;
    const int failed = RunFixtureClass(className, &report);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    EXPECT_EQ(0, failed) << className << " has failing cases (above)";
}
