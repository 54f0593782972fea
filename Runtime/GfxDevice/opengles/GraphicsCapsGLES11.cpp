#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES11.h"

#include <string>

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"

namespace
{
int ClampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The live source

LiveGLES11CapsSource::LiveGLES11CapsSource()
    : m_HasFramebuffers(false), m_PreviousFramebuffer(0), m_PreviousRenderbuffer(0), m_Framebuffer(0),
      m_Renderbuffer(0), m_Texture(0)
{
}

const char* LiveGLES11CapsSource::GetString(unsigned name)
{
    return reinterpret_cast<const char*>(gGLES.glGetString(name));
}

void LiveGLES11CapsSource::GetInteger(unsigned name, int* value)
{
    GLint answer = *value;
    gGLES.glGetIntegerv(name, &answer);
    *value = answer;
}

void LiveGLES11CapsSource::BeginRenderTextureProbe()
{
    const char* extensions = GetString(GL_EXTENSIONS);
    m_HasFramebuffers = extensions != nullptr && FindExtensionToken(extensions, "GL_OES_framebuffer_object") &&
                        gGLES.glGenFramebuffersOES != nullptr;
    if (!m_HasFramebuffers)
        return;
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    gGLES.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    m_PreviousFramebuffer = framebuffer;
    m_PreviousRenderbuffer = renderbuffer;
    gGLES.glGenFramebuffersOES(1, &m_Framebuffer);
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    gGLES.glGenRenderbuffersOES(1, &m_Renderbuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffer);
    gGLES.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    gGLES.glGenTextures(1, &m_Texture);
}

bool LiveGLES11CapsSource::ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type)
{
    if (!m_HasFramebuffers)
        return false;
    gGLES.glBindTexture(GL_TEXTURE_2D, m_Texture);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_Texture, 0);
    gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                       m_Renderbuffer);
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
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_PreviousFramebuffer));
    gGLES.glDeleteFramebuffersOES(1, &m_Framebuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(m_PreviousRenderbuffer));
    gGLES.glDeleteRenderbuffersOES(1, &m_Renderbuffer);
    gGLES.glDeleteTextures(1, &m_Texture);
    m_Framebuffer = 0;
    m_Renderbuffer = 0;
    m_Texture = 0;
}

int LiveGLES11CapsSource::GetPhysicalMemoryMB()
{
    return ::GetPhysicalMemoryMB();
}

int LiveGLES11CapsSource::GetDeviceGeneration()
{
    return ::GetDeviceGeneration();
}

bool LiveGLES11CapsSource::IsSystemVersionInRange(const char* lower, const char* upper)
{
    return ::IsSystemVersionInRange(lower, upper);
}

// ---------------------------------------------------------------------------------------------------------
// The setup

void GraphicsCaps::InitGLES11(GLCapsSource& source)
{
    InitCommonGL(source);
    const char* extensionText = source.GetString(GL_EXTENSIONS);
    const std::string extensions = extensionText != nullptr ? extensionText : "";
    const bool haveExtensions = extensionText != nullptr;
    auto has = [&](const char* name) { return haveExtensions && FindExtensionToken(extensions.c_str(), name); };

    shaderCaps = 6;
    maxLights = 8;

    hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
    maxAnisoLevel = 1;
    if (hasAnisoFilter)
        source.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisoLevel);

    maxTexUnits = 0;
    maxTexCoords = 2;
    int units = 2;
    source.GetInteger(GL_MAX_TEXTURE_UNITS, &units);
    maxTexImageUnits = ClampInt(units, 1, 8);
    maxTextureSize = 1024;
    source.GetInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    maxCubeMapSize = 0;
    maxRenderTextureSize = 1024;
    source.GetInteger(GL_MAX_RENDERBUFFER_SIZE_OES, &maxRenderTextureSize);

    hasMipLevelBias = has("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = has("GL_APPLE_texture_max_level");
    hasMultiSampleRT = false;
    hasBlendSrcDstColor = true;
    hasSeparateAlphaBlend = false;
    supportsCubeRenderTexture = false;
    supportsVolumeRenderTexture = false;

    if (has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two"))
        npotSupport = 2;
    else if (has("GL_APPLE_texture_2D_limited_npot") || has("GL_IMG_texture_npot"))
        npotSupport = 1;
    else
        npotSupport = 0;
    hasRenderToTexture = true;
    hasRenderToCubemap = false;
    hasPackedDepthStencil = false;
    hasNativeDepthTexture = false;
    hasTwoSidedStencil = false;

    supportsTextureFormat[37] = true;
    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    supportsTextureFormat[10] = s3tc || has("GL_EXT_texture_compression_dxt1");
    supportsTextureFormat[11] = s3tc;
    supportsTextureFormat[12] = s3tc;
    const bool pvrtc = has("GL_IMG_texture_compression_pvrtc");
    for (int id = 30; id <= 33; ++id)
        supportsTextureFormat[id] = pvrtc;
    supportsTextureFormat[34] = has("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");
    supportsTextureFormat[35] = atc;
    supportsTextureFormat[36] = atc;

    supportsRenderTextureFormat[0] = true;
    for (int id = 1; id <= 3; ++id)
        supportsRenderTextureFormat[id] = false;
    source.BeginRenderTextureProbe();
    supportsRenderTextureFormat[4] = source.ProbeRenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    supportsRenderTextureFormat[5] = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    supportsRenderTextureFormat[6] = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    source.EndRenderTextureProbe();

    gles11HasVertexArrayObject = has("GL_OES_vertex_array_object");
    gles11HasDepth24 = has("GL_OES_depth24");
    gles11IsPowerVR = rendererString.find("PowerVR") != std::string::npos;
    gles11IsMali = rendererString.find("Mali") != std::string::npos;
}

void GraphicsCaps::InitGLES11()
{
    LiveGLES11CapsSource source;
    InitGLES11(source);
}
