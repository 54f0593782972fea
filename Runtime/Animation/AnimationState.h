#pragma once
// The playback state of one clip inside an Animation component: its time and how that time wraps into
// the clip's range, speed, blend weight with its fades, the automatic fade-out at the end, and the cursor
// over the clip's events. The component owns its states; the state only reads its clip. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Utilities/LinkedList.h"

class Animation;
class AnimationClip;
class Transform;
struct AnimationEvent;
template <class T> class AnimationCurve;

// One curve of any value type, as a state's per-target curve array holds it.
typedef void* AnimationStateCurve;

enum WrapModeValue
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

// The wrapped time of t in [start, stop) by the wrap mode. A range of zero length wraps to its start.
float WrapStateTime(float t, float start, float stop, int wrapMode);

// Performs one clip event call; false only when the component's game object is missing or inactive.
typedef bool (*AnimationEventDispatcher)(AnimationEvent& event, class AnimationState& state,
                                         Animation& component);
// The scripting host installs the real call; without one events are counted as fired and nothing runs.
void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher);
AnimationEventDispatcher GetAnimationEventDispatcher();
bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& component);

class AnimationState
{
public:
    enum
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kQueued = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kDeleteNextUpdate = 0x40,
        kHasEvents = 0x80,
        kClone = 0x100,
        // Removed while its component was updating; freed when the update ends.
        kRemoved = 0x800,
        kCursorShift = 9,
        kCursorMask = 0x600,
    };
    enum CursorState
    {
        kCursorValid = 0,
        kCursorSearch = 1,
        kCursorNoEvent = 2,
        kCursorPaused = 3,
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);
    void Cleanup();

    void SetTime(double t);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenReached);
    void SetWeightImmediate(float weight, bool stopWhenReached);
    void SetFadeOutLength(float seconds) { m_FadeOutLength = seconds; }
    void ShareCurves(AnimationState& other);
    void AllocateCurves(int count);
    void ClearCurves();
    bool ShouldMixTransform(Transform& transform) const;
    // Advances to now (global seconds); true when the state stopped in this call.
    bool UpdateTime(double now, Animation& component);
    void BeginFinalSample();
    void EndFinalSample();
    // The managed wrapper loses its record and the handle is freed.
    void ReleaseScriptObject();

    // Installs OnClipChanged as the clips' state-list hook.
    static void InitializeClass();
    static void OnClipChanged(AnimationClip* clip, LinkedList& stateList);

    // --- accessors
    uint32_t* GetScriptHandleSlot() { return &m_ScriptHandle; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetFadeTarget() const { return m_FadeTarget; }
    uint32_t GetFlags() const { return m_StateFlags; }
    bool HasFlag(uint32_t flag) const { return (m_StateFlags & flag) != 0; }
    void SetFlag(uint32_t flag) { m_StateFlags |= flag; }
    void ClearFlag(uint32_t flag) { m_StateFlags &= ~flag; }
    bool IsEnabled() const { return HasFlag(kEnabled); }
    int GetCursorState() const { return static_cast<int>((m_StateFlags & kCursorMask) >> kCursorShift); }
    void SetCursorState(int state)
    {
        m_StateFlags = (m_StateFlags & ~static_cast<uint32_t>(kCursorMask)) |
                       (static_cast<uint32_t>(state) << kCursorShift);
    }
    int GetEventIndex() const { return m_EventIndex; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    void SetDirtyFlags(uint32_t flags) { m_DirtyFlags = flags; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    float GetRangeStart() const { return m_Range[0]; }
    float GetRangeStop() const { return m_Range[1]; }
    AnimationStateCurve* GetCurves() const { return m_Curves; }
    // The curve for target k, null when the state has none (or no array that long).
    void* GetCurve(int k) const { return m_Curves != nullptr && k < m_CurveCount ? m_Curves[k] : nullptr; }
    // Contributes to blending: a clip, enabled, weight above 0.0001.
    bool IsActiveForBlending() const { return m_Clip != nullptr && IsEnabled() && m_Weight > 0.0001f; }
    std::map<int, bool>& GetMixingTransforms() { return m_MixingTransforms; }

private:
    bool FireEvents(float to, bool forward, Animation& component, float base, float timeBase, bool negate);
    bool UpdateFading(float dt);
    bool StepWeight(float dt, bool snap);
    void RecomputeStopTime();
    int PingPongCycle(double time) const;

    uint32_t m_ScriptHandle;
    AnimationStateCurve* m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastGlobalTime;
    int m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint32_t m_StateFlags;
    int m_EventIndex;
    uint32_t m_DirtyFlags;
    int m_WrapMode;
    int m_BlendMode;
    float m_FadeSpeed;
    float m_SavedWrappedTime;
    float m_SavedWeight;
    float m_Range[2];
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    std::map<int, bool> m_MixingTransforms;
    int m_CurveCount;
};

// The current global time in seconds (the time manager's; 0 without one).
double GetAnimationGlobalTime();
