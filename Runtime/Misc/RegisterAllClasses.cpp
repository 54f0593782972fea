/*
 * Hands the callbacks of the player's classes to Object and keeps its own record of their ids.
 * RegisterAllEngineClasses fills both in one pass: it empties the record, announces the id limit,
 * then works down a fixed list in which each stored entry gives its callbacks to
 * Object::RegisterClassCallbacks and its id to Note. The two getters read that record, so before
 * the pass they answer 0 and -1. The scripting classes are linked weakly and join the list only
 * when their registration functions exist in the executable.
 */
#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

// The scripting library defines it; executables without scripting leave it unresolved.
void RegisterClass_MonoManager() __attribute__((weak));
// An undefined weak function has a null address, and the comparisons in RegisterAllEngineClasses
// rely on that. InitializeClass_MonoBehaviour has no comparison of its own: if it alone were
// undefined, null would be passed on, the same value as Register's default for a class without an
// initialize callback.
void RegisterClass_MonoBehaviour() __attribute__((weak));
void InitializeClass_MonoBehaviour() __attribute__((weak));
void RegisterClass_MonoScript() __attribute__((weak));

namespace
{
// Counts calls of Note, not filled slots, so it could grow past the end of the array below. Code
// that indexes the array has to check the array size as well as this count.
int gRegisteredClassCount = 0;
// The class ids in the order their callbacks were stored.
int gRegisteredClassIDs[kMaximumPlayerClassID];

// Start-up goes on whether FreeType came up or not.
void InitializeFontClass()
{
    InitializeFontEngine();
}

// Appends an id to the record. Once the array is full the id is dropped but still counted: with
// 221 slots, a 222nd call would raise the count to 222 and leave the array as it was.
void Note(int classID)
{
    if (gRegisteredClassCount < kMaximumPlayerClassID)
        gRegisteredClassIDs[gRegisteredClassCount] = classID;
    ++gRegisteredClassCount;
}

// Stores one class's callbacks and notes its id in the same step, which keeps the two in
// agreement. The post-initialize callback is passed as null, so a class that has one must call
// Object::RegisterClassCallbacks directly and then Note, as RenderSettings does. Cleanup is the
// fourth parameter here but the fifth there.
void Register(int classID, ClassCallbackFunction registerClass, ClassCallbackFunction initialize = nullptr,
              ClassCallbackFunction cleanup = nullptr)
{
    Object::RegisterClassCallbacks(classID, registerClass, initialize, nullptr, cleanup);
    Note(classID);
}
} // namespace

// A new class is added with Register, or with its own storing function followed by Note. Without
// the Note its callbacks would still be stored, but the count and the id look-up would miss the
// class.
void RegisterAllEngineClasses()
{
    // Makes a repeated call write the record again from index 0 instead of appending a second copy
    // of the list.
    gRegisteredClassCount = 0;
    // Comes before the first class is stored. The same constant sizes gRegisteredClassIDs, so
    // raising it moves both limits together.
    RegisterMaximumClassID(kMaximumPlayerClassID);

    // The two roots that no class lists as its own entry come first.
    Register(CLASS_Object, &RegisterClass_Object);
    Register(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager);

    // The player's classes in their registration order. Classes this build does not have yet keep their
    // places in comments (name and class id).
    Register(CLASS_GameObject, &RegisterClass_GameObject);
    Register(CLASS_Component, &RegisterClass_Component);
    Register(CLASS_LevelGameManager, &RegisterClass_LevelGameManager);
    Register(CLASS_Transform, &RegisterClass_Transform);
    // The third argument is the initialize callback and the fourth the cleanup. Entries that give
    // only the third, such as Camera, have a null cleanup.
    Register(CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass,
             &Behaviour::CleanupClass);
    Register(CLASS_GameManager, &RegisterClass_GameManager);
    Register(CLASS_ParticleAnimator, &RegisterClass_ParticleAnimator);
    Register(CLASS_EllipsoidParticleEmitter, &RegisterClass_EllipsoidParticleEmitter);
    Register(CLASS_EditorExtension, &RegisterClass_EditorExtension);
    Register(CLASS_Camera, &RegisterClass_Camera, &Camera::InitializeClass);
    Register(CLASS_Material, &RegisterClass_Material, &Halvo::Material::InitializeClass,
             &Halvo::Material::CleanupClass);
    Register(CLASS_MeshRenderer, &RegisterClass_MeshRenderer, &MeshRenderer::InitializeClass);
    Register(CLASS_Renderer, &RegisterClass_Renderer, &Renderer::InitializeClass);
    Register(CLASS_ParticleRenderer, &RegisterClass_ParticleRenderer);
    Register(CLASS_Texture, &RegisterClass_Texture);
    Register(CLASS_Texture2D, &RegisterClass_Texture2D);
    Register(CLASS_SceneSettings, &RegisterClass_SceneSettings, &SceneSettings::InitializeClass,
             &SceneSettings::CleanupClass);
    Register(CLASS_MeshFilter, &RegisterClass_MeshFilter, &MeshFilter::InitializeClass);
    Register(CLASS_Mesh, &RegisterClass_Mesh);
    Register(CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass, &Shader::CleanupClass);
    Register(CLASS_TextAsset, &RegisterClass_TextAsset);
    Register(CLASS_Rigidbody, &RegisterClass_Rigidbody, &Rigidbody::InitializeClass);
    Register(CLASS_Collider, &RegisterClass_Collider, &Collider::InitializeClass);
    Register(CLASS_BoxCollider, &RegisterClass_BoxCollider);
    Register(CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass);
    Register(CLASS_WorldParticleCollider, &RegisterClass_WorldParticleCollider);
    Register(CLASS_AudioListener, &RegisterClass_AudioListener, &AudioListener::InitializeClass);
    Register(CLASS_AudioSource, &RegisterClass_AudioSource, &AudioSource::InitializeClass);
    Register(CLASS_AudioClip, &RegisterClass_AudioClip);
    Register(CLASS_ParticleEmitter, &RegisterClass_ParticleEmitter);
    Register(CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, &GUILayer::CleanupClass);
    // Free functions serve here where other classes pass static member functions; both are plain
    // function pointers to Register.
    Register(CLASS_TextMesh, &RegisterClass_TextMesh, &InitializeClass_TextMesh, &CleanupClass_TextMesh);
    // Bypasses Register because this class also has a post-initialize callback, which Register
    // cannot pass on.
    Object::RegisterClassCallbacks(CLASS_RenderSettings, &RegisterClass_RenderSettings,
                                   &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass,
                                   &RenderSettings::CleanupClass);
    // The direct call above does not touch the record, so the id has to be noted by hand.
    Note(CLASS_RenderSettings);
    Register(CLASS_Animation, &RegisterClass_Animation, &Animation::InitializeClass);
    // Without this test an executable lacking the scripting library would store a null
    // registration callback. Skipping the entry also moves each later class one index down in the
    // record, so an index must not be taken as a constant for a class; look the id up instead.
    if (RegisterClass_MonoBehaviour != nullptr)
        Register(CLASS_MonoBehaviour, &RegisterClass_MonoBehaviour, InitializeClass_MonoBehaviour);
    // Tested separately from MonoBehaviour, so each entry depends only on its own registration
    // function.
    if (RegisterClass_MonoScript != nullptr)
        Register(CLASS_MonoScript, &RegisterClass_MonoScript);
    Register(CLASS_FlareLayer, &RegisterClass_FlareLayer, &FlareLayer::InitializeClass,
             &FlareLayer::CleanupClass);
    Register(CLASS_HaloManager, &RegisterClass_HaloManager);
    // The font engine starts and stops with the callbacks of this class. The start goes through
    // the local wrapper, while the stop is passed directly.
    Register(CLASS_Font, &RegisterClass_Font, &InitializeFontClass, &CleanupFontEngine);
    Register(CLASS_NamedObject, &RegisterClass_NamedObject);
    Register(CLASS_PhysicMaterial, &RegisterClass_PhysicMaterial);
    Register(CLASS_SphereCollider, &RegisterClass_SphereCollider);
    Register(CLASS_CapsuleCollider, &RegisterClass_CapsuleCollider);
    Register(CLASS_LightmapSettings, &RegisterClass_LightmapSettings);
    Register(CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour);
    // NavMeshSettings 196
    Register(CLASS_Motion, &RegisterClass_Motion);
    Register(CLASS_PreloadData, &RegisterClass_PreloadData);
    Register(CLASS_Cubemap, &RegisterClass_Cubemap);
    Register(CLASS_LODGroup, &RegisterClass_LODGroup, &LODGroup::InitializeClass, &LODGroup::CleanupClass);
    // Physics start-up and shutdown hang on this manager's entry, so removing the entry would also
    // remove those two calls from the class callbacks.
    Register(CLASS_PhysicsManager, &RegisterClass_PhysicsManager, &InitializePhysics, &CleanupPhysics);
    Register(CLASS_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass,
             &SkinnedMeshRenderer::CleanupClass);
    Register(CLASS_RenderTexture, &RegisterClass_RenderTexture);
    Register(CLASS_TimeManager, &RegisterClass_TimeManager);
    Register(CLASS_AudioManager, &RegisterClass_AudioManager);
    Register(CLASS_InputManager, &RegisterClass_InputManager);
    Register(CLASS_RenderManager, &RegisterClass_RenderManager);
    // This function stores the class's callbacks itself. Only the id is left to note, and going
    // through Register as well would store the callbacks a second time.
    RegisterClassCallbacks_QualitySettings();
    Note(CLASS_QualitySettings);
    Register(CLASS_NotificationManager, &RegisterClass_NotificationManager);
    Register(CLASS_AnimationManager, &RegisterClass_AnimationManager);
    Register(CLASS_TagManager, &RegisterClass_TagManager);
    Register(CLASS_ScriptMapper, &RegisterClass_ScriptMapper);
    Register(CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager);
    // Placed apart from the other two scripting classes to keep the registration order, and
    // guarded in the same way.
    if (RegisterClass_MonoManager != nullptr)
        Register(CLASS_MonoManager, &RegisterClass_MonoManager);
    // NavMeshLayers 126
    RegisterClassCallbacks_PlayerSettings();
    // PlayerSettings stores its own callbacks in the line above, like QualitySettings, so only the
    // id is added here.
    Note(CLASS_PlayerSettings);
    Register(CLASS_BuildSettings, &RegisterClass_BuildSettings);
    // The position in this list does not matter for the base class: RegisterClass_ResourceManager
    // registers GlobalGameManager itself when it is missing.
    Register(CLASS_ResourceManager, &RegisterClass_ResourceManager);
    Register(CLASS_MasterServerInterface, &RegisterClass_MasterServerInterface);
    // Animator 95
    Register(CLASS_CharacterController, &RegisterClass_CharacterController, &CharacterController::InitializeClass);
    Register(CLASS_GUIElement, &RegisterClass_GUIElement);
    Register(CLASS_GUIText, &RegisterClass_GUIText);
    Register(CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass,
             &GUITexture::CleanupClass);
    Register(CLASS_Light, &RegisterClass_Light, &Light::InitializeClass, &Light::CleanupClass);
    Register(CLASS_MeshCollider, &RegisterClass_MeshCollider, &MeshCollider::InitializeClass);

    // Classes of this build beyond the list above.
    Register(CLASS_Skybox, &RegisterClass_Skybox);
}

// Includes the scripting classes only if they were linked in, so the number can differ between
// executables.
int GetRegisteredPlayerClassCount()
{
    return gRegisteredClassCount;
}

int GetRegisteredPlayerClassID(int index)
{
    // The count excludes slots not written in this pass, and the array size protects the read
    // should the count have passed it. With a count of 3, index 2 gives the third id, while 3 and
    // -1 both give -1.
    return index >= 0 && index < gRegisteredClassCount && index < kMaximumPlayerClassID
               ? gRegisteredClassIDs[index]
               : -1;
}
