/*
 * Finds out what an OpenGL ES 1.1 device can do and records it in GraphicsCaps. InitGLES11 asks
 * through a GLCapsSource, so its decisions do not depend on where the answers come from; the
 * overload without arguments supplies the live driver. Render texture formats are tried out on a
 * small framebuffer in a fixed order: begin, probes, end. These three steps share the GL objects
 * and m_HasFramebuffers.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES11.h"

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"

// ---------------------------------------------------------------------------------------------------------
// The live source

const char* LiveGLES11CapsSource::GetString(unsigned name)
{
    return reinterpret_cast<const char*>(gGLES.glGetString(name));
}

void LiveGLES11CapsSource::GetInteger(unsigned name, int* value)
{
    // The caller's value goes in as the default. GL writes nothing when it rejects the name, so
    // the default then survives.
    GLint answer = *value;
    gGLES.glGetIntegerv(name, &answer);
    *value = answer;
}

void LiveGLES11CapsSource::BeginRenderTextureProbe()
{
    const char* extensions = GetString(GL_EXTENSIONS);
    // Both the extension and a loaded entry point are required. The result also decides whether
    // the probe and end steps do anything.
    m_HasFramebuffers = extensions != nullptr && FindExtensionToken(extensions, "GL_OES_framebuffer_object") &&
                        gGLES.glGenFramebuffersOES != nullptr;
    if (!m_HasFramebuffers)
        return;
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    // The current bindings are read before the probe's own objects replace them, so that
    // EndRenderTextureProbe can put them back.
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    gGLES.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    m_PreviousFramebuffer = framebuffer;
    m_PreviousRenderbuffer = renderbuffer;
    gGLES.glGenFramebuffersOES(1, &m_Framebuffer);
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    gGLES.glGenRenderbuffersOES(1, &m_Renderbuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffer);
    // The extension demands equal sizes for all attachments, so this matches the 8 by 8 texture of
    // each probe.
    gGLES.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    gGLES.glGenTextures(1, &m_Texture);
}

bool LiveGLES11CapsSource::ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type)
{
    if (!m_HasFramebuffers)
        return false;
    gGLES.glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Only level 0 is supplied below, so the texture needs a filter without mip levels to be
    // complete.
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_Texture, 0);
    gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                       m_Renderbuffer);
    // The answer holds for the colour format combined with a 16-bit depth buffer, not for the
    // colour format alone.
    const GLenum status = gGLES.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    gGLES.glBindTexture(GL_TEXTURE_2D, 0);
    return status == GL_FRAMEBUFFER_COMPLETE_OES;
}

void LiveGLES11CapsSource::EndRenderTextureProbe()
{
    if (!m_HasFramebuffers)
        return;
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
    gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
    // The former framebuffer is bound again before the probe's is deleted, since deleting a bound
    // one makes GL fall back to binding 0.
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_PreviousFramebuffer));
    gGLES.glDeleteFramebuffersOES(1, &m_Framebuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(m_PreviousRenderbuffer));
    gGLES.glDeleteRenderbuffersOES(1, &m_Renderbuffer);
    gGLES.glDeleteTextures(1, &m_Texture);
    m_Framebuffer = 0;
    m_Renderbuffer = 0;
    m_Texture = 0;
}

// ---------------------------------------------------------------------------------------------------------
// The setup

void GraphicsCaps::InitGLES11(GLCapsSource& source)
{
    InitCommonGL(source);
    const GLExtensionList extensions(source.GetString(GL_EXTENSIONS));
    auto has = [&](const char* name) { return extensions.Has(name); };

    shaderCaps = 6;
    // DisableLights stops at the smaller of this and kMaxLightsGLES11.
    maxLights = 8;

    InitAnisoFilterGLES(*this, source, extensions);

    maxTexUnits = 0;
    maxTexCoords = 2;
    int units = 2;
    source.GetInteger(GL_MAX_TEXTURE_UNITS, &units);
    // Held between 1 and 8: an answer of 0 becomes 1 and 16 becomes 8. CreateTextureCombiners
    // refuses programs with more stages than this.
    maxTexImageUnits = units < 1 ? 1 : (units > 8 ? 8 : units);
    maxTextureSize = 1024;
    source.GetInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    maxCubeMapSize = 0;
    maxRenderTextureSize = 1024;
    source.GetInteger(GL_MAX_RENDERBUFFER_SIZE_OES, &maxRenderTextureSize);

    InitMipCapsGLES(*this, extensions);
    hasMultiSampleRT = false;
    hasBlendSrcDstColor = true;
    hasSeparateAlphaBlend = false;
    supportsCubeRenderTexture = false;
    supportsVolumeRenderTexture = false;

    // Full support is tested first, so a device that lists both kinds of extension gets 2 and not
    // 1.
    if (has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two"))
        npotSupport = 2;
    else if (has("GL_APPLE_texture_2D_limited_npot") || has("GL_IMG_texture_npot"))
        npotSupport = 1;
    else
        npotSupport = 0;
    hasRenderToTexture = true;
    hasRenderToCubemap = false;
    hasCubeTextures = false;
    has3DTextures = false;
    hasPackedDepthStencil = false;
    hasNativeDepthTexture = false;
    hasTwoSidedStencil = false;

    supportsTextureFormat[37] = true;
    InitCompressedTextureFormatsGLES(*this, extensions, false);

    supportsRenderTextureFormat[0] = true;
    for (int id = 1; id <= 3; ++id)
        supportsRenderTextureFormat[id] = false;
    bool sixteenBit[3];
    // Fills all three entries, which then decide formats 4 to 6 in the same order.
    ProbeSixteenBitRenderTexturesGLES(source, sixteenBit);
    supportsRenderTextureFormat[4] = sixteenBit[0];
    supportsRenderTextureFormat[5] = sixteenBit[1];
    supportsRenderTextureFormat[6] = sixteenBit[2];

    gles11HasVertexArrayObject = has("GL_OES_vertex_array_object");
    gles11HasDepth24 = has("GL_OES_depth24");
    gles11IsPowerVR = rendererString.find("PowerVR") != std::string::npos;
    gles11IsMali = rendererString.find("Mali") != std::string::npos;
}

void GraphicsCaps::InitGLES11()
{
    // The source is needed only during the call. It asks the driver directly, so a GL context must
    // be current.
    LiveGLES11CapsSource source;
    InitGLES11(source);
}
