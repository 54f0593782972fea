// A collection sprite switching between two four-vertex frames of one size and layout (the cheap path:
// positions and texture coordinates in place) against the plain loop that writes the same scaled positions
// and texture coordinates into a mesh (goal: within 1.2x); the cheap path between frames of two sizes,
// which also writes the bounds, against the plain loop with the bounds, and the full switch between
// sprites of two layouts against the plain loop (ratios printed).
//
//   bench_collection_sprites [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace FirstPassBench;

constexpr int kSwitches = 1000;

void RunSwitches(benchmark::State& state, const char* loop)
{
    for (auto _ : state)
    {
        if (CallInt(loop, kSwitches) < 0)
        {
            state.SkipWithError("the loop threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

void BM_CheapSwitch(benchmark::State& state)
{
    RunSwitches(state, "Cheap");
}
BENCHMARK(BM_CheapSwitch)->Unit(benchmark::kMicrosecond);

void BM_ResizedSwitch(benchmark::State& state)
{
    RunSwitches(state, "Resized");
}
BENCHMARK(BM_ResizedSwitch)->Unit(benchmark::kMicrosecond);

void BM_FullSwitch(benchmark::State& state)
{
    RunSwitches(state, "Full");
}
BENCHMARK(BM_FullSwitch)->Unit(benchmark::kMicrosecond);

void BM_PlainAssignments(benchmark::State& state)
{
    RunSwitches(state, "Plain");
}
BENCHMARK(BM_PlainAssignments)->Unit(benchmark::kMicrosecond);

void BM_PlainWithBounds(benchmark::State& state)
{
    RunSwitches(state, "PlainWithBounds");
}
BENCHMARK(BM_PlainWithBounds)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "collection-bench", "CollectionSpriteBenchScripts.dll", "CollectionSpriteLoops"))
        return 1;
    if (MakeScript("SpriteSheet2D") == nullptr || MakeScript("MeshSprite2D") == nullptr)
    {
        std::fprintf(stderr, "the collection sprite bench scripts did not load\n");
        return 1;
    }
    InstallHost();
    MonoObject* built = Call("SetUp");
    if (built == nullptr || *static_cast<int*>(mono_object_unbox(built)) != 16)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the bench sprites were not built\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("cheap-path sprite switch", "BM_CheapSwitch", "BM_PlainAssignments", 1.2);
    reporter.PrintRatio("full-path sprite switch", "BM_FullSwitch", "BM_PlainAssignments", 0.0);
    reporter.PrintRatio("cheap-path switch, frames of two sizes", "BM_ResizedSwitch", "BM_PlainWithBounds",
                        0.0);
    reporter.PrintRatio("cheap-path switch, frames of two sizes", "BM_ResizedSwitch", "BM_PlainAssignments",
                        0.0);
    benchmark::Shutdown();
    Stop();
    return 0;
}
