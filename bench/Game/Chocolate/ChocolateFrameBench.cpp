// Whole frames of the chocolate game in the headless player (llvmpipe, two rasterizer threads as the GL
// tests pin), played by the chocolate drive from a tapped customer to the serving scene: the stirring
// frames (spoon, mixture, swirls, chunks shrinking) and the frames of a skewer moved about in the dipping
// pot's chocolate. One player run times them all; each benchmark's time is their mean. Goal: each frame
// within half the 60 Hz budget (16,667 us).
//
//   bench_chocolate_frame [benchmark options]

#include <benchmark/benchmark.h>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

// One player run with the timing drive; its frames are kept for both benchmarks.
Run gRun({"HalvoBench.ChocolateFrameDrive", "chocolate-frame", 4000, nullptr, "the chocolate player run"});

void BM_ChocolateStirringFrame(benchmark::State& state)
{
    TimeFrames(state, gRun, "ChocolateStirMicros");
}
BENCHMARK(BM_ChocolateStirringFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_ChocolateDippingFrame(benchmark::State& state)
{
    TimeFrames(state, gRun, "ChocolateDipMicros");
}
BENCHMARK(BM_ChocolateDippingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShare("The chocolate game's stirring frame",
               reporter.WallTime("BM_ChocolateStirringFrame/iterations:1/manual_time"));
    PrintShare("The chocolate game's dipping frame",
               reporter.WallTime("BM_ChocolateDippingFrame/iterations:1/manual_time"));
    benchmark::Shutdown();
    return gRun.passed && !gRun.Series("ChocolateStirMicros").empty() &&
                   !gRun.Series("ChocolateDipMicros").empty()
               ? 0
               : 1;
}
