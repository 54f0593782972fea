/*
 * Keeps the player's one OpenGL ES context and the layer it presents: a renderbuffer standing for
 * the screen, with an optional texture target of another size and an optional multisampled
 * framebuffer in front of it. CreateContextAndSurface builds them, the frame is drawn into
 * gMainFramebuffer, and PlatformPresentFrame resolves, scales and hands on the layer, then applies
 * changed settings. The state is in gSurface and the globals beside it, and GL calls go through
 * the ES 2.0 or ES 1.1 table by gSurface.api. QueryGlesExtensions must follow the creation of a
 * context, as multisampling and discards stay off until then.
 */
#include "PlatformDependent/Linux/GlesSupport.h"

#include <EGL/eglext.h>
#include <vector>

#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/LowerResBlit.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/WindowBlit.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const unsigned kColorFormatRGBA8 = 0x8058;  // GL_RGBA8_OES
const unsigned kColorFormatRGB565 = 0x8D62; // GL_RGB565
const unsigned kDepthFormat16 = 0x81A5;     // GL_DEPTH_COMPONENT16
// The framebuffer enums are the same numbers in ES 2.0 and in the ES 1.1 extension.
const GLenum kFramebuffer = 0x8D40;
const GLenum kRenderbuffer = 0x8D41;
const GLenum kColorAttachment0 = 0x8CE0;
const GLenum kDepthAttachment = 0x8D00;
const GLenum kStencilAttachment = 0x8D20;
const GLenum kFramebufferBinding = 0x8CA6;
const GLenum kRenderbufferBinding = 0x8CA7;
const GLenum kReadFramebufferApple = 0x8CA8;
const GLenum kDrawFramebufferApple = 0x8CA9;

// The state with nothing created. Assigning it to gSurface is how a context is forgotten, so a
// field added to GlesSurface needs its empty value here, at the matching position.
const GlesSurface kNoSurface = {EGL_NO_DISPLAY, nullptr, EGL_NO_CONTEXT, EGL_NO_SURFACE, kGlesApiNone, 0, 0, 0, 0, 0,
                                false, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0};

// The one main surface. Its context field tells whether anything exists: the public functions test
// it against EGL_NO_CONTEXT before they touch GL.
GlesSurface gSurface = kNoSurface;
EGLDisplay gDisplay = EGL_NO_DISPLAY;
// The display of the window's X connection, initialised once for the process as the connection is kept
// (terminating it would unload the driver, which leaks what it made).
EGLDisplay gWindowDisplay = EGL_NO_DISPLAY;
// The X connection gWindowDisplay was made for; a different one makes GetWindowDisplay ask EGL
// again.
void* gWindowNativeDisplay = nullptr;
// The framebuffer a frame is drawn into: the multisampled one if there is one, else the texture
// target, else the layer's own. It is -1 while no buffers exist.
int gMainFramebuffer = -1;
int gPresentedFrames = 0;
GfxDeviceStats gPresentedStats = {};
bool gHasDiscardFramebuffer = false;
bool gHasMultisample = false;
bool gPlayerStarted = false;
bool gInSurfaceRecreateFrame = false;
// Not owned. It is read at each present, so the bool must outlive its use here or be replaced with
// null first.
const bool* gPlayerPausedFlag = nullptr;
PresentReadbackHook gReadbackHook = nullptr;
void* gReadbackUserData = nullptr;
// Presents still to be refused on purpose; PresentLayer counts it down by one for each.
int gInjectedRefusals = 0;
WindowPresentCheck gWindowPresentCheck = nullptr;
// The size the window texture was made at.
int gWindowTextureWidth = 0;
int gWindowTextureHeight = 0;
unsigned gInjectedError = 0;

void LogEglFailure(const char* step)
{
    ErrorString(FormatString("EGL: %s failed (error 0x%04X)", step, static_cast<unsigned>(eglGetError())));
}

// With no api set this is false, and the wrappers below would then go to the ES 1.1 table. They
// are meant for use while gSurface describes a live, current context.
bool IsES2()
{
    return gSurface.api == kGlesApi20;
}

// The framebuffer calls of the current api: ES 2.0 core, or the ES 1.1 extension entries.
void GenFramebuffer(GLuint* name)
{
    IsES2() ? gGL.glGenFramebuffers(1, name) : gGLES.glGenFramebuffersOES(1, name);
}
void BindFramebuffer(GLenum target, GLuint name)
{
    IsES2() ? gGL.glBindFramebuffer(target, name) : gGLES.glBindFramebufferOES(target, name);
}
// Zeroes the caller's name after deleting it, and does nothing for 0. That makes the teardown
// functions repeatable: a second call finds zeros and sends nothing to GL.
void DeleteFramebuffer(unsigned& name)
{
    if (name == 0)
        return;
    GLuint id = name;
    IsES2() ? gGL.glDeleteFramebuffers(1, &id) : gGLES.glDeleteFramebuffersOES(1, &id);
    name = 0;
}
void GenRenderbuffer(GLuint* name)
{
    IsES2() ? gGL.glGenRenderbuffers(1, name) : gGLES.glGenRenderbuffersOES(1, name);
}
void BindRenderbuffer(GLuint name)
{
    IsES2() ? gGL.glBindRenderbuffer(kRenderbuffer, name) : gGLES.glBindRenderbufferOES(kRenderbuffer, name);
}
void DeleteRenderbuffer(unsigned& name)
{
    if (name == 0)
        return;
    GLuint id = name;
    IsES2() ? gGL.glDeleteRenderbuffers(1, &id) : gGLES.glDeleteRenderbuffersOES(1, &id);
    name = 0;
}
// Gives storage to the renderbuffer that is bound, so BindRenderbuffer has to come first.
void RenderbufferStorage(GLenum format, GLsizei width, GLsizei height)
{
    IsES2() ? gGL.glRenderbufferStorage(kRenderbuffer, format, width, height)
            : gGLES.glRenderbufferStorageOES(kRenderbuffer, format, width, height);
}
// Attaches to whichever framebuffer is bound to kFramebuffer at the time; a wrong binding would
// change another framebuffer without an error.
void AttachRenderbuffer(GLenum attachment, GLuint name)
{
    IsES2() ? gGL.glFramebufferRenderbuffer(kFramebuffer, attachment, kRenderbuffer, name)
            : gGLES.glFramebufferRenderbufferOES(kFramebuffer, attachment, kRenderbuffer, name);
}
void AttachTexture(GLuint texture)
{
    IsES2() ? gGL.glFramebufferTexture2D(kFramebuffer, kColorAttachment0, GL_TEXTURE_2D, texture, 0)
            : gGLES.glFramebufferTexture2DOES(kFramebuffer, kColorAttachment0, GL_TEXTURE_2D, texture, 0);
}
GLint GetInteger(GLenum name)
{
    GLint value = 0;
    IsES2() ? gGL.glGetIntegerv(name, &value) : gGLES.glGetIntegerv(name, &value);
    return value;
}
// Discarding is only a hint that the contents are no longer needed, so a table without the entry
// may skip it and the picture stays the same.
void DiscardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    if (IsES2() && gGL.glDiscardFramebufferEXT != nullptr)
        gGL.glDiscardFramebufferEXT(target, count, attachments);
    else if (!IsES2() && gGLES.glDiscardFramebufferEXT != nullptr)
        gGLES.glDiscardFramebufferEXT(target, count, attachments);
}
void SetMainFramebuffer(unsigned framebuffer)
{
    gMainFramebuffer = static_cast<int>(framebuffer);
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
    // gDisplay is set after eglInitialize succeeds, not before, so a failed attempt is tried again
    // on the next call instead of returning a display that does not work.
    if (!eglInitialize(display, &major, &minor))
    {
        LogEglFailure("initialising the display");
        return EGL_NO_DISPLAY;
    }
    gDisplay = display;
    return gDisplay;
}

// Caches one display together with the X connection it belongs to. Calls with the same connection
// get it back; another connection replaces the cached pair, and the earlier display is not
// terminated.
EGLDisplay GetWindowDisplay(void* nativeDisplay)
{
    if (gWindowDisplay != EGL_NO_DISPLAY && gWindowNativeDisplay == nativeDisplay)
        return gWindowDisplay;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        LogEglFailure("getting the X11 display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        LogEglFailure("initialising the X11 display");
        return EGL_NO_DISPLAY;
    }
    gWindowDisplay = display;
    gWindowNativeDisplay = nativeDisplay;
    return display;
}

// A window's config must draw to the window's visual; its colour sizes do not matter, as the layer is
// storage of its own that a present copies over. Without multisampling, the smallest depth first.
bool ChooseWindowConfig(EGLDisplay display, int api, unsigned long visualID, EGLConfig& chosen)
{
    const EGLint renderable = api == kGlesApi20 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
    EGLint count = 0;
    // The first call asks for the count alone, the second fills an array of that size. The second
    // also writes count, which then bounds the loop.
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count <= 0)
        return false;
    // A separate flag is needed because a depth of 0 is a valid choice here: the window's own
    // depth buffer is not used for drawing the scene. Of configs with depths 24, 0 and 16 on the
    // visual, the one with 0 is chosen.
    bool found = false;
    EGLint bestDepth = 0;
    for (int i = 0; i < count; ++i)
    {
        EGLint visual = 0, depth = 0, samples = 0;
        eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &visual);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(display, configs[i], EGL_SAMPLES, &samples);
        // EGL's own attribute matching is not asked for the visual, so it is compared here.
        // Multisampled configs are left out, as samples come from the framebuffers made in
        // CreateOffscreenBuffers.
        if (static_cast<unsigned long>(visual) != visualID || samples > 1)
            continue;
        if (!found || depth < bestDepth)
        {
            found = true;
            bestDepth = depth;
            chosen = configs[i];
        }
    }
    return found;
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
    // Here 0 can mean that nothing was found, since depths below 16 are filtered out before the
    // comparison. Of matching configs with depths 24, 16 and 32, the one with 16 wins.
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
        // EGL treats the requested sizes as minimums, so the exact sizes have to be checked again.
        // A request for 5-6-5 with no alpha also returns 8-8-8-8 configs, and those are dropped
        // here.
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

// Unbinds before destroying, because EGL puts off the destruction of a context or surface that is
// still current. Either handle may be the empty one, which lets the failure paths of
// CreateContextAndSurface call it at any stage. The display stays initialised.
void ReleaseEgl(EGLDisplay display, EGLContext context, EGLSurface surface)
{
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglReleaseThread();
}

// Returns 0, the same as no error, when no api is set or its table is not loaded, so CheckGLError
// can be called without a context. GL hands out and clears a recorded error on each call, so one
// call need not empty them.
unsigned GetErrorOfCurrentApi()
{
    if (gSurface.api == kGlesApi20 && gGL.glGetError != nullptr)
        return gGL.glGetError();
    if (gSurface.api == kGlesApi11 && gGLES.glGetError != nullptr)
        return gGLES.glGetError();
    return 0;
}

// Makes our context current for the scope when another one is, and restores that one after.
class ContextScope
{
public:
    // Nothing is saved or switched when our context is already current, which makes nested scopes
    // cheap. If the switch fails, m_Switched stays false and the destructor leaves the bindings as
    // they are.
    ContextScope()
    {
        m_Previous = eglGetCurrentContext();
        if (m_Previous != gSurface.context)
        {
            m_PreviousDraw = eglGetCurrentSurface(EGL_DRAW);
            m_PreviousRead = eglGetCurrentSurface(EGL_READ);
            m_PreviousDisplay = eglGetCurrentDisplay();
            m_Switched = eglMakeCurrent(gSurface.display, gSurface.surface, gSurface.surface, gSurface.context);
        }
    }
    ~ContextScope()
    {
        if (!m_Switched)
            return;
        // With no context current before, there is no previous display to name, so ours is used to
        // unbind. This reads gSurface, so a scope has to end before gSurface is cleared.
        if (m_Previous == EGL_NO_CONTEXT)
            eglMakeCurrent(gSurface.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else
            eglMakeCurrent(m_PreviousDisplay, m_PreviousDraw, m_PreviousRead, m_Previous);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    EGLContext m_Previous = EGL_NO_CONTEXT;
    EGLSurface m_PreviousDraw = EGL_NO_SURFACE;
    EGLSurface m_PreviousRead = EGL_NO_SURFACE;
    EGLDisplay m_PreviousDisplay = EGL_NO_DISPLAY;
    bool m_Switched = false;
};

// The devices bind engine texture ids as GL names, and GL hands out the name after the highest one in use:
// once engine textures exist, such a name is the very id the counter gives the next engine texture. With a
// device the name comes from that counter; before it, GL's first names lie below the counter's start.
GLuint NewSurfaceTextureName()
{
    if (GfxDevice* device = GetGraphicsDevice())
        return static_cast<GLuint>(device->CreateTextureID());
    // No device exists yet, so GL picks the name itself.
    GLuint name = 0;
    IsES2() ? gGL.glGenTextures(1, &name) : gGLES.glGenTextures(1, &name);
    return name;
}

// Removes what lies in front of the layer: depth, texture target and multisampled buffers. The
// layer's own renderbuffer and framebuffer are kept, so a changed rendering size or sample count
// can be applied without making them again.
void DestroyOffscreenBuffers(GlesSurface& surface)
{
    DeleteRenderbuffer(surface.depthRenderbuffer);
    if (surface.targetTexture != 0)
    {
        GLuint id = surface.targetTexture;
        IsES2() ? gGL.glDeleteTextures(1, &id) : gGLES.glDeleteTextures(1, &id);
        surface.targetTexture = 0;
        // The device may still think the name bound, and a rebuilt target can get the same name back.
        if (GfxDevice* device = GetGraphicsDevice())
            device->InvalidateState();
    }
    DeleteFramebuffer(surface.targetFramebuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);
}

// Builds the drawing targets around an existing layer. For a 640 x 960 layer, a 320 x 480
// rendering size and 4 samples, the scene goes to a 320 x 480 multisampled framebuffer,
// PreparePresent resolves that into a 320 x 480 texture, and the texture is then drawn over the
// layer. With equal sizes and no samples the layer is drawn into directly.
void CreateOffscreenBuffers(GlesSurface& surface)
{
    // Starts from the layer as the main framebuffer. The texture target and then the multisampled
    // framebuffer each take over below if they are made, so the last one made is the one drawn
    // into.
    SetMainFramebuffer(surface.systemFramebuffer);
    BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
    BindRenderbuffer(surface.systemColorRenderbuffer);
    DestroyOffscreenBuffers(surface);
    BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
    BindRenderbuffer(surface.systemColorRenderbuffer);

    const GLsizei width = static_cast<GLsizei>(surface.targetWidth);
    const GLsizei height = static_cast<GLsizei>(surface.targetHeight);
    // The texture target is made when the rendering size has a different pixel count from the
    // layer; otherwise the layer itself receives the frame or the resolve.
    if (surface.targetWidth * surface.targetHeight !=
        static_cast<unsigned>(surface.width) * static_cast<unsigned>(surface.height))
    {
        GLuint texture = 0;
        // ES 2.0 wants the internal format equal to the format, so the depth of colour is chosen
        // by the type: bytes for RGBA, 5-6-5 shorts for RGB.
        const GLenum format = surface.use32BitColor ? GL_RGBA : GL_RGB;
        const GLenum type = surface.use32BitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
        if (IsES2())
        {
            texture = NewSurfaceTextureName();
            gGL.glBindTexture(GL_TEXTURE_2D, texture);
            // The target rarely has power-of-two sides. ES 2.0 samples such a texture only with
            // edge clamping and a filter without mipmaps, and the default minifying filter uses
            // mipmaps, so these settings are needed and not just a matter of looks.
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGL.glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, type, nullptr);
        }
        else
        {
            texture = NewSurfaceTextureName();
            gGLES.glBindTexture(GL_TEXTURE_2D, texture);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGLES.glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, type, nullptr);
        }
        surface.targetTexture = texture;
        GLuint framebuffer = 0;
        GenFramebuffer(&framebuffer);
        BindFramebuffer(kFramebuffer, framebuffer);
        AttachTexture(texture);
        IsES2() ? gGL.glBindTexture(GL_TEXTURE_2D, 0) : gGLES.glBindTexture(GL_TEXTURE_2D, 0);
        surface.targetFramebuffer = framebuffer;
        SetMainFramebuffer(framebuffer);
    }

    // The ES 1.1 table has no multisample entries: no multisampling there.
    const auto storageMultisample = IsES2() ? gGL.glRenderbufferStorageMultisampleAPPLE : nullptr;
    if (gHasMultisample && surface.samples > 1 && storageMultisample != nullptr)
    {
        GLuint renderbuffer = 0;
        GLuint framebuffer = 0;
        GenRenderbuffer(&renderbuffer);
        BindRenderbuffer(renderbuffer);
        GenFramebuffer(&framebuffer);
        BindFramebuffer(kFramebuffer, framebuffer);
        // Same size and format as the buffer it is resolved into, as the resolve does no scaling
        // or conversion.
        storageMultisample(kRenderbuffer, surface.samples, surface.colorFormat, width, height);
        AttachRenderbuffer(kColorAttachment0, renderbuffer);
        surface.msaaColorRenderbuffer = renderbuffer;
        surface.msaaFramebuffer = framebuffer;
        SetMainFramebuffer(framebuffer);
    }

    // Depth is attached to the main framebuffer alone, the one the scene is drawn into. The
    // framebuffers behind it receive finished colour.
    BindFramebuffer(kFramebuffer, static_cast<GLuint>(gMainFramebuffer));
    if (surface.depthFormat != 0)
    {
        GLuint depth = 0;
        GenRenderbuffer(&depth);
        BindRenderbuffer(depth);
        // Colour and depth of one framebuffer must have the same sample count or it is incomplete.
        // A non-zero msaaFramebuffer means the block above ran in this call, so storageMultisample
        // is not null here.
        if (surface.msaaFramebuffer != 0)
            storageMultisample(kRenderbuffer, surface.samples, surface.depthFormat, width, height);
        else
            RenderbufferStorage(surface.depthFormat, width, height);
        AttachRenderbuffer(kDepthAttachment, depth);
        surface.depthRenderbuffer = depth;
    }
    CheckGLError(__FILE__, __LINE__);
}

// Takes down the layer's storage, its framebuffer and the offscreen parts, and can be called when
// some or none exist. Our context must be current. Afterwards gMainFramebuffer is -1 until
// CreateSurfaceBuffers runs again.
void DestroySurfaceBuffers(GlesSurface& surface)
{
    if (surface.systemColorRenderbuffer != 0)
    {
        BindRenderbuffer(0);
        DeleteRenderbuffer(surface.systemColorRenderbuffer);
    }
    DeleteFramebuffer(surface.systemFramebuffer);
    DestroyOffscreenBuffers(surface);
    DeleteRenderbuffer(surface.depthRenderbuffer);
    gMainFramebuffer = -1;
}

// The layer's colour storage and the framebuffer around it, then the offscreen parts.
bool CreateSurfaceBuffers(GlesSurface& surface)
{
    // Read before anything is deleted, so the failure path can bind it again.
    const GLint previous = GetInteger(kRenderbufferBinding);
    DestroySurfaceBuffers(surface);
    GLuint color = 0;
    GenRenderbuffer(&color);
    BindRenderbuffer(color);
    RenderbufferStorage(surface.colorFormat, surface.width, surface.height);
    // The allocation is judged by the GL error alone, so an error left over from an earlier call
    // would look like a failed allocation. CreateContextAndSurface empties the recorded errors
    // before it comes here for that reason.
    if (GetErrorOfCurrentApi() != 0)
    {
        unsigned failed = color;
        DeleteRenderbuffer(failed);
        BindRenderbuffer(static_cast<GLuint>(previous));
        ConsolePrintf("FAILED allocating render buffer storage from gles context\n");
        return false;
    }
    // Stored after the allocation has succeeded. On failure the field stays 0, which
    // PlatformPresentFrame takes as nothing to present.
    surface.systemColorRenderbuffer = color;
    GLuint framebuffer = 0;
    GenFramebuffer(&framebuffer);
    BindFramebuffer(kFramebuffer, framebuffer);
    AttachRenderbuffer(kColorAttachment0, color);
    surface.systemFramebuffer = framebuffer;
    SetMainFramebuffer(framebuffer);
    CreateOffscreenBuffers(surface);
    return true;
}

// Where the resolved, single-sampled picture of the rendering size is: the texture target if there
// is one, else the layer.
unsigned MainFramebufferOrSystem(const GlesSurface& surface)
{
    return surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
}

// Brings the finished frame into the layer in a fixed order: resolve the samples, take a pending
// screenshot, scale the texture target, then discard what is no longer needed. Each step reads
// what the one before it wrote, so a discard moved earlier would lose the picture. With neither
// samples nor a texture target the frame is already in the layer.
void PreparePresent(GlesSurface& surface)
{
    if (surface.samples > 1 && gHasMultisample && surface.msaaFramebuffer != 0)
    {
        const auto resolve = IsES2() ? gGL.glResolveMultisampleFramebufferAPPLE : nullptr;
        // The resolve extension copies from the read binding to the draw binding, so the two are
        // set apart here.
        BindFramebuffer(kReadFramebufferApple, surface.msaaFramebuffer);
        BindFramebuffer(kDrawFramebufferApple, MainFramebufferOrSystem(surface));
        if (resolve != nullptr)
            resolve();
        CheckGLError(__FILE__, __LINE__);
    }
    // The screenshot has the rendering size, before any scaling.
    if (IsScreenshotPending())
    {
        const GLint previous = GetInteger(kFramebufferBinding);
        BindFramebuffer(kFramebuffer, MainFramebufferOrSystem(surface));
        CaptureScreenshotNow();
        BindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
        CheckGLError(__FILE__, __LINE__);
    }
    if (surface.targetFramebuffer != 0)
    {
        // During the blit GetMainFramebuffer names the layer, so code that asks for the main
        // target gets the one being drawn to. The usual target is put back right after.
        SetMainFramebuffer(surface.systemFramebuffer);
        BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
        BlitLowerResTexture(surface.targetTexture, surface.targetWidth, surface.targetHeight,
                            static_cast<unsigned>(surface.width), static_cast<unsigned>(surface.height));
        SetMainFramebuffer(surface.msaaFramebuffer != 0 ? surface.msaaFramebuffer : surface.targetFramebuffer);
        BindFramebuffer(kFramebuffer, static_cast<GLuint>(gMainFramebuffer));
        CheckGLError(__FILE__, __LINE__);
    }
    if (gHasDiscardFramebuffer)
    {
        const GLenum attachments[] = {kColorAttachment0, kDepthAttachment, kStencilAttachment};
        if (surface.msaaFramebuffer != 0)
            DiscardFramebuffer(kReadFramebufferApple, 3, attachments);
        // By now the texture has been drawn into the layer, so its colour can go as well.
        if (surface.targetFramebuffer != 0)
        {
            BindFramebuffer(kFramebuffer, surface.targetFramebuffer);
            DiscardFramebuffer(kFramebuffer, 3, attachments);
        }
        BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
        // Skips the first entry: the layer's colour is what PresentLayer is about to read, so
        // depth and stencil alone are dropped.
        DiscardFramebuffer(kFramebuffer, 2, attachments + 1);
        BindFramebuffer(kFramebuffer, static_cast<GLuint>(gMainFramebuffer));
        CheckGLError(__FILE__, __LINE__);
    }
}

// Compares the built buffers with what the screen manager and the quality settings ask for now.
// Without a screen manager the size counts as unchanged, and without the multisample extension the
// sample count is not looked at.
bool SurfaceNeedsReconfigure(const GlesSurface& surface)
{
    if (ScreenManager* screen = GetScreenManager())
    {
        if (static_cast<unsigned>(screen->GetWidth()) != surface.targetWidth ||
            static_cast<unsigned>(screen->GetHeight()) != surface.targetHeight)
            return true;
    }
    if (gHasMultisample)
        return GetMsaaSampleCount() != surface.samples;
    return false;
}

// Applies changed settings once the frame has been handed on, so a rebuild never throws away a
// picture still to be shown; the new buffers serve the next frame. A change of size or samples
// alone keeps the layer and rebuilds what is in front of it.
void AfterPresent(GlesSurface& surface)
{
    // A changed colour depth rebuilds every buffer, the layer's storage first.
    PlayerSettings* settings = GetPlayerSettings();
    if (settings != nullptr && settings->GetUse32BitDisplayBuffer() != surface.use32BitColor)
    {
        surface.use32BitColor = settings->GetUse32BitDisplayBuffer();
        surface.colorFormat = surface.use32BitColor ? kColorFormatRGBA8 : kColorFormatRGB565;
        CreateSurfaceBuffers(surface);
        // Rebuilding leaves the depth renderbuffer bound, so the layer's is bound again.
        BindRenderbuffer(surface.systemColorRenderbuffer);
    }
    if (!SurfaceNeedsReconfigure(surface))
        return;
    if (ScreenManager* screen = GetScreenManager())
    {
        surface.targetWidth = static_cast<unsigned>(screen->GetWidth());
        surface.targetHeight = static_cast<unsigned>(screen->GetHeight());
    }
    // This is where multisampling first comes on: the surface starts with 0 samples, and the first
    // present after the extension query and player start finds a different count and rebuilds.
    surface.samples = gHasMultisample ? GetMsaaSampleCount() : 0;
    CreateOffscreenBuffers(surface);
}

// Copies the layer (the bound system framebuffer) into the window texture and draws that over the
// window's own framebuffer, 0. The texture binding the devices cache is put back.
void CopyLayerToWindow(GlesSurface& surface)
{
    // Read first, because the copy binds the window texture in its place. It goes back before the
    // draw over the window.
    const GLint previousTexture = GetInteger(GL_TEXTURE_BINDING_2D);
    const GLenum format = surface.use32BitColor ? GL_RGBA : GL_RGB;
    const GLsizei width = surface.width;
    const GLsizei height = surface.height;
    GLuint texture = surface.windowTexture;
    // The layer turned or changed size since the last copy: the texture is made again at the new size.
    const bool resized = width != gWindowTextureWidth || height != gWindowTextureHeight;
    gWindowTextureWidth = width;
    gWindowTextureHeight = height;
    if (IsES2())
    {
        // There are three cases: no texture yet, so name, filters and storage are made; a changed
        // size, so new storage goes under the same name; or the same size, so just the pixels are
        // copied. A layer turned from 640 x 960 to 960 x 640 takes the second case once and the
        // third after that. The ES 1.1 branch below does the same through its own table.
        if (texture == 0)
        {
            texture = NewSurfaceTextureName();
            gGL.glBindTexture(GL_TEXTURE_2D, texture);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Copies from the framebuffer bound at the moment, not from a named one, so the caller
            // must have bound the layer.
            gGL.glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, width, height, 0);
        }
        else if (resized)
        {
            gGL.glBindTexture(GL_TEXTURE_2D, texture);
            gGL.glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, width, height, 0);
        }
        else
        {
            gGL.glBindTexture(GL_TEXTURE_2D, texture);
            gGL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        }
        gGL.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    }
    else
    {
        if (texture == 0)
        {
            texture = NewSurfaceTextureName();
            gGLES.glBindTexture(GL_TEXTURE_2D, texture);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGLES.glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, width, height, 0);
        }
        else if (resized)
        {
            gGLES.glBindTexture(GL_TEXTURE_2D, texture);
            gGLES.glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, width, height, 0);
        }
        else
        {
            gGLES.glBindTexture(GL_TEXTURE_2D, texture);
            gGLES.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        }
        gGLES.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    }
    // Kept for the next present. DestroyContextAndSurface deletes it, as the rebuilds of the layer
    // do not touch it.
    surface.windowTexture = texture;
    BindFramebuffer(kFramebuffer, 0);
    DrawTextureOverWindow(surface.api, texture, static_cast<unsigned>(width), static_cast<unsigned>(height));
    CheckGLError(__FILE__, __LINE__);
}

// Hands the finished layer on: headless the frame is finished and read back; in a window it is copied
// there and swapped.
bool PresentLayer(GlesSurface& surface)
{
    // A refused present stops before the readback hook and the window, so neither sees the frame,
    // and PlatformPresentFrame does not count it.
    if (gInjectedRefusals > 0)
    {
        --gInjectedRefusals;
        return false;
    }
    BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
    BindRenderbuffer(surface.systemColorRenderbuffer);
    // Waits for the drawing to end, so the hook finds a complete frame in the layer.
    IsES2() ? gGL.glFinish() : gGLES.glFinish();
    if (gReadbackHook != nullptr)
        gReadbackHook(surface, gReadbackUserData);
    bool presented = true;
    // A window whose display went away takes no more frames: sending them would only wait on a dead
    // connection.
    if (surface.onWindow && gWindowPresentCheck != nullptr && !gWindowPresentCheck())
        surface.onWindow = false;
    if (surface.onWindow)
    {
        // Bound again because the hook may have left something else bound, and the copy reads the
        // bound framebuffer.
        BindFramebuffer(kFramebuffer, surface.systemFramebuffer);
        CopyLayerToWindow(surface);
        presented = eglSwapBuffers(surface.display, surface.surface) == EGL_TRUE;
    }
    // The copy leaves framebuffer 0 bound; the next frame has to go to the main one.
    BindFramebuffer(kFramebuffer, static_cast<GLuint>(gMainFramebuffer));
    return presented;
}
} // namespace

// A setting of 1 allows ES 2.0 and 0 allows ES 1.1. Other settings allow neither, and an unknown
// api is refused whatever the setting.
bool IsGlesApiAllowed(int api, int targetGlesGraphics)
{
    if (api == kGlesApi20)
        return targetGlesGraphics == 1;
    if (api == kGlesApi11)
        return targetGlesGraphics == 0;
    return false;
}

// Settings 3 and 4 scale the system size by a factor for the device, 5 to 7 give fixed sizes
// whatever the system size, and the rest keep the system size. On generation 7 with 768 x 1024,
// setting 4 uses 0.75 and gives 576 x 768. Fractions of a pixel are cut off, not rounded.
void ComputeTargetResolution(int targetResolution, int deviceGeneration, unsigned systemWidth,
                             unsigned systemHeight, unsigned& targetWidth, unsigned& targetHeight)
{
    // Generation 8 is the iPhone 4, 7 the first iPad.
    float factor = 0.0f;
    switch (targetResolution)
    {
    case 3:
        factor = deviceGeneration == 8 ? 0.6f : deviceGeneration == 7 ? 0.5f : 0.75f;
        break;
    case 4:
        factor = deviceGeneration == 8 ? 0.8f : deviceGeneration == 7 ? 0.75f : 1.0f;
        break;
    case 5:
        targetWidth = 320;
        targetHeight = 480;
        return;
    case 6:
        targetWidth = 640;
        targetHeight = 960;
        return;
    case 7:
        targetWidth = 768;
        targetHeight = 1024;
        return;
    default:
        targetWidth = systemWidth;
        targetHeight = systemHeight;
        return;
    }
    targetWidth = static_cast<unsigned>(static_cast<float>(systemWidth) * factor);
    targetHeight = static_cast<unsigned>(static_cast<float>(systemHeight) * factor);
}

namespace
{
// Built afresh on each call, so a device that asks again after a resize gets the new sizes.
GLESMainSurfaceInfo MainSurfaceInfo()
{
    return GLESMainSurfaceInfo{gSurface.width, gSurface.height, gSurface.targetWidth, gSurface.targetHeight,
                              gSurface.use32BitColor};
}

// Fills the devices' platform services from this layer's main surface; every context this layer makes
// gets them first, so a device never draws into a context without them.
void InstallGLESPlatformServices()
{
    GLESPlatformServices platform;
    platform.presentFrame = &PlatformPresentFrame;
    platform.mainMsaaNeedsResolve = &MainMsaaNeedsResolve;
    platform.resolveMainMsaaToFramebuffer = &ResolveMainMsaaToFramebuffer;
    platform.mainSurface = &MainSurfaceInfo;
    SetGLESPlatformServices(platform);
}
} // namespace

// Checks the arguments first, then makes display, config, context, surface and function table in
// that order, each needing the one before. A failure undoes what this call made and returns false
// with gSurface still empty, so the caller may try again. On success the context is left current
// on the calling thread.
bool CreateContextAndSurface(int api, int width, int height, bool use32BitColor, unsigned targetWidth,
                             unsigned targetHeight, const GlesWindowTarget* window)
{
    InstallGLESPlatformServices();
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
    // Both target sides at 0 ask for rendering at the layer's size. One side alone at 0, such as 0
    // x 480, is refused.
    if (targetWidth > static_cast<unsigned>(ScreenManagerIPhone::kMaxScreenSize) ||
        targetHeight > static_cast<unsigned>(ScreenManagerIPhone::kMaxScreenSize) ||
        (targetWidth == 0) != (targetHeight == 0))
    {
        ErrorString(FormatString("EGL: no rendering size of %u x %u pixels", targetWidth, targetHeight));
        return false;
    }
    // There is a single gSurface, so a second context would overwrite the handles of the first.
    // DestroyContextAndSurface has to come in between.
    if (gSurface.context != EGL_NO_CONTEXT)
    {
        ErrorString("EGL: a drawing context already exists");
        return false;
    }
    if (window != nullptr && (window->display == nullptr || window->window == 0))
    {
        ErrorString("EGL: no X window to draw into");
        return false;
    }
    EGLDisplay display = window != nullptr ? GetWindowDisplay(window->display) : GetDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        LogEglFailure("binding the OpenGL ES api");
        return false;
    }
    EGLConfig config = nullptr;
    // The colour depth asked for is not passed on here: in a window it decides the layer's format
    // below, while the config follows the visual.
    if (window != nullptr && !ChooseWindowConfig(display, api, window->visualID, config))
    {
        ErrorString(FormatString("EGL: no config for OpenGL ES %s on the window's visual 0x%lx",
                                 api == kGlesApi20 ? "2.0" : "1.1", window->visualID));
        return false;
    }
    if (window == nullptr && !ChooseConfig(display, api, use32BitColor, config))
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
    EGLSurface surface = EGL_NO_SURFACE;
    if (window != nullptr)
    {
        // EGL takes a pointer to the X Window id.
        unsigned long nativeWindow = window->window;
        surface = eglCreatePlatformWindowSurface(display, config, &nativeWindow, nullptr);
        if (surface == EGL_NO_SURFACE)
            LogEglFailure("creating the window surface");
    }
    else
    {
        // A 1 x 1 pbuffer only to have something current; the layer is a renderbuffer of our own.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE)
            LogEglFailure("creating the pbuffer");
    }
    if (surface == EGL_NO_SURFACE)
    {
        // The context exists by now and gSurface does not know of it yet, so it must be released
        // here or it would leak.
        ReleaseEgl(display, context, EGL_NO_SURFACE);
        return false;
    }
    if (!eglMakeCurrent(display, surface, surface, context))
    {
        LogEglFailure("making the context current");
        ReleaseEgl(display, context, surface);
        return false;
    }
    // The display link paces the frames; a swap must not wait for the screen's refresh too.
    if (window != nullptr && !eglSwapInterval(display, 0))
        LogEglFailure("setting swap interval 0");
    const bool loaded = api == kGlesApi20 ? LoadGLES2Functions() : LoadGLES11Functions();
    // The layer is a framebuffer object. ES 1.1 has those only as an extension, so a context
    // without them is given up.
    if (!loaded || (api == kGlesApi11 && gGLES.glGenFramebuffersOES == nullptr))
    {
        if (loaded)
            ErrorString("EGL: the OpenGL ES 1.1 context has no framebuffer objects");
        ReleaseEgl(display, context, surface);
        return false;
    }
    // Filled in after the last EGL and loading step, so HasGlesContext does not report a context
    // that is half made. The buffer helpers choose their table by gSurface.api, so this must come
    // before CreateSurfaceBuffers.
    gSurface = kNoSurface;
    gSurface.display = display;
    gSurface.config = config;
    gSurface.context = context;
    gSurface.surface = surface;
    gSurface.api = api;
    gSurface.width = width;
    gSurface.height = height;
    gSurface.colorFormat = use32BitColor ? kColorFormatRGBA8 : kColorFormatRGB565;
    gSurface.depthFormat = kDepthFormat16;
    // The extension flag is still false at this point, as it is set on an existing context and
    // cleared with it. The first buffers are therefore made without multisampling.
    gSurface.samples = gHasMultisample ? GetMsaaSampleCount() : 0;
    gSurface.use32BitColor = use32BitColor;
    gSurface.targetWidth = targetWidth != 0 ? targetWidth : static_cast<unsigned>(width);
    gSurface.targetHeight = targetHeight != 0 ? targetHeight : static_cast<unsigned>(height);
    gSurface.onWindow = window != nullptr;
    // Errors of earlier contexts' calls are not ours.
    while (GetErrorOfCurrentApi() != 0)
    {
    }
    if (!CreateSurfaceBuffers(gSurface))
    {
        // Destroying the context also frees the GL objects made in it, so the buffers need no
        // separate teardown.
        ReleaseEgl(display, context, surface);
        gSurface = kNoSurface;
        return false;
    }
    gPresentedFrames = 0;
    return true;
}

// Does nothing without a context, so it can be called twice. GL objects go first, while the
// context can still be made current, then the EGL handles, then the record of them.
void DestroyContextAndSurface()
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    {
        // This block ends before ReleaseEgl so that the scope restores the earlier context while
        // gSurface still has its display.
        ContextScope scope;
        DestroySurfaceBuffers(gSurface);
        if (gSurface.windowTexture != 0)
        {
            GLuint id = gSurface.windowTexture;
            IsES2() ? gGL.glDeleteTextures(1, &id) : gGLES.glDeleteTextures(1, &id);
            gSurface.windowTexture = 0;
        }
        gWindowTextureWidth = 0;
        gWindowTextureHeight = 0;
        ReleaseWindowBlit();
        ReleaseLowerResBlitTexture();
    }
    ReleaseEgl(gSurface.display, gSurface.context, gSurface.surface);
    gSurface = kNoSurface;
    gMainFramebuffer = -1;
    // Extensions belong to a context, so the next one has to be queried again.
    gHasDiscardFramebuffer = false;
    gHasMultisample = false;
}

const GlesSurface& GetMainGlesSurface()
{
    return gSurface;
}

bool HasGlesContext()
{
    return gSurface.context != EGL_NO_CONTEXT;
}

int GetMainFramebuffer()
{
    return gMainFramebuffer;
}

// Call it after CreateContextAndSurface; without a context it returns and both flags keep their
// values. It changes no buffers itself: the next present notices that samples are wanted and
// rebuilds.
void QueryGlesExtensions()
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    ContextScope scope;
    if (IsES2())
    {
        gHasDiscardFramebuffer = HasGLExtension("GL_EXT_discard_framebuffer");
        gHasMultisample = HasGLExtension("GL_APPLE_framebuffer_multisample");
    }
    else
    {
        const char* extensions = reinterpret_cast<const char*>(gGLES.glGetString(GL_EXTENSIONS));
        gHasDiscardFramebuffer = FindExtensionToken(extensions, "GL_EXT_discard_framebuffer");
        gHasMultisample = FindExtensionToken(extensions, "GL_APPLE_framebuffer_multisample");
    }
}

bool HasDiscardFramebuffer()
{
    return gHasDiscardFramebuffer;
}

bool HasMultisample()
{
    return gHasMultisample;
}

void SetGlesPlayerStarted(bool started)
{
    gPlayerStarted = started;
}

// Gives 0 until SetGlesPlayerStarted(true), even if quality settings are already there, so frames
// before the start are drawn without multisampling.
int GetMsaaSampleCount()
{
    if (!gPlayerStarted)
        return 0;
    QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr)
        return 0;
    return MsaaSampleCountFor(quality->GetCurrent().antiAliasing);
}

// Clamps to 0 to 4: -1 gives 0, 2 stays 2 and 8 gives 4. A result of 1 is kept, but the buffer
// code treats it as no multisampling because it asks for more than 1.
int MsaaSampleCountFor(int antiAliasing)
{
    return antiAliasing < 0 ? 0 : antiAliasing > 4 ? 4 : antiAliasing;
}

void SetGlesPlayerPausedFlag(const bool* paused)
{
    gPlayerPausedFlag = paused;
}

// Rebuilds the layer and its offscreen parts at the sizes wanted now, then runs the given frame
// once to fill them. This is also what puts a size set by ResizeGlesLayer into effect.
void RecreateSurface(int targetResolution, void (*frame)())
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    {
        ContextScope scope;
        // The device finishes first, since its work may still refer to the buffers deleted next.
        if (GfxDevice* device = GetGraphicsDevice())
            device->FinishRendering();
        DestroySurfaceBuffers(gSurface);
        unsigned width = 0;
        unsigned height = 0;
        if (ScreenManager* screen = GetScreenManager())
        {
            width = static_cast<unsigned>(screen->GetWidth());
            height = static_cast<unsigned>(screen->GetHeight());
        }
        // The screen manager's size comes first; the setting is used when there is no manager or
        // either side is 0.
        if (width == 0 || height == 0)
            ComputeTargetResolution(targetResolution, GetDeviceGeneration(), static_cast<unsigned>(gSurface.width),
                                    static_cast<unsigned>(gSurface.height), width, height);
        gSurface.targetWidth = width;
        gSurface.targetHeight = height;
        CreateSurfaceBuffers(gSurface);
    }
    if (frame != nullptr)
    {
        // While this is set PlatformPresentFrame returns at once, so the frame is drawn but not
        // shown. It is cleared after FinishRendering, so a present made while the device finishes
        // is dropped as well.
        gInSurfaceRecreateFrame = true;
        frame();
        if (GfxDevice* device = GetGraphicsDevice())
            device->FinishRendering();
        gInSurfaceRecreateFrame = false;
    }
}

// Only records the size. The storage keeps its old size until the buffers are rebuilt, as
// RecreateSurface does. A refused size leaves the old one in place.
bool ResizeGlesLayer(int width, int height)
{
    if (gSurface.context == EGL_NO_CONTEXT || width <= 0 || height <= 0 ||
        width > ScreenManagerIPhone::kMaxScreenSize || height > ScreenManagerIPhone::kMaxScreenSize)
        return false;
    gSurface.width = width;
    gSurface.height = height;
    return true;
}

bool IsInSurfaceRecreateFrame()
{
    return gInSurfaceRecreateFrame;
}

// The whole present: resolve and scale into the layer, hand it on, then apply changed settings.
// While paused or inside a recreate frame it returns before any of that, so changed settings wait
// for the next real present as well.
void PlatformPresentFrame()
{
    if (gSurface.context == EGL_NO_CONTEXT)
        return;
    if (gInSurfaceRecreateFrame || (gPlayerPausedFlag != nullptr && *gPlayerPausedFlag))
        return;
    // Taken before the present's own work, and kept even if the present is then refused.
    if (GfxDevice* device = GetGraphicsDevice())
        gPresentedStats = device->GetFrameStats();
    ContextScope scope;
    // The layer is missing, for example after its allocation failed.
    if (gSurface.systemColorRenderbuffer == 0)
        return;
    PreparePresent(gSurface);
    // A refused present is logged and not counted, but AfterPresent still runs, so a changed size
    // is not held up by it.
    if (PresentLayer(gSurface))
        ++gPresentedFrames;
    else
        ConsolePrintf("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);
    AfterPresent(gSurface);
}

int GetPresentedFrameCount()
{
    return gPresentedFrames;
}

const GfxDeviceStats& GetPresentedFrameStats()
{
    return gPresentedStats;
}

// The user data is handed back to the hook unchanged at each present. A null hook turns the
// readback off.
void SetPresentReadbackHook(PresentReadbackHook hook, void* userData)
{
    gReadbackHook = hook;
    gReadbackUserData = userData;
}

void SetWindowPresentCheck(WindowPresentCheck check)
{
    gWindowPresentCheck = check;
}

void InjectPresentRefusals(int count)
{
    gInjectedRefusals = count < 0 ? 0 : count;
}

// Reads a rectangle of the layer as RGBA bytes, so the buffer needs width * height * 4 of them:
// 1024 for 16 x 16. As usual in GL, y counts from the bottom row. A rectangle that reaches outside
// the layer is refused and the buffer is left alone.
bool ReadLayerPixels(int x, int y, int width, int height, void* rgba)
{
    if (gSurface.context == EGL_NO_CONTEXT || rgba == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > gSurface.width || y + height > gSurface.height)
        return false;
    ContextScope scope;
    const GLint previous = GetInteger(kFramebufferBinding);
    BindFramebuffer(kFramebuffer, gSurface.systemFramebuffer);
    IsES2() ? gGL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba)
            : gGLES.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    BindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
    return true;
}

// The multisampled framebuffer is the source of a resolve and so needs none itself, and the layer
// gets its resolve in PreparePresent. Other framebuffers need one while the main surface has
// samples.
bool MainMsaaNeedsResolve(unsigned framebuffer)
{
    return gSurface.samples > 1 && gHasMultisample && framebuffer != gSurface.msaaFramebuffer &&
           framebuffer != gSurface.systemFramebuffer;
}

// Copies the multisampled main picture into a framebuffer of the caller's, so that drawing can go
// on there from what is already on screen. Returns false, with nothing changed, when no resolve is
// needed.
bool ResolveMainMsaaToFramebuffer(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer,
                                  unsigned depthTexture, unsigned depthRenderbuffer)
{
    if (!MainMsaaNeedsResolve(framebuffer))
        return false;
    ContextScope scope;
    const GLint previous = GetInteger(kFramebufferBinding);
    BindFramebuffer(kDrawFramebufferApple, framebuffer);
    if (IsES2())
    {
        // For colour and for depth a texture goes before a renderbuffer. If both names are 0, the
        // renderbuffer call with 0 detaches that point.
        if (colorTexture != 0)
            gGL.glFramebufferTexture2D(kDrawFramebufferApple, kColorAttachment0, GL_TEXTURE_2D, colorTexture, 0);
        else
            gGL.glFramebufferRenderbuffer(kDrawFramebufferApple, kColorAttachment0, kRenderbuffer, colorRenderbuffer);
        if (depthTexture != 0)
            gGL.glFramebufferTexture2D(kDrawFramebufferApple, kDepthAttachment, GL_TEXTURE_2D, depthTexture, 0);
        else
            gGL.glFramebufferRenderbuffer(kDrawFramebufferApple, kDepthAttachment, kRenderbuffer, depthRenderbuffer);
    }
    BindFramebuffer(kReadFramebufferApple, gSurface.msaaFramebuffer);
    const auto resolve = IsES2() ? gGL.glResolveMultisampleFramebufferAPPLE : nullptr;
    if (resolve != nullptr)
        resolve();
    // Binding kFramebuffer sets the read and draw bindings together, which ends the split made
    // above.
    BindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
    CheckGLError(__FILE__, __LINE__);
    return true;
}

// Reports one error and goes on; nothing is thrown or returned. An injected error takes the place
// of the real one for a single check, and the real one has been fetched and cleared by then.
void CheckGLError(const char* file, int line)
{
    unsigned error = GetErrorOfCurrentApi();
    if (gInjectedError != 0)
    {
        error = gInjectedError;
        gInjectedError = 0;
    }
    if (error != 0)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

void InjectGLError(unsigned error)
{
    gInjectedError = error;
}

// The layer's size is set first and decides the result. Touches are mapped to the new size only if
// the window really took it, so a window that refuses keeps its touch mapping and the call still
// returns true.
bool ResizePlatformLayer(int width, int height)
{
    if (!ResizeGlesLayer(width, height))
        return false;
    if (HasPlatformWindow() && ResizePlatformWindow(width, height))
        SetTouchViewSize(static_cast<float>(width), static_cast<float>(height));
    return true;
}
