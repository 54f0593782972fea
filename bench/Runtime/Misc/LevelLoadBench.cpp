// A replacing level load of 10,000 and 100,000 small objects (active game objects with a transform, half
// and half) through the persistent manager and the preload thread, against reading the same level file's
// bytes from disk. The previous level is destroyed and the loading thread stopped outside the timing, so
// each load measures reading, integration, waking and the level-load services, not the thread's idle poll.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
// Level 1 holds 10,000 objects, level 2 100,000.
const int kLevelObjects[] = {0, 10000, 100000};

struct BenchData
{
    std::string folder;
    std::unique_ptr<PathNamePersistentManager> manager;
};

BenchData* gData = nullptr;

// Registration comes first, then InitializeAllClasses works on the whole set, and the manager and
// message tables are built after that. PrepareData calls this before it creates an object or a
// manager.
void RegisterClasses()
{
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_GameManager();
    RegisterClass_GlobalGameManager();
    RegisterClass_LevelGameManager();
    RegisterClass_BuildSettings();
    RegisterClass_PreloadData();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    GetMessageHandler().BuildMessageTable();
    BuildMessageHandlers();
}

// Writes the Data folder once: mainData with the build settings, then the two levels.
bool PrepareData()
{
    // Both benchmarks call this, so the first one to run does the work and later calls reuse the
    // folder and the manager. Class registration therefore happens once per process.
    if (gData != nullptr)
        return true;
    RegisterClasses();
    // mkdtemp overwrites the X's in place, so this must be a writable local array. The returned
    // pointer refers to that array, which is why the path is copied into gData->folder.
    char pattern[] = "/tmp/halvo-levelbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr)
        return false;
    gData = new BenchData();
    gData->folder = made;
    SetProjectFolder(gData->folder);

    DataFolderWriter writer;
    // The scene names line up with kLevelObjects: Menu is index 0 and gets no objects here, Small
    // is level 1 and Large is level 2.
    writer.AddGlobalManagerData(ManagerTable::kBuildSettings, CLASS_BuildSettings,
                                WriteBuildSettingsData({"Menu", "Small", "Large"}));
    std::vector<Object*> sources;
    for (int level = 1; level <= 2; ++level)
    {
        // Each pass makes two objects, a game object and its transform, hence the half: level 1
        // takes 5,000 passes for its 10,000 objects.
        for (int i = 0; i < kLevelObjects[level] / 2; ++i)
        {
            Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
                Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
            gameObject->Reset();
            gameObject->SetName("Prop");
            Transform* transform = static_cast<Transform*>(
                Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister));
            transform->Reset();
            // The pair is joined before either half is handed to the writer.
            gameObject->AttachComponent(*transform);
            writer.AddSceneObject(level, *gameObject);
            writer.AddSceneObject(level, *transform);
            sources.push_back(gameObject);
            sources.push_back(transform);
        }
    }
    const bool written = writer.Write(gData->folder);
    // The source objects live until Write has returned, then go whether or not it succeeded, so
    // that no level load runs with them still in memory. The deletions happen with the object
    // mutex held.
    LockObjectMutex();
    for (Object* object : sources)
        DeleteObjectNow(object);
    UnlockObjectMutex();
    if (!written)
        return false;

    gData->manager.reset(new PathNamePersistentManager(2));
    // The file ID asked for in mainData is the manager's table index plus one.
    Object* settings = gData->manager->ReadAndActivateObject(
        gData->manager->GetInstanceIDFromPathAndFileID("mainData", ManagerTable::kBuildSettings + 1));
    // The checked cast turns away a null or an object of another class, so the static_cast below
    // only sees build settings.
    if (DynamicObjectCast<BuildSettings>(settings) == nullptr)
        return false;
    SetManagerInTable(ManagerTable::kBuildSettings, static_cast<GameManager*>(settings));
    return true;
}

void BM_LevelLoad(benchmark::State& state)
{
    if (!PrepareData())
    {
        state.SkipWithError("the Data folder could not be written");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // The teardown sits at the start of the pass, so the first pass begins in the same state
        // as later ones: no previous level and no preload manager.
        DestroyPreviousLevel();
        DestroyPreloadManager();
        state.ResumeTiming();

        PreloadLevelOperation* operation = LoadLevelAsync("", level, false, true);
        if (operation == nullptr)
        {
            state.SkipWithError("the level could not be resolved");
            return;
        }
        // A single update has to carry the load to its end. The operation is not polled over
        // further frames, and one that is still unfinished marks the run as failed.
        GetPreloadManager().FrameUpdate();
        if (!operation->IsFinished())
            state.SkipWithError("the level did not finish loading");
        // Released only after the last look at IsFinished, since the operation must not be used
        // afterwards.
        operation->Release();
    }
    state.counters["objects"] = kLevelObjects[level];
    // The last pass leaves its level loaded, so it is torn down here before the next argument or
    // benchmark runs.
    DestroyPreviousLevel();
    DestroyPreloadManager();
}
// Loading runs partly on another thread, which the main thread's CPU time would miss, so real time
// is measured. UseRealTime also adds the "/real_time" ending that main looks results up by.
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLevelBytes(benchmark::State& state)
{
    if (!PrepareData())
    {
        state.SkipWithError("the Data folder could not be written");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    const std::string path = AppendPathName(gData->folder, DataFolderLevelFileName(level));
    // Sized once from the file's length outside the loop, so the timed part is the read without
    // the allocation.
    std::vector<uint8_t> bytes(static_cast<size_t>(GetFileLength(path)));
    for (auto _ : state)
    {
        if (!ReadFromFile(path, bytes.data(), bytes.size()))
            state.SkipWithError("the level file could not be read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadLevelBytes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Results are found by full benchmark name, made of function, argument and time suffix. A
    // change to the Arg or UseRealTime calls above has to be repeated in these strings.
    reporter.PrintRatio("Level load of 10,000 objects", "BM_LevelLoad/1/real_time",
                        "BM_ReadLevelBytes/1/real_time");
    reporter.PrintRatio("Level load of 100,000 objects", "BM_LevelLoad/2/real_time",
                        "BM_ReadLevelBytes/2/real_time");
    reporter.PrintRatio("Level load, 100,000 against 10,000 objects", "BM_LevelLoad/2/real_time",
                        "BM_LevelLoad/1/real_time");
    // gData stays null when a filter leaves out both benchmarks or the scratch folder could not be
    // made, and then there is nothing to remove. Otherwise the preload manager goes before the
    // folder it loads from.
    if (gData != nullptr)
    {
        DestroyPreloadManager();
        DeleteFileOrDirectory(gData->folder);
    }
    benchmark::Shutdown();
    return 0;
}
