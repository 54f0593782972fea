/*
 * Computes texture sizes per format, converts and scales pixels between formats, and manages the
 * pixel buffer of an Image. ImageReference is a view on memory it does not own; its BlitImage
 * converts row by row through ConvertRow, or goes through ResizeBlit when the sizes differ and
 * scaling is asked for. Those conversions decode to 8-bit RGBA and encode from it using channel
 * masks, with shortcuts for common pairs. Image owns tightly packed pixels in the few formats
 * GetBytesFromTextureFormat accepts, and changes size or format in Reformat. Size calculations are
 * 64-bit or checked, since sides may approach the range of int.
 */
#include "Runtime/Graphics/Image.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------------------
// Format functions

namespace
{
// Indexed by format number. 0 stands for formats without a whole number of bytes per pixel and for
// unused numbers.
const int kBytesPerPixel[kTexFormatCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, // 0-13
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 14-29
    0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0,             // 30-40
};
} // namespace

int BytesPerPixel(int format)
{
    if (format == kTexFormatBGRA32)
        return 4;
    // The range check keeps unknown numbers from reading outside the table; they count as 0 bytes
    // per pixel.
    if (format < 0 || format >= kTexFormatCount)
        return 0;
    return kBytesPerPixel[format];
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    // Gives 0 for block-compressed formats, which have no row of single pixels.
    return width * BytesPerPixel(format);
}

bool IsKnownTextureFormat(int format)
{
    return (format >= 1 && format <= 13) || (format >= 30 && format <= 40);
}

bool IsCompressedFormat(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}

bool IsImageViewFormat(int format)
{
    // Views need pixels that can be addressed one by one, so the compressed formats are left out.
    return (format >= 1 && format <= 8) || format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
}

int64_t CalculateImageSize(int width, int height, int format)
{
    // Negative sides count as 0, and the 64-bit type keeps the products below from overflowing
    // int.
    const int64_t w = width < 0 ? 0 : width;
    const int64_t h = height < 0 ? 0 : height;
    // Rounds both sides up to whole 4 x 4 blocks. A 5 x 5 image needs 2 x 2 = 4 blocks, which is
    // 32 bytes at 8 bytes per block; a 1 x 1 mip level still takes a full block.
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Two bits per pixel with sides raised to at least 16 x 8, so the smallest image takes 32
        // bytes. Adding 7 before the division rounds up to whole bytes.
        return ((w > 16 ? w : 16) * 2 * (h > 8 ? h : 8) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // Four bits per pixel and a minimum of 8 x 8, again 32 bytes at the least.
        return ((w > 8 ? w : 8) * 4 * (h > 8 ? h : 8) + 7) / 8;
    case kTexFormatETC_RGB4:
        return ((w > 4 ? w : 4) * 4 * (h > 4 ? h : 4) + 7) / 8;
    case kTexFormatUnsizedCompressed38:
    case kTexFormatUnsizedCompressed39:
    case kTexFormatUnsizedCompressed40:
        return 0;
    default:
    {
        // Sides up to INT_MAX give at most 2^62 pixels; 16-byte pixels could pass 2^63, so saturate.
        const int64_t pixels = h * w;
        const int64_t bpp = BytesPerPixel(format);
        // Unknown formats have bpp 0; testing that first avoids a division by zero and makes their
        // size 0.
        return bpp != 0 && pixels > INT64_MAX / bpp ? INT64_MAX : pixels * bpp;
    }
    }
}

int CountMipLevels(int width, int height, int depth)
{
    int largest = width > height ? width : height;
    if (depth > largest)
        largest = depth;
    if (largest <= 0)
        return 0;
    int levels = 0;
    // Counts halvings until nothing is left, which equals the bit length of the largest side: 256
    // gives 9 levels, and 5 x 3 gives 3 (5, 2, 1).
    for (unsigned v = static_cast<unsigned>(largest); v != 0; v >>= 1)
        ++levels;
    return levels;
}

int64_t CalculateMipChainSize(int width, int height, int format, int levels)
{
    if (width <= 0 || height <= 0 || levels <= 0)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        // Shifting a 32-bit int by 32 or more is undefined, so deeper levels use 31, which already
        // brings the side to 0.
        const int shift = i < 31 ? i : 31;
        const int w = width >> shift;
        const int h = height >> shift;
        // A side that has shrunk to 0 counts as 1, as long thin textures keep getting levels until
        // the longer side is 1. A 4 x 4 RGBA32 chain of 3 levels is 64 + 16 + 4 = 84 bytes.
        const int64_t level = CalculateImageSize(w < 1 ? 1 : w, h < 1 ? 1 : h, format);
        // Compares against the remaining room before adding, so the sum stops at INT64_MAX instead
        // of overflowing.
        total = level > INT64_MAX - total ? INT64_MAX : total + level;
    }
    return total;
}

int64_t CalculateFullMipChainSize(int width, int height, int format)
{
    return CalculateMipChainSize(width, height, format, CountMipLevels(width, height, 1));
}

int GetBytesFromTextureFormat(int format)
{
    // Lists the formats an Image can hold. This is narrower than BytesPerPixel: 0 here means Image
    // does not store the format, not that it has no pixel size.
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
    // On failure *bytes is left as it was. A side of 0 is accepted and yields 0 bytes with a true
    // result, so callers have to deal with an empty size themselves.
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

// ---------------------------------------------------------------------------------------------------------
// Pixel layouts by channel mask, as the blitter converts them

namespace
{
struct ChannelLayout
{
    uint32_t mask[4]; // r, g, b, a of the little-endian pixel word; 0: the channel is absent
};

bool GetChannelLayout(int format, ChannelLayout& layout)
{
    // Masks apply to the word formed with the first byte in memory as the lowest. ARGB32 therefore
    // has alpha in the lowest eight bits. A format without an entry leaves the layout unchanged
    // and returns false.
    switch (format)
    {
    case kTexFormatAlpha8:
        layout = {{0, 0, 0, 0xFFu}};
        return true;
    case kTexFormatARGB4444:
        layout = {{0x0F00u, 0x00F0u, 0x000Fu, 0xF000u}};
        return true;
    case kTexFormatRGB24:
    case kTexFormatRGB24Second:
        layout = {{0x0000FFu, 0x00FF00u, 0xFF0000u, 0}};
        return true;
    case kTexFormatRGBA32:
        layout = {{0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u}};
        return true;
    case kTexFormatARGB32:
        layout = {{0x0000FF00u, 0x00FF0000u, 0xFF000000u, 0x000000FFu}};
        return true;
    case kTexFormatRGB565:
        layout = {{0xF800u, 0x07E0u, 0x001Fu, 0}};
        return true;
    case kTexFormatRGBA4444:
        layout = {{0xF000u, 0x0F00u, 0x00F0u, 0x000Fu}};
        return true;
    case kTexFormatBGRA32:
        layout = {{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}};
        return true;
    default:
        return false;
    }
}

// Channel extraction and insertion with the shift and width of each mask worked out once.
struct ChannelCodec
{
    int bytes;
    int shift[4];
    uint32_t maxValue[4]; // 0: absent
    uint32_t mask[4];

    explicit ChannelCodec(int format)
    {
        // Starts with all masks 0, so a format GetChannelLayout does not know ends up with four
        // absent channels.
        ChannelLayout layout = {{0, 0, 0, 0}};
        GetChannelLayout(format, layout);
        bytes = BytesPerPixel(format);
        for (int c = 0; c < 4; ++c)
        {
            mask[c] = layout.mask[c];
            shift[c] = 0;
            maxValue[c] = 0;
            // An absent channel must be skipped: with a mask of 0 the loop below would never find
            // a set bit.
            if (mask[c] == 0)
                continue;
            while (((mask[c] >> shift[c]) & 1u) == 0)
                ++shift[c];
            // The shifted mask is also the channel's largest value. Green in RGB565 has mask
            // 0x07E0, so its shift is 5 and its maximum 63.
            maxValue[c] = mask[c] >> shift[c];
        }
    }

    uint32_t Read(const uint8_t* p) const
    {
        // Assembles the word byte by byte, which gives the same result on any host byte order and
        // needs no alignment. It works for pixels of up to four bytes.
        uint32_t word = 0;
        for (int i = 0; i < bytes; ++i)
            word |= static_cast<uint32_t>(p[i]) << (8 * i);
        return word;
    }

    void Write(uint8_t* p, uint32_t word) const
    {
        for (int i = 0; i < bytes; ++i)
            p[i] = static_cast<uint8_t>(word >> (8 * i));
    }

    void Decode(const uint8_t* p, uint8_t rgba[4]) const
    {
        const uint32_t word = Read(p);
        for (int c = 0; c < 4; ++c)
        {
            if (maxValue[c] == 0)
            {
                // An absent colour reads as white, an absent alpha as opaque.
                rgba[c] = 255;
                continue;
            }
            const uint32_t v = (word & mask[c]) >> shift[c];
            // Scales to 0..255 with rounding to nearest. A 5-bit 16 becomes (16 * 255 + 15) / 31 =
            // 132, and the maximum 31 becomes 255. Full 8-bit channels are taken as they are.
            rgba[c] = static_cast<uint8_t>(maxValue[c] == 255 ? v : (v * 255 + maxValue[c] / 2) / maxValue[c]);
        }
    }

    void Encode(const uint8_t rgba[4], uint8_t* p) const
    {
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c)
        {
            // Channels the target lacks are dropped, so converting RGBA32 to RGB565 loses alpha.
            if (maxValue[c] == 0)
                continue;
            // The inverse scaling, also rounded: 132 becomes (132 * 31 + 127) / 255 = 16 in five
            // bits, the value Decode started from.
            const uint32_t v = maxValue[c] == 255 ? rgba[c] : (rgba[c] * maxValue[c] + 127) / 255;
            word |= (v << shift[c]) & mask[c];
        }
        Write(p, word);
    }
};

// Fast rows for the conversions texture uploads make most: to RGBA32 from BGRA32, RGB24 and ARGB32.
bool ConvertRowFast(int srcFormat, int dstFormat, const uint8_t* src, uint8_t* dst, int count)
{
    // False means nothing has been written, and ConvertRow then takes the general path.
    if (dstFormat != kTexFormatRGBA32)
        return false;
    if (srcFormat == kTexFormatBGRA32)
    {
        for (int i = 0; i < count; ++i)
        {
            uint32_t v;
            // memcpy avoids unaligned word access, since a row of a clipped view can start at any
            // byte.
            std::memcpy(&v, src + 4 * i, 4);
            // Swap bytes 0 and 2 of each little-endian word.
            v = (v & 0xFF00FF00u) | ((v & 0x000000FFu) << 16) | ((v & 0x00FF0000u) >> 16);
            std::memcpy(dst + 4 * i, &v, 4);
        }
        return true;
    }
    if (srcFormat == kTexFormatARGB32)
    {
        for (int i = 0; i < count; ++i)
        {
            uint32_t v;
            std::memcpy(&v, src + 4 * i, 4);
            // Rotates right by one byte. Alpha, the lowest byte in ARGB32, moves to the top, and
            // red, green and blue each move down one place.
            v = (v >> 8) | (v << 24);
            std::memcpy(dst + 4 * i, &v, 4);
        }
        return true;
    }
    if (srcFormat == kTexFormatRGB24 || srcFormat == kTexFormatRGB24Second)
    {
        // Four pixels from three little-endian words at a time, then the rest byte by byte.
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            uint32_t w[3];
            std::memcpy(w, src + 3 * i, 12);
            // The first word holds pixel 0 and the red of pixel 1, the second the rest of pixel 1
            // and two bytes of pixel 2, the third the blue of pixel 2 and all of pixel 3. The top
            // byte is set to opaque each time.
            const uint32_t out[4] = {
                (w[0] & 0x00FFFFFFu) | 0xFF000000u,
                (w[0] >> 24) | ((w[1] & 0x0000FFFFu) << 8) | 0xFF000000u,
                (w[1] >> 16) | ((w[2] & 0x000000FFu) << 16) | 0xFF000000u,
                (w[2] >> 8) | 0xFF000000u,
            };
            std::memcpy(dst + 4 * i, out, 16);
        }
        // Takes the 0 to 3 pixels left over. With 7 pixels, one group of four is done above and
        // three remain; another 12-byte read would run past the end of the row.
        for (; i < count; ++i)
        {
            dst[4 * i + 0] = src[3 * i + 0];
            dst[4 * i + 1] = src[3 * i + 1];
            dst[4 * i + 2] = src[3 * i + 2];
            dst[4 * i + 3] = 255;
        }
        return true;
    }
    return false;
}

void ConvertRow(int srcFormat, int dstFormat, const ChannelCodec& in, const ChannelCodec& out,
                const uint8_t* src, uint8_t* dst, int count)
{
    // Equal formats are copied byte for byte without a round trip through RGBA, so no value
    // changes.
    if (srcFormat == dstFormat)
    {
        std::memcpy(dst, src, static_cast<size_t>(count) * static_cast<size_t>(in.bytes));
        return;
    }
    if (ConvertRowFast(srcFormat, dstFormat, src, dst, count))
        return;
    for (int i = 0; i < count; ++i)
    {
        uint8_t rgba[4];
        in.Decode(src + static_cast<ptrdiff_t>(i) * in.bytes, rgba);
        out.Encode(rgba, dst + static_cast<ptrdiff_t>(i) * out.bytes);
    }
}

void ResizeBlit(const ImageReference& dst, const ImageReference& src, ImageBlitMode mode)
{
    // BlitImage calls this with views that have pixels, so all four sides are above 0 and the
    // divisions by the destination size are defined.
    const ChannelCodec in(src.GetFormat());
    const ChannelCodec out(dst.GetFormat());
    const ChannelCodec rgbaCodec(kTexFormatRGBA32);
    const int sw = src.GetWidth();
    const int sh = src.GetHeight();
    const int dw = dst.GetWidth();
    const int dh = dst.GetHeight();
    // The whole source decoded once, row by row, and each destination row encoded once: non-power-of-two
    // textures come through here on every upload.
    std::vector<uint8_t> rgba(static_cast<size_t>(sw) * static_cast<size_t>(sh) * 4);
    for (int y = 0; y < sh; ++y)
        ConvertRow(src.GetFormat(), kTexFormatRGBA32, in, rgbaCodec, src.GetRowPtr(y),
                   &rgba[static_cast<size_t>(y) * sw * 4], sw);
    std::vector<uint8_t> row(static_cast<size_t>(dw) * 4);
    // Where each destination column and row samples, worked out once instead of per pixel.
    struct Tap
    {
        // The two neighbouring source indices and the weight of the second one.
        int c0, c1;
        float t;
    };
    std::vector<Tap> columns(static_cast<size_t>(dw));
    std::vector<Tap> rows(static_cast<size_t>(dh));
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<Tap>& taps = pass == 0 ? columns : rows;
        const int s = pass == 0 ? sw : sh;
        const int d = pass == 0 ? dw : dh;
        for (int i = 0; i < d; ++i)
        {
            Tap& tap = taps[static_cast<size_t>(i)];
            if (mode == kImageBlitNearest)
            {
                // Rounds down to a source index. Going from 2 to 4 pixels picks 0, 0, 1, 1; from 4
                // to 2 it picks 0 and 2. The product is 64-bit because both factors may be large.
                tap.c0 = tap.c1 = static_cast<int>(static_cast<int64_t>(i) * s / d);
                tap.t = 0.0f;
                continue;
            }
            // Pixel centres map onto pixel centres; edges clamp.
            float f = (static_cast<float>(i) + 0.5f) * static_cast<float>(s) / static_cast<float>(d) - 0.5f;
            // Going from 2 to 4 pixels, f is -0.25, 0.25, 0.75 and 1.25. The first is raised to 0,
            // so the border pixel is used unblended.
            f = f < 0.0f ? 0.0f : f;
            int c0 = static_cast<int>(f);
            c0 = c0 > s - 1 ? s - 1 : c0;
            tap.c0 = c0;
            // At the last source pixel both indices are the same. The weight then has no effect
            // and no read goes beyond the edge.
            tap.c1 = c0 + 1 < s ? c0 + 1 : c0;
            tap.t = f - static_cast<float>(c0) > 1.0f ? 1.0f : f - static_cast<float>(c0);
        }
    }
    for (int y = 0; y < dh; ++y)
    {
        const Tap& ty = rows[static_cast<size_t>(y)];
        const uint8_t* lower = &rgba[static_cast<size_t>(ty.c0) * sw * 4];
        const uint8_t* upper = &rgba[static_cast<size_t>(ty.c1) * sw * 4];
        for (int x = 0; x < dw; ++x)
        {
            const Tap& tx = columns[static_cast<size_t>(x)];
            uint8_t* pixel = &row[static_cast<size_t>(x) * 4];
            // Both rows are equal in nearest mode, so one copy from the lower row is enough.
            if (mode == kImageBlitNearest)
            {
                std::memcpy(pixel, lower + static_cast<size_t>(tx.c0) * 4, 4);
                continue;
            }
            const uint8_t* p00 = lower + static_cast<size_t>(tx.c0) * 4;
            const uint8_t* p10 = lower + static_cast<size_t>(tx.c1) * 4;
            const uint8_t* p01 = upper + static_cast<size_t>(tx.c0) * 4;
            const uint8_t* p11 = upper + static_cast<size_t>(tx.c1) * 4;
            for (int c = 0; c < 4; ++c)
            {
                // Blends along x in both source rows, then along y between the results. The 0.5
                // added at the end rounds to the nearest byte.
                const float top = p00[c] + (p10[c] - p00[c]) * tx.t;
                const float bottom = p01[c] + (p11[c] - p01[c]) * tx.t;
                pixel[c] = static_cast<uint8_t>(top + (bottom - top) * ty.t + 0.5f);
            }
        }
        ConvertRow(kTexFormatRGBA32, dst.GetFormat(), rgbaCodec, out, row.data(), dst.GetRowPtr(y), dw);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// ImageReference

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Pixels(static_cast<uint8_t*>(pixels))
{
    // A null m_Pixels is the one sign of an unusable view. Callers get it for empty sizes and
    // unsupported formats too, so later code tests just this pointer.
    if (pixels == nullptr || width <= 0 || height <= 0 || !IsImageViewFormat(format))
        m_Pixels = nullptr;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Pixels == nullptr)
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    // Clamps the origin into the image first, so the start address below is formed from
    // coordinates no larger than the image's sides.
    x = x < 0 ? 0 : (x > m_Width ? m_Width : x);
    y = y < 0 ? 0 : (y > m_Height ? m_Height : y);
    // Added in 64 bits, as x + width may exceed int when a caller passes a very large width. In a
    // view 10 wide, x = 8 with width 5 leaves 2 columns.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t top = static_cast<int64_t>(y) + height;
    int w = static_cast<int>((right < m_Width ? right : m_Width) - x);
    int h = static_cast<int>((top < m_Height ? top : m_Height) - y);
    w = w < 0 ? 0 : w;
    h = h < 0 ? 0 : h;
    uint8_t* start =
        m_Pixels + static_cast<ptrdiff_t>(x) * BytesPerPixel(m_Format) + static_cast<ptrdiff_t>(y) * m_RowBytes;
    // The result shares this view's memory and keeps its row stride, so writes through it change
    // the original. An empty part comes back with null pixels from the constructor.
    return ImageReference(w, h, m_RowBytes, m_Format, start);
}

void ImageReference::BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    if (destination.m_Pixels == nullptr || source.m_Pixels == nullptr)
        return;
    // GetChannelLayout has no masks for float pixels, and the codec's 32-bit word cannot hold
    // them, so they are refused before a codec is made.
    if (destination.m_Format == kTexFormatRGBAFloat || source.m_Format == kTexFormatRGBAFloat)
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return;
    }
    const bool sameSize = destination.m_Width == source.m_Width && destination.m_Height == source.m_Height;
    // Copy mode never scales, and equal sizes need no scaling in the other modes either.
    if (mode != kImageBlitCopy && !sameSize)
    {
        ResizeBlit(destination, source, mode);
        return;
    }
    const ChannelCodec in(source.m_Format);
    const ChannelCodec out(destination.m_Format);
    // In copy mode with different sizes, the common rectangle starting at row 0, column 0 is
    // converted and the rest of the destination keeps its contents.
    const int width = destination.m_Width < source.m_Width ? destination.m_Width : source.m_Width;
    const int height = destination.m_Height < source.m_Height ? destination.m_Height : source.m_Height;
    for (int y = 0; y < height; ++y)
        ConvertRow(source.m_Format, destination.m_Format, in, out, source.GetRowPtr(y), destination.GetRowPtr(y),
                   width);
}

// ---------------------------------------------------------------------------------------------------------
// Image

namespace
{
// Decodes one pixel of a held format into RGBA.
inline void DecodePixel(const uint8_t* p, int format, uint8_t rgba[4])
{
    // Follows the same convention as ChannelCodec::Decode: missing colours read as 255 and missing
    // alpha as opaque. An Image holds no format beyond these four, so the default case is RGBA32.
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
        // Alpha8 keeps the alpha alone, so the colours of the source are lost.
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

Image::Image()
{
    m_Format = kTexFormatRGBA32;
}

Image::Image(int format, int width, int height)
{
    // A format that cannot be held leaves an empty RGBA32 image, because the size calculation
    // below receives the original format and fails.
    m_Format = GetBytesFromTextureFormat(format) != 0 ? format : kTexFormatRGBA32;
    size_t bytes = 0;
    if (!ComputeImageByteSize(width, height, format, &bytes))
        return;
    m_Pixels = AllocatePixels(bytes);
    // The sides are set after a successful allocation, so an image never reports a size it has no
    // pixels for. A width or height of 0 ends here as well.
    if (m_Pixels == nullptr)
        return;
    m_Width = width;
    m_Height = height;
    // Views address rows with a 32-bit stride; wider rows are only reached through this class.
    const size_t rowBytes = GetRowBytes();
    m_RowBytes = rowBytes <= INT32_MAX ? static_cast<int>(rowBytes) : 0;
}

Image::~Image()
{
    HALVO_FREE(kMemTexture, m_Pixels);
}

uint8_t* Image::AllocatePixels(size_t bytes)
{
    // An empty image has no buffer; its pointer is null, just as after a failed allocation.
    if (bytes == 0)
        return nullptr;
    // Asks for null instead of a fatal error when memory runs out, which the constructor and
    // Reformat check for.
    return static_cast<uint8_t*>(AllocateAlignedWithLabel(bytes, kDefaultMemoryAlignment, kMemTexture,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

size_t Image::GetRowBytes() const
{
    // Rows are packed without padding. Computed as size_t, so it stays usable where m_RowBytes had
    // to be set to 0.
    return static_cast<size_t>(m_Width) * static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
}

void Image::GetPixelRGBA(int x, int y, uint8_t rgba[4]) const
{
    const size_t pixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    // The coordinates are not checked: x and y must lie inside an image that has pixels.
    DecodePixel(m_Pixels + static_cast<size_t>(y) * GetRowBytes() + static_cast<size_t>(x) * pixelBytes, m_Format,
                rgba);
}

void Image::SetPixelRGBA(int x, int y, const uint8_t rgba[4])
{
    const size_t pixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    // Has the same precondition on the coordinates as GetPixelRGBA. Channels that the image's
    // format lacks are discarded.
    EncodePixel(rgba, m_Format,
                m_Pixels + static_cast<size_t>(y) * GetRowBytes() + static_cast<size_t>(x) * pixelBytes);
}

bool Image::Reformat(int width, int height, int format)
{
    // An image without pixels cannot be reformatted, and neither can one be made empty this way.
    // On each false return the image is unchanged.
    if (m_Pixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (width == m_Width && height == m_Height && format == m_Format)
        return true;
    size_t bytes = 0;
    if (!ComputeImageByteSize(width, height, format, &bytes))
        return false;
    const size_t srcPixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(m_Format));
    const size_t dstPixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
    const size_t dstRowBytes = static_cast<size_t>(width) * dstPixelBytes;

    // Going from ARGB32 to RGB24, pixel 1 is read from bytes 4 to 7 and written to bytes 3 to 5,
    // so pixel 2 at byte 8 is still intact. The buffer keeps its old, possibly larger allocation.
    if (width == m_Width && height == m_Height && dstPixelBytes <= srcPixelBytes)
    {
        // Same size, no wider pixels: convert front to back in the same buffer. Each pixel is read
        // whole before it is written, and no write reaches a pixel not yet read. A large capture
        // never needs a second copy of itself.
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t rgba[4];
            DecodePixel(m_Pixels + i * srcPixelBytes, m_Format, rgba);
            EncodePixel(rgba, format, m_Pixels + i * dstPixelBytes);
        }
        // Changed after the loop, because decoding needs the old format until the last pixel.
        m_Format = format;
        m_RowBytes = dstRowBytes <= INT32_MAX ? static_cast<int>(dstRowBytes) : 0;
        return true;
    }

    uint8_t* converted = AllocatePixels(bytes);
    // The old pixels have not been touched yet, so a failed allocation leaves a valid image.
    if (converted == nullptr)
        return false;
    // Must be taken before the members change, since GetRowBytes works from the current width and
    // format.
    const size_t srcRowBytes = GetRowBytes();
    for (int y = 0; y < height; ++y)
    {
        // Nearest source row and column; 64-bit products because sizes may each approach 2^31.
        const int64_t sy = static_cast<int64_t>(y) * m_Height / height;
        const uint8_t* srcRow = m_Pixels + static_cast<size_t>(sy) * srcRowBytes;
        uint8_t* dstRow = converted + static_cast<size_t>(y) * dstRowBytes;
        for (int x = 0; x < width; ++x)
        {
            // Rounds down like the nearest mode of ResizeBlit: a width of 3 stretched to 6 reads
            // columns 0, 0, 1, 1, 2, 2. The index stays below m_Width because x is below width.
            const int64_t sx = static_cast<int64_t>(x) * m_Width / width;
            uint8_t rgba[4];
            DecodePixel(srcRow + static_cast<size_t>(sx) * srcPixelBytes, m_Format, rgba);
            EncodePixel(rgba, format, dstRow + static_cast<size_t>(x) * dstPixelBytes);
        }
    }

    // Released once all pixels have been read; the members then switch to the new buffer together,
    // so size, format and data agree.
    HALVO_FREE(kMemTexture, m_Pixels);
    m_Pixels = converted;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    // Follows the constructor's rule: 0 when the stride does not fit the 32-bit field.
    m_RowBytes = dstRowBytes <= INT32_MAX ? static_cast<int>(dstRowBytes) : 0;
    return true;
}
