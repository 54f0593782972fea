// Whole frames of the chocolate game in the headless player (llvmpipe, two rasterizer threads as the GL
// tests pin), played by the chocolate drive from a tapped customer to the serving scene: the stirring
// frames (spoon, mixture, swirls, chunks shrinking) and the frames of a skewer moved about in the dipping
// pot's chocolate. One player run times them all; each benchmark's time is their mean. Goal: each frame
// within half the 60 Hz budget (16,667 us).
//
//   bench_chocolate_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const double kBudgetMicros = 1000000.0 / 60.0;
const char* const kStirLine = "ChocolateStirMicros:";
const char* const kDipLine = "ChocolateDipMicros:";

struct Run
{
    bool done = false;
    bool passed = false;
    std::vector<double> stir;
    std::vector<double> dip;
};
Run gRun;

void Numbers(const std::string& text, std::vector<double>& into)
{
    std::istringstream numbers(text);
    double micros = 0;
    while (numbers >> micros)
        into.push_back(micros);
}

// One player run with the timing drive; its frames are kept for both benchmarks.
const Run& PlayOnce()
{
    if (gRun.done)
        return gRun;
    gRun.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/chocolate-frame";
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 4000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench.ChocolateFrameDrive' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return gRun;
    std::string line;
    char buffer[16384];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        if (line.compare(0, std::string(kStirLine).size(), kStirLine) == 0)
            Numbers(line.substr(std::string(kStirLine).size()), gRun.stir);
        else if (line.compare(0, std::string(kDipLine).size(), kDipLine) == 0)
            Numbers(line.substr(std::string(kDipLine).size()), gRun.dip);
        if (line.find("Drive HalvoBench.ChocolateFrameDrive:") != std::string::npos)
            gRun.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !gRun.passed)
        std::fprintf(stderr, "the chocolate player run ended with status %d, drive %s (see %s/stderr.txt)\n", status,
                     gRun.passed ? "passed" : "not passed", user.c_str());
    return gRun;
}

void Frames(benchmark::State& state, const std::vector<double>& (*pick)(const Run&))
{
    const Run& run = PlayOnce();
    const std::vector<double>& frames = pick(run);
    if (!run.passed || frames.empty())
    {
        state.SkipWithError("the player run did not time its frames");
        return;
    }
    double total = 0;
    for (double micros : frames)
        total += micros;
    for (auto _ : state)
        state.SetIterationTime(total / static_cast<double>(frames.size()) * 1e-6);
    state.counters["frames"] = static_cast<double>(frames.size());
}

const std::vector<double>& Stir(const Run& run)
{
    return run.stir;
}

const std::vector<double>& Dip(const Run& run)
{
    return run.dip;
}

void BM_ChocolateStirringFrame(benchmark::State& state)
{
    Frames(state, &Stir);
}
BENCHMARK(BM_ChocolateStirringFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_ChocolateDippingFrame(benchmark::State& state)
{
    Frames(state, &Dip);
}
BENCHMARK(BM_ChocolateDippingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void PrintShare(const char* title, double micros)
{
    if (!(micros > 0))
        return;
    const double share = micros / kBudgetMicros;
    std::printf("%-48s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", title, share, share <= 0.5 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The chocolate game's stirring frame", reporter.WallTime("BM_ChocolateStirringFrame/iterations:1/manual_time"));
    PrintShare("The chocolate game's dipping frame", reporter.WallTime("BM_ChocolateDippingFrame/iterations:1/manual_time"));
    benchmark::Shutdown();
    return gRun.passed && !gRun.stir.empty() && !gRun.dip.empty() ? 0 : 1;
}
