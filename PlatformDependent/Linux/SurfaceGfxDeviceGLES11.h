#pragma once
// The least OpenGL ES 1.1 device over the main surface, the player's device until a full one exists: the
// headless device's state keeping, with colour, depth and stencil clears done by GL (under the scissor
// when it is on), read-back with glReadPixels from the bound framebuffer, and presentation through
// PlatformPresentFrame. It draws nothing else. Main thread, the ES 1.1 context current.

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

class SurfaceGfxDeviceGLES11 : public HeadlessGfxDevice
{
public:
    SurfaceGfxDeviceGLES11(int width, int height);

    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void PresentFrame() override;
    void FinishRendering() override;
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) override;
};
