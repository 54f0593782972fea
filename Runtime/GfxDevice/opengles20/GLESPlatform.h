#pragma once
// What the OpenGL ES devices ask of the platform layer that made their drawing context: the main surface's
// size and colour depth, presenting a frame, and resolving a multisampled main surface into a target. The
// platform fills the services when it creates a context (CreateContextAndSurface in
// PlatformDependent/Linux/GlesSupport.cpp); until then the main surface reads as none (0 x 0, 16-bit,
// single-sampled), presenting does nothing and nothing needs a resolve. Main thread only.

struct GLESMainSurfaceInfo
{
    // The layer's size in pixels.
    int width;
    int height;
    // The rendering size in pixels; 0 when rendering at the layer's size.
    unsigned targetWidth;
    unsigned targetHeight;
    bool use32BitColor;
};

struct GLESPlatformServices
{
    void (*presentFrame)();
    // True when the framebuffer is not the main surface's own while it is multisampled.
    bool (*mainMsaaNeedsResolve)(unsigned framebuffer);
    // Resolves the multisampled main surface into the framebuffer's attachments; false when none is needed.
    bool (*resolveMainMsaaToFramebuffer)(unsigned framebuffer, unsigned colorTexture,
                                         unsigned colorRenderbuffer, unsigned depthTexture,
                                         unsigned depthRenderbuffer);
    GLESMainSurfaceInfo (*mainSurface)();
};

// Copies the services; the default has none.
void SetGLESPlatformServices(const GLESPlatformServices& platform);
const GLESPlatformServices& GetGLESPlatformServices();

// The calls the devices make, answering as above when no platform filled them.
void GLESPlatformPresentFrame();
bool GLESPlatformMainMsaaNeedsResolve(unsigned framebuffer);
bool GLESPlatformResolveMainMsaaToFramebuffer(unsigned framebuffer, unsigned colorTexture,
                                              unsigned colorRenderbuffer, unsigned depthTexture,
                                              unsigned depthRenderbuffer);
GLESMainSurfaceInfo GLESPlatformMainSurface();
