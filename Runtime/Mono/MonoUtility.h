#pragma once
// Engine objects as scripts see them: the one managed wrapper of each engine object, the way back from
// a wrapper to its object, and the object services scripts reach (creating scriptable objects, finding
// objects by type, comparing wrappers).
//
// A native object has at most one wrapper, made on first request and held by the object's strong GC
// handle while the object lives; destroying the object clears the wrapper's native pointer but keeps its
// instance id, so an unloaded file object is found again by id while a destroyed run-time object reads
// as null.
//
// Main thread only, except ConnectScriptingWrapperToObject and WrapObjectByInstanceID with the
// thread-safe flag, which take the object lock.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/GameObjectExport.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoArray MonoArray;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoString MonoString;
struct ScriptingObjectWrapper;
class MonoScript;

// The engine class id of a managed class: the first of the class and its bases in the HalvoEngine
// namespace whose name (ScriptableObject read as MonoBehaviour) is an engine class name; -1 when none.
int ScriptingClassToClassID(MonoClass* klass);
// The wrapper class registered for an engine class id (its own or its nearest base's); null when none.
MonoClass* ClassIDToScriptingClass(int classID);
// The class is of the engine assembly and no script behaviour: a native component type.
bool IsEngineComponentClass(MonoClass* klass);

// What WrapObjectForScripts (GameObjectExport.h) answers once the runtime runs: the object's wrapper,
// made on first use; null for a script behaviour without a bound instance and for a class without a
// wrapper class. A weakened wrapper still alive is taken back, never doubled.
ScriptingObjectWrapper* CreateScriptingWrapperForObject(Object& object);
ScriptingObjectWrapper* WrapAnyObjectForScripts(Object* object);
// Id 0 gives null. Without the flag: the object by id (map, else loaded), wrapped. With it: under the
// object lock, as any thread may ask.
ScriptingObjectWrapper* WrapObjectByInstanceID(InstanceID id, bool threadSafe = false);
// Under the object lock: attaches the wrapper when the object has none (writing the object's address
// and id into it); answers the object's wrapper, the earlier one when another was attached first.
ScriptingObjectWrapper* ConnectScriptingWrapperToObject(ScriptingObjectWrapper* wrapper, Object* object);

// The wrapper's fields; 0 and null for null. Wrappers of classes that are not engine objects read as
// null too: their memory has no such fields.
InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectWrapper* wrapper);
void* GetNativePointerFromWrapper(ScriptingObjectWrapper* wrapper);
// The native object: the cached pointer, else by the instance id (map, else loaded); null when none. An
// object loaded again by id (a file object unloaded and loaded again) that has no wrapper takes this one
// back, so it keeps one wrapper.
Object* WrapperToObject(ScriptingObjectWrapper* wrapper);
// The same, of class T or derived. The class test runs on every path, the cached pointer's included: a
// wrapper connected to an object of another class gives null.
template <class T> T* WrapperToObject(ScriptingObjectWrapper* wrapper)
{
    return DynamicObjectCast<T>(WrapperToObject(wrapper));
}
// A side counts as null when it has no native object; two live sides are equal by instance id.
bool CompareBaseObjects(ScriptingObjectWrapper* lhs, ScriptingObjectWrapper* rhs);

// A managed handle to a native thing that is no Object: the slot keeps a strong GC handle; the object's
// first field holds the native pointer. A stale handle is freed and a new object made. Null slot: null.
MonoObject* GetOrCreateTrackedReferenceWrapper(uint32_t* handleSlot, MonoClass* klass, void* nativePointer);

// The managed ScriptableObject constructor's native: a `new` (no instance id yet) logs the warning, then
// a script behaviour is made for the instance and reset and post-loaded (Awake, OnEnable).
void CreateScriptableObjectFromManaged(MonoObject* instance);
// The script of a scriptable object class; logs why there is none (mode 1).
MonoScript* FindScriptForScriptableObject(MonoClass* klass);

// Live objects of the managed type in ascending id order, leaving out hidden (flag 4), persistent and
// inactive ones; an array of that type, or null (logged) for a type that is no engine object type.
MonoArray* FindAllObjectsOfType(MonoReflectionType* type);

// The scripts' Destroy: refused (logged) while the world is not playing; with a delay of 0 or less the
// behaviours go disabled at once (a game object's own and its direct children's), and the object goes at
// the delayed-call pass after the delay.
void DestroyFromScripts(InstanceID id, float delay);
// The scripts' DestroyImmediate, with the component dependency check. A script behaviour that is in the
// middle of waking (its Awake or OnEnable running) would be freed under its own call: its game object, an
// ancestor of it, or the behaviour itself is disabled at once and destroyed at the next delayed-call pass
// instead, as Destroy with no delay does.
void DestroyImmediateFromScripts(Object* object);

// The first component of the engine class of that name, wrapped; for a script class name, the first script
// behaviour whose instance is of that class or derives from it. Null when none.
MonoObject* GetComponentByName(Halvo::GameObject& gameObject, const char* name);

// The tag number of a tag name; an unknown name leaves HalvoException "Tag: %s is not defined!" pending and
// answers -1 (so does a refused string).
int ScriptingStringToTag(MonoString* name);

// The shader property id of a name, as the shader library's name table numbers it (the same lookup program
// parameters use, GpuProgramPropertyNameToID); -1 for null. Short ASCII names (fewer than 256 units) are
// converted on the stack without the runtime.
int PropertyNameFromScriptString(MonoString* name);

// The script behaviour class's part of the object services: binding a new behaviour to a script with an
// existing managed instance, and the script a behaviour runs. Installed by the behaviour class.
struct ScriptBehaviourWrapperHooks
{
    // Binds the new behaviour to the script, the instance becoming its managed object; false on failure.
    bool (*bindExistingInstance)(Object& behaviour, MonoScript& script, MonoObject* instance);
    // The script the behaviour runs; null when none.
    MonoScript* (*getScript)(Object& behaviour);
};
void SetScriptBehaviourWrapperHooks(const ScriptBehaviourWrapperHooks& hooks);
const ScriptBehaviourWrapperHooks& GetScriptBehaviourWrapperHooks();

// The engine class a type of the engine's managed assembly stands for (its registered name, or the nearest
// registered base's); null for a script type, a type that is no engine object, or null.
const char* GetEngineClassNameOfScriptingClass(MonoClass* klass);

// Installs the wrapper and text hooks the engine asks of the scripting runtime; the runtime's start
// calls it.
void InstallManagedWrapperHooks();
