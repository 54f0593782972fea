// The case host for the game's shared parts: materials from shader text, text assets under resource
// paths, GUI textures, and the physics world with colliders and character controllers, so sheet textures,
// on-screen sticks and movers run as in a scene.
// HalvoCases.GameHost::AddTextResource puts bytes under a resource path.

#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Managed/ManagedCaseHost.h"
#include "tests/Managed/GameCases/MeshWriteCounts.h"

namespace
{
ResourceManager* gGameResources = nullptr;

// A text asset holding the bytes, under the path; false without a resource manager.
MonoBoolean GameHost_AddTextResource(MonoString* path, MonoArray* bytes)
{
    if (gGameResources == nullptr || path == nullptr)
        return 0;
    TextAsset* asset =
        static_cast<TextAsset*>(Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return 0;
    TextAsset::ScriptString text{STLAllocator<char>(kMemTextAsset)};
    if (bytes != nullptr)
    {
        const uintptr_t length = mono_array_length(bytes);
        text.assign(mono_array_addr(bytes, char, 0), length);
    }
    asset->SetScriptText(text);
    // The container's paths are lower case: scripts' paths are lowered before the look-up.
    std::string lowered = ScriptingStringToUTF8(path);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    gGameResources->AddResource(lowered, asset);
    return 1;
}

// The window the cameras measure their pixels in, for cases that need another screen size.
void WindowHost_SetSize(int width, int height)
{
    if (RenderManager* render = GetRenderManagerPtr())
        render->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

class ManagedGameCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_ResourceManager, &RegisterClass_ResourceManager},
                             {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_GUIElement, &RegisterClass_GUIElement},
                             {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
                              &GUILayer::CleanupClass},
                             {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass, nullptr,
                              &GUITexture::CleanupClass},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_CapsuleCollider, &RegisterClass_CapsuleCollider},
                             {CLASS_CharacterController, &RegisterClass_CharacterController},
                             {CLASS_Rigidbody, &RegisterClass_Rigidbody},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager},
                             {CLASS_RenderManager, &RegisterClass_RenderManager},
                             {CLASS_InputManager, &RegisterClass_InputManager},
                             // The tile map's and the sprite batch's colliders.
                             {CLASS_MeshCollider, &RegisterClass_MeshCollider, &MeshCollider::InitializeClass}},
                            ClassStage::kInitialized);
        // The shared-mesh sprite builder's renderer.
        RegisterTestClasses({{CLASS_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer}}, ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
        gGameResources = MakeManager<ResourceManager>(CLASS_ResourceManager, ManagerTable::kResourceManager);
        ASSERT_NE(gGameResources, nullptr);
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        CharacterController::InitializeClass();
        Rigidbody::InitializeClass();
        SkinnedMeshRenderer::InitializeClass();
        BuildMessageHandlers();
        InitializePhysics();
        MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        // The built-in tags, so cases can tag their main camera, and the window of the stepper's screen, so
        // cameras have pixels to cast rays through.
        RegisterDefaultTagsAndLayers();
        RenderManager* render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(render, nullptr);
        render->SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
        // The mouse the touch table drives, as on the device.
        ASSERT_NE(MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager), nullptr);
        // As in the player: components release what they made only while the game runs.
        SetIsWorldPlaying(true);
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.GameHost::AddTextResource",
                                   reinterpret_cast<void*>(&GameHost_AddTextResource));
            mono_add_internal_call("HalvoCases.WindowHost::SetSize", reinterpret_cast<void*>(&WindowHost_SetSize));
        }
        // Before any case binds a Mesh setter, so every write is counted.
        InstallMeshWriteCounts();
    }

    void TearDown() override
    {
        gGameResources = nullptr;
        SetIsWorldPlaying(false);
        ManagedCaseHost::TearDown();
        CleanupPhysics();
        Halvo::Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    FakeShaderDevice m_Device;
};
} // namespace

TEST_F(ManagedGameCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
