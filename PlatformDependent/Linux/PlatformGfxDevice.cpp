#include "PlatformDependent/Linux/PlatformGfxDevice.h"

#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
const int kFallbackWidth = 640;
const int kFallbackHeight = 480;

bool IsSurfaceSize(int width, int height)
{
    return width > 0 && height > 0 && width <= ScreenManager::kMaxScreenSize &&
           height <= ScreenManager::kMaxScreenSize;
}

bool DeviceSupportsSRGB()
{
    return gGraphicsCaps.hasSRGBReadWrite;
}
} // namespace

PlatformGfxDeviceSettings GetPlatformGfxDeviceSettings()
{
    PlatformGfxDeviceSettings settings = {1, true, kFallbackWidth, kFallbackHeight};
    PlayerSettings* player = GetPlayerSettings();
    if (player != nullptr)
    {
        settings.targetGlesGraphics = player->GetTargetGlesGraphics();
        settings.use32BitDisplayBuffer = player->GetUse32BitDisplayBuffer();
        if (IsSurfaceSize(player->GetDefaultScreenWidth(), player->GetDefaultScreenHeight()))
        {
            settings.width = player->GetDefaultScreenWidth();
            settings.height = player->GetDefaultScreenHeight();
        }
    }
    if (ScreenManager* screen = GetScreenManager())
    {
        if (IsSurfaceSize(screen->GetWidth(), screen->GetHeight()))
        {
            settings.width = screen->GetWidth();
            settings.height = screen->GetHeight();
        }
    }
    return settings;
}

GfxDevice* CreatePlatformGfxDevice()
{
    return CreatePlatformGfxDevice(GetPlatformGfxDeviceSettings());
}

GfxDevice* CreatePlatformGfxDevice(const PlatformGfxDeviceSettings& settings)
{
    // Only the API the setting names is tried: no fallback from one to the other.
    int api = kGlesApiNone;
    for (int candidate : {kGlesApi20, kGlesApi11})
    {
        if (!IsGlesApiAllowed(candidate, settings.targetGlesGraphics))
            continue;
        if (CreateContextAndSurface(candidate, settings.width, settings.height,
                                    settings.use32BitDisplayBuffer))
            api = candidate;
        break;
    }
    if (api == kGlesApiNone)
        return nullptr;
    if (api != kGlesApi20)
    {
        // No OpenGL ES 1.1 device exists yet.
        DestroyContextAndSurface();
        return nullptr;
    }

    gGL.glViewport(0, 0, settings.width, settings.height);
    if (ScreenManager* screen = GetScreenManager())
        screen->SetSurfaceSize(settings.width, settings.height);
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(
            Rectf(0.0f, 0.0f, static_cast<float>(settings.width), static_cast<float>(settings.height)));

    GfxDevice* device = CreateGfxDeviceGLES20();
    if (device == nullptr)
        DestroyContextAndSurface();
    return device;
}

void RegisterPlatformGfxDevice()
{
    SetCreatePlatformGfxDeviceFunc(&CreatePlatformGfxDevice);
    SetSRGBSupportFunction(&DeviceSupportsSRGB);
}
