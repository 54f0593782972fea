#pragma once
// How each kind of field is handed to a transfer visitor. Basic values (1, 2, 4 or 8 bytes), strings,
// vector-like containers and persistent pointers have their own visitor calls; any other type is a
// compound whose member `template <class TransferFunction> void Transfer(TransferFunction&)` lists its
// fields. kMinimumSerializedSize is the fewest bytes one value can take in serialized data, used to
// check array counts read from data against the bytes really left.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

template <class T> class dynamic_array;
template <class T> class PPtr;

// The serialized type names of basic values: by width and signedness; an enum is named by its width.
template <class T> inline const char* BasicTypeString()
{
    if (std::is_same<T, bool>::value)
        return "bool";
    if (std::is_same<T, char>::value)
        return "char";
    if (std::is_floating_point<T>::value)
        return sizeof(T) == 4 ? "float" : "double";
    const bool isSigned = std::is_enum<T>::value || std::is_signed<T>::value;
    switch (sizeof(T))
    {
    case 1:
        return isSigned ? "SInt8" : "UInt8";
    case 2:
        return isSigned ? "SInt16" : "UInt16";
    case 4:
        return isSigned ? "SInt32" : "UInt32";
    default:
        return isSigned ? "SInt64" : "UInt64";
    }
}

template <class T, class Enable = void> struct SerializeTraits
{
    enum : size_t
    {
        // A compound takes at least one byte per element; one whose transfer writes nothing cannot be
        // stored in an array read from untrusted data.
        kMinimumSerializedSize = 1
    };
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignsAsArrayElement = false;
    // A compound names its type itself (only the type-tree visitor asks).
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
struct SerializeTraits<T,
                       typename std::enable_if<std::is_arithmetic<T>::value || std::is_enum<T>::value>::type>
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "basic values are 1, 2, 4 or 8 bytes wide");
    enum : size_t
    {
        kMinimumSerializedSize = sizeof(T)
    };
    static constexpr bool kIsBasicType = true;
    static constexpr bool kAlignsAsArrayElement = false;
    static const char* GetTypeString() { return BasicTypeString<T>(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

template <class Traits, class Allocator> struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
{
    enum : size_t
    {
        kMinimumSerializedSize = 4
    };
    static constexpr bool kIsBasicType = false;
    // A string aligns after itself as an array element; standing alone its owner calls Align.
    static constexpr bool kAlignsAsArrayElement = true;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction>
    static void Transfer(std::basic_string<char, Traits, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferString(data);
    }
};

template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
{
    enum : size_t
    {
        kMinimumSerializedSize = 4
    };
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignsAsArrayElement = false;
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T> struct SerializeTraits<dynamic_array<T>>
{
    enum : size_t
    {
        kMinimumSerializedSize = 4
    };
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignsAsArrayElement = false;
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> static void Transfer(dynamic_array<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T> struct SerializeTraits<PPtr<T>>
{
    enum : size_t
    {
        kMinimumSerializedSize = 8
    };
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignsAsArrayElement = false;
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data);
    }
};

// Plain values. A compound whose persistent form is exactly its memory bytes (every field a basic value
// of 1, 2 or 4 bytes, listed in memory order, no padding, nothing done to it after reading) declares
//     static constexpr bool kSerializedAsPlainBytes = true;
// and the binary read may then copy it, alone or as a run of array elements, in one bounded copy. A type
// whose persistent order is a fixed rearrangement of its memory (a matrix stored row by row) declares
// the flag too, with
//     static void FromSerializedBytes(const void* serialized, T* values, size_t count);
// which fills count values from their serialized bytes, also in place (serialized the memory of values). Every other visitor keeps using the fields.
template <class T, class Enable = void> struct SerializePlainBytes
{
    static constexpr bool kValue = false;
};

template <class T> struct SerializePlainBytes<T, typename std::enable_if<T::kSerializedAsPlainBytes>::type>
{
    static_assert(std::is_trivially_copyable<T>::value, "a plain value is copied as bytes");

    template <class U, class = void> struct HasFromSerializedBytes : std::false_type
    {
    };
    template <class U>
    struct HasFromSerializedBytes<U, decltype(U::FromSerializedBytes(static_cast<const void*>(nullptr),
                                                                     static_cast<U*>(nullptr), size_t()))>
        : std::true_type
    {
    };

    static constexpr bool kValue = true;
    // The bytes must be rearranged on the way into memory.
    static constexpr bool kNeedsConversion = HasFromSerializedBytes<T>::value;

    static void FromSerializedBytes(const void* serialized, T* values, size_t count)
    {
        if constexpr (kNeedsConversion)
            T::FromSerializedBytes(serialized, values, count);
        else
            std::memcpy(static_cast<void*>(values), serialized, count * sizeof(T));
    }
};

// Resizing the containers an array transfer reads into; new elements are value-initialised so that a
// read cut short leaves zeros.
template <class T, class Allocator>
inline void ResizeSTLStyleArray(std::vector<T, Allocator>& data, size_t count)
{
    data.resize(count);
}

template <class T> inline void ResizeSTLStyleArray(dynamic_array<T>& data, size_t count)
{
    data.resize_initialized(count, T());
}
