/*
 * Ties each numeric class id to a name and a base class, using compile-time data and no mutable
 * state. The enumerators supply the numbers, and the table adds one row for each of them except
 * CLASS_Undefined. A compile-time check on row order guards the table, and both lookups read it:
 * GetClassNameForID goes through FindClassIDEntry, which scans the rows. Nothing has to be
 * initialized first, so the lookups work before any class has been registered with Object. A new
 * class needs both an enumerator and a row at its sorted place; an enumerator without a row still
 * compiles but is not found by the lookups.
 */
#pragma once
// One table of persistent class ids for the whole engine: every class registers under the id
// listed here, so files, scripts and lookups by number agree on what each id means.
// A few classes here are never registered in this build; they are listed so that code testing
// for their ids names them instead of using a bare number.

#include <cstddef>

// Unscoped with int as its underlying type, so enumerators pass without a cast to the int
// parameters of the registry in Object, and -1 is representable. Each value is written out because
// the numbers have gaps (7 and 10 are not used here) and because inserting a class must not
// renumber those after it.
enum ClassIDType : int
{
    // Has no table row, so FindClassIDEntry answers null for it. Object::IsDerivedFrom also
    // answers false, since -1 cast to uint32_t lies above any registry range.
    CLASS_Undefined = -1,
    // The root has id 0, so a zeroed class id means Object, not "no class"; test against
    // CLASS_Undefined for that.
    CLASS_Object = 0,
    // An id says nothing about depth in the hierarchy: this class is 1 while its base,
    // EditorExtension, is 18. Registering classes in id order would therefore leave some records
    // with a null base, because RegisterClass needs the base to be registered first.
    CLASS_GameObject = 1,
    CLASS_Component = 2,
    CLASS_LevelGameManager = 3,
    CLASS_Transform = 4,
    CLASS_TimeManager = 5,
    CLASS_GlobalGameManager = 6,
    CLASS_Behaviour = 8,
    CLASS_GameManager = 9,
    CLASS_AudioManager = 11,
    CLASS_ParticleAnimator = 12,
    CLASS_InputManager = 13,
    CLASS_EllipsoidParticleEmitter = 15,
    CLASS_EditorExtension = 18,
    CLASS_Camera = 20,
    CLASS_Material = 21,
    CLASS_MeshRenderer = 23,
    CLASS_Renderer = 25,
    CLASS_ParticleRenderer = 26,
    CLASS_Texture = 27,
    CLASS_Texture2D = 28,
    CLASS_SceneSettings = 29,
    CLASS_RenderManager = 30,
    CLASS_MeshFilter = 33,
    CLASS_Mesh = 43,
    CLASS_Skybox = 45,
    CLASS_QualitySettings = 47,
    CLASS_Shader = 48,
    CLASS_TextAsset = 49,
    CLASS_NotificationManager = 52,
    CLASS_Rigidbody = 54,
    CLASS_PhysicsManager = 55,
    CLASS_Collider = 56,
    CLASS_HingeJoint = 59,
    CLASS_MeshCollider = 64,
    CLASS_BoxCollider = 65,
    CLASS_AnimationManager = 71,
    CLASS_AnimationClip = 74,
    CLASS_ConstantForce = 75,
    CLASS_WorldParticleCollider = 76,
    CLASS_TagManager = 78,
    CLASS_AudioListener = 81,
    CLASS_AudioSource = 82,
    CLASS_AudioClip = 83,
    CLASS_RenderTexture = 84,
    CLASS_ParticleEmitter = 88,
    // Its row names Texture2D as base, whereas RenderTexture derives directly from Texture. With
    // those bases registered, DynamicObjectCast to Texture2D accepts a cubemap and refuses a
    // render texture.
    CLASS_Cubemap = 89,
    CLASS_GUILayer = 92,
    CLASS_ScriptMapper = 94,
    CLASS_Animator = 95,
    CLASS_DelayedCallManager = 98,
    CLASS_TextMesh = 102,
    CLASS_RenderSettings = 104,
    CLASS_Light = 108,
    CLASS_Animation = 111,
    CLASS_MonoBehaviour = 114,
    CLASS_MonoScript = 115,
    CLASS_MonoManager = 116,
    CLASS_Texture3D = 117,
    CLASS_FlareLayer = 124,
    CLASS_NavMeshLayers = 126,
    CLASS_HaloManager = 127,
    CLASS_Font = 128,
    CLASS_PlayerSettings = 129,
    CLASS_NamedObject = 130,
    CLASS_GUITexture = 131,
    CLASS_GUIText = 132,
    CLASS_GUIElement = 133,
    CLASS_PhysicMaterial = 134,
    CLASS_SphereCollider = 135,
    CLASS_CapsuleCollider = 136,
    CLASS_SkinnedMeshRenderer = 137,
    CLASS_BuildSettings = 141,
    CLASS_AssetBundle = 142,
    CLASS_CharacterController = 143,
    CLASS_ResourceManager = 147,
    CLASS_NetworkView = 148,
    CLASS_PreloadData = 150,
    CLASS_MasterServerInterface = 155,
    CLASS_LightmapSettings = 157,
    CLASS_AudioReverbZone = 167,
    CLASS_AudioLowPassFilter = 169,
    CLASS_AudioBehaviour = 180,
    CLASS_BuiltInAudioFilter = 181,
    CLASS_ProceduralMaterial = 185,
    CLASS_NavMeshAgent = 195,
    CLASS_NavMeshSettings = 196,
    CLASS_ParticleSystem = 198,
    CLASS_ParticleSystemRenderer = 199,
    CLASS_LODGroup = 205,
    // The highest id listed. Object::IsDerivedFrom answers false for ids at or above the
    // registry's maximum, so that maximum must be at least 208 for this class to be recognized.
    // With 208, AnimationClip (74) against Motion (207) reads bit 74 * 208 + 207 = 15599, which is
    // bit 15 of word 487.
    CLASS_Motion = 207,
};

// Base class id is -1 where none is known (and for Object, the root).
struct ClassIDEntry
{
    // A plain int, so it compares directly with any number a caller passes, including one that
    // matches no enumerator.
    int classID;
    // Points to a string literal, so it stays valid for the whole process and is never freed. It
    // is typed by hand, and nothing here checks it against the enumerator's spelling.
    const char* name;
    // May refer to a row further down the table. Following it from AnimationClip gives 74, 207,
    // 130, 18, 0 and then -1, for which FindClassIDEntry returns null, ending the walk. A class
    // whose base is unknown, such as HingeJoint, ends the walk without reaching Object.
    int baseClassID;
};

// Sorted by ascending class id. Entries marked unregistered are never created by class id.
inline constexpr ClassIDEntry kClassIDTable[] = {
    {CLASS_Object, "Object", -1},
    {CLASS_GameObject, "GameObject", CLASS_EditorExtension},
    {CLASS_Component, "Component", CLASS_EditorExtension},
    {CLASS_LevelGameManager, "LevelGameManager", CLASS_GameManager},
    {CLASS_Transform, "Transform", CLASS_Component},
    {CLASS_TimeManager, "TimeManager", CLASS_GlobalGameManager},
    {CLASS_GlobalGameManager, "GlobalGameManager", CLASS_GameManager},
    {CLASS_Behaviour, "Behaviour", CLASS_Component},
    {CLASS_GameManager, "GameManager", CLASS_Object},
    {CLASS_AudioManager, "AudioManager", CLASS_GlobalGameManager},
    {CLASS_ParticleAnimator, "ParticleAnimator", CLASS_Component},
    {CLASS_InputManager, "InputManager", CLASS_GlobalGameManager},
    {CLASS_EllipsoidParticleEmitter, "EllipsoidParticleEmitter", CLASS_ParticleEmitter},
    {CLASS_EditorExtension, "EditorExtension", CLASS_Object},
    {CLASS_Camera, "Camera", CLASS_Behaviour},
    {CLASS_Material, "Material", CLASS_NamedObject},
    {CLASS_MeshRenderer, "MeshRenderer", CLASS_Renderer},
    {CLASS_Renderer, "Renderer", CLASS_Component},
    {CLASS_ParticleRenderer, "ParticleRenderer", CLASS_Renderer},
    {CLASS_Texture, "Texture", CLASS_NamedObject},
    {CLASS_Texture2D, "Texture2D", CLASS_Texture},
    {CLASS_SceneSettings, "SceneSettings", CLASS_LevelGameManager},
    {CLASS_RenderManager, "RenderManager", CLASS_GlobalGameManager},
    {CLASS_MeshFilter, "MeshFilter", CLASS_Component},
    {CLASS_Mesh, "Mesh", CLASS_NamedObject},
    {CLASS_Skybox, "Skybox", CLASS_Behaviour},
    {CLASS_QualitySettings, "QualitySettings", CLASS_GlobalGameManager},
    {CLASS_Shader, "Shader", CLASS_TextAsset},
    {CLASS_TextAsset, "TextAsset", CLASS_NamedObject},
    {CLASS_NotificationManager, "NotificationManager", CLASS_GlobalGameManager},
    {CLASS_Rigidbody, "Rigidbody", CLASS_Component},
    {CLASS_PhysicsManager, "PhysicsManager", CLASS_GlobalGameManager},
    {CLASS_Collider, "Collider", CLASS_Component},
    {CLASS_HingeJoint, "HingeJoint", -1}, // unregistered
    {CLASS_MeshCollider, "MeshCollider", CLASS_Collider},
    {CLASS_BoxCollider, "BoxCollider", CLASS_Collider},
    {CLASS_AnimationManager, "AnimationManager", CLASS_GlobalGameManager},
    {CLASS_AnimationClip, "AnimationClip", CLASS_Motion},
    {CLASS_ConstantForce, "ConstantForce", -1}, // unregistered
    {CLASS_WorldParticleCollider, "WorldParticleCollider", CLASS_Component},
    {CLASS_TagManager, "TagManager", CLASS_GlobalGameManager},
    {CLASS_AudioListener, "AudioListener", CLASS_AudioBehaviour},
    {CLASS_AudioSource, "AudioSource", CLASS_AudioBehaviour},
    {CLASS_AudioClip, "AudioClip", CLASS_NamedObject},
    {CLASS_RenderTexture, "RenderTexture", CLASS_Texture},
    {CLASS_ParticleEmitter, "ParticleEmitter", CLASS_Component},
    {CLASS_Cubemap, "Cubemap", CLASS_Texture2D},
    {CLASS_GUILayer, "GUILayer", CLASS_Behaviour},
    {CLASS_ScriptMapper, "ScriptMapper", CLASS_GlobalGameManager},
    {CLASS_Animator, "Animator", CLASS_Behaviour},
    {CLASS_DelayedCallManager, "DelayedCallManager", CLASS_GlobalGameManager},
    {CLASS_TextMesh, "TextMesh", CLASS_Component},
    {CLASS_RenderSettings, "RenderSettings", CLASS_LevelGameManager},
    {CLASS_Light, "Light", CLASS_Behaviour},
    {CLASS_Animation, "Animation", CLASS_Behaviour},
    {CLASS_MonoBehaviour, "MonoBehaviour", CLASS_Behaviour},
    {CLASS_MonoScript, "MonoScript", CLASS_TextAsset},
    {CLASS_MonoManager, "MonoManager", CLASS_GlobalGameManager},
    {CLASS_Texture3D, "Texture3D", CLASS_Texture}, // unregistered
    {CLASS_FlareLayer, "FlareLayer", CLASS_Behaviour},
    {CLASS_NavMeshLayers, "NavMeshLayers", CLASS_GlobalGameManager},
    {CLASS_HaloManager, "HaloManager", CLASS_LevelGameManager},
    {CLASS_Font, "Font", CLASS_NamedObject},
    {CLASS_PlayerSettings, "PlayerSettings", CLASS_GlobalGameManager},
    {CLASS_NamedObject, "NamedObject", CLASS_EditorExtension},
    {CLASS_GUITexture, "GUITexture", CLASS_GUIElement},
    {CLASS_GUIText, "GUIText", CLASS_GUIElement},
    {CLASS_GUIElement, "GUIElement", CLASS_Behaviour},
    {CLASS_PhysicMaterial, "PhysicMaterial", CLASS_NamedObject},
    {CLASS_SphereCollider, "SphereCollider", CLASS_Collider},
    {CLASS_CapsuleCollider, "CapsuleCollider", CLASS_Collider},
    {CLASS_SkinnedMeshRenderer, "SkinnedMeshRenderer", CLASS_Renderer},
    {CLASS_BuildSettings, "BuildSettings", CLASS_GlobalGameManager},
    {CLASS_AssetBundle, "AssetBundle", -1}, // unregistered
    {CLASS_CharacterController, "CharacterController", CLASS_Collider},
    {CLASS_ResourceManager, "ResourceManager", CLASS_GlobalGameManager},
    {CLASS_NetworkView, "NetworkView", -1}, // unregistered
    {CLASS_PreloadData, "PreloadData", CLASS_NamedObject},
    {CLASS_MasterServerInterface, "MasterServerInterface", CLASS_GlobalGameManager},
    {CLASS_LightmapSettings, "LightmapSettings", CLASS_LevelGameManager},
    {CLASS_AudioReverbZone, "AudioReverbZone", -1},                             // unregistered
    {CLASS_AudioLowPassFilter, "AudioLowPassFilter", CLASS_BuiltInAudioFilter}, // unregistered
    {CLASS_AudioBehaviour, "AudioBehaviour", CLASS_Behaviour},
    {CLASS_BuiltInAudioFilter, "BuiltInAudioFilter", CLASS_Behaviour}, // unregistered
    {CLASS_ProceduralMaterial, "ProceduralMaterial", CLASS_Material},  // unregistered
    {CLASS_NavMeshAgent, "NavMeshAgent", CLASS_Behaviour},             // unregistered
    {CLASS_NavMeshSettings, "NavMeshSettings", CLASS_LevelGameManager},
    {CLASS_ParticleSystem, "ParticleSystem", CLASS_Component},                // unregistered
    {CLASS_ParticleSystemRenderer, "ParticleSystemRenderer", CLASS_Renderer}, // unregistered
    {CLASS_LODGroup, "LODGroup", CLASS_Component},
    {CLASS_Motion, "Motion", CLASS_NamedObject},
};

// Computed from the array itself, so adding a row needs no change here.
inline constexpr std::size_t kClassIDTableCount = sizeof(kClassIDTable) / sizeof(kClassIDTable[0]);

// Lookups below rely on strictly ascending ids.
constexpr bool ClassIDTableIsStrictlyAscending()
{
    // Starts at 1 because each row is compared with the one before it.
    for (std::size_t i = 1; i < kClassIDTableCount; ++i)
    {
        // Using >= rejects equal ids as well as descending ones, so two rows with the same id fail
        // just like a misplaced row.
        if (kClassIDTable[i - 1].classID >= kClassIDTable[i].classID)
            return false;
    }
    return true;
}
// A misplaced or duplicate row stops the build in every source file that includes this header.
// Names, base ids and missing rows are not checked.
static_assert(ClassIDTableIsStrictlyAscending(), "class ids must be unique and sorted");

// The table entry for a class id, or null when the id names no class.
constexpr const ClassIDEntry* FindClassIDEntry(int classID)
{
    // A linear scan, so a miss costs one comparison per row. Since ids are unique, the first match
    // is the only one.
    for (std::size_t i = 0; i < kClassIDTableCount; ++i)
    {
        if (kClassIDTable[i].classID == classID)
            return &kClassIDTable[i];
    }
    // Reached for -1, for gaps such as 7 and for ids above 207. Unregistered classes do have rows,
    // so a non-null result does not mean the class can be created.
    return nullptr;
}

// The class name for an id; the empty string (never null) when the id names no class.
inline const char* GetClassNameForID(int classID)
{
    const ClassIDEntry* entry = FindClassIDEntry(classID);
    // The caller must not free the result. Id 59 gives "HingeJoint" although that class is
    // unregistered; code that must tell an unknown id apart can test FindClassIDEntry for null.
    return entry != nullptr ? entry->name : "";
}
