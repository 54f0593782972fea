#pragma once
// `this` of a class's own natives: the managed parameter type already guarantees an engine wrapper, so
// a connected wrapper costs one load and one class test. Every other case (null, unconnected, another
// class) takes the frame's full conversion, whose answer and raise are the same.

#include <cstring>

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/InternalCallFrame.h"

template <class T> inline T* SelfToObjectOrThrow(ScriptingObjectWrapper* wrapper)
{
    const int offset = GetScriptingWrapperCachedPtrOffset();
    if (wrapper != nullptr && offset > 0)
    {
        Object* cached = nullptr;
        std::memcpy(&cached, reinterpret_cast<const char*>(wrapper) + offset, sizeof(cached));
        if (cached != nullptr && Object::IsDerivedFrom(cached->GetClassID(), T::GetClassIDStatic()))
            return static_cast<T*>(cached);
    }
    return WrapperToObjectOrThrow<T>(wrapper);
}
