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

// A shader asset whose GLSL program does not compile draws with the engine's fallback, the error shader,
// and its failed program never reaches glUseProgram.

namespace
{
using GLTest::Pixel;

class ShaderProgramFailureTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader}});
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        BuildBuiltinParamTables();
        GfxDeviceGLES20& device = Device();
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetWorldMatrix(Matrix4x4f::identity());
        device.SetBuiltinParamIndices(1, nullptr);
    }
    void TearDown() override
    {
        GfxDeviceGLES20& device = Device();
        device.SetShaders(nullptr, nullptr);
        device.FinishRendering();
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        m_Shaders.clear();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        GLES20DeviceTest::TearDown();
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        m_Shaders.push_back(shader);
        shader->SetScript(TextAsset::ScriptString(text.c_str(), STLAllocator<char>(kMemTextAsset)));
        return shader;
    }

    void DrawFullScreen(Shader& shader)
    {
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        GfxDeviceGLES20& device = Device();
        device.Clear(kGfxClearColor | kGfxClearDepth, grey, 1.0f, 0);
        Glazework::PropertySheet* sheet = shader.CreatePropertySheet();
        ASSERT_NE(sheet, nullptr);
        shader.ApplyPass(0, 0, sheet);
        device.ImmediateBegin(kPrimitiveQuads);
        const float x[4] = {-1, 1, 1, -1};
        const float y[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i)
            device.ImmediateVertex(x[i], y[i], 0.0f);
        device.ImmediateEnd();
        device.SetShaders(nullptr, nullptr);
        sheet->Release();
    }

    std::vector<Shader*> m_Shaders;
};

TEST_F(ShaderProgramFailureTest, AProgramThatDoesNotCompileFallsBackToTheErrorShader)
{
    LogCapture capture;
    GLCallLayer::SetRecording(true);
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
    const int64_t failed = bindings[0].args[0].i;
    for (int draw = 0; draw < 2; ++draw)
    {
        DrawFullScreen(*shader);
        EXPECT_EQ(GLTest::ReadPixel(32, 32), (Pixel{255, 0, 255, 255}));
    }
    GLCallLayer::SetRecording(false);
    for (const GLCall& use : GLCallLayer::GetRecordedCalls("glUseProgram"))
        EXPECT_NE(use.args[0].i, failed);
    EXPECT_EQ(capture.CountMessages("GLSL program failed to compile or link and is not used"), 1u)
        << capture.Console();
}
} // namespace
