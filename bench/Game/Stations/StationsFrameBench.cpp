// Whole frames of the four-station scene in the headless player (llvmpipe, two rasterizer threads as the GL
// tests pin), played by the stations drive from a tapped customer to the serving scene: the frames of the
// gravity drop game's taps (20 pieces under strong gravity, their copies falling), the frames of a crank
// held and the stirring frames. One player run times them all; each benchmark's time is their mean.
// Goals: a drop frame and a crank frame within half the 60 Hz budget (16,667 us); no bytes allocated by the
// crank's turn and the stations' updates in a crank frame (the whole frame's bytes, input and the pit's
// contacts included, are printed beside); the stirring frame's bytes, its log line of each counted frame
// among them, are printed as its share.
//
//   bench_stations_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const double kBudgetMicros = 1000000.0 / 60.0;
const char* const kDropLine = "StationsDropMicros:";
const char* const kCrankLine = "StationsCrankMicros:";
const char* const kCrankBytesLine = "StationsCrankBytes:";
const char* const kStirBytesLine = "StationsStirBytes:";
const char* const kScriptBytesLine = "StationsCrankScriptBytes:";

struct Run
{
    bool done = false;
    bool passed = false;
    std::vector<double> drop;
    std::vector<double> crank;
    std::vector<double> crankBytes;
    std::vector<double> stirBytes;
    std::vector<double> scriptBytes;
};
Run gRun;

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

// One player run with the timing drive; its frames are kept for every benchmark.
const Run& PlayOnce()
{
    if (gRun.done)
        return gRun;
    gRun.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/stations-frame";
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 7000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench.StationsFrameDrive' 2>'" + user + "/stderr.txt'";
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
        if (!Take(line, kDropLine, gRun.drop) && !Take(line, kCrankLine, gRun.crank) && !Take(line, kCrankBytesLine, gRun.crankBytes) &&
            !Take(line, kScriptBytesLine, gRun.scriptBytes))
            Take(line, kStirBytesLine, gRun.stirBytes);
        if (line.find("Drive HalvoBench.StationsFrameDrive:") != std::string::npos)
            gRun.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !gRun.passed)
        std::fprintf(stderr, "the stations player run ended with status %d, drive %s (see %s/stderr.txt)\n", status,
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

void Frames(benchmark::State& state, const std::vector<double>& (*pick)(const Run&))
{
    const Run& run = PlayOnce();
    const std::vector<double>& frames = pick(run);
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

const std::vector<double>& Drop(const Run& run)
{
    return run.drop;
}

const std::vector<double>& Crank(const Run& run)
{
    return run.crank;
}

void BM_StationsDropFrame(benchmark::State& state)
{
    Frames(state, &Drop);
}
BENCHMARK(BM_StationsDropFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StationsCrankFrame(benchmark::State& state)
{
    Frames(state, &Crank);
}
BENCHMARK(BM_StationsCrankFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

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
    PrintShare("The gravity drop station's frame (20 pieces)", reporter.WallTime("BM_StationsDropFrame/iterations:1/manual_time"));
    PrintShare("The crank station's frame, the crank held", reporter.WallTime("BM_StationsCrankFrame/iterations:1/manual_time"));
    const double scriptBytes = Mean(gRun.scriptBytes);
    std::printf("%-48s %8.1f bytes a frame over %zu frames (goal: 0) %s\n", "Allocated by the crank and the stations", scriptBytes,
                gRun.scriptBytes.size(), scriptBytes == 0 && !gRun.scriptBytes.empty() ? "met" : "MISSED");
    std::printf("%-48s %8.1f bytes a frame over %zu frames (input and the pit's contacts included)\n",
                "Allocated by all scripts in a crank frame", Mean(gRun.crankBytes), gRun.crankBytes.size());
    std::printf("%-48s %8.1f bytes a frame over %zu frames (the stirring tool's log line of each counted frame)\n",
                "Allocated by the scripts in a stirring frame", Mean(gRun.stirBytes), gRun.stirBytes.size());
    benchmark::Shutdown();
    return gRun.passed && !gRun.drop.empty() && !gRun.crank.empty() ? 0 : 1;
}
