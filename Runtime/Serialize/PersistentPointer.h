#pragma once
// PPtr<T>: a persistent pointer to an engine object of class T. In memory it is one instance id (0 is
// null); serialized it is a file id and a path id (path id 0 is null). Dereferencing looks the id up
// through the object model, which loads the object through the persistent manager when it is not in
// memory; the result is null when nothing is found or the object is not a T. A returned pointer is
// valid until the object is destroyed.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(InstanceID id) : m_InstanceID(id) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        return DynamicObjectCast<T>(Object::FindObjectByID(m_InstanceID));
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    // "PPtr<" + class name + ">", built once per class; valid for the life of the process.
    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return name.c_str();
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(*this);
    }

private:
    InstanceID m_InstanceID;
};
