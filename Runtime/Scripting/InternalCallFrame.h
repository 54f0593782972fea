#pragma once
// What every internal call shares: how a managed engine object (a wrapper: instance id, then cached
// native pointer, right behind the runtime's object header) becomes the engine object, how booleans
// cross, and where the id of a wrapper is read without any lookup.
//
// A native's shape: managed `this` and engine-object arguments arrive as ScriptingObjectWrapper*
// (may be null), strings as MonoString*, value types as pointers to the caller's copy, booleans as
// ScriptingBool. `this` (or the explicit first object of the value-type forms) is converted with
// WrapperToObjectOrThrow before any other argument; other object arguments with WrapperToObject, whose
// null goes on to the engine. A native that raises returns a default at once (ScriptingUtility.h).
//
// Main thread only: the id map is read without the object lock.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingUtility.h"

struct ScriptingObjectWrapper;

// How a managed bool arrives and leaves on this runtime: one byte.
typedef uint8_t ScriptingBool;

// A boolean word counts as true when its low 16 bits are not zero; the engine is handed exactly 0 or 1.
inline bool ScriptingBoolToBool(uint32_t word)
{
    return (word & 0xFFFFu) != 0;
}

inline ScriptingBool BoolToScriptingBool(bool value)
{
    return value ? 1 : 0;
}

// The wrapper's instance id field; 0 for null. No lookup: for references the engine keeps by id.
InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectWrapper* wrapper);
// The wrapper's cached native pointer; null for null and for an unconnected wrapper.
Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectWrapper* wrapper);

// The engine object behind the wrapper when it is of the class id or derives from it, else null:
// null wrapper -> null; the cached pointer when set; else id 0 -> null; else the live object of the id;
// else the object loaded through the persistent manager (positive ids only). The class test runs on
// every path, the cached pointer's included: a connected wrapper of another class is refused. The
// wrapper is never connected or repaired here. CLASS_Object accepts any engine object.
Object* ScriptingWrapperToObjectOfClass(ScriptingObjectWrapper* wrapper, int classID);

// Null-tolerant conversion to T (T's class id).
template <class T> inline T* WrapperToObject(ScriptingObjectWrapper* wrapper)
{
    return static_cast<T*>(ScriptingWrapperToObjectOfClass(wrapper, T::GetClassIDStatic()));
}

// The same, never null: leaves System.NullReferenceException (empty message) pending instead, and the
// native returns a default at once.
template <class T> inline T* WrapperToObjectOrThrow(ScriptingObjectWrapper* wrapper)
{
    T* object = WrapperToObject<T>(wrapper);
    if (object == nullptr)
        ThrowScriptNullReference();
    return object;
}

// The first instance field of a managed object that owns a native record (a coroutine, an operation):
// the raw pointer, read in place; null for a null object. Setting it needs no write barrier.
void* GetNativePointerField(MonoObject* managed);
void SetNativePointerField(MonoObject* managed, void* pointer);
