// One frame of the scripts' mouse dispatcher (SendMouseEvents.DoSendMouseEvents) over three full-screen
// cameras, the first with a GUI layer of 20 elements, against the same frame's unavoidable natives called
// straight from C++: all cameras, the layer's hit test, each camera's ray and ray query. Goal: within 3x,
// with the pointer over no element and over one (which then gets its hover message each frame). Also
// prints the managed bytes a frame allocates against those of the camera array alone, the one allocation
// a frame cannot avoid.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"
#include "core-math/Ray.h"

namespace
{
// Builds a small scene on a headless 800 by 600 device and times a mouse frame in two ways, once
// in managed code and once as direct calls to natives. Both arms read globals, so the natives,
// pinned objects and camera values must be filled in before the benchmarks run. Scene checks and
// allocation counts are also taken beforehand, and everything is printed after the timing.
typedef MonoArray* (*AllCamerasNative)();
typedef ScriptingObjectWrapper* (*HitTestNative)(ScriptingObjectWrapper* self, const Vector3f* position);
typedef Ray (*ScreenPointToRayNative)(ScriptingObjectWrapper* self, const Vector3f* position);
typedef ScriptingBool (*RaycastNative)(const Vector3f* origin, const Vector3f* direction, void* record,
                                       float distance, int layerMask);

// Both arms do 100 frames per iteration, so their times compare directly, and the cost of entering
// managed code once is spread over 100 frames.
const int kFramesPerCall = 100;
const int kCameras = 3;
// Pointer positions: over no element, and over the first element's centre.
const Vector3f kPointers[] = {Vector3f(400.0f, 570.0f, 0.0f), Vector3f(80.0f, 120.0f, 0.0f)};

AllCamerasNative gAllCameras = nullptr;
HitTestNative gHitTest = nullptr;
ScreenPointToRayNative gScreenPointToRay = nullptr;
RaycastNative gRaycast = nullptr;
MonoMethod* gFrames = nullptr;
InputManager* gInput = nullptr;
// Pinned: the raw pointers stay valid for the whole run.
ScriptingObjectWrapper* gLayer = nullptr;
void* gHitRecord = nullptr;
// Far distance and culling mask of each camera, read once at setup so that the native loop does
// not pay for fetching them. The index is the camera's creation number.
float gFar[kCameras];
int gMask[kCameras];

void BM_DispatchFrames(benchmark::State& state)
{
    const Vector3f& pointer = kPointers[state.range(0)];
    // The position goes through the input manager because the managed loop is given only a frame
    // count, not a pointer.
    gInput->SetMousePosition(Vector2f(pointer.x, pointer.y));
    int frames = kFramesPerCall;
    void* args[1] = {&frames};
    EngineScriptingBench::RunManagedLoop(state, gFrames, args, kFramesPerCall);
}
// The argument picks the pointer position and also becomes the name suffix, "/0" or "/1", by which
// the ratios are looked up at the end.
BENCHMARK(BM_DispatchFrames)->Arg(0)->Arg(1);

void BM_FrameNatives(benchmark::State& state)
{
    const Vector3f pointer = kPointers[state.range(0)];
    gInput->SetMousePosition(Vector2f(pointer.x, pointer.y));
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerCall; ++frame)
        {
            MonoArray* cameras = gAllCameras();
            const uintptr_t count = mono_array_length(cameras);
            // The second bound keeps the index inside the far and mask arrays, which hold three
            // entries, should the native return more cameras.
            for (uintptr_t i = 0; i < count && i < kCameras; ++i)
            {
                ScriptingObjectWrapper* camera = mono_array_get(cameras, ScriptingObjectWrapper*, i);
                // Only the first camera was given a GUI layer, so one hit test per frame is
                // enough.
                if (i == 0)
                    benchmark::DoNotOptimize(gHitTest(gLayer, &pointer));
                const Ray ray = gScreenPointToRay(camera, &pointer);
                // Clearing the bit of value 4 takes one layer out of the query: a mask of 7
                // becomes 3. Each query is handed the same pinned record, so the loop makes no new
                // one per frame.
                benchmark::DoNotOptimize(
                    gRaycast(&ray.origin, &ray.direction, gHitRecord, gFar[i], gMask[i] & ~4));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerCall);
}
BENCHMARK(BM_FrameNatives)->Arg(0)->Arg(1);

// The slot must belong to the same manager type as the class id, since the cast from the created
// object is unchecked.
template <class T> T* MakeManager(int classID, int slot)
{
    T* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(slot, manager);
    return manager;
}

// Calls a static method that returns a 64-bit integer and gives -1 when the method is missing or
// raises, so callers must treat negative values as failure. With an argument count of 0 the method
// has no parameters and the argument passed here goes unused.
long long InvokeLong(MonoClass* loops, const char* name, int argument, int argumentCount)
{
    MonoMethod* method = mono_class_get_method_from_name(loops, name, argumentCount);
    void* args[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = method != nullptr ? mono_runtime_invoke(method, nullptr, args, &exception) : nullptr;
    return result != nullptr && exception == nullptr ? *static_cast<long long*>(mono_object_unbox(result))
                                                     : -1;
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
        "mouse-bench", managed, HALVO_BENCH_SCRIPTS, "MouseBenchScripts.dll");
    MonoClass* loops = EngineScriptingBench::LoadScriptsClass(project, "MouseBenchScripts.dll", "MouseLoops");
    if (loops == nullptr)
        return 1;

    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    HeadlessGfxDevice device(800, 600);
    SetGraphicsDevice(&device);
    RenderManager* render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
    // The same size as the device. Pointer positions are pixels in this window, while the elements
    // are placed by fractions of it.
    render->SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    gInput = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
    MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);

    std::vector<Halvo::GameObject*> made;
    for (int i = 0; i < kCameras; ++i)
    {
        const std::string name = "Camera " + std::to_string(i);
        // The null pointer ends the variable list of component names.
        Halvo::GameObject* gameObject =
            i == 0 ? CreateGameObject(name, "Transform", "Camera", "GUILayer", nullptr)
                   : CreateGameObject(name, "Transform", "Camera", nullptr);
        Camera& camera = *gameObject->QueryComponentExactType<Camera>();
        // Depth equals the creation index, so a camera array sorted by depth lines up with the far
        // and mask arrays filled below.
        camera.SetDepth(static_cast<float>(i));
        gFar[i] = camera.GetFar();
        gMask[i] = static_cast<int>(camera.GetCullingMask());
        made.push_back(gameObject);
    }
    // Twenty 40-pixel squares, five across and four up.
    for (int i = 0; i < 20; ++i)
    {
        Halvo::GameObject* element =
            CreateGameObject("Element " + std::to_string(i), "Transform", "GUITexture", nullptr);
        Transform& transform = *element->QueryComponentExactType<Transform>();
        // Element 0 sits at (0.1, 0.2), which is pixel (80, 120), the second pointer position. The
        // last one, at (0.9, 0.8), is centred on (720, 480), so the top row ends at height 500 and
        // the first pointer, at 570, misses them all.
        transform.SetLocalPosition(Vector3f(0.1f + 0.2f * (i % 5), 0.2f + 0.2f * (i / 5), 0.0f));
        // With zero scale the size comes from the pixel inset alone, 20 pixels to each side of the
        // centre.
        transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        element->QueryComponentExactType<GUITexture>()->SetPixelInset(Rectf(-20.0f, -20.0f, 40.0f, 40.0f));
        made.push_back(element);
    }
    // The hit test sees what the layer's last draw placed.
    GUILayer* layer = made[0]->QueryComponentExactType<GUILayer>();
    layer->Render();
    SetConsoleSink(nullptr, nullptr);

    using EngineScriptingBench::FindInternalCall;
    gAllCameras = FindInternalCall<AllCamerasNative>("HalvoEngine.Camera::get_allCameras");
    gHitTest = FindInternalCall<HitTestNative>("HalvoEngine.GUILayer::INTERNAL_CALL_HitTest");
    gScreenPointToRay =
        FindInternalCall<ScreenPointToRayNative>("HalvoEngine.Camera::INTERNAL_CALL_ScreenPointToRay");
    gRaycast = FindInternalCall<RaycastNative>("HalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast");
    gFrames = mono_class_get_method_from_name(loops, "Frames", 1);
    MonoMethod* bind = mono_class_get_method_from_name(loops, "Bind", 0);
    MonoClass* hitClass =
        mono_class_from_name(GetMonoManagerPtr()->GetEngineImage(), "HalvoEngine", "RaycastHit");
    MonoObject* exception = nullptr;
    MonoObject* bound = bind != nullptr ? mono_runtime_invoke(bind, nullptr, nullptr, &exception) : nullptr;
    // The order matters: the result of the bind call is unboxed only after the test that it is not
    // null.
    if (gAllCameras == nullptr || gHitTest == nullptr || gScreenPointToRay == nullptr ||
        gRaycast == nullptr || gFrames == nullptr || hitClass == nullptr || bound == nullptr ||
        !*static_cast<bool*>(mono_object_unbox(bound)))
    {
        std::fprintf(stderr, "a native, the dispatcher or the bench loop is missing\n");
        return 1;
    }
    gLayer = WrapObjectForScripts(layer);
    // The handle is not kept, so the pin holds until the runtime is shut down.
    mono_gchandle_new(reinterpret_cast<MonoObject*>(gLayer), true);
    MonoObject* record = mono_object_new(mono_domain_get(), hitClass);
    mono_gchandle_new(record, true);
    // This points inside the boxed struct, so it stays good only because the box was pinned first.
    gHitRecord = mono_object_unbox(record);

    // What the frames see: the camera order, and the element under the second pointer.
    MonoArray* cameras = gAllCameras();
    // A failed check does not stop the run; it is reported as "NO" beside the ratios.
    const bool layerFirst = cameras != nullptr && mono_array_length(cameras) == kCameras &&
                            WrapperToObject(mono_array_get(cameras, ScriptingObjectWrapper*, 0)) ==
                                made[0]->QueryComponentExactType<Camera>();
    const bool overElement = WrapperToObject(gHitTest(gLayer, &kPointers[1])) != nullptr &&
                             WrapperToObject(gHitTest(gLayer, &kPointers[0])) == nullptr;
    // A first frame makes the wrappers and compiles the dispatcher; the count is of frames after it.
    const int kCountedFrames = 1000;
    // The pointer rests on an element, so the counted frames include the hover message.
    gInput->SetMousePosition(Vector2f(kPointers[1].x, kPointers[1].y));
    InvokeLong(loops, "BytesOfFrames", 1, 1);
    const long long frameBytes = InvokeLong(loops, "BytesOfFrames", kCountedFrames, 1);
    const long long arrayBytes = InvokeLong(loops, "BytesOfCameraArray", 0, 0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%-48s %s\n", "Cameras in depth order, the layer's first", layerFirst ? "yes" : "NO");
    std::printf("%-48s %s\n", "The hit test finds the element under the pointer", overElement ? "yes" : "NO");
    reporter.PrintRatio("Mouse dispatch, pointer over no element", "BM_DispatchFrames/0", "BM_FrameNatives/0",
                        3.0);
    reporter.PrintRatio("Mouse dispatch, pointer over an element", "BM_DispatchFrames/1", "BM_FrameNatives/1",
                        3.0);
    // Skips the line when either count failed with -1. The test is on exact totals: with an array
    // of 56 bytes, 1000 frames must come to 56000, and a total of 56008 is reported as more
    // although the average still prints as 56.0.
    if (frameBytes >= 0 && arrayBytes > 0)
        std::printf("%-48s %.1f bytes (the camera array alone: %lld) %s\n", "Managed allocation per frame",
                    static_cast<double>(frameBytes) / kCountedFrames, arrayBytes,
                    frameBytes == arrayBytes * kCountedFrames ? "only the camera array"
                                                              : "MORE than the camera array");
    // Goes backwards, so the elements are destroyed before the cameras, and all of them while the
    // device and the script runtime are still up.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectChecked(*it);
    // The device is a local of this function, so the engine's pointer to it is cleared before it
    // goes out of scope.
    SetGraphicsDevice(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
