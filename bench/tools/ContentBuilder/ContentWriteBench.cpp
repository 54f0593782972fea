// Writing the game's largest scene (its level file), per object, against the folder writer's Build of the
// sample folder, per object; the whole game folder is timed too. Both folders are built in one process (the
// content build's world, the sample folder made beside it) and only the writer's Build/BuildFile is timed, so
// the ratios show what the game's objects cost to write.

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
// The callback in main points these at its writers before the benchmarks run, because a registered
// benchmark function receives only its State. The sample writer is a local of that callback, so
// the pointers must not be used after it returns.
DataFolderWriter* gGame = nullptr;
DataFolderWriter* gSample = nullptr;
std::string gLargestScene;

// The level file of the game folder holding the most objects.
std::string LargestScene(const DataFolderWriter& writer)
{
    // Stays empty when no level from 1 to 255 holds an object; main then gives up before running a
    // benchmark.
    std::string largest;
    size_t most = 0;
    for (int level = 1; level < 256; ++level)
    {
        const std::string name = DataFolderLevelFileName(level);
        const size_t count = writer.GetObjectCount(name);
        // The strict comparison keeps the lowest-numbered level on a tie and never picks a level
        // with no objects.
        if (count > most)
        {
            most = count;
            largest = name;
        }
    }
    return largest;
}

void BuildFolder(benchmark::State& state, DataFolderWriter* writer)
{
    // Declared outside the loop so that constructing the map is not timed; every iteration hands
    // Build the same map.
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
    // Counts objects, not folders: 10 iterations over a folder of 500 objects report 5000 items,
    // which makes the items rate comparable between folders of different size.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(writer->GetObjectCount()));
}

void BM_WriteLargestScene(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    for (auto _ : state)
    {
        // Builds the one level file in memory, with the buffer reused between iterations as in
        // BuildFolder.
        if (!gGame->BuildFile(gLargestScene, bytes))
        {
            state.SkipWithError("the scene did not build");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(gGame->GetObjectCount(gLargestScene)));
}
BENCHMARK(BM_WriteLargestScene)->Unit(benchmark::kMicrosecond);

void BM_WriteGameFolder(benchmark::State& state)
{
    BuildFolder(state, gGame);
}
BENCHMARK(BM_WriteGameFolder)->Unit(benchmark::kMicrosecond);

void BM_BaselineWriteSampleFolder(benchmark::State& state)
{
    BuildFolder(state, gSample);
}
BENCHMARK(BM_BaselineWriteSampleFolder)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    char scratch[] = "/tmp/halvo-content-bench-XXXXXX";
    // mkdtemp replaces the X characters inside the array itself, so the array must be writable and
    // this call must come before the symlink that uses the finished path.
    if (mkdtemp(scratch) == nullptr ||
        symlink(HALVO_MANAGED_FOLDER, AppendPathName(scratch, "Managed").c_str()) != 0)
    {
        fprintf(stderr, "No scratch folder for the content build\n");
        return 1;
    }
    ContentBuildOptions options;
    options.dataFolder = scratch;
    options.builderAssembly = HALVO_CONTENT_BUILDERS;
    // Becomes true only at the end of the callback, so an early return there makes the process
    // exit with 1 whatever status the build gives.
    bool ran = false;
    // The benchmarks run inside this callback because the filled game writer is handed over here,
    // while the sample writer and its objects are alive beside it.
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
        gLargestScene = LargestScene(game);
        if (gLargestScene.empty())
            return false;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double sampleTime = reporter.Time("BM_BaselineWriteSampleFolder");
        // Both sides are reduced to time per object before they are compared. With 400 us for 200
        // sample objects (2 us each) and 7500 us for a scene of 3000 (2.5 us each), the ratio is
        // 1.25 and the goal is met.
        const double samplePerObject = sampleTime / static_cast<double>(sample.GetObjectCount());
        const double sceneTime = reporter.Time("BM_WriteLargestScene");
        const double folderTime = reporter.Time("BM_WriteGameFolder");
        // Without a positive time on both sides no ratio is printed. A missed goal is only printed
        // too; it does not change the exit code.
        if (sceneTime > 0 && samplePerObject > 0)
        {
            const double ratio = sceneTime / static_cast<double>(game.GetObjectCount(gLargestScene)) / samplePerObject;
            printf("\n%-48s %6.2fx of BM_BaselineWriteSampleFolder per object (goal: at most 1.50x) %s\n",
                   "writing the game's largest scene", ratio, ratio <= 1.5 ? "met" : "MISSED");
        }
        if (folderTime > 0 && samplePerObject > 0)
            printf("%-48s %6.2fx of BM_BaselineWriteSampleFolder per object\n", "writing the whole game folder",
                   folderTime / static_cast<double>(game.GetObjectCount()) / samplePerObject);
        printf("(%s: %zu objects; %zu in the game folder, %zu in the sample folder)\n", gLargestScene.c_str(),
               game.GetObjectCount(gLargestScene), game.GetObjectCount(), sample.GetObjectCount());
        // Comes after the last use of the sample writer, which was filled from these objects.
        DestroySampleObjects(made);
        ran = true;
        return true;
    };
    const int status = BuildGameContent(options);
    benchmark::Shutdown();
    // The path is a fixed prefix plus the suffix from mkdtemp, so single quotes are enough for the
    // shell. rm removes the Managed symlink itself and leaves the folder it points to.
    const std::string removal = std::string("rm -rf '") + scratch + "'";
    if (std::system(removal.c_str()) != 0)
        fprintf(stderr, "The scratch folder %s stays\n", scratch);
    GetMemoryManager().ThreadCleanup();
    return ran && status == 0 ? 0 : 1;
}
