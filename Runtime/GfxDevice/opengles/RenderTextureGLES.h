#pragma once
// The ES 1.1 device's render surfaces: the shared code of RenderTextureGLES20.h over the ES 1.1 table and
// its own process-wide state. Depth formats get a colour surface without storage; depth surfaces are
// always renderbuffers (the device has no depth textures); no discarding and no cube faces. Main thread,
// context current, unit 0 active.

#include <cstdint>

#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"

RenderSurfaceHandle CreateRenderColorSurfaceGLES(GfxDevice& device, TextureID texture, int width, int height,
                                                 TextureDimension dim, uint32_t createFlags, int format);
RenderSurfaceHandle CreateRenderDepthSurfaceGLES(GfxDevice& device, TextureID texture, int width, int height,
                                                 int depthFormat);
void DestroyRenderSurfaceGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle& surface);
bool SetRenderTargetsGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                          int mipLevel, int face);
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES();
void GrabIntoRenderTextureGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle color,
                               RenderSurfaceHandle depth, int x, int y, int width, int height);
int GetActiveSurfaceFormatGLES();
bool ActiveSurfaceTakesColorGLES();
void ResetRenderTargetStateGLES();
