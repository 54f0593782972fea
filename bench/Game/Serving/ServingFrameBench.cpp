// A whole player frame of the serving scene, with the result overlay on top, drawn through the OpenGL ES
// 2.0 device on llvmpipe while the food is dragged across the table: the pointer moves every frame, the
// food's body follows it by velocity, the animal's mouth stays open, the scene's scripts, physics,
// particles and cameras all run. Started the way the player starts, on the game's Data folder. Goal: the
// frame within half of a 60 Hz frame's 16.7 ms budget. Built with HALVO_BENCH_SLOWED_ARM an iteration runs
// two frames, and the goal must print MISSED.
//
// llvmpipe rasterises on the measured thread (LP_NUM_THREADS=0), so the frame's CPU time is its cost.
//
//   bench_serving_frame [--data DIR] [benchmark options]   (DIR defaults to the build's game Data folder)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/PlayerEntryPoints.h"
#include "Classes/FixedFrameDelta.h"
#include "Classes/PlayerMain.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/DeviceProfileFile.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"

#ifndef HALVO_GAME_DATA_FOLDER
#define HALVO_GAME_DATA_FOLDER ""
#endif

#if HALVO_SANITIZED
// The settings the embedded scripting runtime needs under the sanitizers, as the player has them.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:intercept_tls_get_addr=0:detect_leaks=0";
}
#endif

namespace
{
bool CreateDevice()
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return false;
    RegisterPlatformGfxDevice();
    if (!InitializeGraphicsDevice())
        return false;
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())));
    return true;
}

void DestroyDevice()
{
    DestroyGraphicsDevice();
}

const double kFrameSeconds = 1.0 / 60.0;
const double kFrameBudgetMilliseconds = 1000.0 * kFrameSeconds;
const char* const kFoodName = "PizzaFood";
// The food swings this far either side of where it was grabbed, a frame per step of the swing.
const float kSwingPixels = 120.0f;
const int kSwingFrames = 24;

class ServingScene
{
public:
    bool Start(const std::string& dataFolder)
    {
        char root[] = "/tmp/halvo-bench-serving-XXXXXX";
        if (mkdtemp(root) == nullptr)
            return false;
        m_UserRoot = root;
        SetPlatformUserRoot(m_UserRoot);
        SetPlatformWindowRequested(false);
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        DeviceProfile profile;
        LoadDeviceProfileFile(AppendPathName(dataFolder, "DeviceProfile.json"), profile);
        SetDeviceProfile(profile);
        // Every frame is a 60 Hz frame of game time however fast it runs, as the player's --fixed-delta.
        InstallFixedFrameDelta(kFrameSeconds);
        // The player's own start-up: the scripting runtime, the engine, the device, the first level.
        PrepareScriptingRuntime();
        SetGraphicsDeviceFunctions(&CreateDevice, &DestroyDevice);
        PlatformInitApplicationWithDataFolder(dataFolder, DeleteLastPathNameComponent(dataFolder));
        ScreenManager* screen = GetScreenManager();
        if (screen == nullptr)
            return false;
        m_Height = static_cast<float>(screen->GetHeight());
        PlatformStartPlayer();
        // The serving scene, with the result overlay scene added on top of it.
        if (!Load("Serving", false) || !Load("Overlay", true))
            return false;
        Transform* food = nullptr;
        for (int i = 0; i < 120 && food == nullptr; ++i)
        {
            Frame();
            food = FindTransformWithPathFromRoots(kFoodName);
        }
        // The food lands on the table.
        for (int i = 0; i < 60; ++i)
            Frame();
        Camera* camera = static_cast<Camera*>(FindMainCamera());
        if (food == nullptr || camera == nullptr)
            return false;
        m_Food = food;
        m_Grab = camera->WorldToScreenPoint(food->GetPosition());
        m_Start = food->GetPosition();
        // Script screen points have their origin at the bottom left, the pointer path's at the top left.
        PlatformPointerDown(m_Grab.x, m_Height - m_Grab.y, m_Clock);
        for (int i = 0; i < 2 * kSwingFrames; ++i)
        {
            DragFrame();
            m_Farthest = std::max(m_Farthest, Moved());
        }
        return true;
    }

    void Shutdown()
    {
        ShutdownPlayer();
        if (!m_UserRoot.empty())
            DeleteFileOrDirectoryRecursive(m_UserRoot);
    }

    // One frame with the pointer a step further along its swing.
    void DragFrame()
    {
        const float phase = static_cast<float>(m_Step++ % kSwingFrames) / kSwingFrames;
        const float x = m_Grab.x + kSwingPixels * std::sin(phase * 6.2831853f);
        PlatformPointerMove(x, m_Height - m_Grab.y, m_Clock);
        Frame();
    }

    // The farthest the food went from where it was grabbed in the swings before the measuring.
    float Farthest() const { return m_Farthest; }

private:
    // How far the food is from where it was grabbed: it follows the pointer while dragged.
    float Moved() const
    {
        const Vector3f now = m_Food->GetPosition();
        return std::fabs(now.x - m_Start.x) + std::fabs(now.y - m_Start.y);
    }

    bool Load(const char* name, bool additive)
    {
        AsyncOperation* operation = LoadLevelAsync(name, -1, additive, true);
        if (operation == nullptr)
            return false;
        operation->Release();
        for (int i = 0; i < 4; ++i)
            Frame();
        return GetLoadedLevelName() == "Serving";
    }

    void Frame()
    {
        m_Clock += kFrameSeconds;
        AdvanceFixedFrameDelta();
        PlatformUpdateInput();
        PlatformPlayerFrame();
        gGL.glFinish();
    }

    std::string m_UserRoot;
    float m_Height = 0.0f;
    double m_Clock = 0.0;
    int m_Step = 0;
    Transform* m_Food = nullptr;
    Vector3f m_Grab;
    Vector3f m_Start;
    float m_Farthest = 0.0f;
};

ServingScene gScene;

void BM_ServingFrameFoodDragged(benchmark::State& state)
{
    for (auto _ : state)
    {
        gScene.DragFrame();
#ifdef HALVO_BENCH_SLOWED_ARM
        gScene.DragFrame();
#endif
    }
}
BENCHMARK(BM_ServingFrameFoodDragged)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    std::string dataFolder = HALVO_GAME_DATA_FOLDER;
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
        std::fprintf(stderr, "No game Data folder at '%s' (pass --data DIR)\n", dataFolder.c_str());
        return 1;
    }
    if (!gScene.Start(dataFolder))
    {
        std::fprintf(stderr, "The serving scene could not be started from '%s'\n", dataFolder.c_str());
        gScene.Shutdown();
        return 1;
    }
    InitializeBenchmarks(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const float moved = gScene.Farthest();
    std::printf("%-48s %.2f units from where it was grabbed %s\n", "the food follows the pointer", moved,
                moved > 0.5f ? "" : "(ERROR: it did not follow)");
    RatioReporter::PrintTimeRatio("serving frame, food dragged", "BM_ServingFrameFoodDragged",
                                  reporter.Time("BM_ServingFrameFoodDragged"), "the 16.7 ms frame budget",
                                  kFrameBudgetMilliseconds, 0.5);
    benchmark::Shutdown();
    gScene.Shutdown();
    return 0;
}
