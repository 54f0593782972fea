/*
 * Draws an asset whose fragment stage has a syntax error and judges the result by pixels, recorded
 * GL calls and log messages. The recording spans the build and both draws, so the program name
 * seen during the build can be compared with the programs put to use later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetGLFixture.h"

// A shader asset whose GLSL program does not compile draws with the engine's fallback, the error shader,
// and its failed program never reaches glUseProgram.

namespace
{
using GLTest::Pixel;

class ShaderProgramFailureTest : public ShaderAssetGLTest
{
protected:
    void DrawFullScreen(Shader& shader)
    {
        // Clearing to grey first makes sure that magenta read afterwards comes from this draw and
        // not from the one before.
        Clear(0.2f, 0.2f, 0.2f);
        DrawQuad(shader, false);
    }
};

TEST_F(ShaderProgramFailureTest, AProgramThatDoesNotCompileFallsBackToTheErrorShader)
{
    LogCapture capture;
    GLCallLayer::SetRecording(true);
    // The missing semicolon after the colour is deliberate. The text asks for green, so a program
    // that ran after all could not be mistaken for the magenta fallback.
    Shader* shader = MakeShader(R"(Shader "Broken program" {
SubShader { Pass {
    Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) }
#endif
" } }
} }
})");
    EXPECT_FALSE(shader->IsSupported());
    // The failed program's GL name, from its attribute binding.
    const std::vector<GLCall> bindings = GLCallLayer::GetRecordedCalls("glBindAttribLocation");
    ASSERT_FALSE(bindings.empty());
    // The first argument of glBindAttribLocation is the program.
    const int64_t failed = bindings[0].args[0].i;
    for (int draw = 0; draw < 2; ++draw)
    {
        DrawFullScreen(*shader);
        EXPECT_EQ(GLTest::ReadPixel(32, 32), (Pixel{255, 0, 255, 255}));
    }
    GLCallLayer::SetRecording(false);
    for (const GLCall& use : GLCallLayer::GetRecordedCalls("glUseProgram"))
        EXPECT_NE(use.args[0].i, failed);
    // Exactly one message for the build and two draws: drawing again must not report the failure
    // again.
    EXPECT_EQ(capture.CountMessages("GLSL program failed to compile or link and is not used"), 1u)
        << capture.Console();
}
} // namespace
