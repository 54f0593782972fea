// One frame of the player loop: an empty frame (the managers a started player has, a headless device,
// nothing in the scene) and a frame with 1,000 native behaviours in the three script phases. Baselines:
// the frame's own clock reads (two tick reads per timed step) and a plain loop making the same 1,000
// virtual phase calls without the managers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/ScreenManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "bench/RatioReporter.h"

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

void RegisterBenchClasses()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_GameObject, &RegisterClass_GameObject, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_Component, &RegisterClass_Component, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_TimeManager, &RegisterClass_TimeManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass,
                                   nullptr, &Behaviour::CleanupClass);
    Object::RegisterClassCallbacks(CLASS_AudioManager, &RegisterClass_AudioManager, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_InputManager, &RegisterClass_InputManager, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_AnimationManager, &RegisterClass_AnimationManager, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_BuildSettings, &RegisterClass_BuildSettings, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(kBenchBehaviourClassID, &RegisterClass_BenchBehaviour, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
}

// The global managers of a started player, a headless device, screen, GUI and render-buffer managers.
class BenchPlayer
{
public:
    BenchPlayer() : m_Device(64, 64)
    {
        SetMachTickSourceOverride(&BenchTicks);
        const int classes[] = {CLASS_TimeManager,   CLASS_DelayedCallManager, CLASS_InputManager,
                               CLASS_BuildSettings, CLASS_AudioManager,       CLASS_AnimationManager};
        const int slots[] = {ManagerTable::kTimeManager,  ManagerTable::kDelayedCallManager,
                             ManagerTable::kInputManager, ManagerTable::kBuildSettings,
                             ManagerTable::kAudioManager, ManagerTable::kAnimationManager};
        for (size_t i = 0; i < sizeof(classes) / sizeof(classes[0]); ++i)
        {
            Object* manager = Object::CreateByClassID(classes[i], 0, kMemBaseObject, CreateAndRegister);
            m_Objects.push_back(manager);
            SetManagerInTable(slots[i], static_cast<GameManager*>(manager));
        }
        SetGraphicsDevice(&m_Device);
        InitScreenManager(64, 64);
        InitGUIManager();
        InitRenderBufferManager();
        ResetPlayerLoopState();
        // The first frames after a reset take their own steps; later ones follow the clock.
        for (int i = 0; i < 3; ++i)
            Frame();
    }

    ~BenchPlayer()
    {
        for (BenchBehaviour* behaviour : m_Behaviours)
            DestroySingleObject(behaviour);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        CleanupRenderBufferManager();
        CleanupGUIManager();
        ReleaseScreenManager();
        SetGraphicsDevice(nullptr);
        SetMachTickSourceOverride(nullptr);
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

    void Frame()
    {
        gTicks += 20000000ull;
        PlayerLoop(nullptr, 1, nullptr);
    }

    const std::vector<BenchBehaviour*>& Behaviours() const { return m_Behaviours; }

private:
    HeadlessGfxDevice m_Device;
    std::vector<Object*> m_Objects;
    std::vector<BenchBehaviour*> m_Behaviours;
};

void BM_EmptyFrame(benchmark::State& state)
{
    BenchPlayer player;
    for (auto _ : state)
        player.Frame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWith1000Behaviours(benchmark::State& state)
{
    BenchPlayer player;
    player.AddBehaviours(kBehaviourCount);
    for (auto _ : state)
        player.Frame();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    if (player.Behaviours().front()->calls < 3)
        state.SkipWithError("the behaviours were not called");
}
BENCHMARK(BM_FrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// The tick reads an empty frame makes for its stage timing (seven timed steps).
void BM_BaselineClockReads(benchmark::State& state)
{
    SetMachTickSourceOverride(nullptr);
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

// Also keeps the absolute figures, which the frame goal is stated in.
class PlayerLoopReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_Microseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        RatioReporter::ReportRuns(runs);
    }

    void PrintFrameFigures() const
    {
        const auto empty = m_Microseconds.find("BM_EmptyFrame");
        if (empty != m_Microseconds.end())
            printf("%-44s %8.2f us (goal: well below %.0f us) %s\n", "empty frame", empty->second,
                   kEmptyFrameGoalMicroseconds,
                   empty->second < kEmptyFrameGoalMicroseconds ? "met" : "MISSED");
        const auto full = m_Microseconds.find("BM_FrameWith1000Behaviours");
        if (full != m_Microseconds.end())
            printf("%-44s %8.2f us, %.1f ns per behaviour\n", "frame with 1,000 behaviours", full->second,
                   full->second * 1000.0 / kBehaviourCount);
    }

private:
    static constexpr double kEmptyFrameGoalMicroseconds = 50.0;
    std::map<std::string, double> m_Microseconds;
};
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterBenchClasses();
    InitializeBenchmarks(&argc, argv);
    PlayerLoopReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("empty frame", "BM_EmptyFrame", "BM_BaselineClockReads");
    reporter.PrintRatio("1,000 behaviours", "BM_FrameWith1000Behaviours", "BM_BaselineDirectPhaseCalls");
    reporter.PrintFrameFigures();
    benchmark::Shutdown();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
