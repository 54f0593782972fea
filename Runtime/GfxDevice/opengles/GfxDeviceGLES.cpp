/*
 * Drives OpenGL ES 1.1 through gGLES and keeps a record of what was last sent, so that repeated
 * blend, stencil and normalization settings can be skipped; matrices are loaded on each call. The
 * setters compare with m_State or the last applied state object, send what differs and then update
 * the record. InvalidateState ties both sides together: it resets the record to unknown values and
 * puts GL into the few known states the record assumes. The capability record has to be filled
 * before construction, because the constructor and the unit count read it. Surface and texture
 * calls mostly select unit 0 and forward to shared functions, which borrow this device's one
 * framebuffer name through RenderTargetContext.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <new>

#include "Runtime/GfxDevice/DeviceStateCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBaseImpl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Creation, render state, matrices, surfaces, uploads and invalidation; what this device shares with the
// ES 2.0 one is instantiated here. Lighting, fog, textures, combiners and immediate mode are in
// GfxDeviceGLESFixedFunction.cpp.

namespace
{
// Id 0 is "no test"; it has no function of its own.
const GLenum kCmpFuncGLES11[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// No wrapping stencil operations on ES 1.1: they saturate.
const GLenum kStencilOpGLES11[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE, GL_INCR,
                                                  GL_DECR, GL_INVERT, GL_INCR,    GL_DECR};
// Not available as that side of the blend (GL_ZERO is 0, so "none" needs a value of its own).
const GLenum kNoBlendFactor = 0xFFFFFFFFu;
// Indexed by blend mode, in the same order as the destination table below. ES 1.1 takes
// destination colour only as a source factor and source colour only as a destination factor, so
// mode 2 is GL_DST_COLOR here and kNoBlendFactor below, while mode 3 is the reverse with
// GL_SRC_COLOR.
const GLenum kBlendSourceGLES11[kBlendModeCount] = {GL_ZERO,
                                                    GL_ONE,
                                                    GL_DST_COLOR,
                                                    kNoBlendFactor,
                                                    GL_ONE_MINUS_DST_COLOR,
                                                    GL_SRC_ALPHA,
                                                    kNoBlendFactor,
                                                    GL_DST_ALPHA,
                                                    GL_ONE_MINUS_DST_ALPHA,
                                                    GL_SRC_ALPHA_SATURATE,
                                                    GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendDestGLES11[kBlendModeCount] = {GL_ZERO,
                                                  GL_ONE,
                                                  kNoBlendFactor,
                                                  GL_SRC_COLOR,
                                                  kNoBlendFactor,
                                                  GL_SRC_ALPHA,
                                                  GL_ONE_MINUS_SRC_COLOR,
                                                  GL_DST_ALPHA,
                                                  GL_ONE_MINUS_DST_ALPHA,
                                                  kNoBlendFactor,
                                                  GL_ONE_MINUS_SRC_ALPHA};

void SetCap(GLenum cap, bool on)
{
    GLESBaseDetail::SetCap(gGLES, cap, on);
}
} // namespace

// Most fields get values no real setting equals, so the next comparison fails and the setting is
// sent. The enabled flag has no unknown value: false claims that GL_TEXTURE_2D is off, which holds
// only because GfxDeviceGLES::InvalidateState also disables it on the units in use.
void TextureUnitStateGLES11::Invalidate()
{
    texID = -1;
    rgbCombiner = -1;
    alphaCombiner = -1;
    texGen = kTexGenUnknown;
    textureMatrix.SetIdentity();
    bias = 1000000.0f;
    // The stored matrix is the identity, but GL may hold anything for this unit, so the two flags
    // differ until the identity has really been loaded.
    identityMatrix = true;
    identityMatrixApplied = false;
    enabled = false;
}

// Changes only the record and sends nothing to GL. A caller that needs GL to match goes through
// GfxDeviceGLES::InvalidateState.
void DeviceStateGLES11::Invalidate()
{
    InvalidateCommon();
    lighting = -1;
    for (LightStateGLES11& light : lights)
    {
        light.enabled = -1;
        light.quadAtten = -1.0f;
        light.spotAngle = -1000.0f;
    }
    for (TextureUnitStateGLES11& unit : textures)
        unit.Invalidate();
}

GLES11Functions& GfxDeviceGLESApi::GL()
{
    return gGLES;
}

// The order matters: the cache is made unknown before the common state is reset, and
// InvalidateState comes last because it sends GL calls and deletes m_DynamicVBO, which therefore
// has to be null by then.
GfxDeviceGLES::GfxDeviceGLES()
    : GfxDeviceGLESBase(kCmpFuncGLES11, kStencilOpGLES11), m_LastCombiners(nullptr),
      m_LastCombinerProps(nullptr), m_RenderTextureFramebuffer(0), m_DynamicVBO(nullptr)
{
    m_State.Invalidate();
    ConsolePrintf("Creating OpenGLES1.x graphics device\n");
    ResetCommonState();
    m_Renderer = kGfxRendererOpenGLES;
    m_UprightRenderTextures = 1;
    m_UnusedFlag = 0;
    SetMaxRenderBufferSize(gGraphicsCaps.maxRenderTextureSize);
    // The capability flag keeps what the extension string says, but buffers draw from client arrays: Mesa's
    // ES 1.1 context lists GL_OES_vertex_array_object and then refuses its calls, and every ES 1.1 context
    // has client arrays.
    SetVertexArrayObjectSupportGLES(false);
    InvalidateState();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    delete m_DynamicVBO;
}

GfxDevice* CreateGfxDeviceGLES()
{
    // Has to come before the constructor, which reads the maximum render texture size and, through
    // InvalidateState, the number of texture units.
    gGraphicsCaps.InitGLES11();
    return new (std::nothrow) GfxDeviceGLES();
}

// Clamped to 0 to 8, because callers index m_State.textures and GL units with it: a reported 16
// gives 8, and a negative count gives 0.
int GfxDeviceGLES::TextureUnitCount() const
{
    const int units = gGraphicsCaps.maxTexImageUnits;
    return units < 0 ? 0 : (units > kMaxTextureUnitsGLES11 ? kMaxTextureUnitsGLES11 : units);
}

// Applies colour mask, blending and alpha test, each against its own cache, so switching between
// two similar state objects sends only the differences. A null state is just remembered: GL keeps
// its settings, and the next real state gets past the pointer comparison.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The pointer stands for the whole state, so this shortcut is valid only while nothing else
    // the state depends on has changed. SetRenderTargets clears m_CurrBlendState for that reason,
    // as the colour mask below also depends on the target.
    if (state == m_CurrBlendState && alphaRef == m_State.alphaValue)
        return;
    m_CurrBlendState = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;

    // A target without colour gets mask 0 whatever the state asks for.
    const int mask = ActiveSurfaceTakesColorGLES() ? static_cast<int>(desc.renderTargetWriteMask) : 0;
    if (mask != m_State.colorWriteMask)
    {
        gGLES.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                          (mask & kColorWriteA) != 0);
        m_State.colorWriteMask = mask;
    }

    const GLenum src = kBlendSourceGLES11[desc.srcBlend];
    const GLenum dst = kBlendDestGLES11[desc.dstBlend];
    // One and zero for both colour and alpha is a plain overwrite, so blending can be off. If only
    // the alpha factors differ from that, blending is turned on with the colour factors GL_ONE and
    // GL_ZERO.
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;
    // An unsupported factor draws unblended instead of passing 0xFFFFFFFF to glBlendFunc. The
    // destination is tested first, so a pair with both sides unsupported logs only the destination
    // warning.
    if (!blendOff && dst == kNoBlendFactor)
    {
        WarningString("Blend mode not supported by OpenGLES! Check destination factor");
        blendOff = true;
    }
    else if (!blendOff && src == kNoBlendFactor)
    {
        WarningString("Blend mode not supported by OpenGLES! Check source factor");
        blendOff = true;
    }
    if (blendOff)
    {
        // An unknown value of -1 also passes this test, so the disable is sent after an
        // invalidation. The cached factors stay as they are, since GL keeps them while blending is
        // off; turning it on again with the same pair needs only glEnable.
        if (m_State.blending != 0)
        {
            gGLES.glDisable(GL_BLEND);
            m_State.blending = 0;
        }
    }
    else
    {
        if (static_cast<int>(src) != m_State.srcBlend || static_cast<int>(dst) != m_State.destBlend)
        {
            gGLES.glBlendFunc(src, dst);
            m_State.srcBlend = static_cast<int>(src);
            m_State.destBlend = static_cast<int>(dst);
        }
        if (m_State.blending != 1)
        {
            gGLES.glEnable(GL_BLEND);
            m_State.blending = 1;
        }
    }

    // PowerVR pays for "greater than almost nothing" and gains nothing from it.
    int alphaFunc = desc.alphaTest;
    if (gGraphicsCaps.gles11IsPowerVR && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    // Compares the adjusted function, not the one in the state. On PowerVR, "greater" with
    // reference 0.005 becomes disabled and is cached as such; the same state with 0.3 then differs
    // and sends glAlphaFunc with GL_GREATER and the enable.
    if (alphaFunc != m_State.alphaFunc || alphaRef != m_State.alphaValue)
    {
        if (alphaFunc == kFuncDisabled)
            gGLES.glDisable(GL_ALPHA_TEST);
        else
        {
            gGLES.glAlphaFunc(kCmpFuncGLES11[alphaFunc], alphaRef);
            gGLES.glEnable(GL_ALPHA_TEST);
        }
        m_State.alphaFunc = alphaFunc;
        // Stored even when the test is off, because the early return at the top compares against
        // this value.
        m_State.alphaValue = alphaRef;
    }
}

// Sends the whole stencil setup whenever the state object or the reference changes. ES 1.1 has one
// stencil setup for both faces, so the front-face values serve for both; they go to GL directly
// and so must already be GL enums.
void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrStencilState && stencilRef == m_State.stencilRef)
        return;
    m_CurrStencilState = state;
    if (state == nullptr)
        return;
    const GfxStencilState& desc = state->sourceState;
    SetCap(GL_STENCIL_TEST, desc.stencilEnable != 0);
    gGLES.glStencilFunc(state->stencilFuncFront, stencilRef, desc.readMask);
    gGLES.glStencilOp(state->stencilFailOpFront, state->depthFailOpFront, state->depthPassOpFront);
    gGLES.glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

// ---------------------------------------------------------------------------------------------------------
// Winding and matrices

void GfxDeviceGLES::ApplyNormalization(int mode)
{
    // At most one of the two capabilities is on. GL_NORMALIZE divides each normal by its own
    // length and copes with any scale; GL_RESCALE_NORMAL applies one factor taken from the
    // model-view matrix, which is right only for unit normals under uniform scale, such as a
    // factor of 0.5 for a scale of 2.
    if (mode == m_State.normalization)
        return;
    SetCap(GL_NORMALIZE, mode == kNormalizationFull);
    SetCap(GL_RESCALE_NORMAL, mode == kNormalizationScale);
    m_State.normalization = mode;
}

void GfxDeviceGLES::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    ApplyNormalization(mode);
    SetAppBackfaceMode(backface);
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    gGLES.glMatrixMode(GL_MODELVIEW);
    gGLES.glLoadMatrixf(matrix.GetPtr());
    StoreViewMatrix(matrix);
}

// Stored first, so that WorldViewMatrix takes in the new matrix. No glMatrixMode is sent:
// GL_MODELVIEW has to be current already.
void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    StoreWorldMatrix(matrix);
    gGLES.glLoadMatrixf(WorldViewMatrix().GetPtr());
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    StoreProjectionMatrix(matrix);
    gGLES.glMatrixMode(GL_PROJECTION);
    gGLES.glLoadMatrixf(matrix.GetPtr());
    // Switched back because SetWorldMatrix loads into whichever matrix stack is current; left on
    // GL_PROJECTION, the next object's matrix would overwrite the projection.
    gGLES.glMatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------------------
// Framebuffers

bool GfxDeviceGLES::ActiveTargetTakesColor() const
{
    return ActiveSurfaceTakesColorGLES();
}

// A negative m_DefaultFramebuffer means not asked yet. The query records whatever is bound at that
// moment, so it has to run before a render target is bound for the first time. Without the
// framebuffer extension the answer is 0.
void GfxDeviceGLES::EnsureDefaultFramebuffer()
{
    if (m_DefaultFramebuffer >= 0)
        return;
    GLint framebuffer = 0;
    if (gGLES.glBindFramebufferOES != nullptr)
        gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    m_DefaultFramebuffer = framebuffer;
}

// ---------------------------------------------------------------------------------------------------------
// No GPU programs on this device.

void GfxDeviceGLES::SetShaders(GpuProgram* const programs[kShaderTypeCount], const Glazework::PropertySheet*)
{
    if (programs == nullptr)
        return;
    // A null array or an array of nulls means "no programs" and passes silently; the first real
    // program logs one error and ends the search.
    for (int type = 0; type < kShaderTypeCount; ++type)
        if (programs[type] != nullptr)
        {
            ErrorString("Shaders are not supported by OpenGLES!");
            return;
        }
}

bool GfxDeviceGLES::IsShaderActive(ShaderType) const
{
    return false;
}

void GfxDeviceGLES::SetGpuProgramParameterBlock(const uint8_t*) {}

void GfxDeviceGLES::DestroySubProgram(SubProgram* subprogram)
{
    delete subprogram;
}

// ---------------------------------------------------------------------------------------------------------
// Vertex buffers

VBO* GfxDeviceGLES::CreateVBO()
{
    VBO* vbo = new GLESVBO();
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Taken off the device's register before it is freed, so that ReleaseAllResources does not
    // reach a deleted buffer.
    UnregisterVBO(vbo);
    delete vbo;
}

// The device owns the result, and InvalidateState deletes it, so callers should ask again each
// time and not keep the pointer across an invalidation.
DynamicVBO* GfxDeviceGLES::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicGLESVBO();
    return m_DynamicVBO;
}

// ---------------------------------------------------------------------------------------------------------
// Render surfaces and texture uploads: the shared ES 1.1 code binds textures on unit 0 through SetTexture,
// so unit 0 is made active first.

void GfxDeviceGLES::EnsureRenderTextureFramebuffer()
{
    if (m_RenderTextureFramebuffer == 0 && gGLES.glGenFramebuffersOES != nullptr)
        gGLES.glGenFramebuffersOES(1, &m_RenderTextureFramebuffer);
}

RenderTargetContextGLES GfxDeviceGLES::RenderTargetContext()
{
    RenderTargetContextGLES context;
    context.device = this;
    // Passed by address, so the shared code works on the device's own framebuffer name and not on
    // a copy.
    context.framebuffer = &m_RenderTextureFramebuffer;
    return context;
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                            TextureDimension dim, uint32_t createFlags, int format)
{
    EnsureRenderTextureFramebuffer();
    SelectTextureUnit(0);
    return CreateRenderColorSurfaceGLES(*this, texture, width, height, dim, createFlags, format);
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat)
{
    EnsureRenderTextureFramebuffer();
    SelectTextureUnit(0);
    return CreateRenderDepthSurfaceGLES(*this, texture, width, height, depthFormat);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    SelectTextureUnit(0);
    DestroyRenderSurfaceGLES(RenderTargetContext(), surface);
    // The whole cache is dropped, not just the surface's part, so destroying a surface also
    // deletes the dynamic vertex buffer and makes later state calls send everything again.
    InvalidateState();
}

bool GfxDeviceGLES::SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int mipLevel, int face)
{
    SelectTextureUnit(0);
    const bool changed = SetRenderTargetsGLES(RenderTargetContext(), color, depth, mipLevel, face);
    // The colour mask depends on whether the new target takes colour.
    if (changed)
        m_CurrBlendState = nullptr;
    return changed;
}

void GfxDeviceGLES::MarkSurfaceForDiscard(RenderSurfaceHandle) {}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface() const
{
    return GetActiveRenderColorSurfaceGLES();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return GetActiveRenderDepthSurfaceGLES();
}

void GfxDeviceGLES::NoOpSurfaceHook2() {}

// The upload flags, usage mode and colour space are ignored on this device.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                    int width, int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                    int)
{
    SelectTextureUnit(0);
    UploadTexture2DGLES(*this, texture, dim, data, dataSize, width, height, format, mipCount, skipMipLevels);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                           int y, int width, int height, int format, int)
{
    SelectTextureUnit(0);
    UploadTextureSubData2DGLES(*this, texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDeviceGLES::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    return ReadbackImageGLES(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                          int width, int height)
{
    SelectTextureUnit(0);
    GrabIntoRenderTextureGLES(RenderTargetContext(), color, depth, x, y, width, height);
}

// GetDynamicVBO makes a streaming buffer if there is none, so the reference is valid for the
// rebuild; InvalidateState then deletes that buffer, which is why it comes last.
void GfxDeviceGLES::ReleaseAllResources()
{
    RecreateAllVBOs(*GetDynamicVBO());
    ReleaseGraphicsResources(kReleaseTextures | kReleaseShaders | kReleaseRenderTextures);
    InvalidateState();
}

int GfxDeviceGLES::GetDefaultRTFormat() const
{
    const int format = GetActiveSurfaceFormatGLES();
    // The range is checked before the format is used as an index. A negative, too large or
    // unsupported format gives format 0.
    return format >= 0 && format < kRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format]
               ? format
               : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Invalidation

void GfxDeviceGLES::InvalidateState()
{
    InvalidateFogParams();
    // Comes before the GL calls below, because some of them record a known value, such as
    // activeTextureUnit, which this reset would wipe out.
    m_State.Invalidate();
    const int units = TextureUnitCount();
    // Makes GL agree with the enabled flags, which the reset above set to false. Each unit has to
    // be active while its GL_TEXTURE_2D is turned off.
    for (int unit = 0; unit < units; ++unit)
    {
        gGLES.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gGLES.glDisable(GL_TEXTURE_2D);
    }
    gGLES.glActiveTexture(GL_TEXTURE0);
    m_State.activeTextureUnit = 0;
    // ES 1.1 guarantees at least eight lights, so the indices 0 to 7 are valid. The cached light
    // states stay at -1, so the next use of a light still sends its enable or disable.
    for (int light = 0; light < kMaxLightsGLES11; ++light)
        gGLES.glDisable(GL_LIGHT0 + static_cast<GLenum>(light));
    gGLES.glDisable(GL_LIGHTING);
    gGLES.glHint(GL_FOG_HINT, GL_NICEST);
    gGLES.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    ApplyFrontFace();

    // The next GetDynamicVBO makes a new one.
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    // The units' combiner caches were just reset, so the last program must not count as applied
    // any more.
    m_LastCombiners = nullptr;
    m_LastCombinerProps = nullptr;

    // GL's model-view matrix is whatever it was; the next world or view matrix loads it.
    ResetMatrices();
    ResetClientArrayStateGLES();

    gGLES.glFogf(GL_FOG_DENSITY, 0.0f);
    gGLES.glDisable(GL_FOG);
    // Fog is the exception to "unknown": GL_FOG has just been disabled, so the record can say so.
    m_FogParams.mode = kFogDisabled;

    // After a context change the GL state the applied objects stand for is gone: they must reach GL again.
    ForgetStateObjects();
}

template class GfxDeviceGLESBase<GfxDeviceGLESApi>;
