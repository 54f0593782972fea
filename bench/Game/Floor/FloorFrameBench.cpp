// Whole frames of the floor in the headless player (llvmpipe, two rasterizer threads as the GL tests pin):
// six customers, three waiting and three seated, and three dirty plates, from one frame's scripts to the
// next. Each iteration starts a fresh player on the game's Data folder with the frame drive, which times 300
// frames after a warm-up and prints them; the iteration's time is their mean. The same run with every
// behaviour but the drive switched off is the baseline. Goals: the frame within half the 60 Hz budget
// (16,667 us), and within 1.2x of the frame without the floor's scripts.
//
//   bench_floor_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace
{
const double kBudgetMicros = 1000000.0 / 60.0;
const char* const kLine = "FloorFrameMicros:";
bool gFailed = false;

// The mean frame of one player run, in microseconds; negative when the run did not print its frames.
double RunPlayer(bool scripts, int run)
{
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/floor-frame-" +
                             (scripts ? "on-" : "off-") + std::to_string(run);
    std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 ";
    if (!scripts)
        command += "HALVO_FLOOR_FRAME_SCRIPTS=off ";
    command += std::string("'") + HALVO_PLAYER_PATH +
               "' --headless --fixed-delta 0.015625 --frames 800 --user-root '" + user + "' --data '" +
               HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
               ":HalvoBench.FloorFrameDrive' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string line;
    std::vector<double> frames;
    bool passed = false;
    char buffer[8192];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        if (line.compare(0, std::string(kLine).size(), kLine) == 0)
        {
            std::istringstream numbers(line.substr(std::string(kLine).size()));
            double micros = 0;
            while (numbers >> micros)
                frames.push_back(micros);
        }
        if (line.find("Drive HalvoBench.FloorFrameDrive:") != std::string::npos)
            passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !passed || frames.empty())
    {
        std::fprintf(stderr,
                     "the %s player run ended with status %d, drive %s, %zu frames (see %s/stderr.txt)\n",
                     scripts ? "floor" : "baseline", status, passed ? "passed" : "not passed", frames.size(),
                     user.c_str());
        return -1;
    }
    double total = 0;
    for (double micros : frames)
        total += micros;
    return total / static_cast<double>(frames.size());
}

void RunFrames(benchmark::State& state, bool scripts)
{
    int run = 0;
    for (auto _ : state)
    {
        const double micros = RunPlayer(scripts, run++);
        if (micros < 0)
        {
            gFailed = true;
            state.SkipWithError("the player run did not time its frames");
            return;
        }
        state.SetIterationTime(micros * 1e-6);
    }
}

void BM_FloorFrame(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_FloorFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_FloorFrameWithoutScripts(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_FloorFrameWithoutScripts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* floor = "BM_FloorFrame/iterations:1/manual_time";
    const double frame = reporter.WallTime(floor);
    if (frame > 0)
    {
        const double share = frame / kBudgetMicros;
        std::printf("%-48s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n",
                    "The floor's frame, 6 customers", share, share <= 0.5 ? "met" : "MISSED");
    }
    reporter.PrintWallRatio("The floor's frame against no scripts", floor,
                            "BM_FloorFrameWithoutScripts/iterations:1/manual_time", 1.2);
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
