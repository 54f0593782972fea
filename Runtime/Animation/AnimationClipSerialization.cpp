// The animation clip's stored form (type version 3): curve lists, the compressed rotation curves, sample
// rate, wrap mode, bounds, the muscle clip read into the clip's arena, and the events. Counts read from a
// file are checked against the bytes left (at the smallest size a record can take) before a list is sized.

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationStoredFormReading.h"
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
    if constexpr (std::is_same<TF, BinaryReadTransfer>::value)
    {
        AnimationStoredForm::ReadString(transfer, value);
        AnimationStoredForm::Align(transfer.GetCache());
    }
    else
    {
        transfer.Transfer(value, name);
        transfer.Align();
    }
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

// --- curve records read from a copy of the bytes ahead
//
// Memory data is served in 256-byte blocks, and a curve record of a few hundred bytes crosses one or two
// of them: each crossing is a lock, an unlock and a bounds query through the reader. A long list is read
// from bulk copies of the bytes ahead instead. A record is taken from a copy only when all its bytes lie
// there; any other record (a long one, a damaged one) goes through the transfer from its first byte, so
// values, messages and the cursor come out as a record-by-record read gives them.

const size_t kCopiedListMinimum = 4;
const size_t kRecordCopyBytes = 32 * 1024;

// Bytes copied from the stream, [begin, end), with the stream position of begin (alignment is to it).
class StoredBytes
{
public:
    StoredBytes(const uint8_t* begin, const uint8_t* end, size_t position)
        : m_Begin(begin), m_End(end), m_Position(position)
    {
    }

    const uint8_t* Begin() const { return m_Begin; }
    const uint8_t* End() const { return m_End; }
    size_t Position(const uint8_t* at) const { return m_Position + static_cast<size_t>(at - m_Begin); }

    // The end of count bytes at at, or null when they do not all lie here (at null gives null).
    const uint8_t* Skip(const uint8_t* at, size_t count) const
    {
        return at != nullptr && count <= static_cast<size_t>(m_End - at) ? at + count : nullptr;
    }
    // A curve: count, count keys of keySize bytes, both modes.
    const uint8_t* CurveEnd(const uint8_t* at, size_t keySize) const
    {
        int32_t count = 0;
        if (!Int(at, count) || count < 0)
            return nullptr;
        return Skip(at + sizeof(count), static_cast<size_t>(count) * keySize + 2 * sizeof(int32_t));
    }
    // A string (length, characters) and the padding to the next multiple of 4.
    const uint8_t* StringEnd(const uint8_t* at) const
    {
        int32_t length = 0;
        if (!Int(at, length) || length < 0)
            return nullptr;
        const uint8_t* characters = Skip(at + sizeof(length), static_cast<size_t>(length));
        return characters != nullptr ? Skip(characters, Padding(characters)) : nullptr;
    }
    // Reads a string StringEnd has found whole.
    const uint8_t* ReadString(const uint8_t* at, std::string& value) const
    {
        int32_t length = 0;
        std::memcpy(&length, at, sizeof(length));
        at += sizeof(length);
        value.resize(static_cast<size_t>(length));
        if (length != 0)
            std::memcpy(&value[0], at, static_cast<size_t>(length));
        at += length;
        return at + Padding(at);
    }
    bool Int(const uint8_t* at, int32_t& value) const
    {
        if (Skip(at, sizeof(value)) == nullptr)
            return false;
        std::memcpy(&value, at, sizeof(value));
        return true;
    }

private:
    size_t Padding(const uint8_t* at) const { return (4 - (Position(at) & 3)) & 3; }

    const uint8_t* m_Begin;
    const uint8_t* m_End;
    size_t m_Position;
};

// What BinaryReadTransfer::TransferPPtrInstanceID makes of the two stored words.
InstanceID StoredInstanceID(const BinaryReadTransfer& transfer, int32_t first, int32_t second)
{
    if (!transfer.IsSerializedFileData())
        return first;
    return second == 0 ? 0 : FileLocationToInstanceID(first, second);
}

// Per record type: its whole extent in a copy (null when not all there), then the read, in the order of
// the record's transfer.
template <class Record> struct RecordCopy
{
    static const bool kCopied = false;
};
template <class Record> struct PathCurveCopy
{
    static const bool kCopied = true;
    typedef typename decltype(Record::curve)::KeyframeType Key;
    static const uint8_t* Extent(const StoredBytes& bytes, const uint8_t* at)
    {
        return bytes.StringEnd(bytes.CurveEnd(at, sizeof(Key)));
    }
    static const uint8_t* Read(BinaryReadTransfer&, const StoredBytes& bytes, const uint8_t* at, Record& r)
    {
        at = r.curve.ReadStoredForm(at, bytes.End());
        return bytes.ReadString(at, r.path);
    }
};
template <> struct RecordCopy<QuaternionCurve> : PathCurveCopy<QuaternionCurve>
{
};
template <> struct RecordCopy<Vector3Curve> : PathCurveCopy<Vector3Curve>
{
};
template <> struct RecordCopy<FloatCurve>
{
    static const bool kCopied = true;
    static const uint8_t* Extent(const StoredBytes& bytes, const uint8_t* at)
    {
        at = bytes.StringEnd(bytes.StringEnd(bytes.CurveEnd(at, sizeof(Keyframe<float>))));
        return bytes.Skip(at, 3 * sizeof(int32_t));
    }
    static const uint8_t* Read(BinaryReadTransfer& transfer, const StoredBytes& bytes, const uint8_t* at,
                               FloatCurve& r)
    {
        at = r.curve.ReadStoredForm(at, bytes.End());
        at = bytes.ReadString(at, r.attribute);
        at = bytes.ReadString(at, r.path);
        int32_t words[3];
        std::memcpy(words, at, sizeof(words));
        r.classID = words[0];
        r.script.SetInstanceID(StoredInstanceID(transfer, words[1], words[2]));
        return at + sizeof(words);
    }
};

template <class Record> void ReadRecord(BinaryReadTransfer& transfer, Record& record)
{
    typename RecordFor<Record>::Type view{record};
    view.Transfer(transfer);
    ResetUnsaved(record);
}

template <class Record> size_t ReadCopiedRecords(BinaryReadTransfer& transfer, std::vector<Record>& records)
{
    CacheWrapReader& cache = transfer.GetCache();
    const size_t block = cache.GetBlockSize();
    // The copy aligns strings to stream positions, the cursor to its block: the same when blocks are
    // whole multiples of 4.
    if (records.size() < kCopiedListMinimum || block == 0 || block % 4 != 0 ||
        cache.GetResourceImage() != nullptr || cache.IsEndOfData())
        return 0;
    dynamic_array<uint8_t> copy(kMemAnimationTemp);
    size_t done = 0;
    while (done < records.size())
    {
        const size_t position = cache.GetPosition();
        const size_t readable = cache.GetReadableByteCount();
        const size_t size = readable < kRecordCopyBytes ? readable : kRecordCopyBytes;
        if (size == 0)
            break;
        copy.resize_uninitialized(size);
        cache.ReadRange(copy.data(), size);
        const StoredBytes bytes(copy.data(), copy.data() + size, position);
        const uint8_t* at = bytes.Begin();
        const size_t first = done;
        while (done < records.size() && RecordCopy<Record>::Extent(bytes, at) != nullptr)
        {
            at = RecordCopy<Record>::Read(transfer, bytes, at, records[done]);
            ResetUnsaved(records[done]);
            ++done;
        }
        cache.SetPosition(bytes.Position(at));
        if (done == records.size() || size == readable)
            break;
        // A record longer than a copy.
        if (done == first)
            ReadRecord(transfer, records[done++]);
    }
    return done;
}

// Reads records from the first on through copies while that is possible; answers how many it read.
template <class Record> size_t ReadRecordsFromCopies(BinaryReadTransfer& transfer, std::vector<Record>& records)
{
    if constexpr (!RecordCopy<Record>::kCopied)
    {
        (void)transfer;
        (void)records;
        return 0;
    }
    else
        return ReadCopiedRecords(transfer, records);
}

template <class Record> void ReadList(BinaryReadTransfer& transfer, std::vector<Record>& records)
{
    const size_t count = transfer.ReadCount(RecordFor<Record>::kMinimumBytes);
    // Records already there are read over in place, so a clip read again reuses their buffers.
    records.resize(count);
    for (size_t i = ReadRecordsFromCopies(transfer, records); i < count; ++i)
        ReadRecord(transfer, records[i]);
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
