// The muscle clip's stored form. Stored clips are outside input: every count is checked against the bytes
// that are left before anything is allocated, fixed-size lists keep at most their fixed count and stay in
// step with the stream, and nothing reads or writes past a buffer.

#include "Runtime/tesmir/ClipMuscle.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace tesmir
{
namespace
{
const char* const kClipMuscleFile = "Runtime/tesmir/ClipMuscle";

// --- reading

struct Reader
{
    // transfer and cache work on the same stream, since cache is the one transfer hands out, so
    // calls through either must stay in stored order. A null allocator means arrays and missing
    // records are not created, while their bytes are still consumed.
    BinaryReadTransfer& transfer;
    CacheWrapReader& cache;
    memory::Allocator* allocator;

    void F(float& v) { cache.Read(v); }
    void U(uint32_t& v) { cache.Read(v); }
    void I(int32_t& v) { cache.Read(v); }
    void B(bool& v) { transfer.TransferBasicData(v); }
    void V4(float4& v)
    {
        F(v.x);
        F(v.y);
        F(v.z);
        F(v.w);
    }
    void X(xform& x)
    {
        V4(x.t);
        V4(x.q);
        V4(x.s);
    }

    // At most fixed elements kept; extra ones are stepped over so the stream stays in step.
    template <class Element, class ReadOne>
    void Static(Element* elements, size_t fixed, size_t elementBytes, const char* name, ReadOne readOne)
    {
        // elementBytes is the stored size of one element and must equal what readOne consumes,
        // because both the count check and the skip below rely on it. With fewer stored than
        // fixed, the remaining elements keep the values they had before the read.
        const size_t count = transfer.ReadCount(elementBytes);
        const size_t kept = count < fixed ? count : fixed;
        for (size_t i = 0; i < kept; ++i)
            readOne(elements[i]);
        if (count > fixed)
        {
            LogMessageString(FormatString("The muscle clip's %s holds %u elements where %u fit; the rest are "
                                          "skipped.",
                                          name, static_cast<unsigned>(count), static_cast<unsigned>(fixed)),
                             0, kClipMuscleFile, __LINE__, kLogModeError);
            // With 6 stored goals where 4 fit, this steps over 2 x 56 = 112 bytes, and the next
            // field is read from its proper place.
            cache.Skip((count - fixed) * elementBytes);
        }
    }

    // Reads a count and then that many elements into newly allocated memory. Count and pointer are
    // set together, so a reader of the record sees either a usable array or a zero count with a
    // null pointer.
    template <class Element, class ReadOne>
    void Array(uint32_t& count, OffsetPtr<Element>& pointer, size_t elementBytes, ReadOne readOne)
    {
        const size_t n = transfer.ReadCount(elementBytes);
        Element* elements = allocator != nullptr ? memory::AllocateArray<Element>(*allocator, n, 4) : nullptr;
        // Reached without an allocator or when the allocation gives null. The elements still have
        // to be skipped, or the fields after the array would be read from its data.
        if (elements == nullptr)
        {
            count = 0;
            pointer.Set(nullptr);
            cache.Skip(n * elementBytes);
            return;
        }
        count = static_cast<uint32_t>(n);
        pointer.Set(elements);
        for (size_t i = 0; i < n; ++i)
            readOne(elements[i]);
    }

    // A record that is already there is reused and its fields are overwritten. The pointer is set
    // in place because an OffsetPtr measures from its own address. The answer can be null, so
    // callers need a local record to read into.
    template <class Record> Record* Ensure(OffsetPtr<Record>& pointer)
    {
        if (pointer.IsNull() && allocator != nullptr)
            pointer.Set(memory::Construct<Record>(*allocator, 4));
        return pointer.Get();
    }
};

// The field order here must match WriteHand and HandNode; a change to one needs the same change in
// the other two.
void ReadHand(Reader& r, HandPose& hand)
{
    r.X(hand.m_GrabX);
    r.Static(hand.m_DoFArray, kHandDoFCount, 4, "m_DoFArray", [&r](float& v) { r.F(v); });
    r.F(hand.m_Override);
    r.F(hand.m_CloseOpen);
    r.F(hand.m_InOut);
    r.F(hand.m_Grab);
}

void ReadPose(Reader& r, HumanPose& pose)
{
    r.X(pose.m_RootX);
    r.V4(pose.m_LookAtPosition);
    r.V4(pose.m_LookAtWeight);
    // A stored goal is 56 bytes: 12 floats of xform (48) and two weights (8). Adding a field to
    // HumanGoal changes this number too.
    r.Static(pose.m_GoalArray, kHumanGoalCount, 56, "m_GoalArray",
             [&r](HumanGoal& goal)
             {
                 r.X(goal.m_X);
                 r.F(goal.m_WeightT);
                 r.F(goal.m_WeightR);
             });
    ReadHand(r, pose.m_LeftHandPose);
    ReadHand(r, pose.m_RightHandPose);
    r.Static(pose.m_DoFArray, kHumanDoFCount, 4, "m_DoFArray", [&r](float& v) { r.F(v); });
}

// A stand-in where the reader has nowhere to put a record: read and dropped.
void ReadClip(Reader& r, Clip& clip)
{
    // dataSize counts 32-bit words, not bytes.
    r.Array(clip.m_StreamedClip.dataSize, clip.m_StreamedClip.data, 4, [&r](uint32_t& v) { r.U(v); });
    r.U(clip.m_StreamedClip.curveCount);
    DenseClip& dense = clip.m_DenseClip;
    r.I(dense.m_FrameCount);
    r.U(dense.m_CurveCount);
    r.F(dense.m_SampleRate);
    r.F(dense.m_BeginTime);
    r.Array(dense.m_SampleArraySize, dense.m_SampleArray, 4, [&r](float& v) { r.F(v); });
    // Without a place for the binding, its values are read through this local one, so the stream
    // position ends up the same.
    ValueArrayConstant standIn;
    ValueArrayConstant* binding = r.Ensure(clip.m_Binding);
    if (binding == nullptr)
        binding = &standIn;
    r.Array(binding->m_Count, binding->m_ValueArray, 16,
            [&r](ValueConstant& v)
            {
                r.U(v.m_ID);
                r.U(v.m_TypeID);
                r.U(v.m_Type);
                r.U(v.m_Index);
            });
    // Checked after the whole array has been read, so refusing it does not disturb the stream. The
    // streamed and dense curve data stay; clearing count and pointer together leaves a valid empty
    // binding.
    if (!IndicesInRange(*binding))
    {
        LogMessage(
            "The muscle clip's value binding has an index outside its type's values; the binding is left "
            "out.",
            0, kClipMuscleFile, __LINE__, kLogModeError);
        binding->m_Count = 0;
        binding->m_ValueArray.Set(nullptr);
    }
}
} // namespace

// Reads the fields in the order in which the writer stores them and the type tree lists them; all
// three must change together. The user data is cast without a check, so whoever sets it must
// supply a memory::Allocator or null.
void TransferClipMuscleConstant(ClipMuscleConstant& clip, BinaryReadTransfer& transfer)
{
    Reader r{transfer, transfer.GetCache(), static_cast<memory::Allocator*>(transfer.GetUserData())};
    ReadPose(r, clip.m_DeltaPose);
    r.X(clip.m_StartX);
    r.X(clip.m_LeftFootStartX);
    r.X(clip.m_RightFootStartX);
    r.X(clip.m_MotionStartX);
    r.X(clip.m_MotionStopX);
    r.V4(clip.m_AverageSpeed);
    // Takes the inner clip when no record can be made for it, so that the read goes on correctly
    // at m_StartTime.
    Clip standIn;
    Clip* inner = r.Ensure(clip.m_Clip);
    ReadClip(r, inner != nullptr ? *inner : standIn);
    r.F(clip.m_StartTime);
    r.F(clip.m_StopTime);
    r.F(clip.m_OrientationOffsetY);
    r.F(clip.m_Level);
    r.F(clip.m_CycleOffset);
    r.F(clip.m_AverageAngularSpeed);
    // If fewer than 134 indices are stored, the rest of a newly constructed clip stay at -1 from
    // its constructor.
    r.Static(clip.m_IndexArray, kClipIndexCount, 4, "m_IndexArray", [&r](int32_t& v) { r.I(v); });
    r.Array(clip.m_AdditionalCurveIndexCount, clip.m_AdditionalCurveIndexArray, 4,
            [&r](int32_t& v) { r.I(v); });
    r.Array(clip.m_ValueArrayDeltaCount, clip.m_ValueArrayDelta, 8,
            [&r](ValueDelta& v)
            {
                r.F(v.m_Start);
                r.F(v.m_Stop);
            });
    r.B(clip.m_Mirror);
    r.B(clip.m_LoopBlend);
    r.B(clip.m_LoopBlendOrientation);
    r.B(clip.m_LoopBlendPositionY);
    r.B(clip.m_LoopBlendPositionXZ);
    r.B(clip.m_KeepOriginalOrientation);
    r.B(clip.m_KeepOriginalPositionY);
    r.B(clip.m_KeepOriginalPositionXZ);
    r.B(clip.m_HeightFromFeet);
    // The nine flags take one byte each, so the stream is aligned again before whatever follows.
    // The writer and the type tree align at this same point.
    transfer.Align();
}

// --- writing

namespace
{
struct Writer
{
    BinaryWriteTransfer& transfer;

    // The argument's type decides what is stored, which is why counts are cast to int32_t and
    // flags to uint8_t before they get here.
    template <class T> void W(const T& v) { transfer.TransferBasicData(v); }
    void V4(const float4& v)
    {
        W(v.x);
        W(v.y);
        W(v.z);
        W(v.w);
    }
    void X(const xform& x)
    {
        V4(x.t);
        V4(x.q);
        V4(x.s);
    }
    // Stores a count and then the elements, the form that both Static and Array read back. v may
    // be null when n is 0, as the loop then does not touch it.
    template <class T> void Words(const T* v, size_t n)
    {
        W(static_cast<int32_t>(n));
        for (size_t i = 0; i < n; ++i)
            W(v[i]);
    }
};

void WriteHand(Writer& w, const HandPose& hand)
{
    w.X(hand.m_GrabX);
    w.Words(hand.m_DoFArray, kHandDoFCount);
    w.W(hand.m_Override);
    w.W(hand.m_CloseOpen);
    w.W(hand.m_InOut);
    w.W(hand.m_Grab);
}
} // namespace

// The clip is not const because missing records may be added to it. The stored form has no mark
// for a null record, so an absent one is written as an empty one.
void TransferClipMuscleConstant(ClipMuscleConstant& clip, BinaryWriteTransfer& transfer,
                                memory::Allocator* allocator)
{
    Writer w{transfer};
    // A pose takes 816 bytes: 48 for the root, 32 for the two look-at vectors, 4 + 4 x 56 = 228
    // for the goals, 2 x 148 for the hands and 4 + 52 x 4 = 212 for the last list.
    const HumanPose& pose = clip.m_DeltaPose;
    w.X(pose.m_RootX);
    w.V4(pose.m_LookAtPosition);
    w.V4(pose.m_LookAtWeight);
    w.W(static_cast<int32_t>(kHumanGoalCount));
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        w.X(goal.m_X);
        w.W(goal.m_WeightT);
        w.W(goal.m_WeightR);
    }
    WriteHand(w, pose.m_LeftHandPose);
    WriteHand(w, pose.m_RightHandPose);
    w.Words(pose.m_DoFArray, kHumanDoFCount);
    w.X(clip.m_StartX);
    w.X(clip.m_LeftFootStartX);
    w.X(clip.m_RightFootStartX);
    w.X(clip.m_MotionStartX);
    w.X(clip.m_MotionStopX);
    w.V4(clip.m_AverageSpeed);
    if (clip.m_Clip.IsNull() && allocator != nullptr)
        clip.m_Clip.Set(memory::Construct<Clip>(*allocator, 4));
    Clip empty;
    // This must stay a reference. The offsets inside a Clip are relative to their own addresses,
    // so a copy of the record alone would resolve to the wrong memory. An empty clip still stores
    // 32 bytes: three zero counts and five plain fields.
    Clip& inner = clip.m_Clip.IsNull() ? empty : *clip.m_Clip;
    if (inner.m_Binding.IsNull() && allocator != nullptr)
        inner.m_Binding.Set(memory::Construct<ValueArrayConstant>(*allocator, 4));
    w.Words(inner.m_StreamedClip.data.Get(), inner.m_StreamedClip.dataSize);
    w.W(inner.m_StreamedClip.curveCount);
    w.W(inner.m_DenseClip.m_FrameCount);
    w.W(inner.m_DenseClip.m_CurveCount);
    w.W(inner.m_DenseClip.m_SampleRate);
    w.W(inner.m_DenseClip.m_BeginTime);
    w.Words(inner.m_DenseClip.m_SampleArray.Get(), inner.m_DenseClip.m_SampleArraySize);
    const ValueArrayConstant* binding = inner.m_Binding.Get();
    // A null binding is stored as count 0, just like an empty one, so the difference is lost when
    // the clip is read back.
    const uint32_t values = binding != nullptr ? binding->m_Count : 0;
    w.W(static_cast<int32_t>(values));
    for (uint32_t i = 0; i < values; ++i)
    {
        const ValueConstant& v = binding->m_ValueArray[i];
        w.W(v.m_ID);
        w.W(v.m_TypeID);
        w.W(v.m_Type);
        w.W(v.m_Index);
    }
    w.W(clip.m_StartTime);
    w.W(clip.m_StopTime);
    w.W(clip.m_OrientationOffsetY);
    w.W(clip.m_Level);
    w.W(clip.m_CycleOffset);
    w.W(clip.m_AverageAngularSpeed);
    w.Words(clip.m_IndexArray, kClipIndexCount);
    w.Words(clip.m_AdditionalCurveIndexArray.Get(), clip.m_AdditionalCurveIndexCount);
    // The elements are records, so count and fields are written by hand in the same form that
    // Words gives. Each delta takes 8 bytes, the size the reader passes to Array.
    w.W(static_cast<int32_t>(clip.m_ValueArrayDeltaCount));
    for (uint32_t i = 0; i < clip.m_ValueArrayDeltaCount; ++i)
    {
        w.W(clip.m_ValueArrayDelta[i].m_Start);
        w.W(clip.m_ValueArrayDelta[i].m_Stop);
    }
    // The order of this array is the stored order. It has to match the reader's B calls and the
    // list of names in the type tree, since swapped flags would still read without any error.
    const bool flags[] = {clip.m_Mirror,
                          clip.m_LoopBlend,
                          clip.m_LoopBlendOrientation,
                          clip.m_LoopBlendPositionY,
                          clip.m_LoopBlendPositionXZ,
                          clip.m_KeepOriginalOrientation,
                          clip.m_KeepOriginalPositionY,
                          clip.m_KeepOriginalPositionXZ,
                          clip.m_HeightFromFeet};
    for (bool flag : flags)
        w.W(static_cast<uint8_t>(flag ? 1 : 0));
    transfer.Align();
}

// --- type tree

namespace
{
// The size has to equal the bytes the writer stores for the field; nothing here checks one against
// the other.
void Leaf(TypeTreeTransfer& t, const char* name, const char* type, int size)
{
    t.TransferBasicNode(name, type, size, 0);
}

void Float4Node(TypeTreeTransfer& t, const char* name)
{
    t.BeginTransfer(name, "float4", nullptr, 0);
    Leaf(t, "x", "float", 4);
    Leaf(t, "y", "float", 4);
    Leaf(t, "z", "float", 4);
    Leaf(t, "w", "float", 4);
    t.EndTransfer();
}

void XformNode(TypeTreeTransfer& t, const char* name)
{
    t.BeginTransfer(name, "xform", nullptr, 0);
    Float4Node(t, "t");
    Float4Node(t, "q");
    Float4Node(t, "s");
    t.EndTransfer();
}

// Describes a list as a node holding one Array node. The element callback runs once, to describe
// the element's shape, whatever number of elements a clip has. An array opened with
// BeginArrayTransfer is closed with EndVariableSizeTransfer, before the outer node's EndTransfer.
template <class Element>
void ListNode(TypeTreeTransfer& t, const char* name, const char* type, Element element)
{
    t.BeginTransfer(name, type, nullptr, 0);
    t.BeginArrayTransfer("Array", "Array", nullptr, 0);
    element();
    t.EndVariableSizeTransfer();
    t.EndTransfer();
}

void FloatList(TypeTreeTransfer& t, const char* name, const char* type)
{
    ListNode(t, name, type, [&t]() { Leaf(t, "data", "float", 4); });
}

void HandNode(TypeTreeTransfer& t, const char* name)
{
    t.BeginTransfer(name, "HandPose", nullptr, 0);
    XformNode(t, "m_GrabX");
    FloatList(t, "m_DoFArray", "staticvector");
    Leaf(t, "m_Override", "float", 4);
    Leaf(t, "m_CloseOpen", "float", 4);
    Leaf(t, "m_InOut", "float", 4);
    Leaf(t, "m_Grab", "float", 4);
    t.EndTransfer();
}
} // namespace

// Describes the layout without looking at a clip, so the result is the same for all of them. Every
// Begin call needs its matching End, or later fields would land inside the wrong parent.
void TransferClipMuscleConstantTypeTree(TypeTreeTransfer& t)
{
    t.BeginTransfer("m_DeltaPose", "HumanPose", nullptr, 0);
    XformNode(t, "m_RootX");
    Float4Node(t, "m_LookAtPosition");
    Float4Node(t, "m_LookAtWeight");
    // The leaves below a goal add up to 12 x 4 + 2 x 4 = 56 bytes, the element size ReadPose uses.
    ListNode(t, "m_GoalArray", "staticvector",
             [&t]()
             {
                 t.BeginTransfer("data", "HumanGoal", nullptr, 0);
                 XformNode(t, "m_X");
                 Leaf(t, "m_WeightT", "float", 4);
                 Leaf(t, "m_WeightR", "float", 4);
                 t.EndTransfer();
             });
    HandNode(t, "m_LeftHandPose");
    HandNode(t, "m_RightHandPose");
    FloatList(t, "m_DoFArray", "staticvector");
    t.EndTransfer();
    XformNode(t, "m_StartX");
    XformNode(t, "m_LeftFootStartX");
    XformNode(t, "m_RightFootStartX");
    XformNode(t, "m_MotionStartX");
    XformNode(t, "m_MotionStopX");
    Float4Node(t, "m_AverageSpeed");
    // An OffsetPtr appears as a node with the target inside it as "data". No offset or null mark
    // is listed, which agrees with the writer storing the record inline.
    t.BeginTransfer("m_Clip", "OffsetPtr", nullptr, 0);
    t.BeginTransfer("data", "Clip", nullptr, 0);
    t.BeginTransfer("m_StreamedClip", "StreamedClip", nullptr, 0);
    ListNode(t, "data", "vector", [&t]() { Leaf(t, "data", "UInt32", 4); });
    Leaf(t, "curveCount", "UInt32", 4);
    t.EndTransfer();
    t.BeginTransfer("m_DenseClip", "DenseClip", nullptr, 0);
    Leaf(t, "m_FrameCount", "int", 4);
    Leaf(t, "m_CurveCount", "UInt32", 4);
    Leaf(t, "m_SampleRate", "float", 4);
    Leaf(t, "m_BeginTime", "float", 4);
    FloatList(t, "m_SampleArray", "vector");
    t.EndTransfer();
    t.BeginTransfer("m_Binding", "OffsetPtr", nullptr, 0);
    t.BeginTransfer("data", "ValueArrayConstant", nullptr, 0);
    ListNode(t, "m_ValueArray", "vector",
             [&t]()
             {
                 t.BeginTransfer("data", "ValueConstant", nullptr, 0);
                 Leaf(t, "m_ID", "UInt32", 4);
                 Leaf(t, "m_TypeID", "UInt32", 4);
                 Leaf(t, "m_Type", "UInt32", 4);
                 Leaf(t, "m_Index", "UInt32", 4);
                 t.EndTransfer();
             });
    // The four calls close, in order, the ValueArrayConstant, m_Binding, the Clip and m_Clip. The
    // value list has already closed its own nodes.
    t.EndTransfer();
    t.EndTransfer();
    t.EndTransfer();
    t.EndTransfer();
    Leaf(t, "m_StartTime", "float", 4);
    Leaf(t, "m_StopTime", "float", 4);
    Leaf(t, "m_OrientationOffsetY", "float", 4);
    Leaf(t, "m_Level", "float", 4);
    Leaf(t, "m_CycleOffset", "float", 4);
    Leaf(t, "m_AverageAngularSpeed", "float", 4);
    // "staticvector" names a list with fixed room in the record and "vector" one allocated while
    // reading. Both are stored as a count and the elements.
    ListNode(t, "m_IndexArray", "staticvector", [&t]() { Leaf(t, "data", "SInt32", 4); });
    ListNode(t, "m_AdditionalCurveIndexArray", "vector", [&t]() { Leaf(t, "data", "SInt32", 4); });
    ListNode(t, "m_ValueArrayDelta", "vector",
             [&t]()
             {
                 t.BeginTransfer("data", "ValueDelta", nullptr, 0);
                 Leaf(t, "m_Start", "float", 4);
                 Leaf(t, "m_Stop", "float", 4);
                 t.EndTransfer();
             });
    const char* const flags[] = {"m_Mirror",
                                 "m_LoopBlend",
                                 "m_LoopBlendOrientation",
                                 "m_LoopBlendPositionY",
                                 "m_LoopBlendPositionXZ",
                                 "m_KeepOriginalOrientation",
                                 "m_KeepOriginalPositionY",
                                 "m_KeepOriginalPositionXZ",
                                 "m_HeightFromFeet"};
    // One byte per flag, matching the uint8_t that the writer stores.
    for (const char* flag : flags)
        Leaf(t, flag, "bool", 1);
    t.Align();
}
} // namespace tesmir
