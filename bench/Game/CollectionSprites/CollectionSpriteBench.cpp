// A collection sprite switching between two four-vertex frames of one size and layout (the cheap path:
// positions and texture coordinates in place) against the plain loop that writes the same scaled positions
// and texture coordinates into a mesh (goal: within 1.2x); the cheap path between frames of two sizes,
// which also writes the bounds, against the plain loop with the bounds, and the full switch between
// sprites of two layouts against the plain loop (ratios printed).
//
//   bench_collection_sprites [benchmark options]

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
// A script asset for one class of the first pass; the switches send no engine messages, so it lists none.
class CollectionBenchScript : public EditorExtension
{
public:
    explicit CollectionBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~CollectionBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    MonoClass* scriptClass = nullptr;
    int scriptType = 0;
    std::vector<ScriptingMethod*> methods = std::vector<ScriptingMethod*>(kEngineMessageBase, nullptr);
};

class CollectionBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        CollectionBenchScript* script = dynamic_cast<CollectionBenchScript*>(&object);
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
CollectionBenchScriptReader gReader;

void RegisterClass_CollectionBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript",
                          sizeof(CollectionBenchScript), &ProduceObject<CollectionBenchScript>, false);
}

MonoClass* gLoops = nullptr;

MonoObject* Call(const char* name, void* argument = nullptr)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, argument == nullptr ? 0 : 1);
    if (method == nullptr)
        return nullptr;
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, nullptr, argument == nullptr ? nullptr : arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

int CallInt(const char* name, int argument)
{
    MonoObject* result = Call(name, &argument);
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

CollectionBenchScript* MakeScript(MonoImage* image, const char* name, int scriptType)
{
    MonoClass* klass = mono_class_from_name(image, "", name);
    if (klass == nullptr)
        return nullptr;
    CollectionBenchScript* script = static_cast<CollectionBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    script->scriptType = scriptType;
    return script;
}

constexpr int kSwitches = 1000;

void RunSwitches(benchmark::State& state, const char* loop)
{
    for (auto _ : state)
    {
        if (CallInt(loop, kSwitches) < 0)
        {
            state.SkipWithError("the loop threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

void BM_CheapSwitch(benchmark::State& state)
{
    RunSwitches(state, "Cheap");
}
BENCHMARK(BM_CheapSwitch)->Unit(benchmark::kMicrosecond);

void BM_ResizedSwitch(benchmark::State& state)
{
    RunSwitches(state, "Resized");
}
BENCHMARK(BM_ResizedSwitch)->Unit(benchmark::kMicrosecond);

void BM_FullSwitch(benchmark::State& state)
{
    RunSwitches(state, "Full");
}
BENCHMARK(BM_FullSwitch)->Unit(benchmark::kMicrosecond);

void BM_PlainAssignments(benchmark::State& state)
{
    RunSwitches(state, "Plain");
}
BENCHMARK(BM_PlainAssignments)->Unit(benchmark::kMicrosecond);

void BM_PlainWithBounds(benchmark::State& state)
{
    RunSwitches(state, "PlainWithBounds");
}
BENCHMARK(BM_PlainWithBounds)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject(
        "collection-bench", managed, HALVO_BENCH_SCRIPTS, "CollectionSpriteBenchScripts.dll");
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(),
                          AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(
        project,
        []
        {
            Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_CollectionBenchScript, nullptr,
                                           nullptr, nullptr);
        });
    MonoManager* mono = nullptr;
    if (EngineScriptingBench::LoadAssemblies(
            mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                   "CollectionSpriteBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops =
        scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "CollectionSpriteLoops") : nullptr;
    if (gLoops == nullptr || firstpass == nullptr || MakeScript(firstpass, "SpriteSheet2D", 0) == nullptr ||
        MakeScript(firstpass, "MeshSprite2D", 0) == nullptr)
    {
        std::fprintf(stderr, "the collection sprite bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    MonoObject* built = Call("SetUp");
    if (built == nullptr || *static_cast<int*>(mono_object_unbox(built)) != 16)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the bench sprites were not built\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("cheap-path sprite switch", "BM_CheapSwitch", "BM_PlainAssignments", 1.2);
    reporter.PrintRatio("full-path sprite switch", "BM_FullSwitch", "BM_PlainAssignments", 0.0);
    reporter.PrintRatio("cheap-path switch, frames of two sizes", "BM_ResizedSwitch", "BM_PlainWithBounds",
                        0.0);
    reporter.PrintRatio("cheap-path switch, frames of two sizes", "BM_ResizedSwitch", "BM_PlainAssignments",
                        0.0);
    benchmark::Shutdown();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
