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

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// A script asset for one class of the first pass; the builds send no engine messages, so it lists none.
class TileBenchScript : public EditorExtension
{
public:
    explicit TileBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~TileBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    MonoClass* scriptClass = nullptr;
    int scriptType = 0;
    std::vector<ScriptingMethod*> methods = std::vector<ScriptingMethod*>(kEngineMessageBase, nullptr);
};

class TileBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        TileBenchScript* script = dynamic_cast<TileBenchScript*>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->scriptClass;
        view.scriptType = script->scriptType;
        view.methods = script->methods.data();
        view.methodCount = static_cast<int>(script->methods.size());
        view.scriptName = mono_class_get_name(script->scriptClass);
        view.className = mono_class_get_name(script->scriptClass);
        view.nameSpace = mono_class_get_namespace(script->scriptClass);
        return true;
    }
    ScriptingMethod* FindMethodByName(Object&, const char*) override { return nullptr; }
};
TileBenchScriptReader gReader;

void RegisterClass_TileBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(TileBenchScript),
                          &ProduceObject<TileBenchScript>, false);
}

MonoClass* gLoops = nullptr;

MonoObject* Call(const char* name, void* argument = nullptr)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, argument == nullptr ? 0 : 1);
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument == nullptr ? nullptr : arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

int CallInt(const char* name, int argument)
{
    MonoObject* result = Call(name, &argument);
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

TileBenchScript* MakeScript(MonoImage* image, const char* name, int scriptType)
{
    MonoClass* klass = mono_class_from_name(image, "", name);
    if (klass == nullptr)
        return nullptr;
    TileBenchScript* script = static_cast<TileBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    script->scriptType = scriptType;
    return script;
}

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
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("tile-bench", managed, HALVO_BENCH_SCRIPTS,
                                                                          "TileBenchScripts.dll");
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(),
                          AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_TileBenchScript, nullptr, nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "TileBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "TileLoops") : nullptr;
    TileBenchScript* dataScript = firstpass != nullptr ? MakeScript(firstpass, "TileMapData", 1) : nullptr;
    if (gLoops == nullptr || dataScript == nullptr || MakeScript(firstpass, "SpriteSheet2D", 0) == nullptr ||
        MakeScript(firstpass, "ProceduralColliderMesh", 0) == nullptr ||
        MakeScript(firstpass, "ProceduralMeshBase", 0) == nullptr)
    {
        std::fprintf(stderr, "the tile bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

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
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
