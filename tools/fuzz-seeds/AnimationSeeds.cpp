/*
 * Produces seed files for two kinds of animation input, picked by name in WriteAnimationSeeds.
 * Clip seeds are real engine objects: ClipSeeds registers the classes, builds clips through the
 * normal setters and has WriteClip serialize and destroy each one. Curve seeds skip the object and
 * write a bare curve through TransferSeedBytes together with a selector. The writes are chained so
 * that the first failure stops the rest.
 */
#include "tools/fuzz-seeds/AnimationSeeds.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/tesmir/ClipMuscle.h"
#include "tools/fuzz-seeds/SeedFile.h"
#include "tools/fuzz-seeds/TransferSeed.h"

namespace
{
// The selector goes with the curve's value type: callers pass 0 for float, 1 for Vector3f and 2
// for Quaternionf.
template <class T> std::vector<uint8_t> CurveBytes(AnimationCurve<T>& curve, uint8_t selector)
{
    return TransferSeedBytes(selector, [&](BinaryWriteTransfer& transfer) { curve.TransferWrite(transfer); });
}

AnimationCurve<> FloatCurve3()
{
    const float inf = std::numeric_limits<float>::infinity();
    Keyframe<float> keys[] = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(0.5f, 2.0f),
                              Keyframe<float>(1.5f, -1.0f)};
    // Set before Assign reads the array, so the curve holds one infinite slope beside finite keys.
    keys[1].outSlope = inf;
    AnimationCurve<> curve;
    curve.Assign(keys, keys + 3);
    curve.SetPostInfinity(2);
    curve.SetPreInfinity(4);
    return curve;
}

// The cast relies on the class id matching the type, and the class must be registered first, which
// ClipSeeds does. The caller owns the clip and gives it up by passing it to WriteClip.
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
}

// Curves of every kind and two events; compressed or not.
AnimationClip* FilledClip(bool compressed)
{
    AnimationClip* clip = NewClip();
    clip->SetName("Seed");
    AnimationCurve<> curve = FloatCurve3();
    const char* const rotation[] = {"localRotation.x", "localRotation.y", "localRotation.z",
                                    "localRotation.w"};
    // All four components are set on one path, so the rotation has no missing part.
    for (const char* property : rotation)
        clip->SetCurve("Hips/Spine", CLASS_Transform, PPtr<MonoScript>(), property, &curve);
    clip->SetCurve("Hips", CLASS_Transform, PPtr<MonoScript>(), "localPosition.y", &curve);
    clip->SetCurve("Hips", CLASS_Transform, PPtr<MonoScript>(), "localScale.z", &curve);
    clip->SetCurve("", 23, PPtr<MonoScript>(), "m_Intensity", &curve);
    AnimationEvent event;
    event.time = 0.25f;
    event.functionName = "Step";
    event.data = "left";
    clip->AddEvent(event);
    // The same event object is added again with only its time changed, so both events share a
    // function name and data.
    event.time = 1.0f;
    clip->AddEvent(event);
    clip->SetCompressed(compressed);
    return clip;
}

// Takes over the clip and destroys it whether or not the write worked, so the reference is dead
// after the call.
bool WriteClip(AnimationClip& clip, const std::string& folder, const char* name)
{
    dynamic_array<uint8_t> data(kMemTempOverflow);
    // The result is kept so that the clip can be destroyed before success is decided.
    const bool written = WriteObjectToVector(clip, data);
    DestroySingleObject(&clip);
    return written && WriteSeedFile(folder, name, std::vector<uint8_t>(data.begin(), data.end()));
}

bool ClipSeeds(const std::string& folder)
{
    // Registers a class only if it has no record yet, so this also works in a process that has
    // already done so. The base class goes first, and InitializeAllClasses runs once both are
    // known.
    if (Object::ClassIDToRecord(CLASS_Object) == nullptr)
        RegisterClass_Object();
    if (Object::ClassIDToRecord(CLASS_AnimationClip) == nullptr)
        RegisterClass_AnimationClip();
    Object::InitializeAllClasses();
    AnimationClip* muscle = FilledClip(false);
    // Write once so the muscle clip exists, then fill its arrays from the arena it lives in.
    dynamic_array<uint8_t> scratch(kMemTempOverflow);
    // Called for its side effect; the bytes in scratch are not used. If no muscle clip came out of
    // it, the null checks below end the function.
    WriteObjectToVector(*muscle, scratch);
    tesmir::ClipMuscleConstant* constant = muscle->GetMuscleClip();
    if (constant == nullptr || constant->m_Clip.IsNull() || constant->m_Clip->m_Binding.IsNull())
        return false;
    // Static storage keeps these arrays alive after the function returns, so a pointer set to one
    // of them does not dangle.
    static uint32_t streamed[] = {3, 1, 0x3f800000u, 7};
    static float dense[] = {0.0f, 0.5f, 1.0f, 1.5f};
    static tesmir::ValueConstant values[3];
    values[0].m_Type = tesmir::kFloatType;
    values[1].m_Type = tesmir::kFloatType;
    values[1].m_Index = 1;
    values[2].m_Type = tesmir::kVectorType;
    static int32_t extra[] = {4, 5};
    static tesmir::ValueDelta deltas[2];
    tesmir::Clip& inner = *constant->m_Clip;
    // Each count has to match the array set beside it: four streamed words, and 2 curves times 2
    // frames for the four dense samples. Change an array and its count together.
    inner.m_StreamedClip.dataSize = 4;
    inner.m_StreamedClip.data.Set(streamed);
    inner.m_StreamedClip.curveCount = 1;
    inner.m_DenseClip.m_CurveCount = 2;
    inner.m_DenseClip.m_FrameCount = 2;
    inner.m_DenseClip.m_SampleRate = 30.0f;
    inner.m_DenseClip.m_SampleArraySize = 4;
    inner.m_DenseClip.m_SampleArray.Set(dense);
    inner.m_Binding->m_Count = 3;
    inner.m_Binding->m_ValueArray.Set(values);
    constant->m_AdditionalCurveIndexCount = 2;
    constant->m_AdditionalCurveIndexArray.Set(extra);
    constant->m_ValueArrayDeltaCount = 2;
    constant->m_ValueArrayDelta.Set(deltas);
    constant->m_IndexArray[0] = 0;
    constant->m_LoopBlend = true;
    // The muscle clip is gone after this call. The later clips are created only as the chain
    // reaches them, so an early failure leaves none of them behind undestroyed.
    const bool written = WriteClip(*muscle, folder, "muscle");
    return written && WriteClip(*FilledClip(false), folder, "plain") &&
           WriteClip(*FilledClip(true), folder, "compressed") && WriteClip(*NewClip(), folder, "empty");
}

bool CurveSeeds(const std::string& folder)
{
    AnimationCurve<> floats = FloatCurve3();
    AnimationCurve<Vector3f> vectors;
    // Both merged curves come from the same three float keys, so the infinite slope is part of
    // their source as well.
    MergeComponentCurve(floats, 1, vectors);
    AnimationCurve<Quaternionf> rotations;
    MergeComponentCurve(floats, 3, rotations);
    AnimationCurve<> empty;
    // The empty curve is a float curve too and therefore shares selector 0.
    return WriteSeedFile(folder, "float", CurveBytes(floats, 0)) &&
           WriteSeedFile(folder, "vector", CurveBytes(vectors, 1)) &&
           WriteSeedFile(folder, "quaternion", CurveBytes(rotations, 2)) &&
           WriteSeedFile(folder, "empty", CurveBytes(empty, 0));
}
} // namespace

// An unknown kind returns false just like a failed write, so the caller cannot tell the two apart
// from the result.
bool WriteAnimationSeeds(const std::string& kind, const std::string& folder)
{
    if (kind == "animation-clip")
        return ClipSeeds(folder);
    if (kind == "animation-curve")
        return CurveSeeds(folder);
    return false;
}
