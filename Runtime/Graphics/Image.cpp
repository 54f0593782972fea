#include "Runtime/Graphics/Image.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

int GetBytesFromTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        return 4;
    default:
        return 0;
    }
}

bool ComputeImageByteSize(int64_t width, int64_t height, int format, size_t* bytes)
{
    const int pixelBytes = GetBytesFromTextureFormat(format);
    if (pixelBytes == 0 || width < 0 || height < 0)
        return false;
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    const uint64_t limit = static_cast<uint64_t>(SIZE_MAX);
    // Each factor is checked before it multiplies, so no product wraps.
    if (w != 0 && static_cast<uint64_t>(pixelBytes) > limit / w)
        return false;
    const uint64_t rowBytes = w * static_cast<uint64_t>(pixelBytes);
    if (h != 0 && rowBytes > limit / h)
        return false;
    *bytes = static_cast<size_t>(rowBytes * h);
    return true;
}

namespace
{
// Decodes one pixel of a held format into RGBA.
inline void DecodePixel(const uint8_t* p, int format, uint8_t rgba[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        rgba[0] = rgba[1] = rgba[2] = 255;
        rgba[3] = p[0];
        break;
    case kTexFormatRGB24:
        rgba[0] = p[0];
        rgba[1] = p[1];
        rgba[2] = p[2];
        rgba[3] = 255;
        break;
    case kTexFormatARGB32:
        rgba[0] = p[1];
        rgba[1] = p[2];
        rgba[2] = p[3];
        rgba[3] = p[0];
        break;
    default: // RGBA32
        std::memcpy(rgba, p, 4);
        break;
    }
}

inline void EncodePixel(const uint8_t rgba[4], int format, uint8_t* p)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = rgba[3];
        break;
    case kTexFormatRGB24:
        p[0] = rgba[0];
        p[1] = rgba[1];
        p[2] = rgba[2];
        break;
    case kTexFormatARGB32:
        p[0] = rgba[3];
        p[1] = rgba[0];
        p[2] = rgba[1];
        p[3] = rgba[2];
        break;
    default: // RGBA32
        std::memcpy(p, rgba, 4);
        break;
    }
}
} // namespace

Image::Image() : m_Image(nullptr), m_Width(0), m_Height(0), m_Format(kTexFormatRGBA32) {}

Image::Image(int format, int width, int height)
    : m_Image(nullptr), m_Width(0), m_Height(0),
      m_Format(GetBytesFromTextureFormat(format) != 0 ? format : kTexFormatRGBA32)
{
    size_t bytes = 0;
    if (!ComputeImageByteSize(width, height, format, &bytes))
        return;
    m_Image = AllocatePixels(bytes);
    if (m_Image == nullptr)
        return;
    m_Width = width;
    m_Height = height;
}

Image::~Image()
{
    HALVO_FREE(kMemTexture, m_Image);
}

uint8_t* Image::AllocatePixels(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    return static_cast<uint8_t*>(AllocateAlignedWithLabel(bytes, kDefaultMemoryAlignment, kMemTexture,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                                          __LINE__));
}

size_t Image::GetRowBytes() const
{
    return static_cast<size_t>(m_Width) * static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
}

void Image::GetPixelRGBA(int x, int y, uint8_t rgba[4]) const
{
    const size_t pixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    DecodePixel(m_Image + static_cast<size_t>(y) * GetRowBytes() + static_cast<size_t>(x) * pixelBytes,
                m_Format, rgba);
}

void Image::SetPixelRGBA(int x, int y, const uint8_t rgba[4])
{
    const size_t pixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    EncodePixel(rgba, m_Format,
                m_Image + static_cast<size_t>(y) * GetRowBytes() + static_cast<size_t>(x) * pixelBytes);
}

bool Image::Reformat(int width, int height, int format)
{
    if (m_Image == nullptr || width <= 0 || height <= 0)
        return false;
    if (width == m_Width && height == m_Height && format == m_Format)
        return true;
    size_t bytes = 0;
    if (!ComputeImageByteSize(width, height, format, &bytes))
        return false;
    const size_t srcPixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    const size_t dstPixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(format));

    if (width == m_Width && height == m_Height && dstPixelBytes <= srcPixelBytes)
    {
        // Same size, no wider pixels: convert front to back in the same buffer. Each pixel is read
        // whole before it is written, and no write reaches a pixel not yet read. A large capture
        // never needs a second copy of itself.
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t rgba[4];
            DecodePixel(m_Image + i * srcPixelBytes, m_Format, rgba);
            EncodePixel(rgba, format, m_Image + i * dstPixelBytes);
        }
        m_Format = format;
        return true;
    }

    uint8_t* converted = AllocatePixels(bytes);
    if (converted == nullptr)
        return false;
    const size_t srcRowBytes = GetRowBytes();
    const size_t dstRowBytes = static_cast<size_t>(width) * dstPixelBytes;
    for (int y = 0; y < height; ++y)
    {
        // Nearest source row and column; 64-bit products because sizes may each approach 2^31.
        const int64_t sy = static_cast<int64_t>(y) * m_Height / height;
        const uint8_t* srcRow = m_Image + static_cast<size_t>(sy) * srcRowBytes;
        uint8_t* dstRow = converted + static_cast<size_t>(y) * dstRowBytes;
        for (int x = 0; x < width; ++x)
        {
            const int64_t sx = static_cast<int64_t>(x) * m_Width / width;
            uint8_t rgba[4];
            DecodePixel(srcRow + static_cast<size_t>(sx) * srcPixelBytes, m_Format, rgba);
            EncodePixel(rgba, format, dstRow + static_cast<size_t>(x) * dstPixelBytes);
        }
    }

    HALVO_FREE(kMemTexture, m_Image);
    m_Image = converted;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    return true;
}
