#pragma once
// The muscle clip an animation clip carries for the animation graph, and the records below it, in their
// in-memory layout (arrays are a count then an OffsetPtr). The records live in the clip's arena; reading
// takes the arena from the reader's user data. Evaluation reads them; nothing here evaluates.

#include <cstdint>

#include "Runtime/tesmir/OffsetPtr.h"
#include "Runtime/tesmir/ValueArray.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

namespace tesmir
{
enum
{
    kHumanGoalCount = 4,
    kHandDoFCount = 20,
    kHumanDoFCount = 52,
    kClipIndexCount = 134,
};

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
};

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanDoFCount] = {};
};

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

struct ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipIndexCount];
    uint32_t m_AdditionalCurveIndexCount = 0;
    OffsetPtr<int32_t> m_AdditionalCurveIndexArray;
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int i = 0; i < kClipIndexCount; ++i)
            m_IndexArray[i] = -1;
    }
};

// The stored form. Reading sizes every array from the bytes that are really left, allocates it in the
// memory::Allocator the reader's user data points at (null: the elements are stepped over), stores at most
// the fixed count of each fixed-size list, and refuses a binding whose index is out of its type's range.
// Writing creates a missing m_Clip or m_Binding in allocator first (null: writes them empty).
void TransferClipMuscleConstant(ClipMuscleConstant& clip, BinaryReadTransfer& transfer);
void TransferClipMuscleConstant(ClipMuscleConstant& clip, BinaryWriteTransfer& transfer,
                                memory::Allocator* allocator);
void TransferClipMuscleConstantTypeTree(TypeTreeTransfer& transfer);
} // namespace tesmir
