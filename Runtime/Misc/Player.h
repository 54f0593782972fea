#pragma once
// The player loop: one frame of the whole engine on the main thread (time, loading housekeeping, input, the
// fixed-step loop, the script phases, animation, audio, particles, skinning, rendering and presentation, the
// end-of-frame bookkeeping), the drawing and present logic it uses, the player's pause state, the per-frame
// stage timing block and the script-visible target frame rate.
//
// The loop reaches the managers through the manager table and the services of the other subsystems through
// their own entry points; absent optional parts (physics, network, master server, navigation, animator
// holder, graphics device) are skipped, and so are required managers that a partly started engine lacks.
//
// Threading: main thread only; the state is module-level and unlocked.

#include <cstdint>

enum PlayerPauseLevel
{
    kNotPaused = 0,
    // Paused by the application itself (a movie, a web view).
    kPausedByRequest = 1,
    // Paused because the application is not active; a request for kPausedByRequest does not replace it.
    kPausedWhileInactive = 2,
};

// Tick sums of mach_absolute_time differences, from one present to the next.
struct PlayerLoopProfile
{
    uint64_t fixedBehaviourTime;
    uint64_t physicsSimulationTime;
    // Update plus LateUpdate.
    uint64_t behaviourUpdateTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    // Fixed steps of the last frame.
    uint32_t fixedStepCount;
};

// What a host passes to be called twice per frame: after the renderers' pending updates and after the
// second update pass.
class PlayerFrameHook
{
public:
    virtual void OnFrameHook() = 0;

protected:
    ~PlayerFrameHook() = default;
};

// One frame. hostContext is only tested for null: non-null means the host draws and presents itself.
// renderFrame 0 suppresses all rendering work of the frame. Answers 1, also when refused as re-entrant
// ("PlayerLoop called recursively!").
int PlayerLoop(void* hostContext = nullptr, int renderFrame = 1, PlayerFrameHook* frameHook = nullptr);

// Draws one frame (off-screen cameras, cameras, GUI repaint, cursor); with presentNow also ends and presents
// it. A device in an invalid state is handed back to the device and nothing is drawn.
void PlayerDrawFrame(bool presentNow);
// Presents the drawn frame and zeroes the stage timing block.
void PresentDrawnFrame();
// At the end of a frame: policy 1 presents now; policy 0 presents only the very first frame (later ones at
// the start of the next frame); any other policy presents nothing.
void ApplyPresentPolicy(int presentPolicy);
// Tells the screen manager whether the input manager's mouse position lies on the screen (bounds included).
void ReportMouseOnScreen();

// Levels outside 0 to 2 are refused (logged). Changes to 0 or 2 send "OnApplicationPause" to every active
// game object; nothing changes before the build settings are loaded.
void SetPlayerPause(PlayerPauseLevel pauseLevel);
PlayerPauseLevel GetPlayerPause();

// What the platform's frame function asks before it runs input and a frame: 0 while the player runs, the
// pause level while it is paused, 2 while it quits (and after).
int GetPlayerState();
// Set by the quit sequence; cleared again when a script cancels an unforced quit.
void SetPlayerQuitting(bool quitting);

// The block itself; valid for the whole process.
PlayerLoopProfile* GetPlayerLoopProfile();

// -1 until set. Setting it reconfigures the platform's display link, when there is one.
int GetTargetFrameRate();
void SetTargetFrameRate(int targetFrameRate);

// Incremented once per frame; dynamic fonts stamp their glyphs with it.
uint32_t GetPlayerFrameCounter();

// The present state, for the platform's present code and for tests.
bool IsFrameDrawnNotPresented();
bool IsFirstPresentDone();

// The scripting side's mouse-event dispatch (the managed SendMouseEvents.DoSendMouseEvents): called with 1
// when the immediate-mode GUI used the last event (else 0), and skipRTCameras 1 (cameras drawing into
// textures are not searched). Null (the default) skips the step.
typedef void (*SendMouseEventsHook)(int guiUsedLastEvent, int skipRTCameras);
void SetSendMouseEventsHook(SendMouseEventsHook hook);
SendMouseEventsHook GetSendMouseEventsHook();

// The scripting host's start-of-frame step (it releases the records that the runtime's finaliser thread
// handed over): called once per frame, right after the time update. Null (the default) skips it.
typedef void (*ScriptingFrameStartHook)();
void SetScriptingFrameStartHook(ScriptingFrameStartHook hook);
ScriptingFrameStartHook GetScriptingFrameStartHook();

// Back to the state of a freshly started player: not in a frame, nothing drawn, no present done, not
// paused or quitting, no target frame rate, a zero timing block and frame counter. For a restarted engine and tests.
void ResetPlayerLoopState();
