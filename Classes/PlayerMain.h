#pragma once
// The Linux player's process entry: keeps the command line, reads the player's options, prepares the
// scripting runtime, then runs the application host over the Data folder for a bounded number of frames,
// takes one screenshot near the end and quits the way a script's quit request does.
//
//   HalvoPlayer [--data DIR] [--frames N] [--screenshot FILE] [--user-root DIR]
//               [--load-builtin CLASS:NAME]...
//
// --load-builtin loads a built-in resource by class and name through the resource manager once the first
// level is loaded, and prints what it got.
//
// Exit status 0 after a clean shutdown, 1 when start-up fails, 2 on wrong usage, 3 when the requested
// screenshot was not written, 4 when a requested built-in resource could not be loaded.

#include <string>
#include <vector>

enum PlayerExitStatus
{
    kExitClean = 0,
    kExitStartupFailed = 1,
    kExitUsage = 2,
    kExitScreenshotNotWritten = 3,
    kExitBuiltinResourceMissing = 4,
};

struct PlayerOptions
{
    std::string dataFolder;
    std::string screenshotName = "HalvoPlayer.png";
    std::string userRoot;
    int frames = 10;
    // "CLASS:NAME" of each built-in resource to load.
    std::vector<std::string> builtinResources;
};

enum
{
    kMaxPlayerFrameCount = 1000000,
};

// False (the reason printed on standard error) for wrong usage. A relative data folder is made absolute;
// without --data it is the Data folder beside the executable's folder.
bool ParsePlayerOptions(int argc, char** argv, PlayerOptions& options);

// Before the runtime starts: the runtime's debugger attach off for crashes, full-AOT mode in builds whose
// script modules are linked in, and the scripts' "__Internal" imports resolved in the executable.
void PrepareScriptingRuntime();

// The whole player; the executable installs its graphics device functions (PlayerEntryPoints.h) first.
// Answers the exit status for wrong usage; otherwise the process ends inside.
int HalvoPlayerMain(int argc, char** argv);
