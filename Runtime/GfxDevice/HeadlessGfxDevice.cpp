/*
 * Implements a graphics device in plain memory: state setters record their arguments, and the
 * screen is a byte array with four bytes per pixel. Clear paints that array through FillPixels,
 * and ReadbackPixels and GetPixel read it. Presenting, clearing and invalidating are also counted.
 * The order of matrix calls matters, because setting the view combines it with the stored
 * projection and resets the world matrix.
 */
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

#include <cstring>

#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/Color.h"

namespace
{
const char* const kHeadlessDeviceFile = "Runtime/GfxDevice/HeadlessGfxDevice";

uint8_t ToByte(float value)
{
    // Clamping keeps the result within a byte, and the added half rounds to nearest: 0.5 gives
    // 127.5 + 0.5 = 128, and 1.0 gives 255.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

HeadlessGfxDevice::HeadlessGfxDevice(int width, int height)
    : m_Width(width), m_Height(height), m_ValidState(true), m_PresentCount(0), m_InvalidateCount(0),
      m_ClearCount(0), m_Viewport{0, 0, 0, 0}, m_Scissor{0, 0, 0, 0}, m_ScissorEnabled(false),
      m_Normalization(kNormalizationDisabled), m_Backface(false), m_UserBackface(false), m_Color{1, 1, 1, 1},
      m_AlphaRef(-1.0f), m_StencilRef(-1), m_BlendState(nullptr), m_DepthState(nullptr), m_StencilState(nullptr),
      m_RasterState(nullptr)
{
    // A bad size is logged and raised to 1 instead of failing, so 0 x 600 becomes 1 x 600 and the
    // back buffer is never empty.
    if (m_Width < 1 || m_Height < 1)
    {
        LogMessage("Headless graphics device needs a size of at least 1 x 1.", 0, kHeadlessDeviceFile,
                   __LINE__, kLogModeError, 0);
        if (m_Width < 1)
            m_Width = 1;
        if (m_Height < 1)
            m_Height = 1;
    }
    // The factors are widened before multiplying so a large size does not overflow int. All bytes
    // start at 0, which is black with zero alpha.
    m_BackBuffer.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4, 0);
    m_Viewport[2] = m_Width;
    m_Viewport[3] = m_Height;
}

HeadlessGfxDevice::~HeadlessGfxDevice() = default;

void HeadlessGfxDevice::InvalidateState()
{
    TraceServiceCall("GfxDevice::InvalidateState");
    ++m_InvalidateCount;
    InvalidateFogParams();
    // Both references return to their constructor value of -1. The recorded state objects, the
    // viewport and the scissor are not reset here.
    m_AlphaRef = -1.0f;
    m_StencilRef = -1;
}

void HeadlessGfxDevice::Clear(uint32_t clearFlags, const float color[4], float, int)
{
    // Counted before the early return, so a clear without colour still shows up in the count. The
    // depth and stencil values are ignored, as there is no such buffer to fill.
    ++m_ClearCount;
    if ((clearFlags & kGfxClearColor) == 0 || color == nullptr)
        return;
    const ColorRGBA32 rgba(ToByte(color[0]), ToByte(color[1]), ToByte(color[2]), ToByte(color[3]));
    // Only the scissor limits a clear; the viewport has no effect on it.
    if (m_ScissorEnabled)
        FillPixels(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3], rgba);
    else
        FillPixels(0, 0, m_Width, m_Height, rgba);
}

DeviceBlendState* HeadlessGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    return m_BlendCache.Get(state);
}

DeviceDepthState* HeadlessGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    DeviceDepthState* object = m_DepthCache.Get(state);
    // Written after every lookup, so the returned object carries the function of the state just
    // asked for.
    object->depthFunc = static_cast<uint32_t>(state.depthFunc);
    return object;
}

DeviceStencilState* HeadlessGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return m_StencilCache.Get(state);
}

DeviceRasterState* HeadlessGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterCache.Get(state);
}

void HeadlessGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Null leaves both the earlier state and its reference value in place; the other state setters
    // treat it the same way.
    if (state == nullptr)
        return;
    m_BlendState = state;
    m_AlphaRef = alphaRef;
}

void HeadlessGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    if (state != nullptr)
        m_RasterState = state;
}

void HeadlessGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    if (state != nullptr)
        m_DepthState = state;
}

void HeadlessGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == nullptr)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

// Projection has to be set before the view, since the combined matrix is computed only here from
// the projection stored at that moment. The world matrix is reset too, so an object's transform
// must be set after this call.
void HeadlessGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    Matrix4x4f viewProj;
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &matrix, &viewProj);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, viewProj);
    m_World.SetIdentity();
}

void HeadlessGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Stored twice, as a member and as a built-in value. The view-projection value is left alone
    // until the next SetViewMatrix.
    m_Projection = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
}

Matrix4x4f HeadlessGfxDevice::GetWorldViewMatrix()
{
    Matrix4x4f worldView;
    // Right after SetViewMatrix the world matrix is identity, so the result equals the view.
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_World, &worldView);
    return worldView;
}

const Matrix4x4f& HeadlessGfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

void HeadlessGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_Normalization = mode;
    m_Backface = backface;
}

void HeadlessGfxDevice::SetColor(const float color[4])
{
    // The size comes from the member, because an array parameter is really a pointer and its
    // sizeof would be a pointer's. The caller must supply four floats.
    std::memcpy(m_Color, color, sizeof(m_Color));
}

void HeadlessGfxDevice::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void HeadlessGfxDevice::GetViewport(int values[4]) const
{
    std::memcpy(values, m_Viewport, sizeof(m_Viewport));
}

void HeadlessGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    // Giving a rectangle also turns scissoring on. It is stored unclipped; FillPixels trims it to
    // the buffer when a clear uses it.
    m_ScissorEnabled = true;
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
}

void HeadlessGfxDevice::GetScissorRect(int values[4]) const
{
    std::memcpy(values, m_Scissor, sizeof(m_Scissor));
}

void HeadlessGfxDevice::DisableFog()
{
    DisableFogParams();
}

void HeadlessGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // An invalid handle returns before the state is invalidated, so destroying the same surface
    // again costs nothing. The handle is a reference, so the caller's own object pointer becomes
    // null.
    if (!surface.IsValid())
        return;
    surface.object = nullptr;
    InvalidateState();
}

void HeadlessGfxDevice::BeginFrame()
{
    TraceServiceCall("GfxDevice::BeginFrame");
    m_InsideFrame = true;
}

void HeadlessGfxDevice::EndFrame()
{
    TraceServiceCall("GfxDevice::EndFrame");
    m_InsideFrame = false;
}

void HeadlessGfxDevice::PresentFrame()
{
    TraceServiceCall("GfxDevice::PresentFrame");
    // Nothing is swapped or erased, so the pixels can still be read after presenting.
    ++m_PresentCount;
}

void HeadlessGfxDevice::FinishRendering()
{
    TraceServiceCall("GfxDevice::FinishRendering");
}

void HeadlessGfxDevice::ReleaseAllResources()
{
    ReleaseGraphicsResources(kReleaseTextures | kReleaseShaders | kReleaseRenderTextures);
    InvalidateState();
}

// Copies a rectangle into tightly packed rows of width * 4 bytes, so rgba needs room for width *
// height * 4. A rectangle that lies even partly outside is refused, not clipped, and then rgba
// stays untouched.
bool HeadlessGfxDevice::ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    TraceServiceCall("GfxDevice::ReadbackPixels");
    // 64-bit sums so a huge rectangle cannot wrap around into the buffer.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t top = static_cast<int64_t>(y) + height;
    if (rgba == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || right > m_Width || top > m_Height)
    {
        LogMessageString(
            FormatString("Reading pixels out of bounds: (%d, %d, %d, %d) of a %d x %d back buffer.", x, y,
                         width, height, m_Width, m_Height),
            0, kHeadlessDeviceFile, __LINE__, kLogModeError, 0);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row)
    {
        // Rows are stored one after another from y = 0. In an 800-wide buffer, x = 10 and y = 2
        // start at (2 * 800 + 10) * 4 = 6440.
        const size_t source = (static_cast<size_t>(y + row) * m_Width + x) * 4;
        std::memcpy(rgba + row * rowBytes, m_BackBuffer.data() + source, rowBytes);
    }
    return true;
}

void HeadlessGfxDevice::FillPixels(int x, int y, int width, int height, const ColorRGBA32& color)
{
    // The rectangle is cut to the buffer while its far edge still counts from the original x: x =
    // -5 with width 20 fills columns 0 to 14.
    int64_t x0 = x < 0 ? 0 : x;
    int64_t y0 = y < 0 ? 0 : y;
    int64_t x1 = static_cast<int64_t>(x) + width;
    int64_t y1 = static_cast<int64_t>(y) + height;
    if (x1 > m_Width)
        x1 = m_Width;
    if (y1 > m_Height)
        y1 = m_Height;
    // Covers empty, negative and fully outside rectangles. It must come before the row size is
    // computed, where a negative difference would turn into a huge unsigned number.
    if (x0 >= x1 || y0 >= y1)
        return;
    // One row is filled pixel by pixel, the others are copies of it: clears cover most of the screen.
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    uint8_t* first = m_BackBuffer.data() + (y0 * m_Width + x0) * 4;
    // Spelling out the channels fixes the byte order in the buffer, which GetPixel relies on when
    // it reads them back.
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    for (size_t offset = 0; offset < rowBytes; offset += 4)
        std::memcpy(first + offset, rgba, 4);
    for (int64_t row = y0 + 1; row < y1; ++row)
        std::memcpy(m_BackBuffer.data() + (row * m_Width + x0) * 4, first, rowBytes);
}

ColorRGBA32 HeadlessGfxDevice::GetPixel(int x, int y) const
{
    // Outside the buffer the answer is a default-constructed colour with no log entry, unlike
    // ReadbackPixels, which reports the error.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return ColorRGBA32();
    const uint8_t* pixel = m_BackBuffer.data() + (static_cast<size_t>(y) * m_Width + x) * 4;
    return ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]);
}

void HeadlessGfxDevice::DestroySubProgram(SubProgram* subprogram)
{
    // The device takes ownership here, so the caller must not use the pointer afterwards. Null is
    // allowed, as delete ignores it.
    delete subprogram;
}
