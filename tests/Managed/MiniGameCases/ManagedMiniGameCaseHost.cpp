// The case host for the serving scene and the result overlay: what the foundations' host has (sound over
// the kit's silent output, legacy animation, resources, colliders and rigid bodies with their contact
// reports, the mouse the touch table drives, a fresh user folder per run) plus cameras' GUI layers and
// the engine's text meshes.
// HalvoCases.MiniGameHost::AddObjectResource puts an object under a resource path, ::MarkAsPrefab makes a
// hierarchy persistent as a loaded prefab is, ::OneShots counts a source's one-shots, ::UserRoot answers the run's user folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
ResourceManager* gMiniGameResources = nullptr;

// An object the case made (a dish, a character) under the path, as a prefab would be; the container's
// paths are lower case, as the scripts' paths are lowered before the look-up.
MonoBoolean MiniGameHost_AddObjectResource(MonoString* path, ScriptingObjectWrapper* object)
{
    if (gMiniGameResources == nullptr || path == nullptr)
        return 0;
    Object* native = WrapperToObject(object);
    if (native == nullptr)
        return 0;
    std::string lowered = ScriptingStringToUTF8(path);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    gMiniGameResources->AddResource(lowered, native);
    return 1;
}

// A case's template hierarchy stands in for a prefab of the resources file: persistent, so searches of the
// scene pass it by as they pass real prefabs.
void MarkAsPrefab(Halvo::GameObject& object)
{
    object.SetIsPersistent(true);
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (Component* component = object.GetComponentAtIndex(i))
            component->SetIsPersistent(true);
    Transform* transform = object.QueryComponentExactType<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Halvo::GameObject* childObject = child->GetGameObjectPtr())
                MarkAsPrefab(*childObject);
}

MonoBoolean MiniGameHost_MarkAsPrefab(ScriptingObjectWrapper* object)
{
    Halvo::GameObject* native = dynamic_cast<Halvo::GameObject*>(WrapperToObject(object));
    if (native == nullptr)
        return 0;
    MarkAsPrefab(*native);
    return 1;
}

// The one-shots a source is playing over its clip; -1 for no source.
int MiniGameHost_OneShots(ScriptingObjectWrapper* source)
{
    AudioSource* native = dynamic_cast<AudioSource*>(WrapperToObject(source));
    return native != nullptr ? static_cast<int>(native->GetOneShotCount()) : -1;
}

MonoString* MiniGameHost_UserRoot()
{
    return ScriptingStringNewFromStdString(GetPlatformUserRoot());
}

class ManagedMiniGameCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/halvo-minigame-cases-XXXXXX";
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
                             {CLASS_InputManager, &RegisterClass_InputManager},
                             {CLASS_GUIElement, &RegisterClass_GUIElement},
                             {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
                              &GUILayer::CleanupClass},
                             {CLASS_TextMesh, &RegisterClass_TextMesh, &InitializeClass_TextMesh, nullptr,
                              &CleanupClass_TextMesh}},
                            ClassStage::kInitialized);
        // The messages are numbered before the base binds the game's scripts, so each script's table holds
        // its engine messages (the contacts' above all: a body reports them only to an object that takes them).
        GetMessageHandler().BuildMessageTable();
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        gMiniGameResources = MakeManager<ResourceManager>(CLASS_ResourceManager, ManagerTable::kResourceManager);
        ASSERT_NE(gMiniGameResources, nullptr);
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        BuildMessageHandlers();
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(m_Audio, nullptr);
        m_Audio->PostLoad(0);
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
            mono_add_internal_call("HalvoCases.MiniGameHost::AddObjectResource",
                                   reinterpret_cast<void*>(&MiniGameHost_AddObjectResource));
            mono_add_internal_call("HalvoCases.MiniGameHost::MarkAsPrefab",
                                   reinterpret_cast<void*>(&MiniGameHost_MarkAsPrefab));
            mono_add_internal_call("HalvoCases.MiniGameHost::OneShots", reinterpret_cast<void*>(&MiniGameHost_OneShots));
            mono_add_internal_call("HalvoCases.MiniGameHost::UserRoot",
                                   reinterpret_cast<void*>(&MiniGameHost_UserRoot));
        }
    }

    void TearDown() override
    {
        gMiniGameResources = nullptr;
        SetIsWorldPlaying(false);
        ManagedCaseHost::TearDown();
        CleanupPhysics();
        SetPlatformUserRoot(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_UserRoot, ignored);
    }

    AudioManager* m_Audio = nullptr;
    std::string m_UserRoot;
};
} // namespace

TEST_F(ManagedMiniGameCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
