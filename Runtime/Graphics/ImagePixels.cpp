#include "Runtime/Graphics/ImagePixels.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
    // NaN fails the first test and becomes 0.
    float c = v > 0.0f ? v : 0.0f;
    c = c < 1.0f ? c : 1.0f;
    return static_cast<uint8_t>(static_cast<int>(c * 255.0f + 0.5f));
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

static_assert(sizeof(ColorRGBAf) == 4 * sizeof(float), "colours are read as a flat array of floats");

void WritePixel(uint8_t* out, const ColorRGBAf& c, int format);

#if defined(__SSE2__)
// Four colours into 16 bytes R, G, B, A each, with ToByte's results: v x 255 + 0.5, held at 255.5 from
// above, truncated, then saturated to 0 to 255 by the packs. MINPS answers its second operand when either
// is NaN, so NaN (and -inf) go on to the conversion's INT_MIN and end as 0.
inline __m128i FourColoursToBytes(const float* f)
{
    const __m128 top = _mm_set1_ps(255.5f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    __m128i words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = _mm_cvttps_epi32(_mm_min_ps(top, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(f + i * 4), scale), half)));
    return _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
}

// Eight colours at a time where the processor has AVX2 (checked once): the same arithmetic as above.
// The packs work within 128-bit halves, so the eight 4-byte groups come out as 0, 2, 4, 6, 1, 3, 5, 7
// of the wanted order and one permute puts them right.
__attribute__((target("avx2"))) size_t WriteRowAVX2(uint8_t* out, const float* f, size_t n, bool argb)
{
    const __m256 top = _mm256_set1_ps(255.5f);
    const __m256 scale = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256i words[4];
        for (int k = 0; k < 4; ++k)
            words[k] = _mm256_cvttps_epi32(
                _mm256_min_ps(top, _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(f + i * 4 + k * 8), scale), half)));
        __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(words[0], words[1]), _mm256_packs_epi32(words[2], words[3]));
        bytes = _mm256_permutevar8x32_epi32(bytes, order);
        if (argb)
            bytes = _mm256_or_si256(_mm256_slli_epi32(bytes, 8), _mm256_srli_epi32(bytes, 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), bytes);
    }
    return i;
}

// Sixteen colours at a time where the processor has AVX-512: the same arithmetic again. The 1 MB of float
// colours a 256 x 256 SetPixels reads is most of its cost, and the wider steps keep the loads coming. The
// packs work within 128-bit quarters, so the sixteen 4-byte groups come out as 0, 4, 8, 12, 1, 5, ... of
// the wanted order.
__attribute__((target("avx512f,avx512bw"))) size_t WriteRowAVX512(uint8_t* out, const float* f, size_t n,
                                                                  bool argb)
{
    const __m512 top = _mm512_set1_ps(255.5f);
    const __m512 scale = _mm512_set1_ps(255.0f);
    const __m512 half = _mm512_set1_ps(0.5f);
    // Zero-masked forms with every lane kept: the plain ones start from an undefined register, which
    // g++ 12 reports as possibly uninitialised.
    const __mmask16 kAll = 0xFFFF;
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        __m512i words[4];
        for (int k = 0; k < 4; ++k)
            words[k] = _mm512_maskz_cvttps_epi32(
                kAll, _mm512_maskz_min_ps(
                          kAll, top,
                          _mm512_add_ps(_mm512_mul_ps(_mm512_loadu_ps(f + i * 4 + k * 16), scale), half)));
        __m512i bytes = _mm512_packus_epi16(_mm512_packs_epi32(words[0], words[1]),
                                            _mm512_packs_epi32(words[2], words[3]));
        bytes = _mm512_maskz_permutexvar_epi32(kAll, order, bytes);
        if (argb)
            bytes = _mm512_maskz_rol_epi32(kAll, bytes, 8);
        _mm512_storeu_si512(out + i * 4, bytes);
    }
    return i;
}

bool HasAVX2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAVX512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

// The widest steps the processor has, after up to three colours one by one: 64-byte loads that straddle
// cache lines cost about a fifth more, and the input is most of the bytes (a colour array from the heap
// usually starts 16 bytes past a line).
size_t WriteRowWide(uint8_t* out, const float* f, size_t n, bool argb)
{
    size_t i = 0;
    if (HasAVX512())
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(f);
        if (n >= 64 && address % 16 == 0)
            for (; i < ((64 - address % 64) % 64) / 16; ++i)
            {
                const ColorRGBAf c(f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]);
                WritePixel(out + i * 4, c, argb ? kTexFormatARGB32 : kTexFormatRGBA32);
            }
        i += WriteRowAVX512(out + i * 4, f + i * 4, n - i, argb);
    }
    if (HasAVX2())
        i += WriteRowAVX2(out + i * 4, f + i * 4, n - i, argb);
    return i;
}
#endif

void WritePixel(uint8_t* out, const ColorRGBAf& c, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = ToByte(c.a);
        break;
    case kTexFormatRGB24:
        out[0] = ToByte(c.r);
        out[1] = ToByte(c.g);
        out[2] = ToByte(c.b);
        break;
    case kTexFormatRGBA32:
        out[0] = ToByte(c.r);
        out[1] = ToByte(c.g);
        out[2] = ToByte(c.b);
        out[3] = ToByte(c.a);
        break;
    case kTexFormatARGB32:
        out[0] = ToByte(c.a);
        out[1] = ToByte(c.r);
        out[2] = ToByte(c.g);
        out[3] = ToByte(c.b);
        break;
    default:
        break;
    }
}

// One row of colours into one row of pixels: the format is chosen once per row, four or eight colours are
// converted at a time where the processor has vectors, and the rest go one by one.
void WriteRow(uint8_t* out, const ColorRGBAf* colours, size_t n, int format)
{
    size_t i = 0;
    const size_t bpp = static_cast<size_t>(BytesPerPixel(format));
#if defined(__SSE2__)
    const float* f = &colours->r;
    switch (format)
    {
    case kTexFormatRGBA32:
        i = WriteRowWide(out, f, n, false);
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), FourColoursToBytes(f + i * 4));
        break;
    case kTexFormatARGB32:
        // Each pixel word R | G << 8 | B << 16 | A << 24 rotated left by a byte puts A first.
        i = WriteRowWide(out, f, n, true);
        for (; i + 4 <= n; i += 4)
        {
            const __m128i rgba = FourColoursToBytes(f + i * 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4),
                             _mm_or_si128(_mm_slli_epi32(rgba, 8), _mm_srli_epi32(rgba, 24)));
        }
        break;
    case kTexFormatRGB24:
        for (; i + 4 <= n; i += 4)
        {
            alignas(16) uint8_t rgba[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(rgba), FourColoursToBytes(f + i * 4));
            for (int k = 0; k < 4; ++k)
                std::memcpy(out + (i + k) * 3, rgba + k * 4, 3);
        }
        break;
    case kTexFormatAlpha8:
        for (; i + 4 <= n; i += 4)
        {
            const __m128i alphas = _mm_srli_epi32(FourColoursToBytes(f + i * 4), 24);
            const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(alphas, alphas), alphas));
            std::memcpy(out + i, &packed, 4);
        }
        break;
    default:
        return;
    }
#endif
    for (; i < n; ++i)
        WritePixel(out + i * bpp, colours[i], format);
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
    WritePixel(view.GetRowPtr(y) + static_cast<size_t>(x) * BytesPerPixel(format), colour, format);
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
    if (blockWidth == width)
    {
        // Whole rows: colours and pixels are both contiguous, one run.
        WriteRow(pixels + static_cast<size_t>(y) * rowBytes, colours,
                 static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight), format);
        return true;
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = pixels + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * bpp;
        WriteRow(p, colours + static_cast<size_t>(row) * static_cast<size_t>(blockWidth),
                 static_cast<size_t>(blockWidth), format);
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
