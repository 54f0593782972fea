// The bitmap text mesh's rebuild after a text change at 256 glyphs, from scripts, against the plain loop that
// writes the same vertex and texture arrays and assigns each once (goal: within 1.5x); the full build's
// ratio against the same loop is printed too.
//
//   bench_text_meshes [benchmark options]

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
const int kGlyphs = 256;

// A script asset for one class of the first pass; the benchmarks send no engine messages.
class TextBenchScript : public EditorExtension
{
public:
    explicit TextBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~TextBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    MonoClass* scriptClass = nullptr;
    std::vector<ScriptingMethod*> methods = std::vector<ScriptingMethod*>(kEngineMessageBase, nullptr);
};

class TextBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        TextBenchScript* script = dynamic_cast<TextBenchScript*>(&object);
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
TextBenchScriptReader gReader;

void RegisterClass_TextBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(TextBenchScript),
                          &ProduceObject<TextBenchScript>, false);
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

TextBenchScript* MakeScript(MonoImage* image, const char* name)
{
    MonoClass* klass = mono_class_from_name(image, "", name);
    if (klass == nullptr)
        return nullptr;
    TextBenchScript* script = static_cast<TextBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    return script;
}

// Each benchmark runs its managed step in a loop inside the runtime, so the call's own cost stays out.
void RunStep(benchmark::State& state, const char* step)
{
    MonoMethod* method = mono_class_get_method_from_name(gLoops, step, 0);
    if (method == nullptr)
    {
        state.SkipWithError("no such step");
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("the step threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void BM_TextRebuildMesh(benchmark::State& state)
{
    RunStep(state, "Rebuild");
}
BENCHMARK(BM_TextRebuildMesh)->Unit(benchmark::kMicrosecond);

void BM_TextFullBuild(benchmark::State& state)
{
    RunStep(state, "FullBuild");
}
BENCHMARK(BM_TextFullBuild)->Unit(benchmark::kMicrosecond);

void BM_TextRawLoop(benchmark::State& state)
{
    RunStep(state, "Raw");
}
BENCHMARK(BM_TextRawLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("text-bench", managed, HALVO_BENCH_SCRIPTS,
                                                                          "TextMeshBenchScripts.dll");
    std::string bytes;
    if (!ReadStringFromFile(&bytes, HALVO_BENCH_FIRSTPASS) ||
        !WriteBytesToFile(bytes.data(), bytes.size(),
                          AppendPathName(project, "Managed/Assembly-CSharp-firstpass.dll")))
        std::fprintf(stderr, "could not copy %s\n", HALVO_BENCH_FIRSTPASS);
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_TextBenchScript, nullptr, nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "TextMeshBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "TextLoops") : nullptr;
    TextBenchScript* textScript = firstpass != nullptr ? MakeScript(firstpass, "TextMesh2D") : nullptr;
    if (gLoops == nullptr || textScript == nullptr || MakeScript(firstpass, "FontData2D") == nullptr)
    {
        std::fprintf(stderr, "the text bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

    int glyphs = kGlyphs;
    MonoObject* made = Call("SetUp", &glyphs);
    if (made == nullptr || *static_cast<int*>(mono_object_unbox(made)) != 4 * kGlyphs)
    {
        SetConsoleSink(nullptr, nullptr);
        std::fprintf(stderr, "the bench text did not build\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("RebuildMesh after a text change, 256 glyphs", "BM_TextRebuildMesh", "BM_TextRawLoop", 1.5);
    reporter.PrintRatio("full build after a text change, 256 glyphs", "BM_TextFullBuild", "BM_TextRawLoop");
    benchmark::Shutdown();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
