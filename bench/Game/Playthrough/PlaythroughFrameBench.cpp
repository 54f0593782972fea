// The whole game's playthrough in the headless player (llvmpipe, two rasterizer threads as the GL tests pin),
// played from a fresh user root by the playthrough drive: the splash, the floor, every customer game with its
// meal and the three special doors. One player run times every frame and counts the bytes the main thread
// allocates in it, the drive's own work taken out; each scene (all its visits together) is one benchmark
// whose time is its settled frames' mean. The empty scene's frames after the game are the same run's
// baseline.
//
// A settled frame: the loader idle and no level loading at both of its ends, the same scene, at least 30
// frames of the visit before it (the loader's last clip, the scene's Start calls and first-use caches), and
// no screenshot written by its present. The other frames of a scene (its load, its transitions) are printed
// apart, as is the worst settled frame.
//
// Goals, per scene: the settled frames' mean within half the 60 Hz budget (16,667 us); no bytes allocated in
// a settled frame, save in the scenes that log each frame (the frames with a game log line are printed
// beside the bytes).
//
//   bench_playthrough_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using PlayerFrameRun::kBudgetMicros;
const char* const kSceneLine = "PlaythroughScene";
const char* const kBaselineLine = "PlaythroughBaseline";

struct Scene
{
    std::string name;
    int visits = 0;
    int settled = 0;
    double mean = 0;
    double worst = 0;
    double p99 = 0;
    int unsettled = 0;
    double unsettledWorst = 0;
    double bytes = 0;
    int byteFrames = 0;
    double worstBytes = 0;
    int logFrames = 0;
    double drive = 0;
    int shots = 0;
    double loggedBytes = 0;
    int unloggedByteFrames = 0;
    double topStepBytes = 0;
    std::string worstStep;
    std::string firstBytesStep;
    std::string topStep;
};

struct Baseline
{
    int frames = 0;
    double mean = 0;
    double worst = 0;
    double bytes = 0;
};

struct Run
{
    bool passed = false;
    int status = -1;
    bool unreadable = false;
    std::vector<Scene> scenes;
    Baseline baseline;
};
Run gRun;

// "NAME visits settled mean worst p99 unsettled unsettledWorst bytes byteFrames worstBytes logFrames drive
// shots loggedBytes unloggedByteFrames topStepBytes |worst step|first byte step|top step"
bool ParseScene(const std::string& text, Scene& scene)
{
    const size_t bar = text.find('|');
    if (bar == std::string::npos)
        return false;
    std::istringstream numbers(text.substr(0, bar));
    numbers >> scene.name >> scene.visits >> scene.settled >> scene.mean >> scene.worst >> scene.p99 >> scene.unsettled >>
        scene.unsettledWorst >> scene.bytes >> scene.byteFrames >> scene.worstBytes >> scene.logFrames >> scene.drive >> scene.shots >>
        scene.loggedBytes >> scene.unloggedByteFrames >> scene.topStepBytes;
    if (numbers.fail())
        return false;
    std::string steps = text.substr(bar + 1);
    while (!steps.empty() && (steps.back() == '\n' || steps.back() == '\r'))
        steps.pop_back();
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at = steps.find('|'); at != std::string::npos; at = steps.find('|', from))
    {
        fields.push_back(steps.substr(from, at - from));
        from = at + 1;
    }
    fields.push_back(steps.substr(from));
    if (fields.size() != 3)
        return false;
    scene.worstStep = fields[0];
    scene.firstBytesStep = fields[1];
    scene.topStep = fields[2];
    return true;
}

// One player run with the timing drive; every scene's figures are kept for the benchmarks.
void PlayOnce()
{
    PlayerFrameRun::Run run({"HalvoBench.PlaythroughFrameDrive", "playthrough-frame", 60000, nullptr, "the playthrough's player run"});
    PlayerFrameRun::Play(run);
    gRun.passed = run.passed;
    gRun.status = run.status;
    for (const std::string& text : run.Texts(kSceneLine))
    {
        Scene scene;
        if (ParseScene(text, scene))
            gRun.scenes.push_back(scene);
        else
        {
            gRun.unreadable = true;
            std::fprintf(stderr, "an unreadable scene line:%s", text.c_str());
        }
    }
    for (const std::string& text : run.Texts(kBaselineLine))
    {
        std::istringstream numbers(text);
        numbers >> gRun.baseline.frames >> gRun.baseline.mean >> gRun.baseline.worst >> gRun.baseline.bytes;
    }
}

void SettledFrames(benchmark::State& state, const Scene* scene)
{
    if (scene->settled == 0)
    {
        state.SkipWithError("the scene had no settled frame");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(scene->mean * 1e-6);
    state.counters["frames"] = scene->settled;
    state.counters["worst_us"] = scene->worst;
}

void EmptyFrames(benchmark::State& state)
{
    if (gRun.baseline.frames == 0)
    {
        state.SkipWithError("the empty scene's frames were not timed");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(gRun.baseline.mean * 1e-6);
    state.counters["frames"] = gRun.baseline.frames;
}

std::string BenchName(const Scene& scene)
{
    return "BM_PlaythroughFrame/" + scene.name;
}

std::string Measured(const std::string& name)
{
    return name + "/iterations:1/manual_time";
}

void PrintScene(const RatioReporter& reporter, const Scene& scene, const double baseline)
{
    const double mean = reporter.WallTime(Measured(BenchName(scene)).c_str());
    const std::string title = scene.name + ": settled frame";
    if (!(mean > 0))
    {
        std::printf("%-48s ERROR: no settled frame timed\n", title.c_str());
        return;
    }
    const double share = mean / kBudgetMicros;
    std::printf("%-48s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", title.c_str(), share, share <= 0.5 ? "met" : "MISSED");
    std::printf("%-48s %6.2fx of the 60 Hz frame (p99 %.2fx; over %d frames, %d visits; worst after '%s')\n",
                (scene.name + ": worst settled frame").c_str(), scene.worst / kBudgetMicros, scene.p99 / kBudgetMicros,
                scene.settled, scene.visits, scene.worstStep.c_str());
    if (baseline > 0)
        std::printf("%-48s %6.2fx of the empty scene's (the drive's own %.0f us a frame taken out)\n",
                    (scene.name + ": against the empty scene").c_str(), mean / baseline, scene.drive);
    std::printf("%-48s %6.2fx of the 60 Hz frame at worst over %d frames, %d screenshots left out\n",
                (scene.name + ": loads and transitions").c_str(), scene.unsettledWorst / kBudgetMicros, scene.unsettled,
                scene.shots);
    const double perFrame = scene.bytes / scene.settled;
    std::printf("%-48s %8.1f bytes a frame; %d of %d frames allocated, %.0f at most; %d logged (goal: 0) %s\n",
                (scene.name + ": allocated").c_str(), perFrame, scene.byteFrames, scene.settled, scene.worstBytes,
                scene.logFrames, scene.bytes == 0 ? "met" : "MISSED");
    if (scene.byteFrames > 0)
    {
        std::printf("%-48s %.0f bytes in the %d frames that logged; %d frames allocated without a log line; most in the "
                    "frames after '%s' (%.0f bytes); the first after '%s'\n",
                    "", scene.loggedBytes, scene.logFrames, scene.unloggedByteFrames, scene.topStep.c_str(), scene.topStepBytes,
                    scene.firstBytesStep.c_str());
        // The logging frames' share apart: a line the game logs each frame is allowed its bytes.
        std::printf("%-48s %8.1f bytes a frame in the frames that logged, %.1f a frame in the others\n",
                    (scene.name + ": allocated, logging apart").c_str(), scene.logFrames > 0 ? scene.loggedBytes / scene.logFrames : 0.0,
                    scene.settled > scene.logFrames ? (scene.bytes - scene.loggedBytes) / (scene.settled - scene.logFrames) : 0.0);
    }
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    PlayOnce();
    for (const Scene& scene : gRun.scenes)
        benchmark::RegisterBenchmark(BenchName(scene).c_str(), &SettledFrames, &scene)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PlaythroughEmptySceneFrame", &EmptyFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.WallTime("BM_PlaythroughEmptySceneFrame/iterations:1/manual_time");
    if (baseline > 0)
        std::printf("%-48s %8.1f us a frame, %.1f bytes a frame over %d frames\n", "The empty scene (baseline)", baseline,
                    gRun.baseline.frames > 0 ? gRun.baseline.bytes / gRun.baseline.frames : 0.0, gRun.baseline.frames);
    int met = 0, missed = 0, quiet = 0, allocating = 0;
    for (const Scene& scene : gRun.scenes)
    {
        PrintScene(reporter, scene, baseline);
        if (scene.settled > 0 && scene.bytes == 0)
            ++quiet;
        else
            ++allocating;
        const double mean = reporter.WallTime(Measured(BenchName(scene)).c_str());
        if (mean > 0 && mean / kBudgetMicros <= 0.5)
            ++met;
        else
            ++missed;
    }
    std::printf("%-48s %d scenes within half the frame, %d not\n", "The playthrough's settled frames", met, missed);
    std::printf("%-48s %d scenes allocate nothing, %d do\n", "The playthrough's settled bytes", quiet, allocating);
    benchmark::Shutdown();
    return gRun.passed && gRun.status == 0 && !gRun.unreadable && !gRun.scenes.empty() ? 0 : 1;
}
