// One Update pass over 10,000 behaviours in five execution orders, against a plain loop of the same
// virtual calls over a vector. The ratio is printed last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "bench/RatioReporter.h"

namespace
{
// Times the manager's Update pass over enabled behaviours against a bare loop that calls the same
// virtual Update. CreateBehaviours registers the classes, creates and enables the objects and runs
// one untimed pass, so it must finish before the benchmarks start. gBehaviours holds the objects
// for the baseline loop and for their destruction at the end. Both sides increment gUpdates, which
// gives the calls an effect the compiler has to keep.
enum
{
    kBehaviourCount = 10000,
    kExecutionOrders = 5,
    kBenchBehaviourClassID = 200,
};

int gUpdates = 0;

// Counts its Update calls; joins only the Update manager.
class BenchBehaviour : public Behaviour
{
public:
    explicit BenchBehaviour(MemoryLabel label) : Behaviour(label), updateNode(this) {}
    int GetClassID() const override { return kBenchBehaviourClassID; }
    static int GetClassIDStatic() { return kBenchBehaviourClassID; }
    void Update() override { ++gUpdates; }
    // Passes the execution order at the moment of joining, so a later change to the field alone
    // does not reach the manager.
    void AddToManager() override { GetBehaviourManager().AddBehaviour(updateNode, executionOrder); }
    void RemoveFromManager() override { updateNode.RemoveFromList(); }

    int executionOrder = 0;
    BehaviourListNode updateNode;
};

void RegisterClass_BenchBehaviour()
{
    // The parent class has to be registered before a class that names it. The check avoids
    // registering it twice when its own callback has already run.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(kBenchBehaviourClassID, CLASS_Behaviour, "BenchBehaviour", sizeof(BenchBehaviour),
                          &ProduceObject<BenchBehaviour>, false);
}

std::vector<BenchBehaviour*> gBehaviours;

void CreateBehaviours()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass,
                                   nullptr, &Behaviour::CleanupClass);
    Object::RegisterClassCallbacks(kBenchBehaviourClassID, &RegisterClass_BenchBehaviour, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(
            Object::CreateByClassID(kBenchBehaviourClassID, 0, kMemBaseObject, CreateAndRegister));
        // Set before enabling, because AddToManager reads it. The orders run from -2 to 2 with
        // 2,000 behaviours each: i = 7 gives 7 % 5 - 2 = 0.
        behaviour->executionOrder = i % kExecutionOrders - 2;
        behaviour->UpdateEnabledState(true);
        gBehaviours.push_back(behaviour);
    }
    // The first pass moves the joined behaviours out of the pending lists.
    GetBehaviourManager().Update();
}

void BM_UpdatePassOver10000Behaviours(benchmark::State& state)
{
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(gUpdates);
}
BENCHMARK(BM_UpdatePassOver10000Behaviours);

// The baseline: the same virtual calls over a vector already in execution order.
void BM_PlainVirtualCallLoop(benchmark::State& state)
{
    std::vector<Behaviour*> ordered;
    // One sweep per order keeps creation order within each group, so the first group takes
    // behaviours 0, 5, 10 and so on. The list is built before timing starts.
    for (int order = -2; order < kExecutionOrders - 2; ++order)
        for (BenchBehaviour* behaviour : gBehaviours)
            if (behaviour->executionOrder == order)
                ordered.push_back(behaviour);
    for (auto _ : state)
    {
        // Calls through the base pointer, so that the baseline also pays for virtual dispatch.
        for (Behaviour* behaviour : ordered)
            behaviour->Update();
        // Stops the compiler from folding the counter's increments over several passes into one.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(gUpdates);
}
BENCHMARK(BM_PlainVirtualCallLoop);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    CreateBehaviours();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Update pass over 10000 behaviours", "BM_UpdatePassOver10000Behaviours",
                        "BM_PlainVirtualCallLoop");
    benchmark::Shutdown();
    // The behaviours must go before CleanupAllClasses, while their classes and the manager they
    // joined are still in place.
    for (BenchBehaviour* behaviour : gBehaviours)
        DestroySingleObject(behaviour);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
