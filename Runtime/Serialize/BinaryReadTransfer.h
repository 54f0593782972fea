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
        if constexpr (SerializePlainBytes<T>::kValue)
            TransferPlainBytes(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    // A plain value (SerializeTraits.h) inside the locked block is one copy; anywhere else it is read
    // field by field, so a value that crosses a block or runs past the data behaves exactly as its fields
    // do (the same corruption message, the same zeros).
    template <class T> void TransferPlainBytes(T& data)
    {
        typedef SerializePlainBytes<T> Plain;
        T value;
        bool read;
        if constexpr (Plain::kNeedsConversion)
        {
            alignas(T) unsigned char bytes[sizeof(T)];
            read = m_Cache.ReadInBlock(bytes, sizeof(T));
            if (read)
                Plain::FromSerializedBytes(bytes, &value, 1);
        }
        else
            read = m_Cache.ReadInBlock(&value, sizeof(T));
        if (read)
            // Stored through its own type, which cannot alias the cursor (see CacheWrapReader::Read).
            data = value;
        else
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
        if constexpr (SerializePlainBytes<Element>::kValue)
        {
            // The elements that lie wholly in the readable bytes are one bounded copy; the rest (only on
            // truncated data) are read field by field, which reports the shortfall at the same field with
            // the same message and leaves the same zeros as an element-by-element read.
            Element* elements = &*data.begin();
            const size_t readable = m_Cache.GetReadableByteCount() / sizeof(Element);
            const size_t whole = count < readable ? count : readable;
            if (whole != 0)
                ReadPlainElements(elements, whole);
            for (size_t i = whole; i < count; ++i)
                Traits::Transfer(elements[i], *this);
            return;
        }
        for (Element& element : data)
        {
            Traits::Transfer(element, *this);
            if (Traits::kAlignsAsArrayElement)
                Align();
        }
    }

    // Reads count plain values that all lie in the readable bytes.
    template <class T> void ReadPlainElements(T* elements, size_t count)
    {
        typedef SerializePlainBytes<T> Plain;
        if constexpr (!Plain::kNeedsConversion)
            m_Cache.ReadRange(static_cast<void*>(elements), count * sizeof(T));
        else if (const uint8_t* mapped = m_Cache.MapRange(count * sizeof(T)))
            // Held in memory already: converted straight into place, one pass over the bytes.
            Plain::FromSerializedBytes(mapped, elements, count);
        else
        {
            // A chunk at a time, converted in place while it is still in the first-level cache.
            const size_t perChunk = 16384 / sizeof(T) > 0 ? 16384 / sizeof(T) : 1;
            for (size_t done = 0; done < count;)
            {
                const size_t chunk = count - done < perChunk ? count - done : perChunk;
                m_Cache.ReadRange(static_cast<void*>(elements + done), chunk * sizeof(T));
                Plain::FromSerializedBytes(elements + done, elements + done, chunk);
                done += chunk;
            }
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
