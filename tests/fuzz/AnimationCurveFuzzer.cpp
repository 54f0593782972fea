// libFuzzer target for the curve stream: the first byte picks a float, vector or quaternion curve, read
// from the rest. Any keys (unordered, equal times, infinities, NaNs) and modes evaluate and edit without
// leaving the key array, and the curve written and read back writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
// The cache must be given its reader and byte range before the transfer and be ended after it. The
// range is the whole buffer, so a key count in the data may claim more than is there.
template <class T> void ReadFrom(const dynamic_array<uint8_t>& bytes, AnimationCurve<T>& curve)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, bytes.size());
    curve.TransferRead(transfer);
    transfer.GetCache().End();
}

// Complete has to come before bytes is used, as it finishes the cached write.
template <class T> void WriteTo(dynamic_array<uint8_t>& bytes, AnimationCurve<T>& curve)
{
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    curve.TransferWrite(transfer);
    transfer.GetCache().Complete();
}

// Aborts instead of using assert, so the check also holds in builds with NDEBUG and libFuzzer
// records the input as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

template <class T> void Exercise(const dynamic_array<uint8_t>& bytes, const uint8_t* data, size_t size)
{
    AnimationCurve<T> curve;
    ReadFrom(bytes, curve);
    const float times[] = {-3.0f, 0.0f, 0.25f, 1.0f, 7.5f, -1e9f, 1e9f};
    // EvaluateClamp is called only when there is a key, while ExerciseFloat calls Evaluate even on
    // an empty curve.
    if (curve.GetKeyCount() > 0)
        for (float t : times)
            curve.EvaluateClamp(t);
    dynamic_array<uint8_t> written(kMemTempOverflow);
    WriteTo(written, curve);
    AnimationCurve<T> again;
    ReadFrom(written, again);
    dynamic_array<uint8_t> rewritten(kMemTempOverflow);
    WriteTo(rewritten, again);
    // Two written forms are compared, not the raw input, which may be cut short or have bytes left
    // over. Comparing bytes also works for NaN keys, which never equal themselves as floats.
    Require(rewritten.size() == written.size() &&
            std::memcmp(rewritten.data(), written.data(), written.size()) == 0);

    // Edits driven by the input's last bytes.
    const int n = curve.GetKeyCount();
    // More than two bytes keeps both edit bytes clear of the selector at data[0], and n > 0 avoids
    // a modulo by zero.
    if (n > 0 && size > 2)
    {
        const int index = data[size - 1] % n;
        typename AnimationCurve<T>::KeyframeType key = curve.GetKey(index);
        // Moves the copied key later by 0 to 2.55, so with 0 the added key has the same time as an
        // existing one.
        key.time += static_cast<float>(data[size - 2]) * 0.01f;
        curve.AddKey(key);
        // The count is read again because AddKey may have changed it.
        curve.SmoothTangentsLooped(index % curve.GetKeyCount(), 0.5f);
        curve.AddLoopKey(key.time + 1.0f);
        AnimationCurve<T> part;
        float start;
        float stop;
        curve.GetRange(start, stop);
        // A curve spanning less than 0.2 gives a reversed range: from 0 to 0.1 it asks for 0.1 to
        // 0.
        AnimationCurve<T>::ExtractRange(curve, part, start + 0.1f, stop - 0.1f);
    }
}

void ExerciseFloat(const dynamic_array<uint8_t>& bytes)
{
    AnimationCurve<> curve;
    ReadFrom(bytes, curve);
    const float times[] = {-3.0f, 0.0f, 0.25f, 1.0f, 7.5f, -1e9f, 1e9f, 0.26f, 0.24f};
    for (float t : times)
        curve.Evaluate(t);
    const int n = curve.GetKeyCount();
    if (n > 1)
    {
        // With n > 1, n / 2 is at least 1, so a later key is moved onto the time of key 0.
        curve.MoveKey(n / 2, Keyframe<float>(curve.GetKey(0).time, 1.0f));
        curve.SmoothTangents(0, 1.0f);
        curve.RemoveKeys(0, 1);
        curve.AddKeySmoothed(0.5f, 2.0f);
        AnimationCurve<Quaternionf> rotation;
        // The first merge starts from an empty rotation curve, the second from one that already
        // has keys. Components 0 and 2 are never merged.
        MergeComponentCurve(curve, 1, rotation);
        MergeComponentCurve(curve, 3, rotation);
        rotation.EnsureQuaternionContinuity();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static local runs the set-up once per process, on the first input.
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempOverflow);
    bytes.assign(data + 1, data + size);
    // The remainder maps any byte to a curve type, so 7 picks the vector curve. Data and size are
    // passed on with the selector still included, since the edits index from the end of the full
    // input.
    switch (data[0] % 3)
    {
    case 0:
        Exercise<float>(bytes, data, size);
        ExerciseFloat(bytes);
        break;
    case 1:
        Exercise<Vector3f>(bytes, data, size);
        break;
    default:
        Exercise<Quaternionf>(bytes, data, size);
        break;
    }
    return 0;
}
