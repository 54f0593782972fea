#pragma once
// The OpenGL ES drawing context and main surface of the Linux player, made through EGL. The layer's colour
// storage is a renderbuffer in a framebuffer of our own (the system framebuffer, never 0), so the roles
// of the framebuffers are those of a device: the main framebuffer the devices bind for on-screen
// rendering is the multisample framebuffer when there is one, else the lower-resolution target's when
// there is one, else the system framebuffer. Headless the context sits on a surfaceless display; a present
// finishes the frame and hands the layer to the read-back hook. In a window (X11Window.h) the context sits
// on the X display with the window as its surface; a present copies the layer onto the window and swaps,
// without waiting for the screen's refresh (the display link paces the frames). One context per process; main thread
// only; every entry that issues GL calls makes our context current first and restores the other after.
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
    // The layer's size in pixels (systemWidth, systemHeight).
    int width;
    int height;
    // GL_RGBA8_OES with 32-bit colour, else GL_RGB565; depth GL_DEPTH_COMPONENT16.
    unsigned colorFormat;
    unsigned depthFormat;
    // 0 or 1: no multisampling.
    int samples;
    bool use32BitColor;
    unsigned systemFramebuffer;
    unsigned systemColorRenderbuffer;
    unsigned targetFramebuffer; // 0 when rendering at the layer's size
    unsigned targetTexture;
    unsigned msaaFramebuffer; // 0 when none
    unsigned msaaColorRenderbuffer;
    unsigned depthRenderbuffer;
    unsigned targetWidth; // the rendering size in pixels
    unsigned targetHeight;
    bool onWindow; // surface is the window's: presents copy the layer there (until its display goes)
    unsigned windowTexture; // the layer's copy drawn onto the window; 0 until the first present
};

// The X window a surface goes on: the Display* of its connection, the Window and its visual id.
struct GlesWindowTarget
{
    void* display;
    unsigned long window;
    unsigned long visualID;
};

// Api 2 (OpenGL ES 2.0) is allowed only when the OpenGL ES version setting is 1, api 1 only when it is 0.
bool IsGlesApiAllowed(int api, int targetGlesGraphics);

// The rendering size for a layer of systemWidth x systemHeight pixels by the targetResolution setting and
// the device generation: 3 and 4 scale the layer (per axis, truncated), 5 to 7 are fixed sizes, anything
// else keeps the layer's size.
void ComputeTargetResolution(int targetResolution, int deviceGeneration, unsigned systemWidth,
                             unsigned systemHeight, unsigned& targetWidth, unsigned& targetHeight);

// Makes the context of exactly that api (no other is tried) and the layer's buffers: width x height pixels
// of RGBA8 or RGB565 colour, a 16-bit depth renderbuffer, and a lower-resolution target when the rendering
// size (0 x 0: the layer's size) differs; makes them current and binds the main framebuffer. With a window
// the context's surface is that window (swap interval 0), else headless. False, with the reason logged and
// nothing left behind, when any step fails or a context already exists.
bool CreateContextAndSurface(int api, int width, int height, bool use32BitColor, unsigned targetWidth = 0,
                             unsigned targetHeight = 0, const GlesWindowTarget* window = nullptr);
// Releases the buffers, the context and the surface; the displays (headless, and the window's X
// connection's) stay for the process. Nothing when there are none.
void DestroyContextAndSurface();
// The current main surface; api kGlesApiNone when there is none.
const GlesSurface& GetMainGlesSurface();
bool HasGlesContext();

// The framebuffer the devices bind for on-screen rendering; -1 while there is no surface.
int GetMainFramebuffer();

// Sets the extension flags from the context: discard from "GL_EXT_discard_framebuffer", multisampling
// from "GL_APPLE_framebuffer_multisample". Both false until called (the run loop's preparation calls it).
void QueryGlesExtensions();
bool HasDiscardFramebuffer();
bool HasMultisample();
// Until the player started the sample count is 0.
void SetGlesPlayerStarted(bool started);
// The quality level's anti-aliasing through MsaaSampleCountFor once the player started; 0 before.
int GetMsaaSampleCount();
// An anti-aliasing level as a sample count: negative gives 0, above 4 gives 4.
int MsaaSampleCountFor(int antiAliasing);

// The flag that the player is paused (the application's own); nothing is presented while it is set.
void SetGlesPlayerPausedFlag(const bool* paused);
// Rebuilds the surface at the screen manager's current size (the targetResolution setting again without
// one); when frame is given it runs once as the recreation frame: rendered but not presented.
void RecreateSurface(int targetResolution, void (*frame)());
bool IsInSurfaceRecreateFrame();
// The layer's new size in pixels (the view was laid out at another size); the next RecreateSurface makes
// the buffers at it. False (nothing changed) without a surface or for a size no surface can have.
bool ResizeGlesLayer(int width, int height);
// A turned view: the layer takes its new pixel size and, with a desktop window, the window takes it too and
// pointer positions are read against it. False when the layer could not be resized.
bool ResizePlatformLayer(int width, int height);

// After the layer is handed on, a changed use32BitDisplayBuffer setting rebuilds every buffer in the new
// colour depth. Presents the main surface: takes the device's frame statistics, resolves multisampling, serves a pending
// screenshot at the rendering size, draws the lower-resolution target onto the layer, discards what is
// not needed, then hands the layer on and adapts the buffers to a changed screen size or sample count.
// Called by both devices' PresentFrame.
void PlatformPresentFrame();
// How many frames PlatformPresentFrame has presented since the context was made.
int GetPresentedFrameCount();
// The graphics device's statistics as they stood at the last present (zero before the first).
const GfxDeviceStats& GetPresentedFrameStats();

// Called at every present with the system framebuffer bound and the frame finished (before the copy to a
// window); userData as installed. Null removes it.
typedef void (*PresentReadbackHook)(const GlesSurface& surface, void* userData);
void SetPresentReadbackHook(PresentReadbackHook hook, void* userData);
// Asked before each present into the window: false (the window's display went away) stops the copies to
// the window for good; the layer still renders and is read back as headless. Null: always drawn there.
typedef bool (*WindowPresentCheck)();
void SetWindowPresentCheck(WindowPresentCheck check);

// Tests: the next count presents are refused as a context can refuse them.
void InjectPresentRefusals(int count);
// Reads width x height RGBA pixels of the layer (the system framebuffer) at (x, y), rows bottom-up; false
// when there is no surface or the rectangle leaves the layer.
bool ReadLayerPixels(int x, int y, int width, int height, void* rgba);

bool MainMsaaNeedsResolve(unsigned framebuffer);
bool ResolveMainMsaaToFramebuffer(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer,
                                  unsigned depthTexture, unsigned depthRenderbuffer);

// Reads glGetError of the current api's table and prints "OpenGLES error 0x%04X in %s:%i\n" for an error.
void CheckGLError(const char* file, int line);
// Tests: the next CheckGLError reports this error as if GL had raised it.
void InjectGLError(unsigned error);
