// Steady frames of the two-phase game in the headless player (llvmpipe, two rasterizer threads as the GL
// tests pin), played by its drive from a tapped customer to the serving scene: phase one standing idle, the
// processing running with its looping sound, and the full scatter tool dragged on over the plate. One
// player run counts them all; each benchmark's time is their mean frame, its counter the bytes the frame
// allocated (GC.GetAllocatedBytesForCurrentThread between two marks, the drive's own update included).
// Goal: 0 bytes a frame in each, and each frame within half the 60 Hz budget (16,667 us).
//
//   bench_two_phase_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const double kBudgetMicros = 1000000.0 / 60.0;
const char* const kLines[] = {"TwoPhaseIdle:", "TwoPhaseProcessing:", "TwoPhaseFullTool:", "EmptySceneBaseline:"};
const int kStates = 4;
const int kBaseline = 3;

struct Frames
{
    std::vector<double> bytes;
    std::vector<double> micros;
};

struct Run
{
    bool done = false;
    bool passed = false;
    Frames states[kStates];
};
Run gRun;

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
    gRun.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/two-phase-frame";
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 3000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench.TwoPhaseFrameDrive' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return gRun;
    std::string line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        for (int state = 0; state < kStates; ++state)
        {
            const std::string title = kLines[state];
            if (line.compare(0, title.size(), title) == 0)
                Parse(line.substr(title.size()), gRun.states[state]);
        }
        if (line.find("Drive HalvoBench.TwoPhaseFrameDrive:") != std::string::npos)
            gRun.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !gRun.passed)
        std::fprintf(stderr, "the two-phase player run ended with status %d, drive %s (see %s/stderr.txt)\n", status,
                     gRun.passed ? "passed" : "not passed", user.c_str());
    return gRun;
}

double Mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return values.empty() ? 0 : total / static_cast<double>(values.size());
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values)
{
    double worst = 0;
    for (double value : values)
        worst = value > worst ? value : worst;
    return worst;
}

void StateFrames(benchmark::State& state, int which)
{
    const Run& run = PlayOnce();
    const Frames& frames = run.states[which];
    if (!run.passed || frames.micros.empty())
    {
        state.SkipWithError("the player run did not count its frames");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(Mean(frames.micros) * 1e-6);
    state.counters["frames"] = static_cast<double>(frames.micros.size());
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
    const Frames& frames = gRun.states[which];
    if (frames.micros.empty())
        return;
    const double bytes = Mean(frames.bytes);
    const double baseline = Mean(gRun.states[kBaseline].bytes);
    const double game = bytes - baseline;
    const double share = Mean(frames.micros) / kBudgetMicros;
    std::printf("%-48s %7.1f bytes a frame (median %.0f, worst %.0f), %7.1f beyond the empty scene's %5.1f (goal: 0) %s; "
                "%5.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n",
                title, bytes, Median(frames.bytes), Worst(frames.bytes), game, baseline, game <= 0 ? "met" : "MISSED", share,
                share <= 0.5 ? "met" : "MISSED");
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
    for (const Frames& frames : gRun.states)
        counted = counted && !frames.micros.empty();
    return counted ? 0 : 1;
}
