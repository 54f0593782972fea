// The floor's rebuild from the saved game in the headless player, on the game's own floor and customer
// prefabs: LoadFloorState of six customers (three waiting, three seated) and six plates, one call a frame,
// against XmlDocument.Load of the same file plus the same six prefabs loaded and instantiated, on the frames
// between (goal: within 1.5x). One player run times both; each benchmark's time is the median of its 200
// timed calls.
//
//   bench_floor_load [benchmark options]

#include <benchmark/benchmark.h>

#include "bench/Game/PlayerFrameRun.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace PlayerFrameRun;

// One player run with the timing drive; its calls are kept for both benchmarks.
Run gRun({"HalvoBench.FloorLoadDrive", "floor-load", 900, nullptr, "the floor load player run"});

void BM_LoadFloorState(benchmark::State& state)
{
    TimeFrames(state, gRun, "FloorLoadMicros", &Median, "the player run did not time its rebuilds");
}
BENCHMARK(BM_LoadFloorState)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_XmlDocumentLoadAndPrefabs(benchmark::State& state)
{
    TimeFrames(state, gRun, "FloorLoadBaselineMicros", &Median, "the player run did not time its baseline");
}
BENCHMARK(BM_XmlDocumentLoadAndPrefabs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintWallRatio("LoadFloorState, 6 customers and 6 plates", "BM_LoadFloorState/iterations:1/manual_time",
                            "BM_XmlDocumentLoadAndPrefabs/iterations:1/manual_time", 1.5);
    benchmark::Shutdown();
    return gRun.passed && !gRun.Series("FloorLoadMicros").empty() && !gRun.Series("FloorLoadBaselineMicros").empty()
               ? 0
               : 1;
}
