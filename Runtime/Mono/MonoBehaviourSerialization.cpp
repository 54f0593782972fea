#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>

#include <memory>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeSkip.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Gradient.h"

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

void ApplyStyle(const CommonScriptingClasses& common, MonoObject* style)
{
    MonoMethod* apply = mono_class_get_method_from_name(common.guiStyle, "Apply", 0);
    if (apply == nullptr)
        return;
    MonoException* exception = nullptr;
    InvokeMethodLogException(apply, style, nullptr, &exception);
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

// A curve in its stored form under the field's node (the curve stream every owner shares).
template <class T> void TransferCurveValue(T& transfer, AnimationCurve<>& curve, const char* name)
{
    BeginNode(transfer, name, "AnimationCurve", kScriptFieldMetaFlag);
    curve.Transfer(transfer);
    EndNode(transfer);
}

template <class T> void TransferCurve(T& transfer, const char* name)
{
    AnimationCurve<> stand;
    TransferCurveValue(transfer, stand, name);
}

// A gradient in its stored form under the field's node.
template <class T> void TransferGradientValue(T& transfer, Gradient& gradient, const char* name)
{
    BeginNode(transfer, name, "GradientNEW", kScriptFieldMetaFlag);
    gradient.Transfer(transfer);
    EndNode(transfer);
}

void DescribeCurve(TypeTreeTransfer& transfer)
{
    TransferCurve(transfer, "curve");
}

void DescribeGradient(TypeTreeTransfer& transfer)
{
    Gradient stand;
    TransferGradientValue(transfer, stand, "gradient");
}

// Reads past a stored field of a kind whose values have nowhere to go yet, by the stored form its own
// type-tree pass describes (built once per thread), so the fields after it read from their own bytes.
enum UnreadKind
{
    kUnreadCurve,
    kUnreadGradient,
    kUnreadKindCount,
};

void SkipUnreadField(BinaryReadTransfer& transfer, UnreadKind kind)
{
    static thread_local TypeTree forms[kUnreadKindCount];
    static thread_local bool described[kUnreadKindCount] = {};
    if (!described[kind])
    {
        TypeTreeTransfer describe(forms[kind], 0, nullptr, 0);
        if (kind == kUnreadCurve)
            DescribeCurve(describe);
        else
            DescribeGradient(describe);
        described[kind] = true;
    }
    SkipByTypeTree(transfer, forms[kind]);
}

template <class T> void TransferNestedField(ScriptTransferContext& context, T& transfer, MonoClassField* field,
                                            const char* name, MonoClass* klass)
{
    ScriptTransferContext nested;
    nested.instance = FilledObjectField(context.instance, field, klass);
    nested.klass = klass;
    nested.serializePrivate = ClassSerializesPrivateFields(klass, *context.commonClasses);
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

// One selected field of a class as every pass meets it.
struct FieldPlan
{
    MonoClassField* field;
    MonoType* type;
    const char* name;
    MonoClass* fieldClass;
    int32_t offset;
    int code;
    FieldKind kind;
    EngineValue value;
    // Bytes copied straight between the instance and the stream (0 for every other kind), and whether
    // the stream aligns after them (bytes and bools).
    uint8_t plainSize;
    bool alignAfter;
    // A byte or bool whose three following instance bytes belong to no field and lie in the object, so
    // a copy program may move it as a word.
    bool freeWord;
    // The plain fields from this one to the end of its run of plain fields, and the most stream bytes
    // they take (each byte or bool with its three alignment bytes), so a run that fits in the cursor's
    // block moves with one bounds check.
    uint16_t runLength;
    uint16_t runBytes;
    // The run's precomputed copy program when this field starts a whole run; -1 otherwise.
    int32_t runProgram;
};

// One step of a run program: a copy of its group's size, or one byte or bool. While the program is
// built, also a span: plain fields that lie back to back both in the instance and in the run's stream
// bytes (a run starting on a word boundary), of size bytes.
struct RunOp
{
    int32_t instanceOffset;
    uint16_t streamOffset;
    uint16_t size;
};

// The moves of a run grouped by how they move, so each group is a tight loop of fixed-size copies
// instead of a branch per field. A run starting on a word boundary has one fixed stream layout: every
// plain value but a byte or bool is a whole number of words, and those take their three padding bytes.
// A span of fields lying back to back on both sides becomes copies of 16, 8 or 4 bytes; its last copy
// may overlap the one before, which moves the same bytes again.
enum RunGroup
{
    kRunMoves16,
    kRunMoves8,
    kRunMoves4,
    kRunBytes,
    kRunBools,
    // Bytes and bools moved inside a span with the three instance bytes after them (free of any other
    // field): the write then stores their padded word over what the span put there, the read makes a
    // bool 0 or 1 where the span put it.
    kRunMergedBools,
    kRunMergedBytes,
    kRunGroupCount,
};

struct RunProgram
{
    uint32_t firstOp;
    // Ops of group g are [firstOp + groupStart[g], firstOp + groupStart[g + 1]).
    uint16_t groupStart[kRunGroupCount + 1];
    // Stream bytes of the run from a word boundary.
    uint32_t streamBytes;
    // Bit g set when group g holds an op, so a move skips the empty groups with one test each.
    uint8_t groups;
};

// Where a managed string keeps its length and units, found once from a probe string and checked against
// the runtime's own answers; without a match every string goes through the runtime's calls.
struct StringLayout
{
    bool direct = false;
    size_t lengthOffset = 0;
    size_t charsOffset = 0;
};

const StringLayout& GetStringLayout()
{
    static const StringLayout layout = []
    {
        StringLayout probe;
        static const char kProbe[] = "a probe of thirty-seven units, no mor";
        MonoString* string = mono_string_new_len(mono_domain_get(), kProbe, sizeof(kProbe) - 1);
        if (string == nullptr)
            return probe;
        const uint8_t* base = reinterpret_cast<const uint8_t*>(string);
        const uint8_t* chars = reinterpret_cast<const uint8_t*>(mono_string_chars(string));
        if (chars < base + 4 || chars > base + 64)
            return probe;
        int32_t length = 0;
        std::memcpy(&length, chars - 4, 4);
        if (length != mono_string_length(string) || length != static_cast<int32_t>(sizeof(kProbe) - 1))
            return probe;
        probe.direct = true;
        probe.charsOffset = static_cast<size_t>(chars - base);
        probe.lengthOffset = probe.charsOffset - 4;
        return probe;
    }();
    return layout;
}

// What a level's loop does at one step: a run of plain fields (moved by its copy program when it has
// one), a string field, or any other field. Worked out with the class's entry, so the loop is one switch.
enum LevelStep : uint8_t
{
    kStepRun,
    kStepString,
    kStepField,
};

struct LevelOp
{
    LevelStep step;
    // The fields [first, first + count) of the level; a run's program, or -1.
    uint32_t first;
    uint32_t count;
    int32_t program;
};

// The selected fields of one class level and where its base-class walk goes. Kept per thread and
// dropped whenever the scripting class tables change (every assembly load), since classes die with them.
struct ClassPlan
{
    MonoClass* parent = nullptr;
    bool serializePrivate = false;
    std::vector<FieldPlan> fields;
    // The fields the remap pass has anything to do for: references, objects it fills, arrays, and the
    // kinds it reports; values and strings carry no reference.
    std::vector<uint32_t> remapFields;
    std::vector<RunProgram> runs;
    std::vector<RunOp> runOps;
    std::vector<LevelOp> ops;
    // Every step is a run with a program or a string, and strings are reached in place: the write and
    // the read move the level's steps through one pointer.
    bool straightLevel = false;
    // Copied in with the entry, so the strings' fast paths look nothing up.
    StringLayout strings;
};

// Bytes of a field whose stream form is its managed memory word for word; 0 when it is not.
uint8_t PlainSizeOf(FieldKind kind, EngineValue value)
{
    switch (kind)
    {
    case kBoolField:
    case kByteField:
        return 1;
    case kIntField:
    case kFloatField:
        return 4;
    case kDoubleField:
        return 8;
    case kEngineValueField:
        // A matrix is stored row by row but held column by column.
        return value == kValueMatrix4x4 ? 0 : static_cast<uint8_t>(EngineValueSize(value));
    default:
        return 0;
    }
}

// A span's copies: 16 bytes at a time, the last one ending at the span's end; a shorter span takes
// two 8-byte copies or one of 4 bytes (spans are whole words).
void AddSpanMoves(std::vector<RunOp>* groups, const RunOp& span)
{
    const auto move = [&groups, &span](RunGroup group, size_t at) {
        groups[group].push_back(RunOp{static_cast<int32_t>(span.instanceOffset + static_cast<int32_t>(at)),
                                      static_cast<uint16_t>(span.streamOffset + at), 0});
    };
    const size_t size = span.size;
    if (size >= 16)
    {
        size_t at = 0;
        for (; at + 16 <= size; at += 16)
            move(kRunMoves16, at);
        if (at != size)
            move(kRunMoves16, size - 16);
    }
    else if (size >= 8)
    {
        move(kRunMoves8, 0);
        if (size != 8)
            move(kRunMoves8, size - 8);
    }
    else
        move(kRunMoves4, 0);
}

// Finds the bytes and bools whose three following bytes hold no field of the class (selected or not)
// and end inside the object. A derived class's fields start past the object, so they never lie there.
void MarkFreeWords(MonoClass* klass, ClassPlan& plan)
{
    const int32_t objectSize = mono_class_instance_size(klass);
    struct Extent
    {
        int32_t start;
        int32_t end;
    };
    std::vector<Extent> extents;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & kFieldStatic) != 0)
            continue;
        int align = 0;
        const int32_t start = static_cast<int32_t>(mono_field_get_offset(field));
        const int size = mono_type_size(mono_field_get_type(field), &align);
        extents.push_back(Extent{start, start + (size > 0 ? size : 1)});
    }
    for (FieldPlan& entry : plan.fields)
    {
        if (!entry.alignAfter)
            continue;
        const int32_t gapStart = entry.offset + 1;
        const int32_t gapEnd = entry.offset + 4;
        bool free = objectSize > 0 && gapEnd <= objectSize;
        for (const Extent& extent : extents)
            if (free && extent.start < gapEnd && extent.end > gapStart)
                free = false;
        entry.freeWord = free;
    }
}

// A copy program for every field that starts a whole run, a lone plain field too; the runs' later
// fields, where a run that did not fit is taken up again, keep the field-by-field run move.
void BuildRunPrograms(ClassPlan& plan)
{
    for (size_t i = 0; i < plan.fields.size(); ++i)
    {
        FieldPlan& first = plan.fields[i];
        if (first.plainSize == 0 || (i > 0 && plan.fields[i - 1].plainSize != 0))
            continue;
        RunProgram program;
        program.firstOp = static_cast<uint32_t>(plan.runOps.size());
        std::vector<RunOp> groups[kRunGroupCount];
        RunOp span{0, 0, 0};
        const auto flush = [&groups, &span] {
            if (span.size != 0)
                AddSpanMoves(groups, span);
            span.size = 0;
        };
        size_t stream = 0;
        for (size_t f = i; f < i + first.runLength; ++f)
        {
            const FieldPlan& field = plan.fields[f];
            if (field.alignAfter && field.freeWord && (stream & 3) == 0)
            {
                // Its word joins the span like any 4-byte value; the padding is fixed up after.
                groups[field.kind == kBoolField ? kRunMergedBools : kRunMergedBytes].push_back(
                    RunOp{field.offset, static_cast<uint16_t>(stream), 1});
                if (span.size != 0 && field.offset == span.instanceOffset + span.size &&
                    stream == static_cast<size_t>(span.streamOffset) + span.size)
                    span.size = static_cast<uint16_t>(span.size + 4);
                else
                {
                    flush();
                    span = RunOp{field.offset, static_cast<uint16_t>(stream), 4};
                }
                stream += 4;
                continue;
            }
            if (field.alignAfter)
            {
                flush();
                groups[field.kind == kBoolField ? kRunBools : kRunBytes].push_back(
                    RunOp{field.offset, static_cast<uint16_t>(stream), 1});
                stream += 4;
                continue;
            }
            // Spans stay below 0x10000 bytes, as the run's stream bytes do.
            if (span.size != 0 && field.offset == span.instanceOffset + span.size &&
                stream == static_cast<size_t>(span.streamOffset) + span.size)
                span.size = static_cast<uint16_t>(span.size + field.plainSize);
            else
            {
                flush();
                span = RunOp{field.offset, static_cast<uint16_t>(stream), field.plainSize};
            }
            stream += field.plainSize;
        }
        flush();
        // An even number of 16-byte copies, taken two at a time: the last one twice moves the same bytes
        // again, before any byte or bool is fixed up.
        if (groups[kRunMoves16].size() % 2 != 0)
            groups[kRunMoves16].push_back(groups[kRunMoves16].back());
        program.streamBytes = static_cast<uint32_t>(stream);
        program.groups = 0;
        uint16_t count = 0;
        for (int g = 0; g < kRunGroupCount; ++g)
        {
            if (!groups[g].empty())
                program.groups = static_cast<uint8_t>(program.groups | (1u << g));
            program.groupStart[g] = count;
            plan.runOps.insert(plan.runOps.end(), groups[g].begin(), groups[g].end());
            count = static_cast<uint16_t>(count + groups[g].size());
        }
        program.groupStart[kRunGroupCount] = count;
        first.runProgram = static_cast<int32_t>(plan.runs.size());
        plan.runs.push_back(program);
    }
}

// The loop's steps: a plain field takes its whole run (the run's later fields are taken up again
// inside it when the run does not move at once); every other field is one step.
void BuildLevelOps(ClassPlan& plan)
{
    for (size_t i = 0; i < plan.fields.size();)
    {
        const FieldPlan& field = plan.fields[i];
        LevelOp op{kStepField, static_cast<uint32_t>(i), 1, -1};
        if (field.plainSize != 0)
        {
            op.step = kStepRun;
            op.count = field.runLength;
            op.program = field.runProgram;
        }
        else if (field.kind == kStringField)
            op.step = kStepString;
        plan.ops.push_back(op);
        i += op.count;
    }
}

struct PlanCache
{
    uint32_t generation = 0;
    const CommonScriptingClasses* common = nullptr;
    std::unordered_map<MonoClass*, ClassPlan> plans;
    // The class asked for last; each level asks twice (its own flag, then its fields).
    MonoClass* lastClass = nullptr;
    const ClassPlan* lastPlan = nullptr;
};

const ClassPlan& PlanOfClass(MonoClass* klass, const CommonScriptingClasses& common)
{
    static thread_local PlanCache cache;
    const uint32_t generation = GetScriptingClassTablesGeneration();
    if (cache.generation != generation || cache.common != &common)
    {
        cache.plans.clear();
        cache.generation = generation;
        cache.common = &common;
        cache.lastClass = nullptr;
        cache.lastPlan = nullptr;
    }
    if (klass == cache.lastClass)
        return *cache.lastPlan;
    auto found = cache.plans.find(klass);
    if (found != cache.plans.end())
    {
        cache.lastClass = klass;
        cache.lastPlan = &found->second;
        return found->second;
    }
    ClassPlan plan;
    MonoClass* parent = mono_class_get_parent(klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject)
        plan.parent = parent;
    plan.serializePrivate = ClassHasAttribute(klass, common.serializePrivateVariables);
    ScriptTransferContext context{nullptr, klass, plan.serializePrivate, &common, 0};
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (!IsFieldSelected(context, field))
            continue;
        FieldPlan entry;
        entry.field = field;
        entry.type = mono_field_get_type(field);
        entry.code = mono_type_get_type(entry.type);
        entry.fieldClass = nullptr;
        entry.value = kNotEngineValue;
        entry.kind = KindOfField(context, entry.type, entry.code, &entry.fieldClass, &entry.value);
        if (entry.kind == kSkipField)
            continue;
        entry.name = mono_field_get_name(field);
        entry.offset = static_cast<int32_t>(mono_field_get_offset(field));
        entry.plainSize = PlainSizeOf(entry.kind, entry.value);
        entry.alignAfter = entry.kind == kBoolField || entry.kind == kByteField;
        entry.freeWord = false;
        if (entry.plainSize == 0 && entry.kind != kStringField)
            plan.remapFields.push_back(static_cast<uint32_t>(plan.fields.size()));
        entry.runLength = 0;
        entry.runBytes = 0;
        entry.runProgram = -1;
        plan.fields.push_back(entry);
    }
    MarkFreeWords(klass, plan);
    for (size_t i = plan.fields.size(); i-- > 0;)
    {
        FieldPlan& entry = plan.fields[i];
        if (entry.plainSize == 0)
            continue;
        const FieldPlan* next = i + 1 < plan.fields.size() ? &plan.fields[i + 1] : nullptr;
        const size_t bytes = entry.plainSize + (entry.alignAfter ? 3u : 0u);
        const size_t runLength = 1u + (next != nullptr ? next->runLength : 0u);
        const size_t runBytes = bytes + (next != nullptr ? next->runBytes : 0u);
        // Longer runs are split; the rest starts a run of its own.
        if (runLength > 0xffff || runBytes > 0xffff)
        {
            entry.runLength = 1;
            entry.runBytes = static_cast<uint16_t>(bytes);
            continue;
        }
        entry.runLength = static_cast<uint16_t>(runLength);
        entry.runBytes = static_cast<uint16_t>(runBytes);
    }
    BuildRunPrograms(plan);
    BuildLevelOps(plan);
    plan.strings = GetStringLayout();
    plan.straightLevel = plan.strings.direct && !plan.ops.empty();
    for (const LevelOp& op : plan.ops)
        if (!(op.step == kStepString || (op.step == kStepRun && op.program >= 0)))
            plan.straightLevel = false;
    const ClassPlan& stored = cache.plans.emplace(klass, std::move(plan)).first->second;
    cache.lastClass = klass;
    cache.lastPlan = &stored;
    return stored;
}

// The string's text when every unit is ASCII and none is zero (the runtime's conversion would end the
// text there); false otherwise, and the caller converts through the runtime.
bool AsciiText(MonoString* string, std::string& out)
{
    const int length = mono_string_length(string);
    const mono_unichar2* units = mono_string_chars(string);
    out.resize(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const mono_unichar2 unit = units[i];
        if (unit == 0 || unit >= 0x80)
            return false;
        out[static_cast<size_t>(i)] = static_cast<char>(unit);
    }
    return true;
}

inline int StringLength(const StringLayout& layout, MonoString* string)
{
    if (!layout.direct)
        return mono_string_length(string);
    int32_t length;
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(string) + layout.lengthOffset, 4);
    return length;
}

inline const mono_unichar2* StringUnits(const StringLayout& layout, MonoString* string)
{
    if (!layout.direct)
        return mono_string_chars(string);
    return reinterpret_cast<const mono_unichar2*>(reinterpret_cast<const uint8_t*>(string) +
                                                  layout.charsOffset);
}

constexpr uint64_t kEveryUnitLow = 0x0001000100010001ull;
constexpr uint64_t kEveryUnitHigh = 0x8000800080008000ull;

// Four text bytes spread to four 16-bit units (little-endian).
inline uint64_t WidenFour(uint32_t bytes)
{
    uint64_t x = bytes;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    return x;
}

// Four units packed back to their low bytes; valid when every unit is below 0x100.
inline uint32_t NarrowFour(uint64_t units)
{
    uint64_t x = units & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    x = (x | (x >> 16)) & 0x00000000FFFFFFFFull;
    return static_cast<uint32_t>(x);
}

// True when four units are all ASCII and none is zero.
inline bool AsciiWithoutZeroUnits(uint64_t units)
{
    const bool ascii = (units & 0xFF80FF80FF80FF80ull) == 0;
    const bool noZero = ((units - kEveryUnitLow) & ~units & kEveryUnitHigh) == 0;
    return ascii && noZero;
}

inline bool HoldsAsciiText(const StringLayout& layout, MonoString* string, const char* text, size_t size)
{
    if (string == nullptr)
        return false;
    if (StringLength(layout, string) != static_cast<int>(size))
        return false;
    const mono_unichar2* units = StringUnits(layout, string);
    size_t i = 0;
    // Four bytes at a time: all ASCII without a zero, and equal to the string's units.
    for (; i + 4 <= size; i += 4)
    {
        uint32_t four;
        std::memcpy(&four, text + i, 4);
        uint64_t held;
        std::memcpy(&held, units + i, 8);
        const uint64_t wide = WidenFour(four);
        if (!AsciiWithoutZeroUnits(wide) || wide != held)
            return false;
    }
    for (; i < size; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == 0 || byte >= 0x80 || units[i] != byte)
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// Whether the string's units may be read eight at a time ending at its last unit: a text of four units or
// more then starts at most 8 bytes past the string's start, and the runtime's header lies there.
inline bool EightUnitReads(const StringLayout& layout, size_t size)
{
    return layout.direct && layout.charsOffset >= 8 && size >= 4;
}

// Eight units narrowed to bytes, and a lane mask of those that are ASCII without a zero (a unit above
// 0x7F narrows to a byte that is not).
inline __m128i NarrowEight(const mono_unichar2* units, int* asciiLanes)
{
    const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i bytes = _mm_packus_epi16(wide, wide);
    *asciiLanes = _mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_setzero_si128())) & 0xFF;
    return bytes;
}

// The lanes of the last eight units that lie at or past unit done, when the text has size units.
inline int TailLanes(size_t done, size_t size)
{
    return 0xFF & ~((1 << (8 - (size - done))) - 1);
}

// The general comparison, kept out of the node reads that inline the short path below.
__attribute__((noinline)) bool HoldsAsciiTextCalled(const StringLayout& layout, MonoString* string,
                                                    const char* text, size_t size)
{
    return HoldsAsciiText(layout, string, text, size);
}
#endif

// HoldsAsciiText for the text of a string node at in (its count, then the text): the count before the
// text lets the last eight bytes be read at once.
inline bool HoldsNodeText(const StringLayout& layout, MonoString* string, const uint8_t* in, size_t size)
{
    const char* text = reinterpret_cast<const char*>(in + 4);
#if defined(__SSE2__)
    if (string == nullptr || !EightUnitReads(layout, size))
        return HoldsAsciiTextCalled(layout, string, text, size);
    if (StringLength(layout, string) != static_cast<int>(size))
        return false;
    const mono_unichar2* units = StringUnits(layout, string);
    const auto same = [](const mono_unichar2* at, const char* bytes, int lanes)
    {
        int ascii = 0;
        const __m128i held = NarrowEight(at, &ascii);
        const __m128i stored = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi8(held, stored));
        return (ascii & equal & lanes) == lanes;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
        if (!same(units + i, text + i, 0xFF))
            return false;
    return i == size || same(units + size - 8, text + size - 8, TailLanes(i, size));
#else
    return HoldsAsciiText(layout, string, text, size);
#endif
}

bool HoldsAsciiText(MonoString* string, const std::string& text)
{
    return HoldsAsciiText(GetStringLayout(), string, text.data(), text.size());
}

// Bytes of a string node in the stream: count, text, zeros to the next multiple of 4 (from blockOffset,
// where the cursor's Align counts from).
inline size_t StringNodeBytes(size_t blockOffset, size_t size)
{
    const size_t end = blockOffset + 4 + size;
    return 4 + size + ((4 - (end & 3)) & 3);
}

// The node of an ASCII string without a zero unit, written at out from its units; blockOffset is where
// out lies in the cursor's block (Align pads from there) and the room holds 4 + length + 3 bytes. The
// node's bytes, or 0 (the room's contents then undefined) for any other text.
inline size_t WriteAsciiNode(uint8_t* out, size_t blockOffset, MonoString* string, size_t size,
                             const StringLayout& layout)
{
    // The node's last word first: its padding bytes are zero once the text has overwritten the rest.
    const size_t total = StringNodeBytes(blockOffset, size);
    std::memset(out + total - 4, 0, 4);
    // Checked and copied in one pass; the caller moves the cursor only once the whole text is ASCII.
    const mono_unichar2* units = string != nullptr ? StringUnits(layout, string) : nullptr;
    const int32_t count = static_cast<int32_t>(size);
#if defined(__SSE2__)
    if (units != nullptr && EightUnitReads(layout, size))
    {
        size_t done = 0;
        for (; done + 8 <= size; done += 8)
        {
            int ascii = 0;
            const __m128i bytes = NarrowEight(units + done, &ascii);
            if (ascii != 0xFF)
                return 0;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 + done), bytes);
        }
        if (done != size)
        {
            // The last eight units: the lanes before done are written again as they were, or (for a
            // text under eight units) land in the count, which is written after them.
            const int lanes = TailLanes(done, size);
            int ascii = 0;
            const __m128i bytes = NarrowEight(units + size - 8, &ascii);
            if ((ascii & lanes) != lanes)
                return 0;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 4), bytes);
        }
        std::memcpy(out, &count, 4);
        return total;
    }
#endif
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
    {
        uint64_t four;
        std::memcpy(&four, units + i, 8);
        if (!AsciiWithoutZeroUnits(four))
            return 0;
        const uint32_t bytes = NarrowFour(four);
        std::memcpy(out + 4 + i, &bytes, 4);
    }
    for (; i < size; ++i)
    {
        if (units[i] == 0 || units[i] >= 0x80)
            return 0;
        out[4 + i] = static_cast<uint8_t>(units[i]);
    }
    std::memcpy(out, &count, 4);
    return total;
}

// An ASCII string without a zero unit written straight into the cursor's block; false (nothing
// written) for any other text or when the node does not fit before the block's end.
bool WriteAsciiStringInBlock(CacheWrapWriter& cache, MonoString* string, const StringLayout& layout)
{
    const int length = string != nullptr ? StringLength(layout, string) : 0;
    if (length < 0)
        return false;
    const size_t size = static_cast<size_t>(length);
    size_t offset = 0;
    uint8_t* out = cache.RoomInBlock(4 + size + 3, &offset);
    if (out == nullptr)
        return false;
    const size_t total = WriteAsciiNode(out, offset, string, size, layout);
    if (total == 0)
        return false;
    cache.Advance(out + total);
    CarryWrittenString(string);
    return true;
}

// The string node at in, read when all of it lies in the left bytes there: a field that already holds
// the text keeps its string, otherwise it gets a new one. blockOffset is where in lies in the cursor's
// block (Align skips from there). The node's bytes, or 0 (nothing read) when the node does not lie there
// or its count is damaged.
inline __attribute__((always_inline)) size_t ReadStringNode(const uint8_t* in, size_t left, size_t blockOffset,
                                                           MonoObject* instance, MonoClassField* field,
                                                           uint8_t* address, const StringLayout& layout)
{
    if (left < 4)
        return 0;
    int32_t count = 0;
    std::memcpy(&count, in, 4);
    if (count < 0)
        return 0;
    const size_t size = static_cast<size_t>(count);
    const size_t total = StringNodeBytes(blockOffset, size);
    if (total > left)
        return 0;
    const char* text = reinterpret_cast<const char*>(in + 4);
    if (HoldsNodeText(layout, *reinterpret_cast<MonoString**>(address), in, size))
    {
        PassCarriedString();
        return total;
    }
    MonoString* carried = CarriedStringFor(text, size);
    mono_field_set_value(instance, field, carried != nullptr ? carried : ScriptingStringNewWithLength(text, size));
    return total;
}

// A string node lying wholly in the cursor's block, read there; false (nothing read) otherwise.
bool ReadStringInBlock(CacheWrapReader& cache, MonoObject* instance, MonoClassField* field, uint8_t* address,
                       const StringLayout& layout)
{
    size_t offset = 0;
    const uint8_t* in = cache.DataInBlock(0, &offset);
    if (in == nullptr)
        return false;
    const size_t left = static_cast<size_t>(cache.GetBlockEnd() - in);
    const size_t total = ReadStringNode(in, left, offset, instance, field, address, layout);
    if (total == 0)
        return false;
    cache.Advance(in + total);
    return true;
}

// A byte followed by three zero bytes, made in a register: built as bytes on the stack and read back as
// a word, it stalls the store-to-load forwarding of every byte field.
inline uint32_t PaddedByteWord(uint8_t byte)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<uint32_t>(byte) << 24;
#else
    return byte;
#endif
}

template <size_t N> struct FixedBytes
{
    uint8_t bytes[N];
};

template <size_t N> inline void WriteFixed(CacheWrapWriter& cache, const uint8_t* p)
{
    FixedBytes<N> value;
    std::memcpy(&value, p, N);
    cache.Write(value);
}

// A plain field's bytes as one value, so the common sizes stay on the cursor's inline path.
inline void WritePlain(CacheWrapWriter& cache, const uint8_t* p, size_t size)
{
    switch (size)
    {
    case 1:
        WriteFixed<1>(cache, p);
        break;
    case 4:
        WriteFixed<4>(cache, p);
        break;
    case 8:
        WriteFixed<8>(cache, p);
        break;
    case 12:
        WriteFixed<12>(cache, p);
        break;
    case 16:
        WriteFixed<16>(cache, p);
        break;
    case 24:
        WriteFixed<24>(cache, p);
        break;
    default:
        cache.WriteBytes(p, size);
        break;
    }
}

// A plain field's bytes read in one copy of a fixed size when they lie in the cursor's block; false
// (nothing read) otherwise. A byte or bool at a word boundary takes its three alignment bytes with it.
inline bool ReadPlain(CacheWrapReader& cache, uint8_t* p, size_t size, bool alignAfter)
{
    switch (size)
    {
    case 1:
    {
        if (!alignAfter || (cache.GetPosition() & 3) != 0)
            return false;
        uint8_t word[4];
        if (!cache.ReadInBlock(word, 4))
            return false;
        *p = word[0];
        return true;
    }
    case 4:
        return cache.ReadInBlock(p, 4);
    case 8:
        return cache.ReadInBlock(p, 8);
    case 12:
        return cache.ReadInBlock(p, 12);
    case 16:
        return cache.ReadInBlock(p, 16);
    case 24:
        return cache.ReadInBlock(p, 24);
    default:
        return cache.ReadInBlock(p, size);
    }
}

template <size_t N> inline void CopyFixed(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, N);
}

// A plain value's bytes, the common sizes as copies of a fixed size.
inline void CopyPlain(uint8_t* to, const uint8_t* from, size_t size)
{
    switch (size)
    {
    case 4:
        CopyFixed<4>(to, from);
        break;
    case 8:
        CopyFixed<8>(to, from);
        break;
    case 12:
        CopyFixed<12>(to, from);
        break;
    case 16:
        CopyFixed<16>(to, from);
        break;
    case 24:
        CopyFixed<24>(to, from);
        break;
    default:
        std::memcpy(to, from, size);
        break;
    }
}

// The run of plain fields starting at first written in one go when its most bytes fit in the cursor's
// block; false (nothing written) otherwise. The bytes are those the field-by-field path writes.
bool MovePlainRun(CacheWrapWriter& cache, const uint8_t* instance, const FieldPlan* first)
{
    size_t offset = 0;
    uint8_t* out = cache.RoomInBlock(first->runBytes, &offset);
    if (out == nullptr)
        return false;
    uint8_t* const start = out;
    const FieldPlan* const end = first + first->runLength;
    for (const FieldPlan* field = first; field != end; ++field)
    {
        const uint8_t* from = instance + field->offset;
        if (field->alignAfter)
        {
            *out++ = *from;
            while (((offset + static_cast<size_t>(out - start)) & 3) != 0)
                *out++ = 0;
            continue;
        }
        CopyPlain(out, from, field->plainSize);
        out += field->plainSize;
    }
    cache.Advance(out);
    return true;
}

// The run read in one go when its most bytes lie in the cursor's block; false (nothing read) otherwise.
bool MovePlainRun(CacheWrapReader& cache, uint8_t* instance, const FieldPlan* first)
{
    size_t offset = 0;
    const uint8_t* in = cache.DataInBlock(first->runBytes, &offset);
    if (in == nullptr)
        return false;
    const uint8_t* const start = in;
    const FieldPlan* const end = first + first->runLength;
    for (const FieldPlan* field = first; field != end; ++field)
    {
        uint8_t* to = instance + field->offset;
        if (field->alignAfter)
        {
            const uint8_t byte = *in++;
            // A damaged byte never makes a bool other than 0 or 1.
            *to = field->kind == kBoolField ? (byte != 0 ? 1 : 0) : byte;
            while (((offset + static_cast<size_t>(in - start)) & 3) != 0)
                ++in;
            continue;
        }
        CopyPlain(to, in, field->plainSize);
        in += field->plainSize;
    }
    cache.Advance(in);
    return true;
}

// The fixed-size copies of a run program; ToStream says which way.
template <bool ToStream, size_t Size>
inline void MoveFixed(uint8_t* instance, uint8_t* stream, const RunOp* op, const RunOp* end)
{
    for (; op != end; ++op)
    {
        uint8_t* a = instance + op->instanceOffset;
        uint8_t* b = stream + op->streamOffset;
        std::memcpy(ToStream ? b : a, ToStream ? a : b, Size);
    }
}

// The 16-byte copies two at a time (the group holds an even number of them).
template <bool ToStream>
inline void MovePairs16(uint8_t* instance, uint8_t* stream, const RunOp* op, const RunOp* end)
{
    for (; op != end; op += 2)
    {
        uint8_t* a0 = instance + op[0].instanceOffset;
        uint8_t* b0 = stream + op[0].streamOffset;
        uint8_t* a1 = instance + op[1].instanceOffset;
        uint8_t* b1 = stream + op[1].streamOffset;
        FixedBytes<16> first;
        FixedBytes<16> second;
        std::memcpy(&first, ToStream ? a0 : b0, 16);
        std::memcpy(&second, ToStream ? a1 : b1, 16);
        std::memcpy(ToStream ? b0 : a0, &first, 16);
        std::memcpy(ToStream ? b1 : a1, &second, 16);
    }
}

constexpr uint32_t GroupBit(RunGroup group)
{
    return 1u << group;
}

template <bool ToStream>
inline void RunProgramSpans(uint8_t* instance, uint8_t* stream, const RunOp* group, const uint16_t* start,
                            uint32_t groups)
{
    if (groups & GroupBit(kRunMoves16))
        MovePairs16<ToStream>(instance, stream, group + start[kRunMoves16], group + start[kRunMoves16 + 1]);
    if (groups & GroupBit(kRunMoves8))
        MoveFixed<ToStream, 8>(instance, stream, group + start[kRunMoves8], group + start[kRunMoves8 + 1]);
    if (groups & GroupBit(kRunMoves4))
        MoveFixed<ToStream, 4>(instance, stream, group + start[kRunMoves4], group + start[kRunMoves4 + 1]);
}

// The run moves are inlined into each level loop: called, every run paid for the call and reloaded its
// group bounds, some 6% of a pass over 50 mixed fields.
#define HALVO_RUN_MOVE inline __attribute__((always_inline))

HALVO_RUN_MOVE void StoreRun(const uint8_t* instance, uint8_t* out, const RunProgram& program, const RunOp* ops)
{
    const RunOp* group = ops + program.firstOp;
    const uint16_t* start = program.groupStart;
    const uint32_t groups = program.groups;
    // Only read through: the spans move from the instance to the stream.
    RunProgramSpans<true>(const_cast<uint8_t*>(instance), out, group, start, groups);
    if ((groups & (GroupBit(kRunBytes) | GroupBit(kRunBools) | GroupBit(kRunMergedBools) |
                   GroupBit(kRunMergedBytes))) == 0)
        return;
    // Spans first: a merged byte's padded word replaces the instance bytes its span copied. The bound is
    // taken once: the stores through out could otherwise be the program's own bytes.
    const RunOp* const last = group + start[kRunMergedBytes + 1];
    for (const RunOp* op = group + start[kRunBytes]; op != last; ++op)
    {
        // The byte and its three alignment bytes as one word.
        const uint32_t word = PaddedByteWord(instance[op->instanceOffset]);
        std::memcpy(out + op->streamOffset, &word, 4);
    }
}

HALVO_RUN_MOVE void LoadRun(uint8_t* instance, const uint8_t* in, const RunProgram& program, const RunOp* ops)
{
    const RunOp* group = ops + program.firstOp;
    const uint16_t* start = program.groupStart;
    const uint32_t groups = program.groups;
    // Only read through: the spans move from the stream to the instance.
    RunProgramSpans<false>(instance, const_cast<uint8_t*>(in), group, start, groups);
    // Each bound taken once, as the byte stores could be the program's own bytes.
    if (groups & GroupBit(kRunBytes))
    {
        const RunOp* const last = group + start[kRunBytes + 1];
        for (const RunOp* op = group + start[kRunBytes]; op != last; ++op)
            instance[op->instanceOffset] = in[op->streamOffset];
    }
    if ((groups & (GroupBit(kRunBools) | GroupBit(kRunMergedBools))) == 0)
        return;
    // A damaged byte never makes a bool other than 0 or 1.
    const RunOp* const last = group + start[kRunMergedBools + 1];
    for (const RunOp* op = group + start[kRunBools]; op != last; ++op)
        instance[op->instanceOffset] = in[op->streamOffset] != 0 ? 1 : 0;
}

// Word boundaries in the stream are word boundaries in every block (where Align pads from), and the
// cursor stands on one: a run program's or a straight level's fixed layout holds from here.
template <class Cache> inline bool OnWordBoundary(const Cache& cache)
{
    return (cache.GetBlockSize() & 3) == 0 && (cache.GetPosition() & 3) == 0;
}

// A run that reaches a block's end goes through a buffer of this size, when it fits there.
constexpr size_t kRunBufferBytes = 512;

// The whole run written by its program when the cursor stands on a word boundary; false (nothing
// written) otherwise. A run that fits in the cursor's block goes straight there; one that reaches the
// block's end goes through a buffer, when blocks keep the word boundaries, so the padding after a byte
// falls where the field-by-field path puts it.
bool MoveRunProgram(CacheWrapWriter& cache, const uint8_t* instance, const RunProgram& program, const RunOp* ops)
{
    size_t offset = 0;
    if (uint8_t* out = cache.RoomInBlock(program.streamBytes, &offset))
    {
        if ((offset & 3) != 0)
            return false;
        StoreRun(instance, out, program, ops);
        cache.Advance(out + program.streamBytes);
        return true;
    }
    if (program.streamBytes > kRunBufferBytes || !OnWordBoundary(cache))
        return false;
    alignas(16) uint8_t buffer[kRunBufferBytes];
    StoreRun(instance, buffer, program, ops);
    cache.WriteBytes(buffer, program.streamBytes);
    return true;
}

// The whole run read by its program when it starts on a word boundary; false (nothing read) otherwise.
// A run in the cursor's block is read there; one that crosses the block's end is read into a buffer
// first, only when all of it lies in the data, so a damaged stream reads exactly as field by field.
bool MoveRunProgram(CacheWrapReader& cache, uint8_t* instance, const RunProgram& program, const RunOp* ops)
{
    size_t offset = 0;
    if (const uint8_t* in = cache.DataInBlock(program.streamBytes, &offset))
    {
        if ((offset & 3) != 0)
            return false;
        LoadRun(instance, in, program, ops);
        cache.Advance(in + program.streamBytes);
        return true;
    }
    if (program.streamBytes > kRunBufferBytes || !OnWordBoundary(cache) ||
        cache.GetReadableByteCount() < program.streamBytes)
        return false;
    alignas(16) uint8_t buffer[kRunBufferBytes];
    // The crossing read, which takes the next block straight away; the bulk read would re-seek and
    // check the bounds again. A reader that fails inside the range anyway leaves zeros from there, as
    // the values' own reads do.
    cache.ReadAcrossBlocks(buffer, program.streamBytes);
    LoadRun(instance, buffer, program, ops);
    return true;
}

// A straight level's steps that do not fit in the cursor's block go through a buffer of this size.
constexpr size_t kLevelBufferBytes = 1024;

// The steps of a straight level from first on, written through one pointer: into the cursor's block
// while they fit, else into a buffer handed to the cursor at once, so only the block crossings pay for
// a cursor call. Answers the index of the first step left to the field-by-field path (a string that is
// not plain ASCII, a step larger than the buffer, or a start off a word boundary), every step before it
// written.
size_t WriteStraightSteps(CacheWrapWriter& cache, const uint8_t* instance, const ClassPlan& plan, size_t first)
{
    if (!OnWordBoundary(cache))
        return first;
    alignas(16) uint8_t buffer[kLevelBufferBytes];
    uint8_t* out = cache.GetCursor();
    const uint8_t* limit = cache.GetBlockEnd();
    size_t slack = cache.GetEndSlack();
    bool buffered = false;
    const LevelOp* const ops = plan.ops.data();
    const size_t count = plan.ops.size();
    size_t i = first;
    for (; i < count; ++i)
    {
        const LevelOp& op = ops[i];
        MonoString* string = nullptr;
        size_t length = 0;
        size_t need;
        if (op.step == kStepRun)
            need = plan.runs[static_cast<size_t>(op.program)].streamBytes;
        else
        {
            string = *reinterpret_cast<MonoString* const*>(instance + plan.fields[op.first].offset);
            const int units = string != nullptr ? StringLength(plan.strings, string) : 0;
            if (units < 0)
                break;
            length = static_cast<size_t>(units);
            need = 4 + length + 3;
        }
        // Strictly before the end, as the cursor's own writes leave it, or up to the end where it may
        // stand there.
        if (need >= static_cast<size_t>(limit - out) + slack)
        {
            if (buffered)
                cache.WriteBytes(buffer, static_cast<size_t>(out - buffer));
            else
                cache.Advance(out);
            buffered = false;
            out = cache.GetCursor();
            limit = cache.GetBlockEnd();
            slack = cache.GetEndSlack();
            if (need >= static_cast<size_t>(limit - out) + slack)
            {
                if (need >= kLevelBufferBytes)
                    break;
                buffered = true;
                out = buffer;
                limit = buffer + kLevelBufferBytes;
                slack = 0;
            }
        }
        if (op.step == kStepRun)
        {
            const RunProgram& program = plan.runs[static_cast<size_t>(op.program)];
            StoreRun(instance, out, program, plan.runOps.data());
            out += program.streamBytes;
            continue;
        }
        // Every node starts on a word boundary here.
        const size_t total = WriteAsciiNode(out, 0, string, length, plan.strings);
        if (total == 0)
            break;
        out += total;
        CarryWrittenString(string);
    }
    if (buffered)
        cache.WriteBytes(buffer, static_cast<size_t>(out - buffer));
    else
        cache.Advance(out);
    return i;
}

// The steps of a straight level from first on, read through one pointer while they lie in the cursor's
// block. Answers the index of the first step left to the field-by-field path: one that reaches past the
// block (or the data), a damaged string count, or a start off a word boundary.
size_t ReadStraightSteps(CacheWrapReader& cache, MonoObject* object, const ClassPlan& plan, size_t first)
{
    if (!OnWordBoundary(cache))
        return first;
    uint8_t* const instance = reinterpret_cast<uint8_t*>(object);
    const uint8_t* in = cache.GetCursor();
    const uint8_t* const limit = cache.GetBlockEnd();
    const LevelOp* const ops = plan.ops.data();
    const size_t count = plan.ops.size();
    size_t i = first;
    for (; i < count; ++i)
    {
        const LevelOp& op = ops[i];
        const size_t left = static_cast<size_t>(limit - in);
        if (op.step == kStepRun)
        {
            const RunProgram& program = plan.runs[static_cast<size_t>(op.program)];
            if (program.streamBytes > left)
                break;
            LoadRun(instance, in, program, plan.runOps.data());
            in += program.streamBytes;
            continue;
        }
        // Every node starts on a word boundary here.
        const FieldPlan& field = plan.fields[op.first];
        const size_t total = ReadStringNode(in, left, 0, object, field.field, instance + field.offset, plan.strings);
        if (total == 0)
            break;
        in += total;
    }
    cache.Advance(in);
    return i;
}

// Answers false when the level must end here (a nested class beyond the depth limit).
template <class T> bool TransferField(ScriptTransferContext& context, T& transfer, const FieldPlan& plan,
                                      uint8_t* scratch)
{
    MonoClassField* field = plan.field;
    MonoType* type = plan.type;
    const int code = plan.code;
    MonoClass* fieldClass = plan.fieldClass;
    const EngineValue value = plan.value;
    const FieldKind kind = plan.kind;
    const char* name = plan.name;
    MonoObject* instance = context.instance;
    // Values are copied in place; the type-tree pass without an instance describes a scratch value.
    uint8_t* address = instance != nullptr ? reinterpret_cast<uint8_t*>(instance) + plan.offset : scratch;
    switch (kind)
    {
    case kBoolField:
    case kByteField:
    {
        if constexpr (kIsTypeTree<T>)
            transfer.TransferBasicNode(name, "UInt8", 1,
                                       kScriptFieldMetaFlag | (kind == kBoolField ? kBoolMetaFlag : 0),
                                       instance != nullptr ? address : nullptr);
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
        Word(transfer, address, name, "int", kScriptFieldMetaFlag);
        return true;
    case kFloatField:
        Word(transfer, address, name, "float", kScriptFieldMetaFlag);
        return true;
    case kDoubleField:
        if constexpr (kIsTypeTree<T>)
            transfer.TransferBasicNode(name, "double", 8, kScriptFieldMetaFlag);
        else if constexpr (!kIsRemap<T>)
            transfer.TransferBasicData(*reinterpret_cast<uint64_t*>(address));
        return true;
    case kStringField:
    {
        // The level's loop has tried the in-block paths. Reused between fields, so short and long texts
        // alike move without an allocation of their own.
        static thread_local std::string text;
        text.clear();
        if constexpr (kIsWrite<T>)
        {
            MonoString* string = instance != nullptr ? *reinterpret_cast<MonoString**>(address) : nullptr;
            if (string != nullptr && !AsciiText(string, text))
            {
                text.clear();
                char* utf8 = mono_string_to_utf8(string);
                if (utf8 != nullptr)
                    text = utf8;
                mono_free(utf8);
            }
        }
        TransferStringValue(transfer, text, name, kScriptFieldMetaFlag);
        if constexpr (kIsWrite<T>)
            CarryWrittenString(instance != nullptr ? *reinterpret_cast<MonoString**>(address) : nullptr);
        if constexpr (kIsRead<T>)
        {
            // Strings never change, so a field that already holds the text keeps its string.
            if (instance == nullptr)
                PassCarriedString();
            else if (HoldsAsciiText(*reinterpret_cast<MonoString**>(address), text))
                PassCarriedString();
            else
            {
                MonoString* carried = CarriedStringFor(text.data(), text.size());
                mono_field_set_value(instance, field,
                                     carried != nullptr ? carried : ScriptingStringNewFromStdString(text));
            }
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
    {
        // Curves hold no references: the remap pass only fills the field.
        AnimationCurve<>* curve =
            static_cast<AnimationCurve<>*>(NativeRecordOf(FilledObjectField(instance, field, fieldClass)));
        if constexpr (kIsRemap<T>)
            (void)curve;
        else if constexpr (kIsRead<T>)
        {
            // Without a native record there is nowhere to read into: the stored curve is stepped over.
            if (curve != nullptr)
                TransferCurveValue(transfer, *curve, name);
            else
                SkipUnreadField(transfer, kUnreadCurve);
        }
        else
        {
            // A curve without a record writes an empty one, so the stream keeps the full form.
            AnimationCurve<> local;
            TransferCurveValue(transfer, curve != nullptr ? *curve : local, name);
        }
        return true;
    }
    case kGradientField:
    {
        // Gradients hold no references: the remap pass only fills the field.
        Gradient* gradient =
            static_cast<Gradient*>(NativeRecordOf(FilledObjectField(instance, field, fieldClass)));
        if constexpr (kIsRemap<T>)
            (void)gradient;
        else if constexpr (kIsRead<T>)
        {
            // Without a native record there is nowhere to read into: the stored gradient is stepped over.
            if (gradient != nullptr)
                TransferGradientValue(transfer, *gradient, name);
            else
                SkipUnreadField(transfer, kUnreadGradient);
        }
        else
        {
            // A gradient without a record writes the default one, so the stream keeps the full form.
            Gradient local;
            TransferGradientValue(transfer, gradient != nullptr ? *gradient : local, name);
        }
        return true;
    }
    case kRectOffsetField:
    {
        // Without a native record the stream still carries the default offset, so passes stay in step.
        RectOffset local;
        RectOffset* offset = static_cast<RectOffset*>(NativeRecordOf(FilledObjectField(instance, field, fieldClass)));
        if constexpr (kIsRemap<T>)
            transfer.PushMetaFlag(kScriptFieldMetaFlag);
        TransferRectOffsetValue(transfer, offset != nullptr ? *offset : local, name, kScriptFieldMetaFlag);
        if constexpr (kIsRemap<T>)
            transfer.PopMetaFlag();
        return true;
    }
    case kGUIStyleField:
    {
        MonoObject* object = FilledObjectField(instance, field, fieldClass);
        GUIStyle local;
        GUIStyle* style = static_cast<GUIStyle*>(NativeRecordOf(object));
        if constexpr (kIsRemap<T>)
            transfer.PushMetaFlag(kScriptFieldMetaFlag);
        TransferGUIStyleValue(transfer, style != nullptr ? *style : local, name, kScriptFieldMetaFlag);
        if constexpr (kIsRemap<T>)
            transfer.PopMetaFlag();
        // The style's own level end step: a read style is applied.
        bool apply = kIsRead<T>;
        if constexpr (kIsRemap<T>)
            apply = transfer.IsWriteBack();
        if (apply && object != nullptr)
            ApplyStyle(*context.commonClasses, object);
        return true;
    }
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

bool ClassSerializesPrivateFields(MonoClass* klass, const CommonScriptingClasses& common)
{
    return klass != nullptr && PlanOfClass(klass, common).serializePrivate;
}

namespace
{
// The fields [index, end) one by one (runs of plain fields inside them still move at once when they
// fit); false when the level must end here.
template <class T> bool TransferFieldRange(ScriptTransferContext& context, T& transfer, const ClassPlan& plan,
                                           size_t index, size_t end, uint8_t* scratch)
{
    MonoObject* instance = context.instance;
    for (; index < end; ++index)
    {
        const FieldPlan& field = plan.fields[index];
        if constexpr (kIsWrite<T> || kIsRead<T>)
        {
            if (field.runLength > 1 && instance != nullptr &&
                MovePlainRun(transfer.GetCache(), reinterpret_cast<uint8_t*>(instance), &field))
            {
                index += field.runLength - 1u;
                continue;
            }
            // Values move straight between the instance's memory and the stream.
            if (field.plainSize != 0 && instance != nullptr)
            {
                uint8_t* address = reinterpret_cast<uint8_t*>(instance) + field.offset;
                if constexpr (kIsWrite<T>)
                {
                    CacheWrapWriter& cache = transfer.GetCache();
                    if (field.alignAfter && (cache.GetPosition() & 3) == 0)
                    {
                        // The byte and its alignment as one word.
                        cache.Write(PaddedByteWord(*address));
                        continue;
                    }
                    WritePlain(cache, address, field.plainSize);
                    if (field.alignAfter)
                        transfer.Align();
                    continue;
                }
                else
                {
                    if (ReadPlain(transfer.GetCache(), address, field.plainSize, field.alignAfter))
                    {
                        // A damaged byte never makes a bool other than 0 or 1.
                        if (field.kind == kBoolField)
                            *address = *address != 0 ? 1 : 0;
                        continue;
                    }
                    // Off a word boundary, near a block's end or the data's, the checked path reads it.
                }
            }
        }
        if (!TransferField(context, transfer, field, scratch))
            return false;
    }
    return true;
}

template <class T> void TransferPlannedLevel(ScriptTransferContext& context, const ClassPlan& plan, T& transfer)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    if (plan.parent != nullptr)
    {
        const ClassPlan& parentPlan = PlanOfClass(plan.parent, common);
        ScriptTransferContext base = context;
        base.klass = plan.parent;
        base.serializePrivate = parentPlan.serializePrivate;
        TransferPlannedLevel(base, parentPlan, transfer);
    }
    alignas(16) uint8_t scratch[64] = {};
    MonoObject* instance = context.instance;
    if constexpr (kIsRemap<T>)
    {
        for (uint32_t index : plan.remapFields)
            if (!TransferField(context, transfer, plan.fields[index], scratch))
                return;
    }
    else
    {
        const bool straight = (kIsWrite<T> || kIsRead<T>) && instance != nullptr && plan.straightLevel;
        for (size_t step = 0; step < plan.ops.size(); ++step)
        {
            // A straight level's steps go through one pointer up to the first one that needs more; that
            // one takes the path below, and the pointer takes up again after it.
            if constexpr (kIsWrite<T>)
            {
                if (straight)
                {
                    step = WriteStraightSteps(transfer.GetCache(), reinterpret_cast<const uint8_t*>(instance), plan,
                                              step);
                    if (step == plan.ops.size())
                        break;
                }
            }
            else if constexpr (kIsRead<T>)
            {
                if (straight)
                {
                    step = ReadStraightSteps(transfer.GetCache(), instance, plan, step);
                    if (step == plan.ops.size())
                        break;
                }
            }
            const LevelOp& op = plan.ops[step];
            if constexpr (kIsWrite<T> || kIsRead<T>)
            {
                if (instance != nullptr)
                {
                    uint8_t* base = reinterpret_cast<uint8_t*>(instance);
                    switch (op.step)
                    {
                    case kStepRun:
                        if (op.program >= 0 && MoveRunProgram(transfer.GetCache(), base,
                                                              plan.runs[static_cast<size_t>(op.program)],
                                                              plan.runOps.data()))
                            continue;
                        break;
                    case kStepString:
                    {
                        const FieldPlan& field = plan.fields[op.first];
                        bool moved;
                        if constexpr (kIsWrite<T>)
                            moved = WriteAsciiStringInBlock(
                                transfer.GetCache(), *reinterpret_cast<MonoString**>(base + field.offset), plan.strings);
                        else
                            moved = ReadStringInBlock(transfer.GetCache(), instance, field.field, base + field.offset,
                                                      plan.strings);
                        if (moved)
                            continue;
                        break;
                    }
                    case kStepField:
                        break;
                    }
                }
            }
            if (!TransferFieldRange(context, transfer, plan, op.first, op.first + op.count, scratch))
                return;
        }
    }
    if constexpr (kIsRead<T> || kIsRemap<T>)
    {
        bool endStep = kIsRead<T>;
        if constexpr (kIsRemap<T>)
            endStep = transfer.IsWriteBack();
        if (endStep && context.instance != nullptr && common.guiStyle != nullptr && context.klass == common.guiStyle)
            ApplyStyle(common, context.instance);
    }
}
} // namespace

template <class T> void TransferClassLevel(ScriptTransferContext& context, T& transfer)
{
    TransferPlannedLevel(context, PlanOfClass(context.klass, *context.commonClasses), transfer);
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
    // Any loaded image: the engine assembly's own serializable classes (a skin's settings) are stored too.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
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

thread_local CarriedStrings tCarriedStrings;

namespace
{
// The kept strings live in a managed array held by a pinned handle (the collector may move anything held
// only from native memory). Made at a thread's first copy and grown by doubling. After a reload the handle
// is left as it is, never freed: an unloaded domain has freed its handles itself, and a new domain may
// stand at the old one's address.
struct CarryStore
{
    uint32_t handle = 0;
    MonoArray* array = nullptr;
    MonoDomain* domain = nullptr;
    uint32_t generation = 0;
    size_t capacity = 0;
};
thread_local CarryStore tCarryStore;

MonoArray* CarryArray(size_t needed)
{
    CarryStore& store = tCarryStore;
    MonoDomain* domain = mono_domain_get();
    const uint32_t generation = GetScriptingClassTablesGeneration();
    if (store.array != nullptr && (store.domain != domain || store.generation != generation))
        store = CarryStore();
    if (store.array != nullptr && needed <= store.capacity)
        return store.array;
    const size_t capacity = store.capacity == 0 ? 64 : store.capacity * 2;
    if (domain == nullptr || needed > capacity)
        return nullptr;
    MonoArray* made = mono_array_new(domain, mono_get_object_class(), capacity);
    if (made == nullptr)
        return nullptr;
    for (size_t i = 0; i < tCarriedStrings.count && store.array != nullptr; ++i)
        mono_array_setref(made, i, mono_array_get(store.array, MonoObject*, i));
    if (store.handle != 0)
        mono_gchandle_free(store.handle);
    store.handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(made), 1);
    store.array = made;
    store.domain = domain;
    store.generation = generation;
    store.capacity = capacity;
    return made;
}

// The kept strings let go, so a copy keeps nothing of its source alive.
void DropCarriedStrings()
{
    CarriedStrings& carried = tCarriedStrings;
    MonoArray* array = tCarryStore.array;
    for (size_t i = 0; array != nullptr && i < carried.count && i < tCarryStore.capacity; ++i)
        mono_array_setref(array, i, nullptr);
    carried.count = 0;
    carried.cursor = 0;
}
} // namespace

void KeepCarriedString(MonoString* string)
{
    CarriedStrings& carried = tCarriedStrings;
    MonoArray* array = CarryArray(carried.count + 1);
    // Without room the string is kept as null: the read then makes that one anew, the rest stay in step.
    if (array != nullptr)
        mono_array_setref(array, carried.count, reinterpret_cast<MonoObject*>(string));
    ++carried.count;
}

MonoString* NextCarriedString(const char* text, size_t size)
{
    CarriedStrings& carried = tCarriedStrings;
    const size_t at = carried.cursor++;
    MonoArray* array = tCarryStore.array;
    if (array == nullptr || at >= carried.count || at >= tCarryStore.capacity)
        return nullptr;
    MonoString* string = mono_array_get(array, MonoString*, at);
    return string != nullptr && HoldsAsciiText(GetStringLayout(), string, text, size) ? string : nullptr;
}

namespace
{
// Brackets one instance's pass: the outermost pass of a copy through memory starts the kept strings
// afresh (a write) or reads them from the start (a read); the read's end lets them go.
class CarryScope
{
public:
    CarryScope(bool copy, bool write) : m_Counted(copy)
    {
        if (!copy || tCarriedStrings.depth++ != 0)
            return;
        m_Active = true;
        m_Write = write;
        CarriedStrings& carried = tCarriedStrings;
        if (write)
            DropCarriedStrings();
        carried.cursor = 0;
        carried.writing = write;
        carried.reading = !write;
    }
    ~CarryScope()
    {
        if (m_Counted)
            --tCarriedStrings.depth;
        if (!m_Active)
            return;
        CarriedStrings& carried = tCarriedStrings;
        carried.writing = false;
        carried.reading = false;
        if (!m_Write)
            DropCarriedStrings();
    }
    CarryScope(const CarryScope&) = delete;
    CarryScope& operator=(const CarryScope&) = delete;

private:
    bool m_Counted;
    bool m_Active = false;
    bool m_Write = false;
};
} // namespace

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

void* NativeRecordOf(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    void* iterator = nullptr;
    MonoClassField* first = mono_class_get_fields(mono_object_get_class(object), &iterator);
    if (first == nullptr)
        return nullptr;
    void* record = nullptr;
    mono_field_get_value(object, first, &record);
    return record;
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

namespace ScriptSerialization
{
namespace
{
// Whether the type-tree pass over an instance of the class (its base classes too) does nothing but
// append nodes: no object it fills, no report it logs, no nested level. Only such a tree is replayed.
bool TreeOnlyAppends(MonoClass* klass, const CommonScriptingClasses& common)
{
    for (MonoClass* level = klass; level != nullptr;)
    {
        const ClassPlan& plan = PlanOfClass(level, common);
        ScriptTransferContext context{nullptr, level, plan.serializePrivate, &common, 0};
        for (const FieldPlan& field : plan.fields)
        {
            switch (field.kind)
            {
            case kBoolField:
            case kByteField:
            case kIntField:
            case kFloatField:
            case kDoubleField:
            case kStringField:
            case kEngineValueField:
            case kReferenceField:
                break;
            case kArrayField:
                if (!ArrayFieldTreeOnlyAppends(context, field.field, field.type, field.code))
                    return false;
                break;
            default:
                return false;
            }
        }
        level = plan.parent;
    }
    return true;
}

// The type trees of script classes, recorded at the first pass over an instance and appended again for
// every later one. Kept per thread and dropped with the scripting class tables, like the class plans, so
// a class of another loaded assembly never meets the tree of the one before.
struct ClassTree
{
    bool onlyAppends = false;
    size_t instanceSize = 0;
    std::vector<std::unique_ptr<TypeTreeTransfer::Fragment>> fragments;
};

ClassTree& ClassTreeOf(MonoClass* klass, const CommonScriptingClasses& common)
{
    struct Cache
    {
        uint32_t generation = 0;
        const CommonScriptingClasses* common = nullptr;
        std::unordered_map<MonoClass*, ClassTree> trees;
    };
    static thread_local Cache cache;
    const uint32_t generation = GetScriptingClassTablesGeneration();
    if (cache.generation != generation || cache.common != &common)
    {
        cache.trees.clear();
        cache.generation = generation;
        cache.common = &common;
    }
    auto found = cache.trees.find(klass);
    if (found != cache.trees.end())
        return found->second;
    ClassTree tree;
    tree.onlyAppends = TreeOnlyAppends(klass, common);
    const int size = mono_class_instance_size(klass);
    tree.instanceSize = size > 0 ? static_cast<size_t>(size) : 0;
    return cache.trees.emplace(klass, std::move(tree)).first->second;
}

// A class has a handful of fragments at most (one per parent-node flags it was described under).
constexpr size_t kMaxFragmentsPerClass = 4;

void TransferTreeOfInstance(TypeTreeTransfer& transfer, ScriptTransferContext& context, const ClassPlan& plan)
{
    if (context.instance == nullptr)
    {
        TransferPlannedLevel(context, plan, transfer);
        return;
    }
    ClassTree& tree = ClassTreeOf(context.klass, *context.commonClasses);
    if (!tree.onlyAppends)
    {
        TransferPlannedLevel(context, plan, transfer);
        return;
    }
    const void* base = context.instance;
    for (const auto& fragment : tree.fragments)
        if (transfer.FragmentFits(*fragment, base, tree.instanceSize))
        {
            transfer.AppendFragment(*fragment, base);
            return;
        }
    TypeTreeTransfer::FragmentMark mark;
    const bool marked = transfer.BeginFragment(mark);
    const size_t instanceSize = tree.instanceSize;
    TransferPlannedLevel(context, plan, transfer);
    // Looked up again: the cache is not to be trusted across a pass.
    ClassTree& after = ClassTreeOf(context.klass, *context.commonClasses);
    if (!marked || after.fragments.size() >= kMaxFragmentsPerClass)
        return;
    std::unique_ptr<TypeTreeTransfer::Fragment> fragment(new TypeTreeTransfer::Fragment());
    if (transfer.EndFragment(mark, *fragment, base, instanceSize))
        after.fragments.push_back(std::move(fragment));
}
} // namespace
} // namespace ScriptSerialization

namespace
{
template <class T> void TransferInstance(T& transfer, MonoObject* instance, MonoClass* klass)
{
    using namespace ScriptSerialization;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return;
    bool copy = false;
    if constexpr (kIsWrite<T> || kIsRead<T>)
        copy = instance != nullptr && (transfer.GetFlags() & kCopyThroughMemory) != 0;
    CarryScope carry(copy, kIsWrite<T>);
    ScriptTransferContext context;
    context.instance = instance;
    context.klass = klass;
    context.commonClasses = &manager->GetCommonClasses();
    // One lookup gives the level its flag and its fields.
    const ClassPlan& plan = PlanOfClass(klass, *context.commonClasses);
    context.serializePrivate = plan.serializePrivate;
    context.depth = 0;
    if constexpr (kIsTypeTree<T>)
        TransferTreeOfInstance(transfer, context, plan);
    else
        TransferPlannedLevel(context, plan, transfer);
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
