#pragma once
// Shader assets made from text and drawn on the ES 2.0 device: identity transforms, the whole surface as
// viewport, the shader builder installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

class ShaderAssetGLTest : public GLES20DeviceTest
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

    void Clear(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1.0f};
        Device().Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        m_Shaders.push_back(shader);
        shader->SetScript(TextAsset::ScriptString(text.c_str(), STLAllocator<char>(kMemTextAsset)));
        return shader;
    }

    // Applies the first pass of the shader with its default properties and draws a quad over the whole
    // surface, its corners clockwise on the surface when asked (counter-clockwise otherwise). Answers the
    // pass's channels.
    const ChannelAssignments* DrawQuad(Shader& shader, bool clockwise)
    {
        // A material's sheet: the shader's defaults.
        Glazework::PropertySheet* sheet = shader.CreatePropertySheet();
        if (sheet == nullptr)
        {
            ADD_FAILURE() << "no property sheet";
            return nullptr;
        }
        // The device reads the sheet until the draw.
        const ChannelAssignments* channels = shader.ApplyPass(0, 0, sheet);
        GfxDeviceGLES20& device = Device();
        device.ImmediateBegin(kPrimitiveQuads);
        const float x[4] = {-1, 1, 1, -1};
        const float y[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i)
        {
            const int k = clockwise ? 3 - i : i;
            device.ImmediateVertex(x[k], y[k], 0.0f);
        }
        device.ImmediateEnd();
        device.SetShaders(nullptr, nullptr);
        sheet->Release();
        return channels;
    }

    std::vector<Shader*> m_Shaders;
};
