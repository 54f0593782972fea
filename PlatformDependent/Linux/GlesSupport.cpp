#include "PlatformDependent/Linux/GlesSupport.h"

#include <EGL/eglext.h>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const unsigned kColorFormatRGBA8 = 0x8058;  // GL_RGBA8_OES
const unsigned kColorFormatRGB565 = 0x8D62; // GL_RGB565
const unsigned kDepthFormat16 = 0x81A5;     // GL_DEPTH_COMPONENT16

GlesSurface gSurface = {EGL_NO_DISPLAY, nullptr, EGL_NO_CONTEXT, EGL_NO_SURFACE, kGlesApiNone, 0, 0, 0, 0, 0,
                        false};
EGLDisplay gDisplay = EGL_NO_DISPLAY;
int gPresentedFrames = 0;
GfxDeviceStats gPresentedStats = {};

void LogEglFailure(const char* step)
{
    ErrorString(FormatString("EGL: %s failed (error 0x%04X)", step, static_cast<unsigned>(eglGetError())));
}

// The surfaceless display, initialised once for the process.
EGLDisplay GetDisplay()
{
    if (gDisplay != EGL_NO_DISPLAY)
        return gDisplay;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        LogEglFailure("getting the surfaceless display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        LogEglFailure("initialising the display");
        return EGL_NO_DISPLAY;
    }
    gDisplay = display;
    return gDisplay;
}

// The config with exactly the asked colour sizes and the smallest depth of at least 16 bits: EGL sorts
// deeper colour first, so a 5-6-5 request would otherwise get 8-8-8-8.
bool ChooseConfig(EGLDisplay display, int api, bool use32BitColor, EGLConfig& chosen)
{
    const EGLint renderable = api == kGlesApi20 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    const EGLint red = use32BitColor ? 8 : 5;
    const EGLint green = use32BitColor ? 8 : 6;
    const EGLint blue = use32BitColor ? 8 : 5;
    const EGLint alpha = use32BitColor ? 8 : 0;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 renderable,
                                 EGL_RED_SIZE,
                                 red,
                                 EGL_GREEN_SIZE,
                                 green,
                                 EGL_BLUE_SIZE,
                                 blue,
                                 EGL_ALPHA_SIZE,
                                 alpha,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count <= 0)
        return false;
    int bestDepth = 0;
    for (int i = 0; i < count; ++i)
    {
        EGLint r = 0, g = 0, b = 0, a = 0, depth = 0, samples = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(display, configs[i], EGL_SAMPLES, &samples);
        if (r != red || g != green || b != blue || a != alpha || samples > 1 || depth < 16)
            continue;
        if (bestDepth == 0 || depth < bestDepth)
        {
            bestDepth = depth;
            chosen = configs[i];
        }
    }
    return bestDepth != 0;
}

void ReleaseEgl(EGLDisplay display, EGLContext context, EGLSurface surface)
{
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglReleaseThread();
}

unsigned GetErrorOfCurrentApi()
{
    if (gSurface.api == kGlesApi20 && gGL.glGetError != nullptr)
        return gGL.glGetError();
    if (gSurface.api == kGlesApi11 && gGLES.glGetError != nullptr)
        return gGLES.glGetError();
    return 0;
}

int GetBoundFramebuffer()
{
    GLint bound = 0;
    if (gSurface.api == kGlesApi20)
        gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    else if (gGLES.glBindFramebufferOES != nullptr)
        gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    return bound;
}

void BindFramebuffer(int framebuffer)
{
    if (gSurface.api == kGlesApi20)
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    else if (gGLES.glBindFramebufferOES != nullptr)
        gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(framebuffer));
}
} // namespace

bool IsGlesApiAllowed(int api, int targetGlesGraphics)
{
    if (api == kGlesApi20)
        return targetGlesGraphics == 1;
    if (api == kGlesApi11)
        return targetGlesGraphics == 0;
    return false;
}

bool CreateContextAndSurface(int api, int width, int height, bool use32BitColor)
{
    if (api != kGlesApi20 && api != kGlesApi11)
    {
        ErrorString(FormatString("EGL: no OpenGL ES api %d", api));
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("EGL: no surface of %d x %d pixels", width, height));
        return false;
    }
    if (gSurface.context != EGL_NO_CONTEXT)
    {
        ErrorString("EGL: a drawing context already exists");
        return false;
    }
    EGLDisplay display = GetDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        LogEglFailure("binding the OpenGL ES api");
        return false;
    }
    EGLConfig config = nullptr;
    if (!ChooseConfig(display, api, use32BitColor, config))
    {
        ErrorString(FormatString("EGL: no %s config with 16-bit depth for OpenGL ES %s",
                                 use32BitColor ? "RGBA8" : "RGB565", api == kGlesApi20 ? "2.0" : "1.1"));
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api == kGlesApi20 ? 2 : 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        LogEglFailure("creating the OpenGL ES context");
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        ConsolePrintf("FAILED allocating render buffer storage from gles context\n");
        LogEglFailure("creating the pbuffer");
        ReleaseEgl(display, context, EGL_NO_SURFACE);
        return false;
    }
    if (!eglMakeCurrent(display, surface, surface, context))
    {
        LogEglFailure("making the context current");
        ReleaseEgl(display, context, surface);
        return false;
    }
    const bool loaded = api == kGlesApi20 ? LoadGLES2Functions() : LoadGLES11Functions();
    if (!loaded)
    {
        ReleaseEgl(display, context, surface);
        return false;
    }
    gSurface.display = display;
    gSurface.config = config;
    gSurface.context = context;
    gSurface.surface = surface;
    gSurface.api = api;
    gSurface.width = width;
    gSurface.height = height;
    gSurface.colorFormat = use32BitColor ? kColorFormatRGBA8 : kColorFormatRGB565;
    gSurface.depthFormat = kDepthFormat16;
    gSurface.samples = 0;
    gSurface.use32BitColor = use32BitColor;
    gPresentedFrames = 0;
    return true;
}

void DestroyContextAndSurface()
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    ReleaseEgl(gSurface.display, gSurface.context, gSurface.surface);
    gSurface = GlesSurface{
        EGL_NO_DISPLAY, nullptr, EGL_NO_CONTEXT, EGL_NO_SURFACE, kGlesApiNone, 0, 0, 0, 0, 0, false};
}

const GlesSurface& GetMainGlesSurface()
{
    return gSurface;
}

bool HasGlesContext()
{
    return gSurface.context != EGL_NO_CONTEXT;
}

void PlatformPresentFrame()
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    if (GfxDevice* device = GetGraphicsDevice())
        gPresentedStats = device->GetFrameStats();
    // The pending screenshot reads the finished frame from the main framebuffer, before the swap.
    if (IsScreenshotPending())
    {
        const int previous = GetBoundFramebuffer();
        BindFramebuffer(0);
        CaptureScreenshotNow();
        BindFramebuffer(previous);
        CheckGLError(__FILE__, __LINE__);
    }
    if (!eglSwapBuffers(gSurface.display, gSurface.surface))
    {
        ConsolePrintf("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);
        return;
    }
    ++gPresentedFrames;
}

int GetPresentedFrameCount()
{
    return gPresentedFrames;
}

const GfxDeviceStats& GetPresentedFrameStats()
{
    return gPresentedStats;
}

bool MainMsaaNeedsResolve(unsigned)
{
    return false;
}

bool ResolveMainMsaaToFramebuffer(unsigned, unsigned, unsigned, unsigned, unsigned)
{
    return false;
}

void CheckGLError(const char* file, int line)
{
    const unsigned error = GetErrorOfCurrentApi();
    if (error != 0)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}
