// Seeds of the image fuzzers: PNG files the engine's own encoder writes, a JPEG written with libjpeg,
// bytes of neither; and compressed-image inputs (format byte, sides, then blocks) of each decoder.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "tools/fuzz-seeds/EngineSeeds.h"
#include "tools/fuzz-seeds/SeedFile.h"

namespace
{
// Compresses a generated pattern in memory with libjpeg and returns the finished file's bytes. The
// standard error manager ends the process on a fatal libjpeg error, so there is no failure value
// for callers to test.
std::vector<uint8_t> EncodeJPEG(int width, int height, int components)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, libjpeg allocates the output with malloc and grows it as
    // needed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so the colour space has to be set before this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y)
    {
        // The cast wraps modulo 256: byte 17 of row 3 is 221 + 87 = 308, stored as 52.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 13 + y * 29);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size, so the copy below has to
    // come after it.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves the output buffer of jpeg_mem_dest to the caller.
    free(buffer);
    return bytes;
}
} // namespace

bool WriteImageSeeds(const std::string& folder)
{
    bool ok = true;
    const int formats[] = {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatAlpha8};
    for (int format : formats)
    {
        Image image(format, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const uint8_t rgba[4] = {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 80), 200,
                                         static_cast<uint8_t>(100 + x)};
                image.SetPixelRGBA(x, y, rgba);
            }
        dynamic_array<uint8_t> png;
        // Standing left of "&& ok", this work runs even after an earlier failure, so one bad seed
        // doesn't stop the others; a failed encoding skips only its own write.
        ok = EncodeImageToPNG(image, png) &&
             WriteSeedFile(folder, "image-png-" + std::to_string(format),
                           std::vector<uint8_t>(png.begin(), png.end())) &&
             ok;
    }
    ok = WriteSeedFile(folder, "image-jpeg-rgb", EncodeJPEG(6, 4, 3)) && ok;
    ok = WriteSeedFile(folder, "image-jpeg-grey", EncodeJPEG(3, 2, 1)) && ok;
    ok = WriteSeedFile(folder, "image-neither", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}) && ok;
    return ok;
}

bool WriteCompressedImageSeeds(const std::string& folder)
{
    bool ok = true;
    // Format index (the fuzzer's table), width and height (16 bits each), then the blocks.
    const struct
    {
        // Format 3 appears with two sizes; the file name holds both format and size, so neither
        // overwrites the other.
        uint8_t format;
        int width, height;
    } seeds[] = {{0, 16, 8}, {3, 8, 8}, {3, 12, 8}, {4, 6, 6}, {5, 8, 4}, {6, 4, 4}, {7, 4, 4}};
    for (const auto& seed : seeds)
    {
        // Each side is written as a low byte and a zero high byte, so a side in the table has to
        // stay below 256.
        std::vector<uint8_t> bytes = {seed.format, static_cast<uint8_t>(seed.width), 0,
                                      static_cast<uint8_t>(seed.height), 0};
        // Each seed gets 64 block bytes whatever its format and size, 69 bytes with the header.
        // Values wrap: format 3 at i = 7 gives 259 + 3 = 262, stored as 6.
        for (int i = 0; i < 64; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 37 + seed.format));
        ok = WriteSeedFile(folder,
                           "compressed-" + std::to_string(seed.format) + "-" + std::to_string(seed.width) +
                               "x" + std::to_string(seed.height),
                           bytes) &&
             ok;
    }
    return ok;
}
