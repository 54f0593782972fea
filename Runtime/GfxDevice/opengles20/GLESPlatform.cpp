/*
 * Holds one process-wide table of platform callbacks and forwards the devices' calls to it. Each
 * forwarder checks its own entry, so a partly filled table works and a missing callback gives a
 * neutral answer.
 */
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"

namespace
{
// Zero-initialized, so every callback is null until a table is set.
GLESPlatformServices gPlatform = {};
} // namespace

void SetGLESPlatformServices(const GLESPlatformServices& platform)
{
    // Replaces the whole table: an entry left null in the new one removes the earlier callback.
    gPlatform = platform;
}

const GLESPlatformServices& GetGLESPlatformServices()
{
    return gPlatform;
}

void GLESPlatformPresentFrame()
{
    if (gPlatform.presentFrame != nullptr)
        gPlatform.presentFrame();
}

bool GLESPlatformMainMsaaNeedsResolve(unsigned framebuffer)
{
    return gPlatform.mainMsaaNeedsResolve != nullptr && gPlatform.mainMsaaNeedsResolve(framebuffer);
}

bool GLESPlatformResolveMainMsaaToFramebuffer(unsigned framebuffer, unsigned colorTexture,
                                              unsigned colorRenderbuffer, unsigned depthTexture,
                                              unsigned depthRenderbuffer)
{
    // False covers both a missing callback and a callback that did not resolve.
    return gPlatform.resolveMainMsaaToFramebuffer != nullptr &&
           gPlatform.resolveMainMsaaToFramebuffer(framebuffer, colorTexture, colorRenderbuffer, depthTexture,
                                                  depthRenderbuffer);
}

GLESMainSurfaceInfo GLESPlatformMainSurface()
{
    if (gPlatform.mainSurface != nullptr)
        return gPlatform.mainSurface();
    return GLESMainSurfaceInfo{0, 0, 0, 0, false};
}
