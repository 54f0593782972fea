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

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
struct Run
{
    bool done = false;
    bool passed = false;
    std::map<std::string, std::vector<double>> lines;
};

// One player run per drive; its printed lines are kept by title.
Run gFalling;
Run gPlacement;
Run gEmpty;

const Run& PlayOnce(Run& run, const char* drive, const char* folder, int frames)
{
    if (run.done)
        return run;
    run.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/" + folder;
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" + HALVO_PLAYER_PATH +
                                "' --headless --fixed-delta 0.015625 --frames " + std::to_string(frames) + " --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_ALLOC_DRIVES + ":" +
                                drive + "' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string line;
    char buffer[16384];
    const std::string count = std::string("Drive ") + drive + ":";
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        const size_t colon = line.find("Bytes:");
        if (colon != std::string::npos && line.find(' ') > colon)
        {
            std::istringstream numbers(line.substr(colon + 6));
            std::vector<double>& into = run.lines[line.substr(0, colon)];
            double bytes = 0;
            while (numbers >> bytes)
                into.push_back(bytes);
        }
        if (line.find(count) != std::string::npos)
            run.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !run.passed)
        std::fprintf(stderr, "the %s run ended with status %d, drive %s (see %s/stderr.txt)\n", drive, status,
                     run.passed ? "passed" : "not passed", user.c_str());
    return run;
}

const Run& Falling()
{
    return PlayOnce(gFalling, "HalvoBench.FallingAllocDrive", "falling-alloc", 1600);
}

const Run& Placement()
{
    return PlayOnce(gPlacement, "HalvoBench.PlacementAllocDrive", "placement-alloc", 2400);
}

const Run& Empty()
{
    return PlayOnce(gEmpty, "HalvoBench.EmptyAllocDrive", "empty-alloc", 800);
}

struct Share
{
    const char* title;
    const Run& (*run)();
    const char* line;
};

const Share kShares[] = {
    {"The falling items lying still", &Falling, "FallingRest"},
    {"A falling item carried", &Falling, "FallingCarry"},
    {"The placement game waiting for the cloth", &Placement, "PlacementWait"},
    {"A placement piece or item carried", &Placement, "PlacementCarry"},
    {"The empty scene (the player's own frame)", &Empty, "Empty"},
};

const std::vector<double>* FramesOf(const Share& share)
{
    const Run& run = share.run();
    auto found = run.lines.find(share.line);
    if (!run.passed || found == run.lines.end() || found->second.empty())
        return nullptr;
    return &found->second;
}

void BM_SteadyFrameBytes(benchmark::State& state)
{
    const Share& share = kShares[state.range(0)];
    const std::vector<double>* frames = FramesOf(share);
    if (frames == nullptr)
    {
        state.SkipWithError("the player run did not count its frames");
        return;
    }
    double total = 0;
    for (double bytes : *frames)
        total += bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(total);
    state.counters["frames"] = static_cast<double>(frames->size());
    state.counters["mean_bytes"] = total / static_cast<double>(frames->size());
    state.counters["most_bytes"] = *std::max_element(frames->begin(), frames->end());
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
    {
        std::vector<double> sorted = *empty;
        std::sort(sorted.begin(), sorted.end());
        floor = sorted[sorted.size() / 2];
    }
    for (const Share& share : kShares)
    {
        const std::vector<double>* frames = FramesOf(share);
        if (frames == nullptr)
        {
            all = false;
            continue;
        }
        double total = 0;
        for (double bytes : *frames)
            total += bytes;
        const double mean = total / static_cast<double>(frames->size());
        const double most = *std::max_element(frames->begin(), frames->end());
        std::vector<double> sorted = *frames;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        std::printf("%-44s %8.1f bytes a frame (median %.0f, at most %.0f) over %zu frames; median above the empty "
                    "scene's %.0f: %.0f (goal: 0) %s\n",
                    share.title, mean, median, most, frames->size(), floor, median - floor, median - floor <= 0 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return all ? 0 : 1;
}
