#include "Classes/PlayerMain.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/AppController.h"
#include "Classes/FixedFrameDelta.h"
#include "Classes/PlayerDataCheck.h"
#include "Classes/PlayerDrive.h"
#include "Classes/TerminationWatchdog.h"
#include "Classes/PlayerDeviceEvents.h"
#include "Classes/PlayerEntryPoints.h"
#include "Classes/WebViewEntryPoints.h"
#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Device/DeviceProfileFile.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/FramePacing.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kUsage = "usage: HalvoPlayer [--data DIR] [--frames N] [--screenshot FILE] [--user-root DIR] "
                           "[--profile FILE] [--bundle DIR] [--headless] [--load-builtin CLASS:NAME]... "
                           "[--device-events FILE] [--gl-check] [--check-seams] [--audio-wav FILE] "
                           "[--fixed-delta S] [--drive ASSEMBLY:CLASS]\n";

// What the frames and the final report need; the process has one player.
PlayerOptions s_Options;
void** const* s_AotModules = nullptr;
size_t s_AotModuleCount = 0;
bool s_ScreenshotRequested = false;
bool s_BuiltinsLoaded = true;
// The game and real time after the last frame, for the end report of a fixed-delta run.
double s_GameTimeAfterFrames = 0.0;
double s_RealTimeAfterFrames = 0.0;

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    return DeleteLastPathNameComponent(std::string(buffer, static_cast<size_t>(length)));
}

std::string MakeAbsolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return path;
    return AppendPathName(buffer, path);
}

bool ParseFrameCount(const char* text, int& frames)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMaxPlayerFrameCount)
        return false;
    frames = static_cast<int>(value);
    return true;
}

// The screenshot goes to the Documents folder, which a fresh user root does not have yet.
void EnsureDocumentsFolder()
{
    const std::string documents = GetDocumentsDirectory();
    if (!documents.empty() && !IsDirectoryCreated(documents))
        CreateDirectoryRecursive(documents);
}

// Loads each requested built-in resource by class and name; false when one is missing. The resource
// manager logs why.
bool LoadBuiltinResources(const std::vector<std::string>& requests)
{
    bool allLoaded = true;
    for (const std::string& request : requests)
    {
        const size_t colon = request.find(':');
        const std::string className = request.substr(0, colon);
        const std::string name = request.substr(colon + 1);
        const int classID = Object::StringToClassID(className.c_str());
        if (classID == -1)
        {
            ConsolePrintf("No class '%s' for the built-in resource %s\n", className.c_str(), name.c_str());
            allLoaded = false;
            continue;
        }
        Object* object = ResourceManager::GetResource(GetResourceManager(), classID, name.c_str());
        if (object == nullptr)
        {
            ConsolePrintf("Built-in resource %s %s: not loaded\n", className.c_str(), name.c_str());
            allLoaded = false;
            continue;
        }
        ConsolePrintf("Built-in resource %s %s: %s \"%s\"\n", className.c_str(), name.c_str(),
                      object->GetClassName().c_str(), object->GetName());
        // A script object says whether it bound to its class (a built-in skin is a GUISkin).
        if (const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(object))
        {
            MonoClass* klass = behaviour->GetInstance() != nullptr ? behaviour->GetClass() : nullptr;
            ConsolePrintf("Built-in resource %s %s runs %s%s%s\n", className.c_str(), name.c_str(),
                          klass != nullptr ? mono_class_get_namespace(klass) : "no script",
                          klass != nullptr ? "." : "", klass != nullptr ? mono_class_get_name(klass) : "");
        }
    }
    return allLoaded;
}

void AfterPlayerFrame(int)
{
    if (const TimeManager* time = GetTimeManager())
    {
        s_GameTimeAfterFrames = time->GetCurTime();
        s_RealTimeAfterFrames = time->GetRealtimeSinceStartup();
    }
}

void BeforePlayerFrame(int framesRun)
{
    // The frame's time comes first: everything before the frame sees the clock it runs at.
    AdvanceFixedFrameDelta();
    if (IsPlayerDriveStarted())
        DeliverPlayerDriveEvents(GetTimeManager() != nullptr ? GetTimeManager()->GetRealtimeSinceStartup() : 0.0);
    DeliverPlayerDeviceEvents(framesRun);
    if (framesRun == 0)
    {
        EnsureDocumentsFolder();
        s_BuiltinsLoaded = LoadBuiltinResources(s_Options.builtinResources);
        // The window was asked for but could not open: headless, the player keeps its frame budget.
        if (s_Options.frames == 0 && !HasPlatformWindow())
        {
            s_Options.frames = PlayerOptions().frames;
            SetPlayerFrameLimit(s_Options.frames);
        }
    }
    // Without a frame budget (a window that runs until it closes) there is no last frame to shoot.
    if (s_Options.frames == 0)
        return;
    // The screenshot is taken by the present of the frame after the request, one before the last.
    const int screenshotFrame = s_Options.frames >= 2 ? s_Options.frames - 2 : 0;
    if (framesRun == screenshotFrame)
    {
        QueueScreenshot(s_Options.screenshotName, 0);
        s_ScreenshotRequested = true;
    }
}

// The end of a player that started: the quit's shutdown joined the screenshot writer, so the file is
// complete (or known lost) by now.
void ReportAndExit(int status)
{
    DisarmTerminationWatchdog();
    DestroyPlatformGraphicsDevice();
    // A file found damaged while the frames ran (a level, its assets) fails the run that looked clean.
    if (status == kExitClean && ReportDamagedPlayerDataFiles(s_Options.dataFolder))
        status = kExitDamagedData;
    if (status != kExitClean)
        std::exit(status);
    const std::string screenshotPath = AppendPathName(GetDocumentsDirectory(), s_Options.screenshotName);
    const ScreenshotResults screenshots = GetScreenshotResults();
    const int frames = static_cast<int>(GetPlayerFrameCounter());
    // The first two display-link frames follow the load and the preparation's frames: not paced.
    std::printf("%s", FormatFramePacingSummary(GetPlayerFramePacing().Summarize(2)).c_str());
    if (IsFixedFrameDeltaInstalled())
        std::printf("Fixed delta %.9g s: game time %.6f s, real time %.6f s\n", GetFixedFrameDelta(),
                    s_GameTimeAfterFrames, s_RealTimeAfterFrames);
    // A drive's verdict is the run's: the frame budget running out first is a failure of its own.
    if (IsPlayerDriveStarted() && (!HasPlayerDriveFinished() || GetPlayerDriveFailedCount() != 0))
    {
        if (!HasPlayerDriveFinished())
            std::printf("Drive %s did not finish within %d frames\n", GetPlayerDriveName().c_str(), frames);
        std::fflush(stdout);
        std::exit(kExitDriveFailed);
    }
    if (IsPlayerDriveStarted() && GetPlayerDriveScreenshotCount() > 0 &&
        (screenshots.written < GetPlayerDriveScreenshotCount() || screenshots.failed != 0))
    {
        std::printf("Ran %d frames; the drive's screenshots were not all written\n", frames);
        std::fflush(stdout);
        std::exit(kExitScreenshotNotWritten);
    }
    if (!s_ScreenshotRequested)
    {
        std::printf("Ran %d frames\n", frames);
        std::fflush(stdout);
        std::exit(s_BuiltinsLoaded ? kExitClean : kExitBuiltinResourceMissing);
    }
    if (s_ScreenshotRequested && (screenshots.written == 0 || screenshots.failed != 0))
    {
        std::printf("Ran %d frames; the screenshot %s was not written\n", frames, screenshotPath.c_str());
        std::fflush(stdout);
        std::exit(kExitScreenshotNotWritten);
    }
    std::printf("Ran %d frames; screenshot %s\n", frames, screenshotPath.c_str());
    std::fflush(stdout);
    std::exit(s_BuiltinsLoaded ? kExitClean : kExitBuiltinResourceMissing);
}
// Between frames the window's events reach the host: the left button as the one finger, iconify and restore
// as resigning and becoming active, closing as a termination request (the SIGTERM path).
void InstallWindowEventPump(AppController& app)
{
    X11WindowHandlers handlers;
    handlers.pointerDown = &PlatformPointerDown;
    handlers.pointerMove = &PlatformPointerMove;
    handlers.pointerUp = &PlatformPointerUp;
    handlers.resignActive = [&app] { app.ApplicationWillResignActive(); };
    handlers.becomeActive = [&app] { app.ApplicationDidBecomeActive(); };
    handlers.close = [] { RequestTermination(); };
    // Keys type into the on-screen keyboard's open request: Return confirms (Shift+Return breaks the line
    // of a multi-line one), Escape cancels.
    handlers.text = [](const std::string& text) { KeyboardInsertText(text); };
    handlers.key = &KeyboardWindowKey;
    GetMainRunLoop().SetTurnHook([handlers] { PumpPlatformWindowEvents(handlers); });
    // A lost display ends the player through its quit (the scripts' quit messages, the preferences saved).
    SetPlatformDisplayLostFunction([] { RequestTerminationWithStatus(kExitDisplayLost); });
}
} // namespace

// The named profile, else the Data folder's; the defaults when neither is there. A profile that is there
// but cannot be read or is damaged ends start-up: the player would run as some other device. The reader
// has logged why, naming the file.
static bool LoadPlayerDeviceProfile(const PlayerOptions& options)
{
    std::string path = options.profile;
    if (path.empty())
    {
        path = AppendPathName(options.dataFolder, "DeviceProfile.json");
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            return true;
    }
    DeviceProfile profile;
    if (!LoadDeviceProfileFile(path, profile))
        return false;
    SetDeviceProfile(profile);
    return true;
}

bool IsGLCheckRequestedByEnvironment(const char* value)
{
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool ParsePlayerOptions(int argc, char** argv, PlayerOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--data" && hasValue)
            options.dataFolder = argv[++i];
        else if (option == "--frames" && hasValue)
        {
            if (!ParseFrameCount(argv[++i], options.frames))
            {
                std::fprintf(stderr, "--frames needs a count from 1 to %d\n", kMaxPlayerFrameCount);
                return false;
            }
            options.framesGiven = true;
        }
        else if (option == "--fixed-delta" && hasValue)
        {
            if (!ParseFixedFrameDelta(argv[++i], options.fixedDelta))
            {
                std::fprintf(stderr, "--fixed-delta needs seconds above 0 and at most 10\n");
                return false;
            }
        }
        else if (option == "--headless")
            options.headless = true;
        else if (option == "--gl-check")
            options.glCheck = true;
        else if (option == "--check-seams")
            options.checkSeams = true;
        else if (option == "--screenshot" && hasValue)
            options.screenshotName = argv[++i];
        else if (option == "--user-root" && hasValue)
            options.userRoot = argv[++i];
        else if (option == "--profile" && hasValue)
            options.profile = argv[++i];
        else if (option == "--bundle" && hasValue)
            options.bundle = argv[++i];
        else if (option == "--device-events" && hasValue)
            options.deviceEvents = argv[++i];
        else if (option == "--audio-wav" && hasValue)
            options.audioWav = argv[++i];
        else if (option == "--drive" && hasValue)
        {
            options.drive = argv[++i];
            if (!IsPlayerDriveSpec(options.drive))
            {
                std::fprintf(stderr, "--drive needs ASSEMBLY:CLASS, got '%s'\n", options.drive.c_str());
                return false;
            }
        }
        else if (option == "--load-builtin" && hasValue)
        {
            const std::string request = argv[++i];
            const size_t colon = request.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == request.size())
            {
                std::fprintf(stderr, "--load-builtin needs CLASS:NAME, got '%s'\n", request.c_str());
                return false;
            }
            options.builtinResources.push_back(request);
        }
        else
        {
            std::fprintf(stderr, "%s", kUsage);
            return false;
        }
    }
    if (IsGLCheckRequestedByEnvironment(std::getenv("HALVO_GL_CHECK")))
        options.glCheck = true;
    // The bundle holds the Data folder: --bundle names it, else it is the folder above the executable's.
    // --data names the data folder itself, whose parent is the bundle unless --bundle says otherwise.
    if (!options.bundle.empty())
        options.bundle = MakeAbsolute(options.bundle);
    if (options.dataFolder.empty())
        options.dataFolder = AppendPathName(
            options.bundle.empty() ? DeleteLastPathNameComponent(ExecutableFolder()) : options.bundle, "Data");
    options.dataFolder = MakeAbsolute(options.dataFolder);
    if (options.bundle.empty())
        options.bundle = DeleteLastPathNameComponent(options.dataFolder);
    return true;
}

void SetPlayerAotModules(void** const* modules, size_t count)
{
    s_AotModules = modules;
    s_AotModuleCount = modules != nullptr ? count : 0;
}

void PrepareScriptingRuntime()
{
    // A crash must not wait for the runtime to attach a debugger.
    setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
    if (s_AotModuleCount > 0)
        PrepareFullAotScripting(s_AotModules, s_AotModuleCount);
    // Scripts' "__Internal" imports resolve in the executable itself, whose symbols the build exports.
    mono_dllmap_insert(nullptr, "__Internal", nullptr, "__Internal", nullptr);
    RegisterWebViewPluginEntryPoints();
}

int HalvoPlayerMain(int argc, char** argv)
{
    SetupArgv(argc, argv);
    PlayerOptions options;
    if (!ParsePlayerOptions(argc, argv, options))
        return kExitUsage;
    // Before anything reads the clock: real time then starts on the counter.
    if (options.fixedDelta > 0.0)
        InstallFixedFrameDelta(options.fixedDelta);
    // A window runs until it closes unless a frame count is given.
    const bool window = ShouldOpenPlatformWindow(options.headless);
    if (window && !options.framesGiven)
        options.frames = 0;
    SetPlatformWindowRequested(window);
    // The window is heard when a sound device answers; a headless run has no sound, or writes the mix.
    if (!options.audioWav.empty())
        AudioManager::SetOutputOptions(AudioManager::kOutputWav, MakeAbsolute(options.audioWav));
    else
        AudioManager::SetOutputOptions(window ? AudioManager::kOutputDevice : AudioManager::kOutputNoSound, "");
    s_Options = options;
    if (!options.userRoot.empty())
        SetPlatformUserRoot(MakeAbsolute(options.userRoot));
    if (!LoadPlayerDeviceProfile(options))
    {
        ConsolePrintf("   device profile could not be loaded\n");
        return kExitStartupFailed;
    }
    SetBundlePathOverride(options.bundle);

    // Before the device loads the GL tables: they are wrapped as they load.
    if (options.glCheck)
    {
        GLCallLayer::Enable(true);
        ConsolePrintf("GL check mode: every GL call is followed by glGetError\n");
    }
    SetSeamListRequested(options.checkSeams);

    PrepareScriptingRuntime();
    ConsolePrintf("-> registered mono modules %p\n", static_cast<const void*>(s_AotModules));
    SetProcessExitFunction(&ReportAndExit);
    SetPlayerFrameLimit(options.frames);
    SetBeforePlayerFrameFunction(&BeforePlayerFrame);
    if (!options.drive.empty())
        SetBeforeFirstLevelFunction([] { return StartPlayerDrive(s_Options.drive, s_Options.dataFolder); });
    SetAfterPlayerFrameFunction(options.fixedDelta > 0.0 ? &AfterPlayerFrame : nullptr);
    InstallTerminationSignalHandlers();

    AppLaunchPaths paths;
    paths.dataPath = options.dataFolder;
    paths.bundlePath = options.bundle;
    AppController app(paths, options.fixedDelta > 0.0 ? GetFixedDeltaFrameClock() : GetSystemFrameClock());
    if (window)
        InstallWindowEventPump(app);
    if (!options.deviceEvents.empty())
        StartPlayerDeviceEvents(MakeAbsolute(options.deviceEvents), app);
    const int status = app.Run();
    ExitPlayerProcess(status);
}
