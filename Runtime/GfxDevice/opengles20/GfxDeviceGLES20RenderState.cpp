#include "PlatformDependent/Linux/GlesSupport.h"
#include <cmath>

#include "Runtime/GfxDevice/DeviceStateCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// State objects, matrices, rectangles, clear, texture binding and sampler state, and invalidation.

namespace
{
const GLenum kBlendModeGLES2[kBlendModeCount] = {GL_ZERO,
                                                 GL_ONE,
                                                 GL_DST_COLOR,
                                                 GL_SRC_COLOR,
                                                 GL_ONE_MINUS_DST_COLOR,
                                                 GL_SRC_ALPHA,
                                                 GL_ONE_MINUS_SRC_COLOR,
                                                 GL_DST_ALPHA,
                                                 GL_ONE_MINUS_DST_ALPHA,
                                                 GL_SRC_ALPHA_SATURATE,
                                                 GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOpGLES2[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                             GL_MIN_EXT, GL_MAX_EXT};
// Id 0 is "no test"; it has no function of its own.
const GLenum kCmpFuncGLES2[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGLES2[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kWrapModeGLES2[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
const GLenum kMinFilterMipGLES2[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                     GL_LINEAR_MIPMAP_LINEAR};

// The depth-function cache value for "test off"; no GL compare function is 0.
const int kDepthTestOff = 0;

bool InRange(int value, int count)
{
    return value >= 0 && value < count;
}


GLenum TextureTarget(int dimension)
{
    if (dimension == kTexDim2D)
        return GL_TEXTURE_2D;
    if (dimension == kTexDimCUBE)
        return GL_TEXTURE_CUBE_MAP;
    return 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// State objects: one per distinct description, owned by the device. Ids are checked once here, so the
// setters can index their tables directly.

DeviceStateCache& GfxDeviceGLES20::StateObjects()
{
    if (m_StateObjects == nullptr)
        m_StateObjects.reset(new DeviceStateCache(kCmpFuncGLES2, kStencilOpGLES2));
    return *m_StateObjects;
}

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    return StateObjects().CreateBlendState(state);
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    return StateObjects().CreateDepthState(state);
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    return StateObjects().CreateStencilState(state);
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    return StateObjects().CreateRasterState(state);
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrBlendState && alphaRef == m_State.alphaValue)
        return;
    m_CurrBlendState = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    const GLenum src = kBlendModeGLES2[desc.srcBlend];
    const GLenum dst = kBlendModeGLES2[desc.dstBlend];
    const GLenum srcAlpha = kBlendModeGLES2[desc.srcBlendAlpha];
    const GLenum dstAlpha = kBlendModeGLES2[desc.dstBlendAlpha];
    const GLenum op = kBlendOpGLES2[desc.blendOp];
    const GLenum opAlpha = kBlendOpGLES2[desc.blendOpAlpha];
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    int mask = IsColorTargetDepthOnly() ? 0 : static_cast<int>(desc.renderTargetWriteMask);
    if (gGraphicsCaps.needsColorMaskWorkaround && !blendOff && mask != 0 && mask != kColorWriteAll &&
        MainMsaaNeedsResolve(m_UtilityFramebuffer))
        mask = kColorWriteAll;
    if (mask != m_State.colorWriteMask)
    {
        gGL.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                        (mask & kColorWriteA) != 0);
        m_State.colorWriteMask = mask;
    }

    if (!blendOff)
    {
        if (static_cast<int>(src) != m_State.srcBlend || static_cast<int>(dst) != m_State.destBlend ||
            static_cast<int>(srcAlpha) != m_State.srcBlendAlpha ||
            static_cast<int>(dstAlpha) != m_State.destBlendAlpha)
        {
            gGL.glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
            m_State.srcBlend = static_cast<int>(src);
            m_State.destBlend = static_cast<int>(dst);
            m_State.srcBlendAlpha = static_cast<int>(srcAlpha);
            m_State.destBlendAlpha = static_cast<int>(dstAlpha);
        }
        if (static_cast<int>(op) != m_State.blendOp || static_cast<int>(opAlpha) != m_State.blendOpAlpha)
        {
            const bool minMax = desc.blendOp >= kBlendOpMin || desc.blendOpAlpha >= kBlendOpMin;
            if (!minMax || gGraphicsCaps.hasBlendMinMax)
            {
                gGL.glBlendEquationSeparate(op, opAlpha);
                m_State.blendOp = static_cast<int>(op);
                m_State.blendOpAlpha = static_cast<int>(opAlpha);
            }
        }
        if (m_State.blending != 1)
        {
            gGL.glEnable(GL_BLEND);
            m_State.blending = 1;
        }
    }
    else if (m_State.blending != 0)
    {
        gGL.glDisable(GL_BLEND);
        m_State.blending = 0;
    }

    // Some tile renderers treat "greater than almost nothing" as a costly test for no gain.
    int alphaFunc = desc.alphaTest;
    if (gGraphicsCaps.isPowerVROrAdreno && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    m_State.alphaFunc = alphaFunc;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrDepthState)
        return;
    m_CurrDepthState = state;
    if (state == nullptr)
        return;
    // Only id 0 turns the test off; "never" is a real test that rejects every fragment.
    const int func =
        state->sourceState.depthFunc == kFuncDisabled ? kDepthTestOff : static_cast<int>(state->depthFunc);
    if (func != m_State.depthFunc)
    {
        if (func == kDepthTestOff)
            gGL.glDisable(GL_DEPTH_TEST);
        else
        {
            gGL.glDepthFunc(static_cast<GLenum>(func));
            gGL.glEnable(GL_DEPTH_TEST);
        }
        m_State.depthFunc = func;
    }
    const int write = state->sourceState.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        gGL.glDepthMask(write ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = write;
    }
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrStencilState && stencilRef == m_State.stencilRef)
        return;
    m_CurrStencilState = state;
    if (state == nullptr)
        return;
    const GfxStencilState& desc = state->sourceState;
    if (desc.stencilEnable)
        gGL.glEnable(GL_STENCIL_TEST);
    else
        gGL.glDisable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        gGL.glStencilFuncSeparate(GL_FRONT, state->stencilFuncFront, stencilRef, desc.readMask);
        gGL.glStencilOpSeparate(GL_FRONT, state->stencilFailOpFront, state->depthFailOpFront,
                                state->depthPassOpFront);
        gGL.glStencilFuncSeparate(GL_BACK, state->stencilFuncBack, stencilRef, desc.readMask);
        gGL.glStencilOpSeparate(GL_BACK, state->stencilFailOpBack, state->depthFailOpBack,
                                state->depthPassOpBack);
    }
    else
    {
        gGL.glStencilFunc(state->stencilFuncFront, stencilRef, desc.readMask);
        gGL.glStencilOp(state->stencilFailOpFront, state->depthFailOpFront, state->depthPassOpFront);
    }
    gGL.glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    m_CurrRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != m_State.culling)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            gGL.glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            gGL.glEnable(GL_CULL_FACE);
        }
        else
            gGL.glDisable(GL_CULL_FACE);
        m_State.culling = desc.cullMode;
    }
    if (desc.slopeScaledDepthBias != m_State.offsetFactor || desc.depthBias != m_State.offsetUnits)
    {
        gGL.glPolygonOffset(desc.slopeScaledDepthBias, desc.depthBias);
        if (desc.slopeScaledDepthBias == 0.0f && desc.depthBias == 0.0f)
            gGL.glDisable(GL_POLYGON_OFFSET_FILL);
        else
            gGL.glEnable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = desc.slopeScaledDepthBias;
        m_State.offsetUnits = desc.depthBias;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Winding and matrices

void GfxDeviceGLES20::ApplyFrontFace()
{
    gGL.glFrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_State.normalization = mode;
    const uint8_t flag = backface ? 1 : 0;
    if (m_State.appBackfaceMode != flag)
    {
        m_State.appBackfaceMode = flag;
        ApplyFrontFace();
    }
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    const uint8_t flag = enable ? 1 : 0;
    if (m_State.userBackfaceMode != flag)
    {
        m_State.userBackfaceMode = flag;
        ApplyFrontFace();
    }
}

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixDirty |= 1;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 3;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &matrix,
                        &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    m_WorldMatrix.SetIdentity();
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_MatrixDirty |= 4;
}

Matrix4x4f GfxDeviceGLES20::GetWorldViewMatrix()
{
    if (m_MatrixDirty & 3)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix,
                            &m_WorldViewMatrix);
        m_MatrixDirty &= ~3u;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGLES20::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetDeviceProjectionMatrix() const
{
    return GetProjectionMatrix();
}

// ---------------------------------------------------------------------------------------------------------
// Rectangles and clear

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    gGL.glViewport(x, y, width, height);
}

void GfxDeviceGLES20::GetViewport(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.viewport[i];
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        gGL.glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    gGL.glScissor(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        gGL.glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

bool GfxDeviceGLES20::IsScissorEnabled() const
{
    return m_State.scissor == 1;
}

void GfxDeviceGLES20::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.scissorRect[i];
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    EnsureDefaultFramebuffer();
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) != 0 && color == nullptr)
    {
        ErrorString("Clear of the colour buffer without a colour; the colour is left as it is");
        clearFlags &= ~static_cast<uint32_t>(kGfxClearColor);
    }
    if ((clearFlags & kGfxClearColor) != 0 && !IsColorTargetDepthOnly())
    {
        if (m_State.colorWriteMask != kColorWriteAll)
        {
            gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = kColorWriteAll;
            m_CurrBlendState = nullptr;
        }
        gGL.glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        gGL.glDepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        m_CurrDepthState = nullptr;
        gGL.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        gGL.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gGL.glClear(bits);
}

// ---------------------------------------------------------------------------------------------------------
// Textures

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxSupportedTextureUnitsGLES)));
        return;
    }
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (unit < m_State.textureUnitCount && state.texID == texture)
        return;
    if (m_State.activeTextureUnit != unit)
    {
        gGL.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        m_State.activeTextureUnit = unit;
    }
    const GLenum target = TextureTarget(dim);
    if (target != 0)
        gGL.glBindTexture(target, static_cast<GLuint>(texture));
    if (m_State.textureUnitCount < unit + 1)
        m_State.textureUnitCount = unit + 1;
    state.texID = texture;
    state.texDim = dim;
    if (state.texGen == kTexGenUnknown)
        state.texGen = kTexGenDisabled;
    const uint32_t bit = 1u << unit;
    m_State.texGenLinearMask =
        state.texGenLinear ? (m_State.texGenLinearMask | bit) : (m_State.texGenLinearMask & ~bit);
    m_State.texGenSphereMask =
        state.texGenSphere ? (m_State.texGenSphereMask | bit) : (m_State.texGenSphereMask & ~bit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                       TextureWrapMode wrap, int anisoLevel, bool hasMipMap, int)
{
    SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
    const GLenum target = TextureTarget(dim);
    if (target == 0)
        return;
    if (gGraphicsCaps.hasAnisoFilter)
    {
        const int level = anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
        gGL.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, level < 1 ? 1 : level);
    }
    const GLenum wrapMode = kWrapModeGLES2[wrap == kTexWrapClamp ? 1 : 0];
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapMode));
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapMode));
    int mode = InRange(filter, 3) ? static_cast<int>(filter) : kTexFilterBilinear;
    if (!hasMipMap && mode == kTexFilterTrilinear)
        mode = kTexFilterBilinear;
    const GLenum magFilter = mode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    const GLenum minFilter = hasMipMap ? kMinFilterMipGLES2[mode] : magFilter;
    gGL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    gGL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = static_cast<GLuint>(texture);
    gGL.glDeleteTextures(1, &name);
    const int units = gGraphicsCaps.maxTexImageUnits < kMaxSupportedTextureUnitsGLES
                          ? gGraphicsCaps.maxTexImageUnits
                          : kMaxSupportedTextureUnitsGLES;
    for (int unit = 0; unit < units; ++unit)
        if (m_State.textures[unit].texID == texture)
            m_State.textures[unit].Invalidate();
}

// ---------------------------------------------------------------------------------------------------------
// Invalidation

void GfxDeviceGLES20::InvalidateState()
{
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;

    m_WorldViewMatrix.SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_MatrixDirty = 7;

    m_State.Invalidate();
    ApplyFrontFace();

    // No vertex array stays enabled from before, whoever enabled it.
    const int attributes = gGraphicsCaps.maxVertexAttribs;
    for (int i = 0; i < attributes; ++i)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(i));
    if (gGraphicsCaps.hasVertexArrayObject && gGL.glBindVertexArrayOES != nullptr)
        gGL.glBindVertexArrayOES(0);
    ResetVertexAttribStateGLES20();

    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatEmission, one);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatAmbient, one);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatDiffuse, one);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatSpecular, one);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatShininess, one);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFAlphaTestRef, zero);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogColor, zero);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogParams, zero);
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFColor, one);
    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, zero);

    // After invalidation every state object must reach GL again, even an unchanged one: after a context
    // loss the GL state it stands for is gone.
    ForgetStateObjects();
}
