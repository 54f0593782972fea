/*
 * Adds real GL work to the headless device: clears, finishing, pixel read-back and presentation.
 * Clear runs the base version first, then gathers the requested buffers into one mask and issues a
 * single glClear.
 */
#include "PlatformDependent/Linux/SurfaceGfxDeviceGLES11.h"

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"

SurfaceGfxDeviceGLES11::SurfaceGfxDeviceGLES11(int width, int height) : HeadlessGfxDevice(width, height) {}

void SurfaceGfxDeviceGLES11::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    HeadlessGfxDevice::Clear(clearFlags, color, depth, stencil);
    GLbitfield mask = 0;
    // A null colour leaves the colour buffer alone even when its flag is set.
    if ((clearFlags & kGfxClearColor) != 0 && color != nullptr)
    {
        gGLES.glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        gGLES.glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        gGLES.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // glClear honours the scissor, so GL's scissor state must match the device's before the clear
    // below.
    if (IsScissorEnabled())
    {
        int rect[4] = {};
        GetScissorRect(rect);
        gGLES.glEnable(GL_SCISSOR_TEST);
        gGLES.glScissor(rect[0], rect[1], rect[2], rect[3]);
    }
    else
        gGLES.glDisable(GL_SCISSOR_TEST);
    if (mask != 0)
        gGLES.glClear(mask);
}

void SurfaceGfxDeviceGLES11::PresentFrame()
{
    PlatformPresentFrame();
}

void SurfaceGfxDeviceGLES11::FinishRendering()
{
    gGLES.glFinish();
}

bool SurfaceGfxDeviceGLES11::ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    // Arguments GL could not serve go to the base class, whose answer is returned.
    if (rgba == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return HeadlessGfxDevice::ReadbackPixels(x, y, width, height, rgba);
    // RGBA bytes make each row a multiple of four, so GL's default pack alignment adds no padding.
    gGLES.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}
