// Bytes the main thread allocates per frame in the lever-and-spread game's steady states, in the headless
// player over the game folder, played by the game's drive from a tapped customer to the serving scene: the
// item waiting in its character's hand, the lever pumping, and the spreading tool moved over spread already
// down; and the floor before the game, whose frames hold what the player, the drive and the objects kept
// across scenes allocate. One player run counts them all. Goal: 0 bytes a frame beyond the floor's in each
// (no script of the game logs a frame).
//
//   bench_lever_spread_allocations [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
PlayerFrameRun::Run gRun({"HalvoBench.LeverSpreadAllocationDrive", "lever-spread-allocations", 3000, nullptr,
                          "the lever-and-spread player run"});
// Per phase: bytes and frames counted.
std::map<std::string, std::pair<double, double>> gPhases;

// "LeverSpreadAllocatedBytes: <phase> <bytes> <frames> ..."
void PlayOnce()
{
    if (gRun.done)
        return;
    PlayerFrameRun::Play(gRun);
    for (const std::string& text : gRun.Texts("LeverSpreadAllocatedBytes"))
    {
        std::istringstream fields(text);
        std::string phase;
        double bytes = 0;
        double frames = 0;
        while (fields >> phase >> bytes >> frames)
            gPhases[phase] = std::make_pair(bytes, frames);
    }
}

// The benchmark's time is the run's counted frames; its counter the bytes a frame.
void Phase(benchmark::State& state, const char* phase)
{
    PlayOnce();
    auto found = gPhases.find(phase);
    if (!gRun.passed || found == gPhases.end() || !(found->second.second > 0))
    {
        state.SkipWithError("the player run did not count this phase");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(1e-6);
    state.counters["bytes_per_frame"] = found->second.first / found->second.second;
    state.counters["frames"] = found->second.second;
}

void BM_LeverSpreadWaitingFrame(benchmark::State& state)
{
    Phase(state, "waiting");
}
BENCHMARK(BM_LeverSpreadWaitingFrame)->UseManualTime()->Iterations(1);

void BM_LeverSpreadPumpingFrame(benchmark::State& state)
{
    Phase(state, "pumping");
}
BENCHMARK(BM_LeverSpreadPumpingFrame)->UseManualTime()->Iterations(1);

void BM_LeverSpreadDraggingFrame(benchmark::State& state)
{
    Phase(state, "dragging");
}
BENCHMARK(BM_LeverSpreadDraggingFrame)->UseManualTime()->Iterations(1);

double PerFrame(const char* phase)
{
    auto found = gPhases.find(phase);
    if (found == gPhases.end() || !(found->second.second > 0))
        return -1;
    return found->second.first / found->second.second;
}

// The game's frames against the floor's, measured the same way in the same run: what the player, the drive
// and the objects kept across scenes allocate a frame is in both.
bool Print(const char* title, const char* phase)
{
    const double perFrame = PerFrame(phase);
    const double floor = PerFrame("floor");
    if (perFrame < 0 || floor < 0)
        return false;
    const double own = perFrame - floor;
    std::printf("%-58s %7.1f bytes a frame, %7.1f beyond the floor's %.1f (goal: 0) %s\n", title, perFrame,
                own, floor, PlayerFrameRun::Verdict(own <= 0));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool all = Print("Lever-and-spread: the item waiting in its character's hand", "waiting");
    all = Print("Lever-and-spread: the lever pumping", "pumping") && all;
    all = Print("Lever-and-spread: the tool moved over spread already down", "dragging") && all;
    benchmark::Shutdown();
    return gRun.passed && all ? 0 : 1;
}
