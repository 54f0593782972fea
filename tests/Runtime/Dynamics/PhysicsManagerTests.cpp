/*
 * Checks the physics manager's own state and its place in the manager table, with no colliders or
 * bodies involved. The fixture registers two classes, and the tests make the managers they need
 * and destroy them at the end. The hook test puts both managers in their slots, because the
 * pre-render step takes its frame delta from the time manager. The remaining tests work on shared
 * state outside a manager: the collider random generator and the table of accepted field renames.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Utilities/Rand.h"
#include "core-math/Vector3.h"
#include "tests/ManagerTest.h"

class Ray;

namespace
{
class PhysicsManagerTest : public ManagerTest
{
protected:
    PhysicsManagerTest()
        : ManagerTest({{CLASS_PhysicsManager, &RegisterClass_PhysicsManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }
};

TEST_F(PhysicsManagerTest, SmoothedDeltaTakesTheFirstValueThenAveragesSlowly)
{
    PhysicsManager* physics = MakeManager<PhysicsManager>(CLASS_PhysicsManager);
    ASSERT_NE(physics, nullptr);
    EXPECT_FALSE(physics->HasSmoothedFrameDelta());
    physics->SmoothFrameDelta(0.5f);
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), 0.5f);
    physics->SmoothFrameDelta(1.5f);
    // The first delta replaces the missing average outright; a later one weighs one percent, so
    // 0.5 and then 1.5 give 0.495 + 0.015 = 0.51.
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), 0.5f * 0.99f + 1.5f * 0.01f);
    // Starting from the manager's own value and repeating its formula in float lets the rounding
    // build up alike on both sides. After 100 steps about 0.37 of the gap to 0.02 is still left,
    // so the average ends near 0.2.
    float expected = physics->GetSmoothedFrameDelta();
    for (int i = 0; i < 100; ++i)
    {
        physics->SmoothFrameDelta(0.02f);
        expected = expected * 0.99f + 0.02f * 0.01f;
    }
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), expected);
    DestroySingleObject(physics);
}

TEST_F(PhysicsManagerTest, HooksReachTheirStepsThroughTheManagerSlot)
{
    PhysicsManager* physics =
        MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
    TimeManager* time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    ASSERT_NE(time, nullptr);
    ASSERT_EQ(GetPhysicsManagerPtr(), physics);

    // The recorder has to exist before the first hook runs; Stop hands back the names in call
    // order.
    ServiceCallRecorder calls;
    // The hooks are called through the base class pointer taken from the slot, not through
    // physics, so the test covers the same route an engine caller would take.
    GameManager* manager = GetGameManager(ManagerTable::kPhysicsManager);
    manager->RefreshScene();
    manager->WriteBodyPosesToTransforms();
    manager->SimulateFixedStep();
    manager->InterpolateBodies();
    manager->PreRenderUpdate();
    manager->RecreateScene();
    // No ray type exists yet; the stand-in never looks at the ray.
    alignas(16) unsigned char rayStorage[64] = {};
    const Ray& ray = *reinterpret_cast<const Ray*>(rayStorage);
    const bool hit = manager->RaycastAny(ray, std::numeric_limits<float>::max(), -1);
    const std::vector<std::string> called = calls.Stop();

    EXPECT_FALSE(hit);
    EXPECT_EQ(called, (std::vector<std::string>{
                          "PhysicsManager::RefreshScene", "PhysicsManager::WriteBodyPosesToTransforms",
                          "PhysicsManager::SimulateFixedStep", "PhysicsManager::InterpolateBodies",
                          "PhysicsManager::PreRenderUpdate", "PhysicsManager::RecreateScene",
                          "PhysicsManager::RaycastAny"}));
    // The pre-render update took the time manager's frame delta as its first value.
    EXPECT_TRUE(physics->HasSmoothedFrameDelta());
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), time->GetDeltaTime());

    DestroySingleObject(physics);
    DestroySingleObject(time);
    // Nothing clears the slot by hand here, so destroying the manager must have emptied it.
    EXPECT_EQ(GetPhysicsManagerPtr(), nullptr);
}

TEST_F(PhysicsManagerTest, ColliderGeneratorIsReseededWithOne)
{
    Rand& random = GetColliderRandomGenerator();
    // A separate generator seeded with 1 supplies the reference value, so no literal is needed.
    const uint32_t first = Rand(1).Get();
    // These draws move the shared generator off its starting state; without them a reset that did
    // nothing could pass.
    random.Get();
    random.Get();
    ResetColliderRandomGenerator();
    EXPECT_EQ(random.x, 1u);
    EXPECT_EQ(random.Get(), first);
}
// The manager has no bounce threshold field yet; the old name is accepted from registration on.
TEST_F(PhysicsManagerTest, RegistersTheOldBounceThresholdName)
{
    // The conversion runs one way, from the old spelling to the new one; the swapped pair must be
    // refused.
    EXPECT_TRUE(IsAllowedNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"));
    EXPECT_FALSE(IsAllowedNameConversion("PhysicsManager", "m_BounceThreshold", "m_BounceTreshold"));
}
} // namespace
