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

class Ray;

namespace
{
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_PhysicsManager, &RegisterClass_PhysicsManager, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_TimeManager, &RegisterClass_TimeManager, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
}

template <class T> T* Make(int classID)
{
    EnsureClasses();
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

std::vector<std::string> gCalls;

void Record(const char* name)
{
    gCalls.push_back(name);
}

TEST(PhysicsManagerTest, SmoothedDeltaTakesTheFirstValueThenAveragesSlowly)
{
    PhysicsManager* physics = Make<PhysicsManager>(CLASS_PhysicsManager);
    EXPECT_FALSE(physics->HasSmoothedFrameDelta());
    physics->PreRenderUpdate(0.5f);
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), 0.5f);
    physics->PreRenderUpdate(1.5f);
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), 0.5f * 0.99f + 1.5f * 0.01f);
    float expected = physics->GetSmoothedFrameDelta();
    for (int i = 0; i < 100; ++i)
    {
        physics->PreRenderUpdate(0.02f);
        expected = expected * 0.99f + 0.02f * 0.01f;
    }
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), expected);
    DestroySingleObject(physics);
}

TEST(PhysicsManagerTest, HooksReachTheirStepsThroughTheManagerSlot)
{
    PhysicsManager* physics = Make<PhysicsManager>(CLASS_PhysicsManager);
    TimeManager* time = Make<TimeManager>(CLASS_TimeManager);
    SetManagerInTable(ManagerTable::kPhysicsManager, physics);
    SetManagerInTable(ManagerTable::kTimeManager, time);
    ASSERT_EQ(GetPhysicsManagerPtr(), physics);

    gCalls.clear();
    SetServiceCallObserver(&Record);
    GameManager* manager = GetGameManager(ManagerTable::kPhysicsManager);
    manager->TimeScaleZeroUpdate();
    manager->BeginFixedSteps();
    manager->FixedStep();
    manager->EndFixedSteps();
    manager->BeforeRendering();
    manager->LevelObjectsDestroyed();
    // No ray type exists yet; the stand-in never looks at the ray.
    alignas(16) unsigned char rayStorage[64] = {};
    const Ray& ray = *reinterpret_cast<const Ray*>(rayStorage);
    const bool hit = manager->RaycastAny(ray, std::numeric_limits<float>::max(), -1);
    SetServiceCallObserver(nullptr);

    EXPECT_FALSE(hit);
    EXPECT_EQ(gCalls, (std::vector<std::string>{
                          "PhysicsManager::RefreshScene", "PhysicsManager::WriteBodyPosesToTransforms",
                          "PhysicsManager::SimulateFixedStep", "PhysicsManager::InterpolateBodies",
                          "PhysicsManager::PreRenderUpdate", "PhysicsManager::RecreateScene",
                          "PhysicsManager::RaycastAny"}));
    // The pre-render update took the time manager's frame delta as its first value.
    EXPECT_TRUE(physics->HasSmoothedFrameDelta());
    EXPECT_FLOAT_EQ(physics->GetSmoothedFrameDelta(), time->GetDeltaTime());

    DestroySingleObject(physics);
    DestroySingleObject(time);
    EXPECT_EQ(GetPhysicsManagerPtr(), nullptr);
}

TEST(PhysicsManagerTest, ColliderGeneratorIsReseededWithOne)
{
    Rand& random = GetColliderRandomGenerator();
    const uint32_t first = Rand(1).Get();
    random.Get();
    random.Get();
    ResetColliderRandomGenerator();
    EXPECT_EQ(random.x, 1u);
    EXPECT_EQ(random.Get(), first);
}
// The manager has no bounce threshold field yet; the old name is accepted from registration on.
TEST(PhysicsManagerTest, RegistersTheOldBounceThresholdName)
{
    EnsureClasses();
    EXPECT_TRUE(IsAllowedNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"));
    EXPECT_FALSE(IsAllowedNameConversion("PhysicsManager", "m_BounceThreshold", "m_BounceTreshold"));
}
} // namespace
