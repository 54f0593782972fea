#pragma once
// The visitor that fills an object's persistent fields from serialized bytes, in the order its class's
// transfer function lists them. The caller starts the cursor (GetCache().Begin) over the object's byte
// range, runs the transfer function and ends the cursor. Counts and lengths read from the data are
// checked against the bytes left in the range before anything is sized by them; a bad one is reported
// with the cursor's corruption message and leaves the field empty. One thread, one object at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class BinaryReadTransfer
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0) : m_Flags(flags), m_UserData(nullptr) {}
    BinaryReadTransfer(const BinaryReadTransfer&) = delete;
    BinaryReadTransfer& operator=(const BinaryReadTransfer&) = delete;

    CacheWrapReader& GetCache() { return m_Cache; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    // Null unless a caller sets it; not owned.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    bool IsSerializedFileData() const { return (m_Flags & kSerializedFileData) != 0; }

    // One field by its kind (SerializeTraits.h); name and meta flags matter only to other visitors.
    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data) { m_Cache.Read(data); }
    // Any non-zero byte is true, so damaged data never makes an invalid bool.
    void TransferBasicData(bool& data)
    {
        uint8_t value;
        m_Cache.Read(value);
        data = value != 0;
    }

    void Align() { m_Cache.Align(); }

    // A 4-byte length, then the characters; no terminator, no alignment.
    template <class String> void TransferString(String& data)
    {
        const size_t length = ReadCount(1);
        data.resize(length);
        if (length != 0)
            m_Cache.ReadRange(&data[0], length);
    }

    // A 4-byte count, then each element; basic elements move as one block.
    template <class Array> void TransferSTLStyleArray(Array& data, int metaFlags = 0)
    {
        (void)metaFlags;
        typedef typename Array::value_type Element;
        typedef SerializeTraits<Element> Traits;
        const size_t count = ReadCount(Traits::kMinimumSerializedSize);
        ResizeSTLStyleArray(data, count);
        if (count == 0)
            return;
        if (Traits::kIsBasicType && !std::is_same<Element, bool>::value)
        {
            m_Cache.ReadRange(static_cast<void*>(&*data.begin()), count * sizeof(Element));
            return;
        }
        for (Element& element : data)
        {
            Traits::Transfer(element, *this);
            if (Traits::kAlignsAsArrayElement)
                Align();
        }
    }

    // Reads the 4-byte size of the data that follows; a size beyond the bytes left is reported and read
    // as 0, so the caller never prepares a buffer for bytes that are not there.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = 0);
    // Reads byteSize bytes into data, or skips them when data is null, then aligns; 0 moves nothing.
    void TransferTypelessData(uint32_t byteSize, void* data, int metaFlags = 0);

    template <class T> void TransferPPtr(PPtr<T>& pointer)
    {
        InstanceID id = 0;
        TransferPPtrInstanceID(id);
        pointer.SetInstanceID(id);
    }
    // With kSerializedFileData: file id and path id, converted by the persistent manager (path id 0 is
    // null); otherwise the instance id followed by an ignored 4-byte value.
    void TransferPPtrInstanceID(InstanceID& id);

    // Reads a 4-byte count of elements of at least minimumElementSize bytes each; answers 0 after
    // reporting corruption when the count is negative or the elements cannot fit in the bytes left.
    size_t ReadCount(size_t minimumElementSize);

private:
    CacheWrapReader m_Cache;
    uint32_t m_Flags;
    void* m_UserData;
};
