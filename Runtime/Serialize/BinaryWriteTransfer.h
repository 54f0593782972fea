#pragma once
// The visitor that turns an object's persistent fields into bytes, in the order its class's transfer
// function lists them; the bytes are exactly what a BinaryReadTransfer with the same flags consumes.
// The caller starts the cursor (GetCache().Begin), runs the transfer function and completes the cursor.
// One thread, one object at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheWrapWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class BinaryWriteTransfer
{
public:
    explicit BinaryWriteTransfer(uint32_t flags = 0) : m_Flags(flags) {}
    BinaryWriteTransfer(const BinaryWriteTransfer&) = delete;
    BinaryWriteTransfer& operator=(const BinaryWriteTransfer&) = delete;

    CacheWrapWriter& GetCache() { return m_Cache; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    bool IsSerializedFileData() const { return (m_Flags & kSerializedFileData) != 0; }

    // One field by its kind (SerializeTraits.h); name and meta flags matter only to other visitors.
    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(const T& data) { m_Cache.Write(data); }

    void Align() { m_Cache.Align(); }

    template <class String> void TransferString(const String& data)
    {
        const int32_t length = WriteCount(data.size());
        m_Cache.Write(length);
        m_Cache.WriteBytes(data.data(), static_cast<size_t>(length));
    }

    template <class Array> void TransferSTLStyleArray(Array& data, int metaFlags = 0)
    {
        (void)metaFlags;
        typedef typename Array::value_type Element;
        typedef SerializeTraits<Element> Traits;
        const int32_t count = WriteCount(data.size());
        m_Cache.Write(count);
        if (count == 0)
            return;
        if (Traits::kIsBasicType)
        {
            m_Cache.WriteBytes(static_cast<const void*>(&*data.begin()),
                               static_cast<size_t>(count) * sizeof(Element));
            return;
        }
        auto element = data.begin();
        for (int32_t i = 0; i < count; ++i, ++element)
        {
            Traits::Transfer(*element, *this);
            if (Traits::kAlignsAsArrayElement)
                Align();
        }
    }

    // Writes the 4-byte size of the data that follows.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = 0);
    // Writes byteSize bytes of data (zeros when data is null), then aligns; 0 moves nothing.
    void TransferTypelessData(uint32_t byteSize, const void* data, int metaFlags = 0);

    template <class T> void TransferPPtr(PPtr<T>& pointer)
    {
        TransferPPtrInstanceID(pointer.GetInstanceID());
    }
    // With kSerializedFileData: the file location from the persistent manager ((0, 0) for an id of no
    // file); otherwise the instance id followed by 0.
    void TransferPPtrInstanceID(InstanceID id);

    // The 4-byte count of a container of size elements. Data holds counts as SInt32: a larger container
    // is reported and written empty, so the count never wraps and reader and writer stay in step.
    static int32_t WriteCount(size_t size);

private:
    CacheWrapWriter m_Cache;
    uint32_t m_Flags;
};
