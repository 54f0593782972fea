#pragma once
// Reads a PNG file back for tests, through libpng itself, so the engine's encoder is checked against
// the reference reader rather than against its own code.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

struct DecodedPNG
{
    int width = 0;
    int height = 0;
    int colorType = -1;
    int bitDepth = 0;
    // Top row first, as the file stores them, expanded to RGBA bytes.
    std::vector<uint8_t> rgba;

    // The pixel at (x, y) with y counted from the bottom row, as engine images count rows.
    const uint8_t* PixelFromBottom(int x, int y) const
    {
        return &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
};

inline bool IsPNGSignature(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char signature[8] = {};
    const bool ok = fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    fclose(file);
    return ok;
}

namespace PNGTestDecoderDetail
{
inline bool ReadInto(FILE* file, DecodedPNG* out, std::vector<png_bytep>* rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->colorType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    // Expand every colour type to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out->rgba.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4);
    rows->resize(static_cast<size_t>(out->height));
    for (int y = 0; y < out->height; ++y)
        (*rows)[static_cast<size_t>(y)] =
            &out->rgba[static_cast<size_t>(y) * static_cast<size_t>(out->width) * 4];
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
} // namespace PNGTestDecoderDetail

// False when the file is missing or not a PNG libpng can read.
inline bool DecodePNGFile(const std::string& path, DecodedPNG* out)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<png_bytep> rows;
    const bool ok = PNGTestDecoderDetail::ReadInto(file, out, &rows);
    fclose(file);
    return ok;
}
