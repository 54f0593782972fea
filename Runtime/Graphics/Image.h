#pragma once
// An owning image of uncompressed pixels. Rows are stored bottom-up (row 0 is the bottom row), as
// textures and graphics read-back hold them, without padding. Sizes are checked in 64 bits and the
// pixels come from labelled memory that may answer null, so an image too large to make stays empty
// instead of ending the process. An Image is used by one thread at a time; it may be handed to another.

#include <cstddef>
#include <cstdint>

// Pixel formats, numbered as serialized textures and the graphics devices number them.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
};

// Bytes of one pixel, or 0 for a format images do not hold.
int GetBytesFromTextureFormat(int format);
// False for a format images do not hold, a negative size, or a byte count that does not fit in size_t.
bool ComputeImageByteSize(int64_t width, int64_t height, int format, size_t* bytes);

class Image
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

    bool IsEmpty() const { return m_Image == nullptr; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    size_t GetRowBytes() const;
    size_t GetByteSize() const { return GetRowBytes() * static_cast<size_t>(m_Height); }
    // Null for an empty image; valid until Reformat succeeds or the image is destroyed.
    uint8_t* GetImageData() { return m_Image; }
    const uint8_t* GetImageData() const { return m_Image; }

    // The pixel at (x, y) as RGBA bytes; formats without colour answer white, without alpha opaque.
    void GetPixelRGBA(int x, int y, uint8_t rgba[4]) const;
    void SetPixelRGBA(int x, int y, const uint8_t rgba[4]);

private:
    // Null when the memory cannot be had (or for 0 bytes).
    static uint8_t* AllocatePixels(size_t bytes);

    uint8_t* m_Image;
    int m_Width;
    int m_Height;
    int m_Format;
};
