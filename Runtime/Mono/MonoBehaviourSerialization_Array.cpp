/*
 * Carries one array or list field of a script instance through the write, read, remap or type-tree
 * visitor. ArrayPlanOfField works out what the elements are, and TransferArrayField then finds the
 * array, in the field itself or inside the list it holds, and branches on the visitor. Plain kinds
 * move as one block of memory, matrices excepted; the others go element by element, nested objects
 * through TransferClassLevel one level deeper. DescribeElements, WriteElements and ReadElements
 * must agree on order, padding and skipped kinds, because element data is written without names. A
 * new array is stored in its owner at the end.
 */
#include <unordered_map>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/image.h>

#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace ScriptSerialization
{
namespace
{
enum ElementKind
{
    // The default kind: the field is left out of every pass without a message, so it takes no
    // bytes and no tree node.
    kNoElements,
    // Also covers bool and enums based on byte; these are the elements followed by an align.
    kByteElements,
    kIntElements,
    kFloatElements,
    kStringElements,
    // Engine structs other than Bounds; ElementInfo::value says which one.
    kValueElements,
    kReferenceElements,
    kNestedElements,
    kRectOffsetElements,
    kStyleElements,
    // Left out of the stream like kNoElements, but each pass over the field logs it.
    kUnsupportedEnumElements,
};

// The stream form of one element. Test kind first: value can be set while kind is still
// kNoElements, as happens for Bounds.
struct ElementInfo
{
    ElementKind kind = kNoElements;
    // Asks for two things beyond a byte array: the bool meta flag in the type tree and the
    // clean-up to 0 or 1 after a read.
    bool isBool = false;
    EngineValue value = kNotEngineValue;
};

// Picks the kind from the element class alone, so all four passes reach the same answer. A kind
// that is not recognised comes back as kNoElements.
ElementInfo KindOfElement(const ScriptTransferContext& context, MonoClass* elementClass)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    ElementInfo info;
    if (elementClass == nullptr)
        return info;
    const int code = mono_type_get_type(mono_class_get_type(elementClass));
    switch (code)
    {
    case MONO_TYPE_BOOLEAN:
        info.kind = kByteElements;
        info.isBool = true;
        return info;
    case MONO_TYPE_U1:
        info.kind = kByteElements;
        return info;
    case MONO_TYPE_I4:
        info.kind = kIntElements;
        return info;
    case MONO_TYPE_R4:
        info.kind = kFloatElements;
        return info;
    case MONO_TYPE_STRING:
        info.kind = kStringElements;
        return info;
    case MONO_TYPE_VALUETYPE:
        info.value = EngineValueOfClass(common, elementClass);
        // Bounds is an engine value but not an element kind, so a Bounds array ends as
        // kNoElements. It also fails the enum test below, which asks for kNotEngineValue.
        if (info.value != kNotEngineValue && info.value != kValueBounds)
        {
            info.kind = kValueElements;
            return info;
        }
        // An enum reports MONO_TYPE_VALUETYPE, so its underlying type decides: a byte enum is
        // stored like byte[], an int enum like int[], and a short enum becomes the unsupported
        // kind. A script struct that is no enum stays kNoElements.
        if (info.value == kNotEngineValue && mono_class_is_enum(elementClass))
        {
            const int base = EnumBaseTypeCode(elementClass);
            info.kind = base == MONO_TYPE_U1   ? kByteElements
                        : base == MONO_TYPE_I4 ? kIntElements
                                               : kUnsupportedEnumElements;
        }
        return info;
    case MONO_TYPE_CLASS:
        // The order of these tests matters: delegates are dropped first, and engine objects are
        // stored as references before the serializable test could treat them as nested data.
        if (IsDelegateClass(common, elementClass))
            return info;
        if (IsEngineObjectClass(elementClass))
            info.kind = kReferenceElements;
        else if (elementClass == common.rectOffset)
            info.kind = kRectOffsetElements;
        else if (elementClass == common.guiStyle)
            info.kind = kStyleElements;
        else if (IsSerializableScriptClass(elementClass))
            info.kind = kNestedElements;
        return info;
    // Other codes have no element form here, for example the inner arrays of int[][] or 64-bit
    // numbers.
    default:
        return info;
    }
}

// Serves as both the stride in managed memory and the test for block copying: 0 means the elements
// must be moved one at a time.
size_t PlainElementSize(const ElementInfo& info)
{
    switch (info.kind)
    {
    case kByteElements:
        return 1;
    case kIntElements:
    case kFloatElements:
        return 4;
    case kValueElements:
        return EngineValueSize(info.value);
    default:
        return 0;
    }
}

// The bytes of one element in the stream at the least, to bound a count read from damaged data.
size_t MinimumElementBytes(const ElementInfo& info)
{
    // Each value must not exceed what a real element takes, or a good count would be refused. An
    // empty string is just its 4-byte count, a reference is two words, and a RectOffset is four
    // ints, 16 bytes. A style counts only its name's length word, a low but valid bound.
    switch (info.kind)
    {
    case kStringElements:
        return 4;
    case kReferenceElements:
        return 8;
    case kNestedElements:
        return 1;
    case kRectOffsetElements:
        return 16;
    case kStyleElements:
        return 4;
    default:
        return PlainElementSize(info);
    }
}

const char* DataTypeName(const ElementInfo& info)
{
    switch (info.kind)
    {
    case kByteElements:
        return "UInt8";
    case kIntElements:
        return "int";
    case kFloatElements:
        return "float";
    default:
        return "";
    }
}

// Plain arithmetic from the first element: size 12 and index 2 give the address 24 bytes in. The
// size must be the managed element size and the index must lie inside the array.
uint8_t* ElementAddress(MonoArray* array, size_t elementSize, uintptr_t index)
{
    return reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, static_cast<int>(elementSize), index));
}

// Adds the nodes for the field, its Array and a single "data" child that stands for every element.
// It reads no instance, so the tree is the same for an empty, a null or a full array.
template <class T> void DescribeElements(T& transfer, const char* name, const ElementInfo& info,
                                         MonoClass* elementClass, ScriptTransferContext& context)
{
    if (info.kind == kNestedElements)
    {
        transfer.BeginTransfer(name, mono_class_get_name(elementClass), nullptr, kScriptFieldMetaFlag);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        // A null instance is allowed in the type-tree pass, so the element class is described
        // without making an object. The raised depth is what ends the recursion for a class that
        // holds an array of itself.
        ScriptTransferContext element;
        element.instance = nullptr;
        element.klass = elementClass;
        element.serializePrivate = ClassSerializesPrivateFields(elementClass, *context.commonClasses);
        element.commonClasses = context.commonClasses;
        element.depth = context.depth + 1;
        TransferClassLevel(element, transfer);
        transfer.EndTransfer();
        transfer.EndVariableSizeTransfer();
        // With the Array node closed, the active node is the field's own; -1 marks its size as
        // variable.
        transfer.GetActiveNode()->m_ByteSize = -1;
        transfer.EndTransfer();
        return;
    }
    // A bool array has the same UInt8 data node as a byte array; only the extra flag on this node
    // tells them apart.
    transfer.BeginTransfer(name, "vector", nullptr, kScriptFieldMetaFlag | (info.isBool ? kBoolMetaFlag : 0));
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    // Zeroed memory for the visitor to point at, since there is no real element here. It must be
    // at least as large as the biggest engine value.
    alignas(16) uint8_t scratch[64] = {};
    switch (info.kind)
    {
    case kByteElements:
    {
        transfer.BeginTransfer("data", "UInt8", nullptr, 0);
        uint8_t stand = 0;
        transfer.TransferBasicData(stand);
        transfer.EndTransfer();
        break;
    }
    case kIntElements:
    case kFloatElements:
        Word(transfer, scratch, "data", DataTypeName(info));
        break;
    case kStringElements:
    {
        std::string stand;
        TransferStringValue(transfer, stand, "data", 0);
        break;
    }
    case kValueElements:
        TransferEngineValue(transfer, info.value, scratch, "data", 0);
        break;
    case kReferenceElements:
    {
        InstanceID stand = 0;
        TransferReferenceID(transfer, stand, "data", elementClass);
        break;
    }
    case kRectOffsetElements:
    {
        RectOffset stand;
        TransferRectOffsetValue(transfer, stand, "data", 0);
        break;
    }
    case kStyleElements:
    {
        GUIStyle stand;
        TransferGUIStyleValue(transfer, stand, "data", 0);
        break;
    }
    default:
        break;
    }
    transfer.EndVariableSizeTransfer();
    // Mirrors the align after byte elements in WriteElements and ReadElements; changing one of the
    // three alone puts the tree out of step with the data.
    if (info.kind == kByteElements)
        transfer.Align();
    transfer.GetActiveNode()->m_ByteSize = -1;
    transfer.EndTransfer();
}

// Only for arrays of references. Plain arrays hold values in their slots, which this would read as
// object pointers, so they use ElementAddress.
MonoObject* ArrayElement(MonoArray* array, uintptr_t index)
{
    return mono_array_get(array, MonoObject*, index);
}

// Sets up the level for one element. Private fields follow the element class's own attribute, not
// that of the class holding the array.
void NestedLevel(ScriptTransferContext& element, MonoObject* instance, MonoClass* elementClass,
                 const ScriptTransferContext& context)
{
    element.instance = instance;
    element.klass = elementClass;
    element.serializePrivate = ClassSerializesPrivateFields(elementClass, *context.commonClasses);
    element.commonClasses = context.commonClasses;
    element.depth = context.depth + 1;
}

// A null element of the array is replaced by a new object of the element class.
MonoObject* FilledElement(MonoArray* array, uintptr_t index, MonoClass* elementClass)
{
    MonoObject* element = ArrayElement(array, index);
    if (element == nullptr)
    {
        element = NewScriptObject(elementClass);
        // The setref call, unlike a bare store, tells the garbage collector about the new
        // reference in the array.
        mono_array_setref(array, index, element);
    }
    return element;
}

// Writes the count, then the elements. A null array arrives with count 0, so it is stored like an
// empty one and the array pointer is not touched.
template <class T> void WriteElements(BinaryWriteTransfer& transfer, MonoArray* array, int32_t count,
                                      const ElementInfo& info, MonoClass* elementClass, ScriptTransferContext& context)
{
    (void)sizeof(T);
    // The count goes first because ReadElements needs it to size the array before any element is
    // read.
    transfer.TransferBasicData(count);
    const size_t plain = PlainElementSize(info);
    if (plain != 0 && count > 0)
    {
        // Matrices go one by one through TransferEngineValue and not as raw memory. ReadElements
        // makes the same exception, and the two must change together.
        if (info.kind == kValueElements && info.value == kValueMatrix4x4)
            for (int32_t i = 0; i < count; ++i)
                TransferEngineValue(transfer, info.value, ElementAddress(array, plain, i), "data", 0);
        else
            transfer.GetCache().WriteBytes(ElementAddress(array, plain, 0), plain * static_cast<size_t>(count));
    }
    // Runs for count 0 too, as it does in ReadElements, so that both sides stand at the same
    // position for the next field.
    if (info.kind == kByteElements)
        transfer.Align();
    // Plain elements went as one block above.
    for (int32_t i = 0; plain == 0 && i < count; ++i)
    {
        if (info.kind == kStringElements)
        {
            std::string text;
            // A null string is written as an empty one; the stream has no mark for null.
            MonoString* string = reinterpret_cast<MonoString*>(ArrayElement(array, i));
            if (string != nullptr)
            {
                // Mono allocates this buffer for the caller, so it is released with mono_free once
                // the text has been copied.
                char* utf8 = mono_string_to_utf8(string);
                if (utf8 != nullptr)
                    text = utf8;
                mono_free(utf8);
            }
            TransferStringValue(transfer, text, "data", 0);
            // Called once per string element, null ones included and in stream order, because the
            // read steps through the kept strings one per string node.
            CarryWrittenString(string);
        }
        else if (info.kind == kReferenceElements)
        {
            InstanceID id = InstanceIDOfWrapper(ArrayElement(array, i));
            transfer.TransferPPtrInstanceID(id);
        }
        else if (info.kind == kNestedElements)
        {
            ScriptTransferContext element;
            // Writing changes the live array here: a null slot receives a new object, so the
            // stream holds a full set of fields for each element.
            NestedLevel(element, FilledElement(array, i, elementClass), elementClass, context);
            TransferClassLevel(element, transfer);
        }
        else if (info.kind == kRectOffsetElements)
        {
            // A null element or one without a record writes the all-zero offset.
            RectOffset copy;
            if (RectOffset* record = static_cast<RectOffset*>(NativeRecordOf(ArrayElement(array, i))))
                copy = *record;
            TransferRectOffsetValue(transfer, copy, "data", 0);
        }
        else if (info.kind == kStyleElements)
        {
            // An element without a record still writes a whole default style, which keeps the
            // following elements in place. The copy leaves the live record out of the transfer,
            // which takes a modifiable reference.
            GUIStyle copy;
            if (GUIStyle* record = static_cast<GUIStyle*>(NativeRecordOf(ArrayElement(array, i))))
                copy = *record;
            TransferGUIStyleValue(transfer, copy, "data", 0);
        }
    }
}

// Whether the field's array of that length takes the values in place: nested objects keep their
// elements, plain values are overwritten whole, and an empty array of the declared element class takes
// nothing (a script's shared empty array stays); other kinds always get a new array.
bool ReusesArray(MonoArray* existing, size_t count, const ElementInfo& info, MonoClass* elementClass)
{
    // Compares with the array's full length, not the list's count. A list of 3 in a 4-slot array
    // that reads 3 elements therefore gets a new 3-slot array, while reading 4 can use the old
    // one.
    if (existing == nullptr || mono_array_length(existing) != count)
        return false;
    // Keeping the array keeps the element objects too, so other script references to them see the
    // values read.
    if (info.kind == kNestedElements)
        return true;
    // An int[] may stand where a uint[] is declared; only an array of the declared element class is kept.
    return (count == 0 || PlainElementSize(info) != 0) &&
           mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(existing))) == elementClass;
}

// Reads the elements into the existing array when it can take them (see ReusesArray), else a new one.
MonoArray* ReadElements(BinaryReadTransfer& transfer, MonoArray* existing, const ElementInfo& info,
                        MonoClass* elementClass, ScriptTransferContext& context, int32_t* countOut)
{
    // The count is held against the least bytes such elements need, so damaged data cannot ask for
    // a huge array.
    const size_t count = transfer.ReadCount(MinimumElementBytes(info));
    *countOut = static_cast<int32_t>(count);
    MonoArray* array = existing;
    // A new array starts zeroed, so its nested elements are all null and FilledElement creates
    // each of them below.
    if (!ReusesArray(existing, count, info, elementClass))
        array = mono_array_new(mono_domain_get(), elementClass, count);
    if (array == nullptr)
        return nullptr;
    const size_t plain = PlainElementSize(info);
    if (plain != 0 && count != 0)
    {
        if (info.kind == kValueElements && info.value == kValueMatrix4x4)
            for (size_t i = 0; i < count; ++i)
                TransferEngineValue(transfer, info.value, ElementAddress(array, plain, i), "data", 0);
        else
            transfer.GetCache().ReadRange(ElementAddress(array, plain, 0), plain * count);
        if (info.isBool)
        {
            // A damaged byte never makes a bool other than 0 or 1.
            uint8_t* bytes = ElementAddress(array, 1, 0);
            for (size_t i = 0; i < count; ++i)
                bytes[i] = bytes[i] != 0 ? 1 : 0;
        }
    }
    if (info.kind == kByteElements)
        transfer.Align();
    const bool threadSafe = ThreadSafeLookup(transfer.GetFlags());
    for (size_t i = 0; plain == 0 && i < count; ++i)
    {
        if (info.kind == kStringElements)
        {
            std::string text;
            TransferStringValue(transfer, text, "data", 0);
            // This call moves past one kept string whether or not the text matches, so
            // PassCarriedString must not be called as well.
            MonoString* carried = CarriedStringFor(text.data(), text.size());
            mono_array_setref(array, i,
                              reinterpret_cast<MonoObject*>(carried != nullptr ? carried
                                                                               : ScriptingStringNewFromStdString(text)));
        }
        else if (info.kind == kReferenceElements)
        {
            InstanceID id = 0;
            transfer.TransferPPtrInstanceID(id);
            // An object that does not fit the element class leaves null in the slot; the elements
            // after it are not affected.
            mono_array_setref(array, i, WrapperForField(id, elementClass, threadSafe));
        }
        else if (info.kind == kNestedElements)
        {
            ScriptTransferContext element;
            NestedLevel(element, FilledElement(array, i, elementClass), elementClass, context);
            TransferClassLevel(element, transfer);
        }
        else if (info.kind == kRectOffsetElements || info.kind == kStyleElements)
        {
            // New objects whose records take the values; without a record the values are read past.
            MonoObject* element = NewScriptObject(elementClass);
            // No old element is lost here: for these two kinds ReusesArray accepts only an empty
            // array, so whenever the loop runs the array is new.
            mono_array_setref(array, i, element);
            void* record = NativeRecordOf(element);
            if (info.kind == kRectOffsetElements)
            {
                RectOffset scratch;
                TransferRectOffsetValue(transfer, record != nullptr ? *static_cast<RectOffset*>(record) : scratch,
                                        "data", 0);
            }
            else
            {
                GUIStyle scratch;
                TransferGUIStyleValue(transfer, record != nullptr ? *static_cast<GUIStyle*>(record) : scratch, "data",
                                      0);
            }
        }
    }
    return array;
}

// What an array or list field's class says about its elements, worked out once per field.
struct ArrayFieldPlan
{
    // Null when the field is no array or list this transfer knows.
    MonoClass* fieldClass = nullptr;
    // For a list, the class of its items: int for List<int>.
    MonoClass* elementClass = nullptr;
    // Set together with sizeField for a list and null for a plain array, which is how the transfer
    // tells the two apart.
    MonoClassField* itemsField = nullptr;
    MonoClassField* sizeField = nullptr;
    // Stays kNoElements when the plan is given up early.
    ElementInfo info;
};

// Returns a plan with a null fieldClass when the field cannot be handled, and every user of the
// plan then skips it.
ArrayFieldPlan MakeArrayFieldPlan(const ScriptTransferContext& context, MonoType* type, int typeCode)
{
    ArrayFieldPlan plan;
    MonoClass* fieldClass = mono_class_from_mono_type(type);
    if (fieldClass == nullptr)
        return plan;
    if (typeCode == MONO_TYPE_GENERICINST)
    {
        // The image is compared as well as the name, so a script's own generic class called List
        // is not taken for the core library's.
        if (strcmp(mono_class_get_name(fieldClass), "List`1") != 0 || mono_class_get_image(fieldClass) != mono_get_corlib())
            return plan;
        // The list's item array and count by their names in this core library, never by position.
        MonoClassField* itemsField = mono_class_get_field_from_name(fieldClass, "_items");
        MonoClassField* sizeField = mono_class_get_field_from_name(fieldClass, "_size");
        // TransferArrayField reads and writes the count through a raw int32 pointer and treats the
        // items as an array, so a list of another shape is refused here.
        if (itemsField == nullptr || sizeField == nullptr ||
            mono_type_get_type(mono_field_get_type(sizeField)) != MONO_TYPE_I4 ||
            mono_type_get_type(mono_field_get_type(itemsField)) != MONO_TYPE_SZARRAY)
            return plan;
        plan.itemsField = itemsField;
        plan.sizeField = sizeField;
        // The items field of List<int> is an int[], so its element class gives the list's type
        // argument.
        plan.elementClass = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(itemsField)));
    }
    else
        plan.elementClass = mono_class_get_element_class(fieldClass);
    // Set only after the list checks have passed, since a non-null fieldClass marks the plan as
    // usable.
    plan.fieldClass = fieldClass;
    plan.info = KindOfElement(context, plan.elementClass);
    return plan;
}

// Kept per thread and dropped with the scripting class tables, like the class plans.
const ArrayFieldPlan& ArrayPlanOfField(const ScriptTransferContext& context, MonoClassField* field, MonoType* type,
                                       int typeCode)
{
    struct Cache
    {
        // The table generation the plans were made under; field and class pointers from an older
        // one must not be looked up again.
        uint32_t generation = 0;
        const CommonScriptingClasses* common = nullptr;
        std::unordered_map<MonoClassField*, ArrayFieldPlan> plans;
    };
    static thread_local Cache cache;
    const uint32_t generation = GetScriptingClassTablesGeneration();
    // The plan takes nothing from the context but commonClasses, so that pointer and the
    // generation decide its validity, and the field alone can be the key.
    if (cache.generation != generation || cache.common != context.commonClasses)
    {
        cache.plans.clear();
        cache.generation = generation;
        cache.common = context.commonClasses;
    }
    auto found = cache.plans.find(field);
    if (found != cache.plans.end())
        return found->second;
    // Adding entries to an unordered_map does not move those already there, so the returned
    // reference holds through later inserts; only the clear above ends it.
    return cache.plans.emplace(field, MakeArrayFieldPlan(context, type, typeCode)).first->second;
}
} // namespace

// Examples: int[] answers true, List<int> false because a null list would be created, and an array
// of short enums false because it logs.
bool ArrayFieldTreeOnlyAppends(const ScriptTransferContext& context, MonoClassField* field, MonoType* type,
                               int typeCode)
{
    const ArrayFieldPlan& plan = ArrayPlanOfField(context, field, type, typeCode);
    // Such a field adds no node at all and has no other effect, so it counts as only appending.
    if (plan.fieldClass == nullptr || plan.info.kind == kNoElements)
        return true;
    return plan.itemsField == nullptr && plan.info.kind != kNestedElements &&
           plan.info.kind != kUnsupportedEnumElements;
}

// Carries the whole field for one visitor. Apart from the array itself it may also change the
// instance: a null list is replaced in every pass that has an instance, and null nested elements
// are filled in the write, read and remap passes.
template <class T>
void TransferArrayField(MonoObject* instance, MonoClassField* field, const char* name, ScriptTransferContext& context,
                        T& transfer, MonoType* type, int typeCode)
{
    const ArrayFieldPlan& plan = ArrayPlanOfField(context, field, type, typeCode);
    MonoClass* fieldClass = plan.fieldClass;
    if (fieldClass == nullptr)
        return;
    MonoClass* elementClass = plan.elementClass;
    MonoClassField* itemsField = plan.itemsField;
    MonoClassField* sizeField = plan.sizeField;
    // Everything needed from the plan is copied out before any element is handled, because nested
    // levels come back into this function and use the same cache.
    const ElementInfo info = plan.info;
    if (info.kind == kUnsupportedEnumElements)
    {
        LogUnsupportedEnum(name, "Runtime/Mono/MonoBehaviourSerialization_Array", 514);
        return;
    }
    if (info.kind == kNoElements)
        return;
    // All passes stop at the same level, so tree and data agree. A level of depth 7 still enters
    // its elements, at depth 8; nested arrays inside those write nothing, not even a count.
    if (info.kind == kNestedElements && context.depth > kMaxNestedDepth)
        return;

    if constexpr (kIsTypeTree<T>)
    {
        DescribeElements(transfer, name, info, elementClass, context);
        // With an instance the type-tree pass carries on, but only to create a missing list and
        // store it.
        if (instance == nullptr)
            return;
    }

    // The object that holds the array: the instance, or the list it holds (made when null).
    MonoObject* owner = instance;
    MonoClassField* arrayField = field;
    MonoObject* list = nullptr;
    if (itemsField != nullptr && instance != nullptr)
    {
        mono_field_get_value(instance, field, &list);
        // Without a list there is no object to own the item array; the new one reaches the
        // instance at the end of the function.
        if (list == nullptr)
            list = NewScriptObject(fieldClass);
        if (list == nullptr)
            return;
        owner = list;
        arrayField = itemsField;
    }
    // Points at the count inside the list object. For a class, Mono's field offset already
    // includes the object header, so it is added to the object pointer directly.
    int32_t* listCount =
        list != nullptr ? reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(list) + mono_field_get_offset(sizeField))
                        : nullptr;
    MonoArray* array = nullptr;
    if (owner != nullptr)
        mono_field_get_value(owner, arrayField, &array);
    int32_t count = 0;
    if (array != nullptr)
    {
        const uintptr_t length = mono_array_length(array);
        // The smaller of the array's length and the list's count, and not below 0: with 4 slots, a
        // count of 3 gives 3, 9 gives 4 and -1 gives 0. A plain array uses its length.
        count = static_cast<int32_t>(length > 0x7fffffff ? 0x7fffffff : length);
        if (listCount != nullptr)
            count = *listCount < 0 ? 0 : (*listCount < count ? *listCount : count);
    }

    bool storeArray = false;
    if constexpr (kIsWrite<T>)
        WriteElements<T>(transfer, array, count, info, elementClass, context);
    else if constexpr (kIsRead<T>)
    {
        // Replaces count with the one from the stream, which becomes the list's new count below.
        array = ReadElements(transfer, array, info, elementClass, context, &count);
        storeArray = owner != nullptr;
    }
    else if constexpr (kIsRemap<T>)
    {
        if (info.kind == kReferenceElements)
        {
            // The ids are collected and remapped apart from the array, so a pass without
            // write-back shows them to the visitor and leaves the array as it was.
            std::vector<InstanceID> ids(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                ids[i] = InstanceIDOfWrapper(ArrayElement(array, i));
            transfer.PushMetaFlag(kScriptFieldMetaFlag);
            for (int32_t i = 0; i < count; ++i)
            {
                PPtr<Object> pointer(ids[i]);
                transfer.TransferPPtr(pointer);
                ids[i] = pointer.GetInstanceID();
            }
            transfer.PopMetaFlag();
            if (transfer.IsWriteBack() && owner != nullptr)
            {
                // A list with spare slots ends up with an exact array: 3 items in 4 slots move to
                // a new array of 3. All its slots are filled from ids, so nothing needs copying.
                if (array == nullptr || mono_array_length(array) != static_cast<uintptr_t>(count))
                {
                    MonoArray* fresh = mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
                    if (fresh == nullptr)
                        return;
                    array = fresh;
                }
                const bool threadSafe = ThreadSafeLookup(transfer.GetFlags());
                for (int32_t i = 0; i < count; ++i)
                    mono_array_setref(array, i, WrapperForField(ids[i], elementClass, threadSafe));
                storeArray = true;
            }
        }
        else if (info.kind == kRectOffsetElements || info.kind == kStyleElements)
        {
            // Styles hold references, to background textures and a font, while a RectOffset is
            // four ints with nothing to remap.
            if (info.kind == kStyleElements && array != nullptr)
            {
                // StyleReference does not push this flag itself, so it must cover the whole loop.
                transfer.PushMetaFlag(kScriptFieldMetaFlag);
                for (int32_t i = 0; i < count; ++i)
                    if (GUIStyle* record = static_cast<GUIStyle*>(NativeRecordOf(ArrayElement(array, i))))
                        TransferGUIStyleValue(transfer, *record, "data", 0);
                transfer.PopMetaFlag();
            }
            if (transfer.IsWriteBack() && owner != nullptr)
            {
                // Records are changed in place; null elements become new objects.
                if (array == nullptr || mono_array_length(array) != static_cast<uintptr_t>(count))
                {
                    MonoArray* fresh = mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
                    if (fresh == nullptr)
                        return;
                    // Carries the old element objects over, since their records were remapped in
                    // place; only the spare slots are dropped.
                    for (int32_t i = 0; i < count && array != nullptr; ++i)
                        mono_array_setref(fresh, i, ArrayElement(array, i));
                    array = fresh;
                }
                for (int32_t i = 0; i < count; ++i)
                    FilledElement(array, i, elementClass);
                storeArray = true;
            }
        }
        else if (info.kind == kNestedElements && array != nullptr)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                ScriptTransferContext element;
                // Nested objects are changed in place, so storeArray stays false. Null slots are
                // filled even in a pass without write-back.
                NestedLevel(element, FilledElement(array, i, elementClass), elementClass, context);
                transfer.PushMetaFlag(kScriptFieldMetaFlag);
                TransferClassLevel(element, transfer);
                transfer.PopMetaFlag();
            }
        }
    }
    else
        (void)storeArray;

    if (storeArray)
    {
        // For a field of reference type, Mono takes the object pointer itself as the value, not
        // the address of a variable holding it.
        mono_field_set_value(owner, arrayField, array);
        // Swapping the item array does not change the list's count. Reading 5 elements into a list
        // of 3 leaves a 5-slot array, and this line makes the count 5.
        if (listCount != nullptr)
            *listCount = count;
    }
    // Keeps a list created above; for one that was already there it stores the same reference
    // again.
    if (list != nullptr)
        mono_field_set_value(instance, field, list);
}

// The template's body is visible only here, so callers elsewhere link against these four
// instantiations; another visitor type needs a line of its own.
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 BinaryWriteTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 BinaryReadTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 PPtrRemapTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 TypeTreeTransfer&, MonoType*, int);
} // namespace ScriptSerialization
