// Loading the game's largest scene (its level file; the first scene, which shares mainData with the global
// managers, aside), per object, against loading the sample level, written as a level file of its own, per
// object. Both folders are written in one process (the content build's world, with the game's assemblies
// live, and the sample folder made beside it); each folder is read through its own persistent manager, and
// a load reads every object of the level file and integrates it. What the level points at in other files
// (scripts, materials, built-ins) is loaded by a first, untimed load and stays, and the level's objects are
// destroyed between loads outside the timing, so each load measures the level file alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "tools/ContentBuilder/ContentBuild.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
struct Folder
{
    std::string path;
    std::string level;
    size_t objects = 0;
};

Folder gGame;
Folder gSample;

// The folder whose manager is live, and the manager.
const Folder* gOpen = nullptr;
std::unique_ptr<PathNamePersistentManager> gManager;
std::string gPreviousProjectFolder;

// The level file of a folder holding the most objects.
std::string LargestLevel(const DataFolderWriter& writer)
{
    std::string largest;
    size_t most = 0;
    for (int level = 1; level < 256; ++level)
    {
        const std::string name = DataFolderLevelFileName(level);
        if (writer.GetObjectCount(name) > most)
        {
            most = writer.GetObjectCount(name);
            largest = name;
        }
    }
    return largest;
}

void DestroyLoaded(const dynamic_array<InstanceID>& ids)
{
    for (InstanceID id : ids)
        if (Object* object = Object::FindLoadedObjectByID(id))
            DestroySingleObject(object);
}

// Reads every object of the open folder's level; false when the file did not load whole.
bool LoadLevel(dynamic_array<InstanceID>& ids)
{
    dynamic_array<int32_t> pathIDs;
    ids.clear();
    if (gManager->LoadFileCompletely(gOpen->level, pathIDs, ids, -1, false, nullptr) != 0)
        return false;
    gManager->IntegrateAllThreadedObjects();
    for (InstanceID id : ids)
        if (Object::FindLoadedObjectByID(id) == nullptr)
            return false;
    return true;
}

// Closes the open folder: what its manager loaded (the level's dependencies) goes with it, so the next
// manager's instance ids are free, and the built-in table empties.
void Close()
{
    if (!gManager)
        return;
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(CLASS_Object, &objects, false);
    for (Object* object : objects)
        if (object->IsPersistent())
            DestroySingleObject(object);
    CleanupBuiltinResources();
    gManager.reset();
    gOpen = nullptr;
}

// The folder's own manager (the other one's is closed first), with its built-in table, warmed by one load.
bool Open(const Folder& folder)
{
    if (gOpen == &folder)
        return true;
    Close();
    SetProjectFolder(folder.path);
    gManager.reset(new PathNamePersistentManager(2));
    gManager->SetPathRemap(kBuiltinResourcesPath, DataFolderBuiltinResourcesPath(folder.path));
    CleanupBuiltinResources();
    InitializeBuiltinResources();
    gOpen = &folder;
    dynamic_array<InstanceID> ids;
    const bool loaded = LoadLevel(ids);
    DestroyLoaded(ids);
    return loaded;
}

void LoadFolderLevel(benchmark::State& state, const Folder& folder)
{
    if (!Open(folder))
    {
        state.SkipWithError("the level did not load");
        return;
    }
    dynamic_array<InstanceID> ids;
    for (auto _ : state)
    {
        if (!LoadLevel(ids))
        {
            state.SkipWithError("the level did not load");
            return;
        }
        state.PauseTiming();
        DestroyLoaded(ids);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(folder.objects));
}

void BM_LoadLargestScene(benchmark::State& state)
{
    LoadFolderLevel(state, gGame);
}
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMicrosecond);

void BM_BaselineLoadSampleLevel(benchmark::State& state)
{
    LoadFolderLevel(state, gSample);
}
BENCHMARK(BM_BaselineLoadSampleLevel)->Unit(benchmark::kMicrosecond);

bool WriteFolder(DataFolderWriter& writer, const std::string& path, Folder& folder)
{
    folder.path = path;
    folder.level = LargestLevel(writer);
    folder.objects = writer.GetObjectCount(folder.level);
    if (folder.level.empty() || !writer.Write(path))
    {
        fprintf(stderr, "The folder %s was not written\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    char scratch[] = "/tmp/halvo-content-load-bench-XXXXXX";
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
        // As a level file of its own (the folder's first level shares mainData with the global managers).
        AddSampleLevel(sample, made, builtins, 1);
        gPreviousProjectFolder = GetProjectFolder();
        const bool written = WriteFolder(game, AppendPathName(scratch, "game"), gGame) &&
                             WriteFolder(sample, AppendPathName(scratch, "sample"), gSample);
        if (written)
        {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double gameTime = reporter.Time("BM_LoadLargestScene");
            const double sampleTime = reporter.Time("BM_BaselineLoadSampleLevel");
            if (gameTime > 0 && sampleTime > 0)
            {
                const double ratio = (gameTime / static_cast<double>(gGame.objects)) /
                                     (sampleTime / static_cast<double>(gSample.objects));
                printf("\n%-48s %6.2fx of BM_BaselineLoadSampleLevel per object (goal: at most 1.50x) %s\n",
                       "loading the game's largest scene", ratio, ratio <= 1.5 ? "met" : "MISSED");
                printf("(%s of the game: %zu objects; %s of the sample: %zu)\n", gGame.level.c_str(),
                       gGame.objects, gSample.level.c_str(), gSample.objects);
            }
        }
        Close();
        SetProjectFolder(gPreviousProjectFolder);
        DestroySampleObjects(made);
        ran = written;
        return written;
    };
    const int status = BuildGameContent(options);
    benchmark::Shutdown();
    const std::string removal = std::string("rm -rf '") + scratch + "'";
    if (std::system(removal.c_str()) != 0)
        fprintf(stderr, "The scratch folder %s stays\n", scratch);
    GetMemoryManager().ThreadCleanup();
    return ran && status == 0 ? 0 : 1;
}
