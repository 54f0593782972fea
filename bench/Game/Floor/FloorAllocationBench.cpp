// Bytes the scripts' thread allocates per steady frame of the floor, in the headless player over the game
// folder, counted by one drive past the title over 1,000 frames each: six customers (three waiting, three
// seated, every chair taken) and three dirty plates standing idle; a dirty plate held and moved; the view
// dragged by the scroller. No floor script logs a frame, so the goal is 0 bytes in every frame. The empty
// scene's frames, counted by the same drive in the same run, hold what the player and the drive allocate
// themselves (the goal there is 0 too, and it is printed beside).
//
//   bench_floor_allocations [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

Run gRun({"HalvoBench.FloorAllocationDrive", "floor-allocations", 7000, nullptr, "the floor's allocation run"});

struct Phase
{
    const char* title;
    const char* line;
};

const Phase kPhases[] = {
    {"The floor idle, 6 customers and 3 dirty plates", "FloorIdleBytes"},
    {"A dirty plate dragged", "FloorPlateDragBytes"},
    {"The view dragged by the scroller", "FloorScrollerDragBytes"},
    {"The empty scene (the player's and drive's own)", "EmptySceneBytes"},
};

void BM_FloorFrameBytes(benchmark::State& state)
{
    CountFrameBytes(state, PassedSeries(gRun, kPhases[state.range(0)].line));
}
BENCHMARK(BM_FloorFrameBytes)->DenseRange(0, 3)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool all = true;
    for (const Phase& phase : kPhases)
    {
        const std::vector<double>* frames = PassedSeries(gRun, phase.line);
        if (frames == nullptr)
        {
            all = false;
            continue;
        }
        double total = 0;
        int allocating = 0;
        for (double bytes : *frames)
        {
            total += bytes;
            allocating += bytes != 0 ? 1 : 0;
        }
        std::printf("%-50s %8.1f bytes a frame over %zu frames (%d allocated, at most %.0f) (goal: 0) %s\n", phase.title,
                    total / static_cast<double>(frames->size()), frames->size(), allocating, Worst(*frames),
                    Verdict(total == 0));
    }
    benchmark::Shutdown();
    return all ? 0 : 1;
}
