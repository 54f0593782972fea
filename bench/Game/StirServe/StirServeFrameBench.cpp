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
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const double kBudgetMicros = 1000000.0 / 60.0;
const char* const kRubLine = "StirServeRubMicros:";
const char* const kStirBytesLine = "StirServeStirBytes:";
const char* const kAngleLine = "StirServeAngleLineBytes:";

struct Run
{
    bool done = false;
    bool passed = false;
    std::vector<double> rub;
    std::vector<double> stirBytes;
    std::vector<double> angleBytes;
};
Run gRun;

void Numbers(const std::string& text, std::vector<double>& into)
{
    std::istringstream numbers(text);
    double value = 0;
    while (numbers >> value)
        into.push_back(value);
}

bool Starts(const std::string& line, const char* prefix)
{
    return line.compare(0, std::string(prefix).size(), prefix) == 0;
}

// One player run with the timing drive; what it prints is kept for the benchmark and the report.
const Run& PlayOnce()
{
    if (gRun.done)
        return gRun;
    gRun.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/stirserve-frame";
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 '" +
                                HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames 5000 --user-root '" +
                                user + "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench.StirServeFrameDrive' 2>'" + user + "/stderr.txt'";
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
        if (Starts(line, kRubLine))
            Numbers(line.substr(std::string(kRubLine).size()), gRun.rub);
        else if (Starts(line, kStirBytesLine))
            Numbers(line.substr(std::string(kStirBytesLine).size()), gRun.stirBytes);
        else if (Starts(line, kAngleLine))
            Numbers(line.substr(std::string(kAngleLine).size()), gRun.angleBytes);
        if (line.find("Drive HalvoBench.StirServeFrameDrive:") != std::string::npos)
            gRun.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !gRun.passed)
        std::fprintf(stderr, "the stir-and-serve player run ended with status %d, drive %s (see %s/stderr.txt)\n", status,
                     gRun.passed ? "passed" : "not passed", user.c_str());
    return gRun;
}

void BM_StirServeScrubbingFrame(benchmark::State& state)
{
    const Run& run = PlayOnce();
    if (!run.passed || run.rub.empty())
    {
        state.SkipWithError("the player run did not time its frames");
        return;
    }
    double total = 0;
    for (double micros : run.rub)
        total += micros;
    for (auto _ : state)
        state.SetIterationTime(total / static_cast<double>(run.rub.size()) * 1e-6);
    state.counters["frames"] = static_cast<double>(run.rub.size());
}
BENCHMARK(BM_StirServeScrubbingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void PrintShare(const char* title, double micros)
{
    if (!(micros > 0))
        return;
    const double share = micros / kBudgetMicros;
    std::printf("%-48s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", title, share, share <= 0.5 ? "met" : "MISSED");
}

// Bytes per stirring frame and per log line (each printed as a count and its total).
void PrintAllocations(const Run& run)
{
    if (run.stirBytes.size() != 2 || run.angleBytes.size() != 2 || !(run.stirBytes[0] > 0) || !(run.angleBytes[0] > 0))
        return;
    const double perFrame = run.stirBytes[1] / run.stirBytes[0];
    const double perLine = run.angleBytes[1] / run.angleBytes[0];
    std::printf("%-48s %8.1f bytes over %.0f frames\n", "Allocated per stirring frame", perFrame, run.stirBytes[0]);
    std::printf("%-48s %8.1f bytes (%.0f%% of the frame's)\n", "  of which its angle log line", perLine,
                perFrame > 0 ? 100.0 * perLine / perFrame : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The stir-and-serve game's scrubbing frame", reporter.WallTime("BM_StirServeScrubbingFrame/iterations:1/manual_time"));
    PrintAllocations(gRun);
    benchmark::Shutdown();
    return gRun.passed && !gRun.rub.empty() && gRun.stirBytes.size() == 2 ? 0 : 1;
}
