// The dip's stretch of a skewer's cover, MeshStretcher.SetExtent on its quad from scripts, against assigning
// the same vertices and texture coordinates to a mesh directly (goal: within 1.5x).
//
//   bench_chocolate_stretch [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace FirstPassBench;

// Looks the step up once, outside the timed loop, so an iteration costs one mono_runtime_invoke
// plus the step itself. Both benchmarks go through here, so that invoke overhead sits in both
// sides of the ratio.
void RunStep(benchmark::State& state, const char* step)
{
    MonoMethod* method = Loop(step);
    if (method == nullptr)
    {
        state.SkipWithError("no such step");
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        // A managed exception comes back through the out parameter, not as a C++ one; after
        // SkipWithError the loop must be left at once.
        if (exception != nullptr)
        {
            state.SkipWithError("the step threw");
            return;
        }
    }
}

void BM_CoverSetExtent(benchmark::State& state)
{
    RunStep(state, "Stretch");
}
BENCHMARK(BM_CoverSetExtent);

void BM_CoverAssignVerticesAndUVs(benchmark::State& state)
{
    RunStep(state, "Assign");
}
BENCHMARK(BM_CoverAssignVerticesAndUVs);
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "chocolate-stretch-bench", "ChocolateStretchBenchScripts.dll", "StretchLoops"))
        return 1;
    // Needs the first-pass image that Start loads; MakeScript itself reports a missing class on
    // stderr.
    if (MakeScript("MeshStretcher") == nullptr)
        return 1;
    InstallHost();
    MonoObject* made = Call("SetUp");
    // Call gives null when SetUp raised, so the null test must come before the unboxing; any
    // answer but 4 also ends the run.
    if (made == nullptr || *static_cast<int*>(mono_object_unbox(made)) != 4)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the cover did not build\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    // The names must match the registered benchmarks exactly, as the reporter finds their times by
    // name.
    reporter.PrintRatio("the dip's SetExtent of the cover", "BM_CoverSetExtent", "BM_CoverAssignVerticesAndUVs", 1.5);
    benchmark::Shutdown();
    Stop();
    return 0;
}
