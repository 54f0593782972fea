#pragma once
// What render textures, their pool and grab passes ask of the cameras above them: the size of what is
// being drawn and the window's viewport. The camera layer fills the hooks when its render manager class
// registers (InstallRenderViewHooks); before that no camera can draw, and each query answers "none".
// Main thread only.

#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

class GfxDevice;

struct RenderViewHooks
{
    // The size of the current camera's pixel rect, else of the render manager's window, rounded to whole
    // pixels; false when there is no render manager.
    bool (*targetPixelSize)(int& width, int& height);
    // The camera being drawn: its pixel rect, projection and whether it renders in HDR; false when no
    // camera draws.
    bool (*currentCamera)(Rectf& pixelRect, Matrix4x4f& projection, bool& hdr);
    // Sets the device's viewport to the render manager's window (flipped as the back buffer needs); does
    // nothing when there is no render manager.
    void (*setWindowViewport)(GfxDevice& device);
};

// Copies the hooks; the default has none.
void SetRenderViewHooks(const RenderViewHooks& hooks);
const RenderViewHooks& GetRenderViewHooks();
