// Texture2D::LoadImage: JPEG (libjpeg) and PNG (libpng) from memory into a texture's CPU copy, with the
// 8x8 error picture when neither decoder takes the bytes.

#include "Runtime/Graphics/ImageDecoding.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// --- JPEG ---------------------------------------------------------------------------------------------

struct JPEGError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library's own output goes to stderr; its messages (the error exit's and its warnings, which the
// standard emit_message hands on here) go to the engine log instead, as warnings about the data.
void JPEGOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WarningString(std::string("libjpeg: ") + text);
}

void JPEGErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
const uint8_t kStartOfImageMarker = 0xD8;

void SourceNothing(j_decompress_ptr)
{
}

boolean SourceFill(j_decompress_ptr info)
{
    WARNMS(info, JWRN_JPEG_EOF);
    // Data ran out: an end-of-image marker lets the decoder finish with what it had.
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer))
    {
        count -= static_cast<long>(source->bytes_in_buffer);
        SourceFill(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}
} // namespace

void SetJPEGMemorySource(jpeg_decompress_struct* info, const uint8_t* data, size_t size)
{
    if (info->src == nullptr)
    {
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    }
    jpeg_source_mgr* source = info->src;
    source->init_source = &SourceNothing;
    source->fill_input_buffer = &SourceFill;
    source->skip_input_data = &SourceSkip;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &SourceNothing;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
}

bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size)
{
    // Every JPEG stream starts with its start-of-image marker. Anything else (a PNG, the usual case) is
    // not handed to the library, which would only refuse it with "Not a JPEG file" in the log on every
    // PNG load; the PNG decoder checks its signature the same way.
    if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != kStartOfImageMarker)
        return false;
    jpeg_decompress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JPEGErrorExit;
    error.manager.output_message = &JPEGOutputMessage;
    // Nothing with a destructor lives across the jump.
    if (setjmp(error.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    SetJPEGMemorySource(&info, data, size);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);

    const uint64_t rowLength = static_cast<uint64_t>(info.output_width) * info.output_components;
    const int components = info.output_components;
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    bool ok = rowLength <= static_cast<uint64_t>(std::numeric_limits<int>::max()) &&
              (components == 1 || components == 3);
    if (ok && (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
               texture.GetTextureFormat() != kTexFormatRGB24))
        ok = texture.InitTexture(width, height, kTexFormatRGB24, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1);
    ImageReference view;
    if (ok)
        ok = texture.GetImageView(view, 0, 0) && view.GetHeight() >= 1 && view.GetHeight() == height &&
             view.GetWidth() == width;
    if (!ok)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg-turbo writes an output row that starts on a 16- or 32-byte boundary with non-temporal stores,
    // which bypass the cache. Texture rows and the library's own buffers mostly start on such a boundary,
    // and a row copied out of such a buffer is read back from memory. Each scanline is therefore decoded
    // into one sample row placed 8 bytes off a 16-byte boundary, which stays in the cache, and copied (or
    // widened, for grey) into its texture row from there.
    const size_t sampleBytes = static_cast<size_t>(rowLength);
    JSAMPARRAY block = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(sampleBytes + 16), 1);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block[0]);
    JSAMPROW samples = block[0] + ((24 - start % 16) % 16);
    while (info.output_scanline < info.output_height)
    {
        const int k = static_cast<int>(info.output_scanline);
        // A memory source never suspends; were no row read, finishing below fails through the error exit
        // instead of this loop spinning.
        if (jpeg_read_scanlines(&info, &samples, 1) != 1)
            break;
        // The first scanline is the top of the picture, the texture's last row.
        uint8_t* out = view.GetRowPtr(height - 1 - k);
        if (components == 1)
        {
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = samples[x];
        }
        else
        {
            // This library build delivers red, green, blue: the texture's own order.
            std::memcpy(out, samples, sampleBytes);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

namespace
{
// --- PNG ----------------------------------------------------------------------------------------------

struct PNGMemoryStream
{
    const uint8_t* data;
    size_t remaining;
};

void PNGRead(png_structp png, png_bytep out, png_size_t count)
{
    PNGMemoryStream* stream = static_cast<PNGMemoryStream*>(png_get_io_ptr(png));
    const size_t n = count < stream->remaining ? count : stream->remaining;
    std::memcpy(out, stream->data, n);
    stream->data += n;
    stream->remaining -= n;
    if (n < count)
        png_error(png, "truncated");
}

void PNGWarning(png_structp, png_const_charp)
{
}

void PNGErrorQuiet(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
} // namespace

bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGErrorQuiet, &PNGWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Lives in memory, not a register, so it is valid after libpng jumps back.
    std::vector<png_bytep> rows;
    PNGMemoryStream stream = {data, size};
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &stream, &PNGRead);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    bool ok = width <= 10000 && height <= 10000;
    if (ok && (texture.GetDataWidth() != w || texture.GetDataHeight() != h ||
               texture.GetTextureFormat() != kTexFormatARGB32))
        ok = texture.InitTexture(w, h, kTexFormatARGB32, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1);
    ImageReference view;
    if (ok)
        ok = texture.GetImageView(view, 0, 0) && view.GetHeight() == h && png_get_rowbytes(png, info) <=
                                                                               static_cast<size_t>(view.GetRowBytes());
    if (!ok || h < 1)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows.resize(static_cast<size_t>(h));
    for (int k = 0; k < h; ++k)
        rows[k] = view.GetRowPtr(h - 1 - k);
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows.data(), nullptr, height);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

namespace
{
const uint8_t kErrorRows[8][8] = {
    {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 0, 0},
};
} // namespace

void GetErrorImagePixels(uint8_t out[192])
{
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            uint8_t* pixel = out + (y * 8 + x) * 3;
            pixel[0] = 255;
            pixel[1] = kErrorRows[y][x] ? 0 : 255;
            pixel[2] = kErrorRows[y][x] ? 0 : 255;
        }
    }
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNoLongerReadable,
                          bool* decoded)
{
    // Compression to a block format is not done on this platform: the decoded formats are kept.
    (void)compress;
    bool ok = DecodeJPEGIntoTexture(*this, data, size) || DecodePNGIntoTexture(*this, data, size);
    if (decoded != nullptr)
        *decoded = ok;
    if (!ok)
    {
        if (!InitTexture(8, 8, kTexFormatRGB24, 0, 1))
            return false;
        ImageReference view;
        if (GetImageView(view, 0, 0))
        {
            uint8_t pixels[192];
            GetErrorImagePixels(pixels);
            for (int y = 0; y < 8; ++y)
                std::memcpy(view.GetRowPtr(y), pixels + y * 24, 24);
        }
    }
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_CPUCopyReleased = true;
    }
    UpdateImageData();
    return true;
}
