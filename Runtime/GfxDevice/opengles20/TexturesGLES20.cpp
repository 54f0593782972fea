/*
 * Uploads 2D and cube textures, replaces rectangles in them and reads pixels back, with the GL
 * entry points passed in as a call table so that ES 1.1 and ES 2.0 share the logic. An upload
 * picks a format GL can take, plans its levels against the data size, binds the texture through
 * the device, then prepares and sends level by level. The sizes of the 2D levels sent are kept in
 * one shared map, which later sub-image uploads are checked against. A new upload replaces a
 * texture's entry and ForgetTextureLevels drops it. The GLES20 functions at the end wrap the
 * shared ones.
 */
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLESCalls.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kGLBGRA = 0x80E1;
const GLenum kTextureMaxLevelApple = 0x813D;

// Rows 0 to 40; row 37 is ES 2.0's, ES 1.1 swaps its internal format and format.
const TextureFormatGLES kFormatTable[kTexFormatCount] = {
    {0, 0, 0, 0},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0},
    {-1, -1, -1, 4},
    {0, 0, 0, 4},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
    {-1, -1, -1, 3},
    {-1, -1, -1, 1},
    {0x83F0, -1, -1, 0},
    {0x83F2, -1, -1, 0},
    {0x83F3, -1, -1, 0},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0x8C01, -1, -1, 0},
    {0x8C03, -1, -1, 0},
    {0x8C00, -1, -1, 0},
    {0x8C02, -1, -1, 0},
    {0x8D64, -1, -1, 0},
    {-1, -1, -1, 0},
    {-1, -1, -1, 0},
    {GL_RGBA, kGLBGRA, GL_UNSIGNED_BYTE, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
};
// Each row holds internal format, format, type and fallback. An internal format of 0 or -1 means
// the format cannot be uploaded directly, and a fallback above 0 is the format to upload instead.
const TextureFormatGLES kBGRARowGLES11 = {kGLBGRA, GL_RGBA, GL_UNSIGNED_BYTE, 0};
// Given for format numbers outside the table; its zero internal format makes SendLevel refuse.
const TextureFormatGLES kNoFormat = {0, 0, 0, 0};

// Level bytes for glCompressedTexImage2D.
int64_t CompressedLevelSize(bool gles11, int format, int width, int height)
{
    return gles11 ? CalculateImageSize(width, height, format) : CompressedImageSizeGLES20(format, width, height);
}

void LogFormatNotSupported(bool gles11, int format)
{
    // The two messages differ for negative numbers: -1 prints as -1 on ES 1.1 and as 4294967295 on
    // ES 2.0.
    ErrorString(gles11 ? FormatString("Format not supported: %d!", format)
                       : FormatString("Format not supported: %u!", static_cast<unsigned>(format)));
}

// The upload's scratch blocks: taken once, sized by the first level that needs them, reused for the
// smaller ones, zero-filled so that formats nothing decodes upload black instead of stale memory.
struct Scratch
{
    std::vector<uint8_t> bytes;

    // The block never grows: a request above the first one gets null, so levels must come largest
    // first. A new cube face goes back to the first size, which still fits.
    uint8_t* Get(size_t size)
    {
        if (bytes.empty())
            bytes.assign(size, 0);
        else
            std::memset(bytes.data(), 0, bytes.size() < size ? bytes.size() : size);
        return bytes.size() >= size ? bytes.data() : nullptr;
    }
};

// The pixels one level uploads: decoded, converted or the source itself. Null when they cannot be had.
const uint8_t* LevelPixels(const UploadFormatGLES& choice, int sourceFormat, const uint8_t* source, int width,
                           int height, Scratch& decodeScratch, Scratch& convertScratch, bool swapDXT)
{
    if (choice.decompress)
    {
        // Scratch covers at least one whole 4 x 4 block: a 2 x 1 level at 4 bytes per pixel still
        // gets 64 bytes.
        const int blockWidth = width > 4 ? width : 4;
        const int blockHeight = height > 4 ? height : 4;
        const int bpp = BytesPerPixel(choice.uploadFormat);
        uint8_t* scratch = decodeScratch.Get(static_cast<size_t>(blockWidth) * blockHeight * (bpp > 0 ? bpp : 4));
        if (scratch == nullptr)
            return nullptr;
        // Despite its name this is called for each compressed format that GL cannot take, not just
        // PVRTC, with the source format telling them apart.
        DecompressPVRTC(sourceFormat, width, height, source,
                        static_cast<size_t>(CalculateImageSize(width, height, sourceFormat)), scratch);
        // Reverses the four bytes of each pixel, so 1 2 3 4 becomes 4 3 2 1. The fixed step of 4
        // holds because the DXT rows name no fallback and so decode to RGBA32.
        if (swapDXT && (sourceFormat == kTexFormatDXT3 || sourceFormat == kTexFormatDXT5))
        {
            ConsolePrintf("swapping DXT channels\n");
            const size_t pixels = static_cast<size_t>(width) * height;
            for (size_t i = 0; i < pixels; ++i)
            {
                uint8_t* p = scratch + i * 4;
                uint8_t t = p[0];
                p[0] = p[3];
                p[3] = t;
                t = p[1];
                p[1] = p[2];
                p[2] = t;
            }
        }
        return scratch;
    }
    // Reached by uncompressed formats only, since a compressed one is either decoded above or sent
    // unchanged.
    if (choice.uploadFormat != sourceFormat)
    {
        const int rowBytes = GetRowBytesFromWidthAndFormat(width, choice.uploadFormat);
        uint8_t* scratch = convertScratch.Get(static_cast<size_t>(rowBytes) * height);
        if (scratch == nullptr)
            return nullptr;
        // Destination comes first, source second. The cast is there because ImageReference takes a
        // writable pointer.
        ImageReference::BlitImage(
            ImageReference(width, height, rowBytes, choice.uploadFormat, scratch),
            ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat), sourceFormat,
                           const_cast<uint8_t*>(source)));
        return scratch;
    }
    // No copy is made, so GL reads the caller's bytes directly.
    return source;
}

// Sends one level; false when the upload format has no GL format (logged).
bool SendLevel(const TexturesGLES::Calls& gl, GLenum target, int glLevel, const UploadFormatGLES& choice,
               const uint8_t* pixels, int width, int height)
{
    const TextureFormatGLES& row = GetTextureFormatGLES(choice.uploadFormat, gl.gles11);
    // Catches both 0 and -1. The row belongs to the upload format, so after a fallback it is the
    // fallback that must have a GL format.
    if (row.internalFormat < 1)
    {
        LogFormatNotSupported(gl.gles11, choice.uploadFormat);
        return false;
    }
    // The caller checked the level against the data, so its size fits the GL size type.
    if (choice.compressed)
        gl.CompressedTexImage2D(target, glLevel, static_cast<GLenum>(row.internalFormat), width, height, 0,
                                static_cast<GLsizei>(CompressedLevelSize(gl.gles11, choice.uploadFormat, width, height)),
                                pixels);
    else
        gl.TexImage2D(target, glLevel, row.internalFormat, width, height, 0, static_cast<GLenum>(row.format),
                      static_cast<GLenum>(row.type), pixels);
    return true;
}

// Whether size bytes from offset lie inside the data; logged when not. offset may lie past the data
// already (a level before ran past its end); no sum is formed that could overflow.
bool LevelFits(int64_t offset, int64_t size, int dataSize, const uint8_t* data, int level)
{
    // The order matters: offset is known not to exceed dataSize before the subtraction, so the
    // remainder is never negative. With 100 bytes of data and offset 90, a level of 20 fails
    // against the remaining 10.
    if (data != nullptr && dataSize >= 0 && offset <= dataSize && size <= dataSize - offset)
        return true;
    ErrorString(FormatString("Texture upload stopped at mip level %d: it needs %lld bytes from offset %lld but the "
                             "texture data has %d",
                             level, static_cast<long long>(size), static_cast<long long>(offset), dataSize));
    return false;
}

// offset + size, held at a bound far past any data size instead of overflowing.
int64_t AdvanceOffset(int64_t offset, int64_t size)
{
    // The bound is far above any int data size, so once an offset is held there LevelFits refuses
    // each later level.
    const int64_t kBound = INT64_MAX / 2;
    return size >= kBound - offset ? kBound : offset + size;
}

// Sub-image rectangles are checked against the GL levels each 2D texture was given.
struct LevelSize
{
    int width, height; // 0 x 0: the level was not sent
};
std::map<TextureID, std::vector<LevelSize>>& TextureLevels()
{
    // Entries outlive the upload that made them, so an ID that is reused without
    // ForgetTextureLevels would still show the old sizes.
    static std::map<TextureID, std::vector<LevelSize>> s_Levels;
    return s_Levels;
}

void RecordLevel(TextureID texture, int glLevel, int width, int height)
{
    std::vector<LevelSize>& levels = TextureLevels()[texture];
    // Levels may be recorded with gaps: if level 2 is the first one recorded, levels 0 and 1
    // become 0 x 0 and count as not sent.
    if (static_cast<int>(levels.size()) <= glLevel)
        levels.resize(static_cast<size_t>(glLevel) + 1, LevelSize{0, 0});
    levels[static_cast<size_t>(glLevel)] = LevelSize{width, height};
}

// The source bytes a level reads: its size, or what glCompressedTexImage2D takes when that is more (ETC
// levels whose width is no multiple of 4).
int64_t BytesRead(bool gles11, const UploadFormatGLES& choice, int format, int width, int height)
{
    const int64_t size = CalculateImageSize(width, height, format);
    // Data that is not sent compressed is decoded, converted or passed as it is, so the size GL
    // expects for compressed data plays no part.
    if (!choice.compressed)
        return size;
    const int64_t sent = CompressedLevelSize(gles11, choice.uploadFormat, width, height);
    return sent > size ? sent : size;
}

int Log2Floor(int value)
{
    // Stays -1 for zero or negative values; 2048 and 3000 both give 11.
    int log = -1;
    while (value > 0)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

// Past the 1 x 1 level a chain has nothing and GL refuses such level numbers: the levels asked for, cut
// to the chain with an error.
int LevelsInChain(int width, int height, int mipCount)
{
    // An 8 x 4 texture has the levels 8 x 4, 4 x 2, 2 x 1 and 1 x 1, so a request for 6 is cut to
    // 4 and the upload goes on with those.
    const int chainLevels = CountMipLevels(width, height, 1);
    if (mipCount <= chainLevels)
        return mipCount;
    ErrorString(FormatString("Texture upload stopped at mip level %d: the mip chain of a %d x %d texture ends "
                             "at level %d",
                             chainLevels, width, height, chainLevels - 1));
    return chainLevels;
}
} // namespace

const TextureFormatGLES& GetTextureFormatGLES(int textureFormat, bool gles11)
{
    // Numbers outside the table get the empty row, so callers can look up a format without
    // checking its range.
    if (textureFormat < 0 || textureFormat >= kTexFormatCount)
        return kNoFormat;
    if (gles11 && textureFormat == kTexFormatBGRA32)
        return kBGRARowGLES11;
    return kFormatTable[textureFormat];
}

// Ends in one of three ways: the format goes up as it is, an uncompressed one is converted to a
// fallback, or a compressed one is decoded. The callers read the outcome from uploadFormat,
// compressed and decompress.
UploadFormatGLES ChooseUploadFormatGLES(int textureFormat, bool gles11)
{
    UploadFormatGLES choice;
    choice.compressed = IsCompressedFormat(textureFormat);
    choice.decompress = false;
    choice.uploadFormat = textureFormat;
    const TextureFormatGLES& row = GetTextureFormatGLES(textureFormat, gles11);
    // The range tests come first because they guard the array read.
    const bool supported =
        textureFormat >= 0 && textureFormat < kTextureFormatCount && gGraphicsCaps.supportsTextureFormat[textureFormat];
    // Both are needed: a GL format in the table and support on this device. Lacking either leads
    // to the fallback.
    if (row.internalFormat > 0 && supported)
        return choice;
    // A row without a fallback goes to RGBA32.
    choice.uploadFormat = row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
    if (!choice.compressed)
        return choice;
    // Decoded pixels are plain, so they must go through glTexImage2D and not the compressed call.
    choice.compressed = false;
    choice.decompress = true;
    // Only the log text depends on these ranges; a compressed format outside them is decoded
    // without a warning.
    if (textureFormat >= kTexFormatPVRTC_RGB2 && textureFormat <= kTexFormatPVRTC_RGBA4)
        ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (textureFormat >= kTexFormatDXT1 && textureFormat <= kTexFormatDXT5)
        ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (textureFormat == kTexFormatETC_RGB4)
        ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (textureFormat == kTexFormatATC_RGB4 || textureFormat == kTexFormatATC_RGBA8)
        ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
    return choice;
}

int64_t CompressedImageSizeGLES20(int format, int width, int height)
{
    // Negative sizes count as zero, and 64-bit arithmetic keeps the products below from
    // overflowing int.
    const int64_t w = width < 0 ? 0 : width;
    const int64_t h = height < 0 ? 0 : height;
    // Partial blocks count as whole ones: 5 x 5 pixels take 2 x 2 blocks, which is 32 bytes in
    // DXT1 and 64 in DXT5.
    const int64_t blocks = ((h + 3) / 4) * ((w + 3) / 4);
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
        // At 2 bits per pixel the smallest stored area is 16 x 8, so an 8 x 4 level still takes 32
        // bytes and a 32 x 32 level takes 256.
        return ((w < 16 ? 32 : 2 * w) * (h > 8 ? h : 8) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // At 4 bits per pixel the smallest area is 8 x 8, so a 4 x 4 level also takes 32 bytes.
        return ((w < 8 ? 32 : 4 * w) * (h > 8 ? h : 8) + 7) / 8;
    case kTexFormatETC_RGB4:
        // Rounds the bytes of one block row up to a multiple of 8: width 4 gives 8, width 5 gives
        // 16. Heights round up to whole rows of blocks.
        return ((2 * w + 6) & ~7) * ((h + 3) / 4);
    default:
        return 0;
    }
}

namespace TexturesGLES
{
// Expects the levels back to back in data, largest first. The whole chain is walked to find the
// offsets, but only levels from first onwards that fit the device are planned, and GL is touched
// only once the plan is complete.
void UploadTexture2D(const Calls& gl, GfxDevice& device, TextureID texture, TextureDimension dim,
                     const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                     int skipMipLevels)
{
    if (dim != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", static_cast<int>(dim)));
        return;
    }
    if (width <= 0 || height <= 0 || mipCount <= 0)
    {
        ErrorString(FormatString("Texture upload of %d x %d pixels with %d mip levels: nothing to upload", width,
                                 height, mipCount));
        return;
    }
    mipCount = LevelsInChain(width, height, mipCount);
    const UploadFormatGLES choice = ChooseUploadFormatGLES(format, gl.gles11);
    const int last = mipCount - 1;
    // Held between 0 and last, so at least the smallest level remains: with 5 levels, skipping 7
    // starts at level 4 and skipping -2 starts at level 0.
    const int first = skipMipLevels < last ? (skipMipLevels < 0 ? 0 : skipMipLevels) : last;

    // Every level is placed and checked against the data before anything reaches GL.
    struct PlannedLevel
    {
        int glLevel, width, height;
        int64_t offset;
    };
    std::vector<PlannedLevel> plan;
    const int maxSize = gGraphicsCaps.maxTextureSize;
    // The highest level number used on ES 1.1, for example 11 when the maximum size is 2048.
    const int maxLevelGLES11 = Log2Floor(maxSize);
    int skippedLarge = 0;
    bool stopped = false;
    int64_t offset = 0;
    int w = width;
    int h = height;
    for (int i = 0; i <= last; ++i)
    {
        const int64_t levelOffset = offset;
        const int levelWidth = w;
        const int levelHeight = h;
        // Advanced for skipped levels too, because the data still contains them. A 4 x 4 RGBA32
        // texture has its levels at offsets 0, 64 and 80.
        offset = AdvanceOffset(offset, CalculateImageSize(w, h, format));
        // Each side halves rounding down and stops at 1, so 5 goes to 2, then 1, then stays 1.
        w = w / 2 > 1 ? w / 2 : 1;
        h = h / 2 > 1 ? h / 2 : 1;
        if (i < first)
            continue;
        int glLevel = i - first;
        // With a 4096 x 4096 source and a maximum of 2048, source level 1 becomes GL level 0 on ES
        // 2.0 but remains level 1 on ES 1.1.
        if (levelWidth > maxSize || levelHeight > maxSize)
        {
            // ES 2.0 moves the following levels down; ES 1.1 keeps their numbers.
            if (!gl.gles11)
                ++skippedLarge;
            continue;
        }
        if (gl.gles11)
        {
            if (glLevel > maxLevelGLES11)
                continue;
        }
        else
            glLevel -= skippedLarge;
        if (!LevelFits(levelOffset, BytesRead(gl.gles11, choice, format, levelWidth, levelHeight), dataSize, data,
                       i))
        {
            // Levels planned before this one are still uploaded. The flag only keeps a second,
            // misleading error from being logged when the plan is empty.
            stopped = true;
            break;
        }
        plan.push_back(PlannedLevel{glLevel, levelWidth, levelHeight, levelOffset});
    }
    if (plan.empty())
    {
        if (!stopped)
            ErrorString(FormatString("Texture upload of %d x %d pixels: no mip level fits the maximum texture size %d",
                                     width, height, maxSize));
        return;
    }

    // Bound only after the checks above, so an upload they refuse leaves the current binding
    // alone.
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    // GL assumes rows aligned to 4 bytes by default. A 3-pixel RGB24 row has 9 bytes, and GL would
    // step 12 and skew the image.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gGraphicsCaps.hasMipMaxLevel)
        gl.TexParameteri(GL_TEXTURE_2D, kTextureMaxLevelApple, last);
    // The old sizes go first, so if sending stops early the map lists only the levels sent this
    // time.
    TextureLevels().erase(texture);
    Scratch decodeScratch;
    Scratch convertScratch;
    for (const PlannedLevel& level : plan)
    {
        const uint8_t* pixels = LevelPixels(choice, format, data + level.offset, level.width, level.height,
                                            decodeScratch, convertScratch, true);
        // One failure ends the upload, and a level is recorded only after it was sent, so
        // sub-image uploads cannot target a level that is absent.
        if (pixels == nullptr ||
            !SendLevel(gl, GL_TEXTURE_2D, level.glLevel, choice, pixels, level.width, level.height))
            break;
        RecordLevel(texture, level.glLevel, level.width, level.height);
    }
}

// The six faces start faceDataSize bytes apart in data, in the order of kFaces. Unlike a 2D
// upload, nothing is skipped to meet the size limit: a cube that is too large is refused whole.
void UploadTextureCube(const Calls& gl, GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                       int faceDataSize, int size, int format, int mipCount)
{
    if (size <= 0 || mipCount <= 0 || faceDataSize < 0)
    {
        ErrorString(FormatString("Cube texture upload of size %d with %d mip levels: nothing to upload", size,
                                 mipCount));
        return;
    }
    if (size > gGraphicsCaps.maxCubeMapSize)
    {
        ErrorString(FormatString("Cube texture upload of size %d: larger than the maximum cube map size %d", size,
                                 gGraphicsCaps.maxCubeMapSize));
        return;
    }
    mipCount = LevelsInChain(size, size, mipCount);
    const UploadFormatGLES choice = ChooseUploadFormatGLES(format, gl.gles11);
    // A face's levels must stay inside the face, or they would read the next face's pixels.
    const int64_t faceChain = CalculateMipChainSize(size, size, format, mipCount);
    if (faceChain > faceDataSize)
    {
        ErrorString(FormatString("Cube texture upload: the %d mip levels of a face need %lld bytes but a face has %d",
                                 mipCount, static_cast<long long>(faceChain), faceDataSize));
        return;
    }

    struct PlannedLevel
    {
        int face, level, size;
        int64_t offset;
    };
    std::vector<PlannedLevel> plan;
    // Goes on only while the faces so far are complete. With 3 levels, face 2 is planned only if
    // the plan already holds 6 entries.
    for (int face = 0; face < 6 && (plan.size() == static_cast<size_t>(face) * mipCount); ++face)
    {
        // Stepping by the face size, not by the chain size, skips unused bytes at the end of a
        // face.
        int64_t offset = static_cast<int64_t>(faceDataSize) * face;
        int s = size;
        for (int level = 0; level < mipCount; ++level)
        {
            if (!LevelFits(offset, BytesRead(gl.gles11, choice, format, s, s), dataSize, data, level))
                break;
            plan.push_back(PlannedLevel{face, level, s, offset});
            offset = AdvanceOffset(offset, CalculateImageSize(s, s, format));
            s = s / 2 > 1 ? s / 2 : 1;
        }
    }
    if (plan.empty())
        return;

    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, 0.0f);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    // Cube levels are not recorded, so UploadTextureSubData2D refuses a texture last uploaded as a
    // cube.
    TextureLevels().erase(texture);
    Scratch decodeScratch;
    Scratch convertScratch;
    for (const PlannedLevel& level : plan)
    {
        // The final false leaves out the DXT byte reversal that 2D uploads apply.
        const uint8_t* pixels =
            LevelPixels(choice, format, data + level.offset, level.size, level.size, decodeScratch, convertScratch,
                        false);
        if (pixels == nullptr || !SendLevel(gl, kFaces[level.face], level.level, choice, pixels, level.size, level.size))
            return;
    }
}

// Replaces a rectangle in a level that UploadTexture2D sent before. mipLevel is the GL level
// number, which differs from the source level when levels were skipped.
void UploadTextureSubData2D(const Calls& gl, GfxDevice& device, TextureID texture, const uint8_t* data,
                            int dataSize, int mipLevel, int x, int y, int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return;
    // GL would refuse a rectangle outside the level; it is refused here, with the reason.
    const std::map<TextureID, std::vector<LevelSize>>::const_iterator found = TextureLevels().find(texture);
    // An unknown texture, a level number out of range and a gap in the chain all come out as 0 x 0
    // and are refused by the one test below.
    const LevelSize level = found != TextureLevels().end() && mipLevel >= 0 &&
                                    mipLevel < static_cast<int>(found->second.size())
                                ? found->second[static_cast<size_t>(mipLevel)]
                                : LevelSize{0, 0};
    if (level.width == 0)
    {
        ErrorString(FormatString("Texture sub-image upload to mip level %d: the texture has no such level", mipLevel));
        return;
    }
    // The position is tested for negative values first, so the subtractions cannot overflow. In a
    // level 64 wide, 8 pixels at x 60 are refused because only 4 are left.
    if (x < 0 || y < 0 || width > level.width - x || height > level.height - y)
    {
        ErrorString(FormatString("Texture sub-image upload of %d x %d pixels at (%d, %d) lies outside mip level %d "
                                 "(%d x %d)",
                                 width, height, x, y, mipLevel, level.width, level.height));
        return;
    }
    const UploadFormatGLES choice = ChooseUploadFormatGLES(format, gl.gles11);
    const int64_t needed = CalculateImageSize(width, height, format);
    if (data == nullptr || needed > dataSize)
    {
        ErrorString(FormatString("Texture sub-image upload of %d x %d pixels needs %lld bytes; %d given", width,
                                 height, static_cast<long long>(needed), dataSize));
        return;
    }
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Declared outside the branch because pixels may point into it until the GL call has returned.
    std::vector<uint8_t> converted;
    const uint8_t* pixels = data;
    if (choice.uploadFormat != format)
    {
        const int rowBytes = GetRowBytesFromWidthAndFormat(width, choice.uploadFormat);
        converted.assign(static_cast<size_t>(rowBytes) * height, 0);
        ImageReference::BlitImage(ImageReference(width, height, rowBytes, choice.uploadFormat, converted.data()),
                                  ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                                 const_cast<uint8_t*>(data)));
        pixels = converted.data();
    }
    const TextureFormatGLES& row = GetTextureFormatGLES(choice.uploadFormat, gl.gles11);
    // Rows of compressed formats have -1 here, so such data stops at this point and never reaches
    // glTexSubImage2D.
    if (row.format < 1)
    {
        LogFormatNotSupported(gl.gles11, choice.uploadFormat);
        return;
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(row.format),
                     static_cast<GLenum>(row.type), pixels);
}

void ForgetTextureLevels(TextureID texture)
{
    // Does nothing for a texture that has no entry.
    TextureLevels().erase(texture);
}

// Copies a rectangle of the current framebuffer into image, directly when the layouts agree and
// otherwise through an RGBA copy. Each false return comes before any pixel is written, so the
// image is unchanged then.
bool ReadbackImage(const Calls& gl, ImageReference& image, int x, int y, int width, int height, int destX,
                   int destY)
{
    // Makes GL write rows without padding; the default of 4 would put 12 bytes per row where 3
    // RGB24 pixels need 9.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    const int format = image.GetFormat();
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32 && format != kTexFormatRGB565)
        return false;
    if (!image.IsValid())
        return false;
    // The destination rectangle is clamped to the image; the source moves with a clamped left or bottom edge.
    if (destX < 0)
    {
        // Width shrinks and the source moves by the same amount: destX -3 with width 10 and x 5
        // becomes destX 0, width 7 and x 8.
        width += destX;
        x -= destX;
        destX = 0;
    }
    if (destY < 0)
    {
        height += destY;
        y -= destY;
        destY = 0;
    }
    // Cutting the right or top edge leaves the start of the source where it is.
    if (width > image.GetWidth() - destX)
        width = image.GetWidth() - destX;
    if (height > image.GetHeight() - destY)
        height = image.GetHeight() - destY;
    if (width <= 0 || height <= 0)
    {
        ErrorString("ReadbackImage: the rectangle lies outside the image");
        return false;
    }
    const ImageReference destination = image.ClipImage(destX, destY, width, height);
    const TextureFormatGLES& row = GetTextureFormatGLES(format, gl.gles11);
    GLint readFormat = 0;
    GLint readType = 0;
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    // The direct read needs GL's own format and type to match, and also unbroken rows: ES 2.0
    // glReadPixels cannot skip a gap between rows, so the rectangle must span the image's full
    // width without padding.
    if (row.format == readFormat && row.type == readType && width == image.GetWidth() &&
        image.GetRowBytes() == GetRowBytesFromWidthAndFormat(width, format))
    {
        gl.ReadPixels(x, y, width, height, static_cast<GLenum>(readFormat), static_cast<GLenum>(readType),
                      destination.GetImageData());
        return true;
    }
    // GL_RGBA with unsigned bytes is the pair that ES accepts besides the implementation's own, so
    // it serves the other formats, which the blit then converts to.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ImageReference::BlitImage(destination, ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba.data()));
    return true;
}
} // namespace TexturesGLES

void UploadTexture2DGLES20(GfxDevice& device, TextureID texture, TextureDimension dim, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipMipLevels)
{
    TexturesGLES::UploadTexture2D(TexturesGLES::CallsGLES20(), device, texture, dim, data, dataSize, width, height,
                                  format, mipCount, skipMipLevels);
}

void UploadTextureCubeGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int size, int format, int mipCount)
{
    TexturesGLES::UploadTextureCube(TexturesGLES::CallsGLES20(), device, texture, data, dataSize, faceDataSize,
                                    size, format, mipCount);
}

void UploadTextureSubData2DGLES20(GfxDevice& device, TextureID texture, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format)
{
    TexturesGLES::UploadTextureSubData2D(TexturesGLES::CallsGLES20(), device, texture, data, dataSize, mipLevel, x,
                                         y, width, height, format);
}

// Takes no call table, because forgetting sizes makes no GL call.
void ForgetTextureLevelsGLES20(TextureID texture)
{
    TexturesGLES::ForgetTextureLevels(texture);
}

bool ReadbackImageGLES20(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    return TexturesGLES::ReadbackImage(TexturesGLES::CallsGLES20(), image, x, y, width, height, destX, destY);
}
