#pragma once
// A reference to an Object that resolves lazily: it holds nothing (0), an instance id not yet resolved
// (id | 1), or the object pointer (objects are at least 4-byte aligned, so the low bit is free). The field
// is pointer-sized so that the pointer form fits on 64-bit. A resolved pointer is only as valid as the
// object: holders drop or reset their references when the object is destroyed.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

class DirectObjectRef
{
public:
    DirectObjectRef() : m_Value(0) {}
    explicit DirectObjectRef(Object* object) : m_Value(reinterpret_cast<uintptr_t>(object)) {}

    // Stores the id unresolved; 0 clears the reference.
    void SetInstanceID(InstanceID id)
    {
        m_Value = id == 0 ? 0 : static_cast<uintptr_t>(static_cast<uint32_t>(id) | 1u);
    }
    DirectObjectRef& operator=(Object* object)
    {
        m_Value = reinterpret_cast<uintptr_t>(object);
        return *this;
    }

    // Resolves first when unresolved; a reference that fails to resolve becomes 0.
    Object* Get()
    {
        if ((m_Value & 1u) != 0)
            return Resolve();
        return reinterpret_cast<Object*>(m_Value);
    }
    Object* operator->() { return Get(); }

    InstanceID GetInstanceID() const
    {
        if ((m_Value & 1u) != 0 || m_Value == 0)
            return static_cast<InstanceID>(static_cast<uint32_t>(m_Value & ~static_cast<uintptr_t>(1)));
        return reinterpret_cast<const Object*>(m_Value)->GetInstanceID();
    }
    bool IsNull() const { return m_Value == 0; }
    bool IsResolved() const { return (m_Value & 1u) == 0; }
    uintptr_t GetRawValue() const { return m_Value; }

    Object* Resolve();

private:
    uintptr_t m_Value;
};

// The referenced object or null; stores the result into the reference.
Object* ResolveDirectObjectRef(DirectObjectRef& reference);
