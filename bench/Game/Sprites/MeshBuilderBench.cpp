// The shared-mesh sprite builder from scripts, over the engine's world, with 1,000 managed sprites:
//   - the upload after a colour change of all against one Mesh.colors assignment of the same array
//     (goal: within 1.3x);
//   - the upload after all re-sized against a vertices assignment plus bounds (goal: within 1.3x);
//   - a full rebuild against the six channel assignments of the same arrays (goal: within 1.5x);
//   - SortDrawOrder of the 1,000 quads against Array.Sort of their layers plus the triangle write loop
//     (goal: within 2x).
//
//   bench_sprite_mesh_builder [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Sets up the scripting runtime and a small engine world holding one mesh builder and 1,000 sprite
// behaviours, then times managed loops in pairs, a builder operation against its plain
// counterpart. main loads the assemblies, resolves the class of loops into gLoops, fills the
// manager table, makes the objects and calls the managed Prepare. The benchmarks do no more than
// name a method of gLoops, so they depend on main having set that pointer and on Prepare having
// succeeded. The ratios are looked up by benchmark name once the runs are over.
const int kSprites = 1000;

using EngineScriptingBench::BenchScript;
// Handed to the engine by address, so it has to outlive the behaviours; main withdraws the pointer
// before it cleans up Mono.
EngineScriptingBench::BenchScriptReader gReader;

// Set once in main from the bench assembly. Loop depends on it, so nothing may call Loop, CallInt
// or Run before that.
MonoClass* gLoops = nullptr;

// Matches both the name and a parameter count of zero. Mono answers null when either differs, so
// the names used here must follow the bench scripts exactly.
MonoMethod* Loop(const char* name)
{
    return mono_class_get_method_from_name(gLoops, name, 0);
}

// Invokes a static method without arguments and reads its boxed answer, which must be a C# int for
// the cast to hold. An exception or a null result becomes -1, which can't equal a wanted count
// such as 1,000, so main needs only one comparison.
int CallInt(const char* name)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name), nullptr, nullptr, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

// A script asset for the class whose Awake the engine calls as it would for a stored behaviour.
Object* MakeScript(MonoClass* klass)
{
    BenchScript* script =
        static_cast<BenchScript*>(Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    // The table is sized and filled with nulls first, so the indexed store below has a slot to
    // write to. A class without an Awake leaves the whole table null.
    script->methods.assign(kEngineMessageBase, nullptr);
    if (MonoMethod* awake = mono_class_get_method_from_name(klass, "Awake", 0))
        script->methods[kScriptAwake] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(awake);
    return script;
}

// Sprites are bones: every object has its transform.
Halvo::GameObject* MakeObject(const char* name)
{
    return CreateGameObject(name, "Transform", nullptr);
}

// The builder on a skinned renderer, and the sprites (each wakes without a builder; the scripts add them).
bool MakeWorld(MonoClass* builder, MonoClass* sprite)
{
    std::string error;
    Halvo::GameObject* holder = MakeObject("Bench Builder");
    // The renderer goes on before the builder. The test stops at the first failure, so no builder
    // is put on an object that lacks its renderer.
    if (AddComponent(*holder, CLASS_SkinnedMeshRenderer, nullptr, &error) == nullptr ||
        ProduceComponent(*holder, CLASS_MonoBehaviour, MakeScript(builder), &error) == nullptr)
    {
        std::fprintf(stderr, "the builder was not made: %s\n", error.c_str());
        return false;
    }
    // One script asset serves all the sprites, so Awake is looked up once and not 1,000 times.
    Object* spriteScript = MakeScript(sprite);
    for (int i = 0; i < kSprites; ++i)
    {
        if (ProduceComponent(*MakeObject("Bench Sprite"), CLASS_MonoBehaviour, spriteScript, &error) == nullptr)
        {
            std::fprintf(stderr, "a sprite was not made: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// Passes the same count for both halves of a pair, which keeps their results comparable.
void Run(benchmark::State& state, const char* name)
{
    EngineScriptingBench::RunManagedLoop(state, Loop(name), nullptr, kSprites);
}

void BM_BuilderColorUpload(benchmark::State& state)
{
    Run(state, "ColorUpload");
}
// The function's name is also the key that main gives to PrintRatio, so a rename here has to be
// repeated there. The same goes for the other benchmarks below.
BENCHMARK(BM_BuilderColorUpload)->Unit(benchmark::kMicrosecond);

void BM_ColorAssignment(benchmark::State& state)
{
    Run(state, "ColorAssignment");
}
BENCHMARK(BM_ColorAssignment)->Unit(benchmark::kMicrosecond);

void BM_BuilderResizeUpload(benchmark::State& state)
{
    Run(state, "ResizeUpload");
}
BENCHMARK(BM_BuilderResizeUpload)->Unit(benchmark::kMicrosecond);

void BM_VertexAssignment(benchmark::State& state)
{
    Run(state, "VertexAssignment");
}
BENCHMARK(BM_VertexAssignment)->Unit(benchmark::kMicrosecond);

void BM_BuilderFullRebuild(benchmark::State& state)
{
    Run(state, "FullRebuild");
}
BENCHMARK(BM_BuilderFullRebuild)->Unit(benchmark::kMicrosecond);

void BM_SixAssignments(benchmark::State& state)
{
    Run(state, "SixAssignments");
}
BENCHMARK(BM_SixAssignments)->Unit(benchmark::kMicrosecond);

void BM_SortDrawOrder(benchmark::State& state)
{
    Run(state, "SortDrawOrder");
}
BENCHMARK(BM_SortDrawOrder)->Unit(benchmark::kMicrosecond);

void BM_PlainSort(benchmark::State& state)
{
    Run(state, "PlainSort");
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMicrosecond);

// Copies by way of memory. A failed read ends the expression, so the target is then not written at
// all.
bool CopyInto(const std::string& from, const std::string& to)
{
    std::string bytes;
    return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}

// Creates a registered manager and puts it in the table. The cast is not checked at run time, so
// classID must name a class derived from GameManager, and slot must be the one meant for that
// class.
void MakeManager(int classID, int slot)
{
    Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(slot, static_cast<GameManager*>(manager));
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject(
        "mesh-builder-bench", managed, HALVO_BENCH_SCRIPTS, "MeshBuilderBenchScripts.dll");
    const char* firstpass = "Assembly-CSharp-firstpass.dll";
    // The kit assembly has to be in the project's Managed folder before LoadAssemblies asks for it
    // by its bare file name.
    if (!CopyInto(AppendPathName(managed, firstpass), AppendPathName(AppendPathName(project, "Managed"), firstpass)))
    {
        std::fprintf(stderr, "could not copy %s\n", firstpass);
        return 1;
    }
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass, nullptr,
                                       nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    // The second slot is the editor's, unused by a player.
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", firstpass,
                                                    "MeshBuilderBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    // The indices are positions in the list above, counted from 0: the first-pass assembly is 2
    // and the bench scripts are 3. A name inserted earlier in the list shifts both.
    MonoImage* kit = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    // A null image skips its lookups, so a missing assembly ends in the check below, where the
    // message tells which of the two failed.
    MonoClass* builder = kit != nullptr ? mono_class_from_name(kit, "", "SpriteMeshBuilder") : nullptr;
    MonoClass* sprite = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "BenchSprite") : nullptr;
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "MeshBuilderLoops") : nullptr;
    if (builder == nullptr || sprite == nullptr || gLoops == nullptr)
    {
        std::fprintf(stderr, "the kit (%s) or the bench scripts (%s) did not load\n", kit != nullptr ? "loaded" : "missing",
                     scripts != nullptr ? "loaded" : "missing");
        return 1;
    }
    MakeManager(CLASS_TimeManager, ManagerTable::kTimeManager);
    MakeManager(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
    MakeManager(CLASS_RenderManager, ManagerTable::kRenderManager);
    // Goes through the manager placed in the table just above, so it can't move ahead of that
    // line.
    GetRenderManagerPtr()->SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
    GetMessageHandler().BuildMessageTable();
    MonoBehaviour::InitializeClass();
    BuildMessageHandlers();
    // The reader and the host are in place before MakeWorld produces the first behaviour, whose
    // Awake has to reach managed code.
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    // The sprites wake without a builder and say so; the scripts add them.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    const bool made = MakeWorld(builder, sprite);
    // An incomplete world skips Prepare, and the -1 leads to the same failure branch as a Prepare
    // that raised.
    const int served = made ? CallInt("Prepare") : -1;
    SetConsoleSink(nullptr, nullptr);
    // Both counts must be 1,000. With 999 quads the loops would do less work than the count given
    // to RunManagedLoop.
    if (served != kSprites || CallInt("QuadCount") != kSprites)
    {
        MonoObject* exception = nullptr;
        MonoObject* text = mono_runtime_invoke(Loop("LastError"), nullptr, nullptr, &exception);
        // The UTF-8 copy belongs to the caller and is released with mono_free below.
        char* error = text != nullptr ? mono_string_to_utf8(reinterpret_cast<MonoString*>(text)) : nullptr;
        std::fprintf(stderr, "%d of %d sprites got quads of %d: %s\n", served, kSprites, CallInt("QuadCount"),
                     error != nullptr ? error : "");
        mono_free(error);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The measured side comes first, then the baseline, then the goal: 125 us against 100 us is a
    // ratio of 1.25, inside 1.3. A missed goal leaves the exit code at 0.
    reporter.PrintRatio("Builder upload after a colour change of 1,000 sprites", "BM_BuilderColorUpload",
                        "BM_ColorAssignment", 1.3);
    reporter.PrintRatio("Builder upload after a re-size of 1,000 sprites", "BM_BuilderResizeUpload",
                        "BM_VertexAssignment", 1.3);
    reporter.PrintRatio("Builder full rebuild of 1,000 quads", "BM_BuilderFullRebuild", "BM_SixAssignments", 1.5);
    reporter.PrintRatio("SortDrawOrder of 1,000 quads", "BM_SortDrawOrder", "BM_PlainSort", 2.0);
    benchmark::Shutdown();
    // The host and the reader are withdrawn while Mono still runs, and the memory manager's thread
    // state goes last because it was set up first.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
