/*
 * Turns state requests into GL calls, many of them only when they differ from the cached State,
 * and prepares matrices and immediate vertices on the CPU. The filtered setters compare with
 * m_State, send the difference and then write the cache, so a GL call made past m_State makes
 * later comparisons wrong. Storing a world or view matrix marks the world-view product dirty, and
 * WorldViewMatrix rebuilds it when next asked. Immediate vertices collect after ImmediateBegin
 * until the device's ImmediateEnd, which ImmediateVertex also calls itself when a batch is full.
 */
#pragma once
// The members of GfxDeviceGLESBase. Included by one source of each device, after that device's GL table
// header (the GL names below are its own), which then instantiates the base for its Api.

#include <cstring>

#include "Runtime/GfxDevice/DeviceStateCache.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace GLESBaseDetail
{
inline uint8_t ColorByte(float value)
{
    // Truncated, not rounded.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // The clamp keeps the product within what a byte holds: 0.5 gives 127.5 and so 127, while 2.0
    // is cut to 1.0 and gives 255.
    return static_cast<uint8_t>(clamped * 255.0f);
}

// The table is a template parameter because each Api brings its own table type.
template <class Table> void SetCap(Table& gl, GLenum cap, bool on)
{
    if (on)
        gl.glEnable(cap);
    else
        gl.glDisable(cap);
}
} // namespace GLESBaseDetail

template <class Api>
GfxDeviceGLESBase<Api>::GfxDeviceGLESBase(const uint32_t* compareFunctions, const uint32_t* stencilOperations)
    : m_CurrBlendState(nullptr), m_CurrDepthState(nullptr), m_CurrStencilState(nullptr), m_CurrRasterState(nullptr),
      m_DefaultFramebuffer(-1), m_ImmediateMode(kPrimitiveTriangles), m_CompareFunctions(compareFunctions),
      m_StencilOperations(stencilOperations), m_WorldViewDirty(true), m_WorldViewVersion(0),
      m_ProjectionVersion(0)
{
    // Zeroing the raw bytes requires the Api's vertex type to be plain data. Until the setters are
    // called, normal, colour (alpha included) and texture coordinates are all zero.
    std::memset(&m_ImmediateCurrent, 0, sizeof(m_ImmediateCurrent));
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
}

// Defaulted here and not in the header, because deleting the unique_ptr's DeviceStateCache needs
// the complete type, which only this header includes.
template <class Api> GfxDeviceGLESBase<Api>::~GfxDeviceGLESBase() = default;

// ---------------------------------------------------------------------------------------------------------
// Flags other devices use; these ignore them.

template <class Api> void GfxDeviceGLESBase<Api>::SetDeviceFlagB(bool) {}

template <class Api> bool GfxDeviceGLESBase<Api>::GetDeviceFlagB() const
{
    return false;
}

template <class Api> void GfxDeviceGLESBase<Api>::SetDeviceFlagC(int) {}

template <class Api> int GfxDeviceGLESBase<Api>::GetDeviceFlagC() const
{
    return 0;
}

template <class Api> void GfxDeviceGLESBase<Api>::SetDeviceFlagD(int) {}

template <class Api> int GfxDeviceGLESBase<Api>::GetDeviceFlagD() const
{
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// State objects: one per distinct description, owned by the device; ids are checked once there, so the
// setters can index their tables directly.

template <class Api> DeviceStateCache& GfxDeviceGLESBase<Api>::StateObjects()
{
    if (m_StateObjects == nullptr)
        m_StateObjects.reset(new DeviceStateCache(m_CompareFunctions, m_StencilOperations));
    return *m_StateObjects;
}

template <class Api> DeviceBlendState* GfxDeviceGLESBase<Api>::CreateBlendState(const GfxBlendState& state)
{
    return StateObjects().CreateBlendState(state);
}

template <class Api> DeviceDepthState* GfxDeviceGLESBase<Api>::CreateDepthState(const GfxDepthState& state)
{
    return StateObjects().CreateDepthState(state);
}

template <class Api> DeviceStencilState* GfxDeviceGLESBase<Api>::CreateStencilState(const GfxStencilState& state)
{
    return StateObjects().CreateStencilState(state);
}

template <class Api> DeviceRasterState* GfxDeviceGLESBase<Api>::CreateRasterState(const GfxRasterState& state)
{
    return StateObjects().CreateRasterState(state);
}

// Drops the object pointers but not the cached GL values. The next SetDepthState then gets past
// its early return, even for the same object, and compares field by field.
template <class Api> void GfxDeviceGLESBase<Api>::ForgetStateObjects()
{
    m_CurrBlendState = nullptr;
    m_CurrDepthState = nullptr;
    m_CurrStencilState = nullptr;
    m_CurrRasterState = nullptr;
}

template <class Api> void GfxDeviceGLESBase<Api>::SetDepthState(const DeviceDepthState* state)
{
    // The shortcut holds only as long as code that changes the cached depth values elsewhere also
    // clears this pointer, as Clear does.
    if (state == m_CurrDepthState)
        return;
    m_CurrDepthState = state;
    // A null state is remembered as the current one, but GL and the cache stay as they were.
    if (state == nullptr)
        return;
    auto& gl = Api::GL();
    // The cache value for "test off" is 0, which no GL compare function is. Only id 0 turns the test off;
    // "never" is a real test that rejects every fragment.
    const int kDepthTestOff = 0;
    const int func =
        state->sourceState.depthFunc == kFuncDisabled ? kDepthTestOff : static_cast<int>(state->depthFunc);
    if (func != m_State.depthFunc)
    {
        if (func == kDepthTestOff)
            gl.glDisable(GL_DEPTH_TEST);
        else
        {
            gl.glDepthFunc(static_cast<GLenum>(func));
            // A cached 0 (off) or -1 (unknown) means the test may be disabled, so it is switched
            // on here. Going from one real function to another finds it on already, and the enable
            // is repeated only if the Api asks for that.
            if (Api::kEnableDepthTestWithEveryFunction || m_State.depthFunc <= kDepthTestOff)
                gl.glEnable(GL_DEPTH_TEST);
        }
        m_State.depthFunc = func;
    }
    // Brought to 0 or 1, so that the unknown marker -1 differs from both and forces a send.
    const int write = state->sourceState.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        gl.glDepthMask(write ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = write;
    }
}

// There is no early return for a repeated object: its fields are compared again, which sends
// nothing while the cache still matches.
template <class Api> void GfxDeviceGLESBase<Api>::SetRasterState(const DeviceRasterState* state)
{
    m_CurrRasterState = state;
    if (state == nullptr)
        return;
    auto& gl = Api::GL();
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != m_State.culling)
    {
        // Modes other than back and front disable culling and leave GL's cull side alone; turning
        // culling on again sends the side afresh.
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            gl.glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            gl.glEnable(GL_CULL_FACE);
        }
        else
            gl.glDisable(GL_CULL_FACE);
        m_State.culling = desc.cullMode;
    }
    // One GL call carries both values, so a change in either sends both. After InvalidateCommon
    // the cache holds -1000 for each, so a description with 0 and 0 still differs and has the
    // offset disabled.
    if (desc.slopeScaledDepthBias != m_State.offsetFactor || desc.depthBias != m_State.offsetUnits)
    {
        gl.glPolygonOffset(desc.slopeScaledDepthBias, desc.depthBias);
        GLESBaseDetail::SetCap(gl, GL_POLYGON_OFFSET_FILL,
                               desc.slopeScaledDepthBias != 0.0f || desc.depthBias != 0.0f);
        m_State.offsetFactor = desc.slopeScaledDepthBias;
        m_State.offsetUnits = desc.depthBias;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Winding and texture units

template <class Api> void GfxDeviceGLESBase<Api>::ApplyFrontFace()
{
    // The culled side follows the winding by itself.
    Api::GL().glFrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
}

// The two backface flags combine by equality: 0 with 0 and 1 with 1 make clockwise the front, 1
// with 0 and 0 with 1 make it counter-clockwise. Flipping both therefore ends at the winding it
// started from.
template <class Api> void GfxDeviceGLESBase<Api>::SetAppBackfaceMode(bool backface)
{
    const uint8_t flag = backface ? 1 : 0;
    if (m_State.appBackfaceMode != flag)
    {
        m_State.appBackfaceMode = flag;
        ApplyFrontFace();
    }
}

template <class Api> void GfxDeviceGLESBase<Api>::SetUserBackfaceMode(bool enable)
{
    const uint8_t flag = enable ? 1 : 0;
    if (m_State.userBackfaceMode != flag)
    {
        m_State.userBackfaceMode = flag;
        ApplyFrontFace();
    }
}

// Units count from zero, so unit 3 is GL_TEXTURE0 + 3. Texture binds act on the active unit; code
// that calls glActiveTexture directly must update this cache field, or a later select is wrongly
// skipped.
template <class Api> void GfxDeviceGLESBase<Api>::SelectTextureUnit(int unit)
{
    if (m_State.activeTextureUnit == unit)
        return;
    Api::GL().glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_State.activeTextureUnit = unit;
}

// ---------------------------------------------------------------------------------------------------------
// Matrices

template <class Api> void GfxDeviceGLESBase<Api>::StoreWorldMatrix(const Matrix4x4f& matrix)
{
    // Objects drawn in a row often share a matrix: the products made from it still hold.
    if (std::memcmp(m_WorldMatrix.GetPtr(), matrix.GetPtr(), sizeof(float) * 16) == 0)
        return;
    // The comparison is bytewise, so 0.0 and -0.0 count as different; that costs one more multiply
    // but gives no wrong result.
    m_WorldMatrix = matrix;
    // The version does not rise here but in WorldViewMatrix. Code that compares WorldViewVersion
    // has to ask for the product first, or it misses this change.
    m_WorldViewDirty = true;
}

template <class Api> void GfxDeviceGLESBase<Api>::StoreViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // The order for callers is view first, then world: a world matrix stored before the view is
    // lost here.
    m_WorldMatrix.SetIdentity();
    m_WorldViewDirty = true;
}

template <class Api> void GfxDeviceGLESBase<Api>::StoreProjectionMatrix(const Matrix4x4f& matrix)
{
    // The projection is kept both in this member, which the getters read, and in the built-in
    // parameter, so the two have to be written together. Unlike the world matrix it is not
    // compared, so storing an equal one raises the version too.
    m_ProjectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    ++m_ProjectionVersion;
}

template <class Api> const Matrix4x4f& GfxDeviceGLESBase<Api>::WorldViewMatrix()
{
    // Ten matrices stored without a question in between cost one multiply here and raise the
    // version by one.
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix,
                            &m_WorldViewMatrix);
        m_WorldViewDirty = false;
        ++m_WorldViewVersion;
    }
    return m_WorldViewMatrix;
}

template <class Api> void GfxDeviceGLESBase<Api>::ResetMatrices()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    // Identity times identity is known, so the product is set directly and counts as up to date.
    // The versions still rise, because products that callers kept from earlier matrices no longer
    // hold.
    m_WorldViewDirty = false;
    ++m_WorldViewVersion;
    ++m_ProjectionVersion;
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
}

// Not const, unlike the getters below, because asking may rebuild the product. The result is a
// copy and does not follow later changes.
template <class Api> Matrix4x4f GfxDeviceGLESBase<Api>::GetWorldViewMatrix()
{
    return WorldViewMatrix();
}

template <class Api> const Matrix4x4f& GfxDeviceGLESBase<Api>::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

template <class Api> const Matrix4x4f& GfxDeviceGLESBase<Api>::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

template <class Api> const Matrix4x4f& GfxDeviceGLESBase<Api>::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

// No conversion is made for the device, so this is the same matrix that GetProjectionMatrix
// returns.
template <class Api> const Matrix4x4f& GfxDeviceGLESBase<Api>::GetDeviceProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

// ---------------------------------------------------------------------------------------------------------
// Rectangles and clear

template <class Api> void GfxDeviceGLESBase<Api>::SetViewport(int x, int y, int width, int height)
{
    // Sent on each call without a comparison; the cached copy is there so GetViewport can answer
    // without asking GL.
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    Api::GL().glViewport(x, y, width, height);
}

template <class Api> void GfxDeviceGLESBase<Api>::GetViewport(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.viewport[i];
}

template <class Api> void GfxDeviceGLESBase<Api>::SetScissorRect(int x, int y, int width, int height)
{
    auto& gl = Api::GL();
    // Only the enable is filtered. The unknown marker -1 differs from 1, so the first call after
    // an invalidation sends it, while the rectangle goes out each time.
    if (m_State.scissor != 1)
    {
        gl.glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    gl.glScissor(x, y, width, height);
}

template <class Api> void GfxDeviceGLESBase<Api>::DisableScissor()
{
    // Both 1 and the unknown -1 lead to the disable. The cached rectangle is kept, so
    // GetScissorRect goes on returning the last one set.
    if (m_State.scissor != 0)
    {
        Api::GL().glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

template <class Api> bool GfxDeviceGLESBase<Api>::IsScissorEnabled() const
{
    // The unknown state -1 reads as not enabled.
    return m_State.scissor == 1;
}

template <class Api> void GfxDeviceGLESBase<Api>::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.scissorRect[i];
}

template <class Api>
void GfxDeviceGLESBase<Api>::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    EnsureDefaultFramebuffer();
    auto& gl = Api::GL();
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) != 0 && color == nullptr)
    {
        ErrorString("Clear of the colour buffer without a colour; the colour is left as it is");
        // Only the colour request is dropped; depth and stencil asked for in the same call are
        // still cleared.
        clearFlags &= ~static_cast<uint32_t>(kGfxClearColor);
    }
    if ((clearFlags & kGfxClearColor) != 0 && ActiveTargetTakesColor())
    {
        // glClear obeys the colour mask, so a mask left by an earlier state would keep channels
        // from being cleared. The blend object is forgotten because GL no longer holds its mask.
        if (m_State.colorWriteMask != kColorWriteAll)
        {
            gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = kColorWriteAll;
            m_CurrBlendState = nullptr;
        }
        gl.glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        // The depth mask limits glClear as well, so writing is opened first. The depth object must
        // be forgotten with it: otherwise setting the same object again would return early and
        // leave depth writes on for a state that wants them off.
        gl.glDepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        m_CurrDepthState = nullptr;
        gl.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        gl.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // If no bit was gathered, as when colour alone is asked of a depth-only target, this touches
    // no buffer.
    gl.glClear(bits);
}

// ---------------------------------------------------------------------------------------------------------
// Frames, present and read-back

template <class Api> int GfxDeviceGLESBase<Api>::GetFrameStatsPolicy()
{
    return 1;
}

template <class Api> void GfxDeviceGLESBase<Api>::BeginFrame()
{
    m_InsideFrame = true;
}

template <class Api> void GfxDeviceGLESBase<Api>::EndFrame()
{
    m_InsideFrame = false;
}

template <class Api> void GfxDeviceGLESBase<Api>::PresentFrame()
{
    GLESPlatformPresentFrame();
}

template <class Api> bool GfxDeviceGLESBase<Api>::IsValidState()
{
    return true;
}

template <class Api> void GfxDeviceGLESBase<Api>::FinishRendering()
{
    // Blocks until GL has completed all commands given so far, so it stalls the caller.
    Api::GL().glFinish();
}

template <class Api>
bool GfxDeviceGLESBase<Api>::ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0)
    {
        ErrorString(FormatString("Cannot read back %d x %d pixels at (%d, %d)%s", width, height, x, y,
                                 rgba == nullptr ? " into no memory" : ""));
        return false;
    }
    // The destination must hold width * height * 4 bytes, so 64 x 32 pixels need 8192. GL delivers
    // the bottom row first.
    Api::GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

template <class Api> int GfxDeviceGLESBase<Api>::GetDefaultHDRRTFormat() const
{
    // There is no separate HDR format here; callers get the ordinary render target format.
    return GetDefaultRTFormat();
}

template <class Api> int GfxDeviceGLESBase<Api>::GetNativeTextureFormat(int format) const
{
    return format;
}

// ---------------------------------------------------------------------------------------------------------
// Immediate mode: collection; the device draws in its ImmediateEnd.

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateBegin(GfxPrimitiveType type)
{
    // Only the vertex list is emptied. The running normal, colour and texture coordinates carry
    // over from the primitive before.
    m_ImmediateMode = type;
    m_ImmediateVertices.clear();
}

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    // Triangles are cut on a multiple of 3, all other types on a multiple of 4. With a batch limit
    // of 256, triangles would be cut at 258, since 256 leaves a remainder of 1, and the others at
    // 256. The cut happens when the next vertex arrives, so a batch that is exactly full waits for
    // it.
    const size_t primitiveSize = m_ImmediateMode == kPrimitiveTriangles ? 3 : 4;
    if (count >= Api::kImmediateBatchVertices && count % primitiveSize == 0)
    {
        // A strip goes on from its last two vertices, or the triangles joining the batches would be lost.
        // The batch holds a multiple of four, so the carried pair keeps the strip's winding.
        const bool strip = m_ImmediateMode == kPrimitiveTriangleStrip;
        // Copied out first, because ImmediateBegin empties the list they stand in.
        ImmediateVertexType carried[2];
        if (strip)
        {
            carried[0] = m_ImmediateVertices[count - 2];
            carried[1] = m_ImmediateVertices[count - 1];
        }
        const GfxPrimitiveType mode = m_ImmediateMode;
        ImmediateEnd();
        ImmediateBegin(mode);
        if (strip)
        {
            // For a strip cut at 256, vertices 254 and 255 open the new batch, and vertex 256
            // completes the triangle that spans the cut. The new batch starts with two vertices
            // but is again cut at a multiple of four, so the next pair fits as well.
            m_ImmediateVertices.push_back(carried[0]);
            m_ImmediateVertices.push_back(carried[1]);
        }
    }
    // This call completes a vertex: the position joins the running attributes and a copy of the
    // whole is stored. Normal, colour and coordinates must therefore be set before the vertex they
    // belong to.
    m_ImmediateCurrent.vertex[0] = x;
    m_ImmediateCurrent.vertex[1] = y;
    m_ImmediateCurrent.vertex[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCurrent.color[0] = GLESBaseDetail::ColorByte(r);
    m_ImmediateCurrent.color[1] = GLESBaseDetail::ColorByte(g);
    m_ImmediateCurrent.color[2] = GLESBaseDetail::ColorByte(b);
    m_ImmediateCurrent.color[3] = GLESBaseDetail::ColorByte(a);
}

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateTexCoordAll(float x, float y, float z)
{
    const float coords[3] = {x, y, z};
    // The unit count comes from the Api and is not checked here, so it must not exceed the units
    // in the vertex's texCoords. The inner loop follows the width of that array, at most 3; with
    // two floats per unit, z is dropped.
    const int units = Api::ImmediateTexCoordUnits();
    for (int unit = 0; unit < units; ++unit)
        for (size_t i = 0; i < sizeof(m_ImmediateCurrent.texCoords[0]) / sizeof(float); ++i)
            m_ImmediateCurrent.texCoords[unit][i] = coords[i];
}

template <class Api> void GfxDeviceGLESBase<Api>::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // The bound is the size of the array, not ImmediateTexCoordUnits, so a unit that
    // ImmediateTexCoordAll leaves out can still be set.
    const int unitCount =
        static_cast<int>(sizeof(m_ImmediateCurrent.texCoords) / sizeof(m_ImmediateCurrent.texCoords[0]));
    if (unit < 0 || unit >= unitCount)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    const float coords[3] = {x, y, z};
    for (size_t i = 0; i < sizeof(m_ImmediateCurrent.texCoords[0]) / sizeof(float); ++i)
        m_ImmediateCurrent.texCoords[unit][i] = coords[i];
}
