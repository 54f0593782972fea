#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/DeviceStateCache.h"

#include <new>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Id 0 is "no test"; it has no function of its own.
const GLenum kCmpFuncGLES2[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGLES2[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
} // namespace

// Creation, read-back of images, and the slots whose behaviour belongs to the fixed-function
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
    InvalidateCommon();
    // The alpha factors keep their cached values: they are only ever sent together with the colour
    // factors, which are unknown now, so the next blend state sends all four.
    blendOp = blendOpAlpha = -1;
    textureUnitCount = 0;
    for (TextureUnitStateGLES& unit : textures)
        unit.Invalidate();
    activeGLProgram = -1;

    lighting = false;
    separateSpecular = false;
    lightCount = 0;
    for (int& type : lightType)
        type = 1;
    vertexColorsExpected = true;
}

GLES2Functions& GfxDeviceGLES20Api::GL()
{
    return gGL;
}

int GfxDeviceGLES20Api::ImmediateTexCoordUnits()
{
    const int units = gGraphicsCaps.maxTexCoords;
    return units > kMaxSupportedTextureUnitsGLES ? kMaxSupportedTextureUnitsGLES : units;
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : GfxDeviceGLESBase(kCmpFuncGLES2, kStencilOpGLES2), m_UtilityFramebuffer(0), m_DynamicVBO(nullptr),
      m_ActiveColorFormat(-1), m_ActiveGpuProgram(nullptr), m_ActiveGpuProgramProps(nullptr),
      m_MVPWorldViewVersion(~0ull), m_MVPProjectionVersion(~0ull), m_DeviceBuiltinIndices(nullptr),
      m_ImmediateQuadBuffer(0)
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
    SetCreateGLESGpuProgramFunc(&CreateGlslGpuProgramGLES20);
    // Program parameters are named by the shader library's registry.
    SetPropertyNameToIDFunc(static_cast<ShaderPropertyID (*)(const char*)>(&Glazework::PropertyNameToID));
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    delete m_DynamicVBO;
    if (m_ImmediateQuadBuffer != 0)
        gGL.glDeleteBuffers(1, &m_ImmediateQuadBuffer);
}

GfxDevice* CreateGfxDeviceGLES20()
{
    gGraphicsCaps.InitGLES20();
    return new (std::nothrow) GfxDeviceGLES20();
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
// GPU programs: the vertex stage's GLSL ES program is the one drawn with; the device applies it before
// each draw with the sheet stored here.

void GfxDeviceGLES20::SetShaders(GpuProgram* const programs[kShaderTypeCount],
                                 const Glazework::PropertySheet* props)
{
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    // A program that failed to build (logged when it was made) is not drawn with: the draw goes on with
    // the fixed-function state.
    m_ActiveGpuProgram = vertex != nullptr && vertex->GetKind() == kGpuProgramKindGLSLES && vertex->IsSupported()
                             ? static_cast<GlslGpuProgramGLES20*>(vertex)
                             : nullptr;
    m_ActiveGpuProgramProps = props;
}

bool GfxDeviceGLES20::IsShaderActive(ShaderType) const
{
    return m_ActiveGpuProgram != nullptr;
}

void GfxDeviceGLES20::DestroySubProgram(SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    if (m_ActiveGpuProgram != nullptr && m_ActiveGpuProgram == subprogram->GetGpuProgram())
        m_ActiveGpuProgram = nullptr;
    delete subprogram;
}

void GfxDeviceGLES20::UseProgram(unsigned program)
{
    if (m_State.activeGLProgram == static_cast<int>(program))
        return;
    gGL.glUseProgram(program);
    m_State.activeGLProgram = static_cast<int>(program);
    m_UniformCache.SetCurrentProgram(static_cast<int>(program));
}

void GfxDeviceGLES20::ForgetProgram(unsigned program)
{
    if (program == 0)
        return;
    m_UniformCache.ForgetProgram(program);
    if (m_State.activeGLProgram == static_cast<int>(program))
    {
        m_State.activeGLProgram = -1;
        m_UniformCache.SetCurrentProgram(-1);
    }
}

void GfxDeviceGLES20::SetUniformVector(int location, int dim, const float* values)
{
    if (dim < 1 || dim > 4 || !m_UniformCache.NeedsSend(location, values, dim))
        return;
    switch (dim)
    {
    case 1:
        gGL.glUniform1fv(location, 1, values);
        break;
    case 2:
        gGL.glUniform2fv(location, 1, values);
        break;
    case 3:
        gGL.glUniform3fv(location, 1, values);
        break;
    default:
        gGL.glUniform4fv(location, 1, values);
        break;
    }
}

void GfxDeviceGLES20::SetUniformMatrix3(int location, const float values[9])
{
    if (m_UniformCache.NeedsSend<9>(location, values))
        gGL.glUniformMatrix3fv(location, 1, GL_FALSE, values);
}

void GfxDeviceGLES20::SetUniformMatrix4(int location, const float values[16])
{
    if (m_UniformCache.NeedsSend<16>(location, values))
        gGL.glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

GfxDeviceGLES20* GetCurrentDeviceGLES20()
{
    GfxDevice* device = GetRealGraphicsDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20Mobile
               ? static_cast<GfxDeviceGLES20*>(device)
               : nullptr;
}

void UseProgramGLES20(unsigned program)
{
    if (GfxDeviceGLES20* device = GetCurrentDeviceGLES20())
        device->UseProgram(program);
    else
        gGL.glUseProgram(program);
}

void ForgetProgramGLES20(unsigned program)
{
    if (GfxDeviceGLES20* device = GetCurrentDeviceGLES20())
        device->ForgetProgram(program);
}

void LinkProgramGLES20(unsigned program)
{
    // Linking resets every uniform of the program.
    ForgetProgramGLES20(program);
    gGL.glLinkProgram(program);
}

void DeleteProgramGLES20(unsigned program)
{
    if (program == 0)
        return;
    // A deleted program that is current stays in use until another is made current, and its name may
    // come back for a new one.
    ForgetProgramGLES20(program);
    gGL.glDeleteProgram(program);
}

void SetUniformVectorGLES20(int location, int dim, const float* values)
{
    if (GfxDeviceGLES20* device = GetCurrentDeviceGLES20())
    {
        device->SetUniformVector(location, dim, values);
        return;
    }
    switch (dim)
    {
    case 1:
        gGL.glUniform1fv(location, 1, values);
        break;
    case 2:
        gGL.glUniform2fv(location, 1, values);
        break;
    case 3:
        gGL.glUniform3fv(location, 1, values);
        break;
    case 4:
        gGL.glUniform4fv(location, 1, values);
        break;
    default:
        break;
    }
}

void SetUniformMatrix3GLES20(int location, const float values[9])
{
    if (GfxDeviceGLES20* device = GetCurrentDeviceGLES20())
        device->SetUniformMatrix3(location, values);
    else
        gGL.glUniformMatrix3fv(location, 1, GL_FALSE, values);
}

void SetUniformMatrix4GLES20(int location, const float values[16])
{
    if (GfxDeviceGLES20* device = GetCurrentDeviceGLES20())
        device->SetUniformMatrix4(location, values);
    else
        gGL.glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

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
    SelectTextureUnit(0);
    // The surface or upload code may set sampler values of its own.
    ForgetSamplerState(texture);
    return CreateRenderColorSurfaceGLES20(*this, texture, width, height, dim, createFlags, format);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat)
{
    EnsureUtilityFramebuffer();
    SelectTextureUnit(0);
    // The surface or upload code may set sampler values of its own.
    ForgetSamplerState(texture);
    return CreateRenderDepthSurfaceGLES20(*this, texture, width, height, depthFormat);
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    SelectTextureUnit(0);
    DestroyRenderSurfaceGLES20(RenderTargetContext(), surface);
    UpdateActiveColorFormat();
    InvalidateState();
}

bool GfxDeviceGLES20::SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face)
{
    // Leaving a target with a mip chain binds its texture to rebuild the chain.
    const RenderSurfaceBase* previous = GetActiveRenderColorSurfaceGLES20().object;
    if (previous != nullptr && (previous->flags & kRenderSurfaceMipmapFlag) != 0 && previous != color.object)
        SelectTextureUnit(0);
    const bool wasDepthOnly = IsColorTargetDepthOnly();
    const bool changed = SetRenderTargetsGLES20(RenderTargetContext(), color, depth, mipLevel, face);
    UpdateActiveColorFormat();
    // The colour mask follows the target (nothing is written to a depth-only one), so a change between the
    // two kinds makes the next blend state, even the same one, set the mask again.
    if (IsColorTargetDepthOnly() != wasDepthOnly)
        m_CurrBlendState = nullptr;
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
    SelectTextureUnit(0);
    // The surface or upload code may set sampler values of its own.
    ForgetSamplerState(texture);
    UploadTexture2DGLES20(*this, texture, dim, data, dataSize, width, height, format, mipCount, skipMipLevels);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                             int x, int y, int width, int height, int format, int)
{
    SelectTextureUnit(0);
    UploadTextureSubData2DGLES20(*this, texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int)
{
    SelectTextureUnit(0);
    // The surface or upload code may set sampler values of its own.
    ForgetSamplerState(texture);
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
    SelectTextureUnit(0);
    GrabIntoRenderTextureGLES20(RenderTargetContext(), color, depth, x, y, width, height);
}

void GfxDeviceGLES20::ReleaseAllResources()
{
    RecreateAllVBOs(*GetDynamicVBO());
    ReleaseGraphicsResources(kReleaseTextures | kReleaseShaders | kReleaseRenderTextures);
    ReleaseFixedFunctionPrograms();
    // The quad index buffer is made again on the next quad draw.
    if (m_ImmediateQuadBuffer != 0)
        gGL.glDeleteBuffers(1, &m_ImmediateQuadBuffer);
    m_ImmediateQuadBuffer = 0;
    m_UtilityFramebuffer = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    // The back buffer is RGBA8 or RGB565; render-texture format ids 0 and 4.
    const int format = GLESPlatformMainSurface().use32BitColor ? 0 : 4;
    return gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}
