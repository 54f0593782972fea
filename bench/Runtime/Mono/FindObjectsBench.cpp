// FindAllObjectsOfType over 10,000 live objects (textures, wrapped once before the run) against sorting
// the same instance ids as the object registry hands them out. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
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


void BM_FindAllObjectsOfType(benchmark::State& state)
{
    for (auto _ : state)
    {
        MonoArray* found = FindAllObjectsOfType(gType);
        benchmark::DoNotOptimize(found);
        gFound = found != nullptr ? mono_array_length(found) : 0;
    }
}
BENCHMARK(BM_FindAllObjectsOfType);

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
    CleanupMono();
    return 0;
}
