// A frame of four on-screen sticks (the script-dialect ScreenStick, each on a GUI texture, its Update called
// from a managed loop as the engine calls it once a frame) with five fingers down and moving, four of them
// on the sticks, against the frame reading Input.touches alone with the same fingers (goal: at most 4x), and
// the managed bytes either frame allocates (goal for the sticks: none; the touches' array is the probe that
// the count sees allocations).
//
//   bench_screen_stick [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const int kWidth = 768;
const int kHeight = 1024;
const int kSticks = 4;
const int kFingers = 5;
// With a step of 180 between sticks, a size of 120 leaves gaps of 60, and the last stick ends at
// 40 + 540 + 120 = 700, inside the width of 768.
const float kStickSize = 120.0f;

MonoClass* gLoops = nullptr;
MonoClass* gStickClass = nullptr;
PlatformTouch gFingers[kFingers];
// Points into gFingers, so moving a finger in place is seen through this list without filling it
// again.
const PlatformTouch* gAll[kFingers];
double gTime = 1.0;
// Only its lowest bit matters: it picks the direction of the next finger step.
int gFrame = 0;

using EngineScriptingBench::BenchScript;
EngineScriptingBench::BenchScriptReader gReader;

Object* MakeStickScript()
{
    // The cast holds only because main registers the bench's script class for CLASS_MonoScript
    // before any script is created.
    BenchScript* script = static_cast<BenchScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = gStickClass;
    // Every slot is null, so no engine message finds a method here; the managed loop calls Update
    // itself.
    script->methods.assign(kEngineMessageBase, nullptr);
    return script;
}

// The stick pictures side by side along the bottom, placed by their insets alone.
void MakeSticks()
{
    // One script object serves all four sticks.
    Object* script = MakeStickScript();
    for (int i = 0; i < kSticks; ++i)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
        InitNewGameObject(*gameObject, "Stick");
        // A zero scale in x and y takes the screen-relative part out of the picture's size,
        // leaving the inset to set it in pixels.
        if (Transform* transform = gameObject->GetTransformPtr())
            transform->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
        std::string error;
        GUITexture* picture = static_cast<GUITexture*>(AddComponent(*gameObject, CLASS_GUITexture, nullptr, &error));
        // The left edges come out at 40, 220, 400 and 580. PutFingersDown repeats this arithmetic,
        // so the two must change together.
        if (picture != nullptr)
            picture->SetPixelInset(Rectf(40.0f + 180.0f * i, 40.0f, kStickSize, kStickSize));
        // Added after the texture, so the game object already has its picture when the stick
        // arrives.
        ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error);
    }
}

// Four fingers on the stick centres and one beside them; each frame they move by a pixel and back.
void PutFingersDown()
{
    for (int i = 0; i < kFingers; ++i)
    {
        // The stick fingers land at x 100, 280, 460 and 640 with y 100. The fifth, at 700 and 600,
        // is far above the pictures, which end at y 160.
        const float x = i < kSticks ? 40.0f + 180.0f * i + kStickSize / 2 : 700.0f;
        const float y = i < kSticks ? 40.0f + kStickSize / 2 : 600.0f;
        gFingers[i].phase = kTouchBegan;
        // The view's points count from the top.
        gFingers[i].location = Vector2f(x, kHeight - y);
        // Equal positions give a new touch no movement.
        gFingers[i].previousLocation = gFingers[i].location;
        gFingers[i].timestamp = gTime;
        gFingers[i].tapCount = 1;
        gAll[i] = &gFingers[i];
    }
    UpdateTouchTable(gAll, kFingers, gAll, kFingers);
}

void MoveFingers()
{
    // The clock moves on before the fingers are stamped, so each frame's touches carry a later
    // time than the last.
    gTime += 1.0 / 60.0;
    // The first frame adds 1 and the second takes it away, so a finger at 924 goes to 925 and
    // back. However many frames run, it never drifts off its stick.
    const float step = (++gFrame & 1) != 0 ? 1.0f : -1.0f;
    for (PlatformTouch& finger : gFingers)
    {
        finger.phase = kTouchMoved;
        // Saved before the step below, or the movement would read as zero.
        finger.previousLocation = finger.location;
        finger.location.y += step;
        finger.timestamp = gTime;
    }
    UpdateTouchTable(gAll, kFingers, gAll, kFingers);
}

MonoMethod* gSticksFrame = nullptr;
MonoMethod* gReadTouches = nullptr;

// A frame: the fingers move, the touch frame closes (scripts see the frame just closed), the time steps
// and the script work runs.
bool Frame(MonoMethod* work)
{
    // The order matters: the fingers must move before the touch frame closes, or the script work
    // would see the positions of the frame before.
    MoveFingers();
    EndTouchFrame();
    GetTimeManager()->Update();
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(mono_runtime_invoke(work, nullptr, nullptr, &exception));
    // The exception object is dropped; callers learn only whether the work raised.
    return exception == nullptr;
}

// Both rows pay the same native share for moving fingers, closing the touch frame and stepping
// time, so the ratio compares whole frames and not the script work alone.
void RunFrames(benchmark::State& state, MonoMethod* work)
{
    for (auto _ : state)
    {
        if (!Frame(work))
        {
            // SkipWithError only marks the run as failed, so the return is what stops further
            // frames.
            state.SkipWithError("the frame raised");
            return;
        }
    }
}

void BM_SticksFrame5Touches4Sticks(benchmark::State& state)
{
    RunFrames(state, gSticksFrame);
}
BENCHMARK(BM_SticksFrame5Touches4Sticks)->Unit(benchmark::kMicrosecond);

void BM_InputTouches5Touches(benchmark::State& state)
{
    RunFrames(state, gReadTouches);
}
BENCHMARK(BM_InputTouches5Touches)->Unit(benchmark::kMicrosecond);

// The managed bytes this thread has allocated so far (the answer's box included).
int64_t AllocatedBytes()
{
    MonoObject* exception = nullptr;
    MonoObject* bytes = mono_runtime_invoke(mono_class_get_method_from_name(gLoops, "AllocatedBytes", 0), nullptr,
                                            nullptr, &exception);
    // The result is a boxed value read as 64 bits, so the managed method must return a long. A
    // raised exception or a null result gives -1.
    return exception == nullptr && bytes != nullptr ? *static_cast<int64_t*>(mono_object_unbox(bytes)) : -1;
}

// Managed bytes per frame over many frames, less what asking costs.
double ManagedBytesPerFrame(MonoMethod* work)
{
    const int frames = 1000;
    const int64_t first = AllocatedBytes();
    // Two readings in a row differ by what one reading allocates. If that is 24 and the first
    // reads 1000, the next are 1024 and 1048; after frames that allocate nothing the last is 1072,
    // and 1072 - 1048 - 24 = 0.
    const int64_t asking = AllocatedBytes() - first;
    const int64_t before = AllocatedBytes();
    for (int i = 0; i < frames; ++i)
        Frame(work);
    return static_cast<double>(AllocatedBytes() - before - asking) / frames;
}

int CallCount(const char* name)
{
    // The named method must be static, take nothing and return an int. Failure gives -1, which
    // equals no expected count, so the checks in main catch it too.
    MonoObject* exception = nullptr;
    MonoObject* count =
        mono_runtime_invoke(mono_class_get_method_from_name(gLoops, name, 0), nullptr, nullptr, &exception);
    return exception == nullptr && count != nullptr ? *static_cast<int*>(mono_object_unbox(count)) : -1;
}

bool CopyInto(const std::string& from, const std::string& to)
{
    std::string bytes;
    // The file is read whole into memory, and nothing is written when the read fails.
    return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject("stick-bench", managed, HALVO_BENCH_SCRIPTS, "StickBenchScripts.dll");
    const char* game[] = {"Assembly-CSharp-firstpass.dll", "Assembly-HalvoScript-firstpass.dll"};
    for (const char* name : game)
    {
        if (!CopyInto(AppendPathName(managed, name), AppendPathName(AppendPathName(project, "Managed"), name)))
        {
            std::fprintf(stderr, "could not copy %s\n", name);
            return 1;
        }
    }
    // The callback puts the bench's script class behind CLASS_MonoScript, which MakeStickScript
    // relies on.
    EngineScriptingBench::InitializeEngineObjects(project, [] {
        Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass, nullptr,
                                       nullptr, nullptr);
    });
    MonoManager* mono = nullptr;
    // The order of this list sets the indices used below: the engine is 0, the two game assemblies
    // 1 and 2, the bench scripts 3.
    if (EngineScriptingBench::LoadAssemblies(mono, {"HalvoEngine.dll", game[0], game[1], "StickBenchScripts.dll"}) !=
        MonoManager::kReloadSucceeded)
        return 1;
    MonoImage* dialect = mono->GetAssemblyImage(2);
    MonoImage* scripts = mono->GetAssemblyImage(3);
    gStickClass = dialect != nullptr ? mono_class_from_name(dialect, "", "ScreenStick") : nullptr;
    gLoops = scripts != nullptr ? mono_class_from_name(scripts, "HalvoBench", "StickLoops") : nullptr;
    if (gStickClass == nullptr || gLoops == nullptr)
    {
        std::fprintf(stderr, "the stick or the bench scripts did not load\n");
        return 1;
    }
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    // These managers are created and entered in the table by hand; Frame reaches the time manager
    // on every call.
    Object* time = Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(ManagerTable::kTimeManager, static_cast<GameManager*>(time));
    Object* calls = Object::CreateByClassID(CLASS_DelayedCallManager, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(ManagerTable::kDelayedCallManager, static_cast<GameManager*>(calls));
    Object* input = Object::CreateByClassID(CLASS_InputManager, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(ManagerTable::kInputManager, static_cast<GameManager*>(input));
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(kWidth, kHeight);
    InitInputState();
    SetConsoleSink(nullptr, nullptr);
    // The reader and the host go in before MakeSticks adds the first script component.
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();

    MakeSticks();
    gSticksFrame = mono_class_get_method_from_name(gLoops, "SticksFrame", 0);
    gReadTouches = mono_class_get_method_from_name(gLoops, "ReadTouches", 0);
    // Prepare has to report all four sticks; a missing component or a raised exception ends the
    // run here.
    if (CallCount("Prepare") != kSticks)
    {
        std::fprintf(stderr, "the sticks were not made\n");
        return 1;
    }
    // The fingers begin only once the sticks exist, and the unmeasured frames below turn the
    // touches from began to moved.
    PutFingersDown();
    // The sticks list each other and latch their fingers.
    for (int i = 0; i < 4; ++i)
        Frame(gSticksFrame);
    // A stick without a finger would make the frame cheaper, so the timing starts only when all
    // four hold one.
    const int held = CallCount("HeldSticks");
    if (held != kSticks)
    {
        std::fprintf(stderr, "%d of the %d sticks hold a finger\n", held, kSticks);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ScreenStick frame, 5 touches, 4 sticks", "BM_SticksFrame5Touches4Sticks",
                        "BM_InputTouches5Touches", 4.0);
    // Counted apart from the timed run, over the same moving fingers, which carry on from where
    // the benchmarks left them.
    const double stickBytes = ManagedBytesPerFrame(gSticksFrame);
    const double touchBytes = ManagedBytesPerFrame(gReadTouches);
    std::printf("%-48s %8.1f managed bytes per frame (goal: 0) %s\n", "ScreenStick frame allocation", stickBytes,
                stickBytes == 0.0 ? "met" : "MISSED");
    std::printf("%-48s %8.1f managed bytes per frame (the count's probe)\n", "Input.touches frame allocation",
                touchBytes);
    // Asked again after the last frame, to show whether the sticks still hold their fingers once
    // all the measuring is done.
    std::printf("%d of %d sticks held a finger throughout\n", CallCount("HeldSticks"), kSticks);
    benchmark::Shutdown();
    // Taken down in reverse of the setup, host before reader, and both before the runtime they
    // work with.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
