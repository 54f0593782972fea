#pragma once
// The OpenGL ES drawing context and main surface of the Linux player, made through EGL on a surfaceless
// display: a pbuffer of the screen size stands for the screen, so its default framebuffer (name 0) is the
// main framebuffer. One context and surface per process; main thread only, with the context current.
//
// CreatePlatformGfxDevice (PlatformGfxDevice.h) builds on this; the graphics devices call
// PlatformPresentFrame and the multisample answers below.

#include <EGL/egl.h>

struct GfxDeviceStats;

enum
{
    kGlesApiNone = 0,
    kGlesApi11 = 1,
    kGlesApi20 = 2,
};

struct GlesSurface
{
    EGLDisplay display;
    EGLConfig config;
    EGLContext context;
    EGLSurface surface;
    int api;
    int width;
    int height;
    // GL_RGBA8_OES with 32-bit colour, else GL_RGB565; depth GL_DEPTH_COMPONENT16.
    unsigned colorFormat;
    unsigned depthFormat;
    // 0: no multisampling (a pbuffer has none here).
    int samples;
    bool use32BitColor;
};

// Api 2 (OpenGL ES 2.0) is allowed only when the OpenGL ES version setting is 1, api 1 only when it is 0.
bool IsGlesApiAllowed(int api, int targetGlesGraphics);

// Makes the context of exactly that api (no other is tried) and a width x height pbuffer with RGBA8 or
// RGB565 colour and 16-bit depth, and makes them current. The display is initialised on the first call
// and kept. False, with the reason logged and nothing left behind, when any step fails or a context
// already exists.
bool CreateContextAndSurface(int api, int width, int height, bool use32BitColor);
// Releases the context and the surface (not the display); nothing when there are none.
void DestroyContextAndSurface();
// The current main surface; api kGlesApiNone when there is none.
const GlesSurface& GetMainGlesSurface();
bool HasGlesContext();

// Presents the main surface: takes the device's frame statistics, serves a pending screenshot from the
// finished frame (read from the main framebuffer at the rendering size), then swaps. Called by both
// devices' PresentFrame.
void PlatformPresentFrame();
// How many frames PlatformPresentFrame has presented since the context was made.
int GetPresentedFrameCount();
// The graphics device's statistics as they stood at the last present (zero before the first).
const GfxDeviceStats& GetPresentedFrameStats();

// The main surface is never multisampled here: both answer false and do nothing.
bool MainMsaaNeedsResolve(unsigned framebuffer);
bool ResolveMainMsaaToFramebuffer(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer,
                                  unsigned depthTexture, unsigned depthRenderbuffer);

// Reads glGetError of the current api's table and prints "OpenGLES error 0x%04X in %s:%i\n" for an error.
void CheckGLError(const char* file, int line);
