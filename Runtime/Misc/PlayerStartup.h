#pragma once
// Engine start-up and shutdown of the player. The platform drives it in this order:
// PlayerInitEngineNoGraphics (engine core, persistent manager, the five settings managers a graphics
// device needs), creating the graphics device, PlayerInitEngineGraphics (graphics-side services and every
// global manager of "mainData"), StartFirstLevel, frames of the player loop, then ShutdownPlayer.
// Start-up steps answer an error text: empty means success.
//
// Threading: main thread only. The persistent manager made here is owned until ShutdownPlayer deletes it.

#include <string>

class Transform;

// The version text printed once at graphics start-up.
extern const char* const kEngineVersion;

// False when "mainData" is missing in the data folder or a step fails; the failure line is printed. The
// built-in resources are the data folder's "halvo default resources".
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath);
// Always true.
bool InitializeEngine();
// Loads the player, input, build, render and quality settings of the file into their slots; answers
// "Could not preload global game manager #<slot>" at the first slot that is missing or of another class.
std::string PreloadGlobalManagers(const std::string& fileName);

bool PlayerInitEngineGraphics();
// Always true; only the first call does work (and prints the version line).
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// Slots 0 to 17 from the file, default managers where the file holds none; then CheckManagerTable.
std::string PlayerLoadGlobalManagers(const std::string& fileName);
// Fills every slot with the one loaded manager of its class; the text lists slots 0 to 17 with no or
// several managers (" Missing <class>", " Too many instances of <class>").
std::string CheckManagerTable();

// Loads the first level synchronously and resets the time.
void StartFirstLevel();

// Sets the quit request, sends "OnApplicationQuit" to every active game object, resets the network and
// stops the preload thread. True.
bool SendQuitNotification();
// The full shutdown; a second call (quit, then the platform's terminate) does nothing. True.
bool ShutdownPlayer();

// The quit sequence of the platform: the player state becomes quitting, the quit request is set and
// "OnApplicationQuit" goes to every active game object. Unforced, a script that cleared the request in that
// message (CancelQuit) returns the player to running: false, nothing else happens. Otherwise the network,
// the cursor state and the preload manager are stopped, the preferences synced and, with cleanup, the
// engine and the scripting runtime shut down; the persistent manager is deleted either way. True. After a
// completed quit or shutdown it does nothing (true).
bool PlayerQuit(bool cleanup, bool forced);

// The scripting runtime's shutdown, which the platform's entry installs (the runtime sits above the
// player); the shutdown calls it after the engine is torn down. Null (the default) for none.
typedef void (*ScriptingRuntimeCleanupFunction)();
void SetScriptingRuntimeCleanup(ScriptingRuntimeCleanupFunction cleanup);
ScriptingRuntimeCleanupFunction GetScriptingRuntimeCleanup();
// The platform's reset of its input state, which the quit sequence runs before the persistent manager goes.
// Null (the default) for none.
typedef void (*InputStateCleanupFunction)();
void SetInputStateCleanup(InputStateCleanupFunction cleanup);
InputStateCleanupFunction GetInputStateCleanup();
bool IsPlayerShutDown();
void TearDownEngine();
void DestroyAllObjects();

// The renderers' shared hidden transform made by PlayerInitEngineGraphics; null before and after.
Transform* GetSharedHiddenTransform();

// The script-visible runInBackground of the player settings (false without them). Setting true also
// resumes a paused player.
bool GetRunInBackground();
void SetRunInBackground(bool runInBackground);
