#include "Runtime/Mono/MonoUtility.h"

#include <algorithm>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kMonoUtilityFile = "Runtime/Mono/MonoUtility";
const int kCubemapClassID = 89;
const int kHideFlagDontFind = 4;

ScriptBehaviourWrapperHooks gBehaviourHooks = {nullptr, nullptr};

MonoObject* AsManaged(ScriptingObjectWrapper* wrapper)
{
    return reinterpret_cast<MonoObject*>(wrapper);
}

ScriptingObjectWrapper* AsWrapper(MonoObject* object)
{
    return reinterpret_cast<ScriptingObjectWrapper*>(object);
}

// Only engine-object wrappers have the two fields; anything else must never be read as one.
bool IsEngineWrapper(ScriptingObjectWrapper* wrapper)
{
    if (wrapper == nullptr || GetScriptingWrapperInstanceIDOffset() <= 0)
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    return engineObject != nullptr && ScriptingClassIsSubclassOf(mono_object_get_class(AsManaged(wrapper)), engineObject);
}

void WriteWrapperInstanceID(ScriptingObjectWrapper* wrapper, InstanceID id)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + GetScriptingWrapperInstanceIDOffset(), &id, sizeof(id));
}

bool RuntimeMakesString(const char* text)
{
    return mono_string_new_wrapper(text) != nullptr;
}

void LogWrapperError(const std::string& message, int line)
{
    LogMessageString(message, 0, kMonoUtilityFile, line, kLogModeError);
}

bool IsFoundByType(Object& object)
{
    if ((object.GetHideFlags() & kHideFlagDontFind) != 0 || object.IsPersistent())
        return false;
    if (object.GetClassID() == CLASS_GameObject)
        return static_cast<Halvo::GameObject&>(object).IsActive();
    if (Object::IsDerivedFrom(object.GetClassID(), CLASS_Component))
    {
        if (static_cast<Halvo::Component&>(object).IsActive())
            return true;
        // Scriptable objects have no game object and are found all the same.
        if (object.GetClassID() == CLASS_MonoBehaviour && gBehaviourHooks.getScript != nullptr)
        {
            MonoScript* script = gBehaviourHooks.getScript(object);
            return script != nullptr && script->GetScriptType() == kScriptTypeScriptableObjectDerived;
        }
        return false;
    }
    return true;
}
// A made scriptable object wakes as a created object does: reset, then post-loaded in mode 4.
void ResetAndPostLoadCreated(Object& object)
{
    object.Reset();
    object.ApplyReset();
    object.PostLoad(4);
}
} // namespace

int ScriptingClassToClassID(MonoClass* klass)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        const char* nameSpace = mono_class_get_namespace(current);
        if (nameSpace == nullptr || std::strcmp(nameSpace, "HalvoEngine") != 0)
            continue;
        const char* name = mono_class_get_name(current);
        if (name != nullptr && std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

MonoClass* ClassIDToScriptingClass(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

bool IsEngineComponentClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr || manager->GetEngineImage() == nullptr)
        return false;
    return mono_class_get_image(klass) == manager->GetEngineImage() &&
           !ScriptingClassIsSubclassOf(klass, manager->GetCommonClasses().monoBehaviour);
}

ScriptingObjectWrapper* CreateScriptingWrapperForObject(Object& object)
{
    if (ScriptingObjectWrapper* cached = object.GetCachedScriptingObject())
        return cached;
    // A weakened wrapper that is still alive is the object's one wrapper: take it back.
    if (object.GetGCHandle() != 0 && object.RestoreScriptingObject())
        return object.GetCachedScriptingObject();
    // A script behaviour's wrapper is its script instance, made only when it binds.
    if (object.GetClassID() == CLASS_MonoBehaviour)
        return nullptr;
    MonoObject* created = CreateWrapperForClassID(object.GetClassID());
    if (created == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(AsWrapper(created), &object);
}

ScriptingObjectWrapper* WrapAnyObjectForScripts(Object* object)
{
    return WrapObjectForScripts(object);
}

ScriptingObjectWrapper* WrapObjectByInstanceID(InstanceID id, bool threadSafe)
{
    if (id == 0)
        return nullptr;
    if (!threadSafe)
        return WrapObjectForScripts(Object::FindObjectByID(id));
    LockObjectMutex();
    Object* loaded = Object::FindLoadedObjectByIDLocked(id);
    UnlockObjectMutex();
    // FindObjectByID takes the lock itself off the main thread and loads through the persistent manager.
    return WrapObjectForScripts(loaded != nullptr ? loaded : Object::FindObjectByID(id));
}

ScriptingObjectWrapper* ConnectScriptingWrapperToObject(ScriptingObjectWrapper* wrapper, Object* object)
{
    if (object == nullptr)
        return nullptr;
    LockObjectMutex();
    if (object->GetCachedScriptingObject() == nullptr && wrapper != nullptr && IsEngineWrapper(wrapper))
    {
        SetScriptingWrapperCachedPtr(wrapper, object);
        WriteWrapperInstanceID(wrapper, object->GetInstanceID());
        object->SetCachedScriptingObject(wrapper);
    }
    ScriptingObjectWrapper* attached = object->GetCachedScriptingObject();
    UnlockObjectMutex();
    return attached;
}

InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectWrapper* wrapper)
{
    if (!IsEngineWrapper(wrapper))
        return 0;
    InstanceID id = 0;
    std::memcpy(&id, reinterpret_cast<const char*>(wrapper) + GetScriptingWrapperInstanceIDOffset(), sizeof(id));
    return id;
}

void* GetNativePointerFromWrapper(ScriptingObjectWrapper* wrapper)
{
    if (!IsEngineWrapper(wrapper))
        return nullptr;
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<const char*>(wrapper) + GetScriptingWrapperCachedPtrOffset(),
                sizeof(pointer));
    return pointer;
}

Object* WrapperToObject(ScriptingObjectWrapper* wrapper)
{
    if (!IsEngineWrapper(wrapper))
        return nullptr;
    if (void* cached = GetNativePointerFromWrapper(wrapper))
        return static_cast<Object*>(cached);
    const InstanceID id = GetInstanceIDFromScriptingWrapper(wrapper);
    return id != 0 ? Object::FindObjectByID(id) : nullptr;
}

bool CompareBaseObjects(ScriptingObjectWrapper* lhs, ScriptingObjectWrapper* rhs)
{
    const bool lhsNull = WrapperToObject(lhs) == nullptr;
    const bool rhsNull = WrapperToObject(rhs) == nullptr;
    if (lhsNull || rhsNull)
        return lhsNull == rhsNull;
    return GetInstanceIDFromScriptingWrapper(lhs) == GetInstanceIDFromScriptingWrapper(rhs);
}

MonoObject* GetOrCreateTrackedReferenceWrapper(uint32_t* handleSlot, MonoClass* klass, void* nativePointer)
{
    if (handleSlot == nullptr)
        return nullptr;
    if (*handleSlot != 0)
    {
        if (ScriptingObjectWrapper* alive = GetScriptingGCHandleTarget(*handleSlot))
            return AsManaged(alive);
        FreeScriptingGCHandle(*handleSlot);
        *handleSlot = 0;
    }
    if (klass == nullptr)
        return nullptr;
    MonoObject* created = mono_object_new(mono_domain_get(), klass);
    if (created == nullptr)
        return nullptr;
    // The first field after the header holds the native pointer; a pointer needs no write barrier.
    std::memcpy(reinterpret_cast<char*>(created) + 2 * sizeof(void*), &nativePointer, sizeof(nativePointer));
    *handleSlot = CreateScriptingGCHandle(AsWrapper(created));
    return created;
}

MonoScript* FindScriptForScriptableObject(MonoClass* klass)
{
    if (klass == nullptr)
    {
        LogWrapperError("Instance couldn't be created because type was null.", __LINE__);
        return nullptr;
    }
    MonoManager* manager = GetMonoManagerPtr();
    const char* name = mono_class_get_name(klass);
    MonoScript* script = manager != nullptr ? manager->GetScripts().FindByClass(klass) : nullptr;
    if (script == nullptr)
    {
        LogWrapperError(FormatString("Instance of %s couldn't be created because there is no script with that name.", name),
                        __LINE__);
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        LogWrapperError(FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                                     "ScriptableObject.",
                                     name),
                        __LINE__);
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        LogWrapperError(
            FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name),
            __LINE__);
        return nullptr;
    }
    return script;
}

void CreateScriptableObjectFromManaged(MonoObject* instance)
{
    if (instance == nullptr || GetInstanceIDFromScriptingWrapper(AsWrapper(instance)) != 0)
        return;
    MonoClass* klass = mono_object_get_class(instance);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    LogMessageString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method "
                                  "instead of new %s.",
                                  nameSpace, nameSpace[0] != '\0' ? "." : "", name, name),
                     0, kMonoUtilityFile, __LINE__, kLogModeWarning);
    MonoScript* script = FindScriptForScriptableObject(klass);
    if (script == nullptr || gBehaviourHooks.bindExistingInstance == nullptr)
        return;
    Object* behaviour = Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister);
    if (behaviour == nullptr)
        return;
    if (!gBehaviourHooks.bindExistingInstance(*behaviour, *script, instance))
        return;
    ResetAndPostLoadCreated(*behaviour);
}

MonoArray* FindAllObjectsOfType(MonoReflectionType* type)
{
    MonoClass* klass = ScriptingTypeFromReflectionType(type);
    if (klass == nullptr)
    {
        LogWrapperError("FindAllObjectsOfType: Invalid Type", __LINE__);
        return nullptr;
    }
    const int classID = ScriptingClassToClassID(klass);
    if (classID == -1)
    {
        LogWrapperError(std::string("FindAllObjectsOfType: The type has to be derived from HalvoEngine.Object. Type is ") +
                            mono_class_get_name(klass) + ".",
                        __LINE__);
        return nullptr;
    }

    dynamic_array<InstanceID> ids(kMemScriptManagerTemp);
    Object::FindAllDerivedObjectIDs(classID, &ids, false);
    std::sort(ids.begin(), ids.end());

    // Every wrapper kept here is pinned by its object's strong handle, so the array's allocation below
    // cannot move it.
    dynamic_array<ScriptingObjectWrapper*> kept(kMemScriptManagerTemp);
    kept.reserve(ids.size());
    for (InstanceID id : ids)
    {
        Object* object = Object::FindObjectByID(id);
        if (object == nullptr || !IsFoundByType(*object))
            continue;
        ScriptingObjectWrapper* wrapper = WrapObjectForScripts(object);
        if (wrapper == nullptr)
            continue;
        const int objectClassID = object->GetClassID();
        if ((Object::IsDerivedFrom(objectClassID, CLASS_MonoBehaviour) ||
             Object::IsDerivedFrom(objectClassID, kCubemapClassID)) &&
            !ScriptingClassIsSubclassOf(mono_object_get_class(AsManaged(wrapper)), klass))
            continue;
        kept.push_back(wrapper);
    }

    MonoArray* array = mono_array_new(mono_domain_get(), klass, kept.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < kept.size(); ++i)
        mono_array_setref(array, i, AsManaged(kept[i]));
    return array;
}

void SetScriptBehaviourWrapperHooks(const ScriptBehaviourWrapperHooks& hooks)
{
    gBehaviourHooks = hooks;
}

void InstallManagedWrapperHooks()
{
    GameObjectExportScriptingHooks hooks = GetGameObjectExportScriptingHooks();
    hooks.wrapObjectForScripts = &CreateScriptingWrapperForObject;
    SetGameObjectExportScriptingHooks(hooks);
    SetTextAssetStringCheck(&RuntimeMakesString);
}

void RegisterManagedWrapperInternalCalls()
{
    mono_add_internal_call("HalvoEngine.ScriptableObject::Internal_CreateScriptableObject",
                           reinterpret_cast<const void*>(&CreateScriptableObjectFromManaged));
}
