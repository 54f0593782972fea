#include "Runtime/Mono/MonoUtility.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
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

// The last class this thread tested, by the object's vtable (one per class and domain): the runtime's
// class queries cost a thread-state transition each, and a script mostly hands over the same few classes.
// Vtables live as long as their domain, and the generation changes with every load.
// The generation changes with every load, every refill of the common classes and every manager that goes.
struct LastWrapperClass
{
    const MonoVTable* vtable = nullptr;
    uint32_t generation = 0;
    bool isEngineObject = false;
};
thread_local LastWrapperClass tLastWrapperClass;

// Only engine-object wrappers have the two fields; anything else must never be read as one.
bool IsEngineWrapper(ScriptingObjectWrapper* wrapper)
{
    if (wrapper == nullptr)
        return false;
    const MonoVTable* vtable = AsManaged(wrapper)->vtable;
    const uint32_t generation = GetScriptingClassTablesGeneration();
    LastWrapperClass& last = tLastWrapperClass;
    if (last.vtable == vtable && last.generation == generation)
        return last.isEngineObject;
    if (GetScriptingWrapperInstanceIDOffset() <= 0)
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (engineObject == nullptr)
        return false;
    last.isEngineObject = ScriptingClassIsSubclassOf(mono_object_get_class(AsManaged(wrapper)), engineObject);
    last.vtable = vtable;
    last.generation = generation;
    return last.isEngineObject;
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

bool IsFoundByType(Object& object, int classID)
{
    if ((object.GetHideFlags() & kHideFlagDontFind) != 0 || object.IsPersistent())
        return false;
    if (classID == CLASS_GameObject)
        return static_cast<Halvo::GameObject&>(object).IsActive();
    if (Object::IsDerivedFrom(classID, CLASS_Component))
    {
        if (static_cast<Halvo::Component&>(object).IsActive())
            return true;
        // Scriptable objects have no game object and are found all the same.
        if (classID == CLASS_MonoBehaviour && gBehaviourHooks.getScript != nullptr)
        {
            MonoScript* script = gBehaviourHooks.getScript(object);
            return script != nullptr && script->GetScriptType() == kScriptTypeScriptableObjectDerived;
        }
        return false;
    }
    return true;
}
// Ascending by id. Ids are unique, so the order is fully decided; a byte-wise radix sort does it in four
// linear passes (fewer when the ids share their upper bytes), far cheaper than comparison sorting.
using IDEntry = std::pair<InstanceID, ScriptingObjectWrapper*>;

void SortByInstanceID(std::vector<IDEntry>& entries)
{
    // The one caller settles a monotone run itself, as it gathers the entries.
    if (entries.size() < 64)
    {
        std::sort(entries.begin(), entries.end(),
                  [](const IDEntry& a, const IDEntry& b)
                  { return a.first < b.first; });
        return;
    }
    std::vector<IDEntry> scratch(entries.size());
    std::vector<IDEntry>* from = &entries;
    std::vector<IDEntry>* to = &scratch;
    for (int shift = 0; shift < 32; shift += 8)
    {
        size_t counts[257] = {};
        for (const IDEntry& entry : *from)
        {
            // The sign bit flipped makes the unsigned order the signed one.
            const uint32_t key = static_cast<uint32_t>(entry.first) ^ 0x80000000u;
            ++counts[((key >> shift) & 0xFF) + 1];
        }
        bool oneBucket = false;
        for (int b = 1; b <= 256; ++b)
            oneBucket = oneBucket || counts[b] == from->size();
        if (oneBucket)
            continue;
        for (int b = 1; b <= 256; ++b)
            counts[b] += counts[b - 1];
        for (const IDEntry& entry : *from)
        {
            const uint32_t key = static_cast<uint32_t>(entry.first) ^ 0x80000000u;
            (*to)[counts[(key >> shift) & 0xFF]++] = entry;
        }
        std::swap(from, to);
    }
    if (from != &entries)
        entries.swap(*from);
}

const int kShortPropertyName = 256;

// The behaviours a destroy with no delay switches off at once: the behaviour itself, or a game object's
// and its direct children's. Ids first: each OnDisable may destroy what comes next.
void DisableBehavioursForDestroy(Object& object)
{
    if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(&object))
    {
        behaviour->SetEnabled(false);
        return;
    }
    Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(&object);
    if (gameObject == nullptr)
        return;
    std::vector<InstanceID> gameObjects(1, gameObject->GetInstanceID());
    if (Transform* transform = gameObject->GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                gameObjects.push_back(child->GetGameObjectPtr()->GetInstanceID());
        }
    }
    std::vector<InstanceID> behaviours;
    for (InstanceID id : gameObjects)
    {
        Halvo::GameObject* each = DynamicObjectCast<Halvo::GameObject>(Object::FindLoadedObjectByID(id));
        if (each == nullptr)
            continue;
        for (int i = 0; i < each->GetComponentCount(); ++i)
        {
            Halvo::Component* component = each->GetComponentAtIndex(i);
            if (component != nullptr && Object::IsDerivedFrom(component->GetClassID(), CLASS_Behaviour))
                behaviours.push_back(component->GetInstanceID());
        }
    }
    for (InstanceID id : behaviours)
    {
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(Object::FindLoadedObjectByID(id)))
            behaviour->SetEnabled(false);
    }
}

// An object loaded again by id (unloaded, then loaded through the persistent manager) takes its old wrapper
// back unless it has one already (a weakened one still alive included) or the wrapper is not of the
// object's wrapper class; otherwise the next wrap would make it a second one. Script instances are bound,
// never found again.
void ReconnectFoundWrapper(ScriptingObjectWrapper* wrapper, Object& object)
{
    if (object.GetCachedScriptingObject() != nullptr || object.GetClassID() == CLASS_MonoBehaviour)
        return;
    if (object.GetGCHandle() != 0 && object.RestoreScriptingObject())
        return;
    MonoClass* expected = ClassIDToScriptingClass(object.GetClassID());
    if (expected == nullptr || !ScriptingClassIsSubclassOf(mono_object_get_class(AsManaged(wrapper)), expected))
        return;
    ConnectScriptingWrapperToObject(wrapper, &object);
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
    // Checked once above: the fields are read in place.
    void* cached = nullptr;
    std::memcpy(&cached, reinterpret_cast<const char*>(wrapper) + GetScriptingWrapperCachedPtrOffset(), sizeof(cached));
    if (cached != nullptr)
        return static_cast<Object*>(cached);
    const InstanceID id = GetInstanceIDFromScriptingWrapper(wrapper);
    if (id == 0)
        return nullptr;
    if (Object* live = Object::FindLoadedObjectByID(id))
        return live;
    Object* loaded = Object::FindObjectByID(id);
    if (loaded != nullptr)
        ReconnectFoundWrapper(wrapper, *loaded);
    return loaded;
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

    MonoManager* manager = GetMonoManagerPtr();
    const bool testEveryWrapper = manager == nullptr || manager->ClassToClassID(klass) != classID;
    // A scene holds many objects of few managed classes: the answer for the last class met is kept.
    MonoClass* lastClass = nullptr;
    bool lastClassMatches = false;
    auto isOfType = [&](MonoClass* objectClass)
    {
        if (objectClass != lastClass)
        {
            lastClass = objectClass;
            lastClassMatches = ScriptingClassIsSubclassOf(objectClass, klass);
        }
        return lastClassMatches;
    };

    // The class lists hand out live objects in creation order; each object is visited once, filtered and
    // wrapped, while the id order is watched: run-time ids fall as they are handed out, so a find of one
    // class mostly comes in one monotone run that a reversal puts in ascending order, with no sort.
    // Every wrapper kept here is pinned by its object's strong handle, so the array's allocation below
    // cannot move it.
    dynamic_array<Object::ObjectRun> runs(kMemScriptManagerTemp);
    const size_t total = Object::GetObjectRunsOfType(classID, &runs);
    // Walked in a copy, as before: wrapping calls out of this loop, and nothing it reaches may move a list
    // under the walk.
    dynamic_array<Object*> found(kMemScriptManagerTemp);
    found.resize_uninitialized(total);
    Object** copied = found.data();
    for (Object::ObjectRun& run : runs)
    {
        std::copy(run.objects, run.objects + run.count, copied);
        run.objects = copied;
        copied += run.count;
    }
    dynamic_array<ScriptingObjectWrapper*> kept(kMemScriptManagerTemp);
    dynamic_array<InstanceID> keptIDs(kMemScriptManagerTemp);
    kept.reserve(total);
    keptIDs.reserve(total);
    bool ascending = true;
    bool descending = true;
    // Objects lie scattered in memory and each is read once: asking for them a few ahead keeps several
    // cache misses in flight instead of one.
    const size_t kAhead = 8;
    for (const Object::ObjectRun& run : runs)
    {
        // Each list holds one engine class, so what depends on the class is settled once per list.
        // Script objects and cubemaps share their engine class with other types. So does every object
        // when the type's own engine class is not registered and the search fell to a registered base:
        // such objects must not land in an array of the type.
        const int objectClassID = run.classID;
        const bool testWrapperClass = testEveryWrapper ||
                                      Object::IsDerivedFrom(objectClassID, CLASS_MonoBehaviour) ||
                                      Object::IsDerivedFrom(objectClassID, kCubemapClassID);
        for (size_t i = 0; i < run.count; ++i)
        {
            if (i + kAhead < run.count)
                __builtin_prefetch(run.objects[i + kAhead]);
            Object* object = run.objects[i];
            if (!IsFoundByType(*object, objectClassID))
                continue;
            ScriptingObjectWrapper* wrapper = object->GetCachedScriptingObject();
            // A behaviour's wrapper is its script instance, made only when it binds: one without is
            // skipped by the wrapping below.
            if (wrapper == nullptr)
                wrapper = WrapObjectForScripts(object);
            if (wrapper == nullptr)
                continue;
            if (testWrapperClass && !isOfType(mono_object_get_class(AsManaged(wrapper))))
                continue;
            const InstanceID id = object->GetInstanceID();
            if (!keptIDs.empty())
            {
                ascending = ascending && keptIDs.back() < id;
                descending = descending && keptIDs.back() > id;
            }
            kept.push_back(wrapper);
            keptIDs.push_back(id);
        }
    }
    if (descending)
    {
        std::reverse(kept.begin(), kept.end());
    }
    else if (!ascending)
    {
        std::vector<IDEntry> byID;
        byID.reserve(kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            byID.emplace_back(keptIDs[i], kept[i]);
        SortByInstanceID(byID);
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i] = byID[i].second;
    }

    MonoArray* array = mono_array_new(mono_domain_get(), klass, kept.size());
    if (array == nullptr || kept.empty())
        return array;
    // One copy through the collector's barrier for the whole run of references.
    mono_gc_wbarrier_arrayref_copy(mono_array_addr_with_size(array, sizeof(MonoObject*), 0), kept.data(),
                                   static_cast<int>(kept.size()));
    return array;
}

void SetScriptBehaviourWrapperHooks(const ScriptBehaviourWrapperHooks& hooks)
{
    gBehaviourHooks = hooks;
}

const ScriptBehaviourWrapperHooks& GetScriptBehaviourWrapperHooks()
{
    return gBehaviourHooks;
}

void InstallManagedWrapperHooks()
{
    GameObjectExportScriptingHooks hooks = GetGameObjectExportScriptingHooks();
    hooks.wrapObjectForScripts = &CreateScriptingWrapperForObject;
    SetGameObjectExportScriptingHooks(hooks);
    SetTextAssetStringCheck(&RuntimeMakesString);
}

const char* GetEngineClassNameOfScriptingClass(MonoClass* klass)
{
    if (!IsEngineComponentClass(klass))
        return nullptr;
    const int classID = ScriptingClassToClassID(klass);
    return classID != -1 ? Object::ClassIDToString(classID).c_str() : nullptr;
}

void DestroyFromScripts(InstanceID id, float delay)
{
    if (!IsGameRunning())
    {
        LogWrapperError("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if "
                        "you really want to destroy something in edit mode. Since this will destroy objects "
                        "permanently.",
                        __LINE__);
        return;
    }
    if (id == 0)
        return;
    Object* object = Object::FindObjectByID(id);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
        DisableBehavioursForDestroy(*object);
    // Disabling runs OnDisable, which may have destroyed the object already.
    object = Object::FindObjectByID(id);
    if (object != nullptr)
        DestroyObjectDelayed(object, delay);
}

void DestroyImmediateFromScripts(Object* object)
{
    if (object == nullptr)
        return;
    if (IsWakingScriptBehaviourWithin(*object))
    {
        const InstanceID id = object->GetInstanceID();
        DisableBehavioursForDestroy(*object);
        object = Object::FindObjectByID(id);
        if (object != nullptr)
            DestroyObjectDelayed(object, 0.0f);
        return;
    }
    DestroyObjectChecked(object, false);
}

MonoObject* GetComponentByName(Halvo::GameObject& gameObject, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const int classID = Object::StringToClassID(name);
    if (classID != -1 && Object::IsDerivedFrom(classID, CLASS_Component))
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Halvo::Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && Object::IsDerivedFrom(component->GetClassID(), classID))
                return AsManaged(WrapObjectForScripts(component));
        }
        return nullptr;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetScripts().FindByClassName(name) : nullptr;
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() != CLASS_MonoBehaviour)
            continue;
        MonoObject* instance = AsManaged(component->GetCachedScriptingObject());
        if (instance != nullptr && ScriptingClassIsSubclassOf(mono_object_get_class(instance), klass))
            return instance;
    }
    return nullptr;
}

int ScriptingStringToTag(MonoString* name)
{
    const std::string text = ScriptingStringToUTF8(name);
    // A string the runtime refused converts to nothing and already has its exception pending.
    if (text.empty() && name != nullptr && mono_string_length(name) != 0)
        return -1;
    const uint32_t tag = NameToTag(text);
    if (tag == kUndefinedTag)
    {
        ThrowScriptEngineError("Tag: %s is not defined!", text.c_str());
        return -1;
    }
    return static_cast<int>(tag);
}

namespace
{
// Scripts set the same property by name frame after frame: the last short ASCII name looked up on this
// thread and its id, compared by its characters (a managed string may move, or be a new copy of the name).
struct LastPropertyName
{
    enum
    {
        kUnits = 32
    };
    mono_unichar2 units[kUnits];
    int length = -1;
    int id = -1;
    uint32_t generation = 0;
};
thread_local LastPropertyName tLastPropertyName;
} // namespace

int PropertyNameFromScriptString(MonoString* name)
{
    if (name == nullptr)
        return -1;
    const int length = mono_string_length(name);
    const mono_unichar2* units = mono_string_chars(name);
    LastPropertyName& last = tLastPropertyName;
    const uint32_t generation = GetPropertyNameToIDGeneration();
    if (length == last.length && generation == last.generation)
    {
        // A short loop: a library compare costs more than the names are long.
        int same = 0;
        while (same < length && units[same] == last.units[same])
            ++same;
        if (same == length)
            return last.id;
    }
    bool ascii = length < kShortPropertyName;
    for (int i = 0; ascii && i < length; ++i)
        ascii = units[i] < 128;
    if (ascii)
    {
        char text[kShortPropertyName];
        for (int i = 0; i < length; ++i)
            text[i] = static_cast<char>(units[i]);
        text[length] = '\0';
        const int id = GpuProgramPropertyNameToID(text);
        if (length < LastPropertyName::kUnits)
        {
            std::memcpy(last.units, units, sizeof(mono_unichar2) * static_cast<size_t>(length));
            last.length = length;
            last.id = id;
            last.generation = generation;
        }
        return id;
    }
    // Other names go through the runtime's conversion, which may refuse them: never cached.
    const std::string text = ScriptingStringToUTF8(name);
    return GpuProgramPropertyNameToID(text.c_str());
}
