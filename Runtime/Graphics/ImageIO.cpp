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
// longjmp from libpng skips no destructor.
bool EncodePNG(const Image& image, PNGMemoryBuffer* buffer)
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

    const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_write_fn(png, buffer, &PNGMemoryWrite, &PNGMemoryFlush);
    png_set_compression_level(png, 1);
    // Super-sized captures exceed libpng's default limit of a million pixels a side.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    const uint8_t* pixels = image.GetImageData();
    const size_t rowBytes = image.GetRowBytes();
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The encoded bytes in a buffer of their own (freed by the caller), so that memory running out fails
// the encode instead of the process.
bool EncodeToBuffer(const ImageReference& source, PNGMemoryBuffer* buffer)
{
    if (!source.IsValid())
        return false;
    const int format = source.GetFormat();
    const int copyFormat = (format == kTexFormatRGB24 || format == kTexFormatRGB565) ? kTexFormatRGB24
                                                                                      : kTexFormatRGBA32;
    Image copy(copyFormat, source.GetWidth(), source.GetHeight());
    if (copy.IsEmpty())
        return false;
    ImageReference::BlitImage(copy, source, kImageBlitCopy);
    return EncodePNG(copy, buffer);
}
} // namespace

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    PNGMemoryBuffer buffer = {nullptr, 0, 0};
    bool ok = EncodeToBuffer(image, &buffer);
    if (ok)
    {
        output.reserve(output.size() + (buffer.size > 4096 ? buffer.size : 4096));
        for (size_t i = 0; i < buffer.size; ++i)
            output.push_back(buffer.data[i]);
        ok = !output.empty();
    }
    HALVO_FREE(kMemTexture, buffer.data);
    return ok;
}

bool SaveImageToPNGFile(const ImageReference& image, const std::string& path)
{
    PNGMemoryBuffer buffer = {nullptr, 0, 0};
    bool ok = EncodeToBuffer(image, &buffer) && buffer.size != 0;
    if (ok)
        ok = WriteBytesToFile(buffer.data, buffer.size, path);
    HALVO_FREE(kMemTexture, buffer.data);
    return ok;
}
