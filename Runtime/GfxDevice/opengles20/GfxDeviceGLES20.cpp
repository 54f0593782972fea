#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <new>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Creation, frames, present and read-back, and the slots whose behaviour belongs to the fixed-function
// emulation, the programs, the vertex buffers and the render textures. Render state is in
// GfxDeviceGLES20RenderState.cpp.

void TextureUnitStateGLES::Invalidate()
{
    texID = -1;
    texDim = kTexDimNone;
    rgbCombiner = -1;
    alphaCombiner = -1;
    for (float& component : envColor)
        component = -1.0f;
    texGen = kTexGenUnknown;
    textureMatrix.SetIdentity();
    identityMatrix = true;
    texGenLinear = false;
    texGenSphere = false;
    bias = 1000000.0f;
}

void DeviceStateGLES20::Invalidate()
{
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = -1;
    // The alpha factors keep their cached values: they are only ever sent together with the colour
    // factors, which are unknown now, so the next blend state sends all four.
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    culling = -1;
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    appBackfaceMode = 0;
    userBackfaceMode = 0;
    normalization = -1;
    scissor = -1;
    stencilRef = -1;
    activeTextureUnit = -1;
    textureUnitCount = 0;
    for (TextureUnitStateGLES& unit : textures)
        unit.Invalidate();
    texGenLinearMask = 0;
    texGenSphereMask = 0;
    activeGLProgram = -1;

    lighting = false;
    separateSpecular = false;
    colorMaterial = -1;
    for (int i = 0; i < 4; ++i)
    {
        matDiffuse[i] = matAmbient[i] = matSpecular[i] = matEmissive[i] = -1.0f;
        ambient[i] = -1.0f;
        color[i] = -1.0f;
    }
    matShininess = -1.0f;
    lightCount = 0;
    for (int& type : lightType)
        type = 1;
    vertexColorsExpected = true;
    for (int i = 0; i < 4; ++i)
        viewport[i] = scissorRect[i] = 0;
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : m_MatrixDirty(0), m_CurrBlendState(nullptr), m_CurrDepthState(nullptr), m_CurrStencilState(nullptr),
      m_CurrRasterState(nullptr), m_UtilityFramebuffer(0), m_DynamicVBO(nullptr), m_DefaultFramebuffer(-1),
      m_ActiveColorFormat(-1)
{
    // The alpha blend factors are cached across invalidation; start them unknown.
    m_State.srcBlendAlpha = -1;
    m_State.destBlendAlpha = -1;
    m_State.Invalidate();
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    ResetCommonState();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES20Mobile;
    m_UprightRenderTextures = 1;
    m_UnusedFlag = 0;
    ForgetStateObjects();
    m_UtilityFramebuffer = 0;
    SetMaxRenderBufferSize(gGraphicsCaps.maxRenderTextureSize);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    delete m_DynamicVBO;
    for (auto& entry : m_CachedBlendStates)
        delete entry.second;
    for (auto& entry : m_CachedDepthStates)
        delete entry.second;
    for (auto& entry : m_CachedStencilStates)
        delete entry.second;
    for (auto& entry : m_CachedRasterStates)
        delete entry.second;
}

GfxDevice* CreateGfxDeviceGLES20()
{
    gGraphicsCaps.InitGLES20();
    return new (std::nothrow) GfxDeviceGLES20();
}

void GfxDeviceGLES20::ForgetStateObjects()
{
    m_CurrBlendState = nullptr;
    m_CurrDepthState = nullptr;
    m_CurrStencilState = nullptr;
    m_CurrRasterState = nullptr;
}

void GfxDeviceGLES20::EnsureUtilityFramebuffer()
{
    if (m_UtilityFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
        gGL.glGenFramebuffers(1, &m_UtilityFramebuffer);
}

void GfxDeviceGLES20::EnsureDefaultFramebuffer()
{
    if (m_DefaultFramebuffer >= 0)
        return;
    GLint framebuffer = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    m_DefaultFramebuffer = framebuffer;
}

bool GfxDeviceGLES20::IsColorTargetDepthOnly() const
{
    return m_ActiveColorFormat == 1 || m_ActiveColorFormat == 3;
}

// ---------------------------------------------------------------------------------------------------------
// Flags other devices use; this one ignores them.

void GfxDeviceGLES20::SetDeviceFlagB(bool) {}

bool GfxDeviceGLES20::GetDeviceFlagB() const
{
    return false;
}

void GfxDeviceGLES20::SetDeviceFlagC(int) {}

int GfxDeviceGLES20::GetDeviceFlagC() const
{
    return 0;
}

void GfxDeviceGLES20::SetDeviceFlagD(int) {}

int GfxDeviceGLES20::GetDeviceFlagD() const
{
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Fixed-function emulation state: recorded here, turned into uniforms by draw preparation.

void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    for (int i = 0; i < 4; ++i)
    {
        m_State.matAmbient[i] = i == 3 ? 1.0f : ambient[i];
        m_State.matDiffuse[i] = diffuse[i];
        m_State.matSpecular[i] = i == 3 ? 1.0f : specular[i];
        m_State.matEmissive[i] = i == 3 ? 1.0f : emissive[i];
    }
    m_State.matShininess = shininess < 0.0f ? 0.0f : 128.0f * (shininess < 1.0f ? shininess : 1.0f);
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.color[i] = color[i];
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.ambient[i] = ambient[i];
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient,
                                        Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

void GfxDeviceGLES20::DisableLights(int startLight)
{
    if (startLight < 0)
        startLight = 0;
    if (startLight < m_State.lightCount)
        m_State.lightCount = startLight;
}

void GfxDeviceGLES20::SetLight(int, const GfxVertexLight&)
{
    // Lights reach shaders through draw preparation, which this device does not do yet.
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    if (m_FogParams.mode != kFogDisabled)
    {
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int, const Glazework::TextureBinding*,
                                                               const Glazework::PropertySheet*)
{
    return TextureCombinersHandle();
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    combiners = TextureCombinersHandle();
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle, const Glazework::PropertySheet*) {}

void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxSupportedTextureUnitsGLES)));
        return;
    }
    TextureUnitStateGLES& state = m_State.textures[unit];
    state.texGen = texGen;
    state.identityMatrix = identity;
    if (identity || matrix == nullptr)
        state.textureMatrix.SetIdentity();
    else
        std::memcpy(state.textureMatrix.GetPtr(), matrix, sizeof(float) * 16);
    state.texGenLinear = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.texGenSphere =
        texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
    const uint32_t bit = 1u << unit;
    m_State.texGenLinearMask =
        state.texGenLinear ? (m_State.texGenLinearMask | bit) : (m_State.texGenLinearMask & ~bit);
    m_State.texGenSphereMask =
        state.texGenSphere ? (m_State.texGenSphereMask | bit) : (m_State.texGenSphereMask & ~bit);
}

bool GfxDeviceGLES20::IsTexGenObjectOrEyeLinear(int unit) const
{
    return unit >= 0 && unit < kMaxSupportedTextureUnitsGLES && m_State.textures[unit].texGenLinear;
}

bool GfxDeviceGLES20::IsTexGenSphereMap(int unit) const
{
    return unit >= 0 && unit < kMaxSupportedTextureUnitsGLES && m_State.textures[unit].texGenSphere;
}

bool GfxDeviceGLES20::HasTexGenLinearUnits() const
{
    return m_State.texGenLinearMask != 0;
}

bool GfxDeviceGLES20::HasTexGenSphereUnits() const
{
    return m_State.texGenSphereMask != 0;
}

void GfxDeviceGLES20::SetGpuProgramParameterBlock(const uint8_t*) {}

void GfxDeviceGLES20::SetShaders(GpuProgram* const[kShaderTypeCount], const Glazework::PropertySheet*) {}

bool GfxDeviceGLES20::IsShaderActive(ShaderType) const
{
    return false;
}

void GfxDeviceGLES20::DestroySubProgram(GpuProgram*) {}

// ---------------------------------------------------------------------------------------------------------
// Vertex buffers

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnregisterVBO(vbo);
    delete vbo;
}

DynamicVBO* GfxDeviceGLES20::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicGLES2VBO();
    return m_DynamicVBO;
}

// ---------------------------------------------------------------------------------------------------------
// Render surfaces and texture uploads: the work is in RenderTextureGLES20 and TexturesGLES20, which bind
// textures on unit 0 through SetTexture; unit 0 is made active first, since SetTexture skips a texture
// already bound there without selecting the unit.

void GfxDeviceGLES20::SelectTextureUnit0()
{
    if (m_State.activeTextureUnit != 0)
    {
        gGL.glActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
}

RenderTargetContextGLES GfxDeviceGLES20::RenderTargetContext()
{
    RenderTargetContextGLES context;
    context.device = this;
    context.framebuffer = &m_UtilityFramebuffer;
    return context;
}

void GfxDeviceGLES20::UpdateActiveColorFormat()
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurfaceGLES20().object;
    m_ActiveColorFormat = color != nullptr ? color->format : -1;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                              TextureDimension dim, uint32_t createFlags, int format)
{
    EnsureUtilityFramebuffer();
    SelectTextureUnit0();
    return CreateRenderColorSurfaceGLES20(*this, texture, width, height, dim, createFlags, format);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat)
{
    EnsureUtilityFramebuffer();
    SelectTextureUnit0();
    return CreateRenderDepthSurfaceGLES20(*this, texture, width, height, depthFormat);
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    SelectTextureUnit0();
    DestroyRenderSurfaceGLES20(RenderTargetContext(), surface);
    UpdateActiveColorFormat();
    InvalidateState();
}

bool GfxDeviceGLES20::SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face)
{
    // Leaving a target with a mip chain binds its texture to rebuild the chain.
    const RenderSurfaceBase* previous = GetActiveRenderColorSurfaceGLES20().object;
    if (previous != nullptr && (previous->flags & kRenderSurfaceMipmapFlag) != 0 && previous != color.object)
        SelectTextureUnit0();
    const bool changed = SetRenderTargetsGLES20(RenderTargetContext(), color, depth, mipLevel, face);
    UpdateActiveColorFormat();
    return changed;
}

void GfxDeviceGLES20::MarkSurfaceForDiscard(RenderSurfaceHandle surface)
{
    MarkSurfaceForDiscardGLES20(surface);
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface() const
{
    return GetActiveRenderColorSurfaceGLES20();
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() const
{
    return GetActiveRenderDepthSurfaceGLES20();
}

void GfxDeviceGLES20::NoOpSurfaceHook2() {}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, int format, int mipCount, uint32_t, int skipMipLevels,
                                      int, int)
{
    SelectTextureUnit0();
    UploadTexture2DGLES20(*this, texture, dim, data, dataSize, width, height, format, mipCount, skipMipLevels);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                             int x, int y, int width, int height, int format, int)
{
    SelectTextureUnit0();
    UploadTextureSubData2DGLES20(*this, texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int)
{
    SelectTextureUnit0();
    UploadTextureCubeGLES20(*this, texture, data, dataSize, faceDataSize, size, format, mipCount);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    return ReadbackImageGLES20(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    SelectTextureUnit0();
    GrabIntoRenderTextureGLES20(RenderTargetContext(), color, depth, x, y, width, height);
}

// ---------------------------------------------------------------------------------------------------------
// Immediate mode is drawn by the fixed-function emulation; until it is here nothing is collected.

void GfxDeviceGLES20::ImmediateVertex(float, float, float) {}

void GfxDeviceGLES20::ImmediateNormal(float, float, float) {}

void GfxDeviceGLES20::ImmediateColor(float, float, float, float) {}

void GfxDeviceGLES20::ImmediateTexCoordAll(float, float, float) {}

void GfxDeviceGLES20::ImmediateTexCoord(int, float, float, float) {}

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType) {}

void GfxDeviceGLES20::ImmediateEnd() {}

// ---------------------------------------------------------------------------------------------------------
// Frames, present and read-back

int GfxDeviceGLES20::GetFrameStatsPolicy()
{
    return 1;
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
}

void GfxDeviceGLES20::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceGLES20::PresentFrame()
{
    PlatformPresentFrame();
}

bool GfxDeviceGLES20::IsValidState()
{
    return true;
}

void GfxDeviceGLES20::FinishRendering()
{
    gGL.glFinish();
}

bool GfxDeviceGLES20::ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0)
    {
        ErrorString(FormatString("Cannot read back %d x %d pixels at (%d, %d)%s", width, height, x, y,
                                 rgba == nullptr ? " into no memory" : ""));
        return false;
    }
    gGL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

void GfxDeviceGLES20::ReleaseAllResources()
{
    RecreateAllVBOs(*GetDynamicVBO());
    ReleaseGraphicsResources(kReleaseTextures | kReleaseShaders | kReleaseRenderTextures);
    m_UtilityFramebuffer = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    // The back buffer is RGBA8 or RGB565; render-texture format ids 0 and 4.
    const int format = GetMainGlesSurface().use32BitColor ? 0 : 4;
    return gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return GetDefaultRTFormat();
}

int GfxDeviceGLES20::GetNativeTextureFormat(int format) const
{
    return format;
}
