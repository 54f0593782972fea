#pragma once
// The platform's side of graphics start-up: makes the drawing context for the one API the OpenGL ES
// version setting names and the device for it. InitializeGraphicsDevice reaches it through the function
// RegisterPlatformGfxDevice installs. Main thread only.

#include <string>

class GfxDevice;

// What the context is made from: the player settings' values, or the defaults when there are none.
struct PlatformGfxDeviceSettings
{
    int targetGlesGraphics; // 1: OpenGL ES 2.0, 0: OpenGL ES 1.1
    bool use32BitDisplayBuffer;
    int width; // the layer's size in pixels
    int height;
    int targetResolution = 0; // the rendering size rule (ComputeTargetResolution); 0 the layer's size
    // Draw into an X window of the layer's size (X11Window.h) titled so; headless otherwise.
    bool window = false;
    std::string title = std::string();
};

// The settings CreatePlatformGfxDevice uses: the version, colour-depth and rendering-size settings of the
// player settings (ES 2.0, 32-bit and the layer's size without them), and the layer of the device
// profile's screen: its bounds in points, each rounded, times its scale. A window when the player asked for
// one (IsPlatformWindowRequested), titled with the product name.
PlatformGfxDeviceSettings GetPlatformGfxDeviceSettings();

// Makes the context and the main surface at the layer's size with the rendering size the setting gives,
// makes it current, sets the viewport to the rendering size, gives the screen manager (its native and
// current size) and the render manager the rendering size, and answers the device for the context's API:
// the OpenGL ES 2.0 device or the OpenGL ES 1.1 device. With a window asked for, the
// window is opened first and the surface goes on it; a display that cannot be opened is logged as a warning
// and the surface is headless. Null, with nothing left behind (window included), when no context can be
// made.
GfxDevice* CreatePlatformGfxDevice();
GfxDevice* CreatePlatformGfxDevice(const PlatformGfxDeviceSettings& settings);

// Installs CreatePlatformGfxDevice for InitializeGraphicsDevice, and the capability record's sRGB answer
// for the player settings' colour space.
void RegisterPlatformGfxDevice();
