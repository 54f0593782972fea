#pragma once
// The process-wide capability record: limits, extension flags, supported texture and render-texture
// formats and vendor flags. Constructed with its defaults before start-up, filled once by the device
// factory while the new context is current (InitGLES20 for OpenGL ES 2.0), and only read afterwards.
// Fields without a meaning of their own keep the values given so that their readers behave the same.

#include <string>

class GLCapsSource;

enum
{
    kTextureFormatCount = 41,
    kRenderTextureFormatCount = 20,
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    std::string fixedFunctionVersionString;
    std::string extraString; // filled by no device
    int stringCounters[2];

    // Shader capability level: depth textures, shadows and the deferred paths need at least 20.
    int shaderCaps;
    // Memory assumed for graphics, in megabytes.
    float videoMemoryMB;
    int reservedWord0;
    int maxLights;
    int maxAnisoLevel;
    int maxTexUnits;      // units a GPU program may use
    int maxTexCoords;     // coordinate sets immediate mode fills
    int maxTexImageUnits; // units the device's per-unit loops cover
    int maxTextureSize;
    int maxCubeMapSize;
    int maxRenderTextureSize;
    int reservedWord1;

    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasFixedFunction;
    bool reservedFlag0;
    bool hasProgrammablePipeline;
    bool hasMultiSampleRT;
    bool hasBlendSrcDstColor;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax; // also gates the blend-equation call
    bool reservedFlag1;
    bool textureUploadFlag; // read by texture image uploads
    bool reservedFlag2;
    bool reservedFlags3[3];
    bool renderTextureCreationFlag; // read by render-texture creation
    bool reservedFlag4;

    bool supportsTextureFormat[kTextureFormatCount];             // by TextureFormat id
    bool supportsRenderTextureFormat[kRenderTextureFormatCount]; // by render-texture format id
    bool supportsCubeRenderTexture;
    bool supportsVolumeRenderTexture;
    int npotSupport; // 0 none, 1 restricted, 2 full
    bool hasSRGBReadWrite;
    bool reservedFlags5[2];
    bool reservedFlag6;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasRenderTo3D;
    bool hasPackedDepthStencil;
    bool hasNativeDepthTexture;
    bool hasStencilInDepthTexture;
    bool hasNativeShadowMap;
    bool hasScreenSpaceShadows;
    bool hasTwoSidedStencil;
    bool supportsRGBMLightmaps;
    bool hasVertexHalfFloat;
    bool meshFlag;    // read by mesh code
    bool textureFlag; // read by texture code
    bool reservedFlag7;

    // Set only by the OpenGL ES 1.1 setup.
    bool gles11HasVertexArrayObject;
    bool gles11HasDepth24;
    bool gles11IsPowerVR;
    bool gles11IsMali;

    bool hasGLSL;
    int maxVertexAttribs;
    int maxVaryingVectors;
    bool hasDepth24;
    bool hasVertexArrayObject;
    bool hasMapBuffer;
    // GL_EXT_map_buffer_range: a range of a buffer maps for writing, its old contents given up.
    bool hasMapBufferRange;
    bool useMappedDynamicBuffers;
    bool hasDebugMarker;
    bool hasDiscardFramebuffer;
    bool isPowerVROrAdreno;
    bool isPowerVRAdrenoOrMali;
    bool isAdreno;
    bool needsColorMaskWorkaround;
    bool isMali;
    bool isMaliToo;
    bool useClientMemoryDynamicData;
    // The first is read by texture code, the seventh by render-texture creation, the eighth by mesh
    // renderers; the third is disableSoftShadows.
    bool lateFlags[8];
    // Whether cube and volume textures can be sampled at all (not rendered to).
    bool hasCubeTextures;
    bool has3DTextures;

    bool DisableSoftShadows() const { return lateFlags[2]; }

    // The parts of the setup shared by both OpenGL ES devices: strings, their log lines, the memory
    // estimate.
    void InitCommonGL(GLCapsSource& source);
    // The OpenGL ES 2.0 setup over what the source answers.
    void InitGLES20(GLCapsSource& source);
    // The OpenGL ES 2.0 setup over the current context and this machine.
    void InitGLES20();
    // The OpenGL ES 1.1 setup over what the source answers, and over the current ES 1.1 context.
    void InitGLES11(GLCapsSource& source);
    void InitGLES11();
};

// The one record of the process.
extern GraphicsCaps gGraphicsCaps;

// The graphics memory estimate from physical megabytes: the smallest power of two p not below m, then
// max(min(p - m, p / 4), m / 16). Memory that could not be read (0 or less) keeps the default 16.
float EstimateVideoMemoryMB(int physicalMemoryMB);
