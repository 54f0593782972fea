#include "Runtime/Graphics/ImagePixels.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kWriteFormats = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char* const kReadFormats =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

uint8_t ToByte(float v)
{
    // NaN fails both tests and becomes 0.
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

float ToFloat(uint8_t b)
{
    return static_cast<float>(b) / 255.0f;
}

int Address(int c, int extent, bool clamp)
{
    if (c >= 0 && c < extent)
        return c;
    if (extent <= 0)
        return 0;
    if (clamp)
        return c < 0 ? 0 : extent - 1;
    // A true modulo, in 64 bits so that INT_MIN has no overflow on the way.
    const int64_t e = extent;
    return static_cast<int>(((static_cast<int64_t>(c) % e) + e) % e);
}

bool IsDXT(int format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

bool IsWritable(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32;
}

bool IsReadable(int format)
{
    return IsWritable(format) || format == kTexFormatBGRA32;
}

void WritePixel(uint8_t* p, int format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = ToByte(c.a);
        break;
    case kTexFormatRGB24:
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        break;
    case kTexFormatRGBA32:
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
        break;
    case kTexFormatARGB32:
        p[0] = ToByte(c.a);
        p[1] = ToByte(c.r);
        p[2] = ToByte(c.g);
        p[3] = ToByte(c.b);
        break;
    default:
        break;
    }
}

ColorRGBA32 ReadPixel(const uint8_t* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    default:
        return ColorRGBA32(255, 255, 255, 255);
    }
}

ColorRGBAf ToColorf(const ColorRGBA32& c)
{
    return ColorRGBAf(ToFloat(c.r), ToFloat(c.g), ToFloat(c.b), ToFloat(c.a));
}

// The block grid is (width + 3) / 4 blocks wide, so widths that are not multiples of 4 still address the
// block that holds the pixel.
const uint8_t* DXTBlock(const uint8_t* pixels, int width, int format, int bx, int by)
{
    const size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const size_t blocksWide = static_cast<size_t>((width + 3) / 4);
    return pixels + (static_cast<size_t>(by) * blocksWide + static_cast<size_t>(bx)) * blockBytes;
}
} // namespace

void SetImagePixel(const ImageReference& view, int x, int y, bool clamp, const ColorRGBAf& colour)
{
    if (!view.IsValid())
        return;
    const int format = view.GetFormat();
    if (!IsWritable(format))
    {
        ErrorString(kWriteFormats);
        return;
    }
    x = Address(x, view.GetWidth(), clamp);
    y = Address(y, view.GetHeight(), clamp);
    WritePixel(view.GetRowPtr(y) + static_cast<size_t>(x) * BytesPerPixel(format), format, colour);
}

ColorRGBA32 GetImagePixel(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return ColorRGBA32(255, 255, 255, 255);
    x = Address(x, width, clamp);
    y = Address(y, height, clamp);
    if (IsDXT(format))
    {
        uint8_t rgba[64];
        DecompressDXTBlock(format, DXTBlock(pixels, width, format, x / 4, y / 4), rgba);
        const uint8_t* p = rgba + ((y & 3) * 4 + (x & 3)) * 4;
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
    if (!IsReadable(format))
    {
        ErrorString(kReadFormats);
        return ColorRGBA32(255, 255, 255, 255);
    }
    const size_t bpp = static_cast<size_t>(BytesPerPixel(format));
    return ReadPixel(pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bpp,
                     format);
}

bool SetImagePixelBlock(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colourCount, const ColorRGBAf* colours)
{
    if (IsCompressedFormat(format))
    {
        ErrorString(kWriteFormats);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (static_cast<int64_t>(colourCount) < static_cast<int64_t>(blockWidth) * blockHeight || colours == nullptr)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    const int64_t right = static_cast<int64_t>(x) + blockWidth;
    const int64_t top = static_cast<int64_t>(y) + blockHeight;
    if (x < 0 || y < 0 || right < 0 || top < 0 || right > width || top > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsWritable(format) || pixels == nullptr)
    {
        ErrorString(kWriteFormats);
        return false;
    }
    const size_t bpp = static_cast<size_t>(BytesPerPixel(format));
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = pixels + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * bpp;
        const ColorRGBAf* c = colours + static_cast<size_t>(row) * static_cast<size_t>(blockWidth);
        for (int column = 0; column < blockWidth; ++column, p += bpp)
            WritePixel(p, format, c[column]);
    }
    return true;
}

bool GetImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colours)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // 64-bit sums: x near INT_MAX must not wrap into range.
    char message[128];
    message[0] = '\0';
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (static_cast<int64_t>(x) + blockWidth > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                      width);
    if (static_cast<int64_t>(y) + blockHeight > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                      height);
    if (message[0] != '\0')
    {
        ErrorString(message);
        return false;
    }
    if (pixels == nullptr || colours == nullptr)
        return false;
    const size_t stride = static_cast<size_t>(blockWidth);
    if (IsReadable(format))
    {
        const size_t bpp = static_cast<size_t>(BytesPerPixel(format));
        const size_t rowBytes = static_cast<size_t>(width) * bpp;
        for (int row = 0; row < blockHeight; ++row)
        {
            const uint8_t* p = pixels + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * bpp;
            ColorRGBAf* out = colours + static_cast<size_t>(row) * stride;
            for (int column = 0; column < blockWidth; ++column, p += bpp)
                out[column] = ToColorf(ReadPixel(p, format));
        }
        return true;
    }
    if (!IsDXT(format))
    {
        ErrorString(kReadFormats);
        return false;
    }
    // One decoded block at a time (64 bytes on the stack), copying the part the rectangle covers.
    uint8_t rgba[64];
    const int bx0 = x / 4, by0 = y / 4;
    const int bx1 = (x + blockWidth - 1) / 4, by1 = (y + blockHeight - 1) / 4;
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
        {
            DecompressDXTBlock(format, DXTBlock(pixels, width, format, bx, by), rgba);
            for (int py = 0; py < 4; ++py)
            {
                const int py2 = by * 4 + py - y;
                if (py2 < 0 || py2 >= blockHeight)
                    continue;
                for (int px = 0; px < 4; ++px)
                {
                    const int px2 = bx * 4 + px - x;
                    if (px2 < 0 || px2 >= blockWidth)
                        continue;
                    const uint8_t* p = rgba + (py * 4 + px) * 4;
                    colours[static_cast<size_t>(py2) * stride + static_cast<size_t>(px2)] =
                        ToColorf(ColorRGBA32(p[0], p[1], p[2], p[3]));
                }
            }
        }
    return true;
}
