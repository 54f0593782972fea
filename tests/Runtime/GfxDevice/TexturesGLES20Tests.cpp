/*
 * Runs the ES 2.0 device's uploads, readbacks and render surfaces on a real context and checks
 * them from two sides: the GL calls seen by GLCallLayer and the pixels that come back. Tests
 * switch single entries of gGraphicsCaps to force a fallback or a limit, and the fixture restores
 * the record afterwards. Uploaded textures are read by ReadTexture through a temporary
 * framebuffer, render targets by ReadbackImage or ReadPixel from whatever is bound. Because the
 * device skips binding targets it believes to be active, code that changes the framebuffer behind
 * its back has to put it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLTest::Pixel;

// The RGBA bytes of level 0 of a 2D texture, read through a framebuffer of the test's own.
std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
{
    // SetRenderTargets sends nothing when the targets have not changed, so the device would not
    // repair a binding lost here. The old one is therefore remembered and restored at the end.
    GLint previous = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    gGL.glGenFramebuffers(1, &framebuffer);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    // Filled with a value the tests do not expect, so that a read which fails cannot pass for a
    // texture of zeros.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x5A);
    gGL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    gGL.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// (level, width, height) of every recorded glTexImage2D.
std::vector<std::vector<int64_t>> TexImageLevels()
{
    std::vector<std::vector<int64_t>> levels;
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexImage2D"))
        levels.push_back({call.args[1].i, call.args[3].i, call.args[4].i});
    return levels;
}

bool HasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
    // glGetString gives null when it fails, for instance without a current context; that counts as
    // not having the extension, and the tests depending on it skip.
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

class TexturesGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        // A test that stopped at an assertion may still have its surfaces bound, so the screen is
        // made the target again before the next test starts.
        Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1);
        gGraphicsCaps = m_SavedCaps;
        GLES20DeviceTest::TearDown();
    }
    TextureID NewTexture()
    {
        m_Textures.push_back(Device().CreateTextureID());
        return m_Textures.back();
    }
    // Declares exactly the bytes the vector holds, so tests that need a wrong size call the device
    // directly. The skip count drops that many levels from the large end of the chain.
    void Upload(TextureID texture, const std::vector<uint8_t>& data, int width, int height, int format,
                int mipCount = 1, int skip = 0, TextureDimension dim = kTexDim2D)
    {
        Device().UploadTexture2D(texture, dim, data.data(), static_cast<int>(data.size()), width, height, format,
                                 mipCount, 1, skip, 0, 0);
    }

    GraphicsCaps m_SavedCaps;
    std::vector<TextureID> m_Textures;
};

// Sizes round up to whole blocks: 5 x 5 ATC takes 2 x 2 blocks of 16 bytes, 64 in total, and 8 x 2
// ETC takes 2 x 1 blocks of 8, so 16. PVRTC has a minimum area as well, 8 x 8 at 4 bits and 16 x 8
// at 2 bits, which gives 32 bytes even for 1 x 1. An uncompressed format returns 0.
TEST(CompressedImageSizeGLES20Test, BytesByFormat)
{
    struct Case
    {
        int format, width, height, bytes;
    };
    const Case cases[] = {{kTexFormatDXT1, 4, 4, 8},         {kTexFormatDXT5, 8, 8, 64},
                          {kTexFormatPVRTC_RGB2, 8, 8, 32},  {kTexFormatETC_RGB4, 4, 4, 8},
                          {kTexFormatPVRTC_RGB4, 1, 1, 32},  {kTexFormatPVRTC_RGBA2, 32, 16, 128},
                          {kTexFormatATC_RGBA8, 5, 5, 64},   {kTexFormatETC_RGB4, 8, 2, 16},
                          {kTexFormatRGBA32, 4, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, CompressedImageSizeGLES20(c.format, c.width, c.height))
            << "format " << c.format << " " << c.width << " x " << c.height;
}

TEST_F(TexturesGLES20Test, BGRAWithoutItsFormatIsConvertedToRGBA)
{
    gGraphicsCaps.supportsTextureFormat[kTexFormatBGRA32] = false;
    const TextureID texture = NewTexture();
    GLCallLayer::SetRecording(true);
    // Two pixels: (b 10, g 20, r 30, a 40) and (b 200, g 150, r 100, a 255).
    Upload(texture, {10, 20, 30, 40, 200, 150, 100, 255}, 2, 1, kTexFormatBGRA32);
    const std::vector<GLCall> calls = GLCallLayer::GetRecordedCalls("glTexImage2D");
    ASSERT_EQ(1u, calls.size());
    // Argument 6 is the format of the pixel data handed to GL. It must be RGBA, as the bytes have
    // been reordered before the call.
    EXPECT_EQ(GL_RGBA, calls[0].args[6].i);
    EXPECT_EQ(std::vector<uint8_t>({30, 20, 10, 40, 100, 150, 200, 255}), ReadTexture(texture, 2, 1));
}

// ES 2.0 has no base level setting, so a chain must start at GL level 0 to be usable. Of the
// levels 8, 4, 2 and 1, the first exceeds the maximum of 4, and the 4 x 4 level takes number 0 in
// its place.
TEST_F(TexturesGLES20Test, OversizedLevelsAreSkippedAndTheRestMoveDown)
{
    gGraphicsCaps.maxTextureSize = 4;
    gGraphicsCaps.hasMipMaxLevel = false;
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> data(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32), 0x80);
    GLCallLayer::SetRecording(true);
    Upload(texture, data, 8, 8, kTexFormatRGBA32, 4);
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{0, 4, 4}, {1, 2, 2}, {2, 1, 1}}), TexImageLevels());

    // With levels skipped by the texture limit the numbering starts at the first level sent.
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    // Raised so that the size limit no longer drops a level. The two missing levels, 8 x 8 and 4 x
    // 4, are then due to the skip count of 2 alone.
    gGraphicsCaps.maxTextureSize = 64;
    Upload(texture, data, 8, 8, kTexFormatRGBA32, 4, 2);
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{0, 2, 2}, {1, 1, 1}}), TexImageLevels());
}

// A 3D dimension passed to the 2D upload is reported and stops before GL, although size, format
// and data are valid for a 4 x 4 image.
TEST_F(TexturesGLES20Test, OnlyTwoDimensionalTexturesUploadAsTwoDimensional)
{
    LogCapture capture;
    Upload(NewTexture(), std::vector<uint8_t>(64, 0), 4, 4, kTexFormatRGBA32, 1, 0, kTexDim3D);
    EXPECT_TRUE(capture.HasMessage("Incorrect texture dimension! (dimension = 3)"));
    EXPECT_EQ(0u, GLCallLayer::Count("glTexImage2D"));
}

TEST_F(TexturesGLES20Test, CompressedFormatsTheDeviceLacksAreDecodedOrZeroFilled)
{
    // Turned off by ID even where the driver has the formats, so the software paths run on any
    // machine.
    for (int id : {10, 11, 12, 30, 31, 32, 33, 34, 35, 36})
        gGraphicsCaps.supportsTextureFormat[id] = false;

    // A 1 x 1 PVRTC level decodes (through a 4 x 4 scratch block) to its high colour, white.
    std::vector<uint8_t> pvrtc(32);
    for (int block = 0; block < 4; ++block)
    {
        const uint8_t bytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF};
        std::memcpy(&pvrtc[block * 8], bytes, 8);
    }
    const TextureID pvrtcTexture = NewTexture();
    {
        LogCapture capture;
        Upload(pvrtcTexture, pvrtc, 1, 1, kTexFormatPVRTC_RGBA4);
        Upload(pvrtcTexture, pvrtc, 1, 1, kTexFormatPVRTC_RGBA4);
        const std::string warning = "WARNING: PVRTC texture format is not supported, decompressing texture\n";
        const std::string console = capture.Console();
        const size_t first = console.find(warning);
        ASSERT_NE(std::string::npos, first);
        // Searching from one character past the first match can find nothing but a second copy. It
        // guards against the warning being printed once and then kept quiet.
        EXPECT_NE(std::string::npos, console.find(warning, first + 1)) << "printed at every upload";
    }
    EXPECT_EQ(std::vector<uint8_t>({255, 255, 255, 255}), ReadTexture(pvrtcTexture, 1, 1));

    // Nothing decodes DXT or ETC: their levels upload as zeros, not as whatever the memory held.
    struct Case
    {
        int format;
        const char* console;
    };
    const Case cases[] = {
        {kTexFormatDXT1, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {kTexFormatDXT5, "swapping DXT channels\n"},
        {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {kTexFormatATC_RGBA8, "WARNING: ATC texture format is not supported, decompressing texture\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const TextureID texture = NewTexture();
        LogCapture capture;
        // The source is filled with 0xC3 and has the size its format needs, so the upload passes
        // the data check. Zeros in the 4 x 4 x 4 = 64 bytes read back then mean that the level was
        // cleared and not filled from the source.
        Upload(texture, std::vector<uint8_t>(CalculateImageSize(4, 4, c.format), 0xC3), 4, 4, c.format);
        EXPECT_NE(std::string::npos, capture.Console().find(c.console));
        EXPECT_EQ(std::vector<uint8_t>(64, 0), ReadTexture(texture, 4, 4));
    }
}

TEST_F(TexturesGLES20Test, BrokenUploadsAreLoggedAndStopBeforeReadingPastTheData)
{
    const int chain = CalculateFullMipChainSize(4, 4, kTexFormatRGBA32); // 64 + 16 + 4
    struct Case
    {
        const char* what;
        int width, height, mipCount, dataSize;
        bool nullData;
        int levelsSent;
        const char* message;
    };
    // The chain has 84 bytes. Declared as 83, level 2 needs 4 bytes from offset 80 and finds 3, so
    // two levels are sent before the stop. Asking for 6 levels sends the three that exist and
    // stops at level 3. Null data and a negative size behave like data too short for level 0,
    // while a level count or dimension of zero or less is turned away before the levels are looked
    // at.
    const Case cases[] = {
        {"whole chain", 4, 4, 3, chain, false, 3, nullptr},
        {"last level one byte short", 4, 4, 3, chain - 1, false, 2, "Texture upload stopped at mip level 2"},
        {"level 0 short", 4, 4, 3, 63, false, 0, "Texture upload stopped at mip level 0"},
        {"more levels than the data", 4, 4, 6, chain, false, 3, "Texture upload stopped at mip level 3"},
        {"no data", 4, 4, 1, 64, true, 0, "Texture upload stopped at mip level 0"},
        {"negative data size", 4, 4, 1, -5, false, 0, "Texture upload stopped at mip level 0"},
        {"no levels", 4, 4, 0, chain, false, 0, "nothing to upload"},
        {"zero width", 0, 4, 1, chain, false, 0, "nothing to upload"},
        {"negative height", 4, -4, 1, chain, false, 0, "nothing to upload"},
    };
    const std::vector<uint8_t> data(static_cast<size_t>(chain), 0x11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GLCallLayer::Reset();
        LogCapture capture;
        // The buffer keeps its 84 bytes in the short cases and just the declared size changes, so
        // the device has to go by the number it is given.
        Device().UploadTexture2D(NewTexture(), kTexDim2D, c.nullData ? nullptr : data.data(), c.dataSize, c.width,
                                 c.height, kTexFormatRGBA32, c.mipCount, 1, 0, 0, 0);
        EXPECT_EQ(static_cast<uint64_t>(c.levelsSent), GLCallLayer::Count("glTexImage2D"));
        if (c.message == nullptr)
        {
            // A valid upload must leave the log empty, warnings included.
            EXPECT_TRUE(capture.Entries().empty());
        }
        else
        {
            EXPECT_TRUE(capture.HasMessage(c.message));
        }
    }
}

TEST_F(TexturesGLES20Test, SubDataAndCubeUploads)
{
    gGraphicsCaps.supportsTextureFormat[kTexFormatBGRA32] = false;
    const TextureID texture = NewTexture();
    Upload(texture, std::vector<uint8_t>(16, 0), 2, 2, kTexFormatRGBA32);
    const uint8_t bgra[4] = {1, 2, 3, 4};
    Device().UploadTextureSubData2D(texture, bgra, 4, 0, 1, 1, 1, 1, kTexFormatBGRA32, 0);
    const std::vector<uint8_t> pixels = ReadTexture(texture, 2, 2);
    // Texel (1, 1) of a 2 x 2 image is the fourth, bytes 12 to 15. The sub-image path has to swap
    // red and blue just as a full upload does, so 1, 2, 3, 4 arrives as 3, 2, 1, 4.
    EXPECT_EQ(std::vector<uint8_t>({3, 2, 1, 4}), std::vector<uint8_t>(pixels.begin() + 12, pixels.end()));
    {
        LogCapture capture;
        Device().UploadTextureSubData2D(texture, bgra, 3, 0, 0, 0, 1, 1, kTexFormatBGRA32, 0);
        EXPECT_TRUE(capture.HasMessage("needs 4 bytes; 3 given"));
    }

    // Six faces of two levels each; a short last face stops the upload there.
    const int face = CalculateFullMipChainSize(2, 2, kTexFormatRGBA32);
    const std::vector<uint8_t> faces(static_cast<size_t>(face) * 6, 0x22);
    GLCallLayer::Reset();
    Device().UploadTextureCube(NewTexture(), faces.data(), face * 6, face, 2, kTexFormatRGBA32, 2, 1, 0);
    EXPECT_EQ(12u, GLCallLayer::Count("glTexImage2D"));
    GLCallLayer::Reset();
    LogCapture capture;
    Device().UploadTextureCube(NewTexture(), faces.data(), face * 6 - 1, face, 2, kTexFormatRGBA32, 2, 1, 0);
    EXPECT_EQ(11u, GLCallLayer::Count("glTexImage2D"));
    EXPECT_TRUE(capture.HasMessage("Texture upload stopped at mip level 1"));
}

TEST_F(TexturesGLES20Test, ReadbackImageReadsClampedRectangles)
{
    const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    // Red is read back as 255 and 0 bytes, both different from the 0x33 that fills the images, so
    // a written pixel is recognised by a changed byte.
    Device().Clear(kGfxClearColor, colour, 1.0f, 0);

    struct Case
    {
        const char* what;
        int format, destX, destY, width, height;
        bool ok;
        int written; // pixels of the 4 x 4 image that change
    };
    // The destination rectangle is cut to the 4 x 4 image. At (2, 2) a 4 x 4 read keeps 2 x 2, so
    // 4 pixels change; at x -3 a width of 4 keeps column 0 alone, so one does. When nothing
    // remains, or the format cannot be read back, the call returns false and the image stays
    // untouched.
    const Case cases[] = {
        {"RGBA32, whole image", kTexFormatRGBA32, 0, 0, 4, 4, true, 16},
        {"ARGB32, through the conversion", kTexFormatARGB32, 0, 0, 4, 4, true, 16},
        {"RGB24", kTexFormatRGB24, 0, 0, 4, 4, true, 16},
        {"clamped to the top right", kTexFormatRGBA32, 2, 2, 4, 4, true, 4},
        {"clamped at the left", kTexFormatRGBA32, -3, 0, 4, 1, true, 1},
        {"outside", kTexFormatRGBA32, 4, 0, 2, 2, false, 0},
        {"empty", kTexFormatRGBA32, 0, 0, 0, 3, false, 0},
        {"format not read back", kTexFormatRGBA4444, 0, 0, 4, 4, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int bpp = BytesPerPixel(c.format);
        // Sized for exactly 16 pixels, so a write past the clamped rectangle's last row would
        // leave the buffer and show up under a sanitizer.
        std::vector<uint8_t> pixels(static_cast<size_t>(16 * bpp), 0x33);
        ImageReference image(4, 4, 4 * bpp, c.format, pixels.data());
        LogCapture capture;
        EXPECT_EQ(c.ok, Device().ReadbackImage(image, 0, 0, c.width, c.height, c.destX, c.destY));
        int written = 0;
        for (int p = 0; p < 16; ++p)
        {
            bool changed = false;
            for (int b = 0; b < bpp; ++b)
                changed |= pixels[p * bpp + b] != 0x33;
            written += changed ? 1 : 0;
        }
        EXPECT_EQ(c.written, written);
        if (c.format == kTexFormatARGB32)
        {
            // Alpha comes first in this format, so opaque red is stored as 255, 255, 0, 0.
            // Counting changed pixels would not notice a wrong channel order.
            EXPECT_EQ(std::vector<uint8_t>({255, 255, 0, 0}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
        }
    }
}

TEST_F(TexturesGLES20Test, RenderTargetsBindClearAndReadBack)
{
    const TextureID texture = NewTexture();
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(texture, 16, 16, kTexDim2D, 0, 0);
    // Texture 0 asks for a depth surface that is not sampled, and it gets a renderbuffer.
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 2);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    EXPECT_NE(0u, depth.object->renderbuffer);

    GLint screen = -1;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    // Compared as a difference, because the frame's counter may already hold changes made before
    // this test's first bind.
    const int changesBefore = Device().GetFrameStats().renderTargetChanges;
    EXPECT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(changesBefore + 1, Device().GetFrameStats().renderTargetChanges);
    EXPECT_EQ(color.object, Device().GetActiveRenderColorSurface().object);
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER));
    Device().SetViewport(0, 0, 16, 16);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Device().Clear(kGfxClearColor | kGfxClearDepth, colour, 1.0f, 0);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    ImageReference image(16, 16, 64, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    for (int p = 0; p < 256; ++p)
    {
        // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25. The tolerance of 1 leaves room
        // for the driver's rounding.
        ASSERT_NEAR(64, pixels[p * 4 + 0], 1) << p;
        ASSERT_NEAR(128, pixels[p * 4 + 1], 1) << p;
        ASSERT_NEAR(191, pixels[p * 4 + 2], 1) << p;
    }

    // The same targets again send nothing and count nothing.
    GLCallLayer::Reset();
    // The return value, the call total and the frame counter must agree that nothing happened;
    // callers can bind the same pair repeatedly at no GL cost.
    EXPECT_FALSE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(changesBefore + 1, Device().GetFrameStats().renderTargetChanges);

    // Destroying the active surface goes back to the back buffer, which then takes the drawing.
    LogCapture capture;
    Device().DestroyRenderSurface(color);
    EXPECT_FALSE(color.IsValid());
    EXPECT_TRUE(capture.HasMessage("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_FALSE(Device().GetActiveRenderColorSurface().IsValid());
    GLint bound = -1;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The device's own record of the target is checked above; this asks GL itself, because the two
    // could disagree after the surface's framebuffer is gone.
    EXPECT_EQ(screen, bound);
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearColor, green, 1.0f, 0);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), GLTest::ReadPixel(3, 3));
    // Destroying the colour surface took the pair off the device but did not free the depth
    // surface, which still has to be destroyed by its owner.
    Device().DestroyRenderSurface(depth);
}

TEST_F(TexturesGLES20Test, MipChainTargetsWarnAndRebuildTheirMipsWhenLeft)
{
    const TextureID texture = NewTexture();
    LogCapture capture;
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(texture, 16, 16, kTexDim2D, kRenderSurfaceMipmapFlag, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 0);
    EXPECT_NE(std::string::npos,
              capture.Console().find("WARNING: Render target created with mip-map chain - potential performance penalty!\n"));
    // Drops the calls made while creating the surfaces, so the counts below tell entering the
    // target from leaving it.
    GLCallLayer::Reset();
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(0u, GLCallLayer::Count("glGenerateMipmap")) << "entering builds nothing";
    // Mips are rebuilt on the way out, when level 0 has its final contents. A rebuild on entry
    // would work from the image about to be drawn over.
    ASSERT_TRUE(Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1));
    EXPECT_EQ(1u, GLCallLayer::Count("glGenerateMipmap"));
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}

TEST_F(TexturesGLES20Test, TwentyFourBitDepthTexturesWithoutPackedStencilAreUsable)
{
    if (!HasExtension("GL_OES_depth_texture"))
        GTEST_SKIP() << "no depth textures on this driver";
    // Depth of 24 bits is offered but no combined depth and stencil format, so the texture has to
    // hold depth alone.
    gGraphicsCaps.hasDepth24 = true;
    gGraphicsCaps.hasPackedDepthStencil = false;
    GLCallLayer::SetRecording(true);
    const TextureID depthTexture = NewTexture();
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(depthTexture, 16, 16, 2);
    const std::vector<GLCall> calls = GLCallLayer::GetRecordedCalls("glTexImage2D");
    ASSERT_EQ(1u, calls.size());
    // Arguments 6 and 7 are the format and type of the upload. The calls were copied before the
    // colour surface was made, so its own texture allocation does not add to the count of one.
    EXPECT_EQ(GL_DEPTH_COMPONENT, calls[0].args[6].i);
    EXPECT_EQ(GL_UNSIGNED_INT, calls[0].args[7].i);
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 0, 0);
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    // The driver decides whether the chosen format can really be rendered to, which the recorded
    // arguments alone cannot show.
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER));
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}

TEST_F(TexturesGLES20Test, SurfacesTheDeviceCannotMakeAreNull)
{
    gGraphicsCaps.supportsRenderTextureFormat[6] = false;
    // The texture is valid and the size small, so the support flag just cleared is what makes the
    // handle null.
    EXPECT_FALSE(Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 0, 6).IsValid());
    EXPECT_FALSE(Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 0, 25).IsValid());
    // Without render to texture even format 0, which other tests create successfully, gives no
    // surface, and neither does depth.
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_FALSE(Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 0, 0).IsValid());
    EXPECT_FALSE(Device().CreateRenderDepthSurface(0, 16, 16, 2).IsValid());
    // A depth-only colour surface keeps colour writes off.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[1] = true;
    RenderSurfaceHandle depthColor = Device().CreateRenderColorSurface(0, 16, 16, kTexDim2D, 0, 1);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 1);
    // Creating a surface does not make it active: the answer is still that of the screen. It
    // changes once the depth-only surface is bound below, and the active format then reads 1.
    EXPECT_TRUE(ActiveSurfaceTakesColorGLES20());
    ASSERT_TRUE(Device().SetRenderTargets(depthColor, depth, 0, 0));
    EXPECT_FALSE(ActiveSurfaceTakesColorGLES20());
    EXPECT_EQ(1, GetActiveSurfaceFormatGLES20());
    Device().DestroyRenderSurface(depthColor);
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(5, BackBufferFormatFromBits(4, 4, 4, 4));
    EXPECT_EQ(6, BackBufferFormatFromBits(5, 5, 5, 1));
    EXPECT_EQ(4, BackBufferFormatFromBits(5, 6, 5, 0));
    EXPECT_EQ(0, BackBufferFormatFromBits(8, 8, 8, 8));
}
TEST_F(TexturesGLES20Test, RenderTexturesDrawGrabAndLeaveThroughTheDevice)
{
    // CreateByClassID can make a RenderTexture once its class is registered. The list runs from
    // the root class down to it, so a class follows the ones it derives from.
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_NamedObject, &RegisterClass_NamedObject},
                         {CLASS_Texture, &RegisterClass_Texture},
                         {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                        ClassStage::kInitialized);
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
    target->SetWidth(16);
    target->SetHeight(16);
    // The object has been given just a size; activating it is what makes its surfaces and binds
    // them on the device.
    ASSERT_TRUE(RenderTexture::SetActive(target));
    EXPECT_EQ(target, RenderTexture::GetActive());
    int viewport[4];
    Device().GetViewport(viewport);
    // The test sets no viewport itself, so a width of 16 shows that activating the texture fitted
    // the viewport to it.
    EXPECT_EQ(16, viewport[2]);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Device().Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
    // The pixel at (15, 15) is the far corner of the 16 x 16 target. It is read from the bound
    // framebuffer, before the screen becomes the target again.
    EXPECT_EQ((Pixel{0, 0, 255, 255}), GLTest::ReadPixel(15, 15));

    // Back on the screen, a grab copies its corner into the texture's origin.
    RenderTexture::SetActive(nullptr);
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearColor, green, 1.0f, 0);
    // Starting at -2 with width 6, the grab covers columns -2 to 3 and keeps 0 to 3 after
    // clamping. Texel 3, at bytes 12 to 15, must therefore be green, and texel 4, at bytes 16 to
    // 19, must still have the earlier blue.
    target->GrabPixels(-2, 0, 6, 4);
    const std::vector<uint8_t> texels = ReadTexture(target->GetTextureID(), 16, 16);
    EXPECT_EQ(std::vector<uint8_t>({0, 255, 0, 255}), std::vector<uint8_t>(texels.begin() + 12, texels.begin() + 16));
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 255, 255}), std::vector<uint8_t>(texels.begin() + 16, texels.begin() + 20))
        << "the grab is 4 pixels wide after clamping";

    // Destroying it while it is the target reports both sides and leaves the screen as the target.
    ASSERT_TRUE(RenderTexture::SetActive(target));
    LogCapture capture;
    // Two layers report this: the RenderTexture object notices that it is the active one, and the
    // device then finds its surface bound. Both records of the active target must end up empty.
    DestroySingleObject(target);
    EXPECT_TRUE(capture.HasMessage("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_TRUE(capture.HasMessage("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(Device().GetActiveRenderColorSurface().IsValid());
}
TEST_F(TexturesGLES20Test, DiscardedContentsAreDiscardedAndClearedOnTiledFamilies)
{
    // Setting the capability flag below does not give the driver the function, so the test needs
    // the real extension to be there.
    if (!HasExtension("GL_EXT_discard_framebuffer"))
        GTEST_SKIP() << "no framebuffer discard on this driver";
    gGraphicsCaps.hasDiscardFramebuffer = true;
    gGraphicsCaps.isPowerVRAdrenoOrMali = true;
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 2);
    // Marking comes before binding because the marks are acted on when the surfaces become the
    // target.
    Device().MarkSurfaceForDiscard(color);
    Device().MarkSurfaceForDiscard(depth);
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    const std::vector<GLCall> discards = GLCallLayer::GetRecordedCalls("glDiscardFramebufferEXT");
    ASSERT_EQ(1u, discards.size());
    // Argument 1 is the number of attachments. Two surfaces give three, as the depth surface
    // carries stencil too. The discard and the clear each arrive as one call and not one per
    // surface.
    EXPECT_EQ(3, discards[0].args[1].i) << "colour, depth and stencil";
    const std::vector<GLCall> clears = GLCallLayer::GetRecordedCalls("glClear");
    ASSERT_EQ(1u, clears.size());
    EXPECT_EQ(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, clears[0].args[0].i);

    // The flags are spent: binding the targets again discards nothing.
    ASSERT_TRUE(Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1));
    GLCallLayer::Reset();
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(0u, GLCallLayer::Count("glDiscardFramebufferEXT"));
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}
} // namespace
