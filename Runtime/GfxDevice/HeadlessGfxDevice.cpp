#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

#include <cstring>

#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/Color.h"

namespace
{
const char* const kHeadlessDeviceFile = "Runtime/GfxDevice/HeadlessGfxDevice";
}

HeadlessGfxDevice::HeadlessGfxDevice(int width, int height)
    : m_Width(width), m_Height(height), m_ValidState(true)
{
    if (m_Width < 1 || m_Height < 1)
    {
        LogMessage("Headless graphics device needs a size of at least 1 x 1.", 0, kHeadlessDeviceFile,
                   __LINE__, kLogModeError, 0);
        if (m_Width < 1)
            m_Width = 1;
        if (m_Height < 1)
            m_Height = 1;
    }
    m_BackBuffer.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4, 0);
}

HeadlessGfxDevice::~HeadlessGfxDevice() = default;

bool HeadlessGfxDevice::IsValidState()
{
    return m_ValidState;
}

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
        const size_t source = (static_cast<size_t>(y + row) * m_Width + x) * 4;
        std::memcpy(rgba + row * rowBytes, m_BackBuffer.data() + source, rowBytes);
    }
    return true;
}

void HeadlessGfxDevice::FillRect(int x, int y, int width, int height, const ColorRGBA32& color)
{
    int64_t x0 = x < 0 ? 0 : x;
    int64_t y0 = y < 0 ? 0 : y;
    int64_t x1 = static_cast<int64_t>(x) + width;
    int64_t y1 = static_cast<int64_t>(y) + height;
    if (x1 > m_Width)
        x1 = m_Width;
    if (y1 > m_Height)
        y1 = m_Height;
    if (x0 >= x1 || y0 >= y1)
        return;
    // One row is filled pixel by pixel, the others are copies of it: clears cover most of the screen.
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    uint8_t* first = m_BackBuffer.data() + (y0 * m_Width + x0) * 4;
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    for (size_t offset = 0; offset < rowBytes; offset += 4)
        std::memcpy(first + offset, rgba, 4);
    for (int64_t row = y0 + 1; row < y1; ++row)
        std::memcpy(m_BackBuffer.data() + (row * m_Width + x0) * 4, first, rowBytes);
}

ColorRGBA32 HeadlessGfxDevice::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return ColorRGBA32();
    const uint8_t* pixel = m_BackBuffer.data() + (static_cast<size_t>(y) * m_Width + x) * 4;
    return ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]);
}
