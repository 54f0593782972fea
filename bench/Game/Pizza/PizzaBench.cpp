// The pizza's spreading tool from scripts: its nearness test of a new blob against the 150 blobs already
// down (the test a dragged frame makes at every long enough step) against a plain loop of Vector3.Distance
// over the same points in an array (goal: within 2x). Both are asked a point near none, so both walk all.
//
//   bench_pizza [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
MonoClass* gLoops = nullptr;
// Queries per managed call (PizzaLoops.Queries): the call's own cost is spread over them.
constexpr int kQueries = 1000;

MonoMethod* Loop(const char* name, int parameters)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

int IntCall(const char* name)
{
    ScriptingGCUnsafeScope managed;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, 0), nullptr, nullptr, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

void RunRounds(benchmark::State& state, const char* name)
{
    int rounds = 1;
    void* args[] = {&rounds};
    ScriptingGCUnsafeScope managed;
    EngineScriptingBench::RunManagedLoop(state, Loop(name, 1), args, kQueries);
}

void BM_IsNearExistingBlob150(benchmark::State& state)
{
    RunRounds(state, "NearBlob");
}
BENCHMARK(BM_IsNearExistingBlob150)->Unit(benchmark::kMicrosecond);

void BM_RawDistanceLoop150(benchmark::State& state)
{
    RunRounds(state, "RawDistance");
}
BENCHMARK(BM_RawDistanceLoop150)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    FirstPassBench::StartOptions options;
    options.gameScripts = true;
    options.benchScriptAssets = false;
    if (!FirstPassBench::Start(&argc, argv, "pizza-bench", "PizzaBenchScripts.dll", "PizzaLoops", options))
        return 1;
    gLoops = FirstPassBench::gLoops;
    const int blobs = IntCall("PrepareBlobs");
    SetConsoleSink(nullptr, nullptr);
    if (blobs != 150)
    {
        std::fprintf(stderr, "the tool holds %d blob points, not 150\n", blobs);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("IsNearExistingBlob over 150 blobs", "BM_IsNearExistingBlob150", "BM_RawDistanceLoop150", 2.0);
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
