// The case host for the game's foundations: sound (the audio manager over the kit's silent output), legacy
// animation, text assets and objects under resource paths, colliders, the mouse the touch table drives,
// and a fresh user folder per run, so the saved game, the player preferences and the persistent data
// start empty (removed again at the end).
// HalvoCases.FloorCaseHost::AddTextResource and ::AddObjectResource put assets under a resource path.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"
// The start-up and menu cases' server and keyboard.
#include "tests/Managed/FloorCases/LauncherHostServices.h"
#include "Runtime/Filters/Misc/TextMesh.h"
// The banner's picture material over the shader parser.
#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

namespace
{
ResourceManager* gFloorResources = nullptr;

// The container's paths are lower case: scripts' paths are lowered before the look-up.
std::string LoweredPath(MonoString* path)
{
    std::string lowered = ScriptingStringToUTF8(path);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered;
}

MonoBoolean FloorCaseHost_AddTextResource(MonoString* path, MonoString* text)
{
    if (gFloorResources == nullptr || path == nullptr)
        return 0;
    TextAsset* asset =
        static_cast<TextAsset*>(Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return 0;
    TextAsset::ScriptString bytes{STLAllocator<char>(kMemTextAsset)};
    if (text != nullptr)
    {
        const std::string utf8 = ScriptingStringToUTF8(text);
        bytes.assign(utf8.data(), utf8.size());
    }
    asset->SetScriptText(bytes);
    gFloorResources->AddResource(LoweredPath(path), asset);
    return 1;
}

// An object the case made (a stored customer, say) under the path, as a prefab would be.
MonoBoolean FloorCaseHost_AddObjectResource(MonoString* path, ScriptingObjectWrapper* object)
{
    if (gFloorResources == nullptr || path == nullptr)
        return 0;
    Object* native = WrapperToObject(object);
    if (native == nullptr)
        return 0;
    gFloorResources->AddResource(LoweredPath(path), native);
    return 1;
}

MonoString* FloorCaseHost_UserRoot()
{
    return ScriptingStringNewFromStdString(GetPlatformUserRoot());
}

// The floor extras' cases count the one-shots a source has playing: a ring, a tap, a grab.
int FloorExtrasHost_OneShots(ScriptingObjectWrapper* source)
{
    AudioSource* native = dynamic_cast<AudioSource*>(WrapperToObject(source));
    return native != nullptr ? static_cast<int>(native->GetOneShotCount()) : -1;
}

// The clip names of a source's playing one-shots, in the order they started, comma-separated.
MonoString* FloorExtrasHost_OneShotClips(ScriptingObjectWrapper* source)
{
    std::string names;
    if (AudioSource* native = dynamic_cast<AudioSource*>(WrapperToObject(source)))
    {
        for (size_t i = 0; i < native->GetOneShotCount(); ++i)
        {
            const AudioClip* clip = native->GetOneShotClip(i);
            names += (i > 0 ? "," : "") + std::string(clip != nullptr ? clip->GetName() : "");
        }
    }
    return ScriptingStringNewFromStdString(names);
}

// The device the case stands on, by its hardware model; the empty text restores the default one.
void FloorExtrasHost_UseDevice(MonoString* model)
{
    const std::string text = model != nullptr ? ScriptingStringToUTF8(model) : std::string();
    if (text.empty())
    {
        ResetDeviceProfile();
        return;
    }
    DeviceProfile profile = GetDeviceProfile();
    profile.model = text;
    SetDeviceProfile(profile);
}

// And a body's velocity, which scripts can only set.
void FloorExtrasHost_Velocity(ScriptingObjectWrapper* body, Vector3f* out)
{
    Rigidbody* native = dynamic_cast<Rigidbody*>(WrapperToObject(body));
    *out = native != nullptr ? native->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

class ManagedFloorCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        // A user folder of this run alone.
        char folder[] = "/tmp/halvo-floor-cases-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_UserRoot = folder;
        SetPlatformUserRoot(m_UserRoot);
        PlayerPrefs::SetStoreFile(m_UserRoot + "/prefs.xml");
        PlayerPrefs::DeleteAll();

        RegisterTestClasses({{CLASS_AnimationManager, &RegisterClass_AnimationManager},
                             {CLASS_AudioManager, &RegisterClass_AudioManager},
                             {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour},
                             {CLASS_AudioListener, &RegisterClass_AudioListener},
                             {CLASS_AudioSource, &RegisterClass_AudioSource},
                             {CLASS_AudioClip, &RegisterClass_AudioClip},
                             {CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_ResourceManager, &RegisterClass_ResourceManager},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_Rigidbody, &RegisterClass_Rigidbody},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager},
                             {CLASS_RenderManager, &RegisterClass_RenderManager},
                             {CLASS_InputManager, &RegisterClass_InputManager}},
                            ClassStage::kInitialized);
        // The menus' text fields and the game-type picker's items are the engine's text meshes; the banner's
        // picture has a material.
        RegisterTestClasses({{CLASS_TextMesh, &RegisterClass_TextMesh, &InitializeClass_TextMesh, nullptr,
                              &CleanupClass_TextMesh}},
                            ClassStage::kInitialized);
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        RegisterTestClasses({{CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_Material, &RegisterClass_Material}},
                            ClassStage::kInitialized);
        // The falling game's cases: the messages are numbered before the base binds the game's scripts, so
        // their tables hold the contact messages a body reports only to an object that takes them.
        GetMessageHandler().BuildMessageTable();
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        gFloorResources = MakeManager<ResourceManager>(CLASS_ResourceManager, ManagerTable::kResourceManager);
        ASSERT_NE(gFloorResources, nullptr);
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        BuildMessageHandlers();
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(m_Audio, nullptr);
        m_Audio->PostLoad(0);
        // Legacy clips advance, so loaders and splashes see their animations end.
        ASSERT_NE(MakeManager<AnimationManager>(CLASS_AnimationManager, ManagerTable::kAnimationManager), nullptr);
        InitializePhysics();
        MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        RegisterDefaultTagsAndLayers();
        RenderManager* render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(render, nullptr);
        render->SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
        ASSERT_NE(MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager), nullptr);
        SetIsWorldPlaying(true);
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.FloorCaseHost::AddTextResource",
                                   reinterpret_cast<void*>(&FloorCaseHost_AddTextResource));
            mono_add_internal_call("HalvoCases.FloorCaseHost::AddObjectResource",
                                   reinterpret_cast<void*>(&FloorCaseHost_AddObjectResource));
            mono_add_internal_call("HalvoCases.FloorCaseHost::UserRoot", reinterpret_cast<void*>(&FloorCaseHost_UserRoot));
            // The start-up and menu cases.
            RegisterLauncherHostServices();
        }
        static bool extrasRegistered = false;
        if (!extrasRegistered)
        {
            extrasRegistered = true;
            mono_add_internal_call("HalvoCases.FloorExtrasHost::OneShots",
                                   reinterpret_cast<void*>(&FloorExtrasHost_OneShots));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::OneShotClips",
                                   reinterpret_cast<void*>(&FloorExtrasHost_OneShotClips));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::UseDevice",
                                   reinterpret_cast<void*>(&FloorExtrasHost_UseDevice));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::INTERNAL_Velocity",
                                   reinterpret_cast<void*>(&FloorExtrasHost_Velocity));
        }
    }

    void TearDown() override
    {
        // The start-up and menu cases' downloads end before the engine goes.
        StopLauncherHostServices();
        gFloorResources = nullptr;
        SetIsWorldPlaying(false);
        ManagedCaseHost::TearDown();
        CleanupPhysics();
        SetPlatformUserRoot(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_UserRoot, ignored);
        Halvo::Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    // The shaders' device while materials are made.
    FakeShaderDevice m_ShaderDevice;

    AudioManager* m_Audio = nullptr;
    std::string m_UserRoot;
};
} // namespace

TEST_F(ManagedFloorCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
