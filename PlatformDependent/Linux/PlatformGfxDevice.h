#pragma once
// The platform's side of graphics start-up: makes the drawing context for the one API the OpenGL ES
// version setting names and the device for it. InitializeGraphicsDevice reaches it through the function
// RegisterPlatformGfxDevice installs. Main thread only.

class GfxDevice;

// What the context is made from: the player settings' values, or the defaults when there are none.
struct PlatformGfxDeviceSettings
{
    int targetGlesGraphics; // 1: OpenGL ES 2.0, 0: OpenGL ES 1.1
    bool use32BitDisplayBuffer;
    int width;
    int height;
};

// The settings CreatePlatformGfxDevice uses: the version and colour-depth settings of the player settings
// (ES 2.0 and 32-bit without them), and the screen manager's size (the player settings' default screen
// size without one, 640 x 480 when that is not a size either).
PlatformGfxDeviceSettings GetPlatformGfxDeviceSettings();

// Makes the context and the main surface, makes it current, sets the viewport to the surface size, gives
// the screen manager and the render manager the surface size, and answers the device for the context's
// API. Null, with nothing left behind, when no context can be made or no device exists for the API (the
// OpenGL ES 1.1 device is not there yet).
GfxDevice* CreatePlatformGfxDevice();
GfxDevice* CreatePlatformGfxDevice(const PlatformGfxDeviceSettings& settings);

// Installs CreatePlatformGfxDevice for InitializeGraphicsDevice, and the capability record's sRGB answer
// for the player settings' colour space.
void RegisterPlatformGfxDevice();
