/*
 * Fills a GraphicsCaps with what an OpenGL ES 2.0 driver can do, drawing on driver strings,
 * integer limits, extension names and trial framebuffers. The setup asks its questions through a
 * GLCapsSource, and the live source here answers them from the gGL function table and the system
 * info functions, so a GL context must be current. The common strings are read first because the
 * GPU family tests near the end search the stored renderer string. Limits are read into fields
 * that may already hold a default, which stays if the query writes nothing. The 16-bit render
 * texture formats are tried out rather than looked up, between a begin and an end call that put
 * the earlier framebuffer and renderbuffer bindings back.
 */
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
    // Building a std::string from null is undefined, and glGetString answers null on an error, so
    // a placeholder stands in.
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

const char* LiveGLES2CapsSource::GetString(unsigned name)
{
    return reinterpret_cast<const char*>(gGL.glGetString(name));
}

void LiveGLES2CapsSource::GetInteger(unsigned name, int* value)
{
    // Seeded with the caller's value because glGetIntegerv writes nothing when it raises an error:
    // the default then survives. Callers must therefore pass an initialized variable.
    GLint answer = *value;
    gGL.glGetIntegerv(name, &answer);
    *value = answer;
}

void LiveGLES2CapsSource::BeginRenderTextureProbe()
{
    // The current bindings are remembered before the probe objects replace them;
    // EndRenderTextureProbe binds them again.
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
    // The depth buffer is 8x8 like the probe texture, since ES 2.0 calls a framebuffer incomplete
    // when its attachments differ in size.
    gGL.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    gGL.glGenTextures(1, &m_Texture);
}

// Tests one colour format by giving the shared probe texture new 8x8 storage and asking whether
// the framebuffer is complete. Call it only between BeginRenderTextureProbe and
// EndRenderTextureProbe, which own the objects used here. The answer holds for the colour format
// together with a 16-bit depth buffer.
bool LiveGLES2CapsSource::ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type)
{
    gGL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Only level 0 gets storage, while the default minifying filter expects a full mip chain; a
    // filter without mips keeps the texture complete.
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
    // Detaching acts on the bound framebuffer, so it has to come before the previous one is bound
    // again.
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

int LiveGLCapsSourceBase::GetPhysicalMemoryMB()
{
    // The leading :: picks the global function; without it the name would find this member and
    // call itself forever. The next two methods do the same.
    return ::GetPhysicalMemoryMB();
}

int LiveGLCapsSourceBase::GetDeviceGeneration()
{
    return ::GetDeviceGeneration();
}

bool LiveGLCapsSourceBase::IsSystemVersionInRange(const char* lower, const char* upper)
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

void InitAnisoFilterGLES(GraphicsCaps& caps, GLCapsSource& source, const GLExtensionList& extensions)
{
    caps.hasAnisoFilter = extensions.Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = 1;
    // The limit is asked for only with the extension, as its enum is invalid otherwise; without it
    // the level stays 1.
    if (caps.hasAnisoFilter)
        source.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisoLevel);
}

void InitMipCapsGLES(GraphicsCaps& caps, const GLExtensionList& extensions)
{
    caps.hasMipLevelBias = extensions.Has("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = extensions.Has("GL_APPLE_texture_max_level");
}

void InitCompressedTextureFormatsGLES(GraphicsCaps& caps, const GLExtensionList& extensions, bool chromiumDxt)
{
    auto has = [&](const char* name) { return extensions.Has(name); };
    // Formats 5, 8 and 9 are converted on upload.
    caps.supportsTextureFormat[5] = false;
    caps.supportsTextureFormat[8] = false;
    caps.supportsTextureFormat[9] = false;
    // The s3tc extension covers formats 10, 11 and 12 at once; the narrower names add them singly.
    // A driver listing only GL_EXT_texture_compression_dxt1 gets 10 but neither 11 nor 12.
    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || (chromiumDxt && has("GL_CHROMIUM_texture_compression_dxt3"));
    caps.supportsTextureFormat[12] = s3tc || (chromiumDxt && has("GL_CHROMIUM_texture_compression_dxt5"));
    const bool pvrtc = has("GL_IMG_texture_compression_pvrtc");
    for (int id = 30; id <= 33; ++id)
        caps.supportsTextureFormat[id] = pvrtc;
    caps.supportsTextureFormat[34] = has("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = atc;
    caps.supportsTextureFormat[36] = atc;
}

void ProbeSixteenBitRenderTexturesGLES(GLCapsSource& source, bool supported[3])
{
    source.BeginRenderTextureProbe();
    supported[0] = source.ProbeRenderTextureFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    supported[1] = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    supported[2] = source.ProbeRenderTextureFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    source.EndRenderTextureProbe();
}

void GraphicsCaps::InitGLES20(GLCapsSource& source)
{
    InitCommonGL(source);
    const GLExtensionList extensions(source.GetString(GL_EXTENSIONS));
    auto has = [&](const char* name) { return extensions.Has(name); };

    shaderCaps = 30;
    reservedFlag0 = true;
    hasProgrammablePipeline = true;
    maxLights = 4;

    InitAnisoFilterGLES(*this, source, extensions);

    int units = 8;
    source.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Keeps the unit count within 1 to 8: a driver reporting 32 gives 8, and one reporting 0 gives
    // 1.
    units = ClampInt(units, 1, 8);
    maxTexUnits = units;
    maxTexCoords = units;
    maxTexImageUnits = units;

    source.GetInteger(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    source.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapSize);
    source.GetInteger(GL_MAX_RENDERBUFFER_SIZE, &maxRenderTextureSize);

    InitMipCapsGLES(*this, extensions);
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

    InitCompressedTextureFormatsGLES(*this, extensions, true);
    // Set here because the shared compressed format setup does not write entry 37.
    supportsTextureFormat[37] = has("GL_APPLE_texture_format_BGRA8888");

    supportsCubeRenderTexture = true;
    supportsVolumeRenderTexture = false;
    // The conditional binds more loosely than ||, so either extension gives 2 and neither gives 1.
    npotSupport = has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    hasCubeTextures = true;
    has3DTextures = false;

    // Left uninitialized because the probe writes all three entries: 5_6_5, 4_4_4_4, then 5_5_5_1.
    // They land in formats 4, 5 and 6 below, so both orders must match.
    bool sixteenBit[3];
    ProbeSixteenBitRenderTexturesGLES(source, sixteenBit);

    hasPackedDepthStencil = has("GL_OES_packed_depth_stencil");
    hasNativeDepthTexture = has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture");
    hasStencilInDepthTexture = hasNativeDepthTexture && hasPackedDepthStencil;
    hasScreenSpaceShadows = false;
    hasTwoSidedStencil = hasPackedDepthStencil;
    supportsRGBMLightmaps = false;
    hasVertexHalfFloat = has("GL_OES_vertex_half_float");
    meshFlag = false;

    // Clears the table before the supported entries are set, so it must stay ahead of them.
    // Entries 7 and 9 are skipped and keep the value they had before this call.
    for (int id = 0; id < kRenderTextureFormatCount; ++id)
        if (id != 7 && id != 9)
            supportsRenderTextureFormat[id] = false;
    supportsRenderTextureFormat[0] = true;
    supportsRenderTextureFormat[1] = hasNativeDepthTexture;
    supportsRenderTextureFormat[4] = sixteenBit[0];
    supportsRenderTextureFormat[5] = sixteenBit[1];
    supportsRenderTextureFormat[6] = sixteenBit[2];

    hasGLSL = true;
    hasDepth24 = has("GL_OES_depth24");
    hasVertexArrayObject = has("GL_OES_vertex_array_object");
    hasMapBuffer = has("GL_OES_mapbuffer");
    hasMapBufferRange = has("GL_EXT_map_buffer_range");
    useMappedDynamicBuffers = false;
    hasDebugMarker = has("GL_EXT_debug_marker");
    hasDiscardFramebuffer = has("GL_EXT_discard_framebuffer");

    // These are case-sensitive substring searches. With no renderer string the text is
    // "<unknown>", which matches none of them, so the family flags come out false.
    const bool powerVR = Contains(rendererString, "PowerVR");
    const bool adreno = Contains(rendererString, "Adreno");
    const bool mali = Contains(rendererString, "Mali");
    isPowerVROrAdreno = powerVR || adreno;
    isPowerVRAdrenoOrMali = powerVR || adreno || mali;
    isAdreno = adreno;
    // The version range is looked at only when the device generation is 10.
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

    // 16 is the fallback if the query writes nothing; a successful query replaces it, even with a
    // smaller number.
    maxVertexAttribs = 16;
    source.GetInteger(GL_MAX_VERTEX_ATTRIBS, &maxVertexAttribs);
    source.GetInteger(GL_MAX_VARYING_VECTORS, &maxVaryingVectors);
}

void GraphicsCaps::InitGLES20()
{
    // The source lives on the stack for this one call, so the setup may use it only until it
    // returns.
    LiveGLES2CapsSource source;
    InitGLES20(source);
}
