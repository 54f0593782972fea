// A pizza frame mid-spread drawn on llvmpipe against the frame budget of 16.7 ms (goal: at most 0.5). The
// headless player runs over the game's Data folder with the pizza frame drive: 150 blobs down, the tool held
// and dragged back and forth over covered spread (no blob added), each frame timed by the drive from its
// update to the end of the frame's drawing, and the median printed ("Pizza frame: X ms"). The player runs on
// its own process with llvmpipe on the drawing thread (LP_NUM_THREADS=0); each repetition is one run.
// llvmpipe may leave part of a frame's rasterising to the present, which the drive's clock does not see.
//
//   bench_pizza_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/RatioReporter.h"

extern char** environ;

namespace
{
const char kFrameLine[] = "Pizza frame: ";
constexpr double kBudgetSeconds = 1.0 / 60.0;
bool gFailed = false;

// The drive's median frame in seconds, or a negative value when the run failed.
double MedianFrame()
{
    char root[] = "/tmp/halvo-pizza-frame-XXXXXX";
    if (mkdtemp(root) == nullptr)
        return -1.0;
    const std::vector<std::string> arguments = {HALVO_BENCH_PLAYER, "--data", HALVO_BENCH_GAME_DATA, "--user-root", root,
                                                "--fixed-delta", "0.015625", "--frames", "1400", "--drive",
                                                std::string(HALVO_BENCH_DRIVES) + ":HalvoDrives.PizzaFrameDrive"};
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return -1.0;
    }
    std::string output;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string removal = std::string("rm -rf ") + root;
    if (std::system(removal.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", root);
    const size_t at = output.find(kFrameLine);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
    {
        std::fprintf(stderr, "the player ended with status %d without a frame time:\n%s\n", status,
                     output.substr(output.size() > 3000 ? output.size() - 3000 : 0).c_str());
        return -1.0;
    }
    return std::atof(output.c_str() + at + sizeof(kFrameLine) - 1) / 1000.0;
}

void BM_PizzaFrameMidSpread(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double seconds = MedianFrame();
        if (seconds <= 0.0)
        {
            gFailed = true;
            state.SkipWithError("the pizza frame drive did not finish");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PizzaFrameMidSpread)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The budget as an arm of its own, so the ratio is read like every other.
void BM_FrameBudget(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(kBudgetSeconds);
}
BENCHMARK(BM_FrameBudget)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The player's drawing on the measured thread, its crashes quick, no window.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("HALVO_HEADLESS", "1", 1);
    setenv("MONO_DEBUG", "no-gdb-backtrace", 1);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // One run per iteration, three repetitions: the names carry both.
    reporter.PrintWallRatio("pizza frame mid-spread on llvmpipe",
                            "BM_PizzaFrameMidSpread/iterations:1/repeats:3/manual_time",
                            "BM_FrameBudget/iterations:1/repeats:3/manual_time", 0.5);
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
