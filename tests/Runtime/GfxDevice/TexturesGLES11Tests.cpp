/*
 * Checks texture uploads and render targets of the ES 1.1 device by running them on a live context
 * and reading the pixels back through gGLES. One device serves the whole process, so the fixture
 * resets what a previous test may have left: it installs a fixed capability record, makes the
 * device the current one and invalidates its state. Uploads are judged by recorded glTexImage2D
 * calls or by ReadTexture, render targets by framebuffer bindings, call counts and cleared
 * colours. TearDown returns to the screen before textures are deleted and restores the
 * capabilities last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/Graphics/Image.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
// The process's ES 1.1 device, made over the fixture's context on first use.
GfxDeviceGLES& ProcessDevice()
{
    // Kept for the life of the process and reused by later tests, so its internal state carries
    // over from one test to the next.
    static GfxDeviceGLES* s_Device = nullptr;
    if (s_Device == nullptr)
    {
        LogCapture quiet;
        s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES());
    }
    return *s_Device;
}

std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
{
    // The framebuffer binding is saved and put back because the device does not know about this
    // detour; it would otherwise go on drawing into a framebuffer deleted below.
    GLint previous = 0;
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    GLuint framebuffer = 0;
    gGLES.glGenFramebuffersOES(1, &framebuffer);
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    static_cast<GLuint>(texture), 0);
    // The 0x5A fill makes a read that wrote nothing stand out, which matters to the test that
    // expects zeros.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x5A);
    gGLES.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
    gGLES.glDeleteFramebuffersOES(1, &framebuffer);
    return pixels;
}

// Clears whatever framebuffer is bound, going around the device. The viewport does not limit
// glClear, so the whole target takes the colour.
void ClearTo(float r, float g, float b, float a)
{
    gGLES.glClearColor(r, g, b, a);
    gGLES.glClear(GL_COLOR_BUFFER_BIT);
}

class TexturesGLES11Test : public GLES11Test
{
protected:
    void SetUp() override
    {
        GLES11Test::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it touches a device without a context.
        if (HasFatalFailure())
            return;
        // Made before the overrides below: making it fills the capability record.
        Device();
        // Saved after the device exists, so that TearDown restores the values filled in by its
        // creation. A copy taken earlier would wipe them for later tests, as the device is not
        // made again.
        m_SavedCaps = gGraphicsCaps;
        // What the ES 1.1 setup reports on this context.
        gGraphicsCaps.hasRenderToTexture = true;
        // IDs 1 to 4 are on, 7 is added below, and the rest are off whatever the driver offers.
        // The BGRA and DXT uploads in this file rely on that to take their fallback paths.
        for (int id = 0; id < kTextureFormatCount; ++id)
            gGraphicsCaps.supportsTextureFormat[id] = id >= 1 && id <= 4;
        gGraphicsCaps.supportsTextureFormat[7] = true;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.maxTextureSize = 1024;
        gGraphicsCaps.gles11HasDepth24 = true;
        SetGraphicsDevice(&Device());
        // The shared device may remember state that raw gGLES calls of an earlier test have
        // changed since, so its memory is dropped. The call counts are cleared after this, leaving
        // the setup's own calls out of them.
        Device().InvalidateState();
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        // The screen becomes the target first, so no texture is deleted while it is attached to
        // the active framebuffer, even when a test stopped halfway at an assertion.
        Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1);
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        GLES11Test::TearDown();
    }
    TextureID NewTexture()
    {
        m_Textures.push_back(Device().CreateTextureID());
        return m_Textures.back();
    }

    static GfxDeviceGLES& Device() { return ProcessDevice(); }
    GraphicsCaps m_SavedCaps;
    std::vector<TextureID> m_Textures;
};

// The four levels are 8, 4, 2 and 1 wide. With a maximum of 4 the first is too wide, and the last
// would be GL level 3 while log2(4) is 2, so two calls remain. The level numbers stay those of the
// source chain, unlike on ES 2.0, where the levels move down.
TEST_F(TexturesGLES11Test, OversizedLevelsAreSkippedWithoutRenumbering)
{
    gGraphicsCaps.maxTextureSize = 4;
    const std::vector<uint8_t> data(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32), 0x80);
    GLCallLayer::SetRecording(true);
    Device().UploadTexture2D(NewTexture(), kTexDim2D, data.data(), static_cast<int>(data.size()), 8, 8,
                             kTexFormatRGBA32, 4, 1, 0, 0, 0);
    std::vector<std::vector<int64_t>> levels;
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexImage2D"))
        levels.push_back({call.args[1].i, call.args[3].i});
    // Level 0 is too large and keeps its number; GL level 3 is past log2 of the maximum.
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{1, 4}, {2, 2}}), levels);
}

TEST_F(TexturesGLES11Test, UploadsConvertDecodeOrZeroFill)
{
    // BGRA without its format converts; DXT, which nothing decodes here, uploads zeros.
    const TextureID bgra = NewTexture();
    const std::vector<uint8_t> pixel = {10, 20, 30, 40};
    Device().UploadTexture2D(bgra, kTexDim2D, pixel.data(), 4, 1, 1, kTexFormatBGRA32, 1, 1, 0, 0, 0);
    // Bytes 0 and 2 trade places while green and alpha stay: 10, 20, 30, 40 becomes 30, 20, 10,
    // 40.
    EXPECT_EQ(std::vector<uint8_t>({30, 20, 10, 40}), ReadTexture(bgra, 1, 1));

    const TextureID dxt = NewTexture();
    // One DXT1 block of 8 bytes covers 4 x 4 pixels. Its bytes are not zero, so the zeros read
    // back cannot be the source copied through.
    const std::vector<uint8_t> block(8, 0xC3);
    LogCapture capture;
    Device().UploadTexture2D(dxt, kTexDim2D, block.data(), 8, 4, 4, kTexFormatDXT1, 1, 1, 0, 0, 0);
    EXPECT_NE(std::string::npos,
              capture.Console().find("WARNING: DXT texture format is not supported, decompressing texture\n"));
    EXPECT_EQ(std::vector<uint8_t>(64, 0), ReadTexture(dxt, 4, 4));

    // Bounded by the data as on ES 2.0.
    Device().UploadTexture2D(NewTexture(), kTexDim2D, block.data(), 8, 4, 4, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    EXPECT_TRUE(capture.HasMessage("Texture upload stopped at mip level 0"));
}

TEST_F(TexturesGLES11Test, RenderTargetsBindClearReadBackAndGrab)
{
    const TextureID texture = NewTexture();
    const TextureID depthTexture = NewTexture();
    GLCallLayer::SetRecording(true);
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(texture, 16, 16, kTexDim2D, 0, 0);
    // A sampled depth surface gets a renderbuffer: this device has no depth textures.
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(depthTexture, 16, 16, 2);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    EXPECT_EQ(0, depth.object->textureID);
    EXPECT_NE(0u, depth.object->renderbuffer);
    const std::vector<GLCall> storage = GLCallLayer::GetRecordedCalls("glRenderbufferStorageOES");
    // The colour surface draws into its texture, so the depth surface is the one that allocates
    // renderbuffer storage. Argument 1 is the internal format; 24 bits are expected because the
    // fixture turns gles11HasDepth24 on.
    ASSERT_EQ(1u, storage.size());
    EXPECT_EQ(GL_DEPTH_COMPONENT24_OES, storage[0].args[1].i);
    GLCallLayer::SetRecording(false);

    GLint screen = -1;
    // The screen's framebuffer is asked for instead of taken to be 0, since on some platforms the
    // window surface is itself a framebuffer object.
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &screen);
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES), gGLES.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
    gGLES.glViewport(0, 0, 16, 16);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    ImageReference image(16, 16, 64, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    // The last four bytes are the pixel farthest from the origin, so a readback that stopped early
    // would leave zeros here.
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 255, 255}), std::vector<uint8_t>(pixels.end() - 4, pixels.end()));

    GLCallLayer::Reset();
    EXPECT_FALSE(Device().SetRenderTargets(color, depth, 0, 0));
    EXPECT_EQ(0u, GLCallLayer::TotalCount());

    // Back to the screen: clear it red and grab a corner into the texture.
    ASSERT_TRUE(Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1));
    GLint bound = -1;
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(screen, bound);
    gGLES.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // The grab covers 4 x 4 of the 16 x 16 texture. The first texel must turn red and the last
    // must keep its earlier blue, which shows both that the copy happened and that it stayed in
    // the corner.
    Device().GrabIntoRenderTexture(color, depth, 0, 0, 4, 4);
    const std::vector<uint8_t> grabbed = ReadTexture(texture, 16, 16);
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255}), std::vector<uint8_t>(grabbed.begin(), grabbed.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 255, 255}), std::vector<uint8_t>(grabbed.end() - 4, grabbed.end()));

    // Destroying the active surface reports it and returns to the screen.
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    LogCapture capture;
    Device().DestroyRenderSurface(color);
    EXPECT_TRUE(capture.HasMessage("RenderTexture warning: Destroying active render texture. Switching to main context."));
    gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(screen, bound);
    Device().DestroyRenderSurface(depth);
    // The first entry is the colour texture, whose surface is gone; taking it out keeps TearDown
    // from deleting it again. The depth texture stays in the list, because its surface held a
    // renderbuffer and not that texture.
    m_Textures.erase(m_Textures.begin());
}

TEST_F(TexturesGLES11Test, MipChainTargetsRebuildTheirMipsWhenLeftWithoutAWarning)
{
    LogCapture capture;
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(NewTexture(), 16, 16, kTexDim2D, 2, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 1);
    EXPECT_EQ(std::string::npos, capture.Console().find("mip-map chain"));
    // One generation comes from creating the surface, as the fixture cleared the counts. Binding
    // and leaving the target then adds exactly one more, giving the 2 checked below.
    EXPECT_EQ(1u, GLCallLayer::Count("glGenerateMipmapOES"));
    ASSERT_TRUE(Device().SetRenderTargets(color, depth, 0, 0));
    ASSERT_TRUE(Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1));
    EXPECT_EQ(2u, GLCallLayer::Count("glGenerateMipmapOES"));
    // A depth format gives the colour surface no storage on this device.
    gGraphicsCaps.supportsRenderTextureFormat[1] = true;
    RenderSurfaceHandle depthColor = Device().CreateRenderColorSurface(0, 16, 16, kTexDim2D, 0, 1);
    EXPECT_EQ(0u, depthColor.object->renderbuffer);
    // The new surface has not been bound, so the question is answered for the screen, which does
    // take colour.
    EXPECT_TRUE(ActiveSurfaceTakesColorGLES());
    Device().DestroyRenderSurface(depthColor);
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}
} // namespace
