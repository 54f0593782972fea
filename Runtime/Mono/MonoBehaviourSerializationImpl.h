#pragma once
// What the field transfer and the array transfer share: the class-level context, the classes they
// compare with, new-object creation and the per-visitor primitives. Internal to Runtime/Mono.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace ScriptSerialization
{
// Meta flag of every script field and array element node.
constexpr uint32_t kScriptFieldMetaFlag = 0x0800;
constexpr uint32_t kBoolMetaFlag = 0x0100;
constexpr uint32_t kVectorMetaFlag = 0x00200000;
// A nested-class field is entered only from levels up to this depth.
constexpr int kMaxNestedDepth = 7;

struct ScriptTransferContext
{
    MonoObject* instance;
    MonoClass* klass;
    bool serializePrivate;
    const CommonScriptingClasses* commonClasses;
    int depth;
};

template <class T> constexpr bool kIsWrite = std::is_same<T, BinaryWriteTransfer>::value;
template <class T> constexpr bool kIsRead = std::is_same<T, BinaryReadTransfer>::value;
template <class T> constexpr bool kIsRemap = std::is_same<T, PPtrRemapTransfer>::value;
template <class T> constexpr bool kIsTypeTree = std::is_same<T, TypeTreeTransfer>::value;

// Kinds of engine values, also the element kinds of arrays.
enum EngineValue
{
    kNotEngineValue = -1,
    kValueVector2,
    kValueVector3,
    kValueVector4,
    kValueRect,
    kValueQuaternion,
    kValueMatrix4x4,
    kValueBounds,
    kValueColor,
    kValueColor32,
    kValueLayerMask,
};

EngineValue EngineValueOfClass(const CommonScriptingClasses& common, MonoClass* klass);
// Bytes of the value in managed memory.
size_t EngineValueSize(EngineValue value);

// True when the class carries the attribute (its attribute list freed after the test).
bool ClassHasAttribute(MonoClass* klass, MonoClass* attribute);
bool IsSerializableScriptClass(MonoClass* klass);
bool IsDelegateClass(const CommonScriptingClasses& common, MonoClass* klass);
bool IsEngineObjectClass(MonoClass* klass);
// A new object of the class with its parameterless constructor run; an exception is reported and the
// object answered all the same.
MonoObject* NewScriptObject(MonoClass* klass);
// The wrapper of the id when its object fits the declared class, else null.
MonoObject* WrapperForField(InstanceID id, MonoClass* declared, bool threadSafe);
InstanceID InstanceIDOfWrapper(MonoObject* wrapper);
// 0 for byte and int enums' base codes; the underlying type code of an enum class.
int EnumBaseTypeCode(MonoClass* enumClass);
void LogUnsupportedEnum(const char* fieldName, const char* file, int line);

// The visitor's 4-byte word (int, float or a 32-bit bit pattern) at p.
template <class T> inline void Word(T& transfer, void* p, const char* name, const char* typeName)
{
    if constexpr (kIsTypeTree<T>)
    {
        transfer.BeginTransfer(name, typeName, nullptr, 0);
        uint32_t stand = 0;
        transfer.TransferBasicData(stand);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<T>)
    {
        (void)transfer;
        (void)p;
    }
    else
        transfer.TransferBasicData(*static_cast<uint32_t*>(p));
}

template <class T> inline void Words(T& transfer, void* p, int count, const char* const* names, const char* typeName)
{
    for (int i = 0; i < count; ++i)
        Word(transfer, static_cast<uint32_t*>(p) + i, names[i], typeName);
}

template <class T> inline void BeginNode(T& transfer, const char* name, const char* typeName, uint32_t metaFlags)
{
    if constexpr (kIsTypeTree<T>)
        transfer.BeginTransfer(name, typeName, nullptr, metaFlags);
    else
    {
        (void)transfer;
        (void)name;
        (void)typeName;
        (void)metaFlags;
    }
}

template <class T> inline void EndNode(T& transfer)
{
    if constexpr (kIsTypeTree<T>)
        transfer.EndTransfer();
    else
        (void)transfer;
}

// One engine value at p (managed layout) as a node of the field's name.
template <class T>
void TransferEngineValue(T& transfer, EngineValue kind, void* p, const char* name, uint32_t metaFlags);

// A string node: count, bytes, align.
template <class T> void TransferStringValue(T& transfer, std::string& value, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsTypeTree<T>)
    {
        transfer.BeginTransfer(name, "string", nullptr, metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0x0001);
        char element = 0;
        transfer.Transfer(element, "data");
        transfer.EndVariableSizeTransfer();
        transfer.GetActiveNode()->m_ByteSize = -1;
        transfer.EndTransfer();
        transfer.Align();
    }
    else if constexpr (kIsRemap<T>)
    {
        (void)transfer;
        (void)value;
    }
    else
    {
        transfer.TransferString(value);
        transfer.Align();
    }
    (void)name;
    (void)metaFlags;
}

// A reference's two words under its "PPtr<$Class>" node; id is read, handed to the remapper or written.
template <class T> void TransferReferenceID(T& transfer, InstanceID& id, const char* name, MonoClass* klass)
{
    if constexpr (kIsTypeTree<T>)
    {
        std::string typeName = std::string("PPtr<$") + mono_class_get_name(klass) + ">";
        transfer.BeginTransfer(name, typeName.c_str(), nullptr, kScriptFieldMetaFlag);
        PPtr<Object> stand;
        transfer.TransferPPtr(stand);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<T>)
    {
        PPtr<Object> pointer(id);
        transfer.PushMetaFlag(kScriptFieldMetaFlag);
        transfer.TransferPPtr(pointer);
        transfer.PopMetaFlag();
        id = pointer.GetInstanceID();
    }
    else
    {
        (void)name;
        (void)klass;
        transfer.TransferPPtrInstanceID(id);
    }
}

// The class level of one context: base classes, own fields, end step.
template <class T> void TransferClassLevel(ScriptTransferContext& context, T& transfer);

// The array or list field (type code 0x1D or 0x15) of the level's class.
template <class T>
void TransferArrayField(MonoObject* instance, MonoClassField* field, const char* name, ScriptTransferContext& context,
                        T& transfer, MonoType* type, int typeCode);

inline bool ThreadSafeLookup(uint32_t flags)
{
    return (flags & kLoadedOnLoadingThread) != 0;
}
} // namespace ScriptSerialization
