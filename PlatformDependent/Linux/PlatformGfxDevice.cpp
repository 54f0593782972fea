/*
 * Turns the player settings and the device profile into a current drawing context and the graphics
 * device for it. The settings are gathered first, then the optional window, the context, the
 * viewport, the managers' sizes and the device follow in that order, since each step builds on the
 * ones before it. Two sizes run side by side: the layer size for the window and surface, and the
 * rendering size for the viewport and the managers. A missing window only means headless drawing,
 * but a missing context or device undoes what was made and answers null.
 */
#include "PlatformDependent/Linux/PlatformGfxDevice.h"

#include <cmath>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kFallbackWidth = 640;
const int kFallbackHeight = 480;

bool IsSurfaceSize(int width, int height)
{
    return width > 0 && height > 0 && width <= ScreenManagerIPhone::kMaxScreenSize &&
           height <= ScreenManagerIPhone::kMaxScreenSize;
}

// Reads the capability record at the time of the call, so the answer follows whatever the record
// holds by then.
bool DeviceSupportsSRGB()
{
    return gGraphicsCaps.hasSRGBReadWrite;
}
} // namespace

PlatformGfxDeviceSettings GetPlatformGfxDeviceSettings()
{
    // These values follow the struct's field order and stay in force without player settings; the
    // fallback size also stays when the profile's screen is unusable.
    PlatformGfxDeviceSettings settings = {1, true, kFallbackWidth, kFallbackHeight, 0, false, std::string()};
    PlayerSettings* player = GetPlayerSettings();
    if (player != nullptr)
    {
        settings.targetGlesGraphics = player->GetTargetGlesGraphics();
        settings.use32BitDisplayBuffer = player->GetUse32BitDisplayBuffer();
        settings.targetResolution = player->GetTargetResolution();
        settings.title = player->GetProductName();
    }
    settings.window = IsPlatformWindowRequested();
    const DeviceProfile& profile = GetDeviceProfile();
    // Points are rounded before scaling, so 320.6 points at scale 2 become 321 and then 642
    // pixels, not 641. The cast then drops a fraction left by the scale: 375 points at 1.5 give
    // 562.
    const int width = static_cast<int>(std::round(profile.screenWidthPoints) * profile.scale);
    const int height = static_cast<int>(std::round(profile.screenHeightPoints) * profile.scale);
    if (IsSurfaceSize(width, height))
    {
        settings.width = width;
        settings.height = height;
    }
    else
        WarningString(FormatString("The device's screen of %d x %d pixels cannot be a drawing surface (1 to %d "
                                   "pixels a side); the surface is %d x %d instead.",
                                   width, height, static_cast<int>(ScreenManagerIPhone::kMaxScreenSize), kFallbackWidth,
                                   kFallbackHeight));
    return settings;
}

GfxDevice* CreatePlatformGfxDevice()
{
    return CreatePlatformGfxDevice(GetPlatformGfxDeviceSettings());
}

GfxDevice* CreatePlatformGfxDevice(const PlatformGfxDeviceSettings& settings)
{
    // Only the API the setting names is tried: no fallback from one to the other.
    if (!IsSurfaceSize(settings.width, settings.height))
        return nullptr;
    unsigned targetWidth = 0;
    unsigned targetHeight = 0;
    // Fills targetWidth and targetHeight by reference. From here on they are the rendering size,
    // which may differ from the layer size in settings.
    ComputeTargetResolution(settings.targetResolution, GetDeviceGeneration(),
                            static_cast<unsigned>(settings.width), static_cast<unsigned>(settings.height),
                            targetWidth, targetHeight);
    // A null display marks headless drawing: the context call below then gets a null window
    // pointer instead of this record.
    GlesWindowTarget window = {nullptr, 0, 0};
    if (settings.window)
    {
        const std::string title = settings.title.empty() ? std::string("HalvoPlayer") : settings.title;
        if (OpenPlatformWindow(settings.width, settings.height, title))
        {
            window = {GetPlatformWindowDisplay(), GetPlatformWindowHandle(), GetPlatformWindowVisualID()};
            SetWindowPresentCheck(&CheckPlatformDisplayConnection);
        }
        else
            WarningString("X11: no window could be opened; drawing headless");
    }
    int api = kGlesApiNone;
    // The loop ends at the first allowed candidate whether or not its context could be made, so a
    // failure leaves api at kGlesApiNone instead of moving on to the other version.
    for (int candidate : {kGlesApi20, kGlesApi11})
    {
        if (!IsGlesApiAllowed(candidate, settings.targetGlesGraphics))
            continue;
        if (CreateContextAndSurface(candidate, settings.width, settings.height, settings.use32BitDisplayBuffer,
                                    targetWidth, targetHeight, window.display != nullptr ? &window : nullptr))
            api = candidate;
        break;
    }
    if (api == kGlesApiNone)
    {
        ClosePlatformWindow();
        return nullptr;
    }

    const int width = static_cast<int>(targetWidth);
    const int height = static_cast<int>(targetHeight);
    // Each API has its own function table, so the call has to go through the one that belongs to
    // the context just made.
    if (api == kGlesApi20)
        gGL.glViewport(0, 0, width, height);
    else
        gGLES.glViewport(0, 0, width, height);
    // Either manager may be absent, in which case its size is simply not set. Both get the
    // rendering size before the device is created.
    if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
        screen->SetNativeSize(width, height);
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));

    GfxDevice* device = nullptr;
    if (api == kGlesApi20)
        device = CreateGfxDeviceGLES20();
    else
        device = CreateGfxDeviceGLES();
    if (device == nullptr)
    {
        // The surface may sit on the window, so it goes first and the window after it.
        DestroyContextAndSurface();
        ClosePlatformWindow();
    }
    return device;
}

void RegisterPlatformGfxDevice()
{
    // CreatePlatformGfxDevice is overloaded; the setter's parameter type decides which of the two
    // is installed.
    SetCreatePlatformGfxDeviceFunc(&CreatePlatformGfxDevice);
    SetSRGBSupportFunction(&DeviceSupportsSRGB);
}
