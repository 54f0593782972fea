// Whole frames of the step scene in the headless player (llvmpipe, two rasterizer threads as the GL tests
// pin): the delivering step's frames with two rings of 55 frozen pieces around the bowls and the poured ring
// settled in the pot, played by the step drive from a tapped customer to the serving scene, and the frames of
// a gravity drop game of 20 falling pieces put into the scene. Each benchmark's time is the mean of its
// frames; goal: each within half the 60 Hz budget (16,667 us). The step drive's run also counts the bytes
// each frame allocates: the assembly's crank frames and the bowls' crank frames (goal: 0) and the painting
// drag frames, whose bytes are the painter's own log line of every frame (printed as its share).
//
//   bench_steps_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

Run gSteps({"HalvoBench.StepsFrameDrive", "steps-frame", 6000, nullptr, "the StepsFrameDrive player run"});
Run gDrop({"HalvoBench.StepsDropFrameDrive", "steps-drop-frame", 6000, nullptr,
           "the StepsDropFrameDrive player run"});

void BM_StepsDeliverFrame(benchmark::State& state)
{
    TimeFrames(state, gSteps, "StepsDeliverMicros");
}
BENCHMARK(BM_StepsDeliverFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StepsGravityDropFrame(benchmark::State& state)
{
    TimeFrames(state, gDrop, "StepsDropMicros");
}
BENCHMARK(BM_StepsGravityDropFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// A frame's bytes beside the painter's own log line, which every frame of a running painter writes.
void PrintBytes(const char* title, const std::vector<double>& bytes, double logLine)
{
    if (bytes.empty())
        return;
    const double mean = Mean(bytes);
    const double median = Median(bytes);
    std::printf("%-56s %8.1f bytes a frame (median %.0f) over %zu frames (goal: 0) %s", title, mean, median,
                bytes.size(), Verdict(mean == 0.0));
    if (logLine > 0 && median > 0)
        std::printf("; the painter's log line %.0f bytes, %.0f%% of the median", logLine,
                    100.0 * logLine / median);
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("Step scene, delivering with 110 frozen ring pieces",
               reporter.WallTime("BM_StepsDeliverFrame/iterations:1/manual_time"), 56);
    PrintShare("Gravity drop game, 20 falling pieces",
               reporter.WallTime("BM_StepsGravityDropFrame/iterations:1/manual_time"), 56);
    const std::vector<double>& logLine = gSteps.Series("StepsPaintLogLineBytes");
    const double line = logLine.empty() ? 0.0 : logLine.front();
    // The painter runs from the scene's start, so the assembly's crank frames carry its log line too.
    PrintBytes("Allocated by an assembly crank frame", gSteps.Series("StepsCrankBytes"), line);
    PrintBytes("Allocated by a bowls' crank frame", gSteps.Series("StepsBowlCrankBytes"), 0.0);
    PrintBytes("Allocated by a painting drag frame", gSteps.Series("StepsPaintBytes"), line);
    benchmark::Shutdown();
    return gSteps.passed && gDrop.passed && !gSteps.Series("StepsDeliverMicros").empty() &&
                   !gDrop.Series("StepsDropMicros").empty()
               ? 0
               : 1;
}
