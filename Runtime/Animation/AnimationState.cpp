/*
 * Moves a clip's playback state forward each update, calls the clip events it passes and fades its
 * blend weight. Init ties the state to a clip and joins the clip's state list, through which
 * OnClipChanged later refreshes or drops the clip. UpdateTime then turns global time into a step,
 * walks the events in FireEvents, stores the wrapped time and ends in UpdateFading. Event handlers
 * may call back into the state during that walk, so the cursor state in m_StateFlags and an
 * unchanged m_WrappedTime show whether a handler moved it. A state stopped by its fade keeps its
 * last wrapped time for one more sample between BeginFinalSample and EndFinalSample.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAnimationStateFile = "Runtime/Animation/AnimationState";
const float kInfinity = std::numeric_limits<float>::infinity();
// Shared by all states in the process; null is allowed and means event calls do nothing.
AnimationEventDispatcher gEventDispatcher = nullptr;

int Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}
} // namespace

void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher)
{
    gEventDispatcher = dispatcher;
}

AnimationEventDispatcher GetAnimationEventDispatcher()
{
    return gEventDispatcher;
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& component)
{
    return gEventDispatcher != nullptr ? gEventDispatcher(event, state, component) : true;
}

double GetAnimationGlobalTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

float WrapStateTime(float t, float start, float stop, int wrapMode)
{
    if (t >= start && t < stop)
        return t;
    // Clamping gives stop itself, although the in-range test above leaves stop out.
    if (wrapMode == kWrapModeOnce || wrapMode == kWrapModeClampForever)
        return t >= stop ? stop : start;
    const float length = stop - start;
    if (wrapMode == kWrapModeLoop)
    {
        // A range of no length has nothing to repeat: the division below would give NaN.
        if (!(length > 0.0f))
            return start;
        // For the range 1 to 3 and t = 6.5, floor(5.5 / 2) = 2 whole laps are taken off, giving
        // 2.5. floor also brings times before start into the range, where truncation would not.
        return start + (t - start) - std::floor((t - start) / length) * length;
    }
    if (wrapMode == kWrapModePingPong)
    {
        if (!(length > 0.0f))
            return start;
        // r runs from -length to length over one round trip, and its distance from zero folds the
        // way back onto the way up. For the range 0 to 2 and t = 3, r = 3 - 0 - 2 = 1 and the
        // result is 1, on the way down.
        const float r = (t - start) - std::floor((t - start) / (2.0f * length)) * 2.0f * length - length;
        return start + (length - std::fabs(r));
    }
    // The default mode, like an unknown one, leaves time outside the range as it is.
    return t;
}

AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Curves(nullptr), m_Weight(0.0f), m_WrappedTime(0.0f), m_Time(0.0), m_LastGlobalTime(0.0),
      m_Layer(0), m_Speed(1.0f), m_SyncedSpeed(1.0f), m_StopTime(0.0f), m_FadeOutLength(0.0f), m_FadeTarget(0.0f),
      m_StateFlags(0), m_EventIndex(-1), m_DirtyFlags(0), m_WrapMode(0), m_BlendMode(0), m_FadeSpeed(0.0f),
      m_SavedWrappedTime(0.0f), m_SavedWeight(0.0f), m_Clip(nullptr), m_ClipNode(this), m_CurveCount(0)
{
    // This range stays in force when Init gets a null clip.
    m_Range[0] = 0.0f;
    m_Range[1] = 1.0f;
}

AnimationState::~AnimationState()
{
    ClearCurves();
    ReleaseScriptObject();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    if (isClone)
        SetFlag(kClone);
    else
        ClearFlag(kClone);
    if (clip != nullptr)
    {
        clip->GetRange(m_Range[0], m_Range[1]);
        // Membership in this list is how OnClipChanged reaches the state; Cleanup takes it out
        // again.
        clip->GetStateList().PushFront(m_ClipNode);
        m_Name = name;
        if (!clip->GetEvents().empty())
            SetFlag(kHasEvents);
        else
            ClearFlag(kHasEvents);
    }
    m_BlendMode = kBlend;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    ClearFlag(kFading | kEnabled | kStopWhenFaded | kQueued | kAutoFadeOutStarted | kDeleteNextUpdate);
    SetCursorState(kCursorSearch);
    // Must follow the range, time and speed, because it derives the wrapped time and the stop time
    // from them.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapStateTime(0.0f, m_Range[0], m_Range[1], m_WrapMode);
    SetCursorState(kCursorSearch);
    m_DirtyFlags = 3;
}

void AnimationState::Cleanup()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    ClearCurves();
    m_ClipNode.RemoveFromList();
    // Swapping with an empty temporary gives up the string's buffer, which clear usually keeps.
    std::string().swap(m_Name);
    std::string().swap(m_ParentName);
    ReleaseScriptObject();
}

void AnimationState::ReleaseScriptObject()
{
    // Zero means no handle, so Cleanup and the destructor can both run this on the same state.
    if (m_ScriptHandle == 0)
        return;
    if (ScriptingObjectWrapper* wrapper = GetScriptingGCHandleTarget(m_ScriptHandle))
    {
        // The tracked handle's record pointer is the first field after the object header.
        void* none = nullptr;
        std::memcpy(reinterpret_cast<char*>(wrapper) + 2 * sizeof(void*), &none, sizeof(none));
    }
    FreeScriptingGCHandle(m_ScriptHandle);
    m_ScriptHandle = 0;
}

void AnimationState::RecomputeStopTime()
{
    // These two modes end at the edge of the range that playback is heading for. The others get an
    // infinity in the direction of play, as they have no end.
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Speed >= 0.0f ? m_Range[1] : m_Range[0];
    else
        m_StopTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

void AnimationState::SetTime(double t)
{
    m_Time = t;
    m_WrappedTime = WrapStateTime(static_cast<float>(t), m_Range[0], m_Range[1], m_WrapMode);
    // The old event index no longer fits the new time, so the next FireEvents looks for its
    // starting event again.
    SetCursorState(kCursorSearch);
}

// Counts the range lengths between the range start and time. Even cycles play the clip upwards and
// odd ones downwards, which callers test with the lowest bit.
int AnimationState::PingPongCycle(double time) const
{
    const double length = static_cast<double>(m_Range[1]) - m_Range[0];
    if (!(length > 0.0))
        return 0;
    double q = (time - m_Range[0]) / length;
    // The cast truncates towards zero, so negative values are first shifted to round down. For the
    // range 0 to 2 and time -0.5, q goes from -0.25 to about -1.25 and gives cycle -1; without the
    // shift it would share cycle 0 with the times just after start.
    if (q < 0.0)
        q += -0.99999994;
    return static_cast<int>(q);
}

void AnimationState::SetSpeed(float speed)
{
    // A paused cursor still points at the event whose handler set the speed to zero. Resuming
    // steps past that event, since a new search would find it again and fire it twice.
    if (GetCursorState() == kCursorPaused && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        // On an odd ping-pong cycle, positive speed moves down through the clip, so the
        // neighbouring event lies on the other side.
        if (m_WrapMode == kWrapModePingPong && (PingPongCycle(m_Time) & 1) != 0)
            direction = -direction;
        SetCursorState(kCursorValid);
        m_EventIndex += direction;
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetCursorState(kCursorSearch);
    m_Speed = speed;
    m_SyncedSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapStateTime(static_cast<float>(m_Time), m_Range[0], m_Range[1], mode);
    RecomputeStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarting the clock here keeps the time spent disabled out of the next step. Enabling an
    // already enabled state must not do this, or it would lose the time since its last update.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = GetAnimationGlobalTime();
    if (enabled)
        SetFlag(kEnabled);
    else
        ClearFlag(kEnabled);
}

void AnimationState::Stop()
{
    // Has to be tested before kEnabled is cleared below. Only a queued state that was still
    // running is marked for deletion.
    if (HasFlag(kEnabled) && HasFlag(kQueued))
        SetFlag(kDeleteNextUpdate);
    ClearFlag(kEnabled);
    m_Time = 0.0;
    m_WrappedTime = WrapStateTime(0.0f, m_Range[0], m_Range[1], m_WrapMode);
    ClearFlag(kFading | kStopWhenFaded);
    SetCursorState(kCursorSearch);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenReached)
{
    // Going from weight 0.5 to 0 over 0.25 seconds gives a speed of -2 per second. Lengths up to
    // 0.001 avoid the division and use a speed that practically jumps.
    const float speed = static_cast<double>(length) > 0.001 ? (target - m_Weight) / length
                                                            : (target - m_Weight) * 100000.0f;
    // A fade already heading for the same target at a higher rate keeps its speed, so a repeated
    // request cannot slow it down.
    const bool keep = HasFlag(kFading) && std::fabs(m_FadeTarget - target) < 0.0001f &&
                      std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keep)
        m_FadeSpeed = speed;
    // A weight already at its target would give speed zero, and StepWeight would not see the
    // target passed. The large positive speed overshoots on the next step with positive dt, which
    // ends the fade.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    ClearFlag(kStopWhenFaded | kAutoFadeOutStarted);
    SetFlag(kFading);
    if (stopWhenReached)
        SetFlag(kStopWhenFaded);
    m_FadeTarget = target;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenReached)
{
    m_Weight = weight;
    // Clearing kFading cancels a running fade, which would otherwise pull the weight away from
    // this value on the next update.
    ClearFlag(kFading | kStopWhenFaded | kAutoFadeOutStarted);
    if (stopWhenReached)
        SetFlag(kStopWhenFaded);
}

void AnimationState::ShareCurves(AnimationState& other)
{
    // An owned array has to go before the pointer is replaced, or it would leak.
    if (HasFlag(kOwnsCurves))
        ClearCurves();
    m_Curves = other.m_Curves;
    m_CurveCount = other.m_CurveCount;
    // The array is borrowed: the other state still frees it, so it must not release the array
    // while this state uses it.
    ClearFlag(kOwnsCurves);
}

void AnimationState::AllocateCurves(int count)
{
    ClearCurves();
    // Set after ClearCurves, which clears this flag.
    SetFlag(kOwnsCurves);
    m_CurveCount = count;
    // The trailing parentheses zero the array, so each entry starts as a null curve. With a count
    // of zero or less the pointer stays null, and GetCurve gives null.
    m_Curves = count > 0 ? new AnimationStateCurve[static_cast<size_t>(count)]() : nullptr;
}

void AnimationState::ClearCurves()
{
    // Frees the array alone; the curves its entries point to are not deleted here.
    if (HasFlag(kOwnsCurves))
        delete[] m_Curves;
    ClearFlag(kOwnsCurves);
    m_Curves = nullptr;
    m_CurveCount = 0;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    // An empty map means no restriction, not that nothing is mixed.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        // The map's value says whether an entry covers a whole subtree. If so, the parents of the
        // given transform are walked until the entry's transform turns up; otherwise just the
        // transform with that id matches. An entry whose transform cannot be found matches
        // nothing.
        if (entry.second)
        {
            Transform* mixing = PPtr<Transform>(entry.first).Get();
            for (Transform* walk = &transform; mixing != nullptr && walk != nullptr; walk = walk->GetParent())
            {
                if (walk == mixing)
                    return true;
            }
        }
        else if (entry.first == transform.GetInstanceID())
            return true;
    }
    return false;
}

void AnimationState::BeginFinalSample()
{
    // Brings back the time that StepWeight saved before Stop rewound the state. The swap keeps the
    // rewound time for EndFinalSample, so the two calls must come in pairs.
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    // Just above the 0.0001 limit in IsActiveForBlending, so the state takes part in the sample
    // with next to no influence.
    m_Weight = 0.0001001f;
    SetFlag(kEnabled);
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    ClearFlag(kEnabled);
}

// Moves the weight by one step and returns true only if this stopped the state. Merely reaching
// the target returns false.
bool AnimationState::StepWeight(float dt, bool snap)
{
    m_Weight += dt * m_FadeSpeed;
    // The fade ends once the weight has passed the target in its direction of travel. Landing
    // exactly on it keeps the fade running until a later step, unless snap is set.
    const bool reached =
        snap || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!reached)
        return false;
    m_Weight = m_FadeTarget;
    const bool stop = HasFlag(kStopWhenFaded);
    ClearFlag(kFading | kAutoFadeOutStarted);
    if (!stop)
        return false;
    // Must come before Stop, which rewinds the wrapped time; BeginFinalSample needs the value from
    // before.
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool result = false;
    // The flag keeps the automatic fade-out from being restarted on each update once it has begun.
    if (!HasFlag(kAutoFadeOutStarted) && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // Measures how far time has run past the point where the fade-out begins. With a stop time
        // of 2, a fade-out length of 0.5 and a time of 1.7, that is 1.7 - 1.5 = 0.2. Backward
        // playback mirrors the sum around the lower edge.
        const float over = m_Speed >= 0.0f ? static_cast<float>(m_Time - (m_StopTime - m_FadeOutLength))
                                           : static_cast<float>((m_StopTime + m_FadeOutLength) - m_Time);
        if (over > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            SetFlag(kAutoFadeOutStarted);
            // A fade-out length of zero snaps the weight straight to zero, which stops the state.
            result = StepWeight(over, m_FadeOutLength == 0.0f);
        }
    }
    if (HasFlag(kFading))
        result = StepWeight(dt, false);
    return result;
}

// Fires the events from the cursor up to and including to, upwards or downwards through the clip.
// This relies on the event list being sorted by time, because the walk ends at the first event
// beyond to. It returns false when a handler invalidated the cursor, telling UpdateTime not to
// start a second leg. base, timeBase and negate turn an event's clip time back into unwrapped
// time.
bool AnimationState::FireEvents(float to, bool forward, Animation& component, float base, float timeBase, bool negate)
{
    if (m_Clip == nullptr)
        return true;
    // m_WrappedTime keeps its old value during the walk, so a difference from w0 later means that
    // a handler moved the state.
    const float w0 = m_WrappedTime;
    const int s0 = Sign(m_SyncedSpeed);
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = static_cast<int>(events.size());
        // The search includes an event exactly at the current time, so one at the start of the
        // range fires on the first update.
        if (GetCursorState() == kCursorSearch)
        {
            int found = -1;
            if (forward)
            {
                for (int i = 0; i < count && found < 0; ++i)
                    found = events[static_cast<size_t>(i)].time >= w0 ? i : -1;
            }
            else
            {
                for (int i = count - 1; i >= 0 && found < 0; --i)
                    found = events[static_cast<size_t>(i)].time <= w0 ? i : -1;
            }
            if (found >= 0)
            {
                SetCursorState(kCursorValid);
                m_EventIndex = found;
            }
            else
            {
                SetCursorState(kCursorNoEvent);
                // An index just outside the list makes the loop below return at once.
                m_EventIndex = forward ? count : -1;
            }
        }
    }
    for (;;)
    {
        // A handler may change the clip's events or drop the clip: look them up on every pass.
        if (m_Clip == nullptr)
            return true;
        AnimationClip::Events& events = const_cast<AnimationClip::Events&>(m_Clip->GetEvents());
        if (m_EventIndex < 0 || m_EventIndex >= static_cast<int>(events.size()))
            return true;
        const int index = m_EventIndex;
        const float eventTime = events[static_cast<size_t>(index)].time;
        if (forward ? eventTime > to : eventTime < to)
            return true;
        // Calls go on a copy: the handler may add events, which moves the clip's list.
        AnimationEvent event = events[static_cast<size_t>(index)];
        // The result is not used, so an undelivered call does not end the walk. Members are read
        // again right after the call, so a handler must not free this state.
        FireAnimationEvent(event, *this, component);
        if (GetCursorState() != kCursorSearch)
        {
            m_EventIndex += forward ? 1 : -1;
            continue;
        }
        // The handler halted or reversed playback without moving the time itself. The state is
        // then put exactly at the event instead of where the full step would have ended.
        if (Sign(m_SyncedSpeed) != s0 && m_WrappedTime == w0)
        {
            const double difference = static_cast<double>(eventTime) - base;
            // Take a loop over 0 to 2 stepping from 5.8 to 6.3, with base 0 and timeBase 4. An
            // event at 1.9 that halts playback sets the time to 4 + 1.9 = 5.9.
            m_Time = timeBase + (negate ? -difference : difference);
            m_WrappedTime = eventTime;
            if (m_SyncedSpeed == 0.0f)
            {
                SetCursorState(kCursorPaused);
                m_EventIndex = index;
            }
            else
            {
                SetCursorState(kCursorValid);
                // Starts with the neighbour in the new direction, so the event just fired is not
                // repeated.
                m_EventIndex = forward ? index - 1 : index + 1;
            }
        }
        return false;
    }
}

bool AnimationState::UpdateTime(double now, Animation& component)
{
    const float delta = static_cast<float>(now - m_LastGlobalTime);
    m_LastGlobalTime = now;
    const float step = delta * m_SyncedSpeed;
    // With no movement no events are due, but a fade still advances by real time.
    if (step == 0.0f)
        return UpdateFading(delta);

    const bool forward = m_SyncedSpeed >= 0.0f;
    const double oldTime = m_Time;
    m_Time += step;
    const float w0 = m_WrappedTime;
    const float w = w0 + step;
    const float start = m_Range[0];
    const float stop = m_Range[1];
    const float length = stop - start;
    const double t = m_Time;
    const bool events = HasFlag(kHasEvents);
    float wrapped = w;

    switch (m_WrapMode)
    {
    case kWrapModeDefault:
        if (events)
            FireEvents(w, forward, component, start, start, false);
        break;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        wrapped = t < start ? start : (t > stop ? stop : static_cast<float>(t));
        if (events)
            FireEvents(static_cast<float>(t), forward, component, start, start, false);
        break;
    case kWrapModeLoop:
    {
        if (!(length > 0.0f))
        {
            // Nothing to repeat: the state rests at its start instead of dividing by zero.
            wrapped = start;
            if (events)
                FireEvents(start, forward, component, start, start, false);
            break;
        }
        // Computed from the unwrapped time, and only once the step has left the range.
        if (w >= stop || w < start)
            wrapped = static_cast<float>(start + (t - start) - std::floor((t - start) / length) * length);
        if (!events)
            break;
        if (w >= start && w < stop)
            FireEvents(w, forward, component, start, static_cast<float>(t - (w - start)), false);
        else if (w >= stop)
        {
            // b is the unwrapped time at which the finished lap began. For the range 0 to 2 and t
            // = 6.3, wrapped is 0.3 and b is 6.3 - 0.3 - 2 = 4; the second leg uses b + length =
            // 6.
            const double b = t - (wrapped - start) - length;
            if (FireEvents(stop, forward, component, start, static_cast<float>(b), false))
            {
                // The first leg ran the cursor off the end of the list. The new lap has to begin
                // at the first event, or the second leg would fire nothing.
                m_EventIndex = 0;
                SetCursorState(kCursorValid);
                FireEvents(wrapped, forward, component, start, static_cast<float>(b + length), false);
            }
        }
        else
        {
            const double b = t + (stop - wrapped);
            if (FireEvents(start, forward, component, start, static_cast<float>(b), false))
            {
                // Playing backwards, the new lap begins at the last event. The clip is checked
                // again because a handler in the first leg may have dropped it.
                m_EventIndex = m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) - 1 : -1;
                SetCursorState(kCursorValid);
                FireEvents(wrapped, forward, component, start, static_cast<float>(b - length), false);
            }
        }
        break;
    }
    case kWrapModePingPong:
    {
        if (!(length > 0.0f))
        {
            wrapped = start;
            if (events)
                FireEvents(start, forward, component, start, start, false);
            break;
        }
        const float tf = static_cast<float>(t);
        wrapped = start + (length - std::fabs((tf - start) - std::floor((tf - start) / (2.0f * length)) * 2.0f * length -
                                              length));
        if (!events)
            break;
        const int co = PingPongCycle(oldTime);
        const int cn = PingPongCycle(t);
        const bool odd = (cn & 1) != 0;
        // Forward play rises on even cycles and falls on odd ones; backward play does the
        // opposite.
        const bool up = forward != odd;
        const double sign = m_SyncedSpeed >= 0.0f ? -1.0 : 1.0;
        if (co == cn)
            FireEvents(wrapped, up, component, start, static_cast<float>(t - (wrapped - start)), false);
        else if (up)
        {
            // Bounced at the start: down to it, then up to the new time.
            const double b = t + sign * (wrapped - start);
            if (FireEvents(start, false, component, start, static_cast<float>(b), forward))
            {
                const AnimationClip::Events* list = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                // An event exactly at the turning point already fired on the way down, so the way
                // up begins after it.
                m_EventIndex = list != nullptr && !list->empty() && list->front().time == start ? 1 : 0;
                SetCursorState(kCursorValid);
                FireEvents(wrapped, true, component, stop, static_cast<float>(b), !forward);
            }
        }
        else
        {
            // Bounced at the stop: up to it, then down to the new time.
            const double b = t + sign * (stop - wrapped);
            // For the range 0 to 2 moving forward to t = 2.3, wrapped is 1.7 and b is 2.3 - 0.3 =
            // 2, the moment of the bounce. An event at 1.9 on the way up then maps to 2 + (1.9 -
            // 2) = 1.9.
            if (FireEvents(stop, true, component, stop, static_cast<float>(b), !forward))
            {
                const AnimationClip::Events* list = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                const int last = list != nullptr ? static_cast<int>(list->size()) - 1 : -1;
                // The counterpart at the stop: a last event lying exactly there has fired on the
                // way up and is skipped on the way down.
                m_EventIndex = last >= 0 && (*list)[static_cast<size_t>(last)].time == stop ? last - 1 : last;
                SetCursorState(kCursorValid);
                FireEvents(wrapped, false, component, start, static_cast<float>(b), forward);
            }
        }
        break;
    }
    default:
        LogMessage("Unknown wrapMode", 0, kAnimationStateFile, __LINE__, kLogModeError);
        wrapped = w;
        break;
    }

    // A time set by an event handler wins over the one computed before the events ran.
    if (m_WrappedTime == w0)
        m_WrappedTime = wrapped;
    // Fades run on unscaled time, so the playback speed does not change how long they take.
    return UpdateFading(delta);
}

// A null clip means the states must let go of it; otherwise they read the range and event flag
// again.
void AnimationState::OnClipChanged(AnimationClip* clip, LinkedList& stateList)
{
    for (LinkedListElement* element = stateList.front(); element != nullptr && element != &stateList;
         element = element->next)
    {
        AnimationState* state = static_cast<ListNode<AnimationState>*>(element)->GetData();
        if (clip != nullptr)
        {
            clip->GetRange(state->m_Range[0], state->m_Range[1]);
            if (!clip->GetEvents().empty())
                state->SetFlag(kHasEvents);
            else
                state->ClearFlag(kHasEvents);
        }
        else
        {
            state->m_Clip = nullptr;
            state->ClearFlag(kHasEvents);
        }
        state->m_DirtyFlags |= 1;
    }
    // Emptied after the walk, which follows the next links of the nodes.
    if (clip == nullptr)
        stateList.Clear();
}

void AnimationState::InitializeClass()
{
    // States depend on this hook for fresh ranges and event flags, since apart from it they read
    // these only in Init.
    AnimationClip::SetStateListHook(&AnimationState::OnClipChanged);
}
