/*
 * Drives the 2D, cube and sub-image upload calls of the ES 2.0 device with sizes, level counts and
 * data lengths that do not fit together, then compares what reached GL with the one error expected
 * in the log. The fixture saves the global gGraphicsCaps, which tests overwrite to move the size
 * limits, and puts it back afterwards. A table case makes its texture, resets the call layer,
 * starts a log capture and then uploads, so counts and messages belong to that upload alone. The
 * error texts are compared in full, so their byte counts and offsets are part of what is tested.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/DrawGuardCases.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

// Uploads the ES 2.0 device can never take, or whose data does not hold them: each is refused or trimmed
// with one error before anything out of range reaches GL (the call layer fails a test on any GL error, and
// the sanitizer on any read past the data).

namespace
{
using DrawGuards::OnlyError;

// (GL level, width, height) of every recorded glTexImage2D.
std::vector<std::vector<int64_t>> SentLevels()
{
    std::vector<std::vector<int64_t>> levels;
    // The arguments of glTexImage2D run target, level, internal format, width, height, which is
    // why 1, 3 and 4 are picked. The list is filled from recorded calls, so recording has to be on
    // during the upload.
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexImage2D"))
        levels.push_back({call.args[1].i, call.args[3].i, call.args[4].i});
    return levels;
}

class TextureUploadLimitsGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // gGraphicsCaps is a global shared with other tests, and the cases below shrink or grow
        // its limits, so a copy is kept for TearDown.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // Textures are deleted before the base fixture's own teardown runs, as the deletion goes
        // through its device.
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        gGraphicsCaps = m_SavedCaps;
        GLES20DeviceTest::TearDown();
    }
    TextureID NewTexture()
    {
        m_Textures.push_back(Device().CreateTextureID());
        return m_Textures.back();
    }

    GraphicsCaps m_SavedCaps;
    std::vector<TextureID> m_Textures;
};

// 32768 x 20000 x 4 is 2621440000, above INT_MAX. The DXT1 case is half a byte per pixel, 65536 x
// 65536 / 2 = 2^31, one more than an int holds. The chain sums 4 x (4^15 + ... + 4 + 1) =
// 5726623060, which is past 32 unsigned bits too. The last product does not fit 64 bits, and the
// result stays at INT64_MAX instead of wrapping.
TEST(TextureImageSize64Test, SizesPastTwoGigabytesStayPositive)
{
    EXPECT_EQ(CalculateImageSize(32768, 20000, kTexFormatRGBA32), 2621440000LL);
    EXPECT_EQ(CalculateImageSize(65536, 65536, kTexFormatDXT1), 2147483648LL);
    EXPECT_EQ(CalculateFullMipChainSize(32768, 32768, kTexFormatRGBA32), 5726623060LL);
    EXPECT_EQ(CalculateImageSize(INT_MAX, INT_MAX, 6), INT64_MAX);
}

TEST_F(TextureUploadLimitsGLES20Test, TwoDimensionalUploadsAreRefusedOrTrimmedBeforeGL)
{
    // 1 << 20 is 1048576 bytes, the size quoted by the errors of the huge cases. The arithmetic
    // alone has to stop those uploads, since the buffer is far smaller than the levels they
    // describe.
    const std::vector<uint8_t> data(1 << 20, 0x42);
    const int size = static_cast<int>(data.size());
    struct Case
    {
        const char* what;
        int maxTextureSize;
        int width, height, format, mipCount, dataSize;
        std::vector<std::vector<int64_t>> sent;
        std::string error;
    };
    // A level above the maximum is passed over without a data check, but its bytes still count
    // towards the next offset. In the first case level 0 (32768 wide, maximum 16384) is passed
    // over and level 1 needs 16384 x 10000 x 4 = 655360000 bytes from offset 2621440000. With the
    // maximum at 65536 the same texture already fails at level 0. In the last case levels of 64
    // and 32 both exceed 16, so nothing is left to send.
    const Case cases[] = {
        {"past 2 GB, level 0 larger than the device takes", 16384, 32768, 20000, kTexFormatRGBA32, 2, size, {},
         "Texture upload stopped at mip level 1: it needs 655360000 bytes from offset 2621440000 but the texture "
         "data has 1048576"},
        {"past 2 GB, level 0 within the maximum", 65536, 32768, 20000, kTexFormatRGBA32, 2, size, {},
         "Texture upload stopped at mip level 0: it needs 2621440000 bytes from offset 0 but the texture data has "
         "1048576"},
        {"compressed past 2 GB", 32768, 65536, 65536, kTexFormatDXT1, 2, size, {},
         "Texture upload stopped at mip level 1: it needs 536870912 bytes from offset 2147483648 but the texture "
         "data has 1048576"},
        {"1 x 1 with 30 levels", 16384, 1, 1, kTexFormatRGBA32, 30, size, {{0, 1, 1}},
         "Texture upload stopped at mip level 1: the mip chain of a 1 x 1 texture ends at level 0"},
        {"width 0", 16384, 0, 4, kTexFormatRGBA32, 1, size, {},
         "Texture upload of 0 x 4 pixels with 1 mip levels: nothing to upload"},
        {"data one byte short", 16384, 4, 4, kTexFormatRGBA32, 1, 63, {},
         "Texture upload stopped at mip level 0: it needs 64 bytes from offset 0 but the texture data has 63"},
        {"no level fits", 16, 64, 64, kTexFormatRGBA32, 2, size, {},
         "Texture upload of 64 x 64 pixels: no mip level fits the maximum texture size 16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.maxTextureSize = c.maxTextureSize;
        const TextureID texture = NewTexture();
        // Reset comes after NewTexture, so GL calls made while creating the texture are not
        // counted against the upload.
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        LogCapture capture;
        Device().UploadTexture2D(texture, kTexDim2D, data.data(), c.dataSize, c.width, c.height, c.format,
                                 c.mipCount, 1, 0, 0, 0);
        GLCallLayer::SetRecording(false);
        EXPECT_EQ(SentLevels(), c.sent);
        EXPECT_EQ(GLCallLayer::Count("glCompressedTexImage2D"), 0u);
        // A refused upload does not even bind the texture.
        if (c.sent.empty())
        {
            EXPECT_EQ(GLCallLayer::Count("glBindTexture") + GLCallLayer::Count("glPixelStorei"), 0u)
                << GLCallLayer::DescribeCounts();
        }
        EXPECT_EQ(OnlyError(capture), c.error);
        // The engine's console form of an error: the text, then where it was raised.
        const std::string console = capture.Console();
        const size_t at = console.find(c.error + "\n");
        EXPECT_NE(at, std::string::npos) << console;
        // The search starts at the message's own position, so a file marker belonging to earlier
        // output cannot satisfy it. If the message was not found, at is npos and this check fails
        // as well.
        EXPECT_NE(console.find("(Filename: ", at), std::string::npos) << console;
    }
}

TEST_F(TextureUploadLimitsGLES20Test, CompressedLevelsAreCheckedAgainstTheData)
{
    // PVRTC is decoded here; its 8 x 8 level reads 32 bytes whatever is sent.
    gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGBA4] = false;
    // The buffer really holds 64 bytes while the call declares 31. The refusal must therefore come
    // from the declared size, one byte below the 8 x 8 x 4 bits = 32 bytes that the level needs.
    const std::vector<uint8_t> data(64, 0);
    LogCapture capture;
    Device().UploadTexture2D(NewTexture(), kTexDim2D, data.data(), 31, 8, 8, kTexFormatPVRTC_RGBA4, 1, 1, 0, 0,
                             0);
    EXPECT_EQ(GLCallLayer::Count("glTexImage2D"), 0u);
    EXPECT_EQ(OnlyError(capture),
              "Texture upload stopped at mip level 0: it needs 32 bytes from offset 0 but the texture data has 31");
}

TEST_F(TextureUploadLimitsGLES20Test, CubeFacesAreRefusedOrTrimmedBeforeGL)
{
    const std::vector<uint8_t> data(6 * 64, 0x33);
    struct Case
    {
        const char* what;
        int maxCubeMapSize;
        int faceDataSize, size, mipCount;
        uint64_t levelsSent;
        std::string error;
    };
    // The buffer has 6 x 64 = 384 bytes. A 1 x 1 cube sends one level for six faces and still logs
    // a single error. Two levels of a 2 x 2 face need 16 + 4 = 20 bytes, more than the 10 between
    // faces, so that upload is refused whole. In the last case the sixth face starts at 5 x 64 =
    // 320 and would end at 384, one byte past the declared 383, so five faces go out.
    const Case cases[] = {
        {"larger than the device takes", 16, 64, 32, 1, 0,
         "Cube texture upload of size 32: larger than the maximum cube map size 16"},
        {"1 x 1 with 30 levels", 16, 4, 1, 30, 6,
         "Texture upload stopped at mip level 1: the mip chain of a 1 x 1 texture ends at level 0"},
        {"levels longer than a face", 16, 10, 2, 2, 0,
         "Cube texture upload: the 2 mip levels of a face need 20 bytes but a face has 10"},
        {"last face past the data", 16, 64, 4, 1, 5,
         "Texture upload stopped at mip level 0: it needs 64 bytes from offset 320 but the texture data has 383"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.maxCubeMapSize = c.maxCubeMapSize;
        // An expected count of 5 marks the case with the short last face; it alone declares one
        // byte less than the buffer has.
        const int dataSize = c.levelsSent == 5 ? static_cast<int>(data.size()) - 1 : static_cast<int>(data.size());
        GLCallLayer::Reset();
        LogCapture capture;
        Device().UploadTextureCube(NewTexture(), data.data(), dataSize, c.faceDataSize, c.size, kTexFormatRGBA32,
                                   c.mipCount, 1, 0);
        EXPECT_EQ(GLCallLayer::Count("glTexImage2D"), c.levelsSent);
        EXPECT_EQ(OnlyError(capture), c.error);
    }
}

TEST_F(TextureUploadLimitsGLES20Test, SubImagesOutsideTheTextureAreRefused)
{
    const TextureID texture = NewTexture();
    // The chain is 64 + 16 + 4 = 84 bytes, giving the texture levels of 4 x 4, 2 x 2 and 1 x 1 for
    // the sub-image cases to be checked against.
    const std::vector<uint8_t> chain(static_cast<size_t>(CalculateFullMipChainSize(4, 4, kTexFormatRGBA32)), 0);
    Device().UploadTexture2D(texture, kTexDim2D, chain.data(), static_cast<int>(chain.size()), 4, 4,
                             kTexFormatRGBA32, 3, 1, 0, 0, 0);
    // 64 bytes cover a full 4 x 4 RGBA32 rectangle, more than the cases below ask for, so a
    // refusal can come from the level or the position and not from too little data.
    const std::vector<uint8_t> pixels(64, 0x7F);
    struct Case
    {
        const char* what;
        TextureID texture;
        int level, x, y, width, height;
        std::string error; // empty: sent
    };
    // A rectangle is inside when its start is not negative and start plus size stays within the
    // level: x 3 with width 2 ends at 5, past 4, and y 1 with height 2 ends at 3, past 2. With x
    // at INT_MAX the same sum would overflow an int, so this case catches a check that wraps to a
    // negative end and lets the rectangle through.
    const Case cases[] = {
        {"inside level 0", texture, 0, 2, 2, 2, 2, ""},
        {"inside the 1 x 1 level", texture, 2, 0, 0, 1, 1, ""},
        {"past the right edge", texture, 0, 3, 0, 2, 2,
         "Texture sub-image upload of 2 x 2 pixels at (3, 0) lies outside mip level 0 (4 x 4)"},
        {"past the top of level 1", texture, 1, 0, 1, 2, 2,
         "Texture sub-image upload of 2 x 2 pixels at (0, 1) lies outside mip level 1 (2 x 2)"},
        {"negative x", texture, 0, -1, 0, 1, 1,
         "Texture sub-image upload of 1 x 1 pixels at (-1, 0) lies outside mip level 0 (4 x 4)"},
        {"x near INT_MAX", texture, 0, INT_MAX, 0, 2, 1,
         "Texture sub-image upload of 2 x 1 pixels at (2147483647, 0) lies outside mip level 0 (4 x 4)"},
        {"a level the texture lacks", texture, 3, 0, 0, 1, 1,
         "Texture sub-image upload to mip level 3: the texture has no such level"},
        {"a texture never uploaded", texture + 1000, 0, 0, 0, 1, 1,
         "Texture sub-image upload to mip level 0: the texture has no such level"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GLCallLayer::Reset();
        LogCapture capture;
        Device().UploadTextureSubData2D(c.texture, pixels.data(), static_cast<int>(pixels.size()), c.level, c.x, c.y,
                                        c.width, c.height, kTexFormatRGBA32, 0);
        EXPECT_EQ(GLCallLayer::Count("glTexSubImage2D"), c.error.empty() ? 1u : 0u);
        if (c.error.empty())
        {
            EXPECT_TRUE(capture.Entries().empty()) << capture.Console();
        }
        else
        {
            EXPECT_EQ(OnlyError(capture), c.error);
        }
    }

    // A deleted texture's levels are forgotten; a new upload replaces them.
    Device().DeleteTexture(texture);
    LogCapture capture;
    Device().UploadTextureSubData2D(texture, pixels.data(), 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(OnlyError(capture), "Texture sub-image upload to mip level 0: the texture has no such level");
    // The earlier error has been checked and must go, because OnlyError below expects a single
    // one.
    capture.Clear();
    Device().UploadTexture2D(texture, kTexDim2D, chain.data(), 4, 1, 1, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    GLCallLayer::Reset();
    Device().UploadTextureSubData2D(texture, pixels.data(), 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    // Column 1 existed in the old 4 x 4 level but not in the new 1 x 1 one, so this refusal shows
    // that the sizes on record come from the second upload.
    Device().UploadTextureSubData2D(texture, pixels.data(), 4, 0, 1, 0, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(GLCallLayer::Count("glTexSubImage2D"), 1u);
    EXPECT_EQ(OnlyError(capture),
              "Texture sub-image upload of 1 x 1 pixels at (1, 0) lies outside mip level 0 (1 x 1)");
}
} // namespace
