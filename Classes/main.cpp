// The Linux player: starts the engine from a Data folder, runs a bounded number of frames of the player
// loop drawn through the OpenGL ES 2.0 device on an off-screen surface, takes one screenshot near the
// end, then quits the way a script's quit request does.
//
//   HalvoPlayer [--data DIR] [--frames N] [--screenshot FILE] [--user-root DIR]
//               [--load-builtin CLASS:NAME]...
//
// --load-builtin loads a built-in resource by class and name through the resource manager once the first
// level is loaded, and prints what it got.
//
// Exit status 0 after a clean shutdown, 1 when start-up fails, 2 on wrong usage, 3 when the requested
// screenshot was not written, 4 when a requested built-in resource could not be loaded.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const int kDefaultFrameCount = 10;
const int kMaxFrameCount = 1000000;
// The surface when the player settings ask for no size of their own.
const int kFallbackScreenWidth = 640;
const int kFallbackScreenHeight = 480;
const char* const kDefaultScreenshotName = "HalvoPlayer.png";
const char* const kUsage =
    "usage: HalvoPlayer [--data DIR] [--frames N] [--screenshot FILE] [--user-root DIR] "
    "[--load-builtin CLASS:NAME]...\n";

enum ExitStatus
{
    kExitClean = 0,
    kExitStartupFailed = 1,
    kExitUsage = 2,
    kExitScreenshotNotWritten = 3,
    kExitBuiltinResourceMissing = 4,
};

struct Options
{
    std::string dataFolder;
    std::string screenshotName = kDefaultScreenshotName;
    std::string userRoot;
    int frames = kDefaultFrameCount;
    // "CLASS:NAME" of each built-in resource to load.
    std::vector<std::string> builtinResources;
};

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
    if (end == text || *end != '\0' || value < 1 || value > kMaxFrameCount)
        return false;
    frames = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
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
                std::fprintf(stderr, "--frames needs a count from 1 to %d\n", kMaxFrameCount);
                return false;
            }
        }
        else if (option == "--screenshot" && hasValue)
            options.screenshotName = argv[++i];
        else if (option == "--user-root" && hasValue)
            options.userRoot = argv[++i];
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
    if (options.dataFolder.empty())
        options.dataFolder = AppendPathName(DeleteLastPathNameComponent(ExecutableFolder()), "Data");
    options.dataFolder = MakeAbsolute(options.dataFolder);
    return true;
}

// The surface size the player settings ask for.
void ChooseScreenSize(int& width, int& height)
{
    width = kFallbackScreenWidth;
    height = kFallbackScreenHeight;
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    if (settings == nullptr)
        return;
    const int requestedWidth = settings->GetDefaultScreenWidth();
    const int requestedHeight = settings->GetDefaultScreenHeight();
    if (requestedWidth > 0 && requestedHeight > 0 && requestedWidth <= ScreenManager::kMaxScreenSize &&
        requestedHeight <= ScreenManager::kMaxScreenSize)
    {
        width = requestedWidth;
        height = requestedHeight;
    }
}

// The screenshot goes to the Documents folder, which a fresh user root does not have yet.
void EnsureDocumentsFolder()
{
    const std::string documents = GetDocumentsDirectory();
    if (documents.empty())
        return;
    std::string partial;
    size_t start = 0;
    while (start <= documents.size())
    {
        const size_t slash = documents.find('/', start);
        const size_t end = slash == std::string::npos ? documents.size() : slash;
        partial = documents.substr(0, end);
        if (!partial.empty() && !IsDirectoryCreated(partial))
            CreateDirectory(partial);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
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
    }
    return allLoaded;
}

// The program and the device go while their context is current; the context goes last.
void ShutdownGraphics()
{
    UninstallSolidColorProgramGLES20();
    DestroyGraphicsDevice();
    DestroyContextAndSurface();
}

bool IsQuitRequested()
{
    InputManager* input = GetInputManager<InputManager>();
    return input != nullptr && input->GetQuitRequested();
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return kExitUsage;
    if (!options.userRoot.empty())
        SetPlatformUserRoot(MakeAbsolute(options.userRoot));

    // The bundle is the folder that holds the Data folder.
    const std::string applicationPath = DeleteLastPathNameComponent(options.dataFolder);
    if (!PlayerInitEngineNoGraphics(options.dataFolder, applicationPath))
    {
        ConsolePrintf("   engine intialization failed\n");
        return kExitStartupFailed;
    }

    int width = 0;
    int height = 0;
    ChooseScreenSize(width, height);
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr || !screen->SetSurfaceSize(width, height))
    {
        ConsolePrintf("   gfx device intialization failed\n");
        ShutdownPlayer();
        return kExitStartupFailed;
    }
    RegisterPlatformGfxDevice();
    if (!InitializeGraphicsDevice())
    {
        ConsolePrintf("   gfx device intialization failed\n");
        ShutdownPlayer();
        return kExitStartupFailed;
    }
    // The cameras draw their meshes with it; without it they only clear.
    InstallSolidColorProgramGLES20();

    if (!PlayerInitEngineGraphics())
    {
        ConsolePrintf("   gfx intialization failed\n");
        ShutdownPlayer();
        ShutdownGraphics();
        return kExitStartupFailed;
    }
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager != nullptr)
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));

    StartFirstLevel();
    EnsureDocumentsFolder();
    const bool builtinsLoaded = LoadBuiltinResources(options.builtinResources);

    // The screenshot is taken by the present of the frame after the request, one before the last.
    const int screenshotFrame = options.frames >= 2 ? options.frames - 2 : 0;
    bool screenshotRequested = false;
    for (int frame = 0;; ++frame)
    {
        if (frame == screenshotFrame)
        {
            QueueScreenshot(options.screenshotName, 0);
            screenshotRequested = true;
        }
        if (GetPlayerPause() == kNotPaused)
            PlayerLoop(nullptr, 1, nullptr);
        // After the last frame the player quits as a script's quit request makes it.
        if (frame + 1 >= options.frames)
        {
            InputManager* input = GetInputManager<InputManager>();
            if (input != nullptr)
                input->SetQuitRequested(true);
        }
        if (IsQuitRequested() || frame + 1 >= options.frames)
            break;
    }

    ShutdownPlayer();
    ShutdownGraphics();
    // Shutdown joined the screenshot writer, so the file is complete (or known lost) by now.
    const std::string screenshotPath = AppendPathName(GetDocumentsDirectory(), options.screenshotName);
    const ScreenshotResults screenshots = GetScreenshotResults();
    if (screenshotRequested && (screenshots.written == 0 || screenshots.failed != 0))
    {
        std::printf("Ran %d frames; the screenshot %s was not written\n", options.frames,
                    screenshotPath.c_str());
        return kExitScreenshotNotWritten;
    }
    std::printf("Ran %d frames; screenshot %s\n", options.frames, screenshotPath.c_str());
    return builtinsLoaded ? kExitClean : kExitBuiltinResourceMissing;
}
