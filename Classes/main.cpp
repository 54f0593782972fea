// The Linux player's executable: the graphics device it draws with, then the player's entry
// (Classes/PlayerMain.h describes the options and exit statuses).

#include "Classes/PlayerEntryPoints.h"
#include "Classes/PlayerMain.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded scripting runtime needs (docs/scripting-runtime.md): no fake stack
// frames (its collector scans the real stacks), its own fault handlers, its never-freed memory kept out of
// the leak report; and no tracking of __tls_get_addr blocks, whose Mesa driver records the leak checker's
// tracer can misread at exit.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_PLAYER_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
// The surface, the device on it and the cameras' window.
bool CreatePlayerGraphicsDevice()
{
    // The surface is the device profile's screen; it gives the screen manager the rendering size.
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return false;
    RegisterPlatformGfxDevice();
    if (!InitializeGraphicsDevice())
        return false;
    // Pointer positions arrive in window pixels, the layer's.
    if (HasPlatformWindow())
        SetTouchViewSize(static_cast<float>(GetPlatformWindowWidth()), static_cast<float>(GetPlatformWindowHeight()));
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager != nullptr)
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())));
    return true;
}

// The device goes while its context is current; the context goes last.
void DestroyPlayerGraphicsDevice()
{
    DestroyGraphicsDevice();
    DestroyContextAndSurface();
    ClosePlatformWindow();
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
