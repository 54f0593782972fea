// GameObject.GetComponent by type through its native, on a game object of ten components whose last one
// is the match, against the engine's own lookup of the same component by class id. Goal: within 1.5x.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/ExportGenerated/TenComponentObject.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Calls the managed component lookup straight through its native function pointer and times it
// beside the engine's own search of the same object. main starts the scripting runtime, builds the
// object, resolves the native and fills the globals, which both benchmarks then read, so all of
// that has to be done before the benchmarks run. The binding benchmark also leaves a verdict in
// gSameComponent, which main prints ahead of the ratio.
typedef MonoObject* (*GetComponentNative)(ScriptingObjectWrapper* self, MonoReflectionType* type);

Halvo::GameObject* gGameObject = nullptr;
ScriptingObjectWrapper* gWrapper = nullptr;
MonoReflectionType* gType = nullptr;
GetComponentNative gGetComponent = nullptr;
// Starts false, so the report says NO when the binding benchmark did not run at all, not only when
// the components differ.
bool gSameComponent = false;


// The native exactly as a script's call reaches it, with a connected wrapper.
void BM_GetComponentThroughBinding(benchmark::State& state)
{
    MonoObject* found = nullptr;
    for (auto _ : state)
    {
        found = gGetComponent(gWrapper, gType);
        benchmark::DoNotOptimize(found);
    }
    // Compared after the timed loop, so the check adds nothing to the measurement. It looks at the
    // result of the last iteration, and each further run of the benchmark overwrites the flag.
    gSameComponent = WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(found)) ==
                     gGameObject->FindComponentDerivedFrom(CLASS_BoxCollider);
}
BENCHMARK(BM_GetComponentThroughBinding);

void BM_EngineFindComponentDerivedFrom(benchmark::State& state)
{
    for (auto _ : state)
    {
        Halvo::Component* found = gGameObject->FindComponentDerivedFrom(CLASS_BoxCollider);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_EngineFindComponentDerivedFrom);

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    MonoManager* manager = EngineScriptingBench::Start(HALVO_SAMPLE_DATA_FOLDER);
    if (manager == nullptr)
        return 1;

    gGameObject = TenComponentObject::Make();
    SetConsoleSink(nullptr, nullptr);
    MonoClass* boxCollider = mono_class_from_name(manager->GetEngineImage(), "HalvoEngine", "BoxCollider");
    gGetComponent = EngineScriptingBench::FindInternalCall<GetComponentNative>("HalvoEngine.GameObject::GetComponent");
    gWrapper = WrapObjectForScripts(gGameObject);
    // Must come before mono_class_get_type uses boxCollider. The count stands in for the errors
    // that Make drops: the Transform plus nine produced components gives ten, and fewer means that
    // one was not added.
    if (boxCollider == nullptr || gGetComponent == nullptr ||
        gWrapper == nullptr || gGameObject->GetComponentCount() != 10)
    {
        std::fprintf(stderr, "the engine assembly, the native or the game object is missing\n");
        return 1;
    }
    gType = mono_type_get_object(mono_domain_get(), mono_class_get_type(boxCollider));
    // The pinned handle keeps the reflection object alive and at a fixed address while only a
    // native global refers to it. It is held until the process ends.
    mono_gchandle_new(reinterpret_cast<MonoObject*>(gType), true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%-48s %s\n", "The binding found the engine's component", gSameComponent ? "yes" : "NO");
    reporter.PrintRatio("GetComponent by type, 10 components", "BM_GetComponentThroughBinding",
                        "BM_EngineFindComponentDerivedFrom", 1.5);
    CleanupMono();
    return 0;
}
