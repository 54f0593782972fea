// Whole frames of the step scene in the headless player (llvmpipe, two rasterizer threads as the GL tests
// pin): the delivering step's frames with two rings of 55 frozen pieces around the bowls and the poured ring
// settled in the pot, played by the step drive from a tapped customer to the serving scene, and the frames of
// a gravity drop game of 20 falling pieces put into the scene. Each benchmark's time is the mean of its
// frames; goal: each within half the 60 Hz budget (16,667 us). The step drive's run also counts the bytes
// each frame allocates, in the assembly's crank frames, the bowls' crank frames and the painting drag frames,
// beside the empty scene's frame of the same run (the player's own) and the painter's own share of each
// frame (its log line and the two new arrays of its block reads); goal: nothing more.
//
//   bench_steps_frame [benchmark options]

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

struct Run
{
    bool done = false;
    bool passed = false;
    std::vector<double> deliver;
    std::vector<double> crankBytes;
    std::vector<double> crankLogBytes;
    std::vector<double> crankBlockBytes;
    std::vector<double> bowlCrankBytes;
    std::vector<double> paintBytes;
    std::vector<double> paintLogBytes;
    std::vector<double> paintBlockBytes;
    std::vector<double> emptyBytes;
    std::vector<double> logLineBytes;
    std::vector<double> drop;
};
Run gSteps;
Run gDrop;

void Numbers(const std::string& text, std::vector<double>& into)
{
    std::istringstream numbers(text);
    double value = 0;
    while (numbers >> value)
        into.push_back(value);
}

bool Take(const std::string& line, const char* prefix, std::vector<double>& into)
{
    const std::string head(prefix);
    if (line.compare(0, head.size(), head) != 0)
        return false;
    Numbers(line.substr(head.size()), into);
    return true;
}

// One player run with a timing drive of the bench's assembly.
void Play(Run& run, const char* drive, const char* folder)
{
    if (run.done)
        return;
    run.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/" + folder;
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 6000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench." + drive + "' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return;
    const std::string count = std::string("Drive HalvoBench.") + drive + ":";
    std::string line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        Take(line, "StepsDeliverMicros:", run.deliver) || Take(line, "StepsCrankBytes:", run.crankBytes) ||
            Take(line, "StepsCrankLogBytes:", run.crankLogBytes) || Take(line, "StepsCrankBlockBytes:", run.crankBlockBytes) ||
            Take(line, "StepsBowlCrankBytes:", run.bowlCrankBytes) || Take(line, "StepsPaintBytes:", run.paintBytes) ||
            Take(line, "StepsPaintLogBytes:", run.paintLogBytes) || Take(line, "StepsPaintBlockBytes:", run.paintBlockBytes) ||
            Take(line, "StepsEmptyBytes:", run.emptyBytes) || Take(line, "StepsPaintLogLineBytes:", run.logLineBytes) ||
            Take(line, "StepsDropMicros:", run.drop);
        if (line.find(count) != std::string::npos)
            run.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !run.passed)
        std::fprintf(stderr, "the %s player run ended with status %d, drive %s (see %s/stderr.txt)\n", drive, status,
                     run.passed ? "passed" : "not passed", user.c_str());
}

double Mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return values.empty() ? -1.0 : total / static_cast<double>(values.size());
}

void Frames(benchmark::State& state, const Run& run, const std::vector<double>& frames)
{
    if (!run.passed || frames.empty())
    {
        state.SkipWithError("the player run did not time its frames");
        return;
    }
    const double mean = Mean(frames);
    for (auto _ : state)
        state.SetIterationTime(mean * 1e-6);
    state.counters["frames"] = static_cast<double>(frames.size());
}

void BM_StepsDeliverFrame(benchmark::State& state)
{
    Play(gSteps, "StepsFrameDrive", "steps-frame");
    Frames(state, gSteps, gSteps.deliver);
}
BENCHMARK(BM_StepsDeliverFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StepsGravityDropFrame(benchmark::State& state)
{
    Play(gDrop, "StepsDropFrameDrive", "steps-drop-frame");
    Frames(state, gDrop, gDrop.drop);
}
BENCHMARK(BM_StepsGravityDropFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void PrintShare(const char* title, double micros)
{
    if (!(micros > 0))
        return;
    const double share = micros / kBudgetMicros;
    std::printf("%-56s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", title, share, share <= 0.5 ? "met" : "MISSED");
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A frame's bytes, then what they hold beyond the empty scene's frame of the same run (the player's own), and
// of that the painter's own share: its log line of every frame and the two new arrays its block reads make
// (the engine's block read answers a new array each call). The goal is on the rest.
void PrintBytes(const char* title, const std::vector<double>& bytes, const std::vector<double>& log,
                const std::vector<double>& block, const std::vector<double>& empty)
{
    if (bytes.empty())
        return;
    const double base = Mean(empty);
    std::vector<double> rest;
    for (size_t i = 0; i < bytes.size(); ++i)
        rest.push_back(bytes[i] - base - (i < log.size() ? log[i] : 0.0) - (i < block.size() ? block[i] : 0.0));
    const double left = Mean(rest);
    std::printf("%-40s %7.1f bytes a frame (median %.0f) over %zu frames, %7.1f beyond the empty scene's %.1f", title,
                Mean(bytes), Median(bytes), bytes.size(), Mean(bytes) - base, base);
    if (!log.empty())
        std::printf("; the painter's log line %.1f and block reads %.1f", Mean(log), Mean(block));
    std::printf("; the rest %.1f a frame (median %.0f) (goal: 0) %s\n", left, Median(rest), left == 0.0 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("Step scene, delivering with 110 frozen ring pieces", reporter.WallTime("BM_StepsDeliverFrame/iterations:1/manual_time"));
    PrintShare("Gravity drop game, 20 falling pieces", reporter.WallTime("BM_StepsGravityDropFrame/iterations:1/manual_time"));
    // The painter runs from the scene's start, so the assembly's crank frames carry its share too.
    PrintBytes("Allocated by an assembly crank frame", gSteps.crankBytes, gSteps.crankLogBytes, gSteps.crankBlockBytes,
               gSteps.emptyBytes);
    PrintBytes("Allocated by a bowls' crank frame", gSteps.bowlCrankBytes, {}, {}, gSteps.emptyBytes);
    PrintBytes("Allocated by a painting drag frame", gSteps.paintBytes, gSteps.paintLogBytes, gSteps.paintBlockBytes,
               gSteps.emptyBytes);
    if (!gSteps.logLineBytes.empty())
        std::printf("The painter's log line of a zero tilt alone: %.0f bytes\n", gSteps.logLineBytes.front());
    benchmark::Shutdown();
    return gSteps.passed && gDrop.passed && !gSteps.deliver.empty() && !gDrop.drop.empty() ? 0 : 1;
}
