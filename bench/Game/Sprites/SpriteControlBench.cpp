// One tick of the sprite animation timer over 1,000 playing sprite controls, each advancing one frame and
// writing that frame's rectangle into its own mesh, against a plain loop that copies the same frames'
// rectangles into 1,000 UV arrays and hands each to its mesh (goal: within 3x).
//
//   bench_sprite_controls [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
const int kControls = 1000;

using namespace FirstPassBench;

void BM_ControlTick(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, Loop("ControlTick"), nullptr, kControls);
}
BENCHMARK(BM_ControlTick)->Unit(benchmark::kMicrosecond);

void BM_PlainUVTick(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, Loop("PlainTick"), nullptr, kControls);
}
BENCHMARK(BM_PlainUVTick)->Unit(benchmark::kMicrosecond);

// Every control moves on by exactly one frame a tick.
bool TicksAdvanceOneFrame()
{
    const int before = CallInt("ShownFrame", 0);
    const int last = CallInt("ShownFrame", kControls - 1);
    if (before < 0 || last < 0 || !CallVoid("ControlTick"))
        return false;
    return CallInt("ShownFrame", 0) == (before + 1) % 12 && CallInt("ShownFrame", kControls - 1) == (last + 1) % 12;
}
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "sprite-control-bench", "SpriteControlBenchScripts.dll", "SpriteControlLoops"))
        return 1;
    if (MakeScript("CompositeSpriteControl") == nullptr || MakeScript("SpriteAnimationTimer") == nullptr)
    {
        std::fprintf(stderr, "the sprite control bench scripts did not load\n");
        return 1;
    }
    InstallHost();
    // Controls join the timer only while the application plays.
    SetIsWorldPlaying(true);
    const int listed = CallInt("MakeControls", kControls);
    const int plain = CallInt("MakePlain", kControls);
    SetConsoleSink(nullptr, nullptr);
    if (listed != kControls || plain != kControls || !TicksAdvanceOneFrame())
    {
        std::fprintf(stderr, "%d controls listed, %d plain meshes, or a tick did not move each by one frame\n", listed,
                     plain);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Timer tick, 1,000 controls a frame each", "BM_ControlTick", "BM_PlainUVTick", 3.0);
    benchmark::Shutdown();
    SetIsWorldPlaying(false);
    Stop();
    return 0;
}
