#include "Runtime/Graphics/ImageIO.h"

#include <cstdint>
#include <png.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace
{
// The encoded bytes, grown as libpng hands them over. Memory that cannot be had fails the encode
// rather than the process.
struct PNGMemoryBuffer
{
    uint8_t* data;
    size_t size;
    size_t capacity;
};

void PNGMemoryWrite(png_structp png, png_bytep bytes, png_size_t count)
{
    PNGMemoryBuffer* buffer = static_cast<PNGMemoryBuffer*>(png_get_io_ptr(png));
    if (count > SIZE_MAX - buffer->size)
        png_error(png, "PNG too large");
    const size_t needed = buffer->size + count;
    if (needed > buffer->capacity)
    {
        size_t capacity = buffer->capacity < 4096 ? 4096 : buffer->capacity;
        while (capacity < needed)
            capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        void* grown = ReallocateAlignedWithLabel(buffer->data, capacity, kDefaultMemoryAlignment, kMemTexture,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (grown == nullptr)
            png_error(png, "out of memory");
        buffer->data = static_cast<uint8_t*>(grown);
        buffer->capacity = capacity;
    }
    for (size_t i = 0; i < count; ++i)
        buffer->data[buffer->size + i] = bytes[i];
    buffer->size = needed;
}

void PNGMemoryFlush(png_structp) {}

// libpng's default handlers print to stderr; the caller reports failure in its own words.
[[noreturn]] void PNGError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNGWarning(png_structp, png_const_charp) {}

// Runs the whole encode between setjmp and the end of the function, with only plain locals, so a
// longjmp from libpng skips no destructor. The row buffer (Alpha8 only) is the caller's.
bool EncodePNG(const Image& image, PNGMemoryBuffer* buffer, uint8_t* rowBuffer)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGError, &PNGWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    const int format = image.GetFormat();
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    if (format == kTexFormatRGB24)
        colorType = PNG_COLOR_TYPE_RGB;
    else if (format == kTexFormatAlpha8)
        colorType = PNG_COLOR_TYPE_GRAY_ALPHA;

    png_set_write_fn(png, buffer, &PNGMemoryWrite, &PNGMemoryFlush);
    // Super-sized captures exceed libpng's default limit of a million pixels a side.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (format == kTexFormatARGB32)
        png_set_swap_alpha(png);

    const uint8_t* pixels = image.GetImageData();
    const size_t rowBytes = image.GetRowBytes();
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
        if (format == kTexFormatAlpha8)
        {
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                rowBuffer[2 * x] = 255;
                rowBuffer[2 * x + 1] = row[x];
            }
            row = rowBuffer;
        }
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool SaveImageAsPNGFile(const Image& image, const std::string& path)
{
    if (image.IsEmpty() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    uint8_t* rowBuffer = nullptr;
    if (image.GetFormat() == kTexFormatAlpha8)
    {
        rowBuffer = static_cast<uint8_t*>(AllocateAlignedWithLabel(
            static_cast<size_t>(image.GetWidth()) * 2, kDefaultMemoryAlignment, kMemTexture,
            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (rowBuffer == nullptr)
            return false;
    }
    PNGMemoryBuffer buffer = {nullptr, 0, 0};
    bool ok = EncodePNG(image, &buffer, rowBuffer);
    HALVO_FREE(kMemTexture, rowBuffer);
    if (ok)
        ok = WriteBytesToFile(buffer.data, buffer.size, path);
    HALVO_FREE(kMemTexture, buffer.data);
    return ok;
}
