// GameObject.GetComponent by type called from a script, 1,000 calls a loop, on a game object of ten
// components whose last one is the match: the managed-to-native transition, the binding and the lookup.
// The baseline is what any such call must pay: the same loop over an internal call of the same shape whose
// native answers at once (the transition), plus the engine's own lookup of the same component by class id,
// both measured in the same run. Goal: within 1.5x of that sum. The empty loop runs twice: when the call's
// cost above the empty loop is not above the gap between the two identical runs, the figure prints as an
// error, not as met; so does a loop whose calls did not all answer.
//
//   bench_get_component_script [benchmark options]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/ExportGenerated/TenComponentObject.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kCallsPerLoop = 1000;

Halvo::GameObject* gGameObject = nullptr;
MonoObject* gWrapper = nullptr;
MonoReflectionType* gType = nullptr;
MonoMethod* gGetComponents = nullptr;
MonoMethod* gGetEmpty = nullptr;
// Loops whose calls did not all answer, by arm.
bool gShortLoop = false;

MonoObject* EmptyGetComponent(ScriptingObjectWrapper*, MonoReflectionType*)
{
    return nullptr;
}

void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int count = kCallsPerLoop;
    void* args[] = {gWrapper, gType, &count};
    int answered = kCallsPerLoop;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
        if (exception != nullptr || result == nullptr)
        {
            state.SkipWithError("the loop raised");
            return;
        }
        answered = *static_cast<int*>(mono_object_unbox(result));
    }
    if (answered != kCallsPerLoop)
    {
        gShortLoop = true;
        state.SkipWithError("not every call answered");
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_GetComponentFromScript(benchmark::State& state)
{
    RunLoop(state, gGetComponents);
}
BENCHMARK(BM_GetComponentFromScript)->Unit(benchmark::kNanosecond);

void BM_EmptyCallFromScript(benchmark::State& state)
{
    RunLoop(state, gGetEmpty);
}
BENCHMARK(BM_EmptyCallFromScript)->Unit(benchmark::kNanosecond);

// The engine's lookup the binding stands for, as often as a loop calls it.
void BM_EngineFindComponentLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerLoop; ++i)
        {
            Halvo::Component* found = gGameObject->FindComponentDerivedFrom(CLASS_BoxCollider);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_EngineFindComponentLoop)->Unit(benchmark::kNanosecond);

void BM_EmptyCallFromScriptAgain(benchmark::State& state)
{
    RunLoop(state, gGetEmpty);
}
BENCHMARK(BM_EmptyCallFromScriptAgain)->Unit(benchmark::kNanosecond);

void PrintVerdict(const RatioReporter& reporter)
{
    const char* label = "GetComponent by type from a script";
    const double call = reporter.Time("BM_GetComponentFromScript");
    const double empty = reporter.Time("BM_EmptyCallFromScript");
    const double again = reporter.Time("BM_EmptyCallFromScriptAgain");
    const double lookup = reporter.Time("BM_EngineFindComponentLoop");
    if (!RatioReporter::CheckArms(label, "BM_GetComponentFromScript", call, "BM_EmptyCallFromScript", empty) ||
        !RatioReporter::CheckArms(label, "BM_GetComponentFromScript", call, "BM_EngineFindComponentLoop", lookup))
        return;
    if (gShortLoop)
    {
        std::printf("%-48s ERROR: a loop's calls did not all answer\n", label);
        return;
    }
    const double perCall = call / kCallsPerLoop;
    const double emptyPerCall = empty / kCallsPerLoop;
    const double lookupPerCall = lookup / kCallsPerLoop;
    const double added = perCall - emptyPerCall;
    const double noise = again > 0 ? std::fabs(again - empty) / kCallsPerLoop : -1.0;
    if (added <= 0 || (noise >= 0 && added <= noise))
    {
        std::printf("%-48s %6.2f ns per call, empty call %6.2f ns, noise %5.2f ns: ERROR: not above the noise\n",
                    label, perCall, emptyPerCall, noise);
        return;
    }
    const double ratio = perCall / (emptyPerCall + lookupPerCall);
    std::printf("%-48s %6.2f ns per call, empty call %6.2f ns + engine lookup %6.2f ns (noise %5.2f ns): "
                "%5.2fx (goal: at most 1.50x) %s\n",
                label, perCall, emptyPerCall, lookupPerCall, noise, ratio, ratio <= 1.5 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    // Registered as the engine registers its own natives that never wait: without the switch to the
    // runtime's safe state, which would cost the empty call more than GetComponent's transition.
    mono_dangerous_add_raw_internal_call("HalvoBench.ComponentLoops::INTERNAL_CALL_EmptyGetComponent",
                                         reinterpret_cast<const void*>(&EmptyGetComponent));
    const std::string project = EngineScriptingBench::MakeScriptsProject("component-bench", managed, HALVO_BENCH_SCRIPTS,
                                                                         "ComponentBenchScripts.dll");
    MonoClass* loops =
        EngineScriptingBench::LoadScriptsClass(project, "ComponentBenchScripts.dll", "ComponentLoops");
    if (loops == nullptr)
        return 1;
    gGetComponents = mono_class_get_method_from_name(loops, "GetComponents", 3);
    gGetEmpty = mono_class_get_method_from_name(loops, "GetEmpty", 3);

    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    gGameObject = TenComponentObject::Make();
    SetConsoleSink(nullptr, nullptr);
    MonoManager* manager = GetMonoManager();
    MonoClass* boxCollider = manager != nullptr ? mono_class_from_name(manager->GetEngineImage(), "HalvoEngine", "BoxCollider") : nullptr;
    gWrapper = reinterpret_cast<MonoObject*>(WrapObjectForScripts(gGameObject));
    if (boxCollider == nullptr || gWrapper == nullptr || gGetComponents == nullptr || gGetEmpty == nullptr ||
        gGameObject->GetComponentCount() != 10)
    {
        std::fprintf(stderr, "the engine assembly, the bench loops or the game object is missing\n");
        return 1;
    }
    gType = mono_type_get_object(mono_domain_get(), mono_class_get_type(boxCollider));
    const uint32_t typePin = mono_gchandle_new(reinterpret_cast<MonoObject*>(gType), true);
    const uint32_t wrapperPin = mono_gchandle_new(gWrapper, true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    PrintVerdict(reporter);
    mono_gchandle_free(wrapperPin);
    mono_gchandle_free(typePin);
    DestroyObjectChecked(gGameObject);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
