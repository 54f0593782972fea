/*
 * Draws small quads through the ES 2.0 device and checks the result in three ways: pixels read
 * back, the fixed-function key of the last draw, and the GL calls recorded by the call layer. The
 * fixture puts the shared device into a plain opaque state with identity transforms, so vertex
 * positions are clip coordinates, and zeroes the counts last. The tests change one thing at a time
 * from there: the vertex count, the alpha test or the program. TearDown unbinds the shaders and
 * restores the capability record, since both outlive a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/DrawGuardCases.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

// Draws of the ES 2.0 device that must do what they were asked: whole quads only, the alpha test the
// pass set, and never a program that did not build.

namespace
{
using DrawGuards::kBlack;
using DrawGuards::kGreen;
using GLTest::Pixel;
using GLTest::ReadPixel;

const char* const kProgramRefused = "GLSL program failed to compile or link and is not used";

class GLES20DrawGuardsTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Taken after the base SetUp, because making the device fills this record. A test below
        // changes a flag in it, and TearDown puts the copy back.
        m_SavedCaps = gGraphicsCaps;
        BuildBuiltinParamTables();
        GfxDeviceGLES20& device = Device();
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        GfxDepthState depth;
        // With the depth test passing everything and culling off, neither old depth values nor the
        // winding can hide a quad.
        depth.depthFunc = kFuncAlways;
        depth.depthWrite = 0;
        device.SetDepthState(device.CreateDepthState(depth));
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetFFLighting(false, false, kColorMatDisabled);
        device.DisableFog();
        device.SetFixedFunctionUnitCount(0);
        device.SetBuiltinParamIndices(1, nullptr);
        // The clear comes before both resets, so it does not show in the statistics or the call
        // counts.
        ClearBlack();
        device.ResetFrameStats();
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        // The device lets go of the program before m_Sub, which owns it, is destroyed.
        Device().SetShaders(nullptr, nullptr);
        m_Sub.reset();
        gGraphicsCaps = m_SavedCaps;
        Device().FinishRendering();
        GLES20DeviceTest::TearDown();
    }

    void ClearBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
    }

    // The left half of the surface as one immediate quad, then the first extra vertices of the right half.
    void QuadList(int vertices, float alpha = 1.0f)
    {
        GfxDeviceGLES20& device = Device();
        device.ImmediateBegin(kPrimitiveQuads);
        // The colour is set before the vertices because each vertex takes the colour that is
        // current when it arrives.
        device.ImmediateColor(0.0f, 1.0f, 0.0f, alpha);
        for (int i = 0; i < vertices; ++i)
            device.ImmediateVertex(DrawGuards::kQuadCorners[i][0], DrawGuards::kQuadCorners[i][1], 0.0f);
        device.ImmediateEnd();
    }

    // The returned program belongs to m_Sub and lasts until the next Create or TearDown. A caller
    // that has given it to the device must unbind it before calling Create again.
    GlslGpuProgramGLES20* Create(const std::string& text)
    {
        m_Sub.reset(new SubProgram());
        m_Sub->Create(text, nullptr, &m_Errors);
        return static_cast<GlslGpuProgramGLES20*>(m_Sub->GetGpuProgram());
    }

    GraphicsCaps m_SavedCaps;
    std::unique_ptr<SubProgram> m_Sub;
    ShaderErrors m_Errors;
};

TEST_F(GLES20DrawGuardsTest, ImmediateQuadListsDrawOnlyTheirWholeQuads)
{
    for (const DrawGuards::QuadCase& c : DrawGuards::kQuadCases)
    {
        SCOPED_TRACE(c.vertices);
        ClearBlack();
        Device().ResetFrameStats();
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        // With 8 vertices both quads are whole and the right half turns green. With 7, say, one
        // quad is whole and the three spare vertices must leave the right half black.
        QuadList(c.vertices);
        GLCallLayer::SetRecording(false);
        DrawGuards::ExpectWholeQuadsDrawn(Device(), c);
        // The lower right corner is in the partial quad's first triangle (its vertices 1, 2 and 0).
        EXPECT_EQ(ReadPixel(36, 60), c.vertices == 8 ? kGreen : kBlack);
    }
}

TEST_F(GLES20DrawGuardsTest, QuadChunksOfTheDynamicBufferDrawOnlyTheirWholeQuads)
{
    // The clear is handed over as a callback because ClearBlack belongs to this fixture, not to
    // the shared check.
    DrawGuards::CheckQuadChunks(Device(), [this] { ClearBlack(); });
}

TEST_F(GLES20DrawGuardsTest, TheKeyTakesTheAlphaTestSetBlendStateLeft)
{
    GfxDeviceGLES20& device = Device();
    GfxBlendState greater;
    greater.alphaTest = kFuncGreater;
    const DeviceBlendState* tested = device.CreateBlendState(greater);

    // A tile renderer skips "greater than almost nothing".
    gGraphicsCaps.isPowerVROrAdreno = true;
    device.SetBlendState(tested, 0.005f);
    // Prepares the state as a draw would, so the key can be read without drawing. The references
    // 0.005 and 0.02 lie on either side of the limit below which the test is dropped.
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(device.GetLastFixedFunctionState().alphaTest, 0);
    device.SetBlendState(tested, 0.02f);
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(device.GetLastFixedFunctionState().alphaTest, kFuncGreater);
    gGraphicsCaps.isPowerVROrAdreno = false;

    // A colour clear under a colour mask of 14 forgets the blend object; its alpha test stays.
    greater.renderTargetWriteMask = 14;
    device.SetBlendState(device.CreateBlendState(greater), 0.5f);
    GLCallLayer::Reset();
    ClearBlack();
    // The clear has to open the masked channel, which takes exactly one mask call.
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glColorMask), 1u);
    QuadList(4, 0.25f);
    EXPECT_EQ(device.GetLastFixedFunctionState().alphaTest, kFuncGreater);
    // Alpha 0.25 does not pass "greater than 0.5".
    EXPECT_EQ(ReadPixel(16, 32), kBlack);
    QuadList(4, 0.75f);
    // 0.75 * 255 is 191.25, stored as 191. The clear left alpha at 255, so this also shows that
    // the draw wrote the alpha channel.
    EXPECT_EQ(ReadPixel(16, 32), (Pixel{0, 255, 0, 191}));
}

TEST_F(GLES20DrawGuardsTest, AProgramThatDidNotBuildIsNeverMadeCurrent)
{
    const std::string vertex = "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The first fragment shader lacks the semicolon after vec4(1.0) and fails to compile. The
    // second compiles, but reads a varying that the vertex shader does not declare, so the failure
    // comes at the link.
    const Case cases[] = {
        {"fragment compile", "!!GLES\n#ifdef VERTEX\n" + vertex +
                                 "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0) }\n#endif\n"},
        {"link", "!!GLES\n#ifdef VERTEX\n" + vertex +
                     "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 missing;\nvoid main() { gl_FragColor = missing; "
                     "}\n#endif\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        GlslGpuProgramGLES20* program = Create(c.text);
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->IsSupported());
        // The program's GL name is the first argument of its attribute bindings.
        const std::vector<GLCall> bindings = GLCallLayer::GetRecordedCalls("glBindAttribLocation");
        ASSERT_FALSE(bindings.empty());
        // Kept from the recorded call because the program itself reports 0 after the failure, and
        // the GL object is already deleted.
        const int64_t failed = bindings[0].args[0].i;
        EXPECT_EQ(program->GetGLProgram(0), 0u);
        EXPECT_FALSE(gGL.glIsProgram(static_cast<GLuint>(failed)));

        GpuProgram* programs[kShaderTypeCount] = {nullptr, program, nullptr};
        Device().SetShaders(programs, nullptr);
        EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
        EXPECT_EQ(program->Apply(nullptr), 0);
        // The draws go on with the fixed-function state.
        for (int draw = 0; draw < 2; ++draw)
        {
            ClearBlack();
            // Eight vertices fill both halves, so one pixel is checked in each: x = 16 on the left
            // and x = 48 on the right.
            QuadList(8);
            EXPECT_EQ(ReadPixel(16, 32), kGreen);
            EXPECT_EQ(ReadPixel(48, 32), kGreen);
        }
        GLCallLayer::SetRecording(false);
        for (const GLCall& use : GLCallLayer::GetRecordedCalls("glUseProgram"))
            EXPECT_NE(use.args[0].i, failed);
        // One message per case, although the program was applied once and two draws followed. The
        // capture is made inside the loop, so the cases do not add up.
        EXPECT_EQ(capture.CountMessages(kProgramRefused), 1u) << capture.Console();
        Device().SetShaders(nullptr, nullptr);
    }
}
} // namespace
