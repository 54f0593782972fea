// Whole stirring frames of the deliver-and-stir game in the headless player, played by its frame drive:
// the first tool held still in the pot, each frame scheduling its next step a second on (about 60 steps
// pending), against the same frames with the tool's steps scheduled for the next frame (one pending).
// Growth is held off while timing, so both arms spin alike. Goal: within 1.2x.
//
//   bench_deliver_stir_frame [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

Run gRun({"HalvoBench.DeliverStirFrameDrive", "deliver-stir-frame", 4000, nullptr,
          "the deliver-and-stir player run"});

// The median frame: a frame the system stalls says nothing of the pending calls.
void BM_StirFrameManyPending(benchmark::State& state)
{
    TimeFrames(state, gRun, "DeliverStirManyMicros", &Median);
}
BENCHMARK(BM_StirFrameManyPending)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StirFrameOnePending(benchmark::State& state)
{
    TimeFrames(state, gRun, "DeliverStirOneMicros", &Median);
}
BENCHMARK(BM_StirFrameOnePending)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintWallRatio("a stirring frame, ~60 pending steps vs one",
                            "BM_StirFrameManyPending/iterations:1/manual_time",
                            "BM_StirFrameOnePending/iterations:1/manual_time", 1.2);
    // Managed bytes a stirring frame allocates on the player's thread (each step logs its angle).
    for (const std::string& bytes : gRun.Texts("DeliverStirBytesPerFrame"))
        std::printf("managed bytes a stirring frame allocates,%s", bytes.c_str());
    benchmark::Shutdown();
    return gRun.passed && !gRun.Series("DeliverStirManyMicros").empty() &&
                   !gRun.Series("DeliverStirOneMicros").empty()
               ? 0
               : 1;
}
