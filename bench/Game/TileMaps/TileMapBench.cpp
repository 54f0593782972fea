// The tile map's and the sprite batch's builds from scripts, against raw loops that write the same arrays
// into the same meshes:
//   - the render meshes of a 128 x 128 map (16 partitions of 32 x 32 four-vertex tiles) against the raw
//     loop over the same partitions' meshes (goal: within 3x);
//   - welding and duplicate-triangle removal of one partition of 32 x 32 box tiles (8,192 corners, 24,576
//     indices) against Array.Sort of 8,192 floats and one pass over the indices (goal: within 6x), and the
//     64 x 64 partition against the 32 x 32 one (goal: at most 5x);
//   - a batch of 10,000 one-quad records against the raw loop into its mesh (goal: within 3x).
//
//   bench_tile_maps [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
using namespace FirstPassBench;

void BM_WeldPartition(benchmark::State& state)
{
    const int tiles = static_cast<int>(state.range(0));
    if (CallInt("SetUpWeld", tiles) != tiles * tiles * 8)
    {
        state.SkipWithError("the partition's corners were not made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Call("Weld"));
    state.SetItemsProcessed(state.iterations() * tiles * tiles * 8);
}
BENCHMARK(BM_WeldPartition)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_SortBaseline(benchmark::State& state)
{
    CallInt("SetUpWeld", 32);
    for (auto _ : state)
        benchmark::DoNotOptimize(Call("SortBaseline"));
    state.SetItemsProcessed(state.iterations() * 32 * 32 * 8);
}
BENCHMARK(BM_SortBaseline)->Unit(benchmark::kMillisecond);

// The map and the batch are made when their benchmarks first run, after the weld's, so the weld runs on a
// heap without them.
MonoObject* gDataInstance = nullptr;
bool gMapReady = false;
bool gBatchReady = false;

bool MapReady()
{
    if (!gMapReady)
    {
        MonoObject* built = Call("SetUpMap", gDataInstance);
        gMapReady = built != nullptr && *static_cast<int*>(mono_object_unbox(built)) == 16;
    }
    return gMapReady;
}

bool BatchReady()
{
    if (!gBatchReady)
        gBatchReady = CallInt("SetUpBatch", 10000) == 40000;
    return gBatchReady;
}

void BM_MapRenderMeshes(benchmark::State& state)
{
    if (!MapReady())
    {
        state.SkipWithError("the map did not build");
        return;
    }
    for (auto _ : state)
        Call("BuildMap");
    state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_MapRenderMeshes)->Unit(benchmark::kMillisecond);

void BM_MapRawLoop(benchmark::State& state)
{
    if (!MapReady())
    {
        state.SkipWithError("the map did not build");
        return;
    }
    for (auto _ : state)
        Call("RawMap");
    state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_MapRawLoop)->Unit(benchmark::kMillisecond);

void BM_BatchBuild(benchmark::State& state)
{
    if (!BatchReady())
    {
        state.SkipWithError("the batch did not build");
        return;
    }
    for (auto _ : state)
        Call("BuildBatch");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BatchBuild)->Unit(benchmark::kMillisecond);

void BM_BatchRawLoop(benchmark::State& state)
{
    if (!BatchReady())
    {
        state.SkipWithError("the batch did not build");
        return;
    }
    for (auto _ : state)
        Call("RawBatch");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BatchRawLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "tile-bench", "TileBenchScripts.dll", "TileLoops"))
        return 1;
    EngineScriptingBench::BenchScript* dataScript = MakeScript("TileMapData", 1);
    if (dataScript == nullptr || MakeScript("SpriteSheet2D") == nullptr ||
        MakeScript("ProceduralColliderMesh") == nullptr || MakeScript("ProceduralMeshBase") == nullptr)
    {
        std::fprintf(stderr, "the tile bench scripts did not load\n");
        return 1;
    }
    InstallHost();

    // The map's data asset: a behaviour without a game object bound to the data class, as a stored one is.
    MonoBehaviour* data =
        static_cast<MonoBehaviour*>(Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    data->Reset();
    data->SetName("TileMapData");
    data->SetScript(PPtr<MonoScriptReference>(dataScript->GetInstanceID()));
    gDataInstance = data->GetScriptType() == 1 ? data->GetInstance() : nullptr;
    if (gDataInstance == nullptr)
    {
        std::fprintf(stderr, "the map's data asset did not bind\n");
        return 1;
    }
    // The instance stays with its engine object until the run ends.
    const uint32_t dataHandle = mono_gchandle_new(gDataInstance, false);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("128 x 128 map render meshes", "BM_MapRenderMeshes", "BM_MapRawLoop", 3.0);
    reporter.PrintRatio("weld 32 x 32 box tiles", "BM_WeldPartition/32", "BM_SortBaseline", 6.0);
    reporter.PrintRatio("weld 64 x 64 against 32 x 32", "BM_WeldPartition/64", "BM_WeldPartition/32", 5.0);
    reporter.PrintRatio("batch of 10,000 records", "BM_BatchBuild", "BM_BatchRawLoop", 3.0);
    benchmark::Shutdown();
    mono_gchandle_free(dataHandle);
    Stop();
    return 0;
}
