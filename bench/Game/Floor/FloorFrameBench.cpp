// Whole frames of the floor in the headless player (llvmpipe, two rasterizer threads as the GL tests pin):
// six customers, three waiting and three seated, and three dirty plates, from one frame's scripts to the
// next. Each iteration starts a fresh player on the game's Data folder with the frame drive, which times 300
// frames after a warm-up and prints them; the iteration's time is their mean. The same run with every
// behaviour but the drive switched off is the baseline. Goals: the frame within half the 60 Hz budget
// (16,667 us), and within 1.2x of the frame without the floor's scripts.
//
//   bench_floor_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

bool gFailed = false;

// The mean frame of one fresh player run, in microseconds; negative when the run did not print its frames.
double RunPlayer(bool scripts, int run)
{
    const std::string folder = std::string("floor-frame-") + (scripts ? "on-" : "off-") + std::to_string(run);
    Run played({"HalvoBench.FloorFrameDrive", folder.c_str(), 800,
                scripts ? nullptr : "HALVO_FLOOR_FRAME_SCRIPTS=off",
                scripts ? "the floor player run" : "the baseline player run"});
    Play(played);
    const std::vector<double>& frames = played.Series("FloorFrameMicros");
    if (played.status != 0 || !played.passed || frames.empty())
    {
        if (played.status == 0 && played.passed)
            std::fprintf(stderr, "the %s player run timed no frames\n", scripts ? "floor" : "baseline");
        return -1;
    }
    return Mean(frames);
}

void RunFrames(benchmark::State& state, bool scripts)
{
    int run = 0;
    for (auto _ : state)
    {
        const double micros = RunPlayer(scripts, run++);
        if (micros < 0)
        {
            gFailed = true;
            state.SkipWithError("the player run did not time its frames");
            return;
        }
        state.SetIterationTime(micros * 1e-6);
    }
}

void BM_FloorFrame(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_FloorFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_FloorFrameWithoutScripts(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_FloorFrameWithoutScripts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* floor = "BM_FloorFrame/iterations:1/manual_time";
    PrintShare("The floor's frame, 6 customers", reporter.WallTime(floor));
    reporter.PrintWallRatio("The floor's frame against no scripts", floor,
                            "BM_FloorFrameWithoutScripts/iterations:1/manual_time", 1.2);
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
