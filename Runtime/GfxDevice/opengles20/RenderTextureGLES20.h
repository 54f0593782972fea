#pragma once
// Render surfaces of the OpenGL ES devices: the colour and depth buffers of render textures as textures
// or renderbuffers attached to the device's render-texture framebuffer. The ES 2.0 device forwards its
// surface slots to the functions below; the ES 1.1 device to their twins in opengles/RenderTextureGLES.h,
// which run the same core over the ES 1.1 table. Each API keeps its own process-wide state: the active
// colour and depth surface, the active cube face and the default framebuffer name. Main thread, with the
// context current; the device must have texture unit 0 active when it forwards here.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// One colour or depth buffer of a render texture.
struct RenderSurfaceBase
{
    TextureID textureID; // 0: no texture
    int width;
    int height;
    uint8_t colorSurface;
    uint8_t discardPending; // ES 2.0 only
    unsigned renderbuffer; // 0: none
    int format;            // render-texture format of a colour surface, depth format of a depth surface
    int dimension;         // colour surfaces: 2D or cube
    uint32_t flags;        // colour surfaces: bit value 2, a mip chain
};
typedef RenderSurfaceBase RenderSurfaceGLES;

enum
{
    kRenderSurfaceMipmapFlag = 2,
};

// The device's render-texture framebuffer, made on first use; the device owns the name.
struct RenderTargetContextGLES
{
    GfxDevice* device;
    unsigned* framebuffer;
};

RenderSurfaceHandle CreateRenderColorSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height,
                                                   TextureDimension dim, uint32_t createFlags, int format);
RenderSurfaceHandle CreateRenderDepthSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height,
                                                   int depthFormat);
// Logs and falls back to the back buffer when the surface is active; nulls the handle.
void DestroyRenderSurfaceGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle& surface);
// False, sending nothing, when colour, depth and face are the active ones.
bool SetRenderTargetsGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle color,
                            RenderSurfaceHandle depth, int mipLevel, int face);
void MarkSurfaceForDiscardGLES20(RenderSurfaceHandle surface);
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES20();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES20();
void GrabIntoRenderTextureGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle color,
                                 RenderSurfaceHandle depth, int x, int y, int width, int height);
// The active colour surface's render-texture format, else the back buffer's.
int GetActiveSurfaceFormatGLES20();
// True unless the active colour surface has a depth format.
bool ActiveSurfaceTakesColorGLES20();
// Forgets the active surfaces and the default framebuffer name (a new context).
void ResetRenderTargetStateGLES20();

// The back buffer's render-texture format from its channel bits: 5 (4444), 6 (5551), 4 (565), else 0.
int BackBufferFormatFromBits(int red, int green, int blue, int alpha);

namespace TexturesGLES
{
struct Calls;
struct RenderTargetState
{
    RenderSurfaceGLES* activeColor = nullptr;
    RenderSurfaceGLES* activeDepth = nullptr;
    int activeFace = -1;
    int defaultFramebuffer = -1;
};
RenderSurfaceHandle CreateRenderColorSurface(const Calls& gl, GfxDevice& device, TextureID texture, int width,
                                             int height, TextureDimension dim, uint32_t createFlags, int format);
RenderSurfaceHandle CreateRenderDepthSurface(const Calls& gl, GfxDevice& device, TextureID texture, int width,
                                             int height, int depthFormat);
void DestroyRenderSurface(const Calls& gl, RenderTargetState& state, const RenderTargetContextGLES& context,
                          RenderSurfaceHandle& surface);
bool SetRenderTargets(const Calls& gl, RenderTargetState& state, const RenderTargetContextGLES& context,
                      RenderSurfaceHandle color, RenderSurfaceHandle depth, int face);
int GetActiveSurfaceFormat(const Calls& gl, const RenderTargetState& state);
} // namespace TexturesGLES
