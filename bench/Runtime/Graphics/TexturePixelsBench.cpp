// What scripts pay for textures. SetPixels and Apply of a 256 x 256 RGBA32 texture on the ES 2.0 device
// against memcpy of its pixels plus one glTexImage2D of the same bytes (goal 3x); the same for 250 x 250,
// whose upload resizes and pads into two power-of-two copies (its ratio to the 256 case is printed).
// LoadImage of a 512 x 512 PNG and JPEG against decoding the same bytes with libpng and libjpeg directly
// into a buffer (goal 1.1x; LoadImage runs without a device here, so no upload is measured). PNG encoding
// at level 1 against a direct libpng encode of the same rows (goal 1.1x).

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"

namespace
{
// Created once in main. Each arm that touches a texture installs either this device or null before
// it starts.
GfxDevice* gDevice = nullptr;
// Both encoded forms come from gPicture, so an engine arm and its library baseline decode exactly
// the same bytes.
std::vector<uint8_t> gPNG;
std::vector<uint8_t> gJPEG;
Image* gPicture = nullptr;
const int kPictureSize = 512;

void SilentConsole(const char*, void*) {}

// Red changes with every entry and green with every 256th, in steps of 1/255. Entry 300 has red
// 44/255 and green 1/255.
std::vector<ColorRGBAf> Colors(int count)
{
    std::vector<ColorRGBAf> colors(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        colors[i] = ColorRGBAf((i % 256) / 255.0f, (i / 256 % 256) / 255.0f, 0.5f, 1.0f);
    return colors;
}

void SetPixelsAndApply(benchmark::State& state, int size)
{
    // The LoadImage arms leave the device null, so a GL arm can't rely on what ran before it and
    // installs the device itself.
    SetGraphicsDevice(gDevice);
    Texture2D* texture = NewTexture2DFromCode(4);
    texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1);
    const std::vector<ColorRGBAf> colors = Colors(size * size);
    for (auto _ : state)
    {
        texture->SetPixels(0, 0, size, size, colors.data(), size * size, 0);
        texture->Apply(false, false);
        // GL may queue the upload and return early. Waiting here puts the upload's cost into the
        // iteration that caused it, as the memcpy baseline does too.
        gGL.glFinish();
    }
    DestroySingleObject(texture);
}

void BM_SetPixelsApply256(benchmark::State& state)
{
    SetPixelsAndApply(state, 256);
}
BENCHMARK(BM_SetPixelsApply256);

void BM_SetPixelsApply250(benchmark::State& state)
{
    SetPixelsAndApply(state, 250);
}
BENCHMARK(BM_SetPixelsApply250);

// The two halves of the 256 x 256 case, to show where its time goes: the colour conversion reads four
// times the bytes the baseline copies.
void BM_SetPixelsOnly256(benchmark::State& state)
{
    SetGraphicsDevice(gDevice);
    Texture2D* texture = NewTexture2DFromCode(4);
    texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1);
    const std::vector<ColorRGBAf> colors = Colors(256 * 256);
    for (auto _ : state)
    {
        texture->SetPixels(0, 0, 256, 256, colors.data(), 256 * 256, 0);
        // Nothing reads the pixels inside the loop, so this makes the compiler treat the writes as
        // seen and keep them.
        benchmark::ClobberMemory();
    }
    DestroySingleObject(texture);
}
BENCHMARK(BM_SetPixelsOnly256);

void BM_ApplyOnly256(benchmark::State& state)
{
    SetGraphicsDevice(gDevice);
    Texture2D* texture = NewTexture2DFromCode(4);
    texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1);
    const std::vector<ColorRGBAf> colors = Colors(256 * 256);
    // The pixels are set once, outside the loop, so only Apply and the wait for GL are timed.
    texture->SetPixels(0, 0, 256, 256, colors.data(), 256 * 256, 0);
    for (auto _ : state)
    {
        texture->Apply(false, false);
        gGL.glFinish();
    }
    DestroySingleObject(texture);
}
BENCHMARK(BM_ApplyOnly256);

void BM_MemcpyTexImage256(benchmark::State& state)
{
    SetGraphicsDevice(gDevice);
    std::vector<uint8_t> source(256 * 256 * 4, 0x40);
    std::vector<uint8_t> pixels(source.size());
    GLuint name = 0;
    gGL.glGenTextures(1, &name);
    // The texture stays bound for the whole loop, and each glTexImage2D specifies level 0 of that
    // same texture again.
    gGL.glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state)
    {
        std::memcpy(pixels.data(), source.data(), source.size());
        gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gGL.glFinish();
    }
    gGL.glDeleteTextures(1, &name);
}
BENCHMARK(BM_MemcpyTexImage256);

void LoadImageArm(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    // With no device the arm times the decoding and not an upload. The setting outlasts this
    // function, which is why the GL arms set theirs first.
    SetGraphicsDevice(nullptr);
    Texture2D* texture = NewTexture2DFromCode(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(texture->LoadImage(bytes.data(), bytes.size(), false, false));
    DestroySingleObject(texture);
}

void BM_LoadImagePNG512(benchmark::State& state)
{
    LoadImageArm(state, gPNG);
}
BENCHMARK(BM_LoadImagePNG512);

void BM_LoadImageJPEG512(benchmark::State& state)
{
    LoadImageArm(state, gJPEG);
}
BENCHMARK(BM_LoadImageJPEG512);

// A read position in a block of memory that it doesn't own. libpng keeps only a pointer to it, so
// both it and the bytes must live until reading ends.
struct PNGReader
{
    const uint8_t* data;
    size_t left;
};

// libpng calls this whenever it wants more input. The count is cut to what is left, so the copy
// can't run past the block: 8 bytes asked for with 3 left copies 3 and sets left to 0.
void ReadPNGBytes(png_structp png, png_bytep out, png_size_t count)
{
    PNGReader* reader = static_cast<PNGReader*>(png_get_io_ptr(png));
    const size_t n = count < reader->left ? count : reader->left;
    std::memcpy(out, reader->data, n);
    reader->data += n;
    reader->left -= n;
}

// libpng straight into a buffer with the transforms the engine asks for (ARGB, rows bottom-up).
void BM_LibpngDecode512(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kPictureSize) * kPictureSize * 4);
    std::vector<png_bytep> rows(kPictureSize);
    for (auto _ : state)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler passed in, libpng reports a failure by jumping back here. The jump
        // target belongs to this png struct, so every iteration sets it again before the calls
        // that read the image.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            return;
        }
        PNGReader reader = {gPNG.data(), gPNG.size()};
        png_set_read_fn(png, &reader, &ReadPNGBytes);
        png_read_info(png, info);
        // Together these turn any PNG layout into four 8-bit channels with alpha first, which is
        // what the buffer's four bytes per pixel rely on. The alpha swap serves images that have
        // alpha, and the 0xFF filler goes in front of those that don't.
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        png_set_gray_to_rgb(png);
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        // Must follow the transforms and come before the rows are read, since it makes the row
        // layout reflect them.
        png_read_update_info(png, info);
        // PNG delivers the top row first, and the row pointers turn the picture over. Row 0 goes
        // to row 511 of the buffer, at byte 511 * 2048 = 1046528.
        for (int y = 0; y < kPictureSize; ++y)
            rows[y] = pixels.data() + static_cast<size_t>(kPictureSize - 1 - y) * kPictureSize * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngDecode512);

// libjpeg from memory into a buffer, rows bottom-up.
void BM_LibjpegDecode512(benchmark::State& state)
{
    // Three bytes per pixel, because EncodeJPEG writes a colour picture without alpha and libjpeg
    // decodes that to RGB by default.
    std::vector<uint8_t> pixels(static_cast<size_t>(kPictureSize) * kPictureSize * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager has to be in place before the decompressor is created, as creation can
        // already report errors.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, gJPEG.data(), static_cast<unsigned long>(gJPEG.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the
        // next target row, from 511 down to 0.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row =
                pixels.data() + static_cast<size_t>(info.output_height - 1 - info.output_scanline) * kPictureSize * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibjpegDecode512);

void BM_EncodeImageToPNG512(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new array in every iteration makes the growth of the output part of the time, as it is
        // in LibpngEncode.
        dynamic_array<uint8_t> bytes;
        EncodeImageToPNG(*gPicture, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeImageToPNG512);

// libpng hands over the file in pieces, and each one is appended to the vector given to
// png_set_write_fn.
void WritePNGBytes(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Passing null instead would select libpng's own flush, which treats the io pointer as a FILE*,
// and here that pointer is a vector.
void FlushNothing(png_structp) {}

std::vector<uint8_t> LibpngEncode(const Image& image)
{
    std::vector<uint8_t> out;
    out.reserve(4096);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    png_set_write_fn(png, &out, &WritePNGBytes, &FlushNothing);
    // The same level as the engine's arm is named for; another one would compare different amounts
    // of compression work.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The image keeps its bottom row first and PNG wants the top row first, so the rows are
    // written from the last to the first.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_LibpngEncode512(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LibpngEncode(*gPicture).data());
}
BENCHMARK(BM_LibpngEncode512);

std::vector<uint8_t> EncodeJPEG(const Image& image)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes jpeg_mem_dest allocate the output itself. The caller then
    // owns that block, and jpeg_destroy_compress doesn't release it, hence the free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.GetWidth());
    info.image_height = static_cast<JDIMENSION>(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that must be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.GetWidth()) * 3);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        const uint8_t* rgba = image.GetRowPtr(y);
        // Drops alpha by copying three of every four bytes: pixel 2 moves from bytes 8 to 10 of
        // the source to bytes 6 to 8 of the row.
        for (int x = 0; x < image.GetWidth(); ++x)
            std::memcpy(&row[static_cast<size_t>(x) * 3], rgba + x * 4, 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The copy waits for jpeg_finish_compress, which flushes the last bytes and stores the final
    // buffer and size.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

// A picture with gradients and some noise, so neither encoder finds it trivial.
void MakePicture()
{
    gPicture = new Image(kTexFormatRGBA32, kPictureSize, kPictureSize);
    uint32_t seed = 12345;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
        {
            // A fixed seed and unsigned wraparound give the same picture in every run, so results
            // stay comparable.
            seed = seed * 1664525u + 1013904223u;
            // The top three bits of the seed add noise of 0 to 7 to blue. At x = y = 511 the
            // gradient is 255, so noise of 7 gives 262, which the cast wraps to 6.
            const uint8_t rgba[4] = {static_cast<uint8_t>(x / 2), static_cast<uint8_t>(y / 2),
                                     static_cast<uint8_t>((x + y) / 4 + (seed >> 29)), 255};
            gPicture->SetPixelRGBA(x, y, rgba);
        }
    dynamic_array<uint8_t> png;
    EncodeImageToPNG(*gPicture, png);
    gPNG.assign(png.begin(), png.end());
    gJPEG = EncodeJPEG(*gPicture);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // Both variables are set before the context is created, so that the Mesa driver finds them.
    // The final 0 keeps a value already set in the environment.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Console output is silenced only while the context and device are created, and the sink is
    // removed right after, before anything is reported.
    SetConsoleSink(&SilentConsole, nullptr);
    Object::RegisterClass(CLASS_Object, -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true);
    RegisterClass_NamedObject();
    RegisterClass_Texture2D();
    Object::InitializeAllClasses();
    // The device is created only if the context exists, and gDevice stays null otherwise.
    const bool ready = CreateContextAndSurface(kGlesApi20, 64, 64, true) &&
                       (gDevice = CreateGfxDeviceGLES20()) != nullptr;
    SetConsoleSink(nullptr, nullptr);
    if (!ready)
    {
        fprintf(stderr, "no OpenGL ES 2.0 context for the benchmark\n");
        return 1;
    }
    // Must run before the benchmarks, which read the picture and its PNG and JPEG bytes.
    MakePicture();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // The reporter finds results by name, so these strings must match the benchmark functions. The
    // ratio after this one has no goal and is only printed.
    reporter.PrintRatio("SetPixels + Apply 256 x 256", "BM_SetPixelsApply256", "BM_MemcpyTexImage256", 3.0);
    reporter.PrintRatio("SetPixels + Apply 250 x 250 (resize, pad, two uploads) against 256 x 256",
                        "BM_SetPixelsApply250", "BM_SetPixelsApply256");
    reporter.PrintRatio("LoadImage of a 512 x 512 PNG", "BM_LoadImagePNG512", "BM_LibpngDecode512", 1.1);
    reporter.PrintRatio("LoadImage of a 512 x 512 JPEG", "BM_LoadImageJPEG512", "BM_LibjpegDecode512", 1.1);
    reporter.PrintRatio("EncodeImageToPNG of 512 x 512 at level 1", "BM_EncodeImageToPNG512", "BM_LibpngEncode512",
                        1.1);
    benchmark::Shutdown();
    return 0;
}
