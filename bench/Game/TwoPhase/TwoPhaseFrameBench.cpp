// Steady frames of the two-phase game in the headless player (llvmpipe, two rasterizer threads as the GL
// tests pin), played by its drive from a tapped customer to the serving scene: phase one standing idle, the
// processing running with its looping sound, and the full scatter tool dragged on over the plate. One
// player run counts them all; each benchmark's time is their mean frame, its counter the bytes the frame
// allocated (GC.GetAllocatedBytesForCurrentThread between two marks, the drive's own update included).
// Goal: 0 bytes a frame in each, and each frame within half the 60 Hz budget (16,667 us).
//
//   bench_two_phase_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

const char* const kLines[] = {"TwoPhaseIdle", "TwoPhaseProcessing", "TwoPhaseFullTool", "EmptySceneBaseline"};
const int kStates = 4;
const int kBaseline = 3;

struct Frames
{
    std::vector<double> bytes;
    std::vector<double> micros;
};

Run gRun({"HalvoBench.TwoPhaseFrameDrive", "two-phase-frame", 3000, nullptr, "the two-phase player run"});
Frames gStates[kStates];

// "bytes/micros" pairs.
void Parse(const std::string& text, Frames& into)
{
    std::istringstream pairs(text);
    std::string pair;
    while (pairs >> pair)
    {
        const size_t slash = pair.find('/');
        if (slash == std::string::npos)
            continue;
        into.bytes.push_back(std::stod(pair.substr(0, slash)));
        into.micros.push_back(std::stod(pair.substr(slash + 1)));
    }
}

const Run& PlayOnce()
{
    if (gRun.done)
        return gRun;
    Play(gRun);
    for (int state = 0; state < kStates; ++state)
        for (const std::string& text : gRun.Texts(kLines[state]))
            Parse(text, gStates[state]);
    return gRun;
}

void StateFrames(benchmark::State& state, int which)
{
    const Run& run = PlayOnce();
    const Frames& frames = gStates[which];
    if (!TimeFrames(state, run, frames.micros, &Mean, "the player run did not count its frames"))
        return;
    state.counters["bytes_per_frame"] = Mean(frames.bytes);
    state.counters["median_bytes"] = Median(frames.bytes);
    state.counters["worst_bytes"] = Worst(frames.bytes);
}

void BM_TwoPhaseIdleFrame(benchmark::State& state)
{
    StateFrames(state, 0);
}
BENCHMARK(BM_TwoPhaseIdleFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_TwoPhaseProcessingFrame(benchmark::State& state)
{
    StateFrames(state, 1);
}
BENCHMARK(BM_TwoPhaseProcessingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_TwoPhaseFullToolFrame(benchmark::State& state)
{
    StateFrames(state, 2);
}
BENCHMARK(BM_TwoPhaseFullToolFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_EmptySceneFrame(benchmark::State& state)
{
    StateFrames(state, kBaseline);
}
BENCHMARK(BM_EmptySceneFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The game's share is what its frame allocates beyond the empty scene's frame of the same run.
void PrintState(const char* title, int which)
{
    const Frames& frames = gStates[which];
    if (frames.micros.empty())
        return;
    const double bytes = Mean(frames.bytes);
    const double baseline = Mean(gStates[kBaseline].bytes);
    const double game = bytes - baseline;
    const double share = Mean(frames.micros) / kBudgetMicros;
    std::printf("%-48s %7.1f bytes a frame (median %.0f, worst %.0f), %7.1f beyond the empty scene's %5.1f "
                "(goal: 0) %s; "
                "%5.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n",
                title, bytes, Median(frames.bytes), Worst(frames.bytes), game, baseline, Verdict(game <= 0),
                share, Verdict(share <= 0.5));
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintState("The two-phase game standing idle", 0);
    PrintState("The two-phase game's processing frame", 1);
    PrintState("The two-phase game's full scatter tool dragged", 2);
    benchmark::Shutdown();
    bool counted = gRun.passed;
    for (const Frames& frames : gStates)
        counted = counted && !frames.micros.empty();
    return counted ? 0 : 1;
}
