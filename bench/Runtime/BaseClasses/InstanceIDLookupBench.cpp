// Instance-id lookups among 100,000 live objects against a bare dense_hash_map and std::unordered_map
// holding the same ids; the ratios are printed last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "bench/RatioReporter.h"

namespace
{
enum
{
    kObjectCount = 100000,
};

std::vector<Object*> gObjects;
// Ids in a fixed shuffled order so that probes do not walk memory in insertion order.
std::vector<InstanceID> gProbeOrder;

void CreateObjects()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    for (int i = 0; i < kObjectCount; ++i)
        gObjects.push_back(
            Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister));
    uint32_t state = 12345;
    for (int i = 0; i < kObjectCount; ++i)
    {
        state = state * 1664525u + 1013904223u;
        gProbeOrder.push_back(gObjects[state % kObjectCount]->GetInstanceID());
    }
}

void BM_ObjectFindLoadedObjectByID(benchmark::State& state)
{
    size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::FindLoadedObjectByID(gProbeOrder[index]));
        if (++index == gProbeOrder.size())
            index = 0;
    }
}
BENCHMARK(BM_ObjectFindLoadedObjectByID);

void BM_BareDenseHashMap(benchmark::State& state)
{
    // The same table type as the engine's map, used directly: no null checks, no reserved-key guard.
    // Built on the heap like the engine's (a stack copy trips a false uninitialized warning in sparsehash).
    InstanceIDMap* map = HALVO_NEW(InstanceIDMap, kMemSTL)(Object::kInstanceIDMapBuckets / 2 - 1);
    map->set_empty_key(-1);
    map->set_deleted_key(-2);
    for (Object* object : gObjects)
        (*map)[object->GetInstanceID()] = object;
    size_t index = 0;
    for (auto _ : state)
    {
        auto it = map->find(gProbeOrder[index]);
        benchmark::DoNotOptimize(it != map->end() ? it->second : nullptr);
        if (++index == gProbeOrder.size())
            index = 0;
    }
    HALVO_DELETE(map, kMemSTL);
}
BENCHMARK(BM_BareDenseHashMap);

void BM_StdUnorderedMap(benchmark::State& state)
{
    std::unordered_map<int32_t, Object*> map;
    map.reserve(kObjectCount);
    for (Object* object : gObjects)
        map[object->GetInstanceID()] = object;
    size_t index = 0;
    for (auto _ : state)
    {
        auto it = map.find(gProbeOrder[index]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        if (++index == gProbeOrder.size())
            index = 0;
    }
}
BENCHMARK(BM_StdUnorderedMap);

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    CreateObjects();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Object id lookup", "BM_ObjectFindLoadedObjectByID", "BM_BareDenseHashMap");
    reporter.PrintRatio("Object id lookup", "BM_ObjectFindLoadedObjectByID", "BM_StdUnorderedMap");
    reporter.PrintRatio("Bare dense_hash_map", "BM_BareDenseHashMap", "BM_StdUnorderedMap");
    benchmark::Shutdown();
    for (Object* object : gObjects)
        DestroySingleObject(object);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
