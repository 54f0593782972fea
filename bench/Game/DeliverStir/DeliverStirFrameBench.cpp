// Whole stirring frames of the deliver-and-stir game in the headless player, played by its frame drive:
// the first tool held still in the pot, each frame scheduling its next step a second on (about 60 steps
// pending), against the same frames with the tool's steps scheduled for the next frame (one pending).
// Growth is held off while timing, so both arms spin alike. Goal: within 1.2x.
//
//   bench_deliver_stir_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const char* const kManyLine = "DeliverStirManyMicros:";
const char* const kOneLine = "DeliverStirOneMicros:";
const char* const kBytesLine = "DeliverStirBytesPerFrame:";

struct Run
{
    bool done = false;
    bool passed = false;
    std::vector<double> many;
    std::vector<double> one;
    std::vector<std::string> bytes;
};
Run gRun;

void Numbers(const std::string& text, std::vector<double>& into)
{
    std::istringstream numbers(text);
    double micros = 0;
    while (numbers >> micros)
        into.push_back(micros);
}

const Run& PlayOnce()
{
    if (gRun.done)
        return gRun;
    gRun.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/deliver-stir-frame";
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 4000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench.DeliverStirFrameDrive' 2>'" + user + "/stderr.txt'";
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
        if (line.compare(0, std::string(kManyLine).size(), kManyLine) == 0)
            Numbers(line.substr(std::string(kManyLine).size()), gRun.many);
        else if (line.compare(0, std::string(kOneLine).size(), kOneLine) == 0)
            Numbers(line.substr(std::string(kOneLine).size()), gRun.one);
        else if (line.compare(0, std::string(kBytesLine).size(), kBytesLine) == 0)
            gRun.bytes.push_back(line.substr(std::string(kBytesLine).size()));
        if (line.find("Drive HalvoBench.DeliverStirFrameDrive:") != std::string::npos)
            gRun.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !gRun.passed)
        std::fprintf(stderr, "the deliver-and-stir player run ended with status %d, drive %s (see %s/stderr.txt)\n", status,
                     gRun.passed ? "passed" : "not passed", user.c_str());
    return gRun;
}

// The median frame: a frame the system stalls says nothing of the pending calls.
void Frames(benchmark::State& state, const std::vector<double>& (*pick)(const Run&))
{
    const Run& run = PlayOnce();
    std::vector<double> frames = pick(run);
    if (!run.passed || frames.empty())
    {
        state.SkipWithError("the player run did not time its frames");
        return;
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    for (auto _ : state)
        state.SetIterationTime(median * 1e-6);
    state.counters["frames"] = static_cast<double>(frames.size());
}

const std::vector<double>& Many(const Run& run)
{
    return run.many;
}

const std::vector<double>& One(const Run& run)
{
    return run.one;
}

void BM_StirFrameManyPending(benchmark::State& state)
{
    Frames(state, &Many);
}
BENCHMARK(BM_StirFrameManyPending)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StirFrameOnePending(benchmark::State& state)
{
    Frames(state, &One);
}
BENCHMARK(BM_StirFrameOnePending)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintWallRatio("a stirring frame, ~60 pending steps vs one", "BM_StirFrameManyPending/iterations:1/manual_time",
                            "BM_StirFrameOnePending/iterations:1/manual_time", 1.2);
    // Managed bytes a stirring frame allocates on the player's thread (each step logs its angle).
    for (const std::string& bytes : gRun.bytes)
        std::printf("managed bytes a stirring frame allocates,%s", bytes.c_str());
    benchmark::Shutdown();
    return gRun.passed && !gRun.many.empty() && !gRun.one.empty() ? 0 : 1;
}
