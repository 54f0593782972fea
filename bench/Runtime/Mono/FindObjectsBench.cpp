// FindAllObjectsOfType over 10,000 live objects (textures, wrapped once before the run) against sorting
// the same instance ids as the object registry hands them out. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kObjectCount = 10000;
MonoReflectionType* gType = nullptr;
dynamic_array<InstanceID> gIds(kMemScriptManagerTemp);
size_t gFound = 0;


// Collections of the young and the old generation per call, so the arms show what the collector does.
void CountCollections(benchmark::State& state, int minorBefore, int majorBefore)
{
    const int major = mono_gc_max_generation();
    state.counters["minor_gc"] = benchmark::Counter(static_cast<double>(mono_gc_collection_count(0) - minorBefore),
                                                    benchmark::Counter::kAvgIterations);
    state.counters["major_gc"] = benchmark::Counter(
        static_cast<double>(mono_gc_collection_count(major) - majorBefore), benchmark::Counter::kAvgIterations);
}

void BM_FindAllObjectsOfType(benchmark::State& state)
{
    const int minor = mono_gc_collection_count(0);
    const int major = mono_gc_collection_count(mono_gc_max_generation());
    for (auto _ : state)
    {
        MonoArray* found = FindAllObjectsOfType(gType);
        benchmark::DoNotOptimize(found);
        gFound = found != nullptr ? mono_array_length(found) : 0;
    }
    CountCollections(state, minor, major);
}
BENCHMARK(BM_FindAllObjectsOfType);

// Only the answer's managed array of the found count, filled from a native run of the wrappers: the part
// of the find the collector decides, shown beside the ratio.
void BM_ManagedArrayOnly(benchmark::State& state)
{
    MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(gType));
    dynamic_array<ScriptingObjectWrapper*> wrappers(kMemScriptManagerTemp);
    for (InstanceID id : gIds)
        wrappers.push_back(WrapObjectForScripts(Object::FindLoadedObjectByID(id)));
    const int minor = mono_gc_collection_count(0);
    const int major = mono_gc_collection_count(mono_gc_max_generation());
    for (auto _ : state)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), klass, wrappers.size());
        mono_gc_wbarrier_arrayref_copy(mono_array_addr_with_size(array, sizeof(MonoObject*), 0), wrappers.data(),
                                       static_cast<int>(wrappers.size()));
        benchmark::DoNotOptimize(array);
    }
    CountCollections(state, minor, major);
}
BENCHMARK(BM_ManagedArrayOnly);

// A fresh array of the same length left empty: what the collector asks for the array alone, before any
// reference is stored in it.
void BM_EmptyManagedArray(benchmark::State& state)
{
    MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(gType));
    const int minor = mono_gc_collection_count(0);
    const int major = mono_gc_collection_count(mono_gc_max_generation());
    for (auto _ : state)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), klass, gIds.size());
        benchmark::DoNotOptimize(array);
    }
    CountCollections(state, minor, major);
}
BENCHMARK(BM_EmptyManagedArray);

// The same ids in the same order, copied and sorted.
void BM_SortSameIds(benchmark::State& state)
{
    std::vector<InstanceID> ids;
    ids.reserve(gIds.size());
    for (auto _ : state)
    {
        ids.assign(gIds.begin(), gIds.end());
        std::sort(ids.begin(), ids.end());
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_SortSameIds);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    MonoManager* manager = EngineScriptingBench::Start(HALVO_SAMPLE_DATA_FOLDER);
    if (manager == nullptr)
        return 1;
    SetConsoleSink(nullptr, nullptr);
    MonoClass* texture = mono_class_from_name(manager->GetEngineImage(), "HalvoEngine", "Texture");
    if (texture == nullptr)
    {
        std::fprintf(stderr, "the engine assembly has no Texture class\n");
        return 1;
    }
    gType = mono_type_get_object(mono_domain_get(), mono_class_get_type(texture));
    mono_gchandle_new(reinterpret_cast<MonoObject*>(gType), true);
    for (int i = 0; i < kObjectCount; ++i)
        WrapObjectForScripts(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    Object::FindAllDerivedObjectIDs(CLASS_Texture, &gIds, false);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%-48s %zu of %zu\n", "Objects found", gFound, static_cast<size_t>(gIds.size()));
    reporter.PrintRatio("FindAllObjectsOfType, 10,000 objects", "BM_FindAllObjectsOfType", "BM_SortSameIds", 2.0);
    reporter.PrintRatio("its managed array of 10,000 alone", "BM_ManagedArrayOnly", "BM_SortSameIds");
    reporter.PrintRatio("the same array left empty", "BM_EmptyManagedArray", "BM_SortSameIds");
    CleanupMono();
    return 0;
}
