#pragma once
// The player entry points the application host calls: the engine start-up of a launch
// (PlatformInitApplication), pausing for the life cycle, the forced quit, and the three steps of a frame
// (start of the player, input, one engine frame with the quit check). They join the scripting runtime, the
// engine start-up of Runtime/Misc and the graphics device that the executable creates.
//
// A failed start-up prints its line and ends the process with status 1; a script's quit request ends it with
// status 0 after the forced quit. The process ends through the installed exit function (std::exit unless
// the player installs its own).
//
// Threading: main thread only.

#include <string>

// Creates the graphics device for the surface (screen size included) and installs it (SetGraphicsDevice);
// false when there is none. The executable installs its own; without one the start-up fails at that step.
typedef bool (*CreateGraphicsDeviceFunction)();
// Removes and deletes the device again; called once the engine is shut down.
typedef void (*DestroyGraphicsDeviceFunction)();
void SetGraphicsDeviceFunctions(CreateGraphicsDeviceFunction create, DestroyGraphicsDeviceFunction destroy);
// Calls the installed destroy function once after a successful create; nothing otherwise.
void DestroyPlatformGraphicsDevice();

// The scripting side's shutdown the engine's teardown runs last: plug-in delivery off, the game service's
// pending answers dropped, then the runtime stopped.
void CleanupPlayerScriptingRuntime();

// The start-up prints the seam table (PlayerSeams.h) when asked (the player's --check-seams).
void SetSeamListRequested(bool list);
bool IsSeamListRequested();

// Ends the process with the status. The function installed may do its own reporting first; when it
// returns, std::exit follows. Null restores std::exit.
typedef void (*ProcessExitFunction)(int status);
void SetProcessExitFunction(ProcessExitFunction exitFunction);
[[noreturn]] void ExitPlayerProcess(int status);

// The requested orientation for the player settings' defaultScreenOrientation: 0 gives 1 (portrait), 1 gives
// 2, 2 gives 4 (landscape right), 3 gives 3 (landscape left), 4 gives 5 (automatic rotation), others 0.
int GetRequestedOrientationForDefault(int defaultScreenOrientation);
// The player settings' four autorotation flags into the screen manager's enabled orientations, then the
// requested orientation from defaultScreenOrientation. Nothing without either.
void ApplyOrientationSettings();

// The start-up of a launch with the bundle's "Data" folder; returns only when everything started.
void PlatformInitApplication(const std::string& bundlePath);
// The same with the Data folder given (the Linux player's --data). Both folders become the process's
// (GetBundlePath, GetAppBundlePath, GetAppDataFolder) before anything reads them.
void PlatformInitApplicationWithDataFolder(const std::string& dataPath, const std::string& bundlePath);

// Pauses (2, the screen released) or resumes (0) the player, then syncs the preferences.
void PlatformSetPaused(bool paused);
// The forced quit with cleanup: cannot be cancelled by scripts.
void PlatformQuit();

// Loads the first level and starts the frame statistics of the device.
void PlatformStartPlayer();
// The per-frame input update, only while the player runs: the motion state, then the touch frame's end
// with the mouse made from the touches.
void PlatformUpdateInput();
// One player-loop frame while the player runs, after the oldest pending game-service completion (on this
// thread); then, when the quit flag is set, the forced quit and the end of the process with status 0.
void PlatformPlayerFrame();

// The Linux player's frame budget: after that many player-loop frames the player quits as a script's quit
// request makes it. 0 (the default) for no budget.
void SetPlayerFrameLimit(int frames);
// Player-loop frames PlatformPlayerFrame ran so far.
int GetPlayerFramesRun();
// Called before each player-loop frame with the count of frames run before it. Null for none.
typedef void (*BeforePlayerFrameFunction)(int framesRun);
void SetBeforePlayerFrameFunction(BeforePlayerFrameFunction function);
// Called after each player-loop frame with the count of frames run, that one included. Null for none.
typedef void (*AfterPlayerFrameFunction)(int framesRun);
void SetAfterPlayerFrameFunction(AfterPlayerFrameFunction function);

// Called once just before the first level loads, after every global manager and the scripts' assemblies;
// false ends the start-up with status 1 (the function logged why). Null for none.
typedef bool (*BeforeFirstLevelFunction)();
void SetBeforeFirstLevelFunction(BeforeFirstLevelFunction function);
