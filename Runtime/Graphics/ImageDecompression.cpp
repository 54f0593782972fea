/*
 * Turns block-compressed textures into plain RGBA bytes on the calling thread.
 * DecodeCompressedImage is the entry for image views: it checks the view, picks the PVRTC or DXT
 * decoder by format, lets it fill a temporary packed buffer, and copies the rows into the view
 * only on success. The PVRTC path goes pixel by pixel, because each pixel depends on four
 * neighbouring blocks, and keeps those four unpacked until their addresses change. The DXT path
 * goes block by block, since a DXT block stands alone, and clips blocks that overhang the right
 * and top edges.
 */
#include "Runtime/Graphics/ImageDecompression.h"

#include <cstring>
#include <vector>

#include <squish.h>

#include "Runtime/Graphics/Image.h"

// PVRTC stores two low-resolution colour images (one low and one high colour per block) and a per-pixel
// blend weight. Each pixel blends the bilinear interpolation of the four blocks around it.

namespace
{
// Weights are eighths of the high colour: 0 gives the low colour, 8 the high one.
const int kStandardWeights[4] = {0, 3, 5, 8};
// Values 1 and 2 both mean an even mix here; value 2 also makes the pixel transparent, which
// DecompressPVRTC handles apart from the weight.
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

// Both stored layouts, opaque and translucent, are widened to these depths, so that neighbouring
// blocks of different layouts can be interpolated together.
struct Colour
{
    int r, g, b, a; // 5, 5, 5 and 4 bits
};

// Assembled byte by byte as little-endian, so the source needs no alignment and the host's byte
// order does not matter.
uint32_t ReadWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Bit 15 chooses the layout: set means opaque with 5-bit channels, clear means 3 bits of alpha and
// narrower channels. Narrow channels are widened by repeating their top bits below, so full scale
// stays full scale: a 4-bit 15 becomes 30 | 1 = 31, and a 3-bit blue of 7 becomes 28 | 3 = 31. The
// low colour has one blue bit fewer than the high one, because its bit 0 is the block's mode flag.
Colour UnpackColour(uint32_t c, bool low)
{
    Colour out;
    if ((c & 0x8000u) != 0)
    {
        out.r = static_cast<int>((c >> 10) & 31);
        out.g = static_cast<int>((c >> 5) & 31);
        int blue = static_cast<int>(c & 31);
        if (low)
            blue |= blue >> 4;
        out.b = blue;
        out.a = 15;
    }
    else
    {
        const int r4 = static_cast<int>((c >> 8) & 15);
        const int g4 = static_cast<int>((c >> 4) & 15);
        out.r = r4 << 1 | r4 >> 3;
        out.g = g4 << 1 | g4 >> 3;
        // Three bits doubled give 0 to 14, so a translucent colour stays below the 15 of an opaque
        // one.
        out.a = static_cast<int>((c >> 12) & 7) * 2;
        if (low)
        {
            const int b3 = static_cast<int>((c >> 1) & 7);
            out.b = b3 << 2 | b3 >> 1;
        }
        else
        {
            const int b4 = static_cast<int>(c & 15);
            out.b = b4 << 1 | b4 >> 3;
        }
    }
    return out;
}

struct Block
{
    uint32_t modulation;
    // Changes how the modulation word is read: punch-through weights at 4 bits per pixel, a
    // checkerboard of 2-bit values at 2 bits per pixel.
    bool mode;
    Colour low;
    Colour high;
};

Block UnpackBlock(const uint8_t* data, uint32_t index, uint32_t blockCount)
{
    Block block;
    // A block address past the data (sizes that are not powers of two) reads as an all-zero block.
    uint32_t modulation = 0;
    uint32_t colour = 0;
    if (index < blockCount)
    {
        modulation = ReadWord(data + static_cast<size_t>(index) * 8);
        colour = ReadWord(data + static_cast<size_t>(index) * 8 + 4);
    }
    block.modulation = modulation;
    block.mode = (colour & 1u) != 0;
    // Bit 0 has just been taken as the mode, so it is cleared here; UnpackColour fills the gap
    // from blue's top bit.
    block.low = UnpackColour(colour & 0xFFFEu, true);
    block.high = UnpackColour(colour >> 16, false);
    return block;
}

// Blocks are stored in Morton order: the bits of by go to the even places and those of bx to the
// odd ones, for as many bits as the shorter side has. What remains of the longer side's coordinate
// goes on top. With nx = 4 and ny = 2, by = 1 and bx = 3 interleave to 3, and the remaining 3 >> 1
// = 1 adds 4, giving 7, the last of the eight blocks. Both sides must be powers of two.
uint32_t Twiddle(uint32_t by, uint32_t bx, uint32_t nx, uint32_t ny)
{
    const uint32_t smaller = nx < ny ? nx : ny;
    uint32_t result = 0;
    int k = 0;
    for (; (1u << k) < smaller; ++k)
    {
        result |= ((by >> k) & 1u) << (2 * k);
        result |= ((bx >> k) & 1u) << (2 * k + 1);
    }
    const uint32_t rest = (nx > ny ? bx : by) >> k;
    return result | rest << (2 * k);
}

// One cell of the 8-row window of modulation values.
struct Cell
{
    uint8_t value;
    uint8_t mode;
};

// Spreads one block's modulation bits over its part of the window. At 2 bits per pixel without the
// mode, a single bit picks value 0 or 3, so weight 0 or 8. With the mode, the 32 bits hold sixteen
// 2-bit values for the cells where px + py is even; the others are left 0 and are averaged from
// their neighbours later. Both offsets are even, so a cell has the same parity in the window as in
// its block.
void FillWindow(Cell window[8][16], const Block& block, int row0, int col0, bool twoBit)
{
    const int blockWidth = twoBit ? 8 : 4;
    int stored = 0;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < blockWidth; ++px)
        {
            Cell& cell = window[row0 + py][col0 + px];
            cell.mode = block.mode ? 1 : 0;
            if (!twoBit)
                cell.value = static_cast<uint8_t>((block.modulation >> (2 * (py * 4 + px))) & 3u);
            else if (!block.mode)
                cell.value = ((block.modulation >> (py * 8 + px)) & 1u) != 0 ? 3 : 0;
            else if (((px + py) & 1) == 0)
            {
                cell.value = static_cast<uint8_t>((block.modulation >> (2 * stored)) & 3u);
                ++stored;
            }
            else
                cell.value = 0;
        }
}

// Bilinear blend of p, q (first row) and r, s (second row), with a and b as steps across and down,
// scaled to 0 to 255 in integers. At 4 bits per pixel the sum is 16 times the channel: a colour of
// 31 gives 496, halved to 248, plus 248 >> 5 = 7, which is 255. Alpha of 15 gives 240 + 15 = 255.
// At 2 bits per pixel blocks are 8 wide, the sum is 32 times the channel, and one more shift makes
// up for it.
int Interpolate(int p, int q, int r, int s, int a, int b, bool twoBit, bool alpha)
{
    if (!twoBit)
    {
        const int top = 4 * p + a * (q - p);
        const int value = 4 * top + b * (4 * r + a * (s - r) - top);
        if (alpha)
            return value + (value >> 4);
        const int v = value >> 1;
        return v + (v >> 5);
    }
    const int top = 8 * p + a * (q - p);
    const int value = 4 * top + b * (8 * r + a * (s - r) - top);
    const int v = alpha ? value >> 1 : value >> 2;
    return alpha ? v + (v >> 4) : v + (v >> 5);
}
} // namespace

bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                     uint8_t* destination)
{
    if (format < kTexFormatPVRTC_RGB2 || format > kTexFormatPVRTC_RGBA4)
        return false;
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
        return false;
    // The block addressing masks coordinates with the side minus one: only powers of two address it.
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0)
        return false;
    if (static_cast<uint64_t>(CalculateImageSize(width, height, format)) > sourceSize)
        return false;
    const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    // The grid is at least two blocks each way, so small images still have a neighbour to blend
    // with.
    const uint32_t nx = static_cast<uint32_t>(twoBit ? (width / 8 > 2 ? width / 8 : 2) : (width / 4 > 2 ? width / 4 : 2));
    const uint32_t ny = static_cast<uint32_t>(height / 4 > 2 ? height / 4 : 2);
    const uint32_t blockCount = static_cast<uint32_t>(CalculateImageSize(width, height, format) / 8);

    Cell window[8][16];
    std::memset(window, 0, sizeof(window));
    Block blocks[4];
    // No block address reaches UINT32_MAX, so the first pixel is sure to load its blocks.
    uint32_t cached[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    const int blockWidth = twoBit ? 8 : 4;

    for (int y = 0; y < height; ++y)
    {
        // Colours belong to block centres, hence the shift by half a block before dividing. The
        // mask wraps at the edge: with height 16, row 0 gives -2 & 15 = 14, block row 3, and by1
        // wraps to block row 0.
        const uint32_t by0 = static_cast<uint32_t>(((y - 2) & (height - 1)) / 4);
        const uint32_t by1 = (by0 + 1) & (ny - 1);
        // Places the row in the window between the two block centres: y & 3 of 2, 3, 0, 1 becomes
        // 2, 3, 4, 5. Subtracting 2 then gives the interpolation step b, 0 to 3.
        const int ly = ((y & 3) | ((y & 2) << 1)) ^ 4;
        for (int x = 0; x < width; ++x)
        {
            const uint32_t bx0 = static_cast<uint32_t>(twoBit ? ((x - 4) & (width - 1)) / 8 : ((x - 2) & (width - 1)) / 4);
            const uint32_t bx1 = (bx0 + 1) & (nx - 1);
            const uint32_t addresses[4] = {Twiddle(by0, bx0, nx, ny), Twiddle(by0, bx1, nx, ny),
                                           Twiddle(by1, bx0, nx, ny), Twiddle(by1, bx1, nx, ny)};
            // Neighbouring pixels mostly share their four blocks, so unpacking is repeated only
            // when an address changes. The window and blocks must be refilled together, as both
            // are read below.
            if (std::memcmp(addresses, cached, sizeof(cached)) != 0)
            {
                for (int i = 0; i < 4; ++i)
                {
                    blocks[i] = UnpackBlock(source, addresses[i], blockCount);
                    cached[i] = addresses[i];
                }
                FillWindow(window, blocks[0], 0, 0, twoBit);
                FillWindow(window, blocks[1], 0, blockWidth, twoBit);
                FillWindow(window, blocks[2], 4, 0, twoBit);
                FillWindow(window, blocks[3], 4, blockWidth, twoBit);
            }
            // The same folding across: 2 to 5 for blocks 4 wide, 4 to 11 for blocks 8 wide. The
            // neighbour reads below therefore stay within columns 3 to 12 and rows 1 to 6 of the
            // window.
            const int lx = twoBit ? ((x & 7) | ((x & 4) << 1)) ^ 8 : ((x & 3) | ((x & 2) << 1)) ^ 4;
            const int a = twoBit ? lx - 4 : lx - 2;
            const int b = ly - 2;

            const Cell& cell = window[ly][lx];
            int weight;
            bool transparent = false;
            // At 2 bits per pixel, an odd cell of a block with the mode set has no value of its
            // own and takes the rounded mean of its four neighbours' weights: 0, 3, 5 and 8 give
            // (16 + 2) / 4 = 4. Neighbours may lie in another block, which is why the whole window
            // is filled first.
            if (!twoBit)
            {
                if (cell.mode != 0)
                {
                    weight = kPunchThroughWeights[cell.value];
                    transparent = cell.value == 2;
                }
                else
                    weight = kStandardWeights[cell.value];
            }
            else if (cell.mode == 0 || ((lx + ly) & 1) == 0)
                weight = kStandardWeights[cell.value];
            else
                weight = (kStandardWeights[window[ly - 1][lx].value] + kStandardWeights[window[ly + 1][lx].value] +
                          kStandardWeights[window[ly][lx - 1].value] + kStandardWeights[window[ly][lx + 1].value] +
                          2) /
                         4;

            const Colour* lows[4] = {&blocks[0].low, &blocks[1].low, &blocks[2].low, &blocks[3].low};
            const Colour* highs[4] = {&blocks[0].high, &blocks[1].high, &blocks[2].high, &blocks[3].high};
            int lowChannels[4];
            int highChannels[4];
            for (int c = 0; c < 4; ++c)
            {
                const bool alpha = c == 3;
                auto channel = [c](const Colour* colour) {
                    return c == 0 ? colour->r : c == 1 ? colour->g : c == 2 ? colour->b : colour->a;
                };
                lowChannels[c] = Interpolate(channel(lows[0]), channel(lows[1]), channel(lows[2]), channel(lows[3]),
                                             a, b, twoBit, alpha);
                highChannels[c] = Interpolate(channel(highs[0]), channel(highs[1]), channel(highs[2]),
                                              channel(highs[3]), a, b, twoBit, alpha);
            }
            uint8_t* out = destination + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
            // With low 0, high 255 and weight 3 this gives 765 >> 3 = 95.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((lowChannels[c] * 8 + (highChannels[c] - lowChannels[c]) * weight) >> 3);
            // Must follow the blend, which has just written an alpha; the mixed colour stays.
            if (transparent)
                out[3] = 0;
        }
    }
    return true;
}

// Any format other than DXT1 and DXT3 is decoded as DXT5, so callers check the format first.
void DecompressDXTBlock(int format, const uint8_t* block, uint8_t rgba[64])
{
    const int flags = format == kTexFormatDXT1   ? squish::kDxt1
                      : format == kTexFormatDXT3 ? squish::kDxt3
                                                 : squish::kDxt5;
    // The block is copied out first: the library is not built with the sanitizers, so a read past the
    // caller's data would go unseen inside it; the copy is where such a read shows.
    uint8_t copy[16];
    std::memcpy(copy, block, format == kTexFormatDXT1 ? 8 : 16);
    squish::Decompress(rgba, copy, flags);
}

bool DecompressDXT(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                   uint8_t* destination)
{
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
        return false;
    if (static_cast<uint64_t>(CalculateImageSize(width, height, format)) > sourceSize)
        return false;
    // Block by block here rather than the library's whole-image call, which runs an OpenMP thread team:
    // this stays on the caller's thread and keeps its own bounds.
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // Rounded up, so a width of 5 takes two blocks.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    uint8_t rgba[64];
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            DecompressDXTBlock(format, source + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes, rgba);
            for (int py = 0; py < 4 && by * 4 + py < height; ++py)
            {
                // The last block may overhang: with width 5, the second block supplies one column.
                const int columns = width - bx * 4 < 4 ? width - bx * 4 : 4;
                std::memcpy(destination + ((static_cast<size_t>(by) * 4 + py) * width + bx * 4) * 4, rgba + py * 16,
                            static_cast<size_t>(columns) * 4);
            }
        }
    return true;
}

bool DecodeCompressedImage(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                           const ImageReference& destination)
{
    // Sides are checked before the casts to size_t below, where a negative one would become huge.
    if (!destination.IsValid() || destination.GetFormat() != kTexFormatRGBA32 || destination.GetWidth() < width ||
        destination.GetHeight() < height || width <= 0 || height <= 0)
        return false;
    if (format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
    {
        for (int y = 0; y < height; ++y)
            std::memset(destination.GetRowPtr(y), 0, static_cast<size_t>(width) * 4);
        return false;
    }
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool dxt = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    if (!pvrtc && !dxt)
        return false;
    // The decoders write rows without gaps, while the view has its own stride; the buffer bridges
    // the two and keeps a failed decode out of the view.
    std::vector<uint8_t> decoded(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const bool ok = pvrtc ? DecompressPVRTC(format, width, height, source, sourceSize, decoded.data())
                          : DecompressDXT(format, width, height, source, sourceSize, decoded.data());
    if (!ok)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(destination.GetRowPtr(y), &decoded[static_cast<size_t>(y) * static_cast<size_t>(width) * 4],
                    static_cast<size_t>(width) * 4);
    return true;
}
