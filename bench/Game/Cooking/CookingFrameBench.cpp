// Whole frames of two games in the headless player (llvmpipe, two rasterizer threads as the GL tests pin),
// each played by its timing drive:
//   - the cooking station's spawning stage (the third) kept going for 1,000 held frames after 10;
//   - decorate-and-bake's rubbing over an item holding 20 decorations, 1,000 frames after 60, none placed;
//   - 200 frames of the first scene with no game playing, for the bytes the engine allocates by itself.
// Goals: each frame within half the 60 Hz budget (16,667 us); no managed byte allocated per frame; the
// decorations' spacing test (IsNearExistingDab over 20) within 2x of the same distances in a raw loop.
// A spawned piece allocates by what it is: every 0.35 s a new instance (its game object, script and
// transform wrappers) and two tweens each with a new component and id (their tables, set-up arrays, boxed
// values and conflict-check lists are kept ones, save while the live pieces outnumber the gone); its
// destruction a second later allocates nothing. The cooking frames are split into the frames of such
// piece events and the frames between them; the goal of 0 holds for the latter, the pieces' share is printed.
// Built with HALVO_BENCH_SLOWED_ARM each marked frame also works 9 ms and allocates an object and the spacing
// test's method runs three times a call: every goal must print MISSED.
//
//   bench_cooking_frame [benchmark options]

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
    std::vector<double> micros;
    std::vector<double> bytes;
    std::vector<double> near;
    std::vector<double> events;
    double pieces = -1;
};
Run gCooking;
Run gDecorate;
Run gIdle;

void Numbers(const std::string& text, std::vector<double>& into)
{
    std::istringstream numbers(text);
    double value = 0;
    while (numbers >> value)
        into.push_back(value);
}

bool Starts(const std::string& line, const std::string& title)
{
    return line.compare(0, title.size(), title) == 0;
}

// One player run with the drive CLASS; the lines TITLEMicros: and TITLEBytes: (and the spacing test's) kept.
const Run& PlayOnce(Run& run, const char* driveClass, const std::string& title)
{
    if (run.done)
        return run;
    run.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/" + title;
#ifdef HALVO_BENCH_SLOWED_ARM
    const std::string slowed = "HALVO_BENCH_SLOWED_ARM=1 ";
#else
    const std::string slowed;
#endif
    const std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && " + slowed +
                                "LP_NUM_THREADS=2 '" + HALVO_PLAYER_PATH +
                                "' --headless --fixed-delta 0.015625 --frames 6000 --user-root '" + user +
                                "' --data '" + HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE +
                                ":HalvoBench." + driveClass + "' 2>'" + user + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    const std::string micros = title + "Micros:";
    const std::string bytes = title + "Bytes:";
    const std::string near = "DecorateNearNanos:";
    const std::string events = title + "Events:";
    const std::string pieces = title + "Pieces:";
    const std::string count = std::string("Drive HalvoBench.") + driveClass + ":";
    std::string line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        if (Starts(line, micros))
            Numbers(line.substr(micros.size()), run.micros);
        else if (Starts(line, bytes))
            Numbers(line.substr(bytes.size()), run.bytes);
        else if (Starts(line, near))
            Numbers(line.substr(near.size()), run.near);
        else if (Starts(line, events))
            Numbers(line.substr(events.size()), run.events);
        else if (Starts(line, pieces))
            run.pieces = std::stod(line.substr(pieces.size()));
        if (line.find(count) != std::string::npos)
            run.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    const int status = pclose(pipe);
    if (status != 0 || !run.passed)
        std::fprintf(stderr, "the %s player run ended with status %d, drive %s (see %s/stderr.txt)\n", driveClass, status,
                     run.passed ? "passed" : "not passed", user.c_str());
    return run;
}

const Run& Cooking()
{
    return PlayOnce(gCooking, "CookingFrameDrive", "CookingSpawn");
}

const Run& Decorate()
{
    return PlayOnce(gDecorate, "DecorateFrameDrive", "DecorateRub");
}

const Run& Idle()
{
    return PlayOnce(gIdle, "IdleFrameDrive", "Idle");
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return values.empty() ? 0 : total / static_cast<double>(values.size());
}

void Frames(benchmark::State& state, const Run& run)
{
    if (!run.passed || run.micros.empty())
    {
        state.SkipWithError("the player run did not time its frames");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(Mean(run.micros) * 1e-6);
    state.counters["frames"] = static_cast<double>(run.micros.size());
    state.counters["bytes_per_frame"] = Mean(run.bytes);
}

void BM_CookingSpawningFrame(benchmark::State& state)
{
    Frames(state, Cooking());
}
BENCHMARK(BM_CookingSpawningFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_DecoratingFrame(benchmark::State& state)
{
    Frames(state, Decorate());
}
BENCHMARK(BM_DecoratingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The spacing test's line: nanoseconds a call of the method, of the raw loop, the decorations, the hits.
void Near(benchmark::State& state, size_t which)
{
    const Run& run = Decorate();
    if (!run.passed || run.near.size() < 4 || run.near[2] != 20)
    {
        state.SkipWithError("the player run did not time the spacing test over 20 decorations");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(run.near[which] * 1e-9);
}

void BM_IsNearExistingDab(benchmark::State& state)
{
    Near(state, 0);
}
BENCHMARK(BM_IsNearExistingDab)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

void BM_RawDistanceLoop(benchmark::State& state)
{
    Near(state, 1);
}
BENCHMARK(BM_RawDistanceLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

void PrintShare(const char* title, double micros)
{
    // Below 0: filtered out; 0: the run timed nothing.
    if (micros < 0)
        return;
    if (!(micros > 0))
    {
        std::printf("%-56s ERROR: no frame timed\n", title);
        return;
    }
    const double share = micros / kBudgetMicros;
    std::printf("%-56s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", title, share, share <= 0.5 ? "met" : "MISSED");
}

// The bytes a game's frame allocates beyond an idle frame's (the engine's own, outside the games).
void PrintBytes(const char* title, const Run& run, double idle)
{
    if (!run.done)
        return;
    if (run.bytes.empty())
    {
        std::printf("%-56s ERROR: no frame's bytes marked\n", title);
        return;
    }
    double most = 0;
    double above = 0;
    int allocating = 0;
    for (double value : run.bytes)
    {
        most = value > most ? value : most;
        if (value > idle)
        {
            ++allocating;
            above += value - idle;
        }
    }
    const double beyond = Mean(run.bytes) - idle;
    std::printf("%-56s %8.1f bytes a frame beyond an idle frame's %.0f over %zu frames; %d frames above it by %.0f "
                "on average, at most %.0f (goal: 0) %s\n",
                title, beyond, idle, run.bytes.size(), allocating, allocating > 0 ? above / allocating : 0.0, most,
                beyond <= 0 ? "met" : "MISSED");
}
// The cooking frames split by the drive's event flags: frames between piece events (goal 0) and the frames
// in which a piece is spawned, a tween registered or disposed, or a piece destroyed (the pieces' share).
void PrintPieceSplit(const Run& run, double idle)
{
    const char* title = "  of which the frames between piece events";
    if (!run.done)
        return;
    if (run.events.size() != run.bytes.size() || run.bytes.empty() || !(run.pieces > 0))
    {
        std::printf("%-56s ERROR: the run marked no piece events or spawned no piece\n", title);
        return;
    }
    double quiet = 0;
    double busy = 0;
    size_t quietFrames = 0;
    size_t busyFrames = 0;
    double most = 0;
    for (size_t i = 0; i < run.bytes.size(); ++i)
    {
        const double beyond = run.bytes[i] - idle;
        if (run.events[i] != 0)
        {
            busy += beyond;
            ++busyFrames;
        }
        else
        {
            quiet += beyond;
            ++quietFrames;
            most = beyond > most ? beyond : most;
        }
    }
    if (quietFrames == 0)
    {
        std::printf("%-56s ERROR: every frame had a piece event\n", title);
        return;
    }
    const double perFrame = quiet / static_cast<double>(quietFrames);
    std::printf("%-56s %8.1f bytes a frame beyond an idle frame's over %zu frames, at most %.0f (goal: 0) %s\n",
                title, perFrame, quietFrames, most, perFrame <= 0 && most <= 0 ? "met" : "MISSED");
    std::printf("%-56s %8.1f bytes a frame over %zu frames: %.0f bytes a piece over %.0f pieces (its instance, "
                "its two tweens' components and ids, its destruction: as the game specifies, no goal)\n",
                "  of which the spawned pieces' event frames", busy / static_cast<double>(run.bytes.size()),
                busyFrames, busy / run.pieces, run.pieces);
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The cooking station's spawning frame", reporter.WallTime("BM_CookingSpawningFrame/iterations:1/manual_time"));
    PrintShare("Decorate-and-bake's frame with 20 decorations", reporter.WallTime("BM_DecoratingFrame/iterations:1/manual_time"));
    reporter.PrintWallRatio("IsNearExistingDab over 20 against a raw distance loop", "BM_IsNearExistingDab/iterations:1/manual_time",
                        "BM_RawDistanceLoop/iterations:1/manual_time", 2.0);
    // The median: the first frames of a run also load the scene.
    const double idle = Median(Idle().bytes);
    PrintBytes("Allocated by the cooking station's spawning frame", gCooking, idle);
    PrintPieceSplit(gCooking, idle);
    PrintBytes("Allocated by decorate-and-bake's frame with 20 decorations", gDecorate, idle);
    benchmark::Shutdown();
    return gCooking.passed && gDecorate.passed && gIdle.passed && !gCooking.micros.empty() && !gDecorate.micros.empty() ? 0 : 1;
}
