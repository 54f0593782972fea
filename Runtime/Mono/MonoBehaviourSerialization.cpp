#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/image.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ScriptSerialization
{
namespace
{
enum FieldKind
{
    kSkipField,
    kBoolField,
    kByteField,
    kIntField,
    kFloatField,
    kDoubleField,
    kStringField,
    kEngineValueField,
    kReferenceField,
    kCurveField,
    kGradientField,
    kRectOffsetField,
    kGUIStyleField,
    kNestedField,
    kArrayField,
    kUnsupportedEnumField,
};

constexpr uint32_t kFieldStatic = 0x0010;
constexpr uint32_t kFieldInitOnly = 0x0020;
constexpr uint32_t kFieldNotSerialized = 0x0080;
constexpr uint32_t kFieldAccessMask = 0x0007;
constexpr uint32_t kFieldFamily = 4;
constexpr uint32_t kTypeSerializable = 0x2000;

bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    if (attribute == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(klass, field);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attribute) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

bool IsFieldSelected(const ScriptTransferContext& context, MonoClassField* field)
{
    const uint32_t flags = mono_field_get_flags(field);
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    const uint32_t access = flags & kFieldAccessMask;
    if ((access & 1) == 0 && access != kFieldFamily)
        return true;
    return context.serializePrivate ||
           FieldHasAttribute(context.klass, field, context.commonClasses->serializeField);
}

FieldKind KindOfField(const ScriptTransferContext& context, MonoType* type, int code, MonoClass** fieldClass,
                      EngineValue* value)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    switch (code)
    {
    case MONO_TYPE_BOOLEAN:
        return kBoolField;
    case MONO_TYPE_U1:
        return kByteField;
    case MONO_TYPE_I4:
        return kIntField;
    case MONO_TYPE_R4:
        return kFloatField;
    case MONO_TYPE_R8:
        return kDoubleField;
    case MONO_TYPE_STRING:
        return kStringField;
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_type_get_class(type);
        *fieldClass = klass;
        *value = EngineValueOfClass(common, klass);
        if (*value != kNotEngineValue)
            return kEngineValueField;
        if (klass != nullptr && mono_class_is_enum(klass))
        {
            const int base = EnumBaseTypeCode(klass);
            if (base == MONO_TYPE_U1)
                return kByteField;
            if (base == MONO_TYPE_I4)
                return kIntField;
            return kUnsupportedEnumField;
        }
        return kSkipField;
    }
    case MONO_TYPE_CLASS:
    {
        MonoClass* klass = mono_type_get_class(type);
        *fieldClass = klass;
        if (klass == nullptr || IsDelegateClass(common, klass))
            return kSkipField;
        if (IsEngineObjectClass(klass))
            return kReferenceField;
        if (klass == common.animationCurve)
            return kCurveField;
        if (klass == common.gradient)
            return kGradientField;
        if (klass == common.rectOffset)
            return kRectOffsetField;
        if (klass == common.guiStyle)
            return kGUIStyleField;
        if (klass == context.klass)
            return kSkipField;
        if (IsSerializableScriptClass(klass))
            return kNestedField;
        return kSkipField;
    }
    case MONO_TYPE_GENERICINST:
    case MONO_TYPE_SZARRAY:
        return kArrayField;
    default:
        return kSkipField;
    }
}

MonoObject* GetObjectField(MonoObject* instance, MonoClassField* field)
{
    MonoObject* value = nullptr;
    mono_field_get_value(instance, field, &value);
    return value;
}

// The field's object, a new one stored in its place when it is null and there is an instance.
MonoObject* FilledObjectField(MonoObject* instance, MonoClassField* field, MonoClass* klass)
{
    if (instance == nullptr)
        return nullptr;
    MonoObject* value = GetObjectField(instance, field);
    if (value == nullptr)
    {
        value = NewScriptObject(klass);
        mono_field_set_value(instance, field, value);
    }
    return value;
}

template <class T> void TransferCurve(T& transfer, const char* name)
{
    // The curve's native record comes with the animation natives; until then every curve is empty, and
    // its stream keeps the curve's full form so readers of later files stay in step.
    static const char* const kKeyNames[] = {"time", "value", "inSlope", "outSlope"};
    BeginNode(transfer, name, "AnimationCurve", kScriptFieldMetaFlag);
    if constexpr (kIsTypeTree<T>)
    {
        transfer.SetVersion(2);
        transfer.BeginTransfer("m_Curve", "vector", nullptr, 0x0001);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        transfer.BeginTransfer("data", "Keyframe", nullptr, 0);
        uint32_t stand[4] = {};
        Words(transfer, stand, 4, kKeyNames, "float");
        transfer.EndTransfer();
        transfer.EndVariableSizeTransfer();
        transfer.EndTransfer();
        int32_t wrap = 0;
        transfer.BeginTransfer("m_PreInfinity", "int", nullptr, 0x0001);
        transfer.TransferBasicData(wrap);
        transfer.EndTransfer();
        transfer.BeginTransfer("m_PostInfinity", "int", nullptr, 0x0001);
        transfer.TransferBasicData(wrap);
        transfer.EndTransfer();
    }
    else if constexpr (kIsWrite<T>)
    {
        int32_t zero = 0;
        transfer.TransferBasicData(zero);
        int32_t wrap = 2;
        transfer.TransferBasicData(wrap);
        transfer.TransferBasicData(wrap);
    }
    else if constexpr (kIsRead<T>)
    {
        const size_t count = transfer.ReadCount(16);
        for (size_t i = 0; i < count * 4; ++i)
        {
            float skipped;
            transfer.TransferBasicData(skipped);
        }
        int32_t wrap;
        transfer.TransferBasicData(wrap);
        transfer.TransferBasicData(wrap);
    }
    EndNode(transfer);
}

template <class T> void TransferNestedField(ScriptTransferContext& context, T& transfer, MonoClassField* field,
                                            const char* name, MonoClass* klass)
{
    ScriptTransferContext nested;
    nested.instance = FilledObjectField(context.instance, field, klass);
    nested.klass = klass;
    nested.serializePrivate = ClassHasAttribute(klass, context.commonClasses->serializePrivateVariables);
    nested.commonClasses = context.commonClasses;
    nested.depth = context.depth + 1;
    BeginNode(transfer, name, mono_class_get_name(klass), kScriptFieldMetaFlag);
    if constexpr (kIsRemap<T>)
        transfer.PushMetaFlag(kScriptFieldMetaFlag);
    TransferClassLevel(nested, transfer);
    if constexpr (kIsRemap<T>)
        transfer.PopMetaFlag();
    EndNode(transfer);
}

template <class T> void TransferReferenceField(ScriptTransferContext& context, T& transfer, MonoClassField* field,
                                               const char* name, MonoClass* klass)
{
    MonoObject* instance = context.instance;
    InstanceID id = 0;
    if (instance != nullptr && !kIsRead<T>)
        id = InstanceIDOfWrapper(GetObjectField(instance, field));
    TransferReferenceID(transfer, id, name, klass);
    if (instance == nullptr)
        return;
    bool store = kIsRead<T>;
    if constexpr (kIsRemap<T>)
        store = transfer.IsWriteBack();
    if (store)
        mono_field_set_value(instance, field, WrapperForField(id, klass, ThreadSafeLookup(transfer.GetFlags())));
}

// Answers false when the level must end here (a nested class beyond the depth limit).
template <class T> bool TransferField(ScriptTransferContext& context, T& transfer, MonoClassField* field,
                                      uint8_t* scratch)
{
    MonoType* type = mono_field_get_type(field);
    const int code = mono_type_get_type(type);
    MonoClass* fieldClass = nullptr;
    EngineValue value = kNotEngineValue;
    const FieldKind kind = KindOfField(context, type, code, &fieldClass, &value);
    if (kind == kSkipField)
        return true;
    const char* name = mono_field_get_name(field);
    MonoObject* instance = context.instance;
    // Values are copied in place; the type-tree pass without an instance describes a scratch value.
    uint8_t* address = instance != nullptr ? reinterpret_cast<uint8_t*>(instance) + mono_field_get_offset(field)
                                           : scratch;
    switch (kind)
    {
    case kBoolField:
    case kByteField:
    {
        if constexpr (kIsTypeTree<T>)
        {
            uint8_t stand = 0;
            transfer.BeginTransfer(name, "UInt8", nullptr,
                                   kScriptFieldMetaFlag | (kind == kBoolField ? kBoolMetaFlag : 0));
            transfer.TransferBasicData(stand);
            transfer.EndTransfer();
        }
        else if constexpr (kIsRead<T>)
        {
            uint8_t byte = 0;
            transfer.TransferBasicData(byte);
            // A damaged byte never makes a bool other than 0 or 1.
            *address = kind == kBoolField ? (byte != 0 ? 1 : 0) : byte;
        }
        else if constexpr (kIsWrite<T>)
            transfer.TransferBasicData(*address);
        transfer.Align();
        return true;
    }
    case kIntField:
        Word(transfer, address, name, "int");
        return true;
    case kFloatField:
        Word(transfer, address, name, "float");
        return true;
    case kDoubleField:
        if constexpr (kIsTypeTree<T>)
        {
            double stand = 0;
            transfer.BeginTransfer(name, "double", nullptr, kScriptFieldMetaFlag);
            transfer.TransferBasicData(stand);
            transfer.EndTransfer();
        }
        else if constexpr (!kIsRemap<T>)
            transfer.TransferBasicData(*reinterpret_cast<uint64_t*>(address));
        return true;
    case kStringField:
    {
        std::string text;
        if constexpr (kIsWrite<T>)
        {
            if (instance != nullptr)
            {
                MonoString* string = reinterpret_cast<MonoString*>(GetObjectField(instance, field));
                if (string != nullptr)
                {
                    char* utf8 = mono_string_to_utf8(string);
                    if (utf8 != nullptr)
                        text = utf8;
                    mono_free(utf8);
                }
            }
        }
        TransferStringValue(transfer, text, name, kScriptFieldMetaFlag);
        if constexpr (kIsRead<T>)
        {
            if (instance != nullptr)
                mono_field_set_value(instance, field, ScriptingStringNewFromStdString(text));
        }
        return true;
    }
    case kEngineValueField:
        TransferEngineValue(transfer, value, address, name, kScriptFieldMetaFlag);
        return true;
    case kReferenceField:
        TransferReferenceField(context, transfer, field, name, fieldClass);
        return true;
    case kCurveField:
        FilledObjectField(instance, field, fieldClass);
        TransferCurve(transfer, name);
        return true;
    case kGradientField:
        // The gradient's native record and its stored form come with the gradient natives.
        FilledObjectField(instance, field, fieldClass);
        BeginNode(transfer, name, "GradientNEW", kScriptFieldMetaFlag);
        EndNode(transfer);
        return true;
    case kRectOffsetField:
    case kGUIStyleField:
        // Their native records are the GUI's; until they exist these fields are left out of every pass.
        return true;
    case kNestedField:
        if (context.depth > kMaxNestedDepth)
            return false;
        TransferNestedField(context, transfer, field, name, fieldClass);
        return true;
    case kArrayField:
        TransferArrayField(instance, field, name, context, transfer, type, code);
        return true;
    case kUnsupportedEnumField:
        LogUnsupportedEnum(name, "Runtime/Mono/MonoBehaviourSerialization", 564);
        return true;
    case kSkipField:
        break;
    }
    return true;
}
} // namespace

template <class T> void TransferClassLevel(ScriptTransferContext& context, T& transfer)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    MonoClass* parent = mono_class_get_parent(context.klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject)
    {
        ScriptTransferContext base = context;
        base.klass = parent;
        base.serializePrivate = ClassHasAttribute(parent, common.serializePrivateVariables);
        TransferClassLevel(base, transfer);
    }
    alignas(16) uint8_t scratch[64] = {};
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
    {
        if (!IsFieldSelected(context, field))
            continue;
        if (!TransferField(context, transfer, field, scratch))
            return;
    }
    if constexpr (kIsRead<T> || kIsRemap<T>)
    {
        bool endStep = kIsRead<T>;
        if constexpr (kIsRemap<T>)
            endStep = transfer.IsWriteBack();
        if (endStep && context.instance != nullptr && common.guiStyle != nullptr && context.klass == common.guiStyle)
        {
            MonoMethod* apply = mono_class_get_method_from_name(common.guiStyle, "Apply", 0);
            if (apply != nullptr)
            {
                MonoException* exception = nullptr;
                InvokeMethodLogException(apply, context.instance, nullptr, &exception);
            }
        }
    }
}

template void TransferClassLevel(ScriptTransferContext&, BinaryWriteTransfer&);
template void TransferClassLevel(ScriptTransferContext&, BinaryReadTransfer&);
template void TransferClassLevel(ScriptTransferContext&, PPtrRemapTransfer&);
template void TransferClassLevel(ScriptTransferContext&, TypeTreeTransfer&);

template <class T>
void TransferEngineValue(T& transfer, EngineValue kind, void* p, const char* name, uint32_t metaFlags)
{
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    static const char* const kMatrix[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                          "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    uint32_t* words = static_cast<uint32_t*>(p);
    switch (kind)
    {
    case kValueVector2:
        BeginNode(transfer, name, "Vector2f", metaFlags | kVectorMetaFlag);
        Words(transfer, words, 2, kXYZW, "float");
        break;
    case kValueVector3:
        BeginNode(transfer, name, "Vector3f", metaFlags | kVectorMetaFlag);
        Words(transfer, words, 3, kXYZW, "float");
        break;
    case kValueVector4:
        BeginNode(transfer, name, "Vector4f", metaFlags);
        Words(transfer, words, 4, kXYZW, "float");
        break;
    case kValueRect:
        BeginNode(transfer, name, "Rectf", metaFlags);
        Words(transfer, words, 4, kRect, "float");
        break;
    case kValueQuaternion:
        BeginNode(transfer, name, "Quaternionf", metaFlags);
        Words(transfer, words, 4, kXYZW, "float");
        break;
    case kValueMatrix4x4:
        // Stored row by row; the managed value holds its columns one after the other.
        BeginNode(transfer, name, "Matrix4x4f", metaFlags);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                Word(transfer, words + column * 4 + row, kMatrix[row * 4 + column], "float");
        break;
    case kValueBounds:
        BeginNode(transfer, name, "AABB", metaFlags);
        BeginNode(transfer, "m_Center", "Vector3f", 0);
        Words(transfer, words, 3, kXYZW, "float");
        EndNode(transfer);
        BeginNode(transfer, "m_Extent", "Vector3f", 0);
        Words(transfer, words + 3, 3, kXYZW, "float");
        EndNode(transfer);
        break;
    case kValueColor:
        BeginNode(transfer, name, "ColorRGBA", metaFlags);
        Words(transfer, words, 4, kRGBA, "float");
        break;
    case kValueColor32:
        BeginNode(transfer, name, "ColorRGBA", metaFlags);
        Word(transfer, words, "rgba", "UInt32");
        break;
    case kValueLayerMask:
        BeginNode(transfer, name, "BitField", metaFlags);
        Word(transfer, words, "m_Bits", "UInt32");
        break;
    case kNotEngineValue:
        return;
    }
    EndNode(transfer);
}

template void TransferEngineValue(BinaryWriteTransfer&, EngineValue, void*, const char*, uint32_t);
template void TransferEngineValue(BinaryReadTransfer&, EngineValue, void*, const char*, uint32_t);
template void TransferEngineValue(PPtrRemapTransfer&, EngineValue, void*, const char*, uint32_t);
template void TransferEngineValue(TypeTreeTransfer&, EngineValue, void*, const char*, uint32_t);

EngineValue EngineValueOfClass(const CommonScriptingClasses& common, MonoClass* klass)
{
    if (klass == nullptr)
        return kNotEngineValue;
    const MonoClass* const classes[] = {common.vector2, common.vector3, common.vector4,   common.rect,
                                        common.quaternion, common.matrix4x4, common.bounds, common.color,
                                        common.color32, common.layerMask};
    for (int i = 0; i < static_cast<int>(sizeof(classes) / sizeof(classes[0])); ++i)
        if (classes[i] == klass)
            return static_cast<EngineValue>(i);
    return kNotEngineValue;
}

size_t EngineValueSize(EngineValue value)
{
    static const size_t kSizes[] = {8, 12, 16, 16, 16, 64, 24, 16, 4, 4};
    return value == kNotEngineValue ? 0 : kSizes[value];
}

bool ClassHasAttribute(MonoClass* klass, MonoClass* attribute)
{
    if (klass == nullptr || attribute == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attribute) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

bool IsSerializableScriptClass(MonoClass* klass)
{
    if ((mono_class_get_flags(klass) & kTypeSerializable) == 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 2;
}

bool IsDelegateClass(const CommonScriptingClasses& common, MonoClass* klass)
{
    return common.multicastDelegate != nullptr &&
           (klass == common.multicastDelegate || mono_class_is_subclass_of(klass, common.multicastDelegate, false));
}

bool IsEngineObjectClass(MonoClass* klass)
{
    return ScriptingClassToClassID(klass) != -1;
}

MonoObject* NewScriptObject(MonoClass* klass)
{
    MonoObject* object = CreateScriptingObject(klass);
    if (object == nullptr)
        return nullptr;
    MonoException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        ReportScriptException(exception, 0, "");
    return object;
}

MonoObject* WrapperForField(InstanceID id, MonoClass* declared, bool threadSafe)
{
    if (id == 0)
        return nullptr;
    MonoObject* wrapper = reinterpret_cast<MonoObject*>(WrapObjectByInstanceID(id, threadSafe));
    if (wrapper == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(wrapper);
    // The stream carries no class: an object of another class never lands in a typed field.
    if (declared != nullptr && klass != declared && !mono_class_is_subclass_of(klass, declared, false))
        return nullptr;
    return wrapper;
}

InstanceID InstanceIDOfWrapper(MonoObject* wrapper)
{
    return GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectWrapper*>(wrapper));
}

int EnumBaseTypeCode(MonoClass* enumClass)
{
    MonoType* base = mono_class_enum_basetype(enumClass);
    return base != nullptr ? mono_type_get_type(base) : 0;
}

void LogUnsupportedEnum(const char* fieldName, const char* file, int line)
{
    std::string message = std::string("Unsupported enum type: ") + (fieldName != nullptr ? fieldName : "");
    LogMessageString(message, 0, file, line, kLogModeError);
}
} // namespace ScriptSerialization

namespace
{
template <class T> void TransferInstance(T& transfer, MonoObject* instance, MonoClass* klass)
{
    using namespace ScriptSerialization;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return;
    ScriptTransferContext context;
    context.instance = instance;
    context.klass = klass;
    context.commonClasses = &manager->GetCommonClasses();
    context.serializePrivate = ClassHasAttribute(klass, context.commonClasses->serializePrivateVariables);
    context.depth = 0;
    TransferClassLevel(context, transfer);
}

template <class T> void TransferBehaviourFields(MonoBehaviour& behaviour, T& transfer)
{
    TransferInstance(transfer, behaviour.GetInstance(), behaviour.GetClass());
}
} // namespace

void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void TransferScriptInstance(PPtrRemapTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void InstallScriptFieldTransfer()
{
    ScriptFieldTransfer transfer;
    transfer.write = &TransferBehaviourFields<BinaryWriteTransfer>;
    transfer.read = &TransferBehaviourFields<BinaryReadTransfer>;
    transfer.remap = &TransferBehaviourFields<PPtrRemapTransfer>;
    transfer.typeTree = &TransferBehaviourFields<TypeTreeTransfer>;
    SetScriptFieldTransfer(transfer);
}
