#include <cstring>

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCapsSource.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* TextOrUnknown(const char* text)
{
    return text != nullptr ? text : "<unknown>";
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

int ClampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The live source

LiveGLES2CapsSource::LiveGLES2CapsSource()
    : m_PreviousFramebuffer(0), m_PreviousRenderbuffer(0), m_Framebuffer(0), m_Renderbuffer(0), m_Texture(0)
{
}

const char* LiveGLES2CapsSource::GetString(unsigned name)
{
    return reinterpret_cast<const char*>(gGL.glGetString(name));
}

void LiveGLES2CapsSource::GetInteger(unsigned name, int* value)
{
    GLint answer = *value;
    gGL.glGetIntegerv(name, &answer);
    *value = answer;
}

void LiveGLES2CapsSource::BeginRenderTextureProbe()
{
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gGL.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    m_PreviousFramebuffer = framebuffer;
    m_PreviousRenderbuffer = renderbuffer;
    gGL.glGenFramebuffers(1, &m_Framebuffer);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gGL.glGenRenderbuffers(1, &m_Renderbuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    gGL.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    gGL.glGenTextures(1, &m_Texture);
}

bool LiveGLES2CapsSource::ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type)
{
    gGL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffer);
    const GLenum status = gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gGL.glBindTexture(GL_TEXTURE_2D, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void LiveGLES2CapsSource::EndRenderTextureProbe()
{
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_PreviousFramebuffer));
    gGL.glDeleteFramebuffers(1, &m_Framebuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_PreviousRenderbuffer));
    gGL.glDeleteRenderbuffers(1, &m_Renderbuffer);
    gGL.glDeleteTextures(1, &m_Texture);
    m_Framebuffer = 0;
    m_Renderbuffer = 0;
    m_Texture = 0;
}

int LiveGLES2CapsSource::GetPhysicalMemoryMB()
{
    return ::GetPhysicalMemoryMB();
}

int LiveGLES2CapsSource::GetDeviceGeneration()
{
    return ::GetDeviceGeneration();
}

bool LiveGLES2CapsSource::IsSystemVersionInRange(const char* lower, const char* upper)
{
    return ::IsSystemVersionInRange(lower, upper);
}

// ---------------------------------------------------------------------------------------------------------
// The setup

void GraphicsCaps::InitCommonGL(GLCapsSource& source)
{
    stringCounters[0] = 0;
    stringCounters[1] = 0;
    rendererString = TextOrUnknown(source.GetString(GL_RENDERER));
    vendorString = TextOrUnknown(source.GetString(GL_VENDOR));
    driverVersionString = TextOrUnknown(source.GetString(GL_VERSION));
    fixedFunctionVersionString = driverVersionString;

    const char* extensions = source.GetString(GL_EXTENSIONS);
    ConsolePrintf("Renderer: %s\n", rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", vendorString.c_str());
    ConsolePrintf("Version:  %s\n", driverVersionString.c_str());
    ConsolePrintf("%s\n", extensions != nullptr ? extensions : "glGetString(GL_EXTENSIONS) - failure");

    videoMemoryMB = EstimateVideoMemoryMB(source.GetPhysicalMemoryMB());
}

void GraphicsCaps::InitGLES20(GLCapsSource& source)
{
    InitCommonGL(source);
    // The source keeps its texts valid through the setup; a copy keeps them valid past it as well.
    const char* extensionText = source.GetString(GL_EXTENSIONS);
    const std::string extensions = extensionText != nullptr ? extensionText : "";
    const bool haveExtensions = extensionText != nullptr;
    auto has = [&](const char* name)
    { return haveExtensions && FindExtensionToken(extensions.c_str(), name); };

    shaderCaps = 30;
    reservedFlag0 = true;
    hasProgrammablePipeline = true;
    maxLights = 4;

    hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
    maxAnisoLevel = 1;
    if (hasAnisoFilter)
        source.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisoLevel);

    int units = 8;
    source.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    units = ClampInt(units, 1, 8);
    maxTexUnits = units;
    maxTexCoords = units;
    maxTexImageUnits = units;

    source.GetInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    source.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapSize);
    source.GetInteger(GL_MAX_RENDERBUFFER_SIZE, &maxRenderTextureSize);

    hasMipLevelBias = has("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = has("GL_APPLE_texture_max_level");
    hasMultiSampleRT = has("GL_APPLE_framebuffer_multisample");
    hasBlendSrcDstColor = true;
    hasSeparateAlphaBlend = true;
    hasBlendSub = true;
    hasBlendMinMax = has("GL_EXT_blend_minmax");
    reservedFlag1 = true;
    textureUploadFlag = false;
    reservedFlag2 = true;
    renderTextureCreationFlag = false;
    reservedFlag4 = true;

    // Formats 5, 8 and 9 are converted on upload.
    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    supportsTextureFormat[10] = s3tc || has("GL_EXT_texture_compression_dxt1");
    supportsTextureFormat[11] = s3tc || has("GL_CHROMIUM_texture_compression_dxt3");
    supportsTextureFormat[12] = s3tc || has("GL_CHROMIUM_texture_compression_dxt5");
    const bool pvrtc = has("GL_IMG_texture_compression_pvrtc");
    for (int id = 30; id <= 33; ++id)
        supportsTextureFormat[id] = pvrtc;
    supportsTextureFormat[34] = has("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");
    supportsTextureFormat[35] = atc;
    supportsTextureFormat[36] = atc;
    supportsTextureFormat[37] = has("GL_APPLE_texture_format_BGRA8888");

    supportsCubeRenderTexture = true;
    supportsVolumeRenderTexture = false;
    npotSupport = has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;

    source.BeginRenderTextureProbe();
    const bool rgb565 = source.ProbeRenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    const bool rgba4444 = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    const bool rgba5551 = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    source.EndRenderTextureProbe();

    hasPackedDepthStencil = has("GL_OES_packed_depth_stencil");
    hasNativeDepthTexture = has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture");
    hasStencilInDepthTexture = hasNativeDepthTexture && hasPackedDepthStencil;
    hasScreenSpaceShadows = false;
    hasTwoSidedStencil = hasPackedDepthStencil;
    supportsRGBMLightmaps = false;
    hasVertexHalfFloat = has("GL_OES_vertex_half_float");
    meshFlag = false;

    for (int id = 0; id < kRenderTextureFormatCount; ++id)
        if (id != 7 && id != 9)
            supportsRenderTextureFormat[id] = false;
    supportsRenderTextureFormat[0] = true;
    supportsRenderTextureFormat[1] = hasNativeDepthTexture;
    supportsRenderTextureFormat[4] = rgb565;
    supportsRenderTextureFormat[5] = rgba4444;
    supportsRenderTextureFormat[6] = rgba5551;

    hasGLSL = true;
    hasDepth24 = has("GL_OES_depth24");
    hasVertexArrayObject = has("GL_OES_vertex_array_object");
    hasMapBuffer = has("GL_OES_mapbuffer");
    useMappedDynamicBuffers = false;
    hasDebugMarker = has("GL_EXT_debug_marker");
    hasDiscardFramebuffer = has("GL_EXT_discard_framebuffer");

    const bool powerVR = Contains(rendererString, "PowerVR");
    const bool adreno = Contains(rendererString, "Adreno");
    const bool mali = Contains(rendererString, "Mali");
    isPowerVROrAdreno = powerVR || adreno;
    isPowerVRAdrenoOrMali = powerVR || adreno || mali;
    isAdreno = adreno;
    needsColorMaskWorkaround =
        source.GetDeviceGeneration() == 10 && source.IsSystemVersionInRange("4.3", "5.0");
    isMali = mali;
    isMaliToo = mali;
    useClientMemoryDynamicData = true;
    lateFlags[0] = false;
    lateFlags[1] = false;
    lateFlags[2] = true;
    lateFlags[3] = false;
    lateFlags[5] = false;

    maxVertexAttribs = 16;
    source.GetInteger(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttribs);
    source.GetInteger(GL_MAX_VARYING_VECTORS, &maxVaryingVectors);
}

void GraphicsCaps::InitGLES20()
{
    LiveGLES2CapsSource source;
    InitGLES20(source);
}
