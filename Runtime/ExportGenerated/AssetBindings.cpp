// HalvoEngine.Resources, HalvoEngine.AsyncOperation, HalvoEngine.AssetBundleCreateRequest,
// HalvoEngine.TextAsset, HalvoEngine.SystemInfo and HalvoEngine.PlayerPrefs.

#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/DeviceServices.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Gives scripts access to loaded assets, asynchronous operations, text assets, device names and
// stored preferences. Resource loading finds candidates by path and picks the first that fits the
// requested type, directly or through a component on a game object. Operations are native objects
// referenced from a managed field, which is cleared before the reference is released on the main
// thread. Preference calls convert their strings to UTF-8 and pass them to the store. AsManaged
// lets wrappers be used where the runtime expects a plain object.
MonoObject* AsManaged(ScriptingObjectWrapper* wrapper)
{
    return reinterpret_cast<MonoObject*>(wrapper);
}

// The game object's first component that is of the managed type or derives from it: engine components by
// their wrapper class (no wrapper is made for the ones passed over), script behaviours by their instance.
MonoObject* FirstComponentOfType(Halvo::GameObject& gameObject, MonoClass* type)
{
    // Components are tried in index order, so with several matches the lowest index wins.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        // All script behaviours share one class ID, so the ID cannot tell their types apart; the
        // class is read from the managed instance. A behaviour without an instance is passed over.
        if (component->GetClassID() == CLASS_MonoBehaviour)
        {
            MonoObject* instance = AsManaged(component->GetCachedScriptingObject());
            if (instance != nullptr && ScriptingClassIsSubclassOf(mono_object_get_class(instance), type))
                return instance;
            continue;
        }
        // For engine components the class ID is enough to find the wrapper class, which lets the
        // type test run before any wrapper exists.
        MonoClass* wrapperClass = ClassIDToScriptingClass(component->GetClassID());
        if (wrapperClass != nullptr && ScriptingClassIsSubclassOf(wrapperClass, type))
            return AsManaged(WrapObjectForScripts(component));
    }
    return nullptr;
}

// Walks the assets stored under a path and returns the first that fits the type. Only a null type
// raises; an unknown path or a path without a fitting asset gives null.
MonoObject* Resources_Load(MonoString* path, MonoReflectionType* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return nullptr;
    }
    MonoClass* type = ScriptingTypeFromReflectionType(systemTypeInstance);
    ResourceManager* resources = GetResourceManagerFromTable();
    if (type == nullptr || resources == nullptr)
        return nullptr;
    // The lookup uses a lower-case path, so "Textures/Wood" becomes "textures/wood". Only A to Z
    // are changed: the bytes of other characters in UTF-8 lie outside that range and stay as they
    // are.
    std::string lowered = ScriptingStringArg{path}.ToUTF8();
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');

    // Several assets can share one path, hence a range and not a single entry; the requested type
    // decides between them.
    const ResourceManager::Range range = resources->GetPathRange(lowered);
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
    {
        // An ID of 0 stands for no object, so the search by ID is skipped for it.
        const InstanceID id = it->second.GetInstanceID();
        Object* object = id != 0 ? Object::FindObjectByID(id) : nullptr;
        MonoObject* wrapper = AsManaged(WrapObjectForScripts(object));
        if (wrapper == nullptr)
            continue;
        MonoObject* result = nullptr;
        // The asset itself is tested first. Asking for the game object type at a prefab's path
        // gives the game object, while asking for a component type fails this test and goes on to
        // the components.
        if (ScriptingClassIsSubclassOf(mono_object_get_class(wrapper), type))
            result = wrapper;
        else if (Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(object))
            result = FirstComponentOfType(*gameObject, type);
        // An entry that does not fit is skipped before the preload below, so dependencies are
        // loaded only for the entry that is returned.
        if (result == nullptr)
            continue;
        // For a component found on a game object, the game object's dependencies.
        resources->PreloadDependencies(object->GetInstanceID());
        return result;
    }
    return nullptr;
}

// Raises when the request no longer has its native operation. While the operation has no bundle
// ID, which reads as 0, scripts get null without an exception.
MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
{
    AssetBundleCreateOperation* operation = static_cast<AssetBundleCreateOperation*>(GetNativePointerField(self));
    if (operation == nullptr)
    {
        ThrowScriptNullReference();
        return nullptr;
    }
    const InstanceID bundle = operation->GetAssetBundleInstanceID();
    return bundle != 0 ? AsManaged(WrapObjectByInstanceID(bundle)) : nullptr;
}

// Has the signature the release queue calls. WrapOperation stored the pointer as an
// AsyncOperation, and the cast goes back to that same type.
void ReleaseOperation(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}

// The managed finaliser calls it on the runtime's finaliser thread; the last release deletes the operation,
// whose continuation belongs to the main thread, so off the main thread the release is queued there. The
// field is cleared so that the managed object's reference is handed back once.
void AsyncOperation_InternalDestroy(MonoObject* self)
{
    void* operation = GetNativePointerField(self);
    // A second call finds the cleared field and raises, whereas the curve and event clean-ups
    // return quietly in that case.
    if (operation == nullptr)
    {
        ThrowScriptNullReference();
        return;
    }
    SetNativePointerField(self, nullptr);
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        QueueMainThreadRelease(&ReleaseOperation, operation);
        return;
    }
    // Works off earlier queued releases before its own, so those do not have to wait any longer
    // once the main thread is here.
    RunQueuedMainThreadReleases();
    ReleaseOperation(operation);
}

MonoString* TextAsset_get_text(ScriptingObjectWrapper* self)
{
    TextAsset* asset = WrapperToObjectOrThrow<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    // Up to the first zero byte.
    return ScriptingStringNew(asset->GetScript().c_str());
}

// Returns the complete contents, zero bytes included: for the three bytes a, 0, b this gives an
// array of three, while get_text ends after a.
MonoArray* TextAsset_get_bytes(ScriptingObjectWrapper* self)
{
    TextAsset* asset = WrapperToObjectOrThrow<TextAsset>(self);
    MonoManager* manager = GetMonoManagerPtr();
    if (asset == nullptr || manager == nullptr)
        return nullptr;
    const TextAsset::ScriptString& contents = asset->GetScript();
    // The script gets its own copy, so writing to the array does not change the asset.
    MonoArray* bytes = CreateScriptingArray(manager->GetCommonClasses().byte, contents.size());
    // An empty asset gives an array of length zero; the copy is skipped because there is no
    // element whose address could be taken.
    if (bytes != nullptr && !contents.empty())
        std::memcpy(GetScriptingArrayElementAddress(bytes, 1, 0), contents.data(), contents.size());
    return bytes;
}

MonoString* SystemInfo_get_deviceModel()
{
    return ScriptingStringNew(iPhoneGetDeviceModelString());
}

// Read once for the run: a later rename of the device is not seen.
MonoString* SystemInfo_get_deviceName()
{
    // A missing device name is stored as an empty string, because a std::string must not be built
    // from a null pointer.
    static const std::string name = GetDeviceName() != nullptr ? GetDeviceName() : "";
    return ScriptingStringNewFromStdString(name);
}

ScriptingBool PlayerPrefs_HasKey(MonoString* key)
{
    return BoolToScriptingBool(PlayerPrefs::HasKey(ScriptingStringArg{key}.ToUTF8()));
}

void PlayerPrefs_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(ScriptingStringArg{key}.ToUTF8());
}

// Key and default are both converted, and the result is always a new managed string, even when the
// store hands back the default.
MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    const std::string value =
        PlayerPrefs::GetString(ScriptingStringArg{key}.ToUTF8(), ScriptingStringArg{defaultValue}.ToUTF8());
    return ScriptingStringNewFromStdString(value);
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringArg{key}.ToUTF8(), defaultValue);
}

// The result tells the script whether the store accepted the value; no exception is raised here on
// a refusal. The doubled word in the name is also in the registered string, so the two must stay
// alike.
ScriptingBool PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    return BoolToScriptingBool(
        PlayerPrefs::SetString(ScriptingStringArg{key}.ToUTF8(), ScriptingStringArg{value}.ToUTF8()));
}

ScriptingBool PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return BoolToScriptingBool(PlayerPrefs::SetFloat(ScriptingStringArg{key}.ToUTF8(), value));
}

// Unlike a macro that builds the names, this one takes the full managed name, since the table
// covers several classes.
#define HALVO_CALL(name, function) {name, reinterpret_cast<const void*>(&function)}

// Each string must match its managed declaration exactly, and each function's signature must match
// too, because the cast removes it from the compiler's view.
const InternalCallEntry kAssetInternalCalls[] = {
    HALVO_CALL("HalvoEngine.Resources::Load", Resources_Load),
    HALVO_CALL("HalvoEngine.AssetBundleCreateRequest::get_assetBundle", AssetBundleCreateRequest_get_assetBundle),
    HALVO_CALL("HalvoEngine.AsyncOperation::InternalDestroy", AsyncOperation_InternalDestroy),
    HALVO_CALL("HalvoEngine.TextAsset::get_text", TextAsset_get_text),
    HALVO_CALL("HalvoEngine.TextAsset::get_bytes", TextAsset_get_bytes),
    HALVO_CALL("HalvoEngine.SystemInfo::get_deviceModel", SystemInfo_get_deviceModel),
    HALVO_CALL("HalvoEngine.SystemInfo::get_deviceName", SystemInfo_get_deviceName),
    HALVO_CALL("HalvoEngine.PlayerPrefs::HasKey", PlayerPrefs_HasKey),
    HALVO_CALL("HalvoEngine.PlayerPrefs::DeleteKey", PlayerPrefs_DeleteKey),
    HALVO_CALL("HalvoEngine.PlayerPrefs::GetString", PlayerPrefs_GetString),
    HALVO_CALL("HalvoEngine.PlayerPrefs::GetFloat", PlayerPrefs_GetFloat),
    HALVO_CALL("HalvoEngine.PlayerPrefs::TrySetSetString", PlayerPrefs_TrySetSetString),
    HALVO_CALL("HalvoEngine.PlayerPrefs::TrySetFloat", PlayerPrefs_TrySetFloat),
};
#undef HALVO_CALL
} // namespace

// Hands out the static table with its computed length, so a row can be added above without
// touching this function.
InternalCallGroup GetAssetInternalCalls()
{
    return {kAssetInternalCalls, sizeof(kAssetInternalCalls) / sizeof(kAssetInternalCalls[0])};
}
