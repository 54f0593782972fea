// The case host for the texture painter and the paint, cut and serve game: sound (the audio manager over the
// kit's silent output), legacy animation, materials made from shader text (the painter's three textures),
// colliders for the pointer's rays and the drop target, the mouse the touch table drives, and a fresh user
// folder per run.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
class ManagedPaintCutCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/halvo-paintcut-cases-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_UserRoot = folder;
        SetPlatformUserRoot(m_UserRoot);
        PlayerPrefs::SetStoreFile(m_UserRoot + "/prefs.xml");
        PlayerPrefs::DeleteAll();

        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        RegisterTestClasses({{CLASS_AnimationManager, &RegisterClass_AnimationManager},
                             {CLASS_AudioManager, &RegisterClass_AudioManager},
                             {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour},
                             {CLASS_AudioListener, &RegisterClass_AudioListener},
                             {CLASS_AudioSource, &RegisterClass_AudioSource},
                             {CLASS_AudioClip, &RegisterClass_AudioClip},
                             {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_Rigidbody, &RegisterClass_Rigidbody},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager},
                             {CLASS_RenderManager, &RegisterClass_RenderManager},
                             {CLASS_InputManager, &RegisterClass_InputManager}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
        GetMessageHandler().BuildMessageTable();
        // Renderers hear their transforms move: the guide's and the pieces' bounds follow them.
        Renderer::InitializeClass();
        MeshRenderer::InitializeClass();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        BuildMessageHandlers();
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        AudioManager* audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(audio, nullptr);
        audio->PostLoad(0);
        // The character's reactions are legacy clips.
        ASSERT_NE(MakeManager<AnimationManager>(CLASS_AnimationManager, ManagerTable::kAnimationManager), nullptr);
        InitializePhysics();
        MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        RegisterDefaultTagsAndLayers();
        RenderManager* render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(render, nullptr);
        render->SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
        ASSERT_NE(MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager), nullptr);
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        SetIsWorldPlaying(false);
        ManagedCaseHost::TearDown();
        CleanupPhysics();
        Halvo::Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
        SetPlatformUserRoot(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_UserRoot, ignored);
    }

    // The shaders' device while materials are made.
    FakeShaderDevice m_ShaderDevice;
    std::string m_UserRoot;
};
} // namespace

TEST_F(ManagedPaintCutCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
