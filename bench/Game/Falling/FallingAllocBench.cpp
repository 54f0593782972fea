// Bytes the scripts' thread allocates per steady frame of the falling items game (items lying still, an
// item carried) and of the placement game (waiting for the cloth, the cake or an item carried), in the
// headless player played by their drives. No script of either game logs each frame, so the goal is 0 bytes.
// Each benchmark's counters hold the mean and the largest frame; the lines after the table say whether
// the goal is met. The player's own frame (the drive, the kept objects) is part of every frame measured: the
// empty scene's frames give it, and the goal is a game frame's median at the empty scene's. The frame-rate
// display's text, rewritten every half second, makes the peaks.
//
//   bench_falling_alloc [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

// One player run per drive; its printed lines are kept by title.
Run gFalling({"HalvoBench.FallingAllocDrive", "falling-alloc", 1600});
Run gPlacement({"HalvoBench.PlacementAllocDrive", "placement-alloc", 2400});
Run gEmpty({"HalvoBench.EmptyAllocDrive", "empty-alloc", 800});

struct Share
{
    const char* title;
    Run* run;
    const char* line;
};

const Share kShares[] = {
    {"The falling items lying still", &gFalling, "FallingRestBytes"},
    {"A falling item carried", &gFalling, "FallingCarryBytes"},
    {"The placement game waiting for the cloth", &gPlacement, "PlacementWaitBytes"},
    {"A placement piece or item carried", &gPlacement, "PlacementCarryBytes"},
    {"The empty scene (the player's own frame)", &gEmpty, "EmptyBytes"},
};

const std::vector<double>* FramesOf(const Share& share)
{
    return PassedSeries(*share.run, share.line);
}

void BM_SteadyFrameBytes(benchmark::State& state)
{
    CountFrameBytes(state, FramesOf(kShares[state.range(0)]));
}
BENCHMARK(BM_SteadyFrameBytes)->DenseRange(0, 4)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool all = true;
    // The empty scene's usual frame, which the games' frames carry too.
    double floor = 0;
    if (const std::vector<double>* empty = FramesOf(kShares[4]))
        floor = Median(*empty);
    for (const Share& share : kShares)
    {
        const std::vector<double>* frames = FramesOf(share);
        if (frames == nullptr)
        {
            all = false;
            continue;
        }
        const double mean = Mean(*frames);
        const double most = Worst(*frames);
        const double median = Median(*frames);
        std::printf(
            "%-44s %8.1f bytes a frame (median %.0f, at most %.0f) over %zu frames; median above the empty "
            "scene's %.0f: %.0f (goal: 0) %s\n",
            share.title, mean, median, most, frames->size(), floor, median - floor,
            Verdict(median - floor <= 0));
    }
    benchmark::Shutdown();
    return all ? 0 : 1;
}
