// The Linux player's executable: the graphics device it draws with, then the player's entry
// (Classes/PlayerMain.h describes the options and exit statuses).

#include "Classes/PlayerEntryPoints.h"
#include "Classes/PlayerMain.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20.h"
#include "Runtime/Misc/PlayerSettings.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded scripting runtime needs (docs/scripting-runtime.md): no fake stack
// frames (its collector scans the real stacks), its own fault handlers, its never-freed memory kept out of
// the leak report.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_PLAYER_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
// The surface when the player settings ask for no size of their own.
const int kFallbackScreenWidth = 640;
const int kFallbackScreenHeight = 480;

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

// The surface, the device on it and the cameras' window.
bool CreatePlayerGraphicsDevice()
{
    int width = 0;
    int height = 0;
    ChooseScreenSize(width, height);
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr || !screen->SetSurfaceSize(width, height))
        return false;
    RegisterPlatformGfxDevice();
    if (!InitializeGraphicsDevice())
        return false;
    // The cameras draw their meshes with it; without it they only clear.
    InstallSolidColorProgramGLES20();
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager != nullptr)
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    return true;
}

// The program and the device go while their context is current; the context goes last.
void DestroyPlayerGraphicsDevice()
{
    UninstallSolidColorProgramGLES20();
    DestroyGraphicsDevice();
    DestroyContextAndSurface();
}
} // namespace

#if HALVO_PLAYER_FULL_AOT
// The build's table of the modules compiled ahead of time and linked in.
size_t GetPlayerAotModules(void** const** modules);
#endif

int main(int argc, char** argv)
{
#if HALVO_PLAYER_FULL_AOT
    void** const* modules = nullptr;
    const size_t moduleCount = GetPlayerAotModules(&modules);
    SetPlayerAotModules(modules, moduleCount);
#endif
    SetGraphicsDeviceFunctions(&CreatePlayerGraphicsDevice, &DestroyPlayerGraphicsDevice);
    return HalvoPlayerMain(argc, argv);
}
