// The mesh-sprite kit and the input dispatcher from scripts, over the engine's world:
//   - a tick of the sprite animation timer over 1,000 and 5,000 listed sprites against a plain loop
//     calling the same step through the interface over an array (goal: within 2x);
//   - a frame of 10 moving touches over 200 input dispatchers (box colliders, rays through the physics
//     world) against reading the same touches and casting their 10 rays alone (goal: within 1.5x);
//   - 10^6 FrameAnimation.GetNextFrame steps against an index loop copying the same frames (goal: within 3x).
//
//   bench_sprite_kit [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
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
// Runs managed loops over a world of 200 box colliders with dispatchers and one timer object, and
// plays the part of a ten-finger touch screen from native code. main starts Mono, loads the
// assemblies, sets up managers, physics, screen and input, has the scripts place the boxes and
// steps the physics once before it checks that rays find them. PutFingersDown begins the touches
// and MoveFingers carries them on through the shared gFingers, gTime and gFrame, so they must run
// in that order. The touch benchmarks move the fingers before each frame, while the tick
// benchmarks first have the scripts list their sprites.
const int kWidth = 768;
// Sizes the render window and the screen and also flips the fingers' y, so these uses have to stay
// in step.
const int kHeight = 1024;
const int kDispatchers = 200;
// Sizes the touch arrays and is the number given to Prepare and CountHits; main stops unless
// exactly this many boxes are hit.
const int kFingers = 10;

using EngineScriptingBench::BenchScript;
EngineScriptingBench::BenchScriptReader gReader;

MonoClass* gLoops = nullptr;
// Kept from frame to frame, because each move starts from the finger's last location.
PlatformTouch gFingers[kFingers];
// Pointers into gFingers, filled once by PutFingersDown. MoveFingers edits the fingers in place
// and submits the same pointers again.
const PlatformTouch* gAll[kFingers];
double gTime = 1.0;
// Counts the moves; only its parity matters, as it picks the direction of the next step.
int gFrame = 0;

// The count must equal the managed method's own, since Mono matches the name and the number of
// parameters together.
MonoMethod* Loop(const char* name, int parameters = 0)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

// The static method's int or float answer.
template <class T> T Call(const char* name, void** args = nullptr, int parameters = 0)
{
    // The boxed value is read as T without conversion, so T must be the method's exact return
    // type: int for a C# int, float for a C# float. An exception or a null result gives -1, which
    // suits answers that are never negative, such as counts and pixel positions.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(Loop(name, parameters), nullptr, args, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<T*>(mono_object_unbox(result)) : T(-1);
}

// For calls whose answer is not needed: the returned object is dropped, and only a managed
// exception gives false.
bool CallVoid(const char* name, void** args = nullptr, int parameters = 0)
{
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Loop(name, parameters), nullptr, args, &exception);
    return exception == nullptr;
}

// A script asset for the class whose Awake the engine calls as it would for a stored behaviour.
Object* MakeScript(MonoClass* klass)
{
    BenchScript* script = static_cast<BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = klass;
    // Filling the table with nulls gives the Awake store its slot and leaves the other messages
    // without a method.
    script->methods.assign(kEngineMessageBase, nullptr);
    if (MonoMethod* awake = mono_class_get_method_from_name(klass, "Awake", 0))
        script->methods[kScriptAwake] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(awake);
    return script;
}

Halvo::GameObject* MakeObject(const char* name)
{
    Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
        Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
    InitNewGameObject(*gameObject, name);
    return gameObject;
}

// The boxes, each with a dispatcher (the scripts place them), and the timer's persistent object.
void MakeWorld(MonoClass* dispatcher, MonoClass* timer)
{
    // Shared by the 200 dispatchers, so the class is examined once.
    Object* dispatcherScript = MakeScript(dispatcher);
    for (int i = 0; i < kDispatchers; ++i)
    {
        Halvo::GameObject* gameObject = MakeObject("Touchable");
        std::string error;
        // The box is added before its dispatcher. The results are not tested here; main judges the
        // finished world by the counts that Prepare and CountHits return.
        AddComponent(*gameObject, CLASS_BoxCollider, nullptr, &error);
        ProduceComponent(*gameObject, CLASS_MonoBehaviour, dispatcherScript, &error);
    }
    std::string error;
    ProduceComponent(*MakeObject("SpriteAnimationTimer"), CLASS_MonoBehaviour, MakeScript(timer), &error);
}

// Ten fingers on the ten dispatchers that want moves; each frame they move by a pixel and back.
bool PutFingersDown()
{
    for (int i = 0; i < kFingers; ++i)
    {
        int index = i;
        // Mono takes a value-type argument as a pointer to the value, hence the address of an int.
        void* args[] = {&index};
        const float x = Call<float>("PixelX", args, 1);
        const float y = Call<float>("PixelY", args, 1);
        // A failed Call answers -1, so this one test covers an exception as well as a position off
        // the screen's low edges.
        if (x < 0.0f || y < 0.0f)
            return false;
        gFingers[i].phase = kTouchBegan;
        // The vertical axis runs the other way in touch locations: a script y of 300 becomes 1024
        // - 300 = 724.
        gFingers[i].location = Vector2f(x, kHeight - y);
        // Equal locations make the first frame a touch without movement.
        gFingers[i].previousLocation = gFingers[i].location;
        gFingers[i].timestamp = gTime;
        gFingers[i].tapCount = 1;
        gAll[i] = &gFingers[i];
    }
    UpdateTouchTable(gAll, kFingers, gAll, kFingers);
    // Closes the frame in which the touches began, so the first MoveFingers reports its moves in a
    // frame of their own.
    EndTouchFrame();
    return true;
}

// Advances the clock by a sixtieth of a second, shifts each finger by one pixel and submits the
// result as a complete input frame. It needs the pointers that PutFingersDown stored in gAll.
void MoveFingers()
{
    gTime += 1.0 / 60.0;
    // The first call makes the counter 1, which is odd, and steps by +1; the second makes it 2 and
    // steps by -1. A finger at x = 100 goes to 101, 100, 101 and so on, so it doesn't drift off
    // its box however many iterations run.
    const float step = (++gFrame & 1) != 0 ? 1.0f : -1.0f;
    for (PlatformTouch& finger : gFingers)
    {
        finger.phase = kTouchMoved;
        // Saved before the step is added; the other way round, both locations would be equal and
        // the finger would seem to stand still.
        finger.previousLocation = finger.location;
        finger.location.x += step;
        finger.timestamp = gTime;
    }
    UpdateTouchTable(gAll, kFingers, gAll, kFingers);
    EndTouchFrame();
}

// Looks the method up once, outside the loop, and moves the fingers with the clock stopped, so the
// time covers the managed frame and not the making of its input. Both touch benchmarks go on from
// the same fingers and the same frame counter.
void RunTouchFrames(benchmark::State& state, const char* name)
{
    MonoMethod* method = Loop(name);
    for (auto _ : state)
    {
        state.PauseTiming();
        MoveFingers();
        state.ResumeTiming();
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
        if (exception != nullptr)
        {
            // Leaves at the first exception, so a frame that raised is reported as an error and
            // not as a time.
            state.SkipWithError("the frame raised");
            return;
        }
    }
}

void BM_Dispatch10Touches200Dispatchers(benchmark::State& state)
{
    RunTouchFrames(state, "DispatchFrame");
}
BENCHMARK(BM_Dispatch10Touches200Dispatchers)->Unit(benchmark::kMicrosecond);

void BM_Raycast10Touches(benchmark::State& state)
{
    RunTouchFrames(state, "RaycastFrame");
}
BENCHMARK(BM_Raycast10Touches)->Unit(benchmark::kMicrosecond);

void RunTicks(benchmark::State& state, const char* name)
{
    int count = static_cast<int>(state.range(0));
    void* args[] = {&count};
    // Listing comes before the timed loop and is repeated for each run, because runs with 1,000
    // and 5,000 sprites share one set of scripts. Any other answer skips the run, as the count
    // given to RunManagedLoop would be wrong.
    if (Call<int>("ListSprites", args, 1) != count)
    {
        state.SkipWithError("the sprites were not listed");
        return;
    }
    EngineScriptingBench::RunManagedLoop(state, Loop(name), nullptr, count);
}

void BM_TimerTick(benchmark::State& state)
{
    RunTicks(state, "TimerTick");
}
// Each argument becomes part of the result's name, as in BM_TimerTick/1000, which is the form
// PrintRatio is given in main.
BENCHMARK(BM_TimerTick)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PlainTick(benchmark::State& state)
{
    RunTicks(state, "PlainTick");
}
BENCHMARK(BM_PlainTick)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_FrameAnimationSteps(benchmark::State& state)
{
    // The million must agree with the steps StepAnimation makes in one call, and with the number
    // in BM_FrameCopies.
    EngineScriptingBench::RunManagedLoop(state, Loop("StepAnimation"), nullptr, 1000000);
}
BENCHMARK(BM_FrameAnimationSteps)->Unit(benchmark::kMillisecond);

void BM_FrameCopies(benchmark::State& state)
{
    EngineScriptingBench::RunManagedLoop(state, Loop("CopyFrames"), nullptr, 1000000);
}
BENCHMARK(BM_FrameCopies)->Unit(benchmark::kMillisecond);

// The write is tried only after a successful read, so a missing source leaves the target alone.
bool CopyInto(const std::string& from, const std::string& to)
{
    std::string bytes;
    return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}

// The slot and the class must belong together, because the cast to GameManager is unchecked.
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
    const std::string project = EngineScriptingBench::MakeScriptsProject("sprite-kit-bench", managed,
                                                                         HALVO_BENCH_SCRIPTS, "SpriteKitBenchScripts.dll");
    const char* firstpass = "Assembly-CSharp-firstpass.dll";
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
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", "Unused.dll", firstpass, "SpriteKitBenchScripts.dll"}) !=
        MonoManager::kReloadSucceeded)
        return 1;
    // Positions 2 and 3 in the list passed to LoadAssemblies, counted from 0; reordering that list
    // means changing these.
    MonoImage* kit = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    MonoClass* dispatcher = kit != nullptr ? mono_class_from_name(kit, "", "InputDispatcher") : nullptr;
    MonoClass* timer = kit != nullptr ? mono_class_from_name(kit, "", "SpriteAnimationTimer") : nullptr;
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "SpriteKitLoops") : nullptr;
    if (dispatcher == nullptr || timer == nullptr || gLoops == nullptr)
    {
        std::fprintf(stderr, "the kit (%s) or the bench scripts (%s) did not load\n", kit != nullptr ? "loaded" : "missing",
                     scripts != nullptr ? "loaded" : "missing");
        return 1;
    }
    // Log output is discarded while the world is built, and the default sink returns before the
    // checks.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    MakeManager(CLASS_TimeManager, ManagerTable::kTimeManager);
    MakeManager(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
    MakeManager(CLASS_InputManager, ManagerTable::kInputManager);
    MakeManager(CLASS_RenderManager, ManagerTable::kRenderManager);
    GetRenderManagerPtr()->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)));
    // Colliders follow their transforms through the engine's messages.
    GetMessageHandler().BuildMessageTable();
    MonoBehaviour::InitializeClass();
    Collider::InitializeClass();
    BuildMessageHandlers();
    // Physics is initialised before its manager is created and before MakeWorld adds the first box
    // collider.
    InitializePhysics();
    MakeManager(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
    InitScreenManager();
    // Matches the window rectangle set above, so pixel positions mean the same to the renderer,
    // the screen and the fingers.
    GetScreenManager()->SetCurrentResolution(kWidth, kHeight);
    InitInputState();
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    MakeWorld(dispatcher, timer);
    SetConsoleSink(nullptr, nullptr);

    int wanting = kFingers;
    // The same argument array serves Prepare and CountHits, so the boxes that want moves and the
    // rays that look for them agree on 10.
    void* args[] = {&wanting};
    const int placed = Call<int>("Prepare", args, 1);
    // One fixed step brings the colliders' places into the physics world.
    GetPhysicsManagerPtr()->SimulateFixedStep();
    const int found = Call<int>("CountHits", args, 1);
    // If a box were missing or a ray went astray, the two touch benchmarks would time less work
    // than their names promise.
    if (placed != kDispatchers || found != kFingers)
    {
        std::fprintf(stderr, "%d dispatchers, %d of the %d fingers' boxes found by their rays\n", Call<int>("Dispatchers"),
                     found, kFingers);
        return 1;
    }
    // The animation is made here because its benchmarks don't make one themselves; if that fails,
    // the fingers are not put down.
    if (!CallVoid("MakeAnimation") || !PutFingersDown())
    {
        std::fprintf(stderr, "the animation or the fingers were not set up\n");
        return 1;
    }
    // Counts the rays of a single untimed frame as a difference: 10 before and 30 after would mean
    // 20 rays. It is taken ahead of the benchmarks, so just one dispatcher frame lies between the
    // readings.
    const int raysBefore = Call<int>("RayCasts");
    MoveFingers();
    CallVoid("DispatchFrame");
    const int raysInAFrame = Call<int>("RayCasts") - raysBefore;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Timer tick, 1,000 sprites", "BM_TimerTick/1000", "BM_PlainTick/1000", 2.0);
    reporter.PrintRatio("Timer tick, 5,000 sprites", "BM_TimerTick/5000", "BM_PlainTick/5000", 2.0);
    reporter.PrintRatio("10 touches over 200 dispatchers", "BM_Dispatch10Touches200Dispatchers", "BM_Raycast10Touches",
                        1.5);
    reporter.PrintRatio("10^6 frame animation steps", "BM_FrameAnimationSteps", "BM_FrameCopies", 3.0);
    std::printf("%d rays cast in a dispatcher frame of %d moving touches\n", raysInAFrame, kFingers);
    benchmark::Shutdown();
    // Undoes the setup in reverse: the host and the reader are detached first, then Mono is
    // cleaned up, then the memory manager's state for this thread.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
