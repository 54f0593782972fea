#pragma once
// The Linux player's process entry: keeps the command line, reads the player's options, prepares the
// scripting runtime, then runs the application host over the Data folder for a bounded number of frames,
// takes one screenshot near the end and quits the way a script's quit request does.
//
//   HalvoPlayer [--data DIR] [--frames N] [--screenshot FILE] [--user-root DIR] [--profile FILE]
//               [--bundle DIR] [--headless] [--load-builtin CLASS:NAME]... [--device-events FILE]
//               [--gl-check] [--check-seams] [--fixed-delta S] [--drive ASSEMBLY:CLASS]
//
// Where DISPLAY names an X display the player draws into a window of the layer's size and runs until the
// window is closed or a script quits; with --frames it stops after that many frames as headless, which is
// also where the screenshot is taken. --headless (or HALVO_HEADLESS=1) keeps it headless with a display.
// Headless it runs 10 frames unless --frames says otherwise.
//
// --profile names the device profile (JSON) the player stands in for; without it the Data folder's
// DeviceProfile.json is used when there is one. A damaged profile is logged and the defaults stand.
// --bundle names the bundle folder; its Data folder is the data folder unless --data names another. Without
// it the bundle is the folder that holds the data folder (by default the Data folder beside the
// executable's folder). Scripts' Application.dataPath is the data folder, streamingAssetsPath its "Raw".
//
// --fixed-delta S paces the frames on a manual clock and moves the engine's clock by exactly S seconds
// before each frame (Classes/FixedFrameDelta.h): with --frames N a deterministic headless run at full
// speed, whose end report gives the game and real time the frames made.
//
// --device-events names a file of device events (memory warnings, accelerometer samples, notifications)
// delivered before the frames it names (Classes/PlayerDeviceEvents.h).
//
// --gl-check (or HALVO_GL_CHECK set to anything but empty or "0") runs every GL call through the checking
// layer (GLCallLayer.h): glGetError after each call, each failing call and error logged once as an engine
// error ("GL error 0x0502 after glDrawElements").
//
// --check-seams prints every seam of the start-up's table (Classes/PlayerSeams.h) and whether it is
// installed; the start-up fails on an empty one with or without it.
//
// --load-builtin loads a built-in resource by class and name through the resource manager once the first
// level is loaded, and prints what it got.
//
// --drive makes the behaviour CLASS of ASSEMBLY (a path, or a file of the data folder's Managed folder) on an
// object kept across loads before the first level: a scene drive (Classes/PlayerDrive.h) that presses and
// checks; the run ends when it finishes, with status 7 when a check failed or it had not finished by the
// last frame. A missing assembly or class, or a class that is no behaviour, fails the start-up (status 1).
//
// Exit status 0 after a clean shutdown, 1 when start-up fails, 2 on wrong usage, 3 when the requested
// screenshot was not written, 4 when a requested built-in resource could not be loaded, 5 when the window's
// display was lost (after the quit: the scripts' quit messages ran and the preferences were saved), 6 when
// a file of the data folder was found damaged while the frames ran (each named in an error). A data folder
// that fails its start-up check (Classes/PlayerDataCheck.h) or a game file found damaged during start-up
// ends start-up (status 1).

#include <cstddef>
#include <string>
#include <vector>

enum PlayerExitStatus
{
    kExitClean = 0,
    kExitStartupFailed = 1,
    kExitUsage = 2,
    kExitScreenshotNotWritten = 3,
    kExitBuiltinResourceMissing = 4,
    // The window's display went away; the player quit as a termination does.
    kExitDisplayLost = 5,
    kExitDamagedData = 6,
    // The scene drive failed a check or did not finish within the frames.
    kExitDriveFailed = 7,
};

struct PlayerOptions
{
    std::string dataFolder;
    std::string screenshotName = "HalvoPlayer.png";
    std::string userRoot;
    std::string profile;
    std::string bundle;
    std::string deviceEvents;
    // --audio-wav: the master mix goes to this WAV file, each frame mixing its delta time.
    std::string audioWav;
    int frames = 10;
    // --fixed-delta: seconds per frame on the manual clock; 0 for the real clock.
    double fixedDelta = 0.0;
    // --frames was given: a window runs that many frames too, else until it closes.
    bool framesGiven = false;
    bool headless = false;
    // --gl-check or HALVO_GL_CHECK.
    bool glCheck = false;
    bool checkSeams = false;
    // "CLASS:NAME" of each built-in resource to load.
    std::vector<std::string> builtinResources;
    // --drive: "ASSEMBLY:CLASS" of the scene drive; empty for none.
    std::string drive;
};

enum
{
    kMaxPlayerFrameCount = 1000000,
};

// False (the reason printed on standard error) for wrong usage. Fills dataFolder and bundle, both absolute:
// the data folder is --data, else the bundle's Data folder; the bundle is --bundle, else the data folder's
// parent (without either, the Data folder beside the executable's folder and its parent).
bool ParsePlayerOptions(int argc, char** argv, PlayerOptions& options);
// HALVO_GL_CHECK's value asks for the GL check mode: set, not empty and not "0".
bool IsGLCheckRequestedByEnvironment(const char* value);

// The script modules compiled ahead of time and linked into the executable (each a module's
// mono_aot_module_<name>_info); with any, the runtime starts in full-AOT mode. None (JIT) by default. The
// table must outlive the process's use of the runtime.
void SetPlayerAotModules(void** const* modules, size_t count);

// Before the runtime starts: the runtime's debugger attach off for crashes, the registered modules and
// full-AOT mode when there are any, and the scripts' "__Internal" imports resolved in the executable.
void PrepareScriptingRuntime();

// The whole player; the executable installs its graphics device functions (PlayerEntryPoints.h) first.
// Answers the exit status for wrong usage; otherwise the process ends inside.
int HalvoPlayerMain(int argc, char** argv);
