#include "Runtime/Scripting/InternalCallFrame.h"

#include <cstring>

#include <mono/metadata/object.h>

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
