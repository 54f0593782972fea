// HalvoEngine.GameObject: finding and creating game objects, adding and finding components, tags,
// layers, activation, messages to the object's scripts, the component shortcuts and the animation
// leftovers. Every instance call refuses a missing game object before it reads another argument.

#include <string>
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/ExportGenerated/ComponentShortcuts.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Primitives.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns script calls on game objects into engine calls, and the engine's answers back into
// wrappers, arrays, strings and flags. A call that works on an instance first converts its wrapper
// through Self, then unpacks its other arguments and hands over to the engine. A refusal does not
// unwind the C++ code: Self returns null and the call must leave at once with a neutral value.
// Searches and creation start from a name, tag or type number instead. The table at the end ties
// the functions to their managed names, and GetGameObjectInternalCalls hands it out.
const char* const kGameObjectBindingsFile = "Runtime/ExportGenerated/GameObjectBindings";

// The result must be tested before it is dereferenced, since a refused wrapper comes back as null
// and execution goes on in the caller.
Halvo::GameObject* Self(ScriptingObjectWrapper* self)
{
    return WrapperToObjectOrThrow<Halvo::GameObject>(self);
}

// Builds a managed array whose element class is GameObject. The list is reinterpreted rather than
// copied pointer by pointer, so no address is adjusted: this holds only while the Object part sits
// at the very start of a GameObject. An empty list passes a count of 0.
MonoArray* GameObjectArray(const std::vector<Halvo::GameObject*>& gameObjects)
{
    Object* const* objects = reinterpret_cast<Object* const*>(gameObjects.data());
    return CreateScriptingObjectArray(ClassIDToScriptingClass(CLASS_GameObject), objects, gameObjects.size());
}

// Finding and creating.

ScriptingObjectWrapper* GameObject_Find(MonoString* name)
{
    // The string object has to stay alive for the whole search, because the search reads it
    // through c_str().
    const std::string path = ScriptingStringArg{name}.ToUTF8();
    Transform* found = FindTransformWithPathFromRoots(path.c_str());
    // The search works on transforms, so a match is taken back to its game object before wrapping.
    // No match gives the script null and raises nothing here.
    return found != nullptr ? WrapObjectForScripts(found->GetGameObjectPtr()) : nullptr;
}

ScriptingObjectWrapper* GameObject_FindGameObjectWithTag(MonoString* tagName)
{
    // The tag stays signed until -1 has been ruled out. Cast first, -1 would become 4294967295 and
    // be searched for like a real tag.
    const int tag = ScriptingStringToTag(tagName);
    if (tag == -1)
        return nullptr;
    return WrapObjectForScripts(FindGameObjectWithTag(static_cast<uint32_t>(tag)));
}

// The matches are gathered in one list kept for the process: a search per frame allocates nothing once
// the list has grown.
MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tagName)
{
    // A name that gives no tag returns a null array, whereas a tag that no object carries goes on
    // and is answered with an array built from an empty list.
    const int tag = ScriptingStringToTag(tagName);
    if (tag == -1)
        return nullptr;
    // Created by the first call that gets past the tag check and never deleted. All calls share
    // this one list, so two searches must not overlap.
    static std::vector<Halvo::GameObject*>* scratch = HALVO_NEW(std::vector<Halvo::GameObject*>, kMemPermanent)();
    scratch->clear();
    FindGameObjectsWithTag(static_cast<uint32_t>(tag), *scratch);
    MonoArray* result = GameObjectArray(*scratch);
    // The array has to be built before this, as it is filled from the list. Clearing keeps the
    // capacity but leaves no game object pointers behind that could outlive their objects.
    scratch->clear();
    return result;
}

// The type number is passed on unchecked, so CreatePrimitive alone decides what an unknown number
// gives.
ScriptingObjectWrapper* GameObject_CreatePrimitive(int type)
{
    return WrapObjectForScripts(CreatePrimitive(type));
}

// The managed constructor's wrapper has no engine object yet: it is bound to the new one, not converted.
void GameObject_Internal_CreateGameObject(ScriptingObjectWrapper* self, MonoString* name)
{
    const ScriptingStringArg argument{name};
    const std::string text = argument.ToUTF8();
    // A null name is passed on as a null pointer and an empty one as "", so the creation can tell
    // them apart. The text alone could not show this, hence the question to the argument itself.
    Halvo::GameObject* gameObject = CreateGameObjectForScripts(argument.IsNull() ? nullptr : text.c_str());
    ConnectScriptingWrapperToObject(self, gameObject);
}

// Components.

ScriptingObjectWrapper* GameObject_AddComponent(ScriptingObjectWrapper* self, MonoString* className)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    // Converted only after the game object is accepted, so a refused call never touches the class
    // name.
    const std::string name = ScriptingStringArg{className}.ToUTF8();
    return WrapObjectForScripts(AddComponentByNameForScripts(*gameObject, name.c_str()));
}

// Only the game object is tested here. The type object goes on as it is, merely cast to the
// pointer type the engine function takes, and the component that comes back is wrapped for the
// script.
ScriptingObjectWrapper* GameObject_Internal_AddComponentWithType(ScriptingObjectWrapper* self,
                                                                 MonoReflectionType* type)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    return WrapObjectForScripts(
        AddComponentWithTypeForScripts(*gameObject, reinterpret_cast<ScriptingObject*>(type), false));
}

// There is no wrapping step as in the add calls: the search already returns a managed object,
// which goes straight to the script.
MonoObject* GameObject_GetComponent(ScriptingObjectWrapper* self, MonoReflectionType* type)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentByScriptingType(*gameObject, type);
}

MonoObject* GameObject_GetComponentByName(ScriptingObjectWrapper* self, MonoString* typeName)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    const std::string name = ScriptingStringArg{typeName}.ToUTF8();
    return GetComponentByName(*gameObject, name.c_str());
}

// A refused game object gives a null array, not an empty one.
MonoArray* GameObject_GetComponentsInternal(ScriptingObjectWrapper* self, MonoReflectionType* type,
                                            ScriptingBool typedArray, ScriptingBool recursive,
                                            ScriptingBool includeInactive)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    // The three flags have the same type, so swapping two of them would still compile. Their order
    // is typed array, recursive, include inactive.
    return GetComponentsByScriptingType(*gameObject, type, ScriptingBoolToBool(typedArray),
                                        ScriptingBoolToBool(recursive), ScriptingBoolToBool(includeInactive));
}

// The caller supplies the array, so no typed-array flag is needed and no array is returned. The
// search's own number goes back as an int, and 0 stands for a refused game object.
int GameObject_GetComponentsInternalInto(ScriptingObjectWrapper* self, MonoReflectionType* type,
                                         ScriptingBool recursive, ScriptingBool includeInactive, MonoArray* into)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return 0;
    return static_cast<int>(GetComponentsByScriptingTypeInto(*gameObject, type, ScriptingBoolToBool(recursive),
                                                             ScriptingBoolToBool(includeInactive), into));
}

// The rule and the class are template arguments because the runtime passes only the wrapper. Each
// pair used in the table thus becomes a separate function with its own address; get_camera, for
// example, is the instance for kExactComponentClass and CLASS_Camera.
template <ComponentSearchRule Rule, int ClassID> ScriptingObjectWrapper* GameObject_Shortcut(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    return FindShortcutComponent<Rule, ClassID>(*gameObject);
}

// Tags, layers, activity.

MonoString* GameObject_get_tag(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return nullptr;
    const std::string& name = TagToName(gameObject->GetTag());
    // An object can hold a tag number that has no name. That shows up as an empty string and is
    // raised as an error instead of being returned as an empty tag.
    if (name.empty())
    {
        ThrowScriptEngineError("GameObject has undefined tag!");
        return nullptr;
    }
    return ScriptingStringNewFromStdString(name);
}

void GameObject_set_tag(ScriptingObjectWrapper* self, MonoString* tagName)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return;
    // A name that gives no tag leaves the object's present tag as it was.
    const int tag = ScriptingStringToTag(tagName);
    if (tag != -1)
        gameObject->SetTag(static_cast<uint32_t>(tag));
}

ScriptingBool GameObject_CompareTag(ScriptingObjectWrapper* self, MonoString* tagName)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return 0;
    const int tag = ScriptingStringToTag(tagName);
    // Tags are compared as numbers, not as text. The -1 test comes first so that an unresolved
    // name answers false and is never compared in its unsigned form.
    return BoolToScriptingBool(tag != -1 && static_cast<uint32_t>(tag) == gameObject->GetTag());
}

int GameObject_get_layer(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = Self(self);
    // Layer 0 is also a real layer, so after a refusal the returned number alone does not tell the
    // two cases apart.
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

// Negative layers arrive as large unsigned numbers, which the game object refuses with the range error.
void GameObject_set_layer(ScriptingObjectWrapper* self, int layer)
{
    // Layer -1, for instance, reaches SetLayer as 4294967295; no range is tested here.
    if (Halvo::GameObject* gameObject = Self(self))
        gameObject->SetLayer(static_cast<uint32_t>(layer));
}

// Asks for the object's own flag, while get_activeInHierarchy below asks IsActive. A refused
// object reads as inactive in both.
ScriptingBool GameObject_get_activeSelf(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = Self(self);
    return BoolToScriptingBool(gameObject != nullptr && gameObject->IsSelfActive());
}

// Also registered as get_active, so a change here alters both managed properties.
ScriptingBool GameObject_get_activeInHierarchy(ScriptingObjectWrapper* self)
{
    Halvo::GameObject* gameObject = Self(self);
    return BoolToScriptingBool(gameObject != nullptr && gameObject->IsActive());
}

// Serves both SetActive and the older-style set_active property through two rows of the table.
void GameObject_SetActive(ScriptingObjectWrapper* self, ScriptingBool value)
{
    if (Halvo::GameObject* gameObject = Self(self))
        gameObject->SetActive(ScriptingBoolToBool(value));
}

void GameObject_SetActiveRecursively(ScriptingObjectWrapper* self, ScriptingBool state)
{
    if (Halvo::GameObject* gameObject = Self(self))
        gameObject->SetActiveRecursively(ScriptingBoolToBool(state));
}

// The player keeps no static flags; the calls still refuse a missing game object.
ScriptingBool GameObject_get_isStatic(ScriptingObjectWrapper* self)
{
    // The result is dropped on purpose: the conversion is made only for its refusal of a missing
    // object, so it must not be removed as unused.
    Self(self);
    return 0;
}

// The value is ignored, so reading the property back after setting it to true still gives false.
void GameObject_set_isStatic(ScriptingObjectWrapper* self, ScriptingBool)
{
    Self(self);
}

ScriptingBool GameObject_get_isStaticBatchable(ScriptingObjectWrapper* self)
{
    Self(self);
    return 0;
}

// Messages. The options are accepted and change nothing: a message nobody takes is not reported.

template <bool (*Send)(Halvo::GameObject&, const char*, MonoObject*)>
void GameObject_Message(ScriptingObjectWrapper* self, MonoString* methodName, MonoObject* value, int)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return;
    // One body serves all three message calls, which differ only in the Send function chosen in
    // the table. The name must outlive the send, and the value is passed on untested, null
    // included.
    const std::string name = ScriptingStringArg{methodName}.ToUTF8();
    Send(*gameObject, name.c_str(), value);
}

// Animation.

void GameObject_SampleAnimation(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clipWrapper, float time)
{
    Halvo::GameObject* gameObject = Self(self);
    if (gameObject == nullptr)
        return;
    // The clip is converted without the throwing form, because the next test handles a missing
    // clip and a wrong class together.
    Object* clip = WrapperToObject(clipWrapper);
    // The class test must stay ahead of the sampling, which takes a plain Object and so gets no
    // help from the compiler. An object that is not a clip raises the same null reference error as
    // no clip at all.
    if (clip == nullptr || !Object::IsDerivedFrom(clip->GetClassID(), CLASS_AnimationClip))
    {
        ThrowScriptNullReference();
        return;
    }
    SampleAnimationClip(*gameObject, *clip, time);
}

// Reads neither argument and plays nothing; the script only gets an error in the log, not an
// exception.
void GameObject_PlayAnimation(ScriptingObjectWrapper*, ScriptingObjectWrapper*)
{
    LogMessage("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();", 0,
               kGameObjectBindingsFile, __LINE__, kLogModeError, 0);
}

void GameObject_StopAnimation(ScriptingObjectWrapper*)
{
    LogMessage("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", 0,
               kGameObjectBindingsFile, __LINE__, kLogModeError, 0);
}

// Adjacent string literals are joined at compile time, so "Find" becomes
// "HalvoEngine.GameObject::Find". The cast drops the function's signature: the compiler cannot
// notice a mismatch with the managed declaration, and the two must be changed together.
#define HALVO_CALL(member, function)                                                                       \
    {                                                                                                      \
        "HalvoEngine.GameObject::" member, reinterpret_cast<const void*>(&function)                        \
    }
// The inner parentheses are needed: without them the comma between the template arguments would
// split them into two macro arguments.
#define HALVO_SHORTCUT(member, rule, classID) HALVO_CALL(member, (GameObject_Shortcut<rule, classID>))

// The functions have internal linkage, so scripts reach them only through a row here. Transform,
// camera, light and animation are looked up by exact class; the other shortcuts also accept
// derived classes, so get_collider can answer with any kind of collider.
const InternalCallEntry kGameObjectInternalCalls[] = {
    HALVO_CALL("Find", GameObject_Find),
    HALVO_CALL("FindGameObjectWithTag", GameObject_FindGameObjectWithTag),
    HALVO_CALL("FindGameObjectsWithTag", GameObject_FindGameObjectsWithTag),
    HALVO_CALL("CreatePrimitive", GameObject_CreatePrimitive),
    HALVO_CALL("Internal_CreateGameObject", GameObject_Internal_CreateGameObject),
    HALVO_CALL("AddComponent", GameObject_AddComponent),
    HALVO_CALL("Internal_AddComponentWithType", GameObject_Internal_AddComponentWithType),
    HALVO_CALL("GetComponent", GameObject_GetComponent),
    HALVO_CALL("GetComponentByName", GameObject_GetComponentByName),
    HALVO_CALL("GetComponentsInternal", GameObject_GetComponentsInternal),
    HALVO_CALL("GetComponentsInternalInto", GameObject_GetComponentsInternalInto),
    HALVO_SHORTCUT("get_transform", kExactComponentClass, CLASS_Transform),
    HALVO_SHORTCUT("get_camera", kExactComponentClass, CLASS_Camera),
    HALVO_SHORTCUT("get_light", kExactComponentClass, CLASS_Light),
    HALVO_SHORTCUT("get_animation", kExactComponentClass, CLASS_Animation),
    HALVO_SHORTCUT("get_rigidbody", kDerivedComponentClass, CLASS_Rigidbody),
    HALVO_SHORTCUT("get_renderer", kDerivedComponentClass, CLASS_Renderer),
    HALVO_SHORTCUT("get_audio", kDerivedComponentClass, CLASS_AudioSource),
    HALVO_SHORTCUT("get_collider", kDerivedComponentClass, CLASS_Collider),
    HALVO_SHORTCUT("get_particleEmitter", kDerivedComponentClass, CLASS_ParticleEmitter),
    HALVO_SHORTCUT("get_particleSystem", kDerivedComponentClass, CLASS_ParticleSystem),
    HALVO_SHORTCUT("get_guiText", kDerivedComponentClass, CLASS_GUIText),
    HALVO_SHORTCUT("get_guiTexture", kDerivedComponentClass, CLASS_GUITexture),
    HALVO_SHORTCUT("get_guiElement", kDerivedComponentClass, CLASS_GUIElement),
    HALVO_SHORTCUT("get_networkView", kDerivedComponentClass, CLASS_NetworkView),
    HALVO_SHORTCUT("get_hingeJoint", kDerivedComponentClass, CLASS_HingeJoint),
    HALVO_SHORTCUT("get_constantForce", kDerivedComponentClass, CLASS_ConstantForce),
    HALVO_CALL("get_tag", GameObject_get_tag),
    HALVO_CALL("set_tag", GameObject_set_tag),
    HALVO_CALL("CompareTag", GameObject_CompareTag),
    HALVO_CALL("get_layer", GameObject_get_layer),
    HALVO_CALL("set_layer", GameObject_set_layer),
    HALVO_CALL("get_activeSelf", GameObject_get_activeSelf),
    HALVO_CALL("get_activeInHierarchy", GameObject_get_activeInHierarchy),
    HALVO_CALL("get_active", GameObject_get_activeInHierarchy),
    HALVO_CALL("SetActive", GameObject_SetActive),
    HALVO_CALL("set_active", GameObject_SetActive),
    HALVO_CALL("SetActiveRecursively", GameObject_SetActiveRecursively),
    HALVO_CALL("get_isStatic", GameObject_get_isStatic),
    HALVO_CALL("set_isStatic", GameObject_set_isStatic),
    HALVO_CALL("get_isStaticBatchable", GameObject_get_isStaticBatchable),
    HALVO_CALL("SendMessage", GameObject_Message<&SendMessageToGameObject>),
    HALVO_CALL("SendMessageUpwards", GameObject_Message<&SendMessageUpwards>),
    HALVO_CALL("BroadcastMessage", GameObject_Message<&BroadcastMessage>),
    HALVO_CALL("SampleAnimation", GameObject_SampleAnimation),
    HALVO_CALL("PlayAnimation", GameObject_PlayAnimation),
    HALVO_CALL("StopAnimation", GameObject_StopAnimation),
};

#undef HALVO_SHORTCUT
#undef HALVO_CALL
} // namespace

// The count comes from the array's size, so new rows are included by themselves. The table has
// static storage, which keeps the returned pointer valid.
InternalCallGroup GetGameObjectInternalCalls()
{
    return {kGameObjectInternalCalls, sizeof(kGameObjectInternalCalls) / sizeof(kGameObjectInternalCalls[0])};
}
