#pragma once
// Texture formats and the two image types every texture path passes around: ImageReference, a
// non-owning view of pixels, and Image, which owns its pixels. Rows are stored bottom-up (row 0 is the
// bottom row), as textures and graphics read-back hold them. Sizes of owning images are checked in 64
// bits and their pixels come from labelled memory that may answer null, so an image too large to make
// stays empty instead of ending the process. An image is used by one thread at a time.

#include <cstddef>
#include <cstdint>

// Pixel formats, numbered as serialized textures and the graphics devices number them.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGBAFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB24Second = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
    kTexFormatUnsizedCompressed38 = 38,
    kTexFormatUnsizedCompressed39 = 39,
    kTexFormatUnsizedCompressed40 = 40,
    kTexFormatCount = 41,
};

// Bytes of one pixel of any format (0 for block-compressed and unknown ids).
int BytesPerPixel(int format);
// width x BytesPerPixel.
int GetRowBytesFromWidthAndFormat(int width, int format);
// 1-13 and 30-40.
bool IsKnownTextureFormat(int format);
// 10-12, 30-36 and 38-40.
bool IsCompressedFormat(int format);
// 1-8, 13 and 37: the formats whose pixels a view exposes.
bool IsImageViewFormat(int format);
// Bytes of one image, in 64 bits (saturating at INT64_MAX); compressed formats by blocks, PVRTC and ETC
// with their minimum storage sizes. Negative sizes count as 0.
int64_t CalculateImageSize(int width, int height, int format);
// floor(log2(max(w, h, d))) + 1, 0 when all are 0.
int CountMipLevels(int width, int height, int depth);
int64_t CalculateMipChainSize(int width, int height, int format, int levels);
int64_t CalculateFullMipChainSize(int width, int height, int format);

// Bytes of one pixel of the formats an owning Image holds (Alpha8, RGB24, RGBA32, ARGB32), else 0.
int GetBytesFromTextureFormat(int format);
// False for a format images do not hold, a negative size, or a byte count that does not fit in size_t.
bool ComputeImageByteSize(int64_t width, int64_t height, int format, size_t* bytes);

// How BlitImage maps a source onto a destination of another size: copy the overlap, nearest-neighbour
// resize, bilinear resize. With equal sizes all three copy.
enum ImageBlitMode
{
    kImageBlitCopy = 0,
    kImageBlitNearest = 1,
    kImageBlitBilinear = 2,
};

class ImageReference
{
public:
    ImageReference() : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Pixels(nullptr) {}
    // Keeps the pointer only when it is non-null, both sides are positive and the format is a view
    // format; otherwise the view is empty and every operation on it does nothing.
    ImageReference(int width, int height, int rowBytes, int format, void* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }
    uint8_t* GetRowPtr(int y) const { return m_Pixels + static_cast<ptrdiff_t>(y) * m_RowBytes; }
    bool IsValid() const { return m_Pixels != nullptr; }

    // A view of the rectangle, clamped to the source.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    // Copies source into destination, converting the pixel format by channel; modes 1 and 2 resample
    // the whole source onto the whole destination when the sizes differ. Nothing when either view is
    // empty; a float format is refused with a logged error.
    static void BlitImage(const ImageReference& destination, const ImageReference& source,
                          ImageBlitMode mode = kImageBlitCopy);

protected:
    int m_Format;
    int m_Width;
    int m_Height;
    int m_RowBytes;
    uint8_t* m_Pixels;
};

class Image : public ImageReference
{
public:
    // An empty image (no pixels, size 0 x 0, format RGBA32).
    Image();
    // Allocates the pixels (contents undefined). When the format is not held, a size is negative or
    // the memory cannot be had, the image stays empty: IsEmpty answers true and GetImageData null.
    Image(int format, int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Converts the pixels to the format and size; a new size samples the nearest source pixel. No
    // change when both match. False (image unchanged) for an empty image, a format not held, a size
    // that is not positive, or memory that cannot be had.
    bool Reformat(int width, int height, int format);

    bool IsEmpty() const { return m_Pixels == nullptr; }
    size_t GetRowBytes() const;
    size_t GetByteSize() const { return GetRowBytes() * static_cast<size_t>(m_Height); }

    // The pixel at (x, y) as RGBA bytes; formats without colour answer white, without alpha opaque.
    void GetPixelRGBA(int x, int y, uint8_t rgba[4]) const;
    void SetPixelRGBA(int x, int y, const uint8_t rgba[4]);

private:
    // Null when the memory cannot be had (or for 0 bytes).
    static uint8_t* AllocatePixels(size_t bytes);
};
