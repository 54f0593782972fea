/*
 * Drives the ES 1.1 device on a live GL context and checks, through the call counts kept by
 * GLCallLayer, what reaches GL when a draw or upload is partly or wholly invalid. Each test sends
 * a table of cases to one shared device and compares GL calls, log output and frame statistics
 * with the table. The fixture brings the device to a known state first and resets the counts last,
 * so a test sees its own calls alone. The upload tests lower or raise the global maximum texture
 * size to steer which mip levels the device accepts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/Graphics/Image.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/DrawGuardCases.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// the driver compiled its fixed-function programs; the leak check stays on, only the tracking of
// __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    // The AddressSanitizer runtime calls this function at start-up, before main, so the option
    // holds for the whole process.
    return "intercept_tls_get_addr=0";
}
#endif

// The ES 1.1 device draws only whole quads, and refuses or trims texture uploads it can never take or
// whose data does not hold them before anything out of range reaches GL.

namespace
{
using DrawGuards::OnlyError;
using DrawGuards::QuadCase;
using DrawGuards::kQuadCases;

// Made on the first call and then kept for the whole process, so state cached by one test is still
// there in the next. The first call needs a current context, which is why SetUp calls it after the
// base fixture.
GfxDeviceGLES& Device()
{
    static GfxDeviceGLES* s_Device = nullptr;
    if (s_Device == nullptr)
    {
        LogCapture quiet;
        s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES());
    }
    return *s_Device;
}

class GfxDeviceGLESGuardsTest : public GLES11Test
{
protected:
    void SetUp() override
    {
        GLES11Test::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the device would be made without a usable context.
        if (HasFatalFailure())
            return;
        Device();
        // Saved after Device(), because making the device fills gGraphicsCaps. Saving earlier on
        // the first test would bring back the values from before creation.
        m_SavedCaps = gGraphicsCaps;
        SetGraphicsDevice(&Device());
        GfxDeviceGLES& device = Device();
        // The device skips state it believes GL already holds, so its record is dropped before the
        // known state is applied.
        device.InvalidateState();
        // With both matrices the identity, vertex positions are clip coordinates already: -1 to 1
        // spans the viewport.
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        GfxDepthState noDepth;
        noDepth.depthFunc = kFuncDisabled;
        device.SetDepthState(device.CreateDepthState(noDepth));
        GfxRasterState noCull;
        // Without culling the winding of a quad's corners cannot hide it from the pixel checks.
        noCull.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(noCull));
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        device.SetFFLighting(false, false, kColorMatDisabled);
        ClearBlack();
        // Comes last so that the calls made by the set-up above are not counted as the test's.
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        // The textures go while the base fixture's context is still up, hence before
        // GLES11Test::TearDown.
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        gGraphicsCaps = m_SavedCaps;
        SetGraphicsDevice(nullptr);
        GLES11Test::TearDown();
    }
    void ClearBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
    }
    TextureID NewTexture()
    {
        // The id is noted as soon as it exists, so TearDown deletes it even when the upload under
        // test is refused.
        m_Textures.push_back(Device().CreateTextureID());
        return m_Textures.back();
    }

    GraphicsCaps m_SavedCaps;
    std::vector<TextureID> m_Textures;
};

TEST_F(GfxDeviceGLESGuardsTest, ImmediateQuadListsDrawOnlyTheirWholeQuads)
{
    for (const QuadCase& c : kQuadCases)
    {
        SCOPED_TRACE(c.vertices);
        ClearBlack();
        Device().ResetFrameStats();
        GLCallLayer::Reset();
        // Recording covers the vertices as well as the end, since immediate mode may send a full
        // batch before ImmediateEnd. A quad takes four vertices, so six would mean one quad drawn
        // and two vertices dropped.
        GLCallLayer::SetRecording(true);
        Device().ImmediateBegin(kPrimitiveQuads);
        Device().ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
        for (int i = 0; i < c.vertices; ++i)
            Device().ImmediateVertex(DrawGuards::kQuadCorners[i][0], DrawGuards::kQuadCorners[i][1], 0.0f);
        Device().ImmediateEnd();
        GLCallLayer::SetRecording(false);
        DrawGuards::ExpectWholeQuadsDrawn(Device(), c);
    }
}

TEST_F(GfxDeviceGLESGuardsTest, QuadChunksOfTheDynamicBufferDrawOnlyTheirWholeQuads)
{
    // The shared check clears the target through this callback, because ClearBlack belongs to the
    // fixture.
    DrawGuards::CheckQuadChunks(Device(), [this] { ClearBlack(); });
}

TEST_F(GfxDeviceGLESGuardsTest, TextureUploadsAreRefusedOrTrimmedBeforeGL)
{
    // 1 << 20 is 1048576, the size quoted in the expected messages.
    const std::vector<uint8_t> data(1 << 20, 0x42);
    const int size = static_cast<int>(data.size());
    struct Case
    {
        const char* what;
        int maxTextureSize;
        int width, height, format, mipCount, dataSize;
        uint64_t levelsSent;
        std::string error;
    };
    // The byte counts pass the int range on purpose. 32768 x 20000 x 4 is 2621440000, and level 1
    // is 16384 x 10000 x 4 = 655360000. With a maximum of 16384, level 0 is passed over but still
    // moves the offset, so the error names level 1; with 65536 level 0 itself fails. DXT1 takes
    // half a byte per pixel: 65536 x 65536 / 2 = 2147483648, one more than INT_MAX.
    const Case cases[] = {
        {"past 2 GB, level 0 larger than the device takes", 16384, 32768, 20000, kTexFormatRGBA32, 2, size, 0,
         "Texture upload stopped at mip level 1: it needs 655360000 bytes from offset 2621440000 but the texture "
         "data has 1048576"},
        {"past 2 GB, level 0 within the maximum", 65536, 32768, 20000, kTexFormatRGBA32, 2, size, 0,
         "Texture upload stopped at mip level 0: it needs 2621440000 bytes from offset 0 but the texture data has "
         "1048576"},
        {"compressed past 2 GB", 32768, 65536, 65536, kTexFormatDXT1, 2, size, 0,
         "Texture upload stopped at mip level 1: it needs 536870912 bytes from offset 2147483648 but the texture "
         "data has 1048576"},
        {"1 x 1 with 30 levels", 16384, 1, 1, kTexFormatRGBA32, 30, size, 1,
         "Texture upload stopped at mip level 1: the mip chain of a 1 x 1 texture ends at level 0"},
        {"width 0", 16384, 0, 4, kTexFormatRGBA32, 1, size, 0,
         "Texture upload of 0 x 4 pixels with 1 mip levels: nothing to upload"},
        {"data one byte short", 16384, 4, 4, kTexFormatRGBA32, 1, 63, 0,
         "Texture upload stopped at mip level 0: it needs 64 bytes from offset 0 but the texture data has 63"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.maxTextureSize = c.maxTextureSize;
        GLCallLayer::Reset();
        LogCapture capture;
        Device().UploadTexture2D(NewTexture(), kTexDim2D, data.data(), c.dataSize, c.width, c.height, c.format,
                                 c.mipCount, 1, 0, 0, 0);
        EXPECT_EQ(GLCallLayer::Count("glTexImage2D"), c.levelsSent);
        EXPECT_EQ(GLCallLayer::Count("glCompressedTexImage2D"), 0u);
        // A refused upload must not have bound the texture or changed the unpack state either, so
        // the data check has to precede those calls.
        if (c.levelsSent == 0)
        {
            EXPECT_EQ(GLCallLayer::Count("glBindTexture") + GLCallLayer::Count("glPixelStorei"), 0u)
                << GLCallLayer::DescribeCounts();
        }
        EXPECT_EQ(OnlyError(capture), c.error);
    }
}

TEST_F(GfxDeviceGLESGuardsTest, SubImagesOutsideTheTextureAreRefused)
{
    // Level 0 is larger than the device takes: ES 1.1 keeps the numbers, so the texture has no level 0.
    gGraphicsCaps.maxTextureSize = 4;
    const TextureID texture = NewTexture();
    // An 8 x 8 chain has four levels, 8, 4, 2 and 1 pixels wide. With the maximum at 4, levels 1
    // to 3 remain.
    const std::vector<uint8_t> chain(static_cast<size_t>(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32)), 0);
    Device().UploadTexture2D(texture, kTexDim2D, chain.data(), static_cast<int>(chain.size()), 8, 8,
                             kTexFormatRGBA32, 4, 1, 0, 0, 0);
    // 64 bytes hold the largest rectangle below, 3 x 3 x 4 = 36, so no case fails for lack of
    // data.
    const std::vector<uint8_t> pixels(64, 0x7F);
    struct Case
    {
        const char* what;
        int level, x, y, width, height;
        std::string error;
    };
    // The accepted case touches the edge exactly: 1 + 3 = 4. At level 2, 1 + 2 = 3 exceeds 2.
    // INT_MAX + 2 does not fit an int, so a bounds check that adds in int could wrap to a negative
    // sum and let it through.
    const Case cases[] = {
        {"inside level 1", 1, 1, 1, 3, 3, ""},
        {"the level kept out", 0, 0, 0, 1, 1, "Texture sub-image upload to mip level 0: the texture has no such level"},
        {"past the top of level 2", 2, 0, 1, 2, 2,
         "Texture sub-image upload of 2 x 2 pixels at (0, 1) lies outside mip level 2 (2 x 2)"},
        {"y near INT_MAX", 1, 0, INT_MAX, 1, 2,
         "Texture sub-image upload of 1 x 2 pixels at (0, 2147483647) lies outside mip level 1 (4 x 4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GLCallLayer::Reset();
        LogCapture capture;
        Device().UploadTextureSubData2D(texture, pixels.data(), static_cast<int>(pixels.size()), c.level, c.x, c.y,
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
}
} // namespace
