/*
 * Runs one engine frame from start to end and keeps the state that links one frame to the next.
 * The loop updates time first, then input, the fixed steps, the script passes, animation, audio
 * and renderers, and finally draws. Managers are looked up again between stages because scripts
 * run in between and may destroy them. Drawing and presenting are separate steps: a flag records a
 * frame that is drawn but not yet shown, and the present policy decides when it is shown. The
 * stage timers add into one shared block that presenting clears.
 */
#include "Runtime/Misc/Player.h"

#include <cmath>
#include <string>

#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorHolder.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DefaultCursor.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ModuleInterfaces.h"

namespace
{
const char* const kPlayerSourceFile = "Runtime/Misc/Player";

// Pooled temporary render textures unused for more frames than this are released.

bool s_InPlayerLoop = false;
// Set by PlayerDrawFrame and cleared by a present; under policy 0 it carries a finished frame over
// to the start of the next loop.
bool s_FrameDrawnNotPresented = false;
// A latch: once ApplyPresentPolicy has run, policy 0 switches from presenting at once to
// presenting one loop later.
bool s_FirstPresentDone = false;
PlayerPauseLevel s_PlayerPause = kNotPaused;
bool s_PlayerQuitting = false;
int s_TargetFrameRate = -1;
uint32_t s_FrameCounter = 0;
PlayerLoopProfile s_Profile = {};
SendMouseEventsHook s_SendMouseEventsHook = nullptr;
ScriptingFrameStartHook s_ScriptingFrameStartHook = nullptr;

// Adds the ticks of its scope to one field of the timing block.
class StageTimer
{
public:
    // Holds a reference, so the field must outlive the timer; the fields used here belong to the
    // static timing block.
    explicit StageTimer(uint64_t& field) : m_Field(field), m_Start(mach_absolute_time()) {}
    // Adds instead of assigning, so several scopes sum up: two passes of 30 and 20 ticks leave 50
    // in the field. It also runs on an early return.
    ~StageTimer() { m_Field += mach_absolute_time() - m_Start; }
    // A copy would add the same interval a second time when it is destroyed.
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// The loop reports the steps whose callees do not report themselves, so that a recording observer sees
// every step of the frame in order.
inline void TraceStep(const char* name)
{
    TraceServiceCall(name);
}

void RunDelayedCalls(DelayedCallManager* delayedCalls, int mask, const char* traceName)
{
    // Without a manager the step is neither traced nor timed.
    if (delayedCalls == nullptr)
        return;
    TraceStep(traceName);
    StageTimer timer(s_Profile.delayedCallTime);
    delayedCalls->Update(mask);
}

void RunBehaviourPass(BaseBehaviourManager& manager, uint64_t* timedInto, const char* traceName)
{
    TraceStep(traceName);
    // A null field means the pass runs untimed, as the UpdateManager pass does.
    if (timedInto == nullptr)
    {
        manager.Update();
        return;
    }
    StageTimer timer(*timedInto);
    manager.Update();
}

// A valid device to render with this frame, or null.
GfxDevice* GetRenderingDevice()
{
    // Fetched at each call, so the answer reflects the device's state at that stage and not at the
    // start of the frame.
    GfxDevice* device = GetGraphicsDevice();
    return device != nullptr && device->IsValidState() ? device : nullptr;
}

void CallFrameHook(PlayerFrameHook* frameHook)
{
    if (frameHook != nullptr)
        frameHook->OnFrameHook();
}

// The fixed-step loop; answers the number of steps taken.
uint32_t RunFixedSteps(TimeManager& time, bool playing)
{
    uint32_t step = 0;
    // Each true answer is one step that is due. The clock advances and the step is counted even
    // when the game is not playing; only the work inside is left out.
    while (time.AdvanceFixedTime())
    {
        if (playing)
        {
            GameManager* physics = GetGameManager(ManagerTable::kPhysicsManager);
            // Done for the first step only: when three steps are due, the second and third skip
            // it.
            if (step == 0 && physics != nullptr)
                physics->WriteBodyPosesToTransforms();

            if (AudioManager* audio = GetAudioManager())
                audio->FixedUpdate();

            if (BehaviourManagersExist())
                RunBehaviourPass(GetFixedBehaviourManager(), &s_Profile.fixedBehaviourTime,
                                 "FixedBehaviourManager::Update");

            AnimatorHolder* animators = GetAnimatorHolder();
            if (animators != nullptr)
                animators->UpdateFixedStepAnimators(time.GetDeltaTime());

            if (AnimationManager* animation = GetAnimationManager())
            {
                // The braces end this timer before physics starts, so simulation ticks do not
                // count as animation.
                StageTimer timer(s_Profile.animationTime);
                animation->Update();
            }

            // Looked up again: a fixed update may have destroyed the physics manager.
            physics = GetGameManager(ManagerTable::kPhysicsManager);
            if (physics != nullptr)
            {
                StageTimer timer(s_Profile.physicsSimulationTime);
                physics->SimulateFixedStep();
            }

            // Fetched again for the same reason as physics: the pointer from before the simulation
            // may be stale.
            animators = GetAnimatorHolder();
            if (animators != nullptr)
                animators->UpdateFixedStepAnimatorsSecondPass(time.GetDeltaTime());

            // Runs last in the step, so these calls see the transforms after simulation and the
            // second animator pass.
            RunDelayedCalls(GetDelayedCallManager(), kRunFixedFrameRate, "DelayedCallManager::Update(1)");
        }
        ++step;
    }
    return step;
}
} // namespace

void ReportMouseOnScreen()
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = GetInputManager();
    if (screen == nullptr || input == nullptr)
        return;
    // On an 800 by 600 screen the position (800, 600) counts as inside and (800.5, 600) does not.
    const Vector2f& mouse = input->GetMousePosition();
    // A position that is not a number lies nowhere, so every comparison is false.
    const bool inside = mouse.x >= 0.0f && mouse.x <= static_cast<float>(screen->GetWidth()) &&
                        mouse.y >= 0.0f && mouse.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInWindow(inside);
}

int PlayerLoop(void* hostContext, int renderFrame, PlayerFrameHook* frameHook)
{
    // One frame at a time: a script or callback that runs the loop from inside it is refused.
    if (s_InPlayerLoop)
    {
        // This path returns before the flag is touched, so the outer frame keeps its guard.
        LogMessage("PlayerLoop called recursively!", 0, kPlayerSourceFile, __LINE__, kLogModeError);
        return 1;
    }
    // Every path from here on must reach the reset at the end. An early return in between would
    // leave the flag set, and later frames would be refused until ResetPlayerLoopState.
    s_InPlayerLoop = true;

    // The mouse, the present policy and the previous frame's deferred present.
    if (hostContext == nullptr)
        ReportMouseOnScreen();
    GfxDevice* device = GetGraphicsDevice();
    // Read once, so the start and the end of the frame follow the same policy. Without a device it
    // falls back to 1, and the present then only does its bookkeeping.
    const int presentPolicy = device != nullptr ? device->GetFrameStatsPolicy() : 1;
    // Sampled once: if a script starts or stops the game during the frame, the stages tied to this
    // value change with the next frame.
    const bool playing = IsGameRunning();
    if (hostContext == nullptr && presentPolicy == 0 && s_FrameDrawnNotPresented)
        PresentDrawnFrame();
    // Comes after the deferred present. Policy 0 clears the statistics here, policy 1 at the end
    // of the frame.
    if (presentPolicy == 0 && device != nullptr)
        device->ResetFrameStats();

    // Time and the loading and cache housekeeping.
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
    {
        TraceStep("TimeManager::Update");
        // Runs before the other updates so that they read this frame's delta time.
        time->Update();
    }
    if (s_ScriptingFrameStartHook != nullptr)
        s_ScriptingFrameStartHook();
    TraceStep("UpdateHalvoWebStreams");
    UpdateHalvoWebStreams();
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        TraceStep("PreloadManager::FrameUpdate");
        preload->FrameUpdate();
    }
    TraceStep("HalvoScene::BeginFrameVisibility");
    if (HalvoScene* scene = GetSceneRendererList())
        scene->BeginFrameVisibility();
    // With no manager to report the step, the else branch reports it, so a recorded frame still
    // shows it in its place.
    if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
        buffers->ExpireUnusedBuffers();
    else
        TraceServiceCall("RenderBufferManager::ExpireUnusedBuffers");
    TextMeshGenerator2::GarbageCollect();

    // Input and the start-of-frame delayed calls.
    InputManager* input = GetInputManager();
    if (playing && input != nullptr)
    {
        TraceStep("InputManager::ProcessInput");
        input->ProcessInput();
    }
    RunDelayedCalls(GetDelayedCallManager(), kRunStartupFrame, "DelayedCallManager::Update(4)");
    // Scene queries stay current while time stands still, playing or not.
    time = GetTimeManager();
    // The tolerance treats a scale such as 0.0000005 as stopped, while slow motion at 0.01 still
    // counts as running.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
    {
        if (GameManager* physics = GetGameManager(ManagerTable::kPhysicsManager))
            physics->RefreshScene();
    }

    // The fixed-step loop.
    s_Profile.fixedStepCount = time != nullptr ? RunFixedSteps(*time, playing) : 0;
    if (playing)
    {
        if (GameManager* physics = GetGameManager(ManagerTable::kPhysicsManager))
            physics->InterpolateBodies();
    }

    // GUI input events, mouse events to scripts, navigation.
    input = GetInputManager();
    // Taken before the GUI events, which may give focus to a text field; the end of the frame
    // compares against it.
    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
    GUIManager::DoGUIEvents();
    if (playing && s_SendMouseEventsHook != nullptr)
    {
        BuildSettings* buildSettings = GetBuildSettings();
        if (buildSettings != nullptr && buildSettings->GetUsesOnMouseEvents())
        {
            // The GUI has already handled this frame's events, so scripts learn whether it took
            // the mouse.
            const int guiUsedLastEvent = GUIManager::GetDidGUIUseMouse() ? 1 : 0;
            s_SendMouseEventsHook(guiUsedLastEvent, 1);
        }
    }
    if (INavMeshManager* navMesh = GetNavMeshManagerInterface())
        navMesh->Update();

    // Update, its delayed calls, animation and network.
    if (BehaviourManagersExist())
        RunBehaviourPass(GetBehaviourManager(), &s_Profile.behaviourUpdateTime, "BehaviourManager::Update");
    // Uses the same mask as the call after LateUpdate, so calls of this kind get two chances per
    // frame.
    RunDelayedCalls(GetDelayedCallManager(), kRunDynamicFrameRate, "DelayedCallManager::Update(2)");
    if (playing)
    {
        // Looked up again because the script pass has just run; without a time manager the
        // animators advance by 0.
        time = GetTimeManager();
        const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
        {
            // Covers the first animator pass and the animation manager; the second pass below lies
            // outside the timed scope.
            StageTimer timer(s_Profile.animationTime);
            if (AnimatorHolder* animators = GetAnimatorHolder())
                animators->UpdateAnimatorsFirstPass(deltaTime);
            if (AnimationManager* animation = GetAnimationManager())
                animation->Update();
        }
        if (AnimatorHolder* animators = GetAnimatorHolder())
            animators->UpdateAnimatorsSecondPass(deltaTime);
        if (GameManager* network = GetGameManager(ManagerTable::kNetworkManager))
            network->NetworkUpdate();
        if (GameManager* masterServer = GetGameManager(ManagerTable::kMasterServerInterface))
            masterServer->NetworkUpdate();
    }

    // LateUpdate and its delayed calls, audio, legacy particles.
    ParticleSystem::BeginUpdateAll();
    if (BehaviourManagersExist())
        RunBehaviourPass(GetLateBehaviourManager(), &s_Profile.behaviourUpdateTime,
                         "LateBehaviourManager::Update");
    RunDelayedCalls(GetDelayedCallManager(), kRunDynamicFrameRate, "DelayedCallManager::Update(2)");
    if (AudioManager* audio = GetAudioManager())
    {
        // No sound device pulls the output: the frame's elapsed time is mixed here, so the output clock runs.
        // The WAV writer takes the frame's delta time, so the file follows game time.
        if (AudioManager::GetOutputMode() == AudioManager::kOutputWav)
        {
            // In this mode a frame that advances game time by 0.02 seconds adds 0.02 seconds of
            // sound, however long it took to compute.
            TimeManager* time = GetTimeManager();
            audio->AdvanceOutput(time != nullptr ? time->GetDeltaTime() : 0.0);
        }
        else
            audio->PullOutput(GetTimeSinceStartup());
        // Follows the output step, so it works with the output clock already moved on for this
        // frame.
        audio->Update();
    }
    ParticleEmitter::UpdateAllEmitters();

    // Pre-render physics, renderers, skinning, plug-in messages, the second update pass.
    if (playing && renderFrame != 0 && GetRenderingDevice() != nullptr)
    {
        if (GameManager* physics = GetGameManager(ManagerTable::kPhysicsManager))
            physics->PreRenderUpdate();
    }
    // Closes the particle update opened before LateUpdate; it has to come before the renderers are
    // updated and drawn.
    ParticleSystem::EndUpdateAll();
    RenderManager::UpdateAllRenderers();
    CallFrameHook(frameHook);
    {
        StageTimer timer(s_Profile.skinningTime);
        // Checked inside the timer's scope, so a frame without rendering adds next to nothing to
        // the skinning time.
        if (renderFrame != 0 && GetRenderingDevice() != nullptr)
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    }
    TraceStep("DispatchQueuedSendMessages");
    // Sent after skinning and before the second update pass, so that pass sees the effects of
    // these messages.
    DispatchQueuedSendMessages();
    if (BehaviourManagersExist())
        RunBehaviourPass(GetUpdateManager(), nullptr, "UpdateManager::Update");
    CallFrameHook(frameHook);

    // Drawing, end-of-frame delayed calls and the present.
    if (renderFrame != 0)
    {
        // With renderFrame 0 this whole block is skipped, including the end-of-frame delayed
        // calls.
        StageTimer timer(s_Profile.renderTime);
        if (hostContext == nullptr)
        {
            // False leaves the device's frame open: the end-of-frame calls run on the drawn image
            // before EndFrame and the present.
            PlayerDrawFrame(false);
            RunDelayedCalls(GetDelayedCallManager(), kEndOfFrame, "DelayedCallManager::Update(32)");
            if (GfxDevice* frameDevice = GetGraphicsDevice())
                frameDevice->EndFrame();
            ApplyPresentPolicy(presentPolicy);
        }
        else
        {
            // A host that draws for itself still gets the delayed calls; ending and presenting the
            // frame is left to it.
            RunDelayedCalls(GetDelayedCallManager(), kEndOfFrame, "DelayedCallManager::Update(32)");
        }
    }

    // End-of-frame bookkeeping.
    TraceStep("HalvoScene::ClearIntermediateRenderers");
    if (HalvoScene* scene = GetSceneRendererList())
        scene->ClearIntermediateRenderers();
    if (ScreenManager* screen = GetScreenManager())
    {
        TraceStep("ScreenManager::ApplyPendingRequests");
        screen->ApplyPendingRequests();
    }
    input = GetInputManager();
    if (input != nullptr)
    {
        TraceStep("InputManager::InputEndFrame");
        input->InputEndFrame();
    }
    // Raised after drawing, so everything drawn in one frame sees the same value. A refused nested
    // call does not count.
    ++s_FrameCounter;
    // Keys typed into a text field that took focus during this frame must not also act as game input.
    if (input != nullptr && input->GetTextFieldInput() && !textFieldInputBefore)
    {
        TraceStep("InputManager::ResetInputState");
        // Only a change from no text input to text input gets here; a field that already had focus
        // at the start of the GUI events does not reset input each frame.
        input->ResetInputState();
    }
    TraceStep("DispatchGameCenterCallback");
    DispatchGameCenterCallback();

    // Frame statistics are kept per frame under policy 1.
    if (presentPolicy == 1)
    {
        if (GfxDevice* frameDevice = GetGraphicsDevice())
            frameDevice->ResetFrameStats();
    }
    s_InPlayerLoop = false;
    return 1;
}

void PlayerDrawFrame(bool presentNow)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    // The caller may have begun the frame already; a second BeginFrame is avoided.
    if (!device->IsInsideFrame())
        device->BeginFrame();
    // Tested after BeginFrame, so a device that becomes invalid while the frame begins is noticed
    // too.
    if (!device->IsValidState())
    {
        LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                   kPlayerSourceFile, __LINE__, kLogModeLog);
        device->HandleInvalidState();
        // Leaves before the drawn flag is set, so a skipped frame does not itself become due for
        // presenting.
        return;
    }
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        // Off-screen cameras go first, so that what they render is ready when the main cameras
        // draw.
        renderManager->RenderOffscreenCameras();
        renderManager->DrawCameras();
    }
    GUIManager::Repaint();
    TraceStep("DrawCursor");
    // Drawn last so that the cursor lies over both the cameras' image and the GUI.
    DrawCursor();
    s_FrameDrawnNotPresented = true;
    if (presentNow)
    {
        // Ends the frame before presenting it. Unlike PresentDrawnFrame, this path leaves the
        // timing block as it is.
        device->EndFrame();
        device->PresentFrame();
        s_FrameDrawnNotPresented = false;
    }
}

void PresentDrawnFrame()
{
    if (GfxDevice* device = GetGraphicsDevice())
        device->PresentFrame();
    // Cleared even without a device, so the loop does not keep retrying the present.
    s_FrameDrawnNotPresented = false;
    s_Profile = PlayerLoopProfile();
}

void ApplyPresentPolicy(int presentPolicy)
{
    // Under policy 0 the first frame is shown here, the second at the start of the third loop, and
    // so on, one loop behind.
    if (presentPolicy == 1 || (presentPolicy == 0 && !s_FirstPresentDone))
        PresentDrawnFrame();
    // Set whatever the policy was, so a later switch to policy 0 defers from its first frame.
    s_FirstPresentDone = true;
}

void SetPlayerPause(PlayerPauseLevel pauseLevel)
{
    if (pauseLevel < kNotPaused || pauseLevel > kPausedWhileInactive)
    {
        LogMessageString("SetPlayerPause: unknown pause level " +
                             std::to_string(static_cast<int>(pauseLevel)),
                         0, kPlayerSourceFile, __LINE__, kLogModeError);
        return;
    }
    // A request for the weaker pause does not replace the stronger one.
    if (pauseLevel == s_PlayerPause ||
        (s_PlayerPause == kPausedWhileInactive && pauseLevel == kPausedByRequest))
        return;
    // Tested before audio and time are touched, so a refused change leaves nothing half done.
    if (GetBuildSettings() == nullptr)
        return;

    // Runs for every accepted change, so going from level 1 to level 2 pauses audio that is
    // already paused.
    if (AudioManager* audio = GetAudioManager())
        audio->SetPause(pauseLevel != kNotPaused);
    if (TimeManager* time = GetTimeManager())
        time->SmoothAfterPause();

    // This level stops here: the cursor state is left alone and no message is sent to the game
    // objects.
    if (pauseLevel == kPausedByRequest)
    {
        s_PlayerPause = pauseLevel;
        return;
    }
    if (pauseLevel == kPausedWhileInactive)
    {
        if (ScreenManager* screen = GetScreenManager())
        {
            // The cursor is reported as outside and locking is disallowed for as long as the
            // application is inactive.
            screen->SetCursorInWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    // Stored before the message goes out, so a handler that asks for the pause level gets the new
    // one.
    s_PlayerPause = pauseLevel;
    MessageData data;
    // True for level 2 and false for level 0. Going 0, 1, 2, 0 sends nothing, then true, then
    // false.
    data.SetBool(pauseLevel == kPausedWhileInactive);
    SendMessageToEveryone(kApplicationPause, data);
}

PlayerPauseLevel GetPlayerPause()
{
    return s_PlayerPause;
}

int GetPlayerState()
{
    // Quitting hides the real pause level instead of overwriting it, so a cancelled quit brings
    // the old level back.
    return s_PlayerQuitting ? static_cast<int>(kPausedWhileInactive) : static_cast<int>(s_PlayerPause);
}

void SetPlayerQuitting(bool quitting)
{
    s_PlayerQuitting = quitting;
}

PlayerLoopProfile* GetPlayerLoopProfile()
{
    // Presenting assigns zeros into the same object, so a stored pointer stays valid but its sums
    // start again.
    return &s_Profile;
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int targetFrameRate)
{
    s_TargetFrameRate = targetFrameRate;
    SetDisplayLinkFrameInterval(targetFrameRate);
}

uint32_t GetPlayerFrameCounter()
{
    return s_FrameCounter;
}

bool IsFrameDrawnNotPresented()
{
    return s_FrameDrawnNotPresented;
}

bool IsFirstPresentDone()
{
    return s_FirstPresentDone;
}

void SetSendMouseEventsHook(SendMouseEventsHook hook)
{
    s_SendMouseEventsHook = hook;
}

SendMouseEventsHook GetSendMouseEventsHook()
{
    return s_SendMouseEventsHook;
}

void SetScriptingFrameStartHook(ScriptingFrameStartHook hook)
{
    s_ScriptingFrameStartHook = hook;
}

ScriptingFrameStartHook GetScriptingFrameStartHook()
{
    return s_ScriptingFrameStartHook;
}

void ResetPlayerLoopState()
{
    // Also lifts the re-entry guard, so this must not be called from inside a running frame. The
    // two hooks are not reset and stay installed.
    s_InPlayerLoop = false;
    s_FrameDrawnNotPresented = false;
    s_FirstPresentDone = false;
    s_PlayerPause = kNotPaused;
    s_PlayerQuitting = false;
    s_TargetFrameRate = -1;
    s_FrameCounter = 0;
    s_Profile = PlayerLoopProfile();
}
