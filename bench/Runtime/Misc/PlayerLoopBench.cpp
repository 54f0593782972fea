// One frame of the player on its sample Data folder, started the way the player starts (the real
// start-up of the engine on the folder the build writes, a headless device at the player settings' size,
// the first level with its two cameras loaded), and the same frame with 1,000 native behaviours in the
// three script phases; the frame without rendering shows the loop apart from the cameras' drawing. Baselines:
// the frame's own clock reads (two tick reads per timed step) and a plain loop making the same 1,000 virtual
// phase calls without the managers.
//
//   bench_player_loop [--data DIR] [benchmark options]   (DIR defaults to the build's sample Data folder)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"

#ifndef HALVO_SAMPLE_DATA_FOLDER
#define HALVO_SAMPLE_DATA_FOLDER ""
#endif

namespace
{
const int kBenchBehaviourClassID = 200;
const int kBehaviourCount = 1000;

// Fake ticks: every frame sees 20 ms pass, so each frame runs exactly one fixed step.
uint64_t gTicks = 1000000000ull;
uint64_t BenchTicks()
{
    return gTicks;
}

class BenchBehaviour : public Behaviour
{
public:
    explicit BenchBehaviour(MemoryLabel label)
        : Behaviour(label), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    int GetClassID() const override { return kBenchBehaviourClassID; }
    void Update() override { ++calls; }
    void FixedUpdate() override { ++calls; }
    void LateUpdate() override { ++calls; }
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
    }
    void RemoveFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

    int calls = 0;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

void RegisterClass_BenchBehaviour()
{
    Object::RegisterClass(kBenchBehaviourClassID, CLASS_Behaviour, "BenchBehaviour", sizeof(BenchBehaviour),
                          &ProduceObject<BenchBehaviour>, false);
}

// The player as the executable runs it, on the sample Data folder; one per process.
class SamplePlayer
{
public:
    bool Start(const std::string& dataFolder)
    {
        SetMachTickSourceOverride(&BenchTicks);
        // The user folders go to a scratch folder, not the home folder.
        char root[] = "/tmp/halvo-bench-player-XXXXXX";
        if (mkdtemp(root) == nullptr)
            return false;
        m_UserRoot = root;
        SetPlatformUserRoot(m_UserRoot);
        // The bench behaviour joins the engine's class list.
        Object::RegisterClassCallbacks(kBenchBehaviourClassID, &RegisterClass_BenchBehaviour, nullptr,
                                       nullptr, nullptr);
        if (!PlayerInitEngineNoGraphics(dataFolder, DeleteLastPathNameComponent(dataFolder)))
            return false;
        int width = 640;
        int height = 480;
        if (PlayerSettings* settings = GetPlayerSettings<PlayerSettings>())
        {
            width = settings->GetDefaultScreenWidth();
            height = settings->GetDefaultScreenHeight();
        }
        ScreenManager* screen = GetScreenManager();
        if (screen == nullptr || width <= 0 || height <= 0)
            return false;
        screen->SetCurrentResolution(width, height);
        m_Device = new HeadlessGfxDevice(width, height);
        SetGraphicsDevice(m_Device);
        if (!PlayerInitEngineGraphics())
            return false;
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->SetWindowRect(
                Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
        StartFirstLevel();
        m_Width = width;
        m_Height = height;
        // The first frames after a reset take their own steps; later ones follow the clock.
        for (int i = 0; i < 3; ++i)
            Frame();
        return true;
    }

    void Shutdown()
    {
        RemoveBehaviours();
        ShutdownPlayer();
        SetGraphicsDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        SetMachTickSourceOverride(nullptr);
        if (!m_UserRoot.empty())
            DeleteFileOrDirectoryRecursive(m_UserRoot);
    }

    void AddBehaviours(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(
                Object::CreateByClassID(kBenchBehaviourClassID, 0, kMemBaseObject, CreateAndRegister));
            behaviour->UpdateEnabledState(true);
            m_Behaviours.push_back(behaviour);
        }
    }

    void RemoveBehaviours()
    {
        for (BenchBehaviour* behaviour : m_Behaviours)
            DestroySingleObject(behaviour);
        m_Behaviours.clear();
    }

    // renderFrame 0 leaves out drawing and presenting.
    void Frame(int renderFrame = 1)
    {
        gTicks += 20000000ull;
        PlayerLoop(nullptr, renderFrame, nullptr);
    }

    const std::vector<BenchBehaviour*>& Behaviours() const { return m_Behaviours; }
    // What the cameras drew last: the main camera's colour at the bottom left.
    ColorRGBA32 BottomLeftPixel() const { return m_Device->GetPixel(1, 1); }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    HeadlessGfxDevice* m_Device = nullptr;
    std::vector<BenchBehaviour*> m_Behaviours;
    std::string m_UserRoot;
    int m_Width = 0;
    int m_Height = 0;
};

SamplePlayer gPlayer;

void BM_EmptyFrame(benchmark::State& state)
{
    for (auto _ : state)
        gPlayer.Frame();
    // The sample level's main camera clears to a blue, never to black.
    if (gPlayer.BottomLeftPixel().b == 0)
        state.SkipWithError("the sample level's cameras did not draw");
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The same frame without drawing and presenting: what the loop itself costs around the cameras' clears.
void BM_SampleFrameWithoutRendering(benchmark::State& state)
{
    for (auto _ : state)
        gPlayer.Frame(0);
}
BENCHMARK(BM_SampleFrameWithoutRendering)->Unit(benchmark::kMicrosecond);

// Without rendering, so the behaviours are not lost in the noise of the cameras' clears.
void BM_FrameWith1000Behaviours(benchmark::State& state)
{
    gPlayer.AddBehaviours(kBehaviourCount);
    for (auto _ : state)
        gPlayer.Frame(0);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    const bool called = gPlayer.Behaviours().front()->calls >= 3;
    gPlayer.RemoveBehaviours();
    if (!called)
        state.SkipWithError("the behaviours were not called");
}
BENCHMARK(BM_FrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// The tick reads a frame makes for its stage timing (seven timed steps), from the same tick source.
void BM_BaselineClockReads(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < 14; ++i)
            benchmark::DoNotOptimize(mach_absolute_time());
    }
}
BENCHMARK(BM_BaselineClockReads)->Unit(benchmark::kMicrosecond);

// The same three phase calls of 1,000 behaviours as a plain loop over an array.
void BM_BaselineDirectPhaseCalls(benchmark::State& state)
{
    std::vector<BenchBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
        behaviours.push_back(static_cast<BenchBehaviour*>(
            Object::CreateByClassID(kBenchBehaviourClassID, 0, kMemBaseObject, CreateAndRegister)));
    for (auto _ : state)
    {
        for (Behaviour* behaviour : behaviours)
            behaviour->FixedUpdate();
        for (Behaviour* behaviour : behaviours)
            behaviour->Update();
        for (Behaviour* behaviour : behaviours)
            behaviour->LateUpdate();
        benchmark::ClobberMemory();
    }
    for (BenchBehaviour* behaviour : behaviours)
        DestroySingleObject(behaviour);
}
BENCHMARK(BM_BaselineDirectPhaseCalls)->Unit(benchmark::kMicrosecond);

// The absolute figures the frame goal is stated in, and the behaviours' share of a frame.
void PrintFrameFigures(const RatioReporter& reporter)
{
    const double kEmptyFrameGoalMicroseconds = 50.0;
    const double empty = reporter.Time("BM_EmptyFrame");
    const double full = reporter.Time("BM_FrameWith1000Behaviours");
    const double direct = reporter.Time("BM_BaselineDirectPhaseCalls");
    if (empty >= 0)
        printf("%-48s %8.2f us at %dx%d (goal: well below %.0f us) %s\n", "sample-data frame", empty,
               gPlayer.Width(), gPlayer.Height(), kEmptyFrameGoalMicroseconds,
               empty < kEmptyFrameGoalMicroseconds ? "met" : "MISSED");
    const double unrendered = reporter.Time("BM_SampleFrameWithoutRendering");
    if (unrendered >= 0)
        printf("%-48s %8.2f us\n", "sample-data frame without rendering", unrendered);
    if (full >= 0 && unrendered >= 0)
    {
        printf("%-48s %8.2f us, %.1f ns per behaviour over the frame without them\n",
               "frame with 1,000 behaviours, without rendering", full,
               (full - unrendered) * 1000.0 / kBehaviourCount);
        if (direct > 0)
            printf("%-48s %6.2fx of BM_BaselineDirectPhaseCalls\n", "1,000 behaviours in a frame",
                   (full - unrendered) / direct);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Start-up gives the main thread its temporary stack, as in the player.
    std::string dataFolder = HALVO_SAMPLE_DATA_FOLDER;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataFolder = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    if (dataFolder.empty() || !IsFileCreated(AppendPathName(dataFolder, "mainData")))
    {
        fprintf(stderr, "No sample Data folder at '%s' (pass --data DIR)\n", dataFolder.c_str());
        return 1;
    }
    if (!gPlayer.Start(dataFolder))
    {
        fprintf(stderr, "The player did not start on '%s'\n", dataFolder.c_str());
        gPlayer.Shutdown();
        return 1;
    }
    InitializeBenchmarks(&restCount, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("sample-data frame without rendering", "BM_SampleFrameWithoutRendering",
                        "BM_BaselineClockReads");
    PrintFrameFigures(reporter);
    benchmark::Shutdown();
    gPlayer.Shutdown();
    return 0;
}
