// The tween registry and curves from scripts, in a world of script behaviours stepped frame by frame:
//   - N value tweens registered (one object each), a frame, StopAll and the frame that destroys them,
//     against adding, stepping and destroying N plain behaviours, at N = 100, 1,000 and 5,000 (goal: within
//     3x at every N; the per-tween cost at 5,000 within 2x of that at 100);
//   - 10^6 ExponentialOut calls through an EaseCurve delegate against the formula written inline (goal:
//     within 2x);
//   - a frame of 1,000 move tweens (toward a goal, ExponentialOut, no callbacks) against 1,000 behaviours
//     that write their object's position from the same curve and progress (goal: within 1.5x);
//   - the managed bytes a frame allocates in steady state, over 1,000 frames of 1,000 tweens of each kind
//     (goal: 0 for move, scale, rotate, shake and punch; the value kind's boxed step value and a renderer
//     colour tween's material list are printed: at most one object per tween and frame);
//   - the short damped position update on 1,000 objects against SmoothDamp writing the same positions
//     (goal: within 6x), with its bytes per call.
//
//   bench_tweens [benchmark options]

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
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Entry i is the method name Bind looks up for slot i of a script's method table, so the order
// must match the engine's message indices. Start and Main stand in the list twice, so one method
// can fill two slots. A list shorter than kEngineMessageBase would still compile, and leave null
// names at its end.
const char* const kMessageNames[kEngineMessageBase] = {
    "Update",  "LateUpdate", "FixedUpdate",   "Awake",        "Start",          "Main",
    "OnRenderObject", "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main",
    "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate", "OnSerializeNetworkView",
    "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead"};

// Mono's lookup by name searches only the class it is given, so the walk up the parents is what
// finds an inherited message method. The most derived match wins. A parameterCount of -1 accepts
// any number of parameters, and a null class gives null.
MonoMethod* FindInHierarchy(MonoClass* klass, const char* name, int parameterCount)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        MonoMethod* method = mono_class_get_method_from_name(current, name, parameterCount);
        if (method != nullptr)
            return method;
    }
    return nullptr;
}

// A script asset for one class: its engine messages by name; a coroutine Start is found by name.
class TweenBenchScript : public EditorExtension
{
public:
    explicit TweenBenchScript(MemoryLabel label) : EditorExtension(label) {}
    ~TweenBenchScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    // This is the ID that RegisterClass_TweenBenchScript registers the type under, so creating an
    // object of CLASS_MonoScript gives a TweenBenchScript and the static_cast in MakeScript holds.
    int GetClassID() const override { return CLASS_MonoScript; }

    // Fills the table in two parts: the fixed engine messages by name, then the registered
    // messages behind them. It has to finish before the reader hands out methods.data(), because
    // the resize below can move the array.
    void Bind(MonoClass* klass)
    {
        scriptClass = klass;
        methods.assign(kEngineMessageBase, nullptr);
        MonoManager& manager = *GetMonoManagerPtr();
        const CommonScriptingClasses& common = manager.GetCommonClasses();
        for (int i = 0; i < kEngineMessageBase; ++i)
        {
            // The image filter message is looked up with two parameters, the others with none; a
            // method with another count leaves its slot null.
            MonoMethod* method = FindInHierarchy(klass, kMessageNames[i], i == kScriptRenderImageFilter ? 2 : 0);
            if (method == nullptr)
                continue;
            MonoType* returnType = mono_signature_get_return_type(mono_method_signature(method));
            const bool coroutine =
                common.iEnumerator != nullptr && mono_class_from_mono_type(returnType) == common.iEnumerator;
            // A Start or Main that returns an IEnumerator keeps a null slot here; the reader's
            // FindMethodByName can still find it.
            if (coroutine && (i == kScriptStart || i == kScriptMain))
                continue;
            methods[i] = manager.GetScriptingMethodRegistry().GetMethod(method);
        }
        for (const MessageIdentifier* identifier : GetRegisteredMessageIdentifiers())
        {
            if (identifier->messageIndex < 0 || !identifier->ReachesScripts())
                continue;
            // Registered messages may take an argument or not, so any count is accepted first and
            // methods with more than one parameter are dropped after.
            MonoMethod* method = FindInHierarchy(klass, identifier->name, -1);
            if (method == nullptr || mono_signature_get_param_count(mono_method_signature(method)) > 1)
                continue;
            // Registered messages sit behind the engine's: message index 3 goes to slot
            // kEngineMessageBase + 3. The table grows just far enough for the highest message the
            // class handles, and slots skipped on the way are null.
            const size_t entry = static_cast<size_t>(kEngineMessageBase + identifier->messageIndex);
            if (methods.size() <= entry)
                methods.resize(entry + 1, nullptr);
            methods[entry] = manager.GetScriptingMethodRegistry().GetMethod(method);
        }
    }

    // Null until Bind runs.
    MonoClass* scriptClass = nullptr;
    // A null entry means that no callable method was found for that message. After Bind the size
    // is at least kEngineMessageBase.
    std::vector<ScriptingMethod*> methods;
};

// Gives behaviours the class and method table of their script asset. It holds no state of its own,
// so one global instance serves all scripts.
class TweenBenchScriptReader : public MonoBehaviourScriptReader
{
public:
    // An object of another type is refused with false and the view left untouched. Bind must have
    // run on the script, as its class is used here without a check.
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        TweenBenchScript* script = dynamic_cast<TweenBenchScript*>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->scriptClass;
        view.scriptType = 0;
        // The view borrows the script's array, so it is good only while the script lives and is
        // not bound again.
        view.methods = script->methods.data();
        view.methodCount = static_cast<int>(script->methods.size());
        view.scriptName = mono_class_get_name(script->scriptClass);
        view.className = mono_class_get_name(script->scriptClass);
        view.nameSpace = mono_class_get_namespace(script->scriptClass);
        return true;
    }
    // Finds methods that have no slot, coroutines among them. It takes any parameter count and
    // searches the parent classes too.
    ScriptingMethod* FindMethodByName(Object& object, const char* name) override
    {
        TweenBenchScript* script = dynamic_cast<TweenBenchScript*>(&object);
        if (script == nullptr || script->scriptClass == nullptr)
            return nullptr;
        MonoMethod* method = FindInHierarchy(script->scriptClass, name, -1);
        return method != nullptr ? GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(method) : nullptr;
    }
};
TweenBenchScriptReader gReader;

void RegisterClass_TweenBenchScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(TweenBenchScript),
                          &ProduceObject<TweenBenchScript>, false);
}

// Set once in main, with the pointers below, before the first Frame or Call; those use them
// without a null check.
TimeManager* gTime = nullptr;
DelayedCallManager* gCalls = nullptr;
MonoClass* gLoops = nullptr;
MonoClass* gSteps = nullptr;
// The bench's clock in seconds. It runs on through all benchmarks and is never set back, so time
// does not jump backwards between them.
double gNow = 1.0;

// The bench's thread is GC-safe between its calls; managed code runs, and a collection it starts stops
// the world, only in the unsafe state.
// One frame in the player's order, a 60th of a second on.
void Frame()
{
    ScriptingGCUnsafeScope managed;
    gNow += 1.0 / 60.0;
    gTime->Update();
    // Written after the manager's own update, so the frame's time comes from gNow and not from how
    // long the last frame took to run.
    gTime->SetTime(gNow);
    gCalls->Update(kRunStartupFrame);
    GetBehaviourManager().Update();
    // Dynamic-rate calls run after Update and again after LateUpdate, and the end-of-frame calls
    // come last; changing this order changes what a tween sees within a frame.
    gCalls->Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    gCalls->Update(kRunDynamicFrameRate);
    gCalls->Update(kEndOfFrame);
    // Releases and finished coroutines are drained in every frame, so they do not pile up over the
    // iterations and their cost is part of the measured frame.
    RunQueuedMainThreadReleases();
    DrainReleasedCoroutines();
}

// A negative argument means none and picks the overload without parameters, so 0 can be passed but
// -1 cannot. The method must exist with that count, as the lookup is not checked. Null comes back
// both when the method threw and when it returns nothing.
MonoObject* Call(const char* name, int argument = -1)
{
    ScriptingGCUnsafeScope managed;
    MonoMethod* method = mono_class_get_method_from_name(gLoops, name, argument < 0 ? 0 : 1);
    // Mono takes a value type argument as a pointer to the value, not as a boxed object.
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument < 0 ? nullptr : arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

// Works as Call does, on the class that holds the per-kind steps.
MonoObject* CallSteps(const char* name, int argument = -1)
{
    ScriptingGCUnsafeScope managed;
    MonoMethod* method = mono_class_get_method_from_name(gSteps, name, argument < 0 ? 0 : 1);
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument < 0 ? nullptr : arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

// The managed method must return a 32-bit int, since the box is read at that width; -1 stands for
// a call that threw.
int IntResult(MonoObject* result)
{
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

// For methods that return a 64-bit integer; reading such a box through IntResult would drop its
// upper half.
long long LongResult(MonoObject* result)
{
    return result != nullptr ? *static_cast<long long*>(mono_object_unbox(result)) : -1;
}

// Both the number of objects made and the divisor for the per-tween bytes. The report labels in
// main spell out 1000, so they must change with it.
const int kMovedObjects = 1000;
// The values go to StartKind as plain ints, so their order must agree with the numbering in the
// scripts.
enum StepKind
{
    kMoveKind = 0,
    kScaleKind,
    kRotateKind,
    kShakeKind,
    kPunchKind,
    kValueKind,
    kColorKind,
    // The baseline kind: behaviours and not tweens, which is why StartMoving does not compare the
    // tween count for it.
    kCurveMovers,
};

// The objects with one tween (or mover) of the kind each, past their first frames.
bool StartMoving(int kind)
{
    Call("MakeTargets", kMovedObjects);
    CallSteps("StartKind", kind);
    // Two untimed frames take the work of starting up out of the measurement.
    Frame();
    Frame();
    return kind == kCurveMovers || IntResult(CallSteps("Count")) == kMovedObjects;
}

// Also called after a failed start, so the next benchmark does not inherit objects. The frame
// between the two calls lets the stopped tweens be destroyed before their targets are cleared.
void StopMoving()
{
    CallSteps("StopAll");
    Frame();
    Call("MakeTargets", 0);
}

// Objects are made and cleared outside the timed loop, so an iteration is exactly one Frame over
// kMovedObjects objects.
void MovingFrames(benchmark::State& state, int kind)
{
    if (!StartMoving(kind))
        state.SkipWithError("the tweens did not all start");
    else
        for (auto _ : state)
            Frame();
    state.SetItemsProcessed(state.iterations() * kMovedObjects);
    StopMoving();
}

void BM_MoveTweenFrames(benchmark::State& state)
{
    MovingFrames(state, kMoveKind);
}
BENCHMARK(BM_MoveTweenFrames)->Unit(benchmark::kMicrosecond);

void BM_CurveMoverFrames(benchmark::State& state)
{
    MovingFrames(state, kCurveMovers);
}
BENCHMARK(BM_CurveMoverFrames)->Unit(benchmark::kMicrosecond);

// No Frame runs inside the loop, so an iteration is one managed call over all objects and holds no
// engine frame cost. BM_SmoothDampLoop has the same shape, which makes the two comparable.
void BM_DampPositionShortForm(benchmark::State& state)
{
    Call("MakeTargets", kMovedObjects);
    Frame();
    for (auto _ : state)
        CallSteps("DampAll");
    state.SetItemsProcessed(state.iterations() * kMovedObjects);
    Call("MakeTargets", 0);
}
BENCHMARK(BM_DampPositionShortForm)->Unit(benchmark::kMicrosecond);

void BM_SmoothDampLoop(benchmark::State& state)
{
    Call("MakeTargets", kMovedObjects);
    Frame();
    for (auto _ : state)
        CallSteps("SmoothDampAll");
    state.SetItemsProcessed(state.iterations() * kMovedObjects);
    Call("MakeTargets", 0);
}
BENCHMARK(BM_SmoothDampLoop)->Unit(benchmark::kMicrosecond);

// Managed bytes per frame in steady state, over 1,000 frames; negative when the kind did not start.
double BytesPerFrame(int kind)
{
    const int frames = 1000;
    if (!StartMoving(kind))
    {
        StopMoving();
        return -1.0;
    }
    // Counting starts after the start-up frames and ends before StopMoving, so neither making nor
    // destroying the tweens adds bytes.
    CallSteps("BeginCount");
    for (int i = 0; i < frames; ++i)
        Frame();
    const long long bytes = LongResult(CallSteps("EndCount"));
    StopMoving();
    // For example, 32,000,000 bytes over 1,000 frames are 32,000 a frame, which PrintAllocations
    // turns into 32 a tween. A call that threw gives -1 and is reported as not run.
    return bytes < 0 ? -1.0 : static_cast<double>(bytes) / frames;
}

void PrintAllocations()
{
    struct Row
    {
        const char* label;
        int kind;
        double perTweenGoal; // bytes per tween and frame; 0: none at all
    };
    // A goal of 32 bytes is the room given for one small object per tween and frame.
    const Row rows[] = {{"move tweens", kMoveKind, 0.0},         {"scale tweens", kScaleKind, 0.0},
                        {"rotate tweens", kRotateKind, 0.0},     {"shake tweens", kShakeKind, 0.0},
                        {"punch tweens", kPunchKind, 0.0},       {"value tweens (boxed step value)", kValueKind, 32.0},
                        {"renderer colour tweens (material list)", kColorKind, 32.0},
                        {"plain curve movers", kCurveMovers, 0.0}};
    for (const Row& row : rows)
    {
        const double perFrame = BytesPerFrame(row.kind);
        if (perFrame < 0.0)
        {
            std::printf("%-48s did not run\n", row.label);
            continue;
        }
        const double perTween = perFrame / kMovedObjects;
        // A goal of 0 is compared exactly: a single byte in the whole run is 0.000001 a tween,
        // which prints as 0.00 and still counts as missed.
        std::printf("%-48s %10.1f bytes a frame, %6.2f a tween (goal: %s) %s\n", row.label, perFrame, perTween,
                    row.perTweenGoal == 0.0 ? "0" : "at most one object", perTween <= row.perTweenGoal ? "met" : "MISSED");
    }
    Call("MakeTargets", kMovedObjects);
    Frame();
    const long long perCall = LongResult(CallSteps("DampBytesPerCall"));
    Call("MakeTargets", 0);
    std::printf("%-48s %10lld bytes a call (the short form builds and normalises a table)\n",
                "DampPosition short form", perCall);
}

// One iteration is a full life: register, a frame, stop, and the frame that destroys. The targets
// are made once, outside the timing.
void BM_TweenRegistry(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Call("MakeTargets", count);
    for (auto _ : state)
    {
        Call("RegisterTweens");
        Frame();
        MonoObject* left = Call("StopTweens");
        Frame();
        // The count that StopTweens returns must be the full number; otherwise the benchmark ends
        // with an error instead of reporting the time of a smaller job.
        if (left == nullptr || *static_cast<int*>(mono_object_unbox(left)) != count)
        {
            state.SkipWithError("the tweens did not all register");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    Call("MakeTargets", 0);
}
BENCHMARK(BM_TweenRegistry)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Runs the same two frames around adding and destroying as BM_TweenRegistry, so the ratio compares
// the tweens with plain components. The sizes must stay equal to the registry's, because main
// pairs them by name.
void BM_PlainBehaviours(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Call("MakeTargets", count);
    for (auto _ : state)
    {
        Call("AddPlain");
        Frame();
        Call("DestroyPlain");
        Frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    Call("MakeTargets", 0);
}
BENCHMARK(BM_PlainBehaviours)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The whole loop runs inside one managed call, so the cost of entering the runtime is spread over
// a million evaluations. An iteration of 20 ms thus means 20 ns a call.
const int kEaseCalls = 1000000;

void BM_EaseCurveCalls(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Call("EaseThroughCurve", kEaseCalls));
    state.SetItemsProcessed(state.iterations() * kEaseCalls);
}
BENCHMARK(BM_EaseCurveCalls)->Unit(benchmark::kMillisecond);

void BM_EaseInline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Call("EaseInline", kEaseCalls));
    state.SetItemsProcessed(state.iterations() * kEaseCalls);
}
BENCHMARK(BM_EaseInline)->Unit(benchmark::kMillisecond);

// Returns null if the image has no such class. Needs the assemblies loaded and the script class
// registered. The caller need not keep the pointer, as the object is created registered.
Object* MakeScript(MonoImage* image, const char* nameSpace, const char* name)
{
    MonoClass* klass = mono_class_from_name(image, nameSpace, name);
    if (klass == nullptr)
        return nullptr;
    TweenBenchScript* script = static_cast<TweenBenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->Bind(klass);
    return script;
}

// A failed copy is only printed; main finds out about it when it loads the assemblies.
void CopyInto(const std::string& project, const char* source, const char* name)
{
    std::string bytes;
    if (!ReadStringFromFile(&bytes, source) ||
        !WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(AppendPathName(project, "Managed"), name)))
        std::fprintf(stderr, "could not copy %s\n", source);
}
} // namespace

int main(int argc, char** argv)
{
    // The thread's memory set-up comes before everything that allocates through the engine, and
    // ThreadCleanup at the end is its counterpart.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("tween-bench", managed, HALVO_BENCH_SCRIPTS,
                                                                          "TweenBenchScripts.dll");
    CopyInto(project, HALVO_BENCH_FIRSTPASS, "Assembly-CSharp-firstpass.dll");
    // The callback must be in place while the engine's classes are being registered, or MakeScript
    // would not get a TweenBenchScript.
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &RegisterClass_TweenBenchScript, nullptr, nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    // The place in this list is the index used by GetAssemblyImage below: firstpass is 2 and the
    // bench scripts are 3, so the entries cannot be reordered or removed alone.
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", "Assembly-CSharp-firstpass.dll",
                                                    "TweenBenchScripts.dll"}) != MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* firstpass = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "TweenLoops") : nullptr;
    gSteps = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "TweenSteps") : nullptr;
    // Each component class gets its script asset here, before a benchmark adds it. The chain stops
    // at the first one that fails.
    if (firstpass == nullptr || gLoops == nullptr || gSteps == nullptr ||
        MakeScript(firstpass, "", "PropertyTween") == nullptr || MakeScript(firstpass, "", "PropertyTweenFacing") == nullptr ||
        MakeScript(scripts, "HalvoBench", "PlainBehaviour") == nullptr ||
        MakeScript(scripts, "HalvoBench", "CurveMover") == nullptr)
    {
        std::fprintf(stderr, "the tween bench scripts did not load\n");
        return 1;
    }
    // Log output is dropped while benchmarks run, so writing it does not weigh on the times.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    CreateBehaviourManagers();
    gTime = static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    gCalls = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(CLASS_DelayedCallManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, gTime);
    SetManagerInTable(ManagerTable::kDelayedCallManager, gCalls);
    // Puts the engine's time at the bench's starting value, so the first Frame steps by a 60th of
    // a second like the later ones.
    gTime->SetTime(gNow);
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    const char* sizes[] = {"100", "1000", "5000"};
    for (const char* size : sizes)
    {
        const std::string label = std::string("tween registry, ") + size + " tweens";
        const std::string measured = std::string("BM_TweenRegistry/") + size;
        const std::string baseline = std::string("BM_PlainBehaviours/") + size;
        reporter.PrintRatio(label.c_str(), measured.c_str(), baseline.c_str(), 3.0);
    }
    const double small = reporter.Time("BM_TweenRegistry/100");
    const double large = reporter.Time("BM_TweenRegistry/5000");
    // Both times must be there, since a filter on the command line can leave a benchmark out; the
    // check also prevents a division by zero.
    if (small > 0 && large > 0)
    {
        // For example, 500 us at 100 tweens are 5 us each and 75,000 us at 5,000 are 15 us each, a
        // growth of 3.00x, which misses the goal.
        const double ratio = (large / 5000.0) / (small / 100.0);
        std::printf("%-48s %6.2fx of the cost at 100 (goal: at most 2.00x) %s\n", "per-tween cost at 5000", ratio,
                    ratio <= 2.0 ? "met" : "MISSED");
        // Adding a script component looks its script up among all live objects, so the baseline grows
        // too: the registry's own share is the tween's growth over the plain behaviour's.
        const double plainSmall = reporter.Time("BM_PlainBehaviours/100");
        const double plainLarge = reporter.Time("BM_PlainBehaviours/5000");
        if (plainSmall > 0 && plainLarge > 0)
        {
            // Continuing that example, plain behaviours that go from 2 us to 4 us each grow by
            // 2.00x, which leaves the registry a share of 3.00 / 2.00 = 1.50x, and that meets the
            // goal.
            const double plain = (plainLarge / 5000.0) / (plainSmall / 100.0);
            std::printf("%-48s %6.2fx (plain behaviours: %.2fx; goal: at most 2.00x) %s\n",
                        "per-tween growth over the plain behaviours'", ratio / plain, plain,
                        ratio / plain <= 2.0 ? "met" : "MISSED");
        }
    }
    reporter.PrintRatio("10^6 ExponentialOut through EaseCurve", "BM_EaseCurveCalls", "BM_EaseInline", 2.0);
    reporter.PrintRatio("a frame of 1000 move tweens", "BM_MoveTweenFrames", "BM_CurveMoverFrames", 1.5);
    reporter.PrintRatio("DampPosition short form on 1000 objects", "BM_DampPositionShortForm", "BM_SmoothDampLoop",
                        6.0);
    // The allocation runs step frames again, so the log is silenced once more; the results go
    // through printf and still appear.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    PrintAllocations();
    SetConsoleSink(nullptr, nullptr);
    benchmark::Shutdown();
    // The host and the reader are taken out before the runtime goes, because the reader hands out
    // Mono classes and methods.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
