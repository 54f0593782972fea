/*
 * Builds and removes the world that game scene cases run in, and gives scripts helpers to fill and
 * inspect it. SetUpGameScene makes a private user folder, registers classes, runs the base set-up,
 * then creates the managers and starts play. The GameSceneServices functions work on that world,
 * and the two that add resources need the resource manager held in gResources. TearDownGameScene
 * undoes the set-up and deletes the folder.
 */
#include "tests/Managed/GameSceneCaseHost.h"

#include <cstdlib>
#include <filesystem>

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
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/BoxCollider.h"
// The scrub target's capsule.
#include "Runtime/Dynamics/CapsuleCollider.h"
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
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"

namespace
{
// Borrowed from the manager set-up and never deleted here. It is null outside a running scene,
// which makes the resource functions return false.
ResourceManager* gResources = nullptr;

// Resource paths are stored in lower case. Only A to Z are changed, so "UI/Logo" becomes "ui/logo"
// and bytes of other UTF-8 characters stay as they are. Callers rule out a null path first.
std::string LoweredPath(MonoString* path)
{
    std::string lowered = ScriptingStringToUTF8(path);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered;
}

// Sets the persistent flag on the object, on its components and then on everything below it, going
// down through the transforms. An object without a Transform is still marked, but the walk ends
// there.
void MarkHierarchyAsPrefab(Halvo::GameObject& object)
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
                MarkHierarchyAsPrefab(*childObject);
}
} // namespace

namespace GameSceneServices
{
MonoBoolean AddTextResource(MonoString* path, MonoString* text)
{
    if (gResources == nullptr || path == nullptr)
        return 0;
    TextAsset* asset =
        static_cast<TextAsset*>(Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return 0;
    TextAsset::ScriptString bytes{STLAllocator<char>(kMemTextAsset)};
    // A null text still adds an asset, with empty content, so a case can tell an empty resource
    // from a missing one.
    if (text != nullptr)
    {
        const std::string utf8 = ScriptingStringToUTF8(text);
        // The length is passed along, so a zero character inside the text does not cut it short.
        bytes.assign(utf8.data(), utf8.size());
    }
    asset->SetScriptText(bytes);
    gResources->AddResource(LoweredPath(path), asset);
    return 1;
}

// Adds the native object behind the wrapper itself, so later changes to that object show in what a
// script loads from the path.
MonoBoolean AddObjectResource(MonoString* path, ScriptingObjectWrapper* object)
{
    if (gResources == nullptr || path == nullptr)
        return 0;
    Object* native = WrapperToObject(object);
    if (native == nullptr)
        return 0;
    gResources->AddResource(LoweredPath(path), native);
    return 1;
}

MonoBoolean MarkAsPrefab(ScriptingObjectWrapper* object)
{
    // Only a GameObject is accepted; a wrapper of a component fails the cast and gives false.
    Halvo::GameObject* native = dynamic_cast<Halvo::GameObject*>(WrapperToObject(object));
    if (native == nullptr)
        return 0;
    MarkHierarchyAsPrefab(*native);
    return 1;
}

// Gives -1 when the wrapper is not an AudioSource, to keep that apart from a source with no
// one-shots, which gives 0.
int OneShots(ScriptingObjectWrapper* source)
{
    AudioSource* native = dynamic_cast<AudioSource*>(WrapperToObject(source));
    return native != nullptr ? static_cast<int>(native->GetOneShotCount()) : -1;
}

// Lists the clip names in order, separated by commas. A one-shot without a clip keeps its place as
// an empty name, so three with the middle one missing read "a,,b".
MonoString* OneShotClips(ScriptingObjectWrapper* source)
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

MonoString* UserRoot()
{
    return ScriptingStringNewFromStdString(GetPlatformUserRoot());
}
} // namespace GameSceneServices

// A failed ASSERT leaves only this function, so a caller with further steps has to check
// HasFatalFailure itself.
void GameSceneCaseHost::SetUpGameScene(const char* folderName)
{
    std::string pattern = std::string("/tmp/halvo-") + folderName + "-XXXXXX";
    // mkdtemp writes the unique ending over the six X characters in place, so it needs a writable
    // buffer, and pattern holds the real path afterwards. A folder for each run keeps parallel
    // runs apart.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    m_UserRoot = pattern;
    SetPlatformUserRoot(m_UserRoot);
    // The store is pointed into the new folder before DeleteAll, so the clearing hits this case's
    // preferences and not those of an earlier store.
    PlayerPrefs::SetStoreFile(m_UserRoot + "/prefs.xml");
    PlayerPrefs::DeleteAll();

    // Drops what an earlier case left in the shader library before the builder is installed.
    Glazework::CleanupShaderLibrary();
    InstallShaderBuilder();
    // The managers and assets made later are created by class ID, so their classes have to be
    // registered before the first of them is made.
    RegisterTestClasses({{CLASS_AnimationManager, &RegisterClass_AnimationManager},
                         {CLASS_AudioManager, &RegisterClass_AudioManager},
                         {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour},
                         {CLASS_AudioListener, &RegisterClass_AudioListener},
                         {CLASS_AudioSource, &RegisterClass_AudioSource},
                         {CLASS_AudioClip, &RegisterClass_AudioClip},
                         {CLASS_TextAsset, &RegisterClass_TextAsset},
                         {CLASS_ResourceManager, &RegisterClass_ResourceManager},
                         {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                         {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                         {CLASS_Material, &RegisterClass_Material},
                         {CLASS_Collider, &RegisterClass_Collider},
                         {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                         {CLASS_CapsuleCollider, &RegisterClass_CapsuleCollider},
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
    GetMessageHandler().BuildMessageTable();
    ManagedCaseHost::SetUp();
    // A fatal failure in the base set-up returns only from that function. Without this check the
    // managers below would be made on a half-built host.
    if (HasFatalFailure())
        return;
    gResources = MakeManager<ResourceManager>(CLASS_ResourceManager, ManagerTable::kResourceManager);
    ASSERT_NE(gResources, nullptr);
    MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
    GetMessageHandler().BuildMessageTable();
    // Renderers hear their transforms move, so their bounds follow them.
    Renderer::InitializeClass();
    MeshRenderer::InitializeClass();
    MonoBehaviour::InitializeClass();
    Collider::InitializeClass();
    Rigidbody::InitializeClass();
    // Comes after the InitializeClass calls, so the message handlers those classes declare are
    // there when the tables are built.
    BuildMessageHandlers();
    // Chosen before the manager exists, so it starts with the silent output.
    AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
    m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
    ASSERT_NE(m_Audio, nullptr);
    m_Audio->PostLoad(0);
    // Legacy clips advance, so loaders, splashes and characters see their animations end.
    ASSERT_NE(MakeManager<AnimationManager>(CLASS_AnimationManager, ManagerTable::kAnimationManager), nullptr);
    // The physics world has to be up before its manager is created.
    InitializePhysics();
    MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
    RegisterDefaultTagsAndLayers();
    RenderManager* render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
    ASSERT_NE(render, nullptr);
    // Cameras measure their pixels in this rectangle: a portrait screen with an aspect of 768 /
    // 1024 = 0.75.
    render->SetWindowRect(Rectf(0.0f, 0.0f, 768.0f, 1024.0f));
    ASSERT_NE(MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager), nullptr);
    // Set last, so play begins only once all the managers are in place.
    SetIsWorldPlaying(true);
}

void GameSceneCaseHost::TearDownGameScene()
{
    // Cleared first, so a resource call made during the tear-down returns false and does not reach
    // a manager that is going away.
    gResources = nullptr;
    SetIsWorldPlaying(false);
    ManagedCaseHost::TearDown();
    // Physics, materials and shaders are cleaned up only after the base tear-down, so objects
    // destroyed there can still rely on them.
    CleanupPhysics();
    Halvo::Material::CleanupClass();
    Shader::CleanupClass();
    UninstallShaderBuilder();
    Glazework::CleanupShaderLibrary();
    // The platform stops using the folder before it is deleted.
    SetPlatformUserRoot(std::string());
    std::error_code ignored;
    // With the error code given, a failed delete does not throw: at worst a folder stays behind in
    // /tmp and the case's result is unchanged.
    std::filesystem::remove_all(m_UserRoot, ignored);
}
