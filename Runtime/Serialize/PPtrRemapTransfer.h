#pragma once
// The visitor that hands every persistent pointer of an object to a GenerateIDFunctor and, with write
// back on, stores the id it answers. Every other field is skipped. The functor belongs to the caller
// and must outlive the transfer. One thread, one object at a time.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class PPtrRemapTransfer
{
public:
    PPtrRemapTransfer(GenerateIDFunctor& functor, uint32_t flags, bool writeBack);
    PPtrRemapTransfer(const PPtrRemapTransfer&) = delete;
    PPtrRemapTransfer& operator=(const PPtrRemapTransfer&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    bool IsSerializedFileData() const { return (m_Flags & kSerializedFileData) != 0; }
    bool IsWriteBack() const { return m_WriteBack; }

    // Pushes flags OR the current top; PopMetaFlag restores the previous top (the bottom 0 stays).
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    // Compounds push their meta flags around their contents; basic values and strings are skipped.
    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        (void)name;
        TransferField(data, static_cast<uint32_t>(metaFlags),
                      std::integral_constant<bool, SerializeTraits<T>::kIsBasicType>());
    }

    template <class T> void TransferBasicData(T&) {}
    void Align() {}
    template <class String> void TransferString(String&) {}

    template <class Array> void TransferSTLStyleArray(Array& data, int metaFlags = 0)
    {
        typedef typename Array::value_type Element;
        if (SerializeTraits<Element>::kIsBasicType)
            return;
        const uint32_t flags = static_cast<uint32_t>(metaFlags);
        if (flags != 0)
            PushMetaFlag(flags);
        for (auto element = data.begin(); element != data.end(); ++element)
            SerializeTraits<Element>::Transfer(*element, *this);
        if (flags != 0)
            PopMetaFlag();
    }

    void TransferTypeless(uint32_t*, const char*, int = 0) {}
    void TransferTypelessData(uint32_t, const void*, int = 0) {}

    template <class T> void TransferPPtr(PPtr<T>& pointer)
    {
        const InstanceID id = m_Functor.MapInstanceID(pointer.GetInstanceID(), m_CurrentMetaFlags);
        if (m_WriteBack)
            pointer.SetInstanceID(id);
    }

private:
    template <class T> void TransferField(T&, uint32_t, std::true_type) {}
    template <class T> void TransferField(T& data, uint32_t flags, std::false_type)
    {
        if (flags != 0)
            PushMetaFlag(flags);
        SerializeTraits<T>::Transfer(data, *this);
        if (flags != 0)
            PopMetaFlag();
    }

    GenerateIDFunctor& m_Functor;
    dynamic_array<uint32_t> m_MetaFlags;
    uint32_t m_CurrentMetaFlags;
    uint32_t m_Flags;
    bool m_WriteBack;
};
