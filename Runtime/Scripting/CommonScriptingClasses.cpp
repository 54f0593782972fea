/*
 * Resolves managed classes and methods by name through the MonoManager and stores them as pointers
 * in a CommonScriptingClasses record, so that later use costs a field read instead of a search.
 * The small finders in the unnamed namespace differ in where they search and in whether a miss is
 * logged, and the choice of finder for an entry settles how its absence shows up. A miss leaves
 * null and the fill goes on. The record has to be cleared before it is filled again, because the
 * thunk entries are written only when their method was found. The two look-ups at the end use the
 * same reporting finders for names that have no entry, and store nothing.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The finders take the namespace from here, but the method look-ups in FillCommonScriptingClasses
// spell it out as a literal, so a change of namespace has to be made in both places.
const char* const kEngineNamespace = "HalvoEngine";
const char* const kGameCenterNamespace = "HalvoEngine.SocialPlatforms.GameCenter";
const char* const kCommonClassesFile = "Runtime/Scripting/CommonScriptingClasses";

// The line is a parameter because __LINE__ expands where it is written: the log shows the finder
// that missed, not the assignment that asked. Every missing class therefore reports one and the
// same line, and only the name in the message tells them apart.
void LogError(const std::string& message, int line)
{
    LogMessageString(message, 0, kCommonClassesFile, line, kLogModeError);
}

// A miss is silent here, so the null entry is the only sign of it. For "Mesh" the registry is
// asked for namespace "HalvoEngine", name "Mesh".
MonoClass* FindOptionalClass(MonoManager& manager, const char* name)
{
    return manager.GetScriptingTypeRegistry().GetTypeByName(kEngineNamespace, name);
}

// Builds on the silent look-up and adds only the log line; the null still goes back to the caller,
// so logging does not replace a null check.
MonoClass* FindEngineClass(MonoManager& manager, const char* name)
{
    MonoClass* klass = FindOptionalClass(manager, name);
    if (klass == nullptr)
        LogError(FormatString("Unable to find type %s.%s", kEngineNamespace, name), __LINE__);
    return klass;
}

// Calls the manager's own member FindEngineClass, not the helper of the same name above, so a miss
// adds no "Unable to find type" line from this file.
MonoClass* FindAttributeClass(MonoManager& manager, const char* name)
{
    return manager.FindEngineClass(name, false);
}

// Searches by class name first and namespace second, the reverse of the registry's GetTypeByName.
// Both are plain strings, so the compiler would not notice a swap.
MonoClass* FindGameCenterClass(MonoManager& manager, const char* name)
{
    return manager.FindClassInAllAssemblies(name, kGameCenterNamespace);
}

// kScriptingMethodAny puts no instance or static condition on the match, which lets one finder
// serve static helpers and interface methods alike.
ScriptingMethod* FindMethodQuiet(MonoManager& manager, const char* nameSpace, const char* className,
                                 const char* methodName)
{
    return manager.GetScriptingMethodRegistry().GetMethod(nameSpace, className, methodName,
                                                          kScriptingMethodAny);
}

// The message names the method and the class but not the namespace: a missing BeginGUI reads
// "Unable to find method BeginGUI in GUIUtility".
ScriptingMethod* FindMethod(MonoManager& manager, const char* nameSpace, const char* className,
                            const char* methodName)
{
    ScriptingMethod* method = FindMethodQuiet(manager, nameSpace, className, methodName);
    if (method == nullptr)
        LogError(FormatString("Unable to find method %s in %s", methodName, className), __LINE__);
    return method;
}
} // namespace

// The thunk pointers are wiped along with the classes and methods. That matters on a reload: a
// thunk left from an earlier fill would stay in place if its method were no longer found. A member
// with a constructor or a non-zero empty state could not be added to the record without replacing
// the memset.
void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    // A record of pointers only: all null is all bytes zero.
    std::memset(static_cast<void*>(&common), 0, sizeof(common));
}

// Most assignments stand alone and can be reordered. The exceptions are each thunk, which needs
// its method entry first, and floatSingleArray, which needs floatSingle.
void FillCommonScriptingClasses(CommonScriptingClasses& common, MonoManager& manager)
{
    common.monoBehaviour = FindEngineClass(manager, "MonoBehaviour");
    common.component = FindEngineClass(manager, "Component");
    common.scriptableObject = FindEngineClass(manager, "ScriptableObject");
    common.vector2 = FindEngineClass(manager, "Vector2");
    common.vector3 = FindEngineClass(manager, "Vector3");
    common.vector4 = FindEngineClass(manager, "Vector4");
    common.rect = FindEngineClass(manager, "Rect");
    common.rectOffset = FindEngineClass(manager, "RectOffset");
    common.quaternion = FindEngineClass(manager, "Quaternion");
    common.matrix4x4 = FindEngineClass(manager, "Matrix4x4");
    common.bounds = FindEngineClass(manager, "Bounds");
    common.resolution = FindEngineClass(manager, "Resolution");
    common.particle = FindEngineClass(manager, "Particle");
    common.color = FindEngineClass(manager, "Color");
    common.color32 = FindEngineClass(manager, "Color32");
    // Optional entries sit between the reporting ones, so code that reads raycastHit,
    // animationState or collider must expect null without any earlier message in the log.
    common.raycastHit = FindOptionalClass(manager, "RaycastHit");
    common.animationState = FindOptionalClass(manager, "AnimationState");
    common.collider = FindOptionalClass(manager, "Collider");
    common.camera = FindEngineClass(manager, "Camera");
    common.renderTexture = FindEngineClass(manager, "RenderTexture");
    common.layerMask = FindEngineClass(manager, "LayerMask");
    common.serializeField = FindEngineClass(manager, "SerializeField");
    // The runtime hands out its own System.Enum class directly, so this entry needs no look-up by
    // name.
    common.enumClass = mono_get_enum_class();
    // The System types go straight to the registry, since the class finders above are tied to the
    // engine's namespaces. A miss here is not logged.
    common.iEnumerator =
        manager.GetScriptingTypeRegistry().GetTypeByName("System.Collections", "IEnumerator");
    common.systemObject = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Object");
    common.uInt16 = manager.GetScriptingTypeRegistry().GetTypeByName("System", "UInt16");
    common.uInt32 = manager.GetScriptingTypeRegistry().GetTypeByName("System", "UInt32");
    common.int16 = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Int16");
    common.multicastDelegate =
        manager.GetScriptingTypeRegistry().GetTypeByName("System", "MulticastDelegate");
    common.byte = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Byte");
    common.int_32 = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Int32");
    common.systemString = manager.GetScriptingTypeRegistry().GetTypeByName("System", "String");
    common.floatSingle = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Single");
    common.floatDouble = manager.GetScriptingTypeRegistry().GetTypeByName("System", "Double");
    common.waitForSeconds = FindEngineClass(manager, "WaitForSeconds");
    common.waitForFixedUpdate = FindEngineClass(manager, "WaitForFixedUpdate");
    common.waitForEndOfFrame = FindEngineClass(manager, "WaitForEndOfFrame");
    common.characterInfo = FindEngineClass(manager, "CharacterInfo");
    common.invokeFontTextureRebuildCallback =
        FindMethod(manager, "HalvoEngine", "Font", "InvokeFontTextureRebuildCallback_Internal");
    common.assetBundleCreateRequest = FindEngineClass(manager, "AssetBundleCreateRequest");
    common.www = FindOptionalClass(manager, "WWW");
    common.mesh = FindOptionalClass(manager, "Mesh");
    common.coroutine = FindEngineClass(manager, "Coroutine");
    common.collision = FindOptionalClass(manager, "Collision");
    common.contactPoint = FindOptionalClass(manager, "ContactPoint");
    common.controllerColliderHit = FindOptionalClass(manager, "ControllerColliderHit");
    common.event = FindEngineClass(manager, "Event");
    // This is HalvoEngine.Object, the engine's base name, and not System.Object, which is held in
    // systemObject.
    common.engineObject = FindEngineClass(manager, "Object");
    common.hideInInspector = FindAttributeClass(manager, "HideInInspector");
    common.serializePrivateVariables = FindAttributeClass(manager, "SerializePrivateVariables");
    common.rpc = FindOptionalClass(manager, "RPC");
    common.hostData = FindOptionalClass(manager, "HostData");
    common.bitStream = FindOptionalClass(manager, "BitStream");
    common.networkPlayer = FindOptionalClass(manager, "NetworkPlayer");
    common.networkViewID = FindOptionalClass(manager, "NetworkViewID");
    common.networkMessageInfo = FindOptionalClass(manager, "NetworkMessageInfo");
    common.guiStyle = FindEngineClass(manager, "GUIStyle");
    common.animationCurve = FindEngineClass(manager, "AnimationCurve");
    common.keyframe = FindEngineClass(manager, "Keyframe");
    common.boneWeight = FindEngineClass(manager, "BoneWeight");
    common.invokeMember = FindMethod(manager, "HalvoEngine", "SetupCoroutine", "InvokeMember");
    common.invokeStatic = FindMethod(manager, "HalvoEngine", "SetupCoroutine", "InvokeStatic");
    common.getRequiredComponents =
        FindMethod(manager, "HalvoEngine", "AttributeHelperEngine", "GetRequiredComponents");
    common.checkIsEditorScript =
        FindMethod(manager, "HalvoEngine", "AttributeHelperEngine", "CheckIsEditorScript");
    common.extractStackTrace = FindMethod(manager, "HalvoEngine", "StackTraceUtility", "ExtractStackTrace");
    common.extractStringFromExceptionInternal =
        FindMethod(manager, "HalvoEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
    common.postprocessStacktrace =
        FindMethod(manager, "HalvoEngine", "StackTraceUtility", "PostprocessStacktrace");
    common.callLogCallback = FindMethod(manager, "HalvoEngine", "Application", "CallLogCallback");
    common.iEnumeratorMoveNext = FindMethod(manager, "System.Collections", "IEnumerator", "MoveNext");
    // A property getter is an ordinary method named "get_" plus the property, hence get_Current
    // for Current. Unlike MoveNext, this one and Dispose are looked up without a report.
    common.iEnumeratorCurrent = FindMethodQuiet(manager, "System.Collections", "IEnumerator", "get_Current");
    common.iDisposableDispose = FindMethodQuiet(manager, "System", "IDisposable", "Dispose");
    common.beginGUI = FindMethod(manager, "HalvoEngine", "GUIUtility", "BeginGUI");
    common.endGUI = FindMethod(manager, "HalvoEngine", "GUIUtility", "EndGUI");
    common.callGUIWindowDelegate = FindMethod(manager, "HalvoEngine", "GUI", "CallWindowDelegate");
    // The null test guards the read of monoMethod. The cast is unchecked, so the pointer type has
    // to match the managed signature by hand: BeginGUI's three int arguments, then the exception
    // slot that the runtime's thunks take last. A changed managed parameter list needs the same
    // change here and in the header.
    if (common.beginGUI != nullptr)
        common.beginGUIThunk = reinterpret_cast<void (*)(int, int, int, MonoException**)>(
            mono_method_get_unmanaged_thunk(common.beginGUI->monoMethod));
    if (common.endGUI != nullptr)
        common.endGUIThunk =
            reinterpret_cast<void (*)(int, MonoException**)>(mono_method_get_unmanaged_thunk(common.endGUI->monoMethod));
    common.cullAllTerrains = FindMethodQuiet(manager, "HalvoEngine", "Terrain", "CullAllTerrains");
    common.cullAllTerrainsShadowCaster =
        FindMethodQuiet(manager, "HalvoEngine", "Terrain", "CullAllTerrainsShadowCaster");
    common.detailPrototype = FindOptionalClass(manager, "DetailPrototype");
    common.treePrototype = FindOptionalClass(manager, "TreePrototype");
    common.treeInstance = FindOptionalClass(manager, "TreeInstance");
    common.splatPrototype = FindOptionalClass(manager, "SplatPrototype");
    common.animationEvent = FindEngineClass(manager, "AnimationEvent");
    common.assetBundleRequest = FindEngineClass(manager, "AssetBundleRequest");
    common.asyncOperation = FindEngineClass(manager, "AsyncOperation");
    common.cacheIndex = FindEngineClass(manager, "CacheIndex");
    common.cachedFile = FindOptionalClass(manager, "CachedFile");
    // The same look-up as for the event entry, so the two hold the same class, and a missing Event
    // is logged twice.
    common.event2 = FindEngineClass(manager, "Event");
    common.imageEffectOpaque = FindOptionalClass(manager, "ImageEffectOpaque");
    common.imageEffectTransformsToLDR = FindOptionalClass(manager, "ImageEffectTransformsToLDR");
    common.makeMasterEventCurrent =
        FindMethod(manager, "HalvoEngine", "Event", "Internal_MakeMasterEventCurrent");
    // The method takes no managed arguments, which leaves the exception slot as the thunk's only
    // parameter.
    if (common.makeMasterEventCurrent != nullptr)
        common.makeMasterEventCurrentThunk = reinterpret_cast<void (*)(MonoException**)>(
            mono_method_get_unmanaged_thunk(common.makeMasterEventCurrent->monoMethod));
    common.doSendMouseEvents = FindMethod(manager, "HalvoEngine", "SendMouseEvents", "DoSendMouseEvents");
    common.gradient = FindEngineClass(manager, "Gradient");
    common.gradientColorKey = FindEngineClass(manager, "GradientColorKey");
    common.gradientAlphaKey = FindEngineClass(manager, "GradientAlphaKey");
    common.animatorStateInfo = FindEngineClass(manager, "AnimatorStateInfo");
    common.animatorTransitionInfo = FindEngineClass(manager, "AnimatorTransitionInfo");
    common.animationInfo = FindEngineClass(manager, "AnimationInfo");
    // Rank 1 gives the class of float[]. The element class must be tested first, because the
    // runtime builds the array class from it; without System.Single the entry is null.
    common.floatSingleArray =
        common.floatSingle != nullptr ? mono_array_class_get(common.floatSingle, 1) : nullptr;
    common.gameCenterPlatform = FindGameCenterClass(manager, "GameCenterPlatform");
    common.gcScoreData = FindGameCenterClass(manager, "GcScoreData");
    common.gcAchievementData = FindGameCenterClass(manager, "GcAchievementData");
    common.gcAchievementDescriptionData = FindGameCenterClass(manager, "GcAchievementDescriptionData");
    common.gcUserProfileData = FindGameCenterClass(manager, "GcUserProfileData");
}

// The result is not kept, so each call repeats the registry look-up and each miss logs again.
// Without a manager it returns null before anything is searched or logged.
MonoClass* GetCommonEngineClass(const char* className)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? FindEngineClass(*manager, className) : nullptr;
}

// Here the caller names the namespace, so methods outside the engine's own can be asked for, as
// with "System.Collections", "IEnumerator", "MoveNext". Misses are logged on every call.
ScriptingMethod* GetCommonMethod(const char* nameSpace, const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? FindMethod(*manager, nameSpace, className, methodName) : nullptr;
}
