// The animation clip's stored form (type version 3): curve lists, the compressed rotation curves, sample
// rate, wrap mode, bounds, the muscle clip read into the clip's arena, and the events. Counts read from a
// file are checked against the bytes left (at the smallest size a record can take) before a list is sized.

#include <cmath>
#include <type_traits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/tesmir/ClipMuscle.h"

namespace
{
const char* const kAnimationClipFile = "Runtime/Animation/AnimationClip";

template <class TF> constexpr bool IsTypeTree()
{
    return std::is_same<TF, TypeTreeTransfer>::value;
}

template <class TF> void Int(TF& transfer, int& value, const char* name)
{
    if constexpr (IsTypeTree<TF>())
        transfer.TransferBasicNode(name, "int", 4, 0);
    else
        transfer.Transfer(value, name);
}

template <class TF> void String(TF& transfer, std::string& value, const char* name)
{
    transfer.Transfer(value, name);
    transfer.Align();
}

template <class TF, class T> void Pointer(TF& transfer, PPtr<T>& pointer, const char* name, const char* type)
{
    if constexpr (IsTypeTree<TF>())
    {
        transfer.BeginTransfer(name, type, nullptr, 0);
        transfer.TransferBasicNode("m_FileID", "SInt32", 4, 0);
        transfer.TransferBasicNode("m_PathID", "SInt32", 4, 0);
        transfer.EndTransfer();
    }
    else
        transfer.TransferPPtr(pointer);
}

// The records, for every visitor.
struct QuaternionRecord
{
    QuaternionCurve& r;
    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TF> void Transfer(TF& transfer)
    {
        transfer.Transfer(r.curve, "curve");
        String(transfer, r.path, "path");
    }
};

struct Vector3Record
{
    Vector3Curve& r;
    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TF> void Transfer(TF& transfer)
    {
        transfer.Transfer(r.curve, "curve");
        String(transfer, r.path, "path");
    }
};

struct FloatRecord
{
    FloatCurve& r;
    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TF> void Transfer(TF& transfer)
    {
        transfer.Transfer(r.curve, "curve");
        String(transfer, r.attribute, "attribute");
        String(transfer, r.path, "path");
        Int(transfer, r.classID, "classID");
        Pointer(transfer, r.script, "script", "PPtr<MonoScript>");
    }
};

struct EventRecord
{
    AnimationEvent& r;
    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TF> void Transfer(TF& transfer)
    {
        transfer.Transfer(r.time, "time");
        String(transfer, r.functionName, "functionName");
        String(transfer, r.data, "data");
        Pointer(transfer, r.objectReferenceParameter, "objectReferenceParameter", "PPtr<Object>");
        transfer.Transfer(r.floatParameter, "floatParameter");
        Int(transfer, r.intParameter, "intParameter");
        Int(transfer, r.messageOptions, "messageOptions");
    }
};

template <class Record> struct RecordFor;
template <> struct RecordFor<QuaternionCurve>
{
    typedef QuaternionRecord Type;
    // A curve (12) and a path (4).
    static const size_t kMinimumBytes = 16;
};
template <> struct RecordFor<Vector3Curve>
{
    typedef Vector3Record Type;
    static const size_t kMinimumBytes = 16;
};
template <> struct RecordFor<FloatCurve>
{
    typedef FloatRecord Type;
    static const size_t kMinimumBytes = 32;
};
template <> struct RecordFor<AnimationEvent>
{
    typedef EventRecord Type;
    static const size_t kMinimumBytes = 32;
};

// What is not stored starts over in a record read in place.
template <class Record> void ResetUnsaved(Record& record)
{
    record.hash = 0;
}
template <> void ResetUnsaved<AnimationEvent>(AnimationEvent& event)
{
    event.sendingState = nullptr;
}

template <class Record> void ReadList(BinaryReadTransfer& transfer, std::vector<Record>& records)
{
    const size_t count = transfer.ReadCount(RecordFor<Record>::kMinimumBytes);
    // Records already there are read over in place, so a clip read again reuses their buffers.
    records.resize(count);
    for (Record& record : records)
    {
        typename RecordFor<Record>::Type view{record};
        view.Transfer(transfer);
        ResetUnsaved(record);
    }
}

template <class Record> void WriteList(BinaryWriteTransfer& transfer, std::vector<Record>& records)
{
    transfer.TransferBasicData(static_cast<int32_t>(records.size()));
    for (Record& record : records)
    {
        typename RecordFor<Record>::Type view{record};
        view.Transfer(transfer);
    }
}

template <class Record> void RemapList(PPtrRemapTransfer& transfer, std::vector<Record>& records)
{
    for (Record& record : records)
    {
        typename RecordFor<Record>::Type view{record};
        view.Transfer(transfer);
    }
}

template <class Record> void TreeList(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginTransfer(name, "vector", nullptr, 1);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    Record standIn;
    typename RecordFor<Record>::Type view{standIn};
    transfer.Transfer(view, "data");
    transfer.EndVariableSizeTransfer();
    transfer.EndTransfer();
}

// The compressed rotation curves: "m_Path" string, three packed vectors, the two modes.
const size_t kCompressedMinimumBytes = 52;

void ReadCompressed(BinaryReadTransfer& transfer, std::vector<CompressedAnimationCurve>& curves)
{
    const size_t count = transfer.ReadCount(kCompressedMinimumBytes);
    curves.clear();
    curves.resize(count);
    for (CompressedAnimationCurve& curve : curves)
        curve.Transfer(transfer);
}

void Vector3Node(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginTransfer(name, "Vector3f", nullptr, 0);
    transfer.TransferBasicNode("x", "float", 4, 0);
    transfer.TransferBasicNode("y", "float", 4, 0);
    transfer.TransferBasicNode("z", "float", 4, 0);
    transfer.EndTransfer();
}

void BoundsNode(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("m_Bounds", "AABB", nullptr, 0);
    Vector3Node(transfer, "m_Center");
    Vector3Node(transfer, "m_Extent");
    transfer.EndTransfer();
}

template <class TF> void TransferBounds(TF& transfer, AABB& bounds)
{
    Vector3f& c = bounds.GetCenter();
    Vector3f& e = bounds.GetExtent();
    transfer.Transfer(c, "m_Center");
    transfer.Transfer(e, "m_Extent");
}
} // namespace

void AnimationClip::TransferWrite(BinaryWriteTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.TransferBasicData(static_cast<int32_t>(m_AnimationType));
    transfer.TransferBasicData(static_cast<uint8_t>(m_Compressed ? 1 : 0));
    transfer.Align();
    std::vector<CompressedAnimationCurve> compressed;
    if (m_Compressed)
    {
        QuaternionCurves none;
        WriteList(transfer, none);
        bool reported = false;
        compressed.resize(m_RotationCurves.size());
        for (size_t i = 0; i < m_RotationCurves.size(); ++i)
        {
            const AnimationCurve<Quaternionf>& curve = m_RotationCurves[i].curve;
            if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
            {
                reported = true;
                LogMessageString(
                    FormatString("Animation Clip %s contains negative time keys. This may cause your "
                                 "animation to look wrong, as negative time keys are not supported "
                                 "in compressed animation clips!",
                                 GetName()),
                    0, kAnimationClipFile, __LINE__, kLogModeLog, GetInstanceID());
            }
            compressed[i].Pack(curve, m_RotationCurves[i].path);
        }
    }
    else
        WriteList(transfer, m_RotationCurves);
    transfer.TransferBasicData(static_cast<int32_t>(compressed.size()));
    for (CompressedAnimationCurve& curve : compressed)
        curve.Transfer(transfer);
    WriteList(transfer, m_PositionCurves);
    WriteList(transfer, m_ScaleCurves);
    WriteList(transfer, m_FloatCurves);
    transfer.TransferBasicData(m_SampleRate);
    transfer.TransferBasicData(static_cast<int32_t>(m_WrapMode));
    TransferBounds(transfer, m_Bounds);
    transfer.TransferBasicData(m_MuscleClipSize);
    EnsureMuscleClip();
    if (m_MuscleClip != nullptr)
        tesmir::TransferClipMuscleConstant(*m_MuscleClip, transfer, &muscleClipArena);
    else
    {
        tesmir::ClipMuscleConstant standIn;
        tesmir::TransferClipMuscleConstant(standIn, transfer, nullptr);
    }
    WriteList(transfer, m_Events);
}

void AnimationClip::TransferRead(BinaryReadTransfer& transfer)
{
    CacheWrapReader& cache = transfer.GetCache();
    NamedObject::Transfer(transfer);
    cache.Read(m_AnimationType);
    transfer.TransferBasicData(m_Compressed);
    transfer.Align();
    if (m_Compressed)
    {
        QuaternionCurves discarded;
        ReadList(transfer, discarded);
        std::vector<CompressedAnimationCurve> compressed;
        ReadCompressed(transfer, compressed);
        m_RotationCurves.clear();
        m_RotationCurves.resize(compressed.size());
        for (size_t i = 0; i < compressed.size(); ++i)
            compressed[i].Unpack(m_RotationCurves[i].curve, m_RotationCurves[i].path);
    }
    else
    {
        ReadList(transfer, m_RotationCurves);
        std::vector<CompressedAnimationCurve> discarded;
        ReadCompressed(transfer, discarded);
    }
    ReadList(transfer, m_PositionCurves);
    ReadList(transfer, m_ScaleCurves);
    ReadList(transfer, m_FloatCurves);
    cache.Read(m_SampleRate);
    cache.Read(m_WrapMode);
    TransferBounds(transfer, m_Bounds);
    cache.Read(m_MuscleClipSize);

    void* userData = transfer.GetUserData();
    if (m_MuscleClip == nullptr)
    {
        // The stored size only sizes the first arena block; one the data left cannot fill is not reserved.
        const size_t left = cache.GetReadableByteCount();
        if (m_MuscleClipSize <= left + sizeof(tesmir::ClipMuscleConstant))
            muscleClipArena.Reserve(m_MuscleClipSize);
        else
            LogMessageString(
                FormatString("Animation Clip %s asks for a muscle clip of %u bytes, more than its data "
                             "holds; no block is reserved for it.",
                             GetName(), m_MuscleClipSize),
                0, kAnimationClipFile, __LINE__, kLogModeError, GetInstanceID());
        EnsureMuscleClip();
    }
    transfer.SetUserData(&muscleClipArena);
    if (m_MuscleClip != nullptr)
        tesmir::TransferClipMuscleConstant(*m_MuscleClip, transfer);
    else
    {
        transfer.SetUserData(nullptr);
        tesmir::ClipMuscleConstant standIn;
        tesmir::TransferClipMuscleConstant(standIn, transfer);
    }
    transfer.SetUserData(userData);
    ReadList(transfer, m_Events);
}

void AnimationClip::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    RemapList(transfer, m_RotationCurves);
    RemapList(transfer, m_PositionCurves);
    RemapList(transfer, m_ScaleCurves);
    RemapList(transfer, m_FloatCurves);
    RemapList(transfer, m_Events);
}

void AnimationClip::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    NamedObject::Transfer(transfer);
    transfer.TransferBasicNode("m_AnimationType", "int", 4, 0);
    transfer.TransferBasicNode("m_Compressed", "bool", 1, 16);
    transfer.Align();
    TreeList<QuaternionCurve>(transfer, "m_RotationCurves");
    transfer.BeginTransfer("m_CompressedRotationCurves", "vector", nullptr, 1);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    CompressedAnimationCurve standIn;
    transfer.Transfer(standIn, "data");
    transfer.EndVariableSizeTransfer();
    transfer.EndTransfer();
    TreeList<Vector3Curve>(transfer, "m_PositionCurves");
    TreeList<Vector3Curve>(transfer, "m_ScaleCurves");
    TreeList<FloatCurve>(transfer, "m_FloatCurves");
    transfer.TransferBasicNode("m_SampleRate", "float", 4, 0);
    transfer.TransferBasicNode("m_WrapMode", "int", 4, 0);
    BoundsNode(transfer);
    transfer.TransferBasicNode("m_MuscleClipSize", "UInt32", 4, 0);
    transfer.BeginTransfer("m_MuscleClip", "ClipMuscleConstant", nullptr, 0);
    tesmir::TransferClipMuscleConstantTypeTree(transfer);
    transfer.EndTransfer();
    TreeList<AnimationEvent>(transfer, "m_Events");
    transfer.EndTransfer();
}
