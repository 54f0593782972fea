// Whole frames of the stir-and-serve game in the headless player (llvmpipe, two rasterizer threads as the
// GL tests pin), played by the stir-and-serve drive from a tapped customer to the serving scene:
//   - the frames of the rubbing tool moved over the scrub target (contacts, spots, sparkles), their mean
//     against the 60 Hz budget (goal: at most half of 16,667 us);
//   - the bytes allocated per stirring frame over 1,000 of them, printed with the share of the stirring's
//     own log line (written every frame, text and number), measured alone in the same run.
//
//   bench_stirserve_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

// One player run with the timing drive; what it prints is kept for the benchmark and the report.
Run gRun({"HalvoBench.StirServeFrameDrive", "stirserve-frame", 5000, nullptr,
          "the stir-and-serve player run"});

void BM_StirServeScrubbingFrame(benchmark::State& state)
{
    TimeFrames(state, gRun, "StirServeRubMicros");
}
BENCHMARK(BM_StirServeScrubbingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Bytes per stirring frame and per log line (each printed as a count and its total).
void PrintAllocations(const Run& run)
{
    const std::vector<double>& stirBytes = run.Series("StirServeStirBytes");
    const std::vector<double>& angleBytes = run.Series("StirServeAngleLineBytes");
    if (stirBytes.size() != 2 || angleBytes.size() != 2 || !(stirBytes[0] > 0) || !(angleBytes[0] > 0))
        return;
    const double perFrame = stirBytes[1] / stirBytes[0];
    const double perLine = angleBytes[1] / angleBytes[0];
    std::printf("%-48s %8.1f bytes over %.0f frames\n", "Allocated per stirring frame", perFrame,
                stirBytes[0]);
    std::printf("%-48s %8.1f bytes (%.0f%% of the frame's)\n", "  of which its angle log line", perLine,
                perFrame > 0 ? 100.0 * perLine / perFrame : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The stir-and-serve game's scrubbing frame",
               reporter.WallTime("BM_StirServeScrubbingFrame/iterations:1/manual_time"));
    PrintAllocations(gRun);
    benchmark::Shutdown();
    return gRun.passed && !gRun.Series("StirServeRubMicros").empty() &&
                   gRun.Series("StirServeStirBytes").size() == 2
               ? 0
               : 1;
}
