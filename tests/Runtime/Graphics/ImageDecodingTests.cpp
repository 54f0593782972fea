/*
 * Feeds PNG and JPEG bytes, encoded in memory by libpng and libjpeg, to Texture2D::LoadImage and
 * checks what the texture holds afterwards. The fixture supplies a new texture for each test, and
 * the tests read pixels back through an ImageReference whose row 0 is the bottom of the picture.
 * Input that cannot be decoded still makes LoadImage return true; the decoded flag turns false and
 * the texture becomes the 8x8 error picture. Exact JPEG results are compared with a separate
 * libjpeg decode, and messages are checked through captures of the engine log and of stderr.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
// PNG bytes written with libpng: width x height, the given colour type, rows top first.
std::string WritePNG(int width, int height, int colorType, int bitDepth, const std::vector<uint8_t>& rows,
                     const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& alpha = {})
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng delivers the file in pieces; the callback finds the string through the io pointer and
    // appends each one, so out has to stay in place until png_write_end returns.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes their chunks
    // ahead of the pixel data.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!alpha.empty())
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    png_write_info(png, info);
    // The row size comes from the buffer, not from the colour type, so rows must hold exactly
    // height tightly packed rows: a 4x4 RGBA image has 64 bytes, 16 a row.
    const size_t rowBytes = rows.size() / height;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(rows.data()) + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string WriteJPEG(int width, int height, const std::vector<uint8_t>& rgbRows)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no return codes are
    // checked here.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and may replace it as it
    // grows. Both variables are final only after jpeg_finish_compress, and the caller frees the
    // buffer.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that field is set first. Quality follows,
    // since the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. Rows are packed at
        // three bytes a pixel, so for width 16 scanline 2 starts at byte 96.
        JSAMPROW row = const_cast<uint8_t*>(rgbRows.data()) + info.next_scanline * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The string copies the bytes, so the malloc'ed buffer can be released right after.
    std::string result(reinterpret_cast<char*>(out), size);
    free(out);
    return result;
}

// A one-component JPEG: width x height grey samples, rows top first.
std::string WriteGreyJPEG(int width, int height, const std::vector<uint8_t>& rows)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    // A single component means one byte a pixel and no chroma planes, so the decoder meets a true
    // greyscale stream instead of RGB with equal channels.
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*>(rows.data()) + info.next_scanline * width;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string result(reinterpret_cast<char*>(out), size);
    free(out);
    return result;
}

class ImageDecodingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registration comes before the texture is created, as the texture is an object of one of
        // these classes.
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D}},
                            ClassStage::kInitialized);
        m_Texture = NewTexture2DFromCode(0);
    }
    void TearDown() override { DestroySingleObject(m_Texture); }

    bool IsErrorImage()
    {
        // The picture is 8 x 8 pixels of 3 bytes, 192 in all. Size and format are tested before
        // the memcmp, so the comparison runs only on an image of that shape.
        uint8_t error[192];
        GetErrorImagePixels(error);
        ImageReference view;
        return m_Texture->GetDataWidth() == 8 && m_Texture->GetDataHeight() == 8 &&
               m_Texture->GetTextureFormat() == kTexFormatRGB24 && m_Texture->GetImageView(view) &&
               std::memcmp(error, view.GetImageData(), 192) == 0;
    }

    Texture2D* m_Texture = nullptr;
};

TEST_F(ImageDecodingTest, APaletteWithTransparencyGivesARGBWithThePalettesAlpha)
{
    const std::string png = WritePNG(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {40, 255});
    bool decoded = false;
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(kTexFormatARGB32, m_Texture->GetTextureFormat());
    ImageReference view;
    ASSERT_TRUE(m_Texture->GetImageView(view));
    // Bytes are in A, R, G, B order. Pixel 0 uses entry 0, red with alpha 40, giving 40 255 0 0;
    // pixel 1 uses entry 1, opaque blue, giving 255 0 0 255.
    const uint8_t expected[8] = {40, 255, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(expected, view.GetRowPtr(0), 8));
}

TEST_F(ImageDecodingTest, ATextureOfTheRightShapeKeepsItsMipChain)
{
    // Size and format already match what the RGBA PNG needs, so the load can keep the storage and
    // its mip chain.
    ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatARGB32, Texture2D::kMipmapMask));
    std::vector<uint8_t> rows(4 * 4 * 4, 200);
    const std::string png = WritePNG(4, 4, PNG_COLOR_TYPE_RGBA, 8, rows);
    // The fourth argument is true here, and the texture is expected to be unreadable afterwards,
    // so the test looks at its properties and not at its pixels.
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, true));
    EXPECT_TRUE(m_Texture->HasMipMap());
    EXPECT_FALSE(m_Texture->IsReadable());
    EXPECT_EQ(4, m_Texture->GetDataWidth());
}

TEST_F(ImageDecodingTest, AJPEGIsStoredBottomUpInRGB)
{
    // 16x16: red in the top half, blue in the bottom half.
    std::vector<uint8_t> rgb(16 * 16 * 3, 0);
    // Offset 0 of a pixel is red and 2 is blue: row 0 starts by setting byte 0, row 8 by setting
    // byte (8 * 16) * 3 + 2 = 386.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgb[(y * 16 + x) * 3 + (y < 8 ? 0 : 2)] = 250;
    const std::string jpeg = WriteJPEG(16, 16, rgb);
    bool decoded = false;
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), false, false, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(kTexFormatRGB24, m_Texture->GetTextureFormat());
    ImageReference view;
    ASSERT_TRUE(m_Texture->GetImageView(view));
    // The first scanline ends up in the last texture row, 15. The checks are bounds and not exact
    // values because JPEG is lossy.
    const uint8_t* top = view.GetRowPtr(15);
    const uint8_t* bottom = view.GetRowPtr(0);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
}

// A grey JPEG replaces an ARGB32 texture of another size with an RGB24 one of its own, every channel the
// sample, the first scanline in the top row.
TEST_F(ImageDecodingTest, AGreyJPEGMakesAnRGB24TextureOfItsSize)
{
    ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatARGB32));
    const std::string jpeg = WriteGreyJPEG(3, 2, {200, 200, 200, 40, 40, 40});
    bool decoded = false;
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), false, false, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(3, m_Texture->GetDataWidth());
    EXPECT_EQ(2, m_Texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, m_Texture->GetTextureFormat());
    ImageReference view;
    ASSERT_TRUE(m_Texture->GetImageView(view));
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
        {
            // Row 1 is the upper one and holds the first scanline's 200s. The tolerance of 3
            // allows for compression loss.
            EXPECT_NEAR(200, view.GetRowPtr(1)[x * 3 + c], 3) << x << " " << c;
            EXPECT_NEAR(40, view.GetRowPtr(0)[x * 3 + c], 3) << x << " " << c;
        }
}

// libjpeg with its defaults into a plain buffer, flipped to bottom-up RGB.
std::vector<uint8_t> PlainJPEGDecode(const std::string& jpeg, int& width, int& height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size and component count are read after jpeg_start_decompress, which settles
    // them; both buffers depend on them.
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const int components = info.output_components;
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height)
    {
        // The scanline number is taken before jpeg_read_scanlines advances it. With height 9,
        // scanline 0 lands in row 8 and scanline 8 in row 0.
        const int k = static_cast<int>(info.output_scanline);
        JSAMPROW samples = row.data();
        jpeg_read_scanlines(&info, &samples, 1);
        uint8_t* out = rgb.data() + static_cast<size_t>(height - 1 - k) * width * 3;
        // A grey stream yields one component a pixel, which is repeated for all three channels;
        // otherwise channel c is copied as it is.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = row[static_cast<size_t>(x) * components + (components == 1 ? 0 : c)];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

// The JPEG path against a plain libjpeg decode of the same bytes, byte for byte: rows bottom-up, grey
// samples in all three channels. The sizes give texture rows on and off 16- and 32-byte boundaries, one
// pixel wide or high, and odd sides that the chroma upsampling has to pad; the second pass reuses the
// texture as it is.
TEST_F(ImageDecodingTest, JPEGPixelsMatchAPlainLibjpegDecode)
{
    struct Case
    {
        int width;
        int height;
        bool grey;
    };
    // Three bytes a pixel make rows of 96 bytes at width 32, a multiple of both 16 and 32, but 51
    // at width 17 and 99 at width 33.
    const Case cases[] = {{1, 1, false},  {3, 2, false},  {17, 9, false},  {32, 5, false}, {64, 64, false},
                          {65, 33, false}, {512, 3, false}, {1, 40, false}, {40, 1, false}, {1, 1, true},
                          {7, 5, true},   {32, 16, true},  {33, 17, true}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> samples(static_cast<size_t>(c.width) * c.height * (c.grey ? 1 : 3));
        // The narrowing wraps at 256 and keeps neighbouring samples different: index 10 gives 370
        // + 2 = 372, stored as 116.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint8_t>(i * 37 + i / 5);
        const std::string jpeg = c.grey ? WriteGreyJPEG(c.width, c.height, samples) : WriteJPEG(c.width, c.height, samples);
        int width = 0;
        int height = 0;
        // Both decoders get the same compressed bytes, so the encoder's loss is already in the
        // expected pixels and equality can be exact.
        const std::vector<uint8_t> expected = PlainJPEGDecode(jpeg, width, height);
        // The first pass meets the texture left by the previous case, usually of another size; the
        // second meets one that already fits.
        for (int pass = 0; pass < 2; ++pass)
        {
            bool decoded = false;
            ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), false, false,
                                             &decoded));
            ASSERT_TRUE(decoded) << c.width << "x" << c.height;
            ASSERT_EQ(width, m_Texture->GetDataWidth());
            ASSERT_EQ(height, m_Texture->GetDataHeight());
            ImageReference view;
            ASSERT_TRUE(m_Texture->GetImageView(view));
            // Comparing row by row through GetRowPtr covers just the pixel bytes and does not
            // assume that rows follow each other without gaps.
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(0, std::memcmp(expected.data() + static_cast<size_t>(y) * width * 3, view.GetRowPtr(y),
                                         static_cast<size_t>(width) * 3))
                    << c.width << "x" << c.height << (c.grey ? " grey" : "") << " row " << y << " pass " << pass;
        }
    }
}

// Bytes neither decoder takes give the error picture, answer true and leave no mip chain.
TEST_F(ImageDecodingTest, SevenBytesGiveTheErrorPictureWithoutAMipChain)
{
    ASSERT_TRUE(m_Texture->InitTexture(16, 16, kTexFormatARGB32, Texture2D::kMipmapMask));
    // Makes sure there is a mip chain to lose, so the last check of this test shows the effect of
    // the load.
    ASSERT_TRUE(m_Texture->HasMipMap());
    const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    // Starts as true so that the false expected below must have been written by LoadImage.
    bool decoded = true;
    EXPECT_TRUE(m_Texture->LoadImage(bytes, sizeof(bytes), false, false, &decoded));
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(IsErrorImage());
    EXPECT_FALSE(m_Texture->HasMipMap());
}

// Whatever a process writes to its standard error while this lives.
class StderrCapture
{
public:
    // dup keeps a second descriptor for the original stderr, which Restore needs to put it back.
    StderrCapture() : m_File(std::tmpfile()), m_Saved(dup(2))
    {
        // Flushing first sends text buffered earlier to the original stderr and keeps it out of
        // the capture.
        std::fflush(stderr);
        dup2(fileno(m_File), 2);
    }
    ~StderrCapture()
    {
        // Descriptor 2 goes back to its old target before the temporary file is closed.
        Restore();
        std::fclose(m_File);
    }
    std::string Text()
    {
        // Reading ends the capture: later stderr output goes to the original target. A second call
        // returns the same text, because Restore then does nothing and the file is rewound again.
        Restore();
        std::string text;
        // The redirected descriptor shares its offset with m_File, so after writing the position
        // is at the end of the text.
        std::rewind(m_File);
        char buffer[256];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        // A negative m_Saved marks the redirection as already undone, which lets both Text and the
        // destructor call this.
        if (m_Saved < 0)
            return;
        // Text still buffered belongs to the capture, so it is flushed while descriptor 2 points
        // at the temporary file.
        std::fflush(stderr);
        dup2(m_Saved, 2);
        close(m_Saved);
        m_Saved = -1;
    }
    std::FILE* m_File;
    int m_Saved;
};

// libjpeg's messages, the premature-end warning and the error exit's, are engine warnings, not stderr
// text. Bytes that do not start a JPEG stream (a PNG) never reach the library and log nothing.
TEST_F(ImageDecodingTest, LibjpegMessagesGoToTheEngineLog)
{
    std::vector<uint8_t> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string jpeg = WriteJPEG(64, 64, pixels);
    const std::string png = WritePNG(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    StderrCapture stderrText;
    LogCapture log;
    bool decoded = false;
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();

    // Only the size is halved. The header is intact, so libjpeg warns once, fills in the missing
    // rest and the load still counts as decoded.
    ASSERT_TRUE(
        m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size() / 2, false, false, &decoded));
    EXPECT_TRUE(decoded);
    std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size()) << log.Console();
    EXPECT_EQ("libjpeg: Premature end of JPEG file", entries[0].message);
    EXPECT_EQ(kLogTypeWarning, entries[0].type);
    // Printed the way the engine prints its log, with the file that logged it (a compiler cache may hand the
    // compiler a relative path, so only the file's own name is certain).
    EXPECT_NE(std::string::npos, log.Console().find("Graphics/ImageDecoding.cpp Line: ")) << log.Console();

    // A stream that ends inside its header: the error exit's message, then the error picture.
    log.Clear();
    // Twenty bytes cover the start marker (2) and the JFIF segment (18), so the stream stops
    // before any frame header gives a size. The log was cleared so that the entries below come
    // from this load alone.
    ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(jpeg.data()), 20, false, false, &decoded));
    EXPECT_FALSE(decoded);
    entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    for (const LogCapture::Entry& entry : entries)
    {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(0u, entry.message.rfind("libjpeg: ", 0)) << entry.message;
        EXPECT_EQ(kLogTypeWarning, entry.type);
    }
    // Text puts stderr back before the comparison and covers all three loads.
    EXPECT_EQ("", stderrText.Text());
}

// Damaged bytes never crash: they decode what is there, or give the error image.
TEST_F(ImageDecodingTest, DamagedBytesDecodeWhatIsThereOrGiveTheErrorImage)
{
    std::vector<uint8_t> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string jpeg = WriteJPEG(64, 64, pixels);
    const std::string png = WritePNG(64, 64, PNG_COLOR_TYPE_RGB, 8, pixels);
    std::string hugePng = WritePNG(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    // The header's width becomes 20000 (the checksum is then wrong, which libpng may take as a warning).
    hugePng[16] = 0;
    // The width is a big-endian 32-bit value at bytes 16 to 19, after the 8-byte signature, the
    // 4-byte chunk length and the 4-byte chunk type; 0x4E20 is 20000.
    hugePng[17] = 0;
    hugePng[18] = 0x4E;
    hugePng[19] = 0x20;
    struct Case
    {
        // The name appears in failure messages, and decodes is the value expected in the decoded
        // flag.
        const char* name;
        std::string bytes;
        bool decodes;
    };
    // Half a JPEG counts as decoded while half a PNG does not. The cases share one texture, so the
    // header-only JPEG has to replace the picture left by the half JPEG with the error picture.
    const Case cases[] = {
        {"seven bytes", "7 bytes", false},
        {"empty", "", false},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), true},
        {"JPEG header only", jpeg.substr(0, 20), false},
        {"PNG cut in half", png.substr(0, png.size() / 2), false},
        {"PNG signature only", png.substr(0, 8), false},
        {"PNG 20000 wide", hugePng, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so a load that left the flag untouched
        // would fail the check.
        bool decoded = !c.decodes;
        ASSERT_TRUE(m_Texture->LoadImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), false,
                                         false, &decoded))
            << c.name;
        EXPECT_EQ(c.decodes, decoded) << c.name;
        if (!c.decodes)
        {
            EXPECT_TRUE(IsErrorImage()) << c.name;
        }
    }
    // A null pointer with size 0 is accepted too, and the decoded argument may be left out.
    ASSERT_TRUE(m_Texture->LoadImage(nullptr, 0, false, false));
    EXPECT_TRUE(IsErrorImage());
}
} // namespace
