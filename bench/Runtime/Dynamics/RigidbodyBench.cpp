// A rigid body's AddForce through the component (the script call's native path: argument check, kinematic
// test, the kit's force mode and wake-up) against applyCentralForce on the same btRigidBody, same run.

#include <benchmark/benchmark.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitBaselines.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "bench/RatioReporter.h"

namespace
{
// Brings up just enough of the engine to hold one live rigid body, then times two ways of pushing
// it. The entry point builds the body first, and both loops reach it through the shared pointer:
// one calls the component, the other the kit actor fetched from that component. The ratio is
// printed from the times the reporter gathered.
Rigidbody* gBody = nullptr;

void MakeBody()
{
    RegisterClass_Object();
    RegisterClass_PhysicsManager();
    RegisterClass_Rigidbody();
    Object::InitializeAllClasses();
    InitializePhysics();
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, manager);
    gBody = static_cast<Rigidbody*>(Object::CreateByClassID(CLASS_Rigidbody, 0, kMemBaseObject, CreateAndRegister));
    // A body made by class id goes through Reset and then PostLoad, and only after both does the
    // entry point ask it for its kit actor.
    gBody->Reset();
    gBody->PostLoad(0);
}

void BM_RigidbodyAddForce(benchmark::State& state)
{
    const Vector3f force(1e-3f, 2e-3f, 0.0f);
    for (auto _ : state)
    {
        gBody->AddForce(force, 0);
        // Makes the compiler treat memory as changed, so the writes of one call cannot be merged
        // with the next; the other loop has the same barrier.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RigidbodyAddForce);

void BM_BulletApplyCentralForce(benchmark::State& state)
{
    const Vector3f force(1e-3f, 2e-3f, 0.0f);
    physkit::Actor& actor = *gBody->GetKitActor();
    for (auto _ : state)
    {
        physkit::BaselineApplyCentralForce(actor, force);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BulletApplyCentralForce);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    MakeBody();
    // The baseline dereferences this pointer without a test, so a null actor has to end the run
    // here.
    if (gBody->GetKitActor() == nullptr)
        return 1;
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Rigidbody::AddForce", "BM_RigidbodyAddForce", "BM_BulletApplyCentralForce", 1.5);
    benchmark::Shutdown();
    return 0;
}
