// Animated collection sprites from scripts: the Update of 1,000 sprites playing a looping clip against a
// plain managed loop doing the same clock-to-frame mapping over arrays (goal: within 2x), on updates that
// keep the shown frame; and, for the record, with a new frame every other update, where the sprites switch
// sprite through the base's cheap path and the loop writes the same positions, normals, tangents, texture
// coordinates and bounds to a mesh.
//
//   bench_animated_sprites [benchmark options]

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
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kSprites = 1000;

// A script asset for one class of the first pass; the sprites are driven by the loops, so it lists no
// engine messages.
class AnimatedBenchScript : public EditorExtension
{
public:
    explicit AnimatedBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~AnimatedBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    MonoClass* scriptClass = nullptr;
    std::vector<ScriptingMethod*> methods = std::vector<ScriptingMethod*>(kEngineMessageBase, nullptr);
};

class AnimatedBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        AnimatedBenchScript* script = dynamic_cast<AnimatedBenchScript*>(&object);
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
AnimatedBenchScriptReader gReader;

void RegisterClass_AnimatedBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(AnimatedBenchScript),
                          &ProduceObject<AnimatedBenchScript>, false);
}

MonoClass* gLoops = nullptr;

// The static method's int answer, -1 when it raised.
int CallInt(const char* name, std::vector<int> arguments = {})
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, static_cast<int>(arguments.size()));
    std::vector<void*> pointers;
    for (int& argument : arguments)
        pointers.push_back(&argument);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, pointers.empty() ? nullptr : pointers.data(), &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

bool MakeScript(MonoImage* image, const char* name)
{
    MonoClass* klass = mono_class_from_name(image, "", name);
    if (klass == nullptr)
        return false;
    AnimatedBenchScript* script = static_cast<AnimatedBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    return true;
}

// range(0) is the clip: 0 a new frame every other update, 1 one frame held.
void RunLoop(benchmark::State& state, const char* loop)
{
    const int clip = static_cast<int>(state.range(0));
    if (CallInt("SetUp", {kSprites, clip}) != kSprites)
    {
        state.SkipWithError("the sprites did not play");
        return;
    }
    MonoMethod* method = mono_class_get_method_from_name(gLoops, loop, 0);
    EngineScriptingBench::RunManagedLoop(state, method, nullptr, kSprites);
}

void BM_AnimatedUpdate(benchmark::State& state)
{
    RunLoop(state, "UpdateSprites");
}
BENCHMARK(BM_AnimatedUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainMapping(benchmark::State& state)
{
    RunLoop(state, state.range(0) == 0 ? "MapAndShowFrames" : "MapFrames");
}
BENCHMARK(BM_PlainMapping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject(
        "animated-sprite-bench", managed, HALVO_BENCH_SCRIPTS, "AnimatedSpriteBenchScripts.dll");
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_AnimatedBenchScript, nullptr, nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    // The second slot is the editor's, unused by a player.
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "AnimatedSpriteBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "AnimatedSpriteLoops") : nullptr;
    if (gLoops == nullptr || firstpass == nullptr || !MakeScript(firstpass, "SpriteSheet2D") ||
        !MakeScript(firstpass, "SpriteClipLibrary2D") || !MakeScript(firstpass, "AnimatedSprite2D"))
    {
        std::fprintf(stderr, "the animated sprite bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    // Every update is a 1/60 s frame.
    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, time);
    time->SetTime(1.0);
    time->SetTime(1.0 + 1.0 / 60.0);
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("Update of 1,000 animated sprites keeping their frame", "BM_AnimatedUpdate/1",
                        "BM_PlainMapping/1", 2.0);
    reporter.PrintRatio("Update of 1,000 animated sprites, a new frame every other update", "BM_AnimatedUpdate/0",
                        "BM_PlainMapping/0");
    benchmark::Shutdown();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
