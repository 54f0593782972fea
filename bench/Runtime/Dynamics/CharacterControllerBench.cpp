// The character controller's Move through the component (three passes, sliding, hits, the transform)
// against one convex sweep of the same capsule by the same motion in the same world, in the same run. The
// controller walks to and fro along a wall, pressed into it, over a step in its path.

#include <benchmark/benchmark.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitBaselines.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/RatioReporter.h"

namespace
{
CharacterController* gController = nullptr;

void MakeBox(const Vector3f& position, const Vector3f& size)
{
    Halvo::GameObject* gameObject = CreateGameObject("Box", "Transform", "BoxCollider", nullptr);
    gameObject->GetTransformPtr()->SetPosition(position);
    static_cast<BoxCollider*>(gameObject->FindComponentOfExactClass(CLASS_BoxCollider))->SetSize(size);
}

void MakeWorld()
{
    RegisterClass_Object();
    RegisterClass_GameObject();
    RegisterClass_Transform();
    RegisterClass_BoxCollider();
    RegisterClass_CharacterController();
    RegisterClass_PhysicsManager();
    Object::InitializeAllClasses();
    GetMessageHandler().BuildMessageTable();
    Collider::InitializeClass();
    CharacterController::InitializeClass();
    BuildMessageHandlers();
    InitializePhysics();
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, manager);
    // The floor's top at 0, a wall along x at z = 1, and a step 0.2 high from x = 1 to 2.
    MakeBox(Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
    MakeBox(Vector3f(0, 2, 1.5f), Vector3f(40, 4, 1));
    MakeBox(Vector3f(1.5f, 0.1f, 0), Vector3f(1, 0.2f, 2));
    Halvo::GameObject* walker = CreateGameObject("Walker", "Transform", "CharacterController", nullptr);
    walker->GetTransformPtr()->SetPosition(Vector3f(0, 1.2f, 0.3f));
    gController = static_cast<CharacterController*>(walker->FindComponentOfExactClass(CLASS_CharacterController));
    gController->Move(Vector3f(0, -1, 0));
}

// Along x and into the wall, turning at the ends of [-1, 4].
Vector3f NextMotion()
{
    static float direction = 1.0f;
    const float x = gController->GetGameObjectPtr()->GetTransformPtr()->GetPosition().x;
    if (x > 4.0f)
        direction = -1.0f;
    else if (x < -1.0f)
        direction = 1.0f;
    return Vector3f(0.05f * direction, -0.05f, 0.05f);
}

void BM_ControllerMoveAlongWallWithStep(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gController->Move(NextMotion()));
}
BENCHMARK(BM_ControllerMoveAlongWallWithStep);

void BM_BulletConvexSweep(benchmark::State& state)
{
    const Vector3f motion(0.05f, -0.05f, 0.05f);
    for (auto _ : state)
        benchmark::DoNotOptimize(physkit::BaselineControllerSweep(*gController->GetKitController(), motion));
}
BENCHMARK(BM_BulletConvexSweep);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    MakeWorld();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Controller move along a wall with a step", "BM_ControllerMoveAlongWallWithStep",
                        "BM_BulletConvexSweep", 6.0);
    benchmark::Shutdown();
    return 0;
}
