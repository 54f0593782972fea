/*
 * Turns the engine's blend, stencil, matrix and texture settings into GL ES 2.0 calls, using
 * m_State as a record of what GL already holds so that repeated settings can be skipped. Blend and
 * stencil objects are compared by pointer first. Sampler settings are remembered per texture, and
 * applying them goes through the texture binding code on unit 0. The records are only right while
 * GL is changed through this device, so InvalidateState drops them and the next settings are sent
 * in full.
 */
#include <cmath>

#include "Runtime/GfxDevice/DeviceStateCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBaseImpl.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Render state, matrices, texture binding and sampler state, and invalidation; what this device shares
// with the ES 1.1 one is instantiated here.

namespace
{
// Indexed directly by the blend factors of a state object, so the entries must stay in the order
// of the enum. The same holds for the blend operations below.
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
const GLenum kWrapModeGLES2[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Indexed by filter mode: nearest, bilinear, trilinear. Only textures with mipmaps use it.
const GLenum kMinFilterMipGLES2[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                     GL_LINEAR_MIPMAP_LINEAR};

// The upper bound is exclusive: with a count of 3 the values 0 to 2 pass.
bool InRange(int value, int count)
{
    return value >= 0 && value < count;
}


// The id an invalidated unit holds.
const TextureID kTextureUnknown = -1;

// Gives 0 for a dimension other than 2D or cube, which callers take as having nothing to bind or
// set.
GLenum TextureTarget(int dimension)
{
    if (dimension == kTexDim2D)
        return GL_TEXTURE_2D;
    if (dimension == kTexDimCUBE)
        return GL_TEXTURE_CUBE_MAP;
    return 0;
}
} // namespace

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The reference value is not part of the state object, so the same object with another
    // reference still has to go through.
    if (state == m_CurrBlendState && alphaRef == m_State.alphaValue)
        return;
    m_CurrBlendState = state;
    // Null is remembered but sends nothing. The next real state then differs from the current
    // pointer and is applied.
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    const GLenum src = kBlendModeGLES2[desc.srcBlend];
    const GLenum dst = kBlendModeGLES2[desc.dstBlend];
    const GLenum srcAlpha = kBlendModeGLES2[desc.srcBlendAlpha];
    const GLenum dstAlpha = kBlendModeGLES2[desc.dstBlendAlpha];
    const GLenum op = kBlendOpGLES2[desc.blendOp];
    const GLenum opAlpha = kBlendOpGLES2[desc.blendOpAlpha];
    // Factors One and Zero for both colour and alpha mean source * 1 + target * 0, which is the
    // source itself, so blending can be switched off.
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    // A target with depth only gets no colour writes, whatever the state asks for. The workaround
    // then widens a partial mask to all channels, but only while blending is on and the main
    // multisampled target needs a resolve. A mask of 0 is never widened.
    int mask = IsColorTargetDepthOnly() ? 0 : static_cast<int>(desc.renderTargetWriteMask);
    if (gGraphicsCaps.needsColorMaskWorkaround && !blendOff && mask != 0 && mask != kColorWriteAll &&
        GLESPlatformMainMsaaNeedsResolve(m_UtilityFramebuffer))
        mask = kColorWriteAll;
    if (mask != m_State.colorWriteMask)
    {
        gGL.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                        (mask & kColorWriteA) != 0);
        m_State.colorWriteMask = mask;
    }

    if (!blendOff)
    {
        // Factors are compared only while blending is on. With blending off, GL and the record
        // both keep the last factors, so they still agree when it is switched on again.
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
            // Min and max come from an extension. Without it neither GL nor the record is touched,
            // so the previous equation remains in both. The comparison relies on min and max being
            // the last operations in the enum.
            const bool minMax = desc.blendOp >= kBlendOpMin || desc.blendOpAlpha >= kBlendOpMin;
            if (!minMax || gGraphicsCaps.hasBlendMinMax)
            {
                gGL.glBlendEquationSeparate(op, opAlpha);
                m_State.blendOp = static_cast<int>(op);
                m_State.blendOpAlpha = static_cast<int>(opAlpha);
            }
        }
        // Testing against 1 here and against 0 below, not as a boolean, lets a record holding
        // neither value lead to a GL call in both cases.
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
    // For example, "greater than 0.005" becomes disabled on these chips, while "greater than 0.5"
    // is kept.
    if (gGraphicsCaps.isPowerVROrAdreno && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    // No GL call belongs to this: ES 2.0 has no alpha test state, so function and reference are
    // only recorded. The reference is stored unchanged, because the early return at the top
    // compares against it.
    m_State.alphaFunc = alphaFunc;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // As with blending, the reference comes separately from the object, so both must match before
    // the call can be skipped.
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
    // The faces can differ only with two-sided support. Otherwise the front settings serve both
    // faces and the back ones are ignored.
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
    // Sets the write mask of both faces at once, so it is needed only once for either branch. It
    // also limits what a stencil clear can write.
    gGL.glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

// ---------------------------------------------------------------------------------------------------------
// Winding and matrices

void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_State.normalization = mode;
    SetAppBackfaceMode(backface);
}

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    StoreWorldMatrix(matrix);
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    StoreViewMatrix(matrix);
    // Projection times view, using the projection held in the built-in parameters at this moment.
    // A projection meant for this view therefore has to be set before it.
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &matrix,
                        &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    StoreProjectionMatrix(matrix);
}

// ---------------------------------------------------------------------------------------------------------
// Textures

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    // The unit indexes m_State.textures and is used as a shift count below, so it has to be
    // checked before either use.
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString(FormatString("Texture unit %d is outside the %d units of the device", unit,
                                 static_cast<int>(kMaxSupportedTextureUnitsGLES)));
        return;
    }
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (unit < m_State.textureUnitCount && state.texID == texture)
        return;
    // A unit past the ones in use keeps its binding in GL: when it already holds this texture only the
    // record of use changes.
    const bool bound = state.texID == texture && state.texDim == dim && texture != kTextureUnknown;
    const GLenum target = TextureTarget(dim);
    if (!bound)
    {
        SelectTextureUnit(unit);
        if (target != 0)
            gGL.glBindTexture(target, static_cast<GLuint>(texture));
    }
    // The count is one past the highest unit set so far and this method never lowers it: setting
    // unit 3 first makes it 4, which includes units 0 to 2 as well.
    if (m_State.textureUnitCount < unit + 1)
        m_State.textureUnitCount = unit + 1;
    state.texID = texture;
    state.texDim = dim;
    // After this a unit with a texture no longer has an unknown generation mode. A mode that was
    // already chosen is kept.
    if (state.texGen == kTexGenUnknown)
        state.texGen = kTexGenDisabled;
    // Each mask holds one bit per unit, copied from the flags of that unit: unit 2 owns the value
    // 4. The bit is cleared as well as set, so nothing remains from an earlier use of the unit.
    const uint32_t bit = 1u << unit;
    m_State.texGenLinearMask =
        state.texGenLinear ? (m_State.texGenLinearMask | bit) : (m_State.texGenLinearMask & ~bit);
    m_State.texGenSphereMask =
        state.texGenSphere ? (m_State.texGenSphereMask | bit) : (m_State.texGenSphereMask & ~bit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                       TextureWrapMode wrap, int anisoLevel, bool hasMipMap, int)
{
    // The wanted values are worked out completely before any GL call, so they can be compared as a
    // whole with those last given to this texture.
    const GLenum target = TextureTarget(dim);
    SamplerStateGLES20 wanted = {target, 0, 0, 0, 0};
    if (target != 0)
    {
        if (gGraphicsCaps.hasAnisoFilter)
        {
            // Clamped to 1 up to the device maximum: with a maximum of 8, a request for 16 gives 8
            // and a request for 0 gives 1. Without the extension the field stays 0, which later
            // means the parameter is not sent.
            const int level =
                anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
            wanted.anisoLevel = level < 1 ? 1 : level;
        }
        wanted.wrap = static_cast<int>(kWrapModeGLES2[wrap == kTexWrapClamp ? 1 : 0]);
        // The mode indexes a table of three entries, so a value outside it falls back to bilinear.
        int mode = InRange(filter, 3) ? static_cast<int>(filter) : kTexFilterBilinear;
        if (!hasMipMap && mode == kTexFilterTrilinear)
            mode = kTexFilterBilinear;
        const GLenum magFilter = mode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        wanted.magFilter = static_cast<int>(magFilter);
        // A texture without mipmaps must not get a mipmap filter: GL would treat it as incomplete
        // and sample black. It uses the magnification filter for both directions instead.
        wanted.minFilter = static_cast<int>(hasMipMap ? kMinFilterMipGLES2[mode] : magFilter);
        // The values live in the texture object: the same ones again change nothing.
        std::unordered_map<TextureID, SamplerStateGLES20>::const_iterator known =
            m_SamplerStates.find(texture);
        // This return comes before the bind, so a caller cannot count on the texture being on unit
        // 0 afterwards.
        if (known != m_SamplerStates.end() && known->second == wanted)
            return;
    }
    // The parameters go to the texture bound on the active unit, so that must be unit 0 even when unit 0
    // holds the texture already.
    SelectTextureUnit(0);
    SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
    if (target == 0)
        return;
    if (wanted.anisoLevel != 0)
        gGL.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, wanted.anisoLevel);
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_S, wanted.wrap);
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_T, wanted.wrap);
    gGL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
    gGL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
    // Stored only after GL has the values. The entry must go when the texture is deleted, since GL
    // may hand out the same name again.
    m_SamplerStates[texture] = wanted;
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = static_cast<GLuint>(texture);
    gGL.glDeleteTextures(1, &name);
    // GL can reuse a deleted name for a new texture, which starts with default parameters. An
    // entry left behind would make SetTextureParams skip the calls that texture needs.
    ForgetSamplerState(texture);
    ForgetTextureLevelsGLES20(texture);
    const int units = gGraphicsCaps.maxTexImageUnits < kMaxSupportedTextureUnitsGLES
                          ? gGraphicsCaps.maxTexImageUnits
                          : kMaxSupportedTextureUnitsGLES;
    // GL drops the deleted texture from the units of the current context, so a unit that recorded
    // it must not go on claiming the binding. The loop stops at the smaller of the device's unit
    // count and the size of the record.
    for (int unit = 0; unit < units; ++unit)
        if (m_State.textures[unit].texID == texture)
            m_State.textures[unit].Invalidate();
}

// ---------------------------------------------------------------------------------------------------------
// Invalidation

void GfxDeviceGLES20::InvalidateState()
{
    // The fog record gets an unknown mode and negative values that an ordinary fog setting does
    // not have.
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;

    ResetMatrices();
    // The combined matrix is reset together with the matrices it is built from.
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();

    m_State.Invalidate();
    // Whoever made the state unknown may have written uniforms too.
    m_UniformCache.ForgetAll();
    // With the map empty, SetTextureParams sends the full set again for each texture on its next
    // call.
    m_SamplerStates.clear();
    ApplyFrontFace();

    // No vertex array stays enabled from before, whoever enabled it.
    const int attributes = gGraphicsCaps.maxVertexAttribs;
    for (int i = 0; i < attributes; ++i)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(i));
    // The entry point belongs to an extension, so the pointer is checked as well as the
    // capability. Binding 0 returns to the default vertex array object.
    if (gGraphicsCaps.hasVertexArrayObject && gGL.glBindVertexArrayOES != nullptr)
        gGL.glBindVertexArrayOES(0);
    ResetVertexAttribStateGLES20();

    // Starting values for the fixed-function shader parameters: material and vertex colour are
    // one, while the alpha reference, fog and texture environment colours are zero.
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
    // The parameter is found by adding the unit to the first index, so the texture environment
    // colours must stay consecutive in the enum, with one for each supported unit.
    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, zero);

    // After invalidation every state object must reach GL again, even an unchanged one: after a context
    // loss the GL state it stands for is gone.
    ForgetStateObjects();
}

// Explicit instantiation: the base class members defined in GfxDeviceGLESBaseImpl.h are compiled
// here for this API, so other sources can link to them without including the definitions.
template class GfxDeviceGLESBase<GfxDeviceGLES20Api>;
