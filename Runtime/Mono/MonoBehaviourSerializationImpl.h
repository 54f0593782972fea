#pragma once
// What the field transfer and the array transfer share: the class-level context, the classes they
// compare with, new-object creation and the per-visitor primitives. Internal to Runtime/Mono.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIStyle.h"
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
// Whether the class carries SerializePrivateVariables, from the per-class field cache.
bool ClassSerializesPrivateFields(MonoClass* klass, const CommonScriptingClasses& common);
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

// A copy through memory (an instantiated clone, a serialized copy) writes one instance and reads the bytes
// straight into another. While it does, the strings written are kept in order, and the read hands each
// one out again where it spells the node's text: strings never change, so the copy shares its source's
// instead of making new ones. Per thread; outside such a copy every call below does nothing.
struct CarriedStrings
{
    bool writing = false;
    bool reading = false;
    int depth = 0;
    size_t count = 0;
    size_t cursor = 0;
};
extern thread_local CarriedStrings tCarriedStrings;

void KeepCarriedString(MonoString* string);
// The next kept string when it holds the text (ASCII only), else null; either way the read moves past it.
MonoString* NextCarriedString(const char* text, size_t size);

inline void CarryWrittenString(MonoString* string)
{
    if (tCarriedStrings.writing)
        KeepCarriedString(string);
}

// A string node read without the kept strings (the field already held its text): the read moves past one.
inline void PassCarriedString()
{
    if (tCarriedStrings.reading)
        ++tCarriedStrings.cursor;
}

inline MonoString* CarriedStringFor(const char* text, size_t size)
{
    return tCarriedStrings.reading ? NextCarriedString(text, size) : nullptr;
}

// The visitor's 4-byte word (int, float or a 32-bit bit pattern) at p.
template <class T>
inline void Word(T& transfer, void* p, const char* name, const char* typeName, uint32_t metaFlags = 0)
{
    if constexpr (kIsTypeTree<T>)
        transfer.TransferBasicNode(name, typeName, 4, metaFlags, p);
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

// The native record behind a managed curve, gradient, rect offset or style: its first field; null when
// the object or its record is missing.
void* NativeRecordOf(MonoObject* object);

template <class T> void BoolByte(T& transfer, bool& value, const char* name)
{
    if constexpr (kIsTypeTree<T>)
    {
        transfer.BeginTransfer(name, "bool", nullptr, 0);
        uint8_t stand = 0;
        transfer.TransferBasicData(stand);
        transfer.EndTransfer();
    }
    else if constexpr (kIsWrite<T>)
    {
        uint8_t byte = value ? 1 : 0;
        transfer.TransferBasicData(byte);
    }
    else if constexpr (kIsRead<T>)
    {
        uint8_t byte = 0;
        transfer.TransferBasicData(byte);
        value = byte != 0;
    }
    else
    {
        (void)transfer;
        (void)value;
        (void)name;
    }
}

// A style's reference under a plain "PPtr<Class>" node; the caller pushes the meta flag for the remap.
template <class T> void StyleReference(T& transfer, InstanceID& id, const char* name, const char* typeName)
{
    if constexpr (kIsTypeTree<T>)
    {
        transfer.BeginTransfer(name, typeName, nullptr, 0);
        PPtr<Object> stand;
        transfer.TransferPPtr(stand);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<T>)
    {
        PPtr<Object> pointer(id);
        transfer.TransferPPtr(pointer);
        if (transfer.IsWriteBack())
            id = pointer.GetInstanceID();
        (void)name;
        (void)typeName;
    }
    else
    {
        (void)name;
        (void)typeName;
        transfer.TransferPPtrInstanceID(id);
    }
}

template <class T> void TransferRectOffsetValue(T& transfer, RectOffset& offset, const char* name, uint32_t metaFlags)
{
    BeginNode(transfer, name, "RectOffset", metaFlags);
    Word(transfer, &offset.m_Left, "m_Left", "int");
    Word(transfer, &offset.m_Right, "m_Right", "int");
    Word(transfer, &offset.m_Top, "m_Top", "int");
    Word(transfer, &offset.m_Bottom, "m_Bottom", "int");
    EndNode(transfer);
}

template <class T> void TransferGUIStyleValue(T& transfer, GUIStyle& style, const char* name, uint32_t metaFlags)
{
    static const char* const kStateNames[] = {"m_Normal", "m_Hover", "m_Active", "m_Focused",
                                              "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    GUIStyleState* states[] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    BeginNode(transfer, name, "GUIStyle", metaFlags);
    TransferStringValue(transfer, style.m_Name, "m_Name", 0);
    transfer.Align();
    for (int i = 0; i < 8; ++i)
    {
        BeginNode(transfer, kStateNames[i], "GUIStyleState", 0);
        StyleReference(transfer, states[i]->m_Background, "m_Background", "PPtr<Texture2D>");
        BeginNode(transfer, "m_TextColor", "ColorRGBA", 0);
        Words(transfer, &states[i]->m_TextColor.r, 4, kRGBA, "float");
        EndNode(transfer);
        EndNode(transfer);
    }
    TransferRectOffsetValue(transfer, style.m_Border, "m_Border", 0);
    TransferRectOffsetValue(transfer, style.m_Margin, "m_Margin", 0);
    TransferRectOffsetValue(transfer, style.m_Padding, "m_Padding", 0);
    TransferRectOffsetValue(transfer, style.m_Overflow, "m_Overflow", 0);
    StyleReference(transfer, style.m_Font, "m_Font", "PPtr<Font>");
    Word(transfer, &style.m_FontSize, "m_FontSize", "int");
    Word(transfer, &style.m_FontStyle, "m_FontStyle", "int");
    Word(transfer, &style.m_Alignment, "m_Alignment", "int");
    BoolByte(transfer, style.m_WordWrap, "m_WordWrap");
    BoolByte(transfer, style.m_RichText, "m_RichText");
    transfer.Align();
    Word(transfer, &style.m_TextClipping, "m_TextClipping", "int");
    Word(transfer, &style.m_ImagePosition, "m_ImagePosition", "int");
    static const char* const kXY[] = {"x", "y"};
    BeginNode(transfer, "m_ContentOffset", "Vector2f", kVectorMetaFlag);
    Words(transfer, &style.m_ContentOffset.x, 2, kXY, "float");
    EndNode(transfer);
    Word(transfer, &style.m_FixedWidth, "m_FixedWidth", "float");
    Word(transfer, &style.m_FixedHeight, "m_FixedHeight", "float");
    BoolByte(transfer, style.m_StretchWidth, "m_StretchWidth");
    BoolByte(transfer, style.m_StretchHeight, "m_StretchHeight");
    transfer.Align();
    EndNode(transfer);
}

// The class level of one context: base classes, own fields, end step.
template <class T> void TransferClassLevel(ScriptTransferContext& context, T& transfer);

// The array or list field (type code 0x1D or 0x15) of the level's class.
template <class T>
void TransferArrayField(MonoObject* instance, MonoClassField* field, const char* name, ScriptTransferContext& context,
                        T& transfer, MonoType* type, int typeCode);

// Whether the type-tree pass over the array or list field only appends nodes: a plain array whose
// elements are no nested objects and no unsupported enum (a list may be made, a nested level may log).
bool ArrayFieldTreeOnlyAppends(const ScriptTransferContext& context, MonoClassField* field, MonoType* type,
                               int typeCode);

inline bool ThreadSafeLookup(uint32_t flags)
{
    return (flags & kLoadedOnLoadingThread) != 0;
}
} // namespace ScriptSerialization
