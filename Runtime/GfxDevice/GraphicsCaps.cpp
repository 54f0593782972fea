/*
 * Holds the process-wide capability record, gives it cautious defaults such as one texture unit
 * and 256-texel textures, and estimates graphics memory from physical memory. The defaults stand
 * until a device setup overwrites them.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdint>

GraphicsCaps gGraphicsCaps;

// The empty braces clear both format tables, and the body then switches on texture formats 0 to 13
// and render-texture formats 7 and 9. A setup for a device that lacks one of these has to clear it
// explicitly.
GraphicsCaps::GraphicsCaps()
    : stringCounters{0, 0}, shaderCaps(5), videoMemoryMB(16.0f), reservedWord0(0), maxLights(8),
      maxAnisoLevel(1), maxTexUnits(1), maxTexCoords(1), maxTexImageUnits(1), maxTextureSize(256),
      maxCubeMapSize(64), maxRenderTextureSize(128), reservedWord1(1), hasAnisoFilter(false),
      hasMipLevelBias(false), hasMipMaxLevel(false), hasFixedFunction(true), reservedFlag0(false),
      hasProgrammablePipeline(false), hasMultiSampleRT(false), hasBlendSrcDstColor(false),
      hasSeparateAlphaBlend(false), hasBlendSub(false), hasBlendMinMax(false), reservedFlag1(false),
      textureUploadFlag(false), reservedFlag2(false), reservedFlags3{false, false, false},
      renderTextureCreationFlag(false),
      reservedFlag4(false), supportsTextureFormat{}, supportsRenderTextureFormat{},
      supportsCubeRenderTexture(false), supportsVolumeRenderTexture(false), npotSupport(0),
      hasSRGBReadWrite(false), reservedFlags5{false, false}, reservedFlag6(true), hasRenderToTexture(false),
      hasRenderToCubemap(false), hasRenderTo3D(false), hasPackedDepthStencil(false),
      hasNativeDepthTexture(false), hasStencilInDepthTexture(false), hasNativeShadowMap(false),
      hasScreenSpaceShadows(true), hasTwoSidedStencil(false), supportsRGBMLightmaps(true),
      hasVertexHalfFloat(false), meshFlag(false), textureFlag(false), reservedFlag7(true),
      gles11HasVertexArrayObject(false), gles11HasDepth24(false), gles11IsPowerVR(false), gles11IsMali(false),
      hasGLSL(false), maxVertexAttribs(0), maxVaryingVectors(0), hasDepth24(false),
      hasVertexArrayObject(false), hasMapBuffer(false), hasMapBufferRange(false),
      useMappedDynamicBuffers(false), hasDebugMarker(false), hasDiscardFramebuffer(false),
      isPowerVROrAdreno(false), isPowerVRAdrenoOrMali(false), isAdreno(false),
      needsColorMaskWorkaround(false), isMali(false), isMaliToo(false),
      useClientMemoryDynamicData(false), lateFlags{}, hasCubeTextures(false), has3DTextures(false)
{
    // The uncompressed formats are there on every device until a setup says otherwise.
    for (int id = 0; id <= 13; ++id)
        supportsTextureFormat[id] = true;
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
}

// For 3000 MB the next power of two is 4096; the gap is 1096 and a quarter is 1024, so the result
// is 1024. For 1900 MB the gap to 2048 is only 148, which is the result.
float EstimateVideoMemoryMB(int physicalMemoryMB)
{
    // An unreadable size says nothing about the memory: keep the default instead of estimating from 0.
    if (physicalMemoryMB <= 0)
        return 16.0f;
    // Above 2^30 the search for p reaches 2^31, which a 32-bit int cannot hold.
    const int64_t m = physicalMemoryMB;
    int64_t p = 1;
    while (p < m)
        p <<= 1;
    int64_t r = p - m < p / 4 ? p - m : p / 4;
    // An exact power of two has no gap, so without this floor it would yield 0: 2048 MB gives 2048
    // / 16 = 128.
    if (r < m / 16)
        r = m / 16;
    return static_cast<float>(r);
}
