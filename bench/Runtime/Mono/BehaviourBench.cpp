// Script behaviours: the update dispatch of 1,000 and 10,000 behaviours against a managed loop calling
// the same Update methods directly (goal: at most 3x; behaviours without Update add nothing), and 10,000
// coroutines yielding null, each stepped by the engine once a frame, against a managed-only loop stepping
// the same kind of enumerators (goal: at most 5x, and under 1 us per step). Both coroutine arms count their
// steps outside the enumerators: a run whose arms did not step 10,000 of them per iteration prints an error.
//
//   bench_script_behaviour [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Null until main has loaded the scripts assembly, which it does before the benchmarks run; the
// class lookups below depend on it.
MonoImage* gScripts = nullptr;

using EngineScriptingBench::BenchScript;
// Handed to the engine by address in main, so it has to live as long as behaviours can ask for
// their script; file scope gives it that.
EngineScriptingBench::BenchScriptReader gReader;

MonoClass* BenchClass(const char* name)
{
    return mono_class_from_name(gScripts, "HalvoBench", name);
}

// Builds the asset that the reader later turns into a behaviour's view: a managed class plus a
// table of engine messages by index, where null marks a message the class does not have.
Object* MakeScript(const char* className)
{
    // The downcast holds because main registers BenchScript as the class produced for
    // CLASS_MonoScript.
    BenchScript* script = static_cast<BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = BenchClass(className);
    // The table gets its full size before a behaviour is produced from the script, because the
    // reader hands out its data pointer and length.
    script->methods.assign(kEngineMessageBase, nullptr);
    MonoMethod* update = mono_class_get_method_from_name(script->scriptClass, "Update", 0);
    // A class without Update, such as NoUpdate, keeps null in this slot; that is what makes its
    // behaviours idle ones.
    if (update != nullptr)
        script->methods[kScriptUpdate] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(update);
    return script;
}

// Behaviours on game objects of their own; the managed instances in a managed array.
struct World
{
    std::vector<MonoBehaviour*> behaviours;
    // Zero stands for no array, so Clear can tell whether there is a handle to free.
    uint32_t arrayHandle = 0;
};

// Makes one script shared by count behaviours. With makeArray, element i of the managed array is
// the instance of behaviours[i], so a managed loop calls the same objects the engine would
// dispatch to.
void Populate(World& world, const char* className, int count, bool makeArray)
{
    Object* script = MakeScript(className);
    MonoArray* array = makeArray ? CreateScriptingArray(BenchClass(className), count) : nullptr;
    for (int i = 0; i < count; ++i)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
        InitNewGameObject(*gameObject, className);
        std::string error;
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
        world.behaviours.push_back(behaviour);
        if (array != nullptr)
            SetScriptingArrayObjectElement(array, i, behaviour->GetInstance());
    }
    // The handle is pinned: it keeps the array alive and at one address, so a benchmark may fetch
    // the raw pointer once and reuse it in each iteration.
    if (array != nullptr)
        world.arrayHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
}

// Each benchmark has to end with this. The behaviour manager is shared, so behaviours left over
// would be updated in later passes and add to their times.
void Clear(World& world)
{
    for (MonoBehaviour* behaviour : world.behaviours)
        DestroyObjectChecked(behaviour->GetGameObjectPtr());
    world.behaviours.clear();
    if (world.arrayHandle != 0)
        mono_gchandle_free(world.arrayHandle);
    // Back to zero, so that a second Clear does not free the handle twice.
    world.arrayHandle = 0;
}

// Populating and clearing stay outside the state loop and are not timed; one iteration is one
// whole pass over the behaviours.
void BM_UpdateDispatch(benchmark::State& state)
{
    World world;
    Populate(world, "CountingUpdate", static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        GetBehaviourManager().Update();
    // Makes the reported rate one of behaviours rather than passes: 50 iterations over 1000
    // behaviours count as 50000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Clear(world);
}
// The argument becomes part of the reported name, as in BM_UpdateDispatch/1000. Main looks results
// up by these names, so a changed argument needs the same change there.
BENCHMARK(BM_UpdateDispatch)->Arg(1000)->Arg(10000);

// An Update the runtime does not inline: called through the cached entry point.
void BM_UpdateDispatchDirect(benchmark::State& state)
{
    World world;
    Populate(world, "SteppingUpdate", static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Clear(world);
}
BENCHMARK(BM_UpdateDispatchDirect)->Arg(1000)->Arg(10000);

// As many behaviours again without Update: the pass must not get slower.
void BM_UpdateDispatchWithIdle(benchmark::State& state)
{
    World world;
    World idle;
    Populate(world, "CountingUpdate", static_cast<int>(state.range(0)), false);
    // With an argument of 1000 the engine holds 2000 behaviours, of which 1000 have an Update to
    // call.
    Populate(idle, "NoUpdate", static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        GetBehaviourManager().Update();
    Clear(idle);
    Clear(world);
}
BENCHMARK(BM_UpdateDispatchWithIdle)->Arg(1000)->Arg(10000);

// The baseline for BM_UpdateDispatch. Native code enters managed code once per iteration and the
// loop over the array runs inside, so the entry cost is spread over all the behaviours.
void BM_ManagedUpdateLoop(benchmark::State& state)
{
    World world;
    Populate(world, "CountingUpdate", static_cast<int>(state.range(0)), true);
    MonoMethod* loop = mono_class_get_method_from_name(BenchClass("Loops"), "CallUpdates", 1);
    // Mono takes a reference argument as the object pointer itself, not as a pointer to a variable
    // holding it.
    void* arguments[1] = {mono_gchandle_get_target(world.arrayHandle)};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(loop, nullptr, arguments, &exception);
    }
    Clear(world);
}
BENCHMARK(BM_ManagedUpdateLoop)->Arg(1000)->Arg(10000);

// The baseline for BM_UpdateDispatchDirect: it uses the same SteppingUpdate class, so both sides
// of that ratio run the same method body.
void BM_ManagedSteppingLoop(benchmark::State& state)
{
    World world;
    Populate(world, "SteppingUpdate", static_cast<int>(state.range(0)), true);
    MonoMethod* loop = mono_class_get_method_from_name(BenchClass("Loops"), "CallSteppingUpdates", 1);
    void* arguments[1] = {mono_gchandle_get_target(world.arrayHandle)};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(loop, nullptr, arguments, &exception);
    }
    Clear(world);
}
BENCHMARK(BM_ManagedSteppingLoop)->Arg(1000)->Arg(10000);

const int kCoroutines = 10000;

// Steps per iteration of each arm, for the check that both did the same work: the engine counts the
// coroutine steps its managed loop took, the managed loop answers the enumerators it stepped.
std::map<std::string, double> gStepsPerIteration;

// The library may run a benchmark several times while it settles on an iteration count; the map
// entry is overwritten each time and keeps the last run. 30000 steps over 3 iterations are noted
// as 10000.
void NoteSteps(benchmark::State& state, const char* name, int64_t steps)
{
    const double perIteration =
        state.iterations() > 0 ? static_cast<double>(steps) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["steps"] = perIteration;
    gStepsPerIteration[name] = perIteration;
}

void BM_CoroutineSteps(benchmark::State& state)
{
    World world;
    // A single behaviour owns all the coroutines, and it has no Update of its own.
    Populate(world, "NoUpdate", 1, false);
    MonoBehaviour& behaviour = *world.behaviours[0];
    MonoMethod* make = mono_class_get_method_from_name(BenchClass("Loops"), "YieldNullForever", 0);
    for (int i = 0; i < kCoroutines; ++i)
    {
        MonoObject* exception = nullptr;
        MonoObject* enumerator = mono_runtime_invoke(make, nullptr, nullptr, &exception);
        StartCoroutine(behaviour, enumerator, nullptr);
    }
    TimeManager* time = GetTimeManager();
    DelayedCallManager* calls = GetDelayedCallManager();
    // Read after the coroutines are started, so that steps taken while starting them are not
    // counted as the loop's.
    const int64_t before = GetManagedCoroutineStepCount();
    for (auto _ : state)
    {
        // Each iteration plays one frame: time moves on first, then the delayed calls due at the
        // dynamic frame rate run and step the coroutines.
        time->Update();
        calls->Update(kRunDynamicFrameRate);
    }
    NoteSteps(state, "BM_CoroutineSteps", GetManagedCoroutineStepCount() - before);
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    // Stopped while the behaviour still exists; Clear destroys its game object and leaves the
    // reference dangling.
    StopAllCoroutines(behaviour);
    Clear(world);
}
BENCHMARK(BM_CoroutineSteps);

void BM_ManagedCoroutineSteps(benchmark::State& state)
{
    MonoClass* loops = BenchClass("Loops");
    MonoMethod* make = mono_class_get_method_from_name(loops, "YieldNullForever", 0);
    MonoMethod* step = mono_class_get_method_from_name(loops, "StepAll", 1);
    // The interface is the element type, so the array accepts the enumerators whatever their
    // concrete class is.
    MonoClass* enumeratorClass = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
    MonoArray* array = CreateScriptingArray(enumeratorClass, kCoroutines);
    // Pinned for the same reason as in Populate: the raw array pointer in arguments is reused by
    // every iteration.
    const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
    for (int i = 0; i < kCoroutines; ++i)
    {
        MonoObject* exception = nullptr;
        SetScriptingArrayObjectElement(array, i, mono_runtime_invoke(make, nullptr, nullptr, &exception));
    }
    void* arguments[1] = {array};
    // 64 bits wide because at 10000 steps an iteration a 32-bit sum would overflow after about
    // 214000 iterations.
    int64_t steps = 0;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // The runtime boxes the answer in any case.
        MonoObject* pending = mono_runtime_invoke(step, nullptr, arguments, &exception);
        // An invocation without an answer adds nothing, which lowers the average: one such call in
        // four iterations gives 7500, and main reports it.
        if (pending != nullptr)
            steps += *static_cast<int*>(mono_object_unbox(pending));
    }
    NoteSteps(state, "BM_ManagedCoroutineSteps", steps);
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    mono_gchandle_free(handle);
}
BENCHMARK(BM_ManagedCoroutineSteps);

} // namespace

// The order of the set-up matters: the thread's memory comes first, then the runtime, the classes
// and assemblies, the managers, and last the script reader and behaviour host that producing
// behaviours relies on. The end takes these down before the runtime and the thread's memory.
int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject("behaviour-bench", managed, HALVO_BENCH_SCRIPTS, "BenchScripts.dll");
    // The callback runs after the engine's classes are registered and before they are initialised,
    // the one point where MonoScript can still be replaced.
    gScripts = EngineScriptingBench::LoadScriptsImage(project, "BenchScripts.dll", [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass, nullptr,
                                       nullptr, nullptr);
    });
    if (gScripts == nullptr)
        return 1;
    // Loading the assemblies put the default sink back, so the lines logged while creating the
    // managers have to be dropped anew.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    Object* time = Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister);
    Object* calls = Object::CreateByClassID(CLASS_DelayedCallManager, 0, kMemBaseObject, CreateAndRegister);
    // The coroutine benchmark fetches both managers, so they must be in the table before the
    // benchmarks run.
    SetManagerInTable(ManagerTable::kTimeManager, static_cast<GameManager*>(time));
    SetManagerInTable(ManagerTable::kDelayedCallManager, static_cast<GameManager*>(calls));
    SetConsoleSink(nullptr, nullptr);
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Update dispatch, 1000 behaviours", "BM_UpdateDispatch/1000", "BM_ManagedUpdateLoop/1000",
                        3.0);
    reporter.PrintRatio("Update dispatch, 10000 behaviours", "BM_UpdateDispatch/10000",
                        "BM_ManagedUpdateLoop/10000", 3.0);
    reporter.PrintRatio("Direct-entry Update dispatch, 1000", "BM_UpdateDispatchDirect/1000",
                        "BM_ManagedSteppingLoop/1000", 3.0);
    reporter.PrintRatio("Direct-entry Update dispatch, 10000", "BM_UpdateDispatchDirect/10000",
                        "BM_ManagedSteppingLoop/10000", 3.0);
    // The baseline here is the engine's own pass without idle behaviours; 1.1 leaves a tenth for
    // noise.
    reporter.PrintRatio("Idle behaviours beside 1000", "BM_UpdateDispatchWithIdle/1000", "BM_UpdateDispatch/1000",
                        1.1);
    reporter.PrintRatio("Idle behaviours beside 10000", "BM_UpdateDispatchWithIdle/10000",
                        "BM_UpdateDispatch/10000", 1.1);
    reporter.PrintRatio("10000 coroutines yielding null", "BM_CoroutineSteps", "BM_ManagedCoroutineSteps", 5.0);
    // The map holds just the arms that ran, so a filtered run reports no error for the others. The
    // exact comparison works because 10000 and its whole multiples are exact in a double.
    for (const auto& arm : gStepsPerIteration)
        if (arm.second != kCoroutines)
            std::printf("%-48s ERROR: %s stepped %.1f coroutines per iteration, not %d\n", "Coroutine steps",
                        arm.first.c_str(), arm.second, kCoroutines);
    const double steps = reporter.Time("BM_CoroutineSteps");
    // Times are in nanoseconds per iteration: 5000000 over 10000 coroutines is 500 ns, printed as
    // 0.500 us and met. Without a measured time the line is left out.
    if (steps > 0)
        std::printf("%-48s %8.3f us per step (goal: under 1 us) %s\n", "Coroutine step", steps / kCoroutines / 1000.0,
                    steps / kCoroutines < 1000.0 ? "met" : "MISSED");
    benchmark::Shutdown();
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
