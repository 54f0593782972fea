#include "Runtime/Scripting/InternalCallFrame.h"

#include <cstring>

#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"

namespace
{
// The wrapper's fields are found by name when the engine assembly loads; before that no wrapper can
// reach a native, and the reads answer none.
template <class T> bool ReadWrapperField(ScriptingObjectWrapper* wrapper, int offset, T& out)
{
    if (wrapper == nullptr || offset <= 0)
        return false;
    std::memcpy(&out, reinterpret_cast<const char*>(wrapper) + offset, sizeof(T));
    return true;
}
} // namespace

// GetInstanceIDFromScriptingWrapper is the wrappers' own (MonoUtility.cpp), with its class test.

Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectWrapper* wrapper)
{
    Object* object = nullptr;
    return ReadWrapperField(wrapper, GetScriptingWrapperCachedPtrOffset(), object) ? object : nullptr;
}

Object* ScriptingWrapperToObjectOfClass(ScriptingObjectWrapper* wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    if (object == nullptr)
    {
        const InstanceID id = GetInstanceIDFromScriptingWrapper(wrapper);
        if (id == 0)
            return nullptr;
        object = Object::FindLoadedObjectByID(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr)
            return nullptr;
    }
    // Also for a connected wrapper: a wrapper of another class handed where T is expected would
    // otherwise be used as a T.
    if (classID != CLASS_Object && !Object::IsDerivedFrom(object->GetClassID(), classID))
        return nullptr;
    return object;
}

void* GetNativePointerField(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<const char*>(managed) + sizeof(MonoObject), sizeof(pointer));
    return pointer;
}

void SetNativePointerField(MonoObject* managed, void* pointer)
{
    if (managed != nullptr)
        std::memcpy(reinterpret_cast<char*>(managed) + sizeof(MonoObject), &pointer, sizeof(pointer));
}
