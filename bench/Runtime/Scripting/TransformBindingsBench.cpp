// Transform.position read and written from a script, 1,000 calls a loop, against the same loop over
// internal calls of the same shape whose natives do nothing: the difference per call is what the binding
// adds (the wrapper conversion of a connected wrapper and the transform's own work; goal: under 20 ns).
// The empty loops run twice: the gap between the two identical runs is the noise printed beside each
// difference, and a difference that is not above it (or is negative) prints as an error, not as met.
//
//   bench_transform_bindings [benchmark options]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kCallsPerLoop = 1000;

MonoObject* gTransform = nullptr;
MonoMethod* gGetPositions = nullptr;
MonoMethod* gGetEmpty = nullptr;
MonoMethod* gSetPositions = nullptr;
MonoMethod* gSetEmpty = nullptr;

void EmptyGet(ScriptingObjectWrapper*, Vector3f*) {}
void EmptySet(ScriptingObjectWrapper*, const Vector3f*) {}


void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int count = kCallsPerLoop;
    void* args[] = {gTransform, &count};
    EngineScriptingBench::RunManagedLoop(state, method, args, kCallsPerLoop);
}

void BM_PositionGet(benchmark::State& state)
{
    RunLoop(state, gGetPositions);
}
BENCHMARK(BM_PositionGet)->Unit(benchmark::kNanosecond);

void BM_EmptyGet(benchmark::State& state)
{
    RunLoop(state, gGetEmpty);
}
BENCHMARK(BM_EmptyGet)->Unit(benchmark::kNanosecond);

void BM_PositionSet(benchmark::State& state)
{
    RunLoop(state, gSetPositions);
}
BENCHMARK(BM_PositionSet)->Unit(benchmark::kNanosecond);

void BM_EmptySet(benchmark::State& state)
{
    RunLoop(state, gSetEmpty);
}
BENCHMARK(BM_EmptySet)->Unit(benchmark::kNanosecond);

void BM_EmptyGetAgain(benchmark::State& state)
{
    RunLoop(state, gGetEmpty);
}
BENCHMARK(BM_EmptyGetAgain)->Unit(benchmark::kNanosecond);

void BM_EmptySetAgain(benchmark::State& state)
{
    RunLoop(state, gSetEmpty);
}
BENCHMARK(BM_EmptySetAgain)->Unit(benchmark::kNanosecond);

void PrintDifference(const RatioReporter& reporter, const char* label, const char* measured, const char* baseline,
                     const char* baselineAgain)
{
    const double a = reporter.Time(measured);
    const double b = reporter.Time(baseline);
    const double again = reporter.Time(baselineAgain);
    if (!RatioReporter::CheckArms(label, measured, a, baseline, b))
        return;
    const double perCall = a / kCallsPerLoop, emptyPerCall = b / kCallsPerLoop;
    const double added = perCall - emptyPerCall;
    const double noise = again > 0 ? std::fabs(again - b) / kCallsPerLoop : -1.0;
    char noiseText[64];
    if (noise < 0)
        std::snprintf(noiseText, sizeof(noiseText), "noise not measured");
    else
        std::snprintf(noiseText, sizeof(noiseText), "noise %5.2f ns", noise);
    if (added <= 0 || (noise >= 0 && added <= noise))
    {
        std::printf("%-32s %7.2f ns per call, empty call %7.2f ns, added %6.2f ns, %s: ERROR: not above the "
                    "noise\n",
                    label, perCall, emptyPerCall, added, noiseText);
        return;
    }
    std::printf("%-32s %7.2f ns per call, empty call %7.2f ns, added %6.2f ns, %s (goal: under 20 ns) %s\n",
                label, perCall, emptyPerCall, added, noiseText, added < 20.0 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!InitializeMono({managed}, managed))
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    // Registered as the engine registers Transform's natives: without the switch to the runtime's safe
    // state, else the empty call pays a transition the measured one does not.
    mono_dangerous_add_raw_internal_call("HalvoBench.TransformLoops::INTERNAL_CALL_EmptyGet",
                                         reinterpret_cast<const void*>(&EmptyGet));
    mono_dangerous_add_raw_internal_call("HalvoBench.TransformLoops::INTERNAL_CALL_EmptySet",
                                         reinterpret_cast<const void*>(&EmptySet));

    const std::string project =
        EngineScriptingBench::MakeScriptsProject("transform-bench", managed, HALVO_BENCH_SCRIPTS, "TransformBenchScripts.dll");

    MonoClass* loops = EngineScriptingBench::LoadScriptsClass(project, "TransformBenchScripts.dll", "TransformLoops");
    if (loops == nullptr)
        return 1;
    gGetPositions = mono_class_get_method_from_name(loops, "GetPositions", 2);
    gGetEmpty = mono_class_get_method_from_name(loops, "GetEmpty", 2);
    gSetPositions = mono_class_get_method_from_name(loops, "SetPositions", 2);
    gSetEmpty = mono_class_get_method_from_name(loops, "SetEmpty", 2);

    // A root transform, its wrapper connected as scripts meet it.
    Halvo::GameObject* gameObject = CreateGameObject("Moved", "Transform", nullptr);
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
    gTransform = transform != nullptr ? reinterpret_cast<MonoObject*>(WrapObjectForScripts(transform)) : nullptr;
    if (gTransform == nullptr || gGetPositions == nullptr || gGetEmpty == nullptr || gSetPositions == nullptr ||
        gSetEmpty == nullptr)
    {
        std::fprintf(stderr, "no connected transform wrapper or bench loop\n");
        return 1;
    }
    const uint32_t pin = mono_gchandle_new(gTransform, true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintDifference(reporter, "Transform.position get", "BM_PositionGet", "BM_EmptyGet", "BM_EmptyGetAgain");
    PrintDifference(reporter, "Transform.position set", "BM_PositionSet", "BM_EmptySet", "BM_EmptySetAgain");
    benchmark::Shutdown();
    mono_gchandle_free(pin);
    DestroyObjectChecked(gameObject);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
