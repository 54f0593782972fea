#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorHolder.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "core-math/ModuleInterfaces.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GameCode/BehaviourTestClasses.h"
#include "tests/Runtime/IMGUI/GUIReceiverDouble.h"

namespace
{
typedef std::vector<std::string> Names;

// Everything one frame did, in order: the services' own reports, the loop's reports of the steps whose
// callees do not report, and the test's behaviours, delayed calls, hooks and device calls.
Names gRecord;

void Record(const char* name)
{
    gRecord.push_back(name);
}

// The clock: tests move it; every frame of the fixture advances it by one fixed timestep unless told not to.
uint64_t gTicks = 5000000000ull;
// Set: every read moves the clock on by one tick, so each timed step measures at least one.
bool gTickPerRead = false;
uint64_t TestTicks()
{
    if (gTickPerRead)
        return ++gTicks;
    return gTicks;
}
const uint64_t kFixedStepTicks = 20000000ull;

void RecordDelayedCall(Object*, void* userData)
{
    Record(static_cast<const char*>(userData));
}

// The first mask-2 pass runs after Update; what it queues with no delay runs in the second, after LateUpdate.
void RecordAndQueueAgain(Object* object, void* userData)
{
    RecordDelayedCall(object, userData);
    ScheduleDelayedCall(&RecordDelayedCall, PPtr<Object>(object), 0.0f,
                        const_cast<char*>("call mask 2 again"), 0.0f, nullptr, kRunDynamicFrameRate);
}

class RecordingNavMeshManager : public INavMeshManager
{
public:
    void Update() override { Record("NavMesh::Update"); }
};

// A device whose frame-stats policy the test chooses, keeping the timing block as the platform's present
// code reads it. The device reports its own calls.
class RecordingDevice : public HeadlessGfxDevice
{
public:
    RecordingDevice() : HeadlessGfxDevice(64, 32) {}

    int GetFrameStatsPolicy() override { return policy; }
    void PresentFrame() override
    {
        profileAtPresent.push_back(*GetPlayerLoopProfile());
        HeadlessGfxDevice::PresentFrame();
    }

    int policy = 1;
    std::vector<PlayerLoopProfile> profileAtPresent;
};

class RecordingFrameHook : public PlayerFrameHook
{
public:
    void OnFrameHook() override { Record("frameHook"); }
};

// Receives "OnApplicationPause" through the message tables.
const int kPauseReceiverClassID = 201;
std::vector<std::string> gPauseMessages;

class PauseReceiver : public Halvo::Component
{
public:
    explicit PauseReceiver(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return kPauseReceiverClassID; }
    static int GetClassIDStatic() { return kPauseReceiverClassID; }
};

void RecordPause(Object* receiver, int, MessageData& data)
{
    gPauseMessages.push_back(receiver->GetName() + std::string(data.GetBool() ? " true" : " false"));
}

void RegisterClass_PauseReceiver()
{
    Object::RegisterClass(kPauseReceiverClassID, CLASS_Component, "PauseReceiver", sizeof(PauseReceiver),
                          &ProduceObject<PauseReceiver>, false);
}

void EnsurePlayerLoopClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Registers the object model, the behaviours and the test behaviour, and initialises them;
    // the receiver below derives from the component registered there.
    EnsureBehaviourTestClasses();
    RegisterTestClasses({{CLASS_TimeManager, &RegisterClass_TimeManager},
                         {CLASS_AudioManager, &RegisterClass_AudioManager},
                         {CLASS_InputManager, &RegisterClass_InputManager},
                         {CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager},
                         {CLASS_PhysicsManager, &RegisterClass_PhysicsManager},
                         {CLASS_AnimationManager, &RegisterClass_AnimationManager},
                         {CLASS_BuildSettings, &RegisterClass_BuildSettings},
                         {CLASS_MasterServerInterface, &RegisterClass_MasterServerInterface},
                         {CLASS_RenderManager, &RegisterClass_RenderManager},
                         {kPauseReceiverClassID, &RegisterClass_PauseReceiver}});
    InitializeManagerTable();
    GetMessageHandler().BuildMessageTable();
    RegisterMessageCallback(kPauseReceiverClassID, kApplicationPause, &RecordPause, ParameterTypeBool);
    BuildMessageHandlers();
}

int gMouseEventCalls = 0;
int gMouseEventArguments[2] = {-1, -1};
void RecordMouseEvents(int guiUsedLastEvent, int mouseUsed)
{
    Record("DoSendMouseEvents");
    ++gMouseEventCalls;
    gMouseEventArguments[0] = guiUsedLastEvent;
    gMouseEventArguments[1] = mouseUsed;
}

class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerLoopClasses();
        m_LiveAtStart = Object::GetLoadedObjectCount();
        gRecord.clear();
        gPauseMessages.clear();
        gMouseEventCalls = 0;
        gTickPerRead = false;
        SetMachTickSourceOverride(&TestTicks);
        ResetPlayerLoopState();

        m_Time = Make<TimeManager>(ManagerTable::kTimeManager);
        m_Calls = Make<DelayedCallManager>(ManagerTable::kDelayedCallManager);
        m_Input = Make<InputManager>(ManagerTable::kInputManager);
        m_BuildSettings = Make<BuildSettings>(ManagerTable::kBuildSettings);
        m_Audio = Make<AudioManager>(ManagerTable::kAudioManager);
        m_Animation = Make<AnimationManager>(ManagerTable::kAnimationManager);
        m_Physics = Make<PhysicsManager>(ManagerTable::kPhysicsManager);
        m_MasterServer = Make<MasterServerInterface>(ManagerTable::kMasterServerInterface);
        m_RenderManager = Make<RenderManager>(ManagerTable::kRenderManager);

        SetGraphicsDevice(&m_Device);
        InitScreenManager();
        GetScreenManager()->SetCurrentResolution(64, 32);
        InitGUIManager();
        InitRenderBufferManager();
        SetSendMouseEventsHook(&RecordMouseEvents);
        SetServiceCallObserver(&Record);
    }

    void TearDown() override
    {
        SetServiceCallObserver(nullptr);
        SetSendMouseEventsHook(nullptr);
        if (m_Calls != nullptr)
            m_Calls->ClearAll();
        // Game objects with their components first, then behaviours and managers, newest first.
        for (InstanceID id : m_GameObjects)
            DestroyObjectChecked(Object::FindLoadedObjectByID(id));
        m_GameObjects.clear();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(Object::FindLoadedObjectByID(*it));
        m_Made.clear();
        DestroyPreloadManager();
        CleanupRenderBufferManager();
        CleanupGUIManager();
        ReleaseScreenManager();
        SetGraphicsDevice(nullptr);
        ClearPlatformMessageQueues();
        ResetPlayerLoopState();
        SetMachTickSourceOverride(nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
    }

    template <class T> T* Make(int slot)
    {
        T* manager = static_cast<T*>(
            Object::CreateByClassID(T::GetClassIDStatic(), 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(manager, nullptr);
        m_Made.push_back(manager->GetInstanceID());
        SetManagerInTable(slot, manager);
        return manager;
    }

    // Destroys a manager of the fixture (its slot empties itself).
    template <class T> void DropManager(T*& manager)
    {
        m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), manager->GetInstanceID()), m_Made.end());
        DestroySingleObject(manager);
        manager = nullptr;
    }

    // A behaviour in the fixed, update and late phases and the second update pass.
    TestBehaviour* Join(const std::string& name)
    {
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(
            Object::CreateByClassID(kTestBehaviourClassID, 0, kMemBaseObject, CreateAndRegister));
        behaviour->name = name;
        behaviour->phases = TestBehaviour::kUpdatePhase | TestBehaviour::kFixedPhase |
                            TestBehaviour::kLatePhase | TestBehaviour::kSecondUpdatePhase;
        behaviour->journal = &gRecord;
        behaviour->UpdateEnabledState(true);
        m_Made.push_back(behaviour->GetInstanceID());
        return behaviour;
    }

    // A GUI behaviour over the receiver double, destroyed with the test's objects.
    GUITestReceiver* JoinGUI(const std::string& name)
    {
        EnsureGUIReceiverDouble();
        GUITestReceiver* receiver = MakeGUIReceiver(name, true, nullptr);
        if (receiver != nullptr)
            m_Made.push_back(receiver->GetInstanceID());
        return receiver;
    }

    // Due in the next pass of its mode; records its label.
    void Schedule(const char* label, int mode, DelayedCallProc call = &RecordDelayedCall)
    {
        ScheduleDelayedCall(call, PPtr<Object>(m_Time), 0.0f, const_cast<char*>(label), 0.0f, nullptr, mode);
    }

    // One call in each kind of pass of the next frame.
    void ScheduleOnePerMask()
    {
        Schedule("call mask 4", kRunStartupFrame);
        Schedule("call mask 1", kRunFixedFrameRate);
        Schedule("call mask 2", kRunDynamicFrameRate, &RecordAndQueueAgain);
        Schedule("call mask 32", kEndOfFrame);
    }

    Halvo::GameObject& MakePauseReceiverObject(const char* name)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
        gameObject->SetName(name);
        PauseReceiver* receiver = static_cast<PauseReceiver*>(
            Object::CreateByClassID(kPauseReceiverClassID, 0, kMemBaseObject, CreateAndRegister));
        gameObject->AttachComponent(*receiver);
        gameObject->Activate();
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Runs one frame with the clock one fixed timestep further and answers what it did.
    Names Frame(void* hostContext = nullptr, int renderFrame = 1, PlayerFrameHook* hook = nullptr,
                uint64_t advance = kFixedStepTicks)
    {
        gTicks += advance;
        gRecord.clear();
        EXPECT_EQ(PlayerLoop(hostContext, renderFrame, hook), 1);
        Names frame;
        frame.swap(gRecord);
        return frame;
    }

    static size_t Count(const Names& names, const std::string& name)
    {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    static bool Has(const Names& names, const std::string& name) { return Count(names, name) > 0; }
    // Position of the n-th occurrence (0-based), or npos.
    static size_t IndexOf(const Names& names, const std::string& name, size_t occurrence = 0)
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == name && occurrence-- == 0)
                return i;
        }
        return std::string::npos;
    }

    RecordingDevice m_Device;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;
    BuildSettings* m_BuildSettings = nullptr;
    AudioManager* m_Audio = nullptr;
    AnimationManager* m_Animation = nullptr;
    PhysicsManager* m_Physics = nullptr;
    MasterServerInterface* m_MasterServer = nullptr;
    RenderManager* m_RenderManager = nullptr;

private:
    size_t m_LiveAtStart = 0;
    std::vector<InstanceID> m_Made;
    std::vector<InstanceID> m_GameObjects;
};

// The frame of a fully started player, recorded step by step. The first frame after a time reset takes one
// fixed step whatever the clock says.
TEST_F(PlayerLoopTest, OneFrameRunsEveryStepInOrder)
{
    RecordingNavMeshManager navMesh;
    SetNavMeshManagerInterface(&navMesh);
    AnimatorHolder animators;
    SetAnimatorHolder(&animators);
    GetPreloadManager();
    Join("B");
    ScheduleOnePerMask();
    const Names frame = Frame();
    SetNavMeshManagerInterface(nullptr);
    SetAnimatorHolder(nullptr);

    const Names expected = {
        // Time and the loading and cache housekeeping.
        "TimeManager::Update",
        "UpdateHalvoWebStreams",
        "PreloadManager::FrameUpdate",
        "HalvoScene::BeginFrameVisibility",
        "RenderBufferManager::ExpireUnusedBuffers",
        "TextMeshGenerator2::GarbageCollect",
        "InputManager::ProcessInput",
        "DelayedCallManager::Update(4)",
        "call mask 4",
        // The one fixed step.
        "PhysicsManager::WriteBodyPosesToTransforms",
        "AudioManager::FixedUpdate",
        "FixedBehaviourManager::Update",
        "B/fixed",
        "AnimatorHolder::UpdateFixedStepAnimators",
        "AnimationManager::Update",
        "PhysicsManager::SimulateFixedStep",
        "AnimatorHolder::UpdateFixedStepAnimatorsSecondPass",
        "DelayedCallManager::Update(1)",
        "call mask 1",
        "PhysicsManager::InterpolateBodies",
        // GUI events, mouse events to scripts, navigation.
        "GUIManager::DoGUIEvents",
        "DoSendMouseEvents",
        "NavMesh::Update",
        // The script phases with their delayed calls, animation, network, audio and particles.
        "BehaviourManager::Update",
        "B",
        "DelayedCallManager::Update(2)",
        "call mask 2",
        "AnimatorHolder::UpdateAnimatorsFirstPass",
        "AnimationManager::Update",
        "AnimatorHolder::UpdateAnimatorsSecondPass",
        "MasterServerInterface::NetworkUpdate",
        "ParticleSystem::BeginUpdateAll",
        "LateBehaviourManager::Update",
        "B/late",
        "DelayedCallManager::Update(2)",
        "call mask 2 again",
        "AudioManager::Update",
        "ParticleEmitter::UpdateAllEmitters",
        "PhysicsManager::PreRenderUpdate",
        "ParticleSystem::EndUpdateAll",
        "RenderManager::UpdateAllRenderers",
        "SkinnedMeshRenderer::UpdateAllSkinnedMeshes",
        "DispatchQueuedSendMessages",
        "UpdateManager::Update",
        "B",
        // Drawing, end-of-frame calls, present.
        "GfxDevice::BeginFrame",
        "RenderManager::RenderOffscreenCameras",
        "RenderManager::DrawCameras",
        "GUIManager::Repaint",
        "DrawCursor",
        "DelayedCallManager::Update(32)",
        "call mask 32",
        "GfxDevice::EndFrame",
        "GfxDevice::PresentFrame",
        // End-of-frame bookkeeping.
        "HalvoScene::ClearIntermediateRenderers",
        "ScreenManager::ApplyPendingRequests",
        "InputManager::InputEndFrame",
        "DispatchGameCenterCallback",
        "GfxDevice::ResetFrameStats",
    };
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(GetPlayerFrameCounter(), 1u);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    EXPECT_FALSE(IsFrameDrawnNotPresented());
    EXPECT_TRUE(IsFirstPresentDone());
    EXPECT_EQ(gMouseEventArguments[0], 0);
    EXPECT_EQ(gMouseEventArguments[1], 1);
}

// The optional parts that are absent, and the managers a partly started engine lacks, are skipped.
TEST_F(PlayerLoopTest, AbsentManagersAndDeviceAreSkipped)
{
    DropManager(m_Physics);
    DropManager(m_MasterServer);
    Join("B");
    Names frame = Frame();
    for (const char* name :
         {"PhysicsManager::WriteBodyPosesToTransforms", "PhysicsManager::SimulateFixedStep",
          "PhysicsManager::InterpolateBodies", "PhysicsManager::PreRenderUpdate",
          "MasterServerInterface::NetworkUpdate", "NavMesh::Update"})
        EXPECT_FALSE(Has(frame, name)) << name;
    EXPECT_TRUE(Has(frame, "B/fixed"));

    DropManager(m_Time);
    DropManager(m_Calls);
    DropManager(m_Input);
    DropManager(m_Audio);
    DropManager(m_Animation);
    SetGraphicsDevice(nullptr);
    frame = Frame();
    EXPECT_TRUE(Has(frame, "B"));
    EXPECT_FALSE(Has(frame, "B/fixed"));
    EXPECT_FALSE(Has(frame, "GfxDevice::PresentFrame"));
    EXPECT_EQ(GetPlayerFrameCounter(), 2u);
}

// hostContext, renderFrame and frameHook, each alone: which steps they add or remove.
TEST_F(PlayerLoopTest, ArgumentsChooseTheRenderingAndHookSteps)
{
    struct Case
    {
        const char* name;
        bool host;
        int renderFrame;
        bool hook;
        Names present;
        Names absent;
    };
    const Case cases[] = {
        {"player",
         false,
         1,
         false,
         {"GfxDevice::BeginFrame", "DrawCursor", "call mask 32", "GfxDevice::EndFrame",
          "GfxDevice::PresentFrame", "SkinnedMeshRenderer::UpdateAllSkinnedMeshes",
          "PhysicsManager::PreRenderUpdate"},
         {"frameHook"}},
        {"host draws",
         true,
         1,
         false,
         {"call mask 32", "SkinnedMeshRenderer::UpdateAllSkinnedMeshes", "PhysicsManager::PreRenderUpdate"},
         {"GfxDevice::BeginFrame", "DrawCursor", "GfxDevice::EndFrame", "GfxDevice::PresentFrame"}},
        {"no rendering",
         false,
         0,
         false,
         {"RenderManager::UpdateAllRenderers"},
         {"GfxDevice::BeginFrame", "DrawCursor", "call mask 32", "DelayedCallManager::Update(32)",
          "GfxDevice::EndFrame", "GfxDevice::PresentFrame", "SkinnedMeshRenderer::UpdateAllSkinnedMeshes",
          "PhysicsManager::PreRenderUpdate"}},
        {"hook", false, 1, true, {"frameHook"}, {}},
    };
    int host = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingFrameHook hook;
        Schedule("call mask 32", kEndOfFrame);
        // A mouse outside the screen: only a frame without host reports it.
        GetScreenManager()->SetCursorInWindow(true);
        m_Input->SetMousePosition(Vector2f(-5.0f, 5.0f));
        const Names frame = Frame(c.host ? &host : nullptr, c.renderFrame, c.hook ? &hook : nullptr);
        for (const std::string& name : c.present)
            EXPECT_TRUE(Has(frame, name)) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(Has(frame, name)) << name;
        EXPECT_EQ(GetScreenManager()->GetCursorInWindow(), c.host);
        if (c.hook)
        {
            // After the renderers' pending updates, and after the second update pass.
            ASSERT_EQ(Count(frame, "frameHook"), 2u);
            EXPECT_EQ(IndexOf(frame, "frameHook", 0),
                      IndexOf(frame, "RenderManager::UpdateAllRenderers") + 1);
            EXPECT_EQ(IndexOf(frame, "frameHook", 1), IndexOf(frame, "UpdateManager::Update") + 1);
        }
        // An end-of-frame call that did not run waits for a rendered frame.
        m_Calls->ClearAll();
    }
}

TEST_F(PlayerLoopTest, NestedCallIsRefusedAndTheOuterFrameCompletes)
{
    TestBehaviour* behaviour = Join("B");
    int nestedResult = 0;
    bool nested = false;
    behaviour->onUpdate = [&](TestBehaviour&)
    {
        if (nested)
            return;
        nested = true;
        nestedResult = PlayerLoop(nullptr, 1, nullptr);
        nestedResult += PlayerLoop(nullptr, 0, nullptr);
    };
    LogCapture log;
    const Names frame = Frame();
    EXPECT_EQ(nestedResult, 2);
    EXPECT_EQ(log.CountMessages("PlayerLoop called recursively!"), 2u);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, kLogTypeError);
    EXPECT_NE(log.Console().find("Runtime/Misc/Player"), std::string::npos);
    // The nested calls did nothing: one time update, one frame counted, the outer frame ran to its end.
    EXPECT_EQ(Count(frame, "TimeManager::Update"), 1u);
    EXPECT_EQ(frame.back(), "GfxDevice::ResetFrameStats");
    EXPECT_EQ(GetPlayerFrameCounter(), 1u);

    behaviour->onUpdate = nullptr;
    log.Clear();
    Frame();
    EXPECT_EQ(log.CountMessages("PlayerLoop called recursively!"), 0u);
}

TEST_F(PlayerLoopTest, FixedStepsFollowTheClock)
{
    Join("B");
    Frame();
    Frame();
    // 100 ms: five fixed steps, bodies written back once, a mask-1 pass after each step.
    const Names frame = Frame(nullptr, 1, nullptr, 5 * kFixedStepTicks);
    EXPECT_EQ(Count(frame, "B/fixed"), 5u);
    EXPECT_EQ(Count(frame, "PhysicsManager::SimulateFixedStep"), 5u);
    EXPECT_EQ(Count(frame, "DelayedCallManager::Update(1)"), 5u);
    EXPECT_EQ(Count(frame, "AudioManager::FixedUpdate"), 5u);
    EXPECT_EQ(Count(frame, "PhysicsManager::WriteBodyPosesToTransforms"), 1u);
    EXPECT_LT(IndexOf(frame, "PhysicsManager::WriteBodyPosesToTransforms"), IndexOf(frame, "B/fixed"));
    ASSERT_FALSE(m_Device.profileAtPresent.empty());
    EXPECT_EQ(m_Device.profileAtPresent.back().fixedStepCount, 5u);

    // No time passed: no step.
    const Names still = Frame(nullptr, 1, nullptr, 0);
    EXPECT_EQ(Count(still, "B/fixed"), 0u);
    EXPECT_EQ(m_Device.profileAtPresent.back().fixedStepCount, 0u);
}

TEST_F(PlayerLoopTest, EachFramePullsTheAudioOutputOfItsElapsedTime)
{
    // No sound device pulls the output: the loop mixes the frame's elapsed time, so the clock runs.
    m_Audio->PostLoad(0);
    ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    Frame();
    const uint64_t start = m_Audio->GetDSPClock();
    const int rate = m_Audio->GetOutputSampleRate();
    for (int i = 0; i < 5; ++i)
        Frame();
    // Five 20 ms frames; a part frame left by one frame is carried into the next.
    EXPECT_NEAR(static_cast<double>(m_Audio->GetDSPClock() - start), rate * 0.1, 1.0);
    const uint64_t before = m_Audio->GetDSPClock();
    Frame(nullptr, 1, nullptr, 0);
    EXPECT_EQ(m_Audio->GetDSPClock(), before);
}

TEST_F(PlayerLoopTest, TimeScaleNearZeroRunsNoFixedStepButRefreshesPhysics)
{
    Join("B");
    Frame();
    Frame();
    struct Case
    {
        float scale;
        bool standsStill;
    };
    const Case cases[] = {{0.0f, true}, {1e-7f, true}, {-1e-7f, true}, {1e-5f, false}, {1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Time->SetTimeScale(c.scale);
        for (int i = 0; i < 3; ++i)
        {
            const Names frame = Frame();
            EXPECT_EQ(Has(frame, "PhysicsManager::RefreshScene"), c.standsStill);
            if (c.standsStill)
            {
                EXPECT_EQ(Count(frame, "B/fixed"), 0u);
                // Before the fixed-step loop, after the start-of-frame delayed calls.
                EXPECT_GT(IndexOf(frame, "PhysicsManager::RefreshScene"),
                          IndexOf(frame, "DelayedCallManager::Update(4)"));
            }
            EXPECT_TRUE(Has(frame, "B"));
        }
    }
}

TEST_F(PlayerLoopTest, InvalidDeviceSkipsRenderingButTimeAndScriptsGoOn)
{
    Join("B");
    Frame();
    m_Device.SetValidState(false);
    LogCapture log;
    const Names frame = Frame();
    const char* const text = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";
    EXPECT_EQ(log.CountMessages(text), 1u);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeLog);
    EXPECT_TRUE(Has(frame, "GfxDevice::HandleInvalidState"));
    for (const char* name : {"SkinnedMeshRenderer::UpdateAllSkinnedMeshes", "PhysicsManager::PreRenderUpdate",
                             "RenderManager::DrawCameras", "GUIManager::Repaint", "DrawCursor"})
        EXPECT_FALSE(Has(frame, name)) << name;
    EXPECT_TRUE(Has(frame, "B"));
    EXPECT_TRUE(Has(frame, "B/fixed"));
    EXPECT_TRUE(Has(frame, "TimeManager::Update"));

    m_Device.SetValidState(true);
    log.Clear();
    EXPECT_TRUE(Has(Frame(), "DrawCursor"));
    EXPECT_EQ(log.CountMessages(text), 0u);
}

TEST_F(PlayerLoopTest, PresentPolicies)
{
    // Policy 1: every frame presented at its end, statistics reset after it.
    m_Device.policy = 1;
    for (int i = 0; i < 2; ++i)
    {
        const Names frame = Frame();
        EXPECT_EQ(Count(frame, "GfxDevice::PresentFrame"), 1u);
        EXPECT_LT(IndexOf(frame, "GfxDevice::EndFrame"), IndexOf(frame, "GfxDevice::PresentFrame"));
        EXPECT_EQ(Count(frame, "GfxDevice::ResetFrameStats"), 1u);
        EXPECT_EQ(frame.back(), "GfxDevice::ResetFrameStats");
        EXPECT_FALSE(IsFrameDrawnNotPresented());
    }

    // Policy 0: the very first frame is presented at its own end, every later one at the start of the
    // following frame, and statistics are reset at the start.
    ResetPlayerLoopState();
    m_Device.policy = 0;
    Names frame = Frame();
    EXPECT_EQ(frame.front(), "GfxDevice::ResetFrameStats");
    EXPECT_EQ(Count(frame, "GfxDevice::ResetFrameStats"), 1u);
    EXPECT_EQ(Count(frame, "GfxDevice::PresentFrame"), 1u);
    EXPECT_GT(IndexOf(frame, "GfxDevice::PresentFrame"), IndexOf(frame, "GfxDevice::EndFrame"));
    EXPECT_FALSE(IsFrameDrawnNotPresented());

    frame = Frame();
    EXPECT_EQ(Count(frame, "GfxDevice::PresentFrame"), 0u);
    EXPECT_TRUE(IsFrameDrawnNotPresented());

    frame = Frame();
    ASSERT_EQ(Count(frame, "GfxDevice::PresentFrame"), 1u);
    EXPECT_EQ(frame[0], "GfxDevice::PresentFrame");
    EXPECT_EQ(frame[1], "GfxDevice::ResetFrameStats");
    EXPECT_TRUE(IsFrameDrawnNotPresented());

    // A host presents itself: the deferred present is not made for it.
    int host = 0;
    frame = Frame(&host);
    EXPECT_EQ(Count(frame, "GfxDevice::PresentFrame"), 0u);

    // Any other policy presents nothing.
    ResetPlayerLoopState();
    m_Device.policy = 7;
    frame = Frame();
    EXPECT_EQ(Count(frame, "GfxDevice::PresentFrame"), 0u);
    EXPECT_EQ(Count(frame, "GfxDevice::ResetFrameStats"), 0u);
    EXPECT_TRUE(IsFirstPresentDone());
}

TEST_F(PlayerLoopTest, TimingBlockSumsTicksUntilPresentedAndThenStartsAgain)
{
    Join("B");
    m_Device.policy = 0;
    gTickPerRead = true;
    Frame();
    Frame();
    // Drawn, not yet presented: the block holds the totals of the frame, every stage timed.
    PlayerLoopProfile* profile = GetPlayerLoopProfile();
    EXPECT_EQ(profile, GetPlayerLoopProfile());
    EXPECT_EQ(profile->fixedStepCount, 1u);
    for (uint64_t ticks :
         {profile->fixedBehaviourTime, profile->physicsSimulationTime, profile->behaviourUpdateTime,
          profile->delayedCallTime, profile->skinningTime, profile->animationTime, profile->renderTime})
        EXPECT_GT(ticks, 0u);
    const PlayerLoopProfile afterSecond = *profile;

    // The deferred present of the next frame reads the same totals, then the block starts again.
    Frame();
    ASSERT_EQ(m_Device.profileAtPresent.size(), 2u);
    EXPECT_EQ(m_Device.profileAtPresent[1].renderTime, afterSecond.renderTime);
    EXPECT_EQ(m_Device.profileAtPresent[1].behaviourUpdateTime, afterSecond.behaviourUpdateTime);
    EXPECT_GT(profile->renderTime, 0u);
    PresentDrawnFrame();
    for (uint64_t ticks :
         {profile->fixedBehaviourTime, profile->physicsSimulationTime, profile->behaviourUpdateTime,
          profile->delayedCallTime, profile->skinningTime, profile->animationTime, profile->renderTime})
        EXPECT_EQ(ticks, 0u);
    EXPECT_EQ(profile->fixedStepCount, 0u);
    EXPECT_FALSE(IsFrameDrawnNotPresented());
}

TEST_F(PlayerLoopTest, PauseTransitions)
{
    MakePauseReceiverObject("Listener");
    struct Step
    {
        PlayerPauseLevel request;
        PlayerPauseLevel state;
        Names messages;
    };
    const Step steps[] = {
        {kPausedByRequest, kPausedByRequest, {}},
        {kPausedByRequest, kPausedByRequest, {}},
        {kPausedWhileInactive, kPausedWhileInactive, {"Listener true"}},
        // The weaker pause does not replace the stronger one.
        {kPausedByRequest, kPausedWhileInactive, {}},
        {kPausedWhileInactive, kPausedWhileInactive, {}},
        {kNotPaused, kNotPaused, {"Listener false"}},
        {kNotPaused, kNotPaused, {}},
        {kPausedWhileInactive, kPausedWhileInactive, {"Listener true"}},
        {kNotPaused, kNotPaused, {"Listener false"}},
    };
    EXPECT_EQ(GetPlayerPause(), kNotPaused);
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        gPauseMessages.clear();
        GetScreenManager()->SetCursorInWindow(true);
        const bool changes = step.request != GetPlayerPause() && step.state == step.request;
        SetPlayerPause(step.request);
        EXPECT_EQ(GetPlayerPause(), step.state);
        EXPECT_EQ(gPauseMessages, step.messages);
        EXPECT_EQ(m_Audio->IsPaused(), step.state != kNotPaused);
        if (changes && step.state == kPausedWhileInactive)
        {
            EXPECT_FALSE(GetScreenManager()->GetCursorInWindow());
        }
    }
}

// Queues two requests each time it is called in the frame, noting the width the frame sees meanwhile.
class ResolutionRequestingHook : public PlayerFrameHook
{
public:
    void OnFrameHook() override
    {
        ScreenManager* screen = GetScreenManager();
        Record(("sees " + std::to_string(screen->GetWidth())).c_str());
        screen->QueueResolutionRequest(100, 200, false, 60);
        screen->QueueResolutionRequest(200, 300, false, 60);
    }
};

void RecordWindowRect(int width, int height, void*)
{
    Record(("window " + std::to_string(width) + " x " + std::to_string(height)).c_str());
}

// Requests made during a frame reach the screen at its end, after the present and before the input's end of
// frame: the last one only, once; the frame sees the old size throughout.
TEST_F(PlayerLoopTest, QueuedResolutionRequestsReachTheScreenOnceAtTheEndOfTheFrame)
{
    ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    ASSERT_NE(screen, nullptr);
    screen->SetNativeSize(64, 32);
    screen->SetWindowRectCallback(&RecordWindowRect, nullptr);
    ResolutionRequestingHook hook;
    const Names frame = Frame(nullptr, 1, &hook);
    EXPECT_EQ(Count(frame, "sees 64"), 2u);
    EXPECT_EQ(Count(frame, "window 200 x 300"), 1u);
    EXPECT_FALSE(Has(frame, "window 100 x 200"));
    const size_t applied = IndexOf(frame, "window 200 x 300");
    EXPECT_GT(applied, IndexOf(frame, "GfxDevice::PresentFrame"));
    EXPECT_GT(applied, IndexOf(frame, "ScreenManager::ApplyPendingRequests"));
    EXPECT_LT(applied, IndexOf(frame, "InputManager::InputEndFrame"));
    EXPECT_EQ(screen->GetWidth(), 200);
    EXPECT_EQ(screen->GetHeight(), 300);
    EXPECT_FALSE(screen->HasPendingResolution());

    // Nothing queued: the next frame changes nothing.
    const Names next = Frame();
    EXPECT_EQ(Count(next, "ScreenManager::ApplyPendingRequests"), 1u);
    for (const std::string& name : next)
        EXPECT_NE(name.compare(0, 7, "window "), 0) << name;
    EXPECT_EQ(screen->GetWidth(), 200);
}

TEST_F(PlayerLoopTest, PauseReleasesTheCursorLockAndResumesTimeSmoothly)
{
    Frame();
    Frame();
    ASSERT_TRUE(GetScreenManager()->GetAllowCursorLock());
    SetPlayerPause(kPausedWhileInactive);
    // The lock is no longer allowed and is released at once.
    EXPECT_FALSE(GetScreenManager()->GetAllowCursorLock());
    EXPECT_FALSE(GetScreenManager()->GetLockCursor());

    // A long pause: the first frame afterwards advances by one standard step, not the whole pause.
    const double before = m_Time->GetCurTime();
    gTicks += 60ull * 1000000000ull;
    SetPlayerPause(kNotPaused);
    Frame(nullptr, 1, nullptr, 0);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.02, 1e-6);
}

TEST_F(PlayerLoopTest, PauseRequestsBeforeTheBuildSettingsAreLoadedAreIgnored)
{
    MakePauseReceiverObject("Listener");
    DropManager(m_BuildSettings);
    SetPlayerPause(kPausedWhileInactive);
    EXPECT_EQ(GetPlayerPause(), kNotPaused);
    EXPECT_TRUE(gPauseMessages.empty());
    EXPECT_FALSE(m_Audio->IsPaused());

    LogCapture log;
    SetPlayerPause(static_cast<PlayerPauseLevel>(3));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(GetPlayerPause(), kNotPaused);
}

// A text field that takes the keyboard during a frame resets all input at that frame's end, once.
TEST_F(PlayerLoopTest, TextFieldTakingFocusResetsInputOnce)
{
    static bool focusTaken;
    focusTaken = false;
    // A GUI behaviour whose text field takes the keyboard when it draws.
    GUITestReceiver* field = JoinGUI("field");
    ASSERT_NE(field, nullptr);
    field->onGUI = [](GUITestReceiver&, GUIState& state, int)
    {
        if (focusTaken && state.GetEvent().type == kGUIRepaint)
            GetInputManager()->SetTextFieldInput(true);
    };
    const int key = 97;
    m_Input->SetKeyState(key, true);
    Names frame = Frame();
    EXPECT_FALSE(Has(frame, "InputManager::ResetInputState"));
    EXPECT_TRUE(m_Input->GetKey(key));

    focusTaken = true;
    frame = Frame();
    ASSERT_EQ(Count(frame, "InputManager::ResetInputState"), 1u);
    EXPECT_GT(IndexOf(frame, "InputManager::ResetInputState"), IndexOf(frame, "InputManager::InputEndFrame"));
    EXPECT_FALSE(m_Input->GetKey(key));

    // Still focused in the next frame: the repaint clears the flag and the field sets it again; no reset.
    m_Input->SetKeyState(key, true);
    frame = Frame();
    EXPECT_FALSE(Has(frame, "InputManager::ResetInputState"));
    EXPECT_TRUE(m_Input->GetKey(key));

    // Focus lost, then taken again.
    focusTaken = false;
    Frame();
    EXPECT_FALSE(m_Input->GetTextFieldInput());
    focusTaken = true;
    EXPECT_TRUE(Has(Frame(), "InputManager::ResetInputState"));
}

TEST_F(PlayerLoopTest, MouseOnScreenIncludesTheBounds)
{
    struct Case
    {
        float x;
        float y;
        bool inside;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.0f, true},    {64.0f, 32.0f, true},  {10.0f, 10.0f, true},  {-0.5f, 10.0f, false},
        {10.0f, -0.5f, false}, {64.5f, 10.0f, false}, {10.0f, 32.5f, false}, {nan, 10.0f, false},
        {-1.0f, 10.0f, false}, {64.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        GetScreenManager()->SetCursorInWindow(!c.inside);
        ReportMouseOnScreen();
        EXPECT_EQ(GetScreenManager()->GetCursorInWindow(), c.inside);
    }
    // Without a screen manager nothing is reported.
    ReleaseScreenManager();
    ReportMouseOnScreen();
    Frame();
}

TEST_F(PlayerLoopTest, MouseEventsReachScriptsOnlyThroughAnInstalledHook)
{
    Frame();
    EXPECT_EQ(gMouseEventCalls, 1);
    SetSendMouseEventsHook(nullptr);
    EXPECT_FALSE(Has(Frame(), "DoSendMouseEvents"));
    EXPECT_EQ(gMouseEventCalls, 1);
}

TEST_F(PlayerLoopTest, QueuedPluginMessagesAndSocialCallbacksAreDispatchedEachFrame)
{
    SetSendMessageDeliveryHook([](const SendMessageQueueEntry& entry) { Record(entry.methodName.c_str()); });
    SetGameCenterCallbackHook([](const char* methodName, int) { Record(methodName); });
    QueueSendMessage("Player", "OnPluginMessage", SendMessageValue::Integer(3));
    QueueGameCenterCallback("FirstCallback", 1);
    QueueGameCenterCallback("SecondCallback", 1);
    Names frame = Frame();
    EXPECT_EQ(IndexOf(frame, "OnPluginMessage"), IndexOf(frame, "DispatchQueuedSendMessages") + 1);
    EXPECT_EQ(IndexOf(frame, "FirstCallback"), IndexOf(frame, "DispatchGameCenterCallback") + 1);
    EXPECT_FALSE(Has(frame, "SecondCallback"));
    frame = Frame();
    EXPECT_TRUE(Has(frame, "SecondCallback"));
    EXPECT_FALSE(Has(frame, "OnPluginMessage"));
    SetSendMessageDeliveryHook(nullptr);
    SetGameCenterCallbackHook(nullptr);
}

TEST_F(PlayerLoopTest, TargetFrameRateReconfiguresTheFrameInterval)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    ManualFrameClock clock;
    DisplayLink link(clock, nullptr, nullptr);
    link.SetFrameInterval(2);
    SetCurrentDisplayLink(&link);
    struct Case
    {
        int rate;
        int interval;
    };
    const Case cases[] = {{45, 1}, {20, 3}, {0, 1}, {120, 1}, {25, 2}, {-1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        SetTargetFrameRate(c.rate);
        EXPECT_EQ(GetTargetFrameRate(), c.rate);
        EXPECT_EQ(link.GetFrameInterval(), c.interval);
    }
    SetCurrentDisplayLink(nullptr);
}

TEST_F(PlayerLoopTest, FrameCounterCountsEveryFrame)
{
    Frame();
    Frame(nullptr, 0);
    int host = 0;
    Frame(&host);
    EXPECT_EQ(GetPlayerFrameCounter(), 3u);
}

} // namespace
