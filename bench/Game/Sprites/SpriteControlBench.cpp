// One tick of the sprite animation timer over 1,000 playing sprite controls, each advancing one frame and
// writing that frame's rectangle into its own mesh, against a plain loop that copies the same frames'
// rectangles into 1,000 UV arrays and hands each to its mesh (goal: within 3x).
//
//   bench_sprite_controls [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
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
const int kControls = 1000;

// A script asset for one class of the first pass; the loops call what they need, so it lists no messages.
class ControlBenchScript : public EditorExtension
{
public:
    explicit ControlBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~ControlBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    MonoClass* scriptClass = nullptr;
    std::vector<ScriptingMethod*> methods = std::vector<ScriptingMethod*>(kEngineMessageBase, nullptr);
};

class ControlBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        ControlBenchScript* script = dynamic_cast<ControlBenchScript*>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->scriptClass;
        view.scriptType = 0;
        view.methods = script->methods.data();
        view.methodCount = static_cast<int>(script->methods.size());
        view.scriptName = mono_class_get_name(script->scriptClass);
        view.className = mono_class_get_name(script->scriptClass);
        view.nameSpace = mono_class_get_namespace(script->scriptClass);
        return true;
    }
    ScriptingMethod* FindMethodByName(Object&, const char*) override { return nullptr; }
};
ControlBenchScriptReader gReader;

void RegisterClass_ControlBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(ControlBenchScript),
                          &ProduceObject<ControlBenchScript>, false);
}

MonoClass* gLoops = nullptr;

MonoMethod* Loop(const char* name, int parameters = 0)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

int CallInt(const char* name, int argument)
{
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, 1), nullptr, arguments, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

bool CallVoid(const char* name)
{
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Loop(name), nullptr, nullptr, &exception);
    return exception == nullptr;
}

bool MakeScript(MonoImage* image, const char* name)
{
    MonoClass* klass = mono_class_from_name(image, "", name);
    if (klass == nullptr)
        return false;
    ControlBenchScript* script = static_cast<ControlBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    return true;
}

void BM_ControlTick(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, Loop("ControlTick"), nullptr, kControls);
}
BENCHMARK(BM_ControlTick)->Unit(benchmark::kMicrosecond);

void BM_PlainUVTick(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, Loop("PlainTick"), nullptr, kControls);
}
BENCHMARK(BM_PlainUVTick)->Unit(benchmark::kMicrosecond);

// Every control moves on by exactly one frame a tick.
bool TicksAdvanceOneFrame()
{
    const int before = CallInt("ShownFrame", 0);
    const int last = CallInt("ShownFrame", kControls - 1);
    if (before < 0 || last < 0 || !CallVoid("ControlTick"))
        return false;
    return CallInt("ShownFrame", 0) == (before + 1) % 12 && CallInt("ShownFrame", kControls - 1) == (last + 1) % 12;
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("sprite-control-bench", managed,
                                                                         HALVO_BENCH_SCRIPTS, "SpriteControlBenchScripts.dll");
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_ControlBenchScript, nullptr, nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "SpriteControlBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "SpriteControlLoops") : nullptr;
    if (gLoops == nullptr || firstpass == nullptr || !MakeScript(firstpass, "CompositeSpriteControl") ||
        !MakeScript(firstpass, "SpriteAnimationTimer"))
    {
        std::fprintf(stderr, "the sprite control bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    // Controls join the timer only while the application plays.
    SetIsWorldPlaying(true);
    const int listed = CallInt("MakeControls", kControls);
    const int plain = CallInt("MakePlain", kControls);
    SetConsoleSink(nullptr, nullptr);
    if (listed != kControls || plain != kControls || !TicksAdvanceOneFrame())
    {
        std::fprintf(stderr, "%d controls listed, %d plain meshes, or a tick did not move each by one frame\n", listed,
                     plain);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Timer tick, 1,000 controls a frame each", "BM_ControlTick", "BM_PlainUVTick", 3.0);
    benchmark::Shutdown();
    SetIsWorldPlaying(false);
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
