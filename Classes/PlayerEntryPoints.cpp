#include "Classes/PlayerEntryPoints.h"
#include "Classes/PlayerDataCheck.h"
#include "Classes/PlayerSeams.h"

#include <cstdlib>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/Services/GameService.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/SendMessageDelivery.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
CreateGraphicsDeviceFunction s_CreateDevice = nullptr;
DestroyGraphicsDeviceFunction s_DestroyDevice = nullptr;
bool s_DeviceCreated = false;
ProcessExitFunction s_ExitFunction = nullptr;
int s_FrameLimit = 0;
int s_FramesRun = 0;
bool s_SeamListRequested = false;
BeforePlayerFrameFunction s_BeforeFrame = nullptr;
BeforeFirstLevelFunction s_BeforeFirstLevel = nullptr;
AfterPlayerFrameFunction s_AfterFrame = nullptr;

[[noreturn]] void FailStartup(const char* line)
{
    ConsolePrintf("%s", line);
    ExitPlayerProcess(1);
}
} // namespace

void CleanupPlayerScriptingRuntime()
{
    SetSendMessageDeliveryHook(nullptr);
    // Unanswered game-service requests may hold script objects: they go while the runtime still runs.
    DropGameServiceCompletions();
    CleanupMono();
}

namespace
{
// The quit the shell and the frame budget end the player with: the engine and the runtime go, then the
// downloads still running are stopped and their workers waited for (bounded), so no transfer thread
// outlives the player into the process's exit.
void QuitPlayerAndDownloads()
{
    PlayerQuit(true, true);
    StopWWWTransfers();
}

bool IsQuitRequested()
{
    InputManager* input = GetInputManager<InputManager>();
    return input != nullptr && input->GetQuitRequested();
}
} // namespace

void SetSeamListRequested(bool list)
{
    s_SeamListRequested = list;
}

bool IsSeamListRequested()
{
    return s_SeamListRequested;
}

void SetGraphicsDeviceFunctions(CreateGraphicsDeviceFunction create, DestroyGraphicsDeviceFunction destroy)
{
    s_CreateDevice = create;
    s_DestroyDevice = destroy;
}

void DestroyPlatformGraphicsDevice()
{
    if (!s_DeviceCreated)
        return;
    s_DeviceCreated = false;
    if (s_DestroyDevice != nullptr)
        s_DestroyDevice();
}

void SetProcessExitFunction(ProcessExitFunction exitFunction)
{
    s_ExitFunction = exitFunction;
}

void ExitPlayerProcess(int status)
{
    if (s_ExitFunction != nullptr)
        s_ExitFunction(status);
    std::exit(status);
}

int GetRequestedOrientationForDefault(int defaultScreenOrientation)
{
    switch (defaultScreenOrientation)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    default:
        return 0;
    }
}

void ApplyOrientationSettings()
{
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    ScreenManager* screen = GetScreenManager();
    if (settings == nullptr || screen == nullptr)
        return;
    // The flags in the order portrait, upside down, landscape right, landscape left.
    screen->SetOrientationEnabled(1, settings->AutorotationAllowed(0));
    screen->SetOrientationEnabled(2, settings->AutorotationAllowed(1));
    screen->SetOrientationEnabled(8, settings->AutorotationAllowed(2));
    screen->SetOrientationEnabled(4, settings->AutorotationAllowed(3));
    screen->SetDefaultOrientation(GetRequestedOrientationForDefault(settings->GetDefaultScreenOrientation()));
}

void PlatformInitApplication(const std::string& bundlePath)
{
    PlatformInitApplicationWithDataFolder(AppendPathName(bundlePath, "Data"), bundlePath);
}

void PlatformInitApplicationWithDataFolder(const std::string& dataPath, const std::string& bundlePath)
{
    // Scripts' paths, launch images and built-in resources all follow the folders this launch runs from.
    SetBundlePathOverride(bundlePath);
    SetAppBundlePath(bundlePath);
    SetAppDataFolder(dataPath);
    // Nothing the runtime reads by itself may block it, crash it or be missing under it, and the game's
    // own files are all there: each fault is named, then start-up fails with the line of the step that
    // would have read the file.
    const PlayerDataFaults faults = CheckPlayerDataFolder(dataPath);
    for (const std::string& fault : faults.runtime)
        ErrorString(fault);
    for (const std::string& fault : faults.game)
        ErrorString(fault);
    if (!faults.runtime.empty())
        FailStartup("   mono intialization failed\n");
    if (!faults.game.empty())
        FailStartup("   engine intialization failed\n");
    const std::string managedPath = AppendPathName(dataPath, "Managed");
    const std::vector<std::string> paths{managedPath};
    if (!InitializeMono(paths, managedPath))
        FailStartup("   mono intialization failed\n");
    // Every seam the start-up fills (PlayerSeams.h): the runtime's shutdown, plug-in messages, the input
    // reset, the keyboard before a level goes, the shader parser, downloads, the pause path of ads and
    // movies, the checked add of repair components and the camera's OnRenderObject step.
    InstallPlayerSeams();
    // The preferences are there before the engine's settings read them.
    PlayerPrefs::SetStoreFile(PlayerPrefs::GetDefaultStoreFile());

    if (!PlayerInitEngineNoGraphics(dataPath, bundlePath) || ReportDamagedPlayerDataFiles(dataPath))
        FailStartup("   engine intialization failed\n");

    ApplyOrientationSettings();

    if (s_CreateDevice == nullptr || !s_CreateDevice())
        FailStartup("   gfx device intialization failed\n");
    s_DeviceCreated = true;

    if (!PlayerInitEngineGraphics() || ReportDamagedPlayerDataFiles(dataPath))
        FailStartup("   gfx intialization failed\n");
    // A seam nobody filled would leave its feature silently dead: the start-up stops here instead.
    if (!CheckPlayerSeams(IsSeamListRequested()))
        FailStartup("   gfx intialization failed\n");
    // The switch is off in this build: the player starts no motion manager.
    if (IsGyroscopeEnabled())
        StartGyroscope();
    InitInputState();
}

void PlatformSetPaused(bool paused)
{
    SetPlayerPause(paused ? kPausedWhileInactive : kNotPaused);
    PlayerPrefs::Sync();
}

void PlatformQuit()
{
    QuitPlayerAndDownloads();
}

void PlatformStartPlayer()
{
    if (s_BeforeFirstLevel != nullptr && !s_BeforeFirstLevel())
        FailStartup("   first level start-up failed\n");
    StartFirstLevel();
    // The first level and its shared assets must have loaded whole: no frames without their objects.
    if (ReportDamagedPlayerDataFiles(GetAppDataFolder()))
        FailStartup("   engine intialization failed\n");
    // The device keeps its frame statistics per frame from now on.
    if (GfxDevice* device = GetGraphicsDevice())
        device->ResetFrameStats();
}

void PlatformUpdateInput()
{
    if (GetPlayerState() != kNotPaused)
        return;
    UpdateMotionState();
    // Closes the touch frame and makes the mouse from it.
    EndTouchFrame();
}

void PlatformPlayerFrame()
{
    if (GetPlayerState() == kNotPaused)
    {
        // The game service's answers arrive between frames on this thread, one per frame; what they queue
        // for scripts the player loop delivers.
        RunNextGameServiceCompletion();
        if (s_BeforeFrame != nullptr)
            s_BeforeFrame(s_FramesRun);
        PlayerLoop();
        ++s_FramesRun;
        if (s_AfterFrame != nullptr)
            s_AfterFrame(s_FramesRun);
        // The budget ends the player as a script's quit request does.
        if (s_FrameLimit > 0 && s_FramesRun >= s_FrameLimit)
        {
            if (InputManager* input = GetInputManager<InputManager>())
                input->SetQuitRequested(true);
        }
    }
    if (IsQuitRequested())
    {
        QuitPlayerAndDownloads();
        ExitPlayerProcess(0);
    }
}

void SetPlayerFrameLimit(int frames)
{
    s_FrameLimit = frames > 0 ? frames : 0;
}

int GetPlayerFramesRun()
{
    return s_FramesRun;
}

void SetBeforePlayerFrameFunction(BeforePlayerFrameFunction function)
{
    s_BeforeFrame = function;
}

void SetAfterPlayerFrameFunction(AfterPlayerFrameFunction function)
{
    s_AfterFrame = function;
}

void SetBeforeFirstLevelFunction(BeforeFirstLevelFunction function)
{
    s_BeforeFirstLevel = function;
}
