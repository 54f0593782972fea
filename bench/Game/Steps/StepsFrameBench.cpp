// Whole frames of the step scene in the headless player (llvmpipe, two rasterizer threads as the GL tests
// pin): the delivering step's frames with two rings of 55 frozen pieces around the bowls and the poured ring
// settled in the pot, played by the step drive from a tapped customer to the serving scene, and the frames of
// a gravity drop game of 20 falling pieces put into the scene. Each benchmark's time is the mean of its
// frames; goal: each within half the 60 Hz budget (16,667 us). The step drive's run also counts the bytes
// each frame allocates, in the assembly's crank frames, the bowls' crank frames and the painting drag frames,
// beside the empty scene's frame of the same run (the player's own) and the painter's own share of each
// frame (its log line; its block reads fill arrays it keeps); goal: nothing more.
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
Run gDrop({"HalvoBench.StepsDropFrameDrive", "steps-drop-frame", 6000, nullptr, "the StepsDropFrameDrive player run"});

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

// A frame's bytes, then what they hold beyond the empty scene's frame of the same run (the player's own), and
// of that the painter's own share: its log line of every frame. The goal is on the rest; the frames that hold
// any of it are counted, with their largest, to tell a one-off (a wrapper made on an object's first use from
// a script, a spawned object) from a steady cost.
void PrintBytes(const char* title, const std::vector<double>& bytes, const std::vector<double>& log,
                const std::vector<double>& empty)
{
    if (bytes.empty())
        return;
    const double base = Mean(empty);
    std::vector<double> rest;
    for (size_t i = 0; i < bytes.size(); ++i)
        rest.push_back(bytes[i] - base - (i < log.size() ? log[i] : 0.0));
    const double left = rest.empty() ? -1.0 : Mean(rest);
    std::printf("%-40s %7.1f bytes a frame (median %.0f) over %zu frames, %7.1f beyond the empty scene's %.1f", title,
                Mean(bytes), Median(bytes), bytes.size(), Mean(bytes) - base, base);
    if (!log.empty())
        std::printf("; the painter's log line %.1f", Mean(log));
    size_t holding = 0;
    for (double value : rest)
        holding += value != 0.0 ? 1 : 0;
    std::printf("; the rest %.1f a frame (median %.0f, in %zu frames, at most %.0f) (goal: 0) %s\n", left, Median(rest),
                holding, Worst(rest), left == 0.0 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("Step scene, delivering with 110 frozen ring pieces", reporter.WallTime("BM_StepsDeliverFrame/iterations:1/manual_time"), 56);
    PrintShare("Gravity drop game, 20 falling pieces", reporter.WallTime("BM_StepsGravityDropFrame/iterations:1/manual_time"), 56);
    // The painter runs from the scene's start, so the assembly's crank frames carry its share too.
    PrintBytes("Allocated by an assembly crank frame", gSteps.Series("StepsCrankBytes"), gSteps.Series("StepsCrankLogBytes"),
               gSteps.Series("StepsEmptyBytes"));
    PrintBytes("Allocated by a bowls' crank frame", gSteps.Series("StepsBowlCrankBytes"), {}, gSteps.Series("StepsEmptyBytes"));
    PrintBytes("Allocated by a painting drag frame", gSteps.Series("StepsPaintBytes"), gSteps.Series("StepsPaintLogBytes"),
               gSteps.Series("StepsEmptyBytes"));
    if (!gSteps.Series("StepsPaintLogLineBytes").empty())
        std::printf("The painter's log line of a zero tilt alone: %.0f bytes\n", gSteps.Series("StepsPaintLogLineBytes").front());
    benchmark::Shutdown();
    return gSteps.passed && gDrop.passed && !gSteps.Series("StepsDeliverMicros").empty() && !gDrop.Series("StepsDropMicros").empty() ? 0 : 1;
}
