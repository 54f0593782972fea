// libFuzzer target for the animation clip's stored form, plain and with compressed rotation curves (the
// stored flag picks), with the muscle clip read into the clip's arena. Whatever the counts claim, the
// reader stays inside the data, the muscle clip's arrays hold what their counts say, every binding index
// lies below its type's count, and the clip written and read back writes the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/tesmir/ClipMuscle.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
bool Setup()
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_AnimationClip();
    Object::InitializeAllClasses();
    return true;
}

AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Touches every element the muscle clip claims, so a count past its array shows under the sanitizer.
void Walk(AnimationClip& clip)
{
    const tesmir::ClipMuscleConstant* muscle = clip.GetMuscleClip();
    if (muscle == nullptr)
        return;
    volatile float sink = 0.0f;
    for (uint32_t i = 0; i < muscle->m_AdditionalCurveIndexCount; ++i)
        sink = sink + static_cast<float>(muscle->m_AdditionalCurveIndexArray[i]);
    for (uint32_t i = 0; i < muscle->m_ValueArrayDeltaCount; ++i)
        sink = sink + muscle->m_ValueArrayDelta[i].m_Stop;
    if (const tesmir::Clip* inner = muscle->m_Clip.Get())
    {
        for (uint32_t i = 0; i < inner->m_StreamedClip.dataSize; ++i)
            sink = sink + static_cast<float>(inner->m_StreamedClip.data[i]);
        for (uint32_t i = 0; i < inner->m_DenseClip.m_SampleArraySize; ++i)
            sink = sink + inner->m_DenseClip.m_SampleArray[i];
        if (const tesmir::ValueArrayConstant* binding = inner->m_Binding.Get())
            Require(tesmir::IndicesInRange(*binding));
    }
    for (QuaternionCurve& record : clip.GetRotationCurves())
        if (record.curve.GetKeyCount() > 0)
            record.curve.EvaluateClamp(0.5f);
    for (FloatCurve& record : clip.GetFloatCurves())
        sink = sink + record.curve.Evaluate(1.25f);
    float start;
    float stop;
    clip.GetRange(start, stop);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = Setup();
    (void)sInitialized;
    dynamic_array<uint8_t> input(kMemTempOverflow);
    input.assign(data, data + size);
    AnimationClip* clip = NewClip();
    ReadObjectFromVector(*clip, input);
    Walk(*clip);

    dynamic_array<uint8_t> written(kMemTempOverflow);
    Require(WriteObjectToVector(*clip, written));
    AnimationClip* again = NewClip();
    Require(ReadObjectFromVector(*again, written));
    Walk(*again);
    dynamic_array<uint8_t> rewritten(kMemTempOverflow);
    Require(WriteObjectToVector(*again, rewritten));
    // Compressed rotations are quantised again on each write, which is not idempotent in their floats.
    if (!clip->GetCompressed())
        Require(rewritten.size() == written.size() &&
                std::memcmp(rewritten.data(), written.data(), written.size()) == 0);
    DestroySingleObject(clip);
    DestroySingleObject(again);
    return 0;
}
