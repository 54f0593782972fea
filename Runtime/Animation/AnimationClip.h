#pragma once
// The animation clip asset (class id 74) and its abstract base Motion (207). A clip holds rotation,
// position and scale curves by transform path, float curves by path, component class and field, a
// time-sorted event list, and the muscle clip of the animation graph (in its own arena, read and written
// with the clip). Changes tell the clip's dependents ("OnDidModifyMotion" to userList) and the animation
// states that play it (the state-list hook). The stored form is in AnimationClipSerialization.cpp. Main
// thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/tesmir/TesmirMemory.h"
#include "core-math/AABB.h"

class MonoScript;
class AnimationClip;
namespace tesmir
{
struct ClipMuscleConstant;
}

class Motion : public NamedObject
{
public:
    explicit Motion(MemoryLabel label) : NamedObject(label) {}
    ~Motion() override;

    int GetClassID() const override;
    static int GetClassIDStatic() { return CLASS_Motion; }
    static const char* GetClassStringStatic() { return "Motion"; }

    // Dependents link a ListNode<Object> here; they get the motion's messages.
    void AddObjectUser(ListNode<Object>& node) { userList.PushFront(node); }
    LinkedList& GetUserList() { return userList; }

protected:
    LinkedList userList;
};

struct QuaternionCurve
{
    std::string path;
    AnimationCurve<Quaternionf> curve;
    uint32_t hash = 0;
};

struct Vector3Curve
{
    std::string path;
    AnimationCurve<Vector3f> curve;
    uint32_t hash = 0;
};

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve<> curve;
    uint32_t hash = 0;
};

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    int messageOptions = 0;
    // The state dispatching the event, only while it is dispatched.
    void* sendingState = nullptr;
};

class AnimationClip : public Motion
{
public:
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    // Called with (clip, its state list) after each change, and with (null, list) on destruction.
    typedef void (*StateListHook)(AnimationClip* clip, LinkedList& stateList);

    explicit AnimationClip(MemoryLabel label, ObjectCreationMode mode = CreateAndRegister);
    ~AnimationClip() override;

    int GetClassID() const override;
    static int GetClassIDStatic() { return CLASS_AnimationClip; }
    static const char* GetClassStringStatic() { return "AnimationClip"; }
    void PostLoad(int mode) override;
    size_t GetRuntimeMemorySize() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The clip's own size, not counting its curves.
    size_t GetObjectByteSize() const { return sizeof(AnimationClip); }

    // (0, 1) when the clip has no keys and no events.
    void GetRange(float& start, float& stop);
    // classID -1: not a component. A null curve removes.
    void SetCurve(const std::string& path, int classID, PPtr<MonoScript> script, const std::string& property,
                  const AnimationCurve<>* curve);
    void ClearCurves();
    // A copy goes before the first event whose time is not less than its own.
    void AddEvent(const AnimationEvent& event);
    void AddRuntimeEvent(const AnimationEvent& event) { AddEvent(event); }
    void EnsureQuaternionContinuity();
    // Into destination, between times a and b (seconds), optionally closing each curve with a loop key.
    void CopyCurvesInTimeRange(AnimationClip& destination, float a, float b, bool addLoopFrame);
    // The muscle clip when its clip has any streamed or dense curves, else null.
    tesmir::ClipMuscleConstant* GetTesmirClip();
    tesmir::ClipMuscleConstant* GetMuscleClip() { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    bool IsHumanMotion() const { return m_AnimationType == 3; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    LinkedList& GetStateList() { return stateList; }

    static void SetStateListHook(StateListHook hook);
    static StateListHook GetStateListHook();
    // The name conversion "m_UseCompression" to "m_Compressed".
    static void InitializeClass();

private:
    // "OnDidModifyMotion", the range reset and the state-list hook.
    void NotifyChanged();
    void CallStateListHook(AnimationClip* clip);
    void EnsureMuscleClip();
    template <class TransferFunction> void TransferCurves(TransferFunction& transfer);

    LinkedList stateList;
    float m_SampleRate;
    bool m_Compressed;
    int m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    int m_AnimationType;
    tesmir::memory::ChainedAllocator muscleClipArena;
    tesmir::ClipMuscleConstant* m_MuscleClip;
    uint32_t m_MuscleClipSize;
    HalvoTesmirAllocator clipAllocator;
    float rangeStart;
    float rangeStop;
    AABB m_Bounds;
};

void RegisterClass_Motion();
void RegisterClass_AnimationClip();
