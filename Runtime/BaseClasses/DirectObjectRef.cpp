/*
 * Turns a stored instance id into a pointer, trying loaded objects before the persistent manager,
 * and caches the outcome, even null.
 */
#include "Runtime/BaseClasses/DirectObjectRef.h"

Object* DirectObjectRef::Resolve()
{
    const uintptr_t value = m_Value;
    Object* result = nullptr;
    if ((value & 1u) == 0)
        return reinterpret_cast<Object*>(value);
    if (value >= 2)
    {
        // Dropping the low bit restores the id: 4661 becomes 4660.
        const InstanceID id =
            static_cast<InstanceID>(static_cast<uint32_t>(value & ~static_cast<uintptr_t>(1)));
        result = Object::FindLoadedObjectByID(id);
        if (result == nullptr)
            result = ReadObjectFromPersistentManager(id);
    }
    m_Value = reinterpret_cast<uintptr_t>(result);
    return result;
}

Object* ResolveDirectObjectRef(DirectObjectRef& reference)
{
    return reference.Resolve();
}
