// One frame of the sample level drawn through the forward loop on llvmpipe, started the way the player
// starts (the engine on the Data folder the build writes, the shader builder installed before the level
// loads, the OpenGL ES 2.0 device on a surface of the sample device's screen), split by stage: culling
// (Camera::Cull of each camera); records and sort (the render loop's records, light culling, per-object
// light selection, usable passes and their sort, timed by running those steps again on each camera's
// visible list after its render); pass setup (the rest of Camera::Render outside GL calls: clears, light
// and pass setup, batching, matrices); GL submission (the time inside GL calls during the cameras'
// renders); and glFinish (the rasterising the frame left for the end). Goal: the engine's stages, all but
// GL submission and glFinish, take under 10% of the frame.
//
// The second benchmark gives the level's directional lights hard shadows (the quality level's shadows on,
// at least 50 units far): its split adds the shadow-map stage (the shadow-map step of the forward loop:
// caster culling, the map's render texture and its caster draws, outside GL calls), and its GL time is
// shown apart from the passes'.
//
// Every GL entry of the table is wrapped by a thunk that adds its wall time to the GL clock; llvmpipe runs
// on the measured thread (LP_NUM_THREADS=0), so wall time is the thread's time.
//
//   bench_sample_frame [--data DIR] [benchmark options]   (DIR defaults to the build's sample Data folder)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/DeviceProfileFile.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"

#ifndef HALVO_SAMPLE_DATA_FOLDER
#define HALVO_SAMPLE_DATA_FOLDER ""
#endif

namespace
{
uint64_t Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// The GL clock: nanoseconds spent inside GL entry points since the last reset.
uint64_t gGLNanoseconds = 0;
GLES2Functions gRealGL;

template <auto Member, typename F> struct TimedEntry;
template <auto Member, typename R, typename... Args> struct TimedEntry<Member, R(GL_APIENTRY*)(Args...)>
{
    static R GL_APIENTRY Call(Args... args)
    {
        const uint64_t start = Now();
        if constexpr (std::is_void<R>::value)
        {
            (gRealGL.*Member)(args...);
            gGLNanoseconds += Now() - start;
        }
        else
        {
            R result = (gRealGL.*Member)(args...);
            gGLNanoseconds += Now() - start;
            return result;
        }
    }
};

// The shadow-map step's clock: its wall time and the GL time within it, and the maps it answered.
uint64_t gShadowNanoseconds = 0;
uint64_t gShadowGLNanoseconds = 0;
uint64_t gShadowMapsDrawn = 0;

RenderTexture* TimedShadowMap(const ShadowCullData& cullData, const MinMaxAABB& receiverBounds, bool excludeLightmapped,
                              Light& light, Matrix4x4f outWorldToShadow[4])
{
    const uint64_t glBefore = gGLNanoseconds;
    const uint64_t start = Now();
    RenderTexture* map = RenderShadowMapForLoop(cullData, receiverBounds, excludeLightmapped, light, outWorldToShadow);
    gShadowNanoseconds += Now() - start;
    gShadowGLNanoseconds += gGLNanoseconds - glBefore;
    if (map != nullptr)
        ++gShadowMapsDrawn;
    return map;
}

void InstallGLClock()
{
    gRealGL = gGL;
#define HALVO_TIME_ENTRY(ret, name, params)                                                                    \
    if (gGL.name != nullptr)                                                                                   \
        gGL.name = &TimedEntry<&GLES2Functions::name, decltype(gGL.name)>::Call;
    HALVO_GLES2_CORE_ENTRIES(HALVO_TIME_ENTRY)
    HALVO_GLES2_EXT_ENTRIES(HALVO_TIME_ENTRY)
#undef HALVO_TIME_ENTRY
}

void RemoveGLClock()
{
    gGL = gRealGL;
}

// Nanoseconds per stage, summed over the frames of one run.
struct StageTimes
{
    uint64_t cull = 0;
    // Camera::Render outside GL calls; recordsAndSort is the share of it the records and sort take.
    uint64_t renderEngine = 0;
    uint64_t recordsAndSort = 0;
    // The shadow-map step inside Camera::Render: outside GL calls (part of renderEngine) and inside them
    // (part of submission).
    uint64_t shadowMaps = 0;
    uint64_t shadowMapsGL = 0;
    uint64_t shadowMapsDrawn = 0;
    uint64_t submission = 0;
    uint64_t finish = 0;
    uint64_t frames = 0;

    uint64_t Engine() const { return cull + renderEngine; }
    uint64_t Total() const { return cull + renderEngine + submission + finish; }
};

// The player's start-up on the sample Data folder with a real GL device; one per process.
class SampleScene
{
public:
    bool Start(const std::string& dataFolder)
    {
        char root[] = "/tmp/halvo-bench-frame-XXXXXX";
        if (mkdtemp(root) == nullptr)
            return false;
        m_UserRoot = root;
        SetPlatformUserRoot(m_UserRoot);
        // The sample device's screen, as the player reads it beside the data.
        DeviceProfile profile;
        LoadDeviceProfileFile(AppendPathName(dataFolder, "DeviceProfile.json"), profile);
        SetDeviceProfile(profile);
        // Shader assets parse their texts as they load.
        InstallShaderBuilder();
        if (!PlayerInitEngineNoGraphics(dataFolder, DeleteLastPathNameComponent(dataFolder)))
            return false;
        RegisterPlatformGfxDevice();
        if (GetScreenManager() == nullptr || !InitializeGraphicsDevice())
            return false;
        ScreenManager* screen = GetScreenManager();
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()),
                                               static_cast<float>(screen->GetHeight())));
        if (!PlayerInitEngineGraphics())
            return false;
        StartFirstLevel();
        RenderManager::UpdateAllRenderers();
        dynamic_array<Object*> cameras;
        Object::FindObjectsOfType(CLASS_Camera, &cameras, false);
        for (Object* object : cameras)
            m_Cameras.push_back(static_cast<Camera*>(object));
        std::stable_sort(m_Cameras.begin(), m_Cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });
        InstallGLClock();
        SetRenderShadowMapFunc(&TimedShadowMap);
        // Programs are compiled and buffers made on the first frames.
        for (int i = 0; i < 3; ++i)
            Frame(nullptr);
        return !m_Cameras.empty();
    }

    void Shutdown()
    {
        RemoveGLClock();
        SetRenderShadowMapFunc(&RenderShadowMapForLoop);
        ShutdownPlayer();
        UninstallShaderBuilder();
        if (!m_UserRoot.empty())
            DeleteFileOrDirectoryRecursive(m_UserRoot);
    }

    // The cameras' part of a player frame, in the render manager's order, each step timed.
    void Frame(StageTimes* times)
    {
        GfxDevice& device = *GetGraphicsDevice();
        RenderManager::UpdateAllRenderers();
        device.BeginFrame();
        HalvoScene* scene = GetSceneRendererList();
        for (Camera* camera : m_Cameras)
        {
            if (scene != nullptr)
                scene->BeginCameraCull();
            const uint64_t cullStart = Now();
            camera->Cull();
            const uint64_t renderStart = Now();
            const uint64_t glBefore = gGLNanoseconds;
            const uint64_t shadowBefore = gShadowNanoseconds;
            const uint64_t shadowGLBefore = gShadowGLNanoseconds;
            const uint64_t mapsBefore = gShadowMapsDrawn;
            camera->Render();
            const uint64_t renderEnd = Now();
            const uint64_t inGL = gGLNanoseconds - glBefore;
            const uint64_t shadowGL = gShadowGLNanoseconds - shadowGLBefore;
            const uint64_t shadow = gShadowNanoseconds - shadowBefore;
            if (scene != nullptr)
                scene->FlushPendingRemovals();
            if (times != nullptr)
            {
                times->cull += renderStart - cullStart;
                times->submission += inGL;
                times->renderEngine += (renderEnd - renderStart) - std::min(inGL, renderEnd - renderStart);
                times->recordsAndSort += RecordsAndSort(*camera);
                times->shadowMaps += shadow - std::min(shadowGL, shadow);
                times->shadowMapsGL += shadowGL;
                times->shadowMapsDrawn += gShadowMapsDrawn - mapsBefore;
            }
        }
        device.EndFrame();
        const uint64_t finishStart = Now();
        gRealGL.glFinish();
        if (times != nullptr)
        {
            times->finish += Now() - finishStart;
            ++times->frames;
        }
    }

    // The main camera's pixel at the middle of the bottom edge: the floor.
    bool FloorIsLit() const
    {
        unsigned char pixel[4] = {};
        gRealGL.glReadPixels(GetScreenWidth() / 2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The floor is green; the stand-in drawing was white and the clear colour blue.
        return pixel[1] > pixel[0] && pixel[1] > pixel[2];
    }

private:
    // The render's first steps again on the camera's visible list, as Camera::Render ran them: answers
    // their time outside GL calls.
    static uint64_t RecordsAndSort(Camera& camera)
    {
        const uint64_t glBefore = gGLNanoseconds;
        const uint64_t start = Now();
        RenderLoopContext& context = camera.GetRenderLoopContext();
        LightManager& lights = GetLightManager();
        context.Prepare(false);
        lights.FindActiveLights(context.m_ShadowCullData, false);
        context.BuildRecords(camera.GetVisibleRenderers());
        context.GetForwardLoop().PreparePasses(context, context.m_OpaqueObjects, true);
        context.GetForwardLoop().PreparePasses(context, context.m_TransparentObjects, false);
        lights.EndCameraLights();
        const uint64_t elapsed = Now() - start;
        return elapsed - std::min(elapsed, gGLNanoseconds - glBefore);
    }

    static int GetScreenWidth()
    {
        GLint viewport[4] = {};
        gRealGL.glGetIntegerv(GL_VIEWPORT, viewport);
        return viewport[0] + viewport[2];
    }

public:
    // Hard shadows on every directional light of the level and in the quality level, or back as they were.
    void SetDirectionalShadows(bool on)
    {
        QualitySettings* quality = GetQualitySettings();
        if (quality != nullptr)
        {
            QualitySetting& current = const_cast<QualitySetting&>(quality->GetCurrent());
            if (on)
            {
                m_SavedQuality = current;
                current.shadows = std::max(current.shadows, 1);
                current.shadowDistance = std::max(current.shadowDistance, 50.0f);
            }
            else
            {
                current.shadows = m_SavedQuality.shadows;
                current.shadowDistance = m_SavedQuality.shadowDistance;
            }
        }
        if (on)
        {
            m_SavedShadowTypes.clear();
            m_ShadowedLights.clear();
            dynamic_array<Object*> lights;
            Object::FindObjectsOfType(CLASS_Light, &lights, false);
            for (Object* object : lights)
            {
                Light* light = static_cast<Light*>(object);
                if (light->GetType() != Light::kLightDirectional)
                    continue;
                m_ShadowedLights.push_back(light);
                m_SavedShadowTypes.push_back(light->GetShadowType());
                light->GetWritableShadows().m_Type = ShadowSettings::kShadowHard;
            }
        }
        else
        {
            for (size_t i = 0; i < m_ShadowedLights.size(); ++i)
                m_ShadowedLights[i]->GetWritableShadows().m_Type = m_SavedShadowTypes[i];
            m_ShadowedLights.clear();
        }
    }

    size_t GetShadowedLightCount() const { return m_ShadowedLights.size(); }

private:
    std::vector<Camera*> m_Cameras;
    std::string m_UserRoot;
    QualitySetting m_SavedQuality;
    std::vector<Light*> m_ShadowedLights;
    std::vector<int> m_SavedShadowTypes;
};

SampleScene gScene;
StageTimes gLastRun;
StageTimes gLastShadowedRun;

// Pass setup: the render's engine time but the records and sort and the shadow-map stage.
uint64_t PassSetup(const StageTimes& times)
{
    const uint64_t others = times.recordsAndSort + times.shadowMaps;
    return times.renderEngine - std::min(others, times.renderEngine);
}

void RunFrames(benchmark::State& state, StageTimes& last)
{
    StageTimes times;
    for (auto _ : state)
        gScene.Frame(&times);
    if (!gScene.FloorIsLit())
    {
        state.SkipWithError("the sample level's floor was not drawn lit");
        return;
    }
    const double frames = static_cast<double>(std::max<uint64_t>(times.frames, 1));
    state.counters["cull_us"] = times.cull / frames / 1000.0;
    state.counters["records_us"] = times.recordsAndSort / frames / 1000.0;
    state.counters["setup_us"] = PassSetup(times) / frames / 1000.0;
    state.counters["gl_us"] = times.submission / frames / 1000.0;
    state.counters["finish_us"] = times.finish / frames / 1000.0;
    last = times;
}

void BM_SampleFrame(benchmark::State& state)
{
    RunFrames(state, gLastRun);
}
BENCHMARK(BM_SampleFrame)->Unit(benchmark::kMicrosecond);

void BM_SampleFrameShadowed(benchmark::State& state)
{
    gScene.SetDirectionalShadows(true);
    if (gScene.GetShadowedLightCount() == 0)
    {
        gScene.SetDirectionalShadows(false);
        state.SkipWithError("the sample level has no directional light");
        return;
    }
    // The first frame after the switch makes the map's programs and targets.
    gScene.Frame(nullptr);
    RunFrames(state, gLastShadowedRun);
    const double frames = static_cast<double>(std::max<uint64_t>(gLastShadowedRun.frames, 1));
    state.counters["shadow_us"] = gLastShadowedRun.shadowMaps / frames / 1000.0;
    state.counters["shadow_gl_us"] = gLastShadowedRun.shadowMapsGL / frames / 1000.0;
    state.counters["maps"] = gLastShadowedRun.shadowMapsDrawn / frames;
    gScene.SetDirectionalShadows(false);
}
BENCHMARK(BM_SampleFrameShadowed)->Unit(benchmark::kMicrosecond);

void PrintStages(const char* title, const StageTimes& times, bool withShadows)
{
    if (times.frames == 0 || times.Total() == 0)
        return;
    const double total = static_cast<double>(times.Total());
    const double frames = static_cast<double>(times.frames);
    const uint64_t shadowGL = std::min(times.shadowMapsGL, times.submission);
    struct Stage
    {
        const char* name;
        uint64_t value;
    };
    std::vector<Stage> stages = {{"culling", times.cull},
                                 {"records and sort", std::min(times.recordsAndSort, times.renderEngine)}};
    if (withShadows)
        stages.push_back({"shadow maps (casters, map setup; outside GL)", times.shadowMaps});
    stages.push_back({"pass setup (clears, lights, passes, batching)", PassSetup(times)});
    if (withShadows)
    {
        stages.push_back({"GL submission of the shadow maps", shadowGL});
        stages.push_back({"GL submission of the passes", times.submission - shadowGL});
    }
    else
        stages.push_back({"GL submission", times.submission});
    stages.push_back({"glFinish", times.finish});
    std::printf("\n%s by stage (last run, %.0f frames, %.1f us a frame):\n", title, frames, total / frames / 1000.0);
    for (const Stage& stage : stages)
        std::printf("  %-52s %8.1f us  %5.1f%%\n", stage.name, stage.value / frames / 1000.0,
                    100.0 * stage.value / total);
    if (withShadows)
        std::printf("  %-52s %8.2f\n", "shadow maps drawn a frame", times.shadowMapsDrawn / frames);
    const double engineShare = times.Engine() / total;
    std::printf("%-48s %6.1f%% of the frame (goal: under 10%%) %s\n", "engine stages (all but GL and glFinish)",
                engineShare * 100.0, engineShare < 0.10 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    // The rasteriser works on the measured thread, and the shader cache stays out of the way.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    std::string dataFolder = HALVO_SAMPLE_DATA_FOLDER;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataFolder = argv[++i];
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    if (dataFolder.empty() || !IsFileCreated(AppendPathName(dataFolder, "mainData")))
    {
        std::fprintf(stderr, "No sample Data folder at '%s' (pass --data DIR)\n", dataFolder.c_str());
        return 1;
    }
    if (!gScene.Start(dataFolder))
    {
        std::fprintf(stderr, "The sample level could not be started from '%s'\n", dataFolder.c_str());
        gScene.Shutdown();
        return 1;
    }
    InitializeBenchmarks(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintStages("Sample frame", gLastRun, false);
    PrintStages("Sample frame, shadowed directional light", gLastShadowedRun, true);
    benchmark::Shutdown();
    gScene.Shutdown();
    return 0;
}
