// One cut of the kitchen's slicing stage from scripts, against its slice's copy alone:
//   - the item's MeshStretcher.SetExtent a step shorter and one slice instantiated onto the pile, against
//     the same Instantiate (and placement) alone (goal: within 2x); both arms destroy the copy again.
//
//   bench_kitchen [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>

#include <mono/metadata/object.h>

#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace FirstPassBench;

void RunRounds(benchmark::State& state, const char* name)
{
    int rounds = 1;
    void* args[] = {&rounds};
    EngineScriptingBench::RunManagedLoop(state, Loop(name, 1), args, 1);
}

void BM_Cut(benchmark::State& state)
{
    RunRounds(state, "Cut");
}
BENCHMARK(BM_Cut)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAlone(benchmark::State& state)
{
    RunRounds(state, "InstantiateAlone");
}
BENCHMARK(BM_InstantiateAlone)->Unit(benchmark::kMicrosecond);

float Extent()
{
    MonoObject* result = Call("Extent");
    return result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
}
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "kitchen-bench", "KitchenBenchScripts.dll", "KitchenLoops"))
        return 1;
    if (MakeScript("MeshStretcher") == nullptr)
        return 1;
    InstallHost();
    const int vertices = CallInt("Prepare", std::vector<int>{});
    // One cut must shorten the item by its step.
    int one = 1;
    void* args[] = {&one};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Loop("Cut", 1), nullptr, args, &exception);
    const float extent = Extent();
    SetConsoleSink(nullptr, nullptr);
    if (vertices != 4 || exception != nullptr || extent < 0.949f || extent > 0.951f)
    {
        std::fprintf(stderr, "the item has %d vertices, the first cut left the extent %f\n", vertices, extent);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("A cut (SetExtent and one slice) against its Instantiate alone", "BM_Cut", "BM_InstantiateAlone", 2.0);
    benchmark::Shutdown();
    Stop();
    return 0;
}
