#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetGLFixture.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;

bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// Shader assets drawn on the ES 2.0 device: identity transforms, the whole surface as viewport.
class ShaderDrawTest : public ShaderAssetGLTest
{
protected:
    void SetUp() override
    {
        ShaderAssetGLTest::SetUp();
        if (HasFatalFailure())
            return;
        Clear(0.2f, 0.2f, 0.2f);
    }

    void DrawFullScreen(Shader& shader, bool clockwise) { EXPECT_NE(DrawQuad(shader, clockwise), nullptr); }
};

TEST_F(ShaderDrawTest, TheErrorShaderDrawsOpaqueMagentaOnBothWindings)
{
    Shader* broken = MakeShader("Shader \"Broken\" { SubShader { Pass { Cull Back } }");
    ASSERT_FALSE(broken->IsSupported());
    for (bool clockwise : {false, true})
    {
        Clear(0.2f, 0.2f, 0.2f);
        DrawFullScreen(*broken, clockwise);
        EXPECT_EQ(GLTest::ReadPixel(32, 32), (Pixel{255, 0, 255, 255})) << clockwise;
        EXPECT_EQ(GLTest::ReadPixel(1, 62), (Pixel{255, 0, 255, 255})) << clockwise;
    }

    // A shader of its own that culls back faces. The device sends GL_CW as the front winding while the
    // object's and the player's back-face flags agree, so the quad clockwise on the surface is the front
    // face and draws; the player's flag (set where a flipped projection reverses the winding on screen, as
    // for render textures) swaps them.
    Shader* culling = MakeShader(
        "Shader \"Culling\" { SubShader { Pass { Cull Back SetTexture [_Dummy] { constantColor (1,1,1,1) combine "
        "constant } } } }");
    ASSERT_TRUE(culling->IsSupported());
    const Pixel white{255, 255, 255, 255};
    const struct
    {
        bool userBackface;
        bool clockwise;
        bool draws;
    } cases[] = {
        {false, true, true},
        {false, false, false},
        {true, true, false},
        {true, false, true},
    };
    for (const auto& c : cases)
    {
        Device().SetUserBackfaceMode(c.userBackface);
        Clear(0.2f, 0.2f, 0.2f);
        DrawFullScreen(*culling, c.clockwise);
        const Pixel pixel = GLTest::ReadPixel(32, 32);
        if (c.draws)
            EXPECT_EQ(pixel, white) << c.userBackface << c.clockwise;
        else
            EXPECT_TRUE(Near(pixel, Pixel{51, 51, 51, 255}, 1))
                << Describe(pixel) << " " << c.userBackface << c.clockwise;
    }
    Device().SetUserBackfaceMode(false);
}

TEST_F(ShaderDrawTest, AGlesProgramFromTextDrawsItsPropertyColour)
{
    Shader* shader = MakeShader(R"(Shader "Tinted" {
Properties { _Tint ("Tint", Color) = (0.2, 0.4, 0.6, 1) }
SubShader { Pass {
    Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles " { "!!GLES
uniform lowp vec4 _Tint;
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = _Tint; }
#endif
" } }
} }
})");
    ASSERT_TRUE(shader->IsSupported());
    DrawFullScreen(*shader, false);
    const Pixel pixel = GLTest::ReadPixel(20, 40);
    EXPECT_TRUE(Near(pixel, Pixel{51, 102, 153, 255}, 1)) << Describe(pixel);
}

TEST_F(ShaderDrawTest, AFixedFunctionShaderFromTextBlendsItsConstantOverTheTarget)
{
    Shader* shader = MakeShader(R"(Shader "Added" {
Properties { _Add ("Add", Color) = (0.5, 0.25, 0, 0.5) }
SubShader { Pass {
    Cull Off ZTest Always ZWrite Off
    Blend One One
    SetTexture [_Dummy] { constantColor [_Add] combine constant }
} }
})");
    ASSERT_TRUE(shader->IsSupported());
    DrawFullScreen(*shader, false);
    // (0.2, 0.2, 0.2, 1) + (0.5, 0.25, 0, 0.5), clamped.
    const Pixel pixel = GLTest::ReadPixel(40, 20);
    EXPECT_TRUE(Near(pixel, Pixel{179, 115, 51, 255}, 1)) << Describe(pixel);
}
} // namespace
