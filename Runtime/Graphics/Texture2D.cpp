/*
 * Holds a texture's pixels in one CPU block, images back to back and each with its mip chain, and
 * turns them into device textures. InitTexture or a binary read makes the block, the pixel calls
 * edit it, and UploadToGfxDevice sends it. A size that is not a power of two is sent twice, once
 * stretched and once padded. Uploading a non-readable texture frees the block, after which pixel
 * calls fail. Textures finished on the loading thread queue their instance ids under a mutex, and
 * ProcessPendingTextureUploads uploads them later.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Doubles from 1 until the value is reached: 5 gives 8, 8 stays 8, and 0 or less gives 0. The stop
// at 1 << 30 keeps the shift from overflowing an int.
int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

bool IsPowerOfTwo(int value)
{
    // The mask clears the lowest set bit, which leaves 0 for a single bit: 8 & 7 is 0, while 6 & 5
    // is 4. Zero would pass the mask too, hence the first test.
    return value > 0 && (value & (value - 1)) == 0;
}

// The smallest shift that reaches the value: 5 and 8 both give 3, while 1 and anything below it
// give 0.
int Log2Ceil(int value)
{
    int log = 0;
    while ((1 << log) < value && log < 30)
        ++log;
    return log;
}

// The loading thread's queue of textures to upload, by instance id so that a texture destroyed before
// the main thread gets to it is simply not found.
Mutex& PendingUploadMutex()
{
    static Mutex mutex;
    return mutex;
}
// Touch the list only while holding PendingUploadMutex; the loading thread pushes to it while the
// main thread empties it.
std::vector<InstanceID>& PendingUploads()
{
    static std::vector<InstanceID> list;
    return list;
}
// True while ProcessPendingTextureUploads uploads with the queue mutex held. It is atomic so that
// it can be asked without taking that mutex.
std::atomic<bool> gPendingUploadsLocked(false);
std::atomic<TextureQueuePause> gTextureQueuePause(&Thread::Sleep);
// A batch with more bytes than this is uploaded without letting go of the queue mutex.
const int64_t kUploadBatchHoldingLock = 524288;

uint8_t* AllocateTextureData(size_t bytes, bool returnNull)
{
    // An empty texture still asks for one byte, because a null m_Data means that there is no CPU
    // copy.
    return static_cast<uint8_t*>(AllocateAlignedWithLabel(bytes == 0 ? 1 : bytes, 32, kMemTexture,
                                                          returnNull ? kAllocateOptionReturnNullIfOutOfMemory
                                                                     : kAllocateOptionNone,
                                                          __FILE__, __LINE__));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Image helpers of textures

void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight)
{
    if (!image.IsValid() || usedWidth <= 0 || usedHeight <= 0)
        return;
    const int bpp = BytesPerPixel(image.GetFormat());
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // A used size beyond the image is cut to it, which leaves nothing to pad on that side and
    // keeps the edge pixel inside the row.
    usedWidth = usedWidth > width ? width : usedWidth;
    usedHeight = usedHeight > height ? height : usedHeight;
    // Repeats the last used pixel to the right, so filtering at the used edge blends with the same
    // colour instead of leftover bytes. With 5 of 8 columns used, columns 5 to 7 copy column 4.
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* edge = row + (usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + x * bpp, edge, static_cast<size_t>(bpp));
    }
    // Rows past the used height repeat the last used row, and its last used pixel fills the corner
    // area.
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    const uint8_t* corner = lastRow + (usedWidth - 1) * bpp;
    for (int y = usedHeight; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, lastRow, static_cast<size_t>(usedWidth) * static_cast<size_t>(bpp));
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + x * bpp, corner, static_cast<size_t>(bpp));
    }
}

// Builds each level from the one before it, inside the caller's block, which must already have
// room for the whole chain. Levels lie back to back with no row padding: for 4x4 pixels of 4
// bytes, level 1 starts at byte 64 and level 2 at byte 80. A format without an image view is left
// untouched.
void BuildMipChain(uint8_t* pixels, int width, int height, int depth, int format)
{
    const int bpp = BytesPerPixel(format);
    if (pixels == nullptr || bpp == 0 || !IsImageViewFormat(format))
        return;
    const int levels = CountMipLevels(width, height, depth);
    int w = width, h = height, d = depth;
    uint8_t* current = pixels;
    std::vector<uint8_t> scratchBytes;
    for (int level = 1; level < levels; ++level)
    {
        // Odd sides round down and a side of 1 stays 1, so 5x2 becomes 2x1 and then 1x1. The
        // offsets used by readers of the chain depend on the same rounding.
        const int nw = w / 2 > 1 ? w / 2 : 1;
        const int nh = h / 2 > 1 ? h / 2 : 1;
        const int nd = d / 2 > 1 ? d / 2 : 1;
        uint8_t* next = current + static_cast<size_t>(w) * h * d * bpp;
        if (d < 2)
        {
            ImageReference::BlitImage(ImageReference(nw, nh, nw * bpp, format, next),
                                      ImageReference(w, h, w * bpp, format, current), kImageBlitBilinear);
        }
        else
        {
            const size_t sliceBytes = static_cast<size_t>(w) * h * bpp;
            const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bpp;
            // Room for one slice and a spare pixel, the same spare that InitTexture leaves behind
            // uncompressed data. Slices shrink from level to level, so the first size serves the
            // later levels too.
            if (scratchBytes.size() < nextSliceBytes + static_cast<size_t>(bpp))
                scratchBytes.resize(nextSliceBytes + static_cast<size_t>(bpp));
            // Each output slice is the average of two shrunken input slices. A last slice without
            // a partner is dropped: depth 5 uses slices 0 to 3 and gives 2.
            for (int k = 0; 2 * k + 1 < d; ++k)
            {
                uint8_t* out = next + nextSliceBytes * k;
                ImageReference::BlitImage(ImageReference(nw, nh, nw * bpp, format, out),
                                          ImageReference(w, h, w * bpp, format, current + sliceBytes * (2 * k)),
                                          kImageBlitBilinear);
                ImageReference::BlitImage(ImageReference(nw, nh, nw * bpp, format, scratchBytes.data()),
                                          ImageReference(w, h, w * bpp, format, current + sliceBytes * (2 * k + 1)),
                                          kImageBlitBilinear);
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    out[i] = static_cast<uint8_t>((out[i] + scratchBytes[i]) >> 1);
            }
        }
        current = next;
        w = nw;
        h = nh;
        d = nd;
    }
}

void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                                uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    // These three formats store a 4x4 block in 8 bytes. Any other format is counted as 16, so
    // callers must not pass one with a different block size.
    const int blockBytes =
        (format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4) ? 8 : 16;
    // Sides round up to whole blocks. A DXT1 image 10 pixels wide has 3 blocks, 24 bytes a row; in
    // a destination 16 wide, with 32 bytes a row, the last 8 bytes are zeroed when zeroFill is
    // set.
    const int sourceRow = ((sourceWidth + 3) / 4) * blockBytes;
    const int destinationRow = ((destinationWidth + 3) / 4) * blockBytes;
    const int copyRow = sourceRow < destinationRow ? sourceRow : destinationRow;
    const int destinationRows = (destinationHeight + 3) / 4;
    int rows = 0;
    if (sourceHeight > 0)
    {
        rows = (sourceHeight + 3) / 4;
        rows = rows < 1 ? 1 : rows;
        rows = rows > destinationRows ? destinationRows : rows;
        for (int r = 0; r < rows; ++r)
        {
            std::memcpy(destination + static_cast<size_t>(r) * destinationRow,
                        source + static_cast<size_t>(r) * sourceRow, static_cast<size_t>(copyRow));
            if (zeroFill && destinationRow > copyRow)
                std::memset(destination + static_cast<size_t>(r) * destinationRow + copyRow, 0,
                            static_cast<size_t>(destinationRow - copyRow));
        }
    }
    // Starts after the last copied row. A source height of 0 leaves rows at 0, so the whole
    // destination is cleared.
    if (zeroFill)
        for (int r = rows; r < destinationRows; ++r)
            std::memset(destination + static_cast<size_t>(r) * destinationRow, 0, static_cast<size_t>(destinationRow));
}

// ---------------------------------------------------------------------------------------------------------
// Texture2D

Texture2D::Texture2D(MemoryLabel label)
    : Texture(label), m_Data(nullptr), m_Width(0), m_Height(0), m_TextureFormat(kTexFormatARGB32),
      m_CompleteImageSize(0), m_PaddedTexID(NewTextureID()), m_ImageCount(0), m_TextureDimension(0), m_GLWidth(0),
      m_GLHeight(0), m_Options(0), m_MipMap(false), m_IsPowerOfTwo(true), m_Uploaded(false), m_PaddedUploaded(false),
      m_IsReadable(true), m_ReadAllowed(true), m_CPUCopyReleased(false)
{
    // Both device ids lead back to this texture in FindTextureByID. Without a device the padded id
    // is 0, which RegisterTextureID ignores.
    RegisterTextureID(m_PaddedTexID);
}

Texture2D::~Texture2D()
{
    // The device textures go while their ids are still owned; the padded id is given back below
    // and the main one by the base destructor.
    DeleteGfxTextures();
    HALVO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    if (m_PaddedTexID != 0)
    {
        UnregisterTextureID(m_PaddedTexID);
        if (GfxDevice* device = GetGraphicsDevice())
            device->FreeTextureID(m_PaddedTexID);
    }
}

int Texture2D::GetClassID() const
{
    return CLASS_Texture2D;
}

TextureID Texture2D::GetTextureID() const
{
    // Once a padded copy is uploaded, it is the one that callers get. Code that means the main
    // texture must therefore name Texture::GetTextureID explicitly.
    return m_PaddedUploaded ? m_PaddedTexID : Texture::GetTextureID();
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels of the uploaded size, which can be more than the stored ones: 5x5 pixels
    // go up as 8x8 with 4 levels, while CountDataMipmaps gives 3.
    return m_MipMap ? CountMipLevels(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CountMipLevels(m_Width, m_Height, 1) : 1;
}

void Texture2D::DeleteGfxTextures()
{
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr)
    {
        if (m_Uploaded)
            device->DeleteTexture(Texture::GetTextureID());
        if (m_PaddedUploaded)
            device->DeleteTexture(m_PaddedTexID);
    }
    // Cleared even when there is no device, so the next upload treats both textures as new. The
    // ids themselves stay with this object.
    m_Uploaded = false;
    m_PaddedUploaded = false;
}

// Must run after each change of width or height, since uploads rely on the results. A 100x50
// texture gets a device size of 128x64 and a texel size of 1/128 by 1/64. A side of 0 keeps the
// old texel size, which avoids dividing by zero.
void Texture2D::UpdateSizes()
{
    m_IsPowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    m_GLWidth = NextPowerOfTwo(m_Width);
    m_GLHeight = NextPowerOfTwo(m_Height);
    if (m_GLWidth > 0 && m_GLHeight > 0)
        SetTexelSize(1.0f / static_cast<float>(m_GLWidth), 1.0f / static_cast<float>(m_GLHeight));
}

// Replaces the storage. All checks and the allocation come before the old block is freed, so a
// false answer leaves the texture as it was. The new pixels are not filled in here, and nothing is
// uploaded.
bool Texture2D::InitTexture(int width, int height, int format, int options, int imageCount)
{
    if (width < 0 || width > 10000 || height < 0 || height > 10000)
    {
        ErrorStringObject("Texture has out of range widht / height", GetInstanceID());
        return false;
    }
    if (!IsKnownTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const int64_t imageSize = (options & kMipmapMask) != 0 ? CalculateFullMipChainSize(width, height, format)
                                                           : CalculateImageSize(width, height, format);
    // The sum is made in 64 bits because six images of 10000x10000 pixels at 4 bytes come to
    // 2,400,000,000 bytes, more than an int holds; such a request is refused. Uncompressed data
    // gets one spare pixel at the end.
    const int64_t total = imageSize * (imageCount < 0 ? 0 : imageCount);
    const int64_t extra = IsCompressedFormat(format) ? 0 : BytesPerPixel(format);
    if (total > INT32_MAX || total + extra > INT32_MAX)
        return false;
    uint8_t* data = AllocateTextureData(static_cast<size_t>(total + extra), true);
    if (data == nullptr)
        return false;
    HALVO_FREE(kMemTexture, m_Data);
    DeleteGfxTextures();
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int>(imageSize);
    m_Data = data;
    m_MipMap = (options & kMipmapMask) != 0;
    m_Options = options;
    m_ImageCount = imageCount;
    UpdateSizes();
    return true;
}

uint8_t* Texture2D::GetRawImageData(int image)
{
    if (m_Data == nullptr || image < 0 || image >= m_ImageCount)
        return nullptr;
    // Points into the owned block. InitTexture, a reload from file or the upload of a non-readable
    // texture frees that block, so the pointer must not be kept across them.
    return m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize);
}

bool Texture2D::GetImageView(ImageReference& view, int image, int mip) const
{
    // Compressed blocks have no pixel rows to point at, so they get no view.
    if (m_Data == nullptr || image < 0 || image >= m_ImageCount || IsCompressedFormat(m_TextureFormat))
        return false;
    const int levels = m_MipMap ? CountMipLevels(m_Width, m_Height, 1) : 1;
    if (mip < 0 || mip >= levels)
        return false;
    // The chain size up to a level is that level's offset: in an 8x8 image with 4 bytes a pixel,
    // mip 2 starts at 256 + 64 = 320.
    const uint8_t* level = m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize) +
                           CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mip);
    // The shift binds tighter than the comparison, so this reads (m_Width >> mip) > 1, and small
    // levels stop at 1.
    const int w = m_Width >> mip > 1 ? m_Width >> mip : 1;
    const int h = m_Height >> mip > 1 ? m_Height >> mip : 1;
    // The view shares the stored pixels although this method is const. SetPixel writes through it,
    // and the device sees the change at the next upload.
    view = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat,
                          const_cast<uint8_t*>(level));
    return view.IsValid();
}

bool Texture2D::ExtractImage(ImageReference& destination, int imageIndex) const
{
    return ExtractImageInternal(destination, true, imageIndex);
}

// Picks the stored level closest to the destination's size and decodes it if it is compressed.
// With resize it is stretched over the whole destination; without, it is copied at its own scale
// and its edges are repeated outwards. A failed decode still fills the destination but answers
// false.
bool Texture2D::ExtractImageInternal(ImageReference& destination, bool resize, int image) const
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (image < 0 || image >= m_ImageCount || !destination.IsValid())
        return false;
    // Compares sizes after rounding up to powers of two. A 100-wide texture counts as 128 (log 7)
    // and a 32-wide destination has log 5, which asks for level 2. The larger of the two axes'
    // answers wins and is then held to the stored chain, so enlarging or having no mips reads
    // level 0.
    int level = Log2Ceil(NextPowerOfTwo(m_Width)) - Log2Ceil(NextPowerOfTwo(destination.GetWidth()));
    const int levelH = Log2Ceil(NextPowerOfTwo(m_Height)) - Log2Ceil(NextPowerOfTwo(destination.GetHeight()));
    level = level > levelH ? level : levelH;
    level = level < 0 ? 0 : level;
    const int maxLevel = m_MipMap ? CountMipLevels(m_Width, m_Height, 1) - 1 : 0;
    level = level > maxLevel ? maxLevel : level;
    const int w = m_Width >> level > 1 ? m_Width >> level : 1;
    const int h = m_Height >> level > 1 ? m_Height >> level : 1;
    uint8_t* levelData = m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize) +
                         CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, level);

    bool ok = true;
    std::vector<uint8_t> decoded;
    ImageReference source;
    if (IsCompressedFormat(m_TextureFormat))
    {
        // The decoder writes whole 4x4 blocks, so the buffer is rounded up, 10 to 12 for example,
        // and the view is cut back to the real size afterwards. That view still points into
        // decoded, which therefore has to outlive the branch.
        const int dw = (w + 3) & ~3;
        const int dh = (h + 3) & ~3;
        decoded.assign(static_cast<size_t>(dw) * dh * 4, 0);
        ImageReference whole(dw, dh, dw * 4, kTexFormatRGBA32, decoded.data());
        ok = DecodeCompressedImage(m_TextureFormat, w, h, levelData,
                                   static_cast<size_t>(CalculateImageSize(w, h, m_TextureFormat)), whole);
        source = whole.ClipImage(0, 0, w, h);
    }
    else
        source = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat, levelData);

    if (resize)
        ImageReference::BlitImage(destination, source, kImageBlitBilinear);
    else
    {
        ImageReference::BlitImage(destination, source, kImageBlitCopy);
        PadImageBorder(destination, w, h);
    }
    return ok;
}

// Sends all images and levels to the device. The answer does not mean success: a non-readable
// texture uploads normally and still answers false, because its pixels are gone afterwards.
bool Texture2D::UploadToGfxDevice(bool force)
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return false;
    }
    if (m_Width == 0 || m_Height == 0)
        return false;
    // Without a device the pixels stay, even for a non-readable texture, so a later call can still
    // send them.
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return m_IsReadable;
    if (m_TextureDimension == kTexDim1D || m_TextureDimension == kTexDimNone)
        m_TextureDimension = kTexDim2D;
    const int colorSpace = GetActiveTextureColorSpace();
    const int mipCount = CountMipmaps();

    // For power-of-two sizes this is the stored block itself and not a copy, so the frees further
    // down must stay inside the other case.
    uint8_t* resized = m_Data;
    uint8_t* padded = nullptr;
    int resizedFormat = m_TextureFormat;
    int resizedImageSize = m_CompleteImageSize;
    int paddedImageSize = 0;
    if (!m_IsPowerOfTwo)
    {
        // Stretching needs decoded pixels, so a compressed texture's stretched copy is RGBA32
        // while its padded copy keeps the stored format. For 100x50 in DXT1 without mips, that is
        // 128 * 64 * 4 = 32768 bytes against 32 * 16 blocks * 8 = 4096.
        resizedFormat = IsCompressedFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
        resizedImageSize = m_MipMap ? CalculateFullMipChainSize(m_GLWidth, m_GLHeight, resizedFormat)
                                    : CalculateImageSize(m_GLWidth, m_GLHeight, resizedFormat);
        paddedImageSize = m_MipMap ? CalculateFullMipChainSize(m_GLWidth, m_GLHeight, m_TextureFormat)
                                   : CalculateImageSize(m_GLWidth, m_GLHeight, m_TextureFormat);
        resized = AllocateTextureData(static_cast<size_t>(resizedImageSize) * m_ImageCount, false);
        padded = AllocateTextureData(static_cast<size_t>(paddedImageSize) * m_ImageCount, false);
        for (int image = 0; image < m_ImageCount; ++image)
        {
            uint8_t* resizedImage = resized + static_cast<size_t>(resizedImageSize) * image;
            uint8_t* paddedImage = padded + static_cast<size_t>(paddedImageSize) * image;
            for (int level = 0; level < mipCount; ++level)
            {
                const int w = m_GLWidth >> level > 1 ? m_GLWidth >> level : 1;
                const int h = m_GLHeight >> level > 1 ? m_GLHeight >> level : 1;
                ImageReference resizedView(w, h, GetRowBytesFromWidthAndFormat(w, resizedFormat), resizedFormat,
                                           resizedImage + CalculateMipChainSize(m_GLWidth, m_GLHeight, resizedFormat, level));
                ExtractImageInternal(resizedView, true, image);
                uint8_t* paddedLevel =
                    paddedImage + CalculateMipChainSize(m_GLWidth, m_GLHeight, m_TextureFormat, level);
                // Blocks cannot be extended pixel by pixel without decoding them, so a compressed
                // copy is padded with zero blocks. Uncompressed pixels take the other branch and
                // get their edge repeated.
                if (IsCompressedFormat(m_TextureFormat))
                {
                    const int srcLevel = level < CountMipLevels(m_Width, m_Height, 1) ? level : 0;
                    const int sw = m_Width >> srcLevel > 1 ? m_Width >> srcLevel : 1;
                    const int sh = m_Height >> srcLevel > 1 ? m_Height >> srcLevel : 1;
                    CopyCompressedBlocksPadded(m_TextureFormat,
                                               m_Data + static_cast<size_t>(m_CompleteImageSize) * image +
                                                   CalculateMipChainSize(m_Width, m_Height, m_TextureFormat,
                                                                         m_MipMap ? srcLevel : 0),
                                               sw, sh, paddedLevel, w, h, true);
                }
                else
                {
                    ImageReference paddedView(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat),
                                              m_TextureFormat, paddedLevel);
                    ExtractImageInternal(paddedView, false, image);
                }
            }
        }
    }

    // Each of the two device textures has its own uploaded flag, so the first padded upload passes
    // 1 even when the main texture already exists.
    const uint32_t options = (force || !m_Uploaded) ? 1u : 0u;
    // The base's id is needed here: the override answers the padded id once that copy is up, and
    // this upload would then replace the wrong texture.
    device->UploadTexture2D(Texture::GetTextureID(), GetDimension(), resized, resizedImageSize * m_ImageCount,
                            m_GLWidth, m_GLHeight, resizedFormat, mipCount, options, GetGlobalMipLimit(),
                            m_LightmapFormat, colorSpace);
    ApplySettingsToID(Texture::GetTextureID(), m_MipMap);
    m_Uploaded = true;
    if (!m_IsPowerOfTwo)
    {
        const uint32_t paddedOptions = (force || !m_PaddedUploaded) ? 1u : 0u;
        m_PaddedUploaded = true;
        device->UploadTexture2D(m_PaddedTexID, GetDimension(), padded, paddedImageSize * m_ImageCount, m_GLWidth,
                                m_GLHeight, m_TextureFormat, mipCount, paddedOptions, GetGlobalMipLimit(),
                                m_LightmapFormat, colorSpace);
        ApplySettingsToID(m_PaddedTexID, m_MipMap);
        HALVO_FREE(kMemTexture, resized);
        HALVO_FREE(kMemTexture, padded);
    }
    // The device now holds the pixels, so the CPU copy goes. Width, height, format and image count
    // stay set, which is why code that reads pixels must test m_Data and not the sizes.
    if (!m_IsReadable)
    {
        HALVO_FREE(kMemTexture, m_Data);
        m_Data = nullptr;
        m_CompleteImageSize = 0;
    }
    return m_IsReadable;
}

void Texture2D::UpdateImageData()
{
    // The mips come first, because the upload may free the pixels they are built from.
    RebuildMipMap();
    UploadToGfxDevice(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadToGfxDevice(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsCompressedFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Each chain is rebuilt from its own level 0, so pixels that SetPixels wrote into smaller
    // levels are overwritten.
    for (int image = 0; image < m_ImageCount; ++image)
        BuildMipChain(m_Data + static_cast<size_t>(m_CompleteImageSize) * image, m_Width, m_Height, 1,
                      m_TextureFormat);
}

void Texture2D::ApplySettings()
{
    // Both device textures need the settings, and the base version would reach just the id that
    // GetTextureID answers.
    ApplySettingsToID(Texture::GetTextureID(), m_MipMap);
    if (m_PaddedUploaded)
        ApplySettingsToID(m_PaddedTexID, m_MipMap);
    NotifyMipBiasChanged();
}

void Texture2D::ReuploadToGfxDevice()
{
    // Apply gave these pixels up. Reading the file again would bring back the contents from before
    // the script's changes, so the texture is left alone.
    if (m_CPUCopyReleased)
        return;
    if (m_Data != nullptr || m_IsReadable)
    {
        // Deleting first also clears the uploaded flags, so both copies are made anew from the
        // kept pixels.
        DeleteGfxTextures();
        UploadToGfxDevice(true);
        return;
    }
    // The CPU copy went with the last upload: read the texture again from its file, keeping the sampler
    // settings a script may have changed since.
    const TextureSettings settings = GetSettings();
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadObjectFromDisk(this);
    GetSettings() = settings;
    ApplySettings();
}

void Texture2D::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Texture2D::TransferImageData(BinaryWriteTransfer& transfer)
{
    // The byte count goes ahead of the bytes. Without a CPU copy it is 0, which the reader accepts
    // as a texture without pixels.
    uint32_t size = m_Data != nullptr ? static_cast<uint32_t>(GetRawImageDataSize()) : 0u;
    transfer.TransferTypeless(&size, "image data", 1);
    transfer.TransferTypelessData(size, m_Data, 1);
}

// Pixels hold no object references, so there is nothing to remap.
void Texture2D::TransferImageData(PPtrRemapTransfer&)
{
}

void Texture2D::TransferImageData(TypeTreeTransfer& transfer)
{
    // A type tree describes the layout and not the contents, so the size is 0 whatever m_Data
    // holds.
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "image data", 1);
    transfer.TransferTypelessData(size, m_Data, 1);
}

// Works out the byte count from the fields: 64x64 at 4 bytes without mips gives 16384, and six
// such images 98304. -1 means that the fields are out of range or disagree. The stored image size
// has to match as well, because the offset of each image is a multiple of it.
int64_t Texture2D::ExpectedImageDataSize() const
{
    if (m_Width < 0 || m_Width > 10000 || m_Height < 0 || m_Height > 10000 || !IsKnownTextureFormat(m_TextureFormat) ||
        m_ImageCount < 0 || m_ImageCount > 6)
        return -1;
    const int64_t image = m_MipMap ? CalculateFullMipChainSize(m_Width, m_Height, m_TextureFormat)
                                   : CalculateImageSize(m_Width, m_Height, m_TextureFormat);
    if (image != m_CompleteImageSize)
        return -1;
    return image * m_ImageCount;
}

void Texture2D::TransferImageData(BinaryReadTransfer& transfer)
{
    // Size, format, mip flag and image count must have been read before this call, since the
    // checks below use them. The old pixels and device textures belong to the previous contents
    // and go first.
    HALVO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    DeleteGfxTextures();
    // Sizes from damaged data never go negative for the drawing code.
    m_Width = m_Width < 0 ? 0 : m_Width;
    m_Height = m_Height < 0 ? 0 : m_Height;
    // The dimension reaches the device's upload: only 2D (and the cube map's own) is kept.
    if (m_TextureDimension != kTexDim2D && !(GetClassID() == CLASS_Cubemap && m_TextureDimension == kTexDimCUBE))
        m_TextureDimension = kTexDim2D;
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "image data", 1);
    // Every later use of the pixels trusts these fields: data that does not match them is not kept. No
    // data at all (a texture filled at run time, such as a font's) is simply no CPU copy.
    const int64_t expected = ExpectedImageDataSize();
    if (size == 0)
    {
        // The device size and texel size must follow the new fields even when no pixels came with
        // them.
        UpdateSizes();
        return;
    }
    if (expected < 0 || static_cast<int64_t>(size) != expected)
    {
        ErrorStringObject(FormatString("Texture '%s' has %u bytes of image data where its size, format and image "
                                           "count call for %lld; the image data is dropped",
                                           GetName(), size, static_cast<long long>(expected)),
                          GetInstanceID());
        // The bytes still have to be passed over, or whatever follows would be read from the wrong
        // place. With no destination they are skipped, and an image count of 0 then makes the
        // pixel calls refuse every index.
        transfer.TransferTypelessData(size, nullptr, 1);
        m_CompleteImageSize = 0;
        m_ImageCount = 0;
        UpdateSizes();
        return;
    }
    const size_t extra = IsCompressedFormat(m_TextureFormat) ? 0 : static_cast<size_t>(BytesPerPixel(m_TextureFormat));
    // A failed allocation gives null. The bytes are then skipped as above, and the texture is left
    // without a CPU copy.
    m_Data = AllocateTextureData(static_cast<size_t>(size) + extra, true);
    transfer.TransferTypelessData(size, m_Data, 1);
    UpdateSizes();
}

// ---------------------------------------------------------------------------------------------------------
// Loading, readability and pixels

void Texture2D::Reset()
{
    Texture::Reset();
    GetSettings().Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture2D::PostLoad(int mode)
{
    Texture::PostLoad(mode);
    // Without a CPU copy there is nothing to upload in any mode; textures filled at run time (a font's)
    // load that way and are not in error.
    if (m_Data == nullptr)
        return;
    // With this bit set, a texture that is already on the device, for instance through the upload
    // queue, is not sent a second time. Without the bit it is uploaded again.
    if ((mode & 2) != 0 && m_Uploaded)
        return;
    UploadToGfxDevice(false);
}

void Texture2D::PostLoadOnLoadingThread()
{
    {
        // The inner scope ends the lock before the pause below; sleeping with the mutex held would
        // keep the main thread out.
        Mutex::AutoLock lock(PendingUploadMutex());
        PendingUploads().push_back(GetInstanceID());
    }
    // Gives the main thread room to take the lock between textures. A lazy load on the main thread
    // comes through here too and has nobody to make room for.
    if (!IsCurrentThread(Thread::mainThreadId))
        gTextureQueuePause.load()(0.001);
}

void SetTextureQueuePauseForTests(TextureQueuePause pause)
{
    // Null puts the real sleep back. The pointer is atomic because a loading thread may be reading
    // it at the same moment.
    gTextureQueuePause.store(pause != nullptr ? pause : &Thread::Sleep);
}

// Takes the whole queue in one swap, so ids pushed afterwards wait for the next call. Ids that no
// longer lead to a loaded Texture2D are passed over.
void ProcessPendingTextureUploads()
{
    Mutex& mutex = PendingUploadMutex();
    mutex.Lock();
    std::vector<InstanceID> batch;
    batch.swap(PendingUploads());
    std::vector<Texture2D*> textures;
    textures.reserve(batch.size());
    int64_t bytes = 0;
    for (InstanceID id : batch)
    {
        Object* object = Object::FindLoadedObjectByID(id);
        if (object == nullptr || !Object::IsDerivedFrom(object->GetClassID(), CLASS_Texture2D))
            continue;
        Texture2D* texture = static_cast<Texture2D*>(object);
        textures.push_back(texture);
        bytes += texture->GetCompleteImageSize();
    }
    // A large batch keeps the mutex through its uploads, so a loading thread waits at its next
    // push instead of adding more work. One 512x512 image at 4 bytes a pixel is 1048576 bytes and
    // holds it; a 256x256 one is 262144 and does not.
    const bool hold = bytes > kUploadBatchHoldingLock;
    if (!hold)
        mutex.Unlock();
    gPendingUploadsLocked.store(hold);
    for (Texture2D* texture : textures)
        if (texture->HasCPUCopy())
            texture->UploadToGfxDevice(false);
    // Cleared before the unlock, so the flag is not left true once the mutex is free.
    gPendingUploadsLocked.store(false);
    if (hold)
        mutex.Unlock();
}

bool ArePendingTextureUploadsLocked()
{
    return gPendingUploadsLocked.load();
}

// The pixels decide, not the flag: a texture marked non-readable can still be read until its
// upload frees them. The flag just selects the message.
bool Texture2D::CheckReadable() const
{
    if (m_Data != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringObject(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from "
                                       "scripts. You can make the texture readable in the Texture Import Settings.",
                                       GetName()),
                          GetInstanceID());
    return false;
}

// Reads level 0 and scales bytes to the range 0 to 1, so 128 gives about 0.502. Any failure
// answers opaque white.
ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckReadable())
        return ColorRGBAf(1, 1, 1, 1);
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(FormatString("GetPixel called on an undefined image (valid values are 0 - %d",
                                       m_ImageCount - 1),
                          GetInstanceID());
        return ColorRGBAf(1, 1, 1, 1);
    }
    // x and y are not checked here; they go along with whether the wrap mode is clamp.
    const ColorRGBA32 c = GetImagePixel(m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize),
                                        m_Width, m_Height, m_TextureFormat,
                                        GetSettings().m_WrapMode == TextureSettings::kWrapClamp, x, y);
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Changes level 0 of the CPU copy. The smaller levels and the device keep the old colour until
// Apply.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& colour)
{
    if (!CheckReadable())
        return;
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(FormatString("SetPixel called on an undefined image (valid values are 0 - %d",
                                       m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    ImageReference view;
    // The view is refused for compressed formats, and the branch below turns that into its own
    // message.
    if (!GetImageView(view, image, 0))
    {
        if (IsCompressedFormat(m_TextureFormat))
            ErrorStringObject("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8",
                              GetInstanceID());
        else
            ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, GetSettings().m_WrapMode == TextureSettings::kWrapClamp, colour);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colours, int image) const
{
    // An empty block succeeds before any other check, even on a texture without pixels.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    // The stored chain can be shorter than the uploaded one (sides that are not powers of two): a level
    // past it has no pixels to read.
    if (mip < 0 || mip >= CountMipmaps() || mip >= CountDataMipmaps() || image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const uint8_t* level = m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize) +
                           CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mip);
    // The level's own size bounds the block: a 100-wide texture is 12 wide at mip 3.
    const int w = m_Width >> mip > 1 ? m_Width >> mip : 1;
    const int h = m_Height >> mip > 1 ? m_Height >> mip : 1;
    return GetImagePixelBlock(level, w, h, m_TextureFormat, x, y, width, height, colours);
}

void Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBAf* colours, int colourCount, int mip,
                          int image)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckReadable())
        return;
    if (mip < 0 || mip >= CountMipmaps() || mip >= CountDataMipmaps() || image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    // Writes into this one level. To keep edits to a smaller level, call Apply without
    // updateMipmaps, because a rebuild starts again from level 0.
    uint8_t* level = m_Data + static_cast<size_t>(image) * static_cast<size_t>(m_CompleteImageSize) +
                     CalculateMipChainSize(m_Width, m_Height, m_TextureFormat, mip);
    const int w = m_Width >> mip > 1 ? m_Width >> mip : 1;
    const int h = m_Height >> mip > 1 ? m_Height >> mip : 1;
    SetImagePixelBlock(level, w, h, m_TextureFormat, x, y, width, height, colourCount, colours);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set ahead of the upload, which looks at m_IsReadable at its end to decide whether to
        // free the pixels. The second flag tells ReuploadToGfxDevice not to go back to the file.
        m_IsReadable = false;
        m_CPUCopyReleased = true;
    }
    // The mips of compressed textures cannot be rebuilt, so their stored chain is sent as it is
    // and RebuildMipMap's error is avoided.
    if (updateMipmaps && !IsCompressedFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

// The instance id is assigned before Reset and PostLoad, since errors and the upload queue name a
// texture by it. The new texture has no pixels yet, so PostLoad uploads nothing; InitTexture gives
// it storage.
Texture2D* NewTexture2DFromCode(int mode, MemoryLabel label)
{
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject<Texture2D>(label, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->PostLoad(mode);
    return texture;
}

void RegisterClass_Texture2D()
{
    // Registering Texture brings in NamedObject in turn when that is missing, so the parents are
    // in place before this class.
    if (Object::ClassIDToRecord(CLASS_Texture) == nullptr)
        RegisterClass_Texture();
    Object::RegisterClass(CLASS_Texture2D, CLASS_Texture, "Texture2D", static_cast<int>(sizeof(Texture2D)),
                          &ProduceObject<Texture2D>, false);
}
