#pragma once
// The render-loop suites' set-up: the camera classes of CameraFixture plus shaders and materials, the
// shader builder and a headless ES 2.0-like device (so shader texts build and passes apply, nothing is
// drawn), a script mapper, and test renderers and materials made by the test and freed after it.

#include <memory>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/Camera/RenderLoops/TestRenderers.h"

class RenderLoopFixture : public CameraFixture
{
protected:
    RenderLoopFixture()
        : CameraFixture({{CLASS_TextAsset, &RegisterClass_TextAsset},
                         {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                         {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                         {CLASS_Material, &RegisterClass_Material}})
    {
    }

    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        CameraFixture::SetUp();
        m_Device.reset(new FakeShaderDevice());
        m_Mapper = MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
    }

    void TearDown() override
    {
        m_Renderers.clear();
        for (InstanceID id : m_Assets)
            if (Object* object = Object::FindLoadedObjectByID(id))
                DestroySingleObject(object);
        m_Assets.clear();
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        CameraFixture::TearDown();
        if (GetLightManagerPtr() != nullptr)
            DestroyLightManager();
        // The shaders' passes give their combiners back to the device that made them.
        Shader::CleanupClass();
        m_Device.reset();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    Shader* MakeShaderFromText(const std::string& text)
    {
        Shader* shader = Make<Shader>(CLASS_Shader);
        m_Assets.push_back(shader->GetInstanceID());
        shader->SetScript(TextAsset::ScriptString(text.c_str(), STLAllocator<char>(kMemTextAsset)));
        return shader;
    }

    // A material of the shader drawn in the queue given (its custom queue), or in the shader's with -1.
    Halvo::Material* MakeMaterial(Shader* shader, int queue = -1, const char* name = "material")
    {
        Halvo::Material* material = Make<Halvo::Material>(CLASS_Material);
        m_Assets.push_back(material->GetInstanceID());
        material->SetName(name);
        material->SetShader(shader);
        if (queue != -1)
            material->SetCustomRenderQueue(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(queue)));
        return material;
    }

    rendertest::TestRenderer& MakeRenderer(const char* name, const Vector3f& position,
                                           const std::vector<Halvo::Material*>& materials)
    {
        m_Renderers.emplace_back(new rendertest::TestRenderer(name, position, &m_Calls));
        m_Renderers.back()->SetMaterials(materials);
        return *m_Renderers.back();
    }

    // The visible list of the renderers made so far, in their order.
    VisibleRendererList VisibleList()
    {
        VisibleRendererList list;
        for (std::unique_ptr<rendertest::TestRenderer>& renderer : m_Renderers)
            list.push_back(renderer->MakeVisibleRecord());
        return list;
    }

    std::unique_ptr<FakeShaderDevice> m_Device;
    ScriptMapper* m_Mapper = nullptr;
    // By id: a test may destroy one itself.
    std::vector<InstanceID> m_Assets;
    std::vector<std::unique_ptr<rendertest::TestRenderer>> m_Renderers;
    std::vector<rendertest::RenderCall> m_Calls;
};
