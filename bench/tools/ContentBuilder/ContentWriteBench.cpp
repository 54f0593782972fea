// Writing the game's folder, per object, against the folder writer's Build of the sample folder, per
// object: both folders are built in one process (the content build's world, the sample folder made beside
// it) and only DataFolderWriter::Build is timed, so the ratio shows what the game's objects cost to write.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "tools/ContentBuilder/ContentBuild.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
DataFolderWriter* gGame = nullptr;
DataFolderWriter* gSample = nullptr;

void BuildFolder(benchmark::State& state, DataFolderWriter* writer)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (auto _ : state)
    {
        if (!writer->Build(files))
        {
            state.SkipWithError("the folder did not build");
            return;
        }
        benchmark::DoNotOptimize(files.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(writer->GetObjectCount()));
}

void BM_WriteGameFolder(benchmark::State& state)
{
    BuildFolder(state, gGame);
}
BENCHMARK(BM_WriteGameFolder)->Unit(benchmark::kMillisecond);

void BM_BaselineWriteSampleFolder(benchmark::State& state)
{
    BuildFolder(state, gSample);
}
BENCHMARK(BM_BaselineWriteSampleFolder)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    char scratch[] = "/tmp/halvo-content-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr ||
        symlink(HALVO_MANAGED_FOLDER, AppendPathName(scratch, "Managed").c_str()) != 0)
    {
        fprintf(stderr, "No scratch folder for the content build\n");
        return 1;
    }
    ContentBuildOptions options;
    options.dataFolder = scratch;
    options.builderAssembly = HALVO_CONTENT_BUILDERS;
    bool ran = false;
    options.beforeWrite = [&](DataFolderWriter& game)
    {
        DataFolderWriter sample;
        std::vector<Object*> made;
        std::map<std::string, Object*> builtins;
        if (!AddSampleFolderBase(sample, made, SampleDataOptions(), builtins))
            return false;
        AddSampleLevel(sample, made, builtins);
        gGame = &game;
        gSample = &sample;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double gameTime = reporter.Time("BM_WriteGameFolder");
        const double sampleTime = reporter.Time("BM_BaselineWriteSampleFolder");
        if (gameTime > 0 && sampleTime > 0)
        {
            const double ratio = (gameTime / static_cast<double>(game.GetObjectCount())) /
                                 (sampleTime / static_cast<double>(sample.GetObjectCount()));
            printf("\n%-48s %6.2fx of BM_BaselineWriteSampleFolder per object (goal: at most 1.50x) %s\n",
                   "writing the game folder", ratio, ratio <= 1.5 ? "met" : "MISSED");
            printf("(%zu objects in the game folder, %zu in the sample folder)\n", game.GetObjectCount(),
                   sample.GetObjectCount());
        }
        DestroySampleObjects(made);
        ran = true;
        return true;
    };
    const int status = BuildGameContent(options);
    benchmark::Shutdown();
    const std::string removal = std::string("rm -rf '") + scratch + "'";
    if (std::system(removal.c_str()) != 0)
        fprintf(stderr, "The scratch folder %s stays\n", scratch);
    GetMemoryManager().ThreadCleanup();
    return ran && status == 0 ? 0 : 1;
}
