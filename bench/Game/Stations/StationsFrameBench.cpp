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
#include <vector>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

// One player run with the timing drive; its frames are kept for every benchmark.
Run gRun({"HalvoBench.StationsFrameDrive", "stations-frame", 7000, nullptr, "the stations player run"});

void BM_StationsDropFrame(benchmark::State& state)
{
    TimeFrames(state, gRun, "StationsDropMicros");
}
BENCHMARK(BM_StationsDropFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StationsCrankFrame(benchmark::State& state)
{
    TimeFrames(state, gRun, "StationsCrankMicros");
}
BENCHMARK(BM_StationsCrankFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The gravity drop station's frame (20 pieces)",
               reporter.WallTime("BM_StationsDropFrame/iterations:1/manual_time"));
    PrintShare("The crank station's frame, the crank held",
               reporter.WallTime("BM_StationsCrankFrame/iterations:1/manual_time"));
    const std::vector<double>& script = gRun.Series("StationsCrankScriptBytes");
    const std::vector<double>& crank = gRun.Series("StationsCrankBytes");
    const std::vector<double>& stir = gRun.Series("StationsStirBytes");
    const double scriptBytes = Mean(script);
    std::printf("%-48s %8.1f bytes a frame over %zu frames (goal: 0) %s\n",
                "Allocated by the crank and the stations", scriptBytes, script.size(),
                Verdict(scriptBytes == 0 && !script.empty()));
    std::printf("%-48s %8.1f bytes a frame over %zu frames (input and the pit's contacts included)\n",
                "Allocated by all scripts in a crank frame", Mean(crank), crank.size());
    std::printf(
        "%-48s %8.1f bytes a frame over %zu frames (the stirring tool's log line of each counted frame)\n",
        "Allocated by the scripts in a stirring frame", Mean(stir), stir.size());
    benchmark::Shutdown();
    return gRun.passed && !gRun.Series("StationsDropMicros").empty() &&
                   !gRun.Series("StationsCrankMicros").empty()
               ? 0
               : 1;
}
