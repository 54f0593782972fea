/*
 * Event dispatch takes a plain function, so the static Record finds the running test through
 * s_Current, appends a record there and then calls the test's m_OnEvent, if one is set. A test
 * normally builds clips, adds their events, passes them to MakeAnimated and then drives time by
 * hand. Because s_Current is a plain static member, one source file that uses this header has to
 * define it.
 */
#pragma once
// The set-up of the legacy animation suites: the camera suites' classes plus clips, the Animation
// component and the managers it reads (animation, time, notifications), and helpers that build clips and
// animated game objects. Clip events are recorded by an installed dispatcher.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/NotificationManager.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

// Holds its own copies of the names and the time, so a record stays valid after the event and the
// state are gone.
struct AnimationEventRecord
{
    std::string function;
    float eventTime;
    std::string state;
};

class AnimationFixture : public CameraFixture
{
protected:
    AnimationFixture()
        : CameraFixture({{CLASS_Motion, &RegisterClass_Motion},
                         {CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass},
                         {CLASS_Animation, &RegisterClass_Animation, &Animation::InitializeClass},
                         {CLASS_AnimationManager, &RegisterClass_AnimationManager},
                         {CLASS_TimeManager, &RegisterClass_TimeManager},
                         {CLASS_NotificationManager, &RegisterClass_NotificationManager}})
    {
    }

    // The managers are made after the base set-up, and s_Current is set before the dispatcher is
    // installed, so no event can arrive while Record has no fixture to write to.
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_AnimationManager = MakeManager<AnimationManager>(CLASS_AnimationManager, ManagerTable::kAnimationManager);
        m_Notifications = MakeManager<NotificationManager>(CLASS_NotificationManager, ManagerTable::kNotificationManager);
        s_Current = this;
        SetAnimationEventDispatcher(&Record);
    }

    // Undoes the set-up in reverse: the dispatcher goes first, then the pointer it reads, and only
    // then the base fixture.
    void TearDown() override
    {
        SetAnimationEventDispatcher(nullptr);
        s_Current = nullptr;
        CameraFixture::TearDown();
    }

    void SetTime(double t) { m_Time->SetTime(t); }

    // A legacy clip with a position curve (0,0,0) at 0 to (length,0,0) at length on the path.
    AnimationClip* MakeClip(const char* name, float length = 1.0f, int wrapMode = kWrapModeLoop,
                            const char* path = "")
    {
        AnimationClip* clip = Make<AnimationClip>(CLASS_AnimationClip);
        m_Loose.push_back(clip);
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        // This also runs PostLoad, so the returned clip is ready for use, with its name and wrap
        // mode already set.
        AddPositionCurve(*clip, path, Vector3f(0, 0, 0), Vector3f(length, 0, 0), length);
        return clip;
    }

    // Adds a straight-line move between two keys. The length must not be zero, because the slope
    // is the distance divided by it: from (0,0,0) to (2,0,0) over length 2 gives a slope of
    // (1,0,0).
    static void AddPositionCurve(AnimationClip& clip, const char* path, const Vector3f& from, const Vector3f& to,
                                 float length)
    {
        Vector3Curve record;
        record.path = path;
        Keyframe<Vector3f> keys[2] = {Keyframe<Vector3f>(0.0f, from), Keyframe<Vector3f>(length, to)};
        keys[0].outSlope = keys[1].inSlope = (to - from) * (1.0f / length);
        // The outer slopes repeat the inner ones, so all four are equal and no tangent is left
        // unset.
        keys[0].inSlope = keys[0].outSlope;
        keys[1].outSlope = keys[1].inSlope;
        record.curve.Assign(keys, keys + 2);
        clip.GetPositionCurves().push_back(record);
        // PostLoad comes after the curve is stored, and runs again for each further curve added to
        // the same clip.
        clip.PostLoad(0);
    }

    // Equal end points give a slope of zero, so the value holds over the whole length while the
    // clip still has a real duration.
    static void AddConstantPosition(AnimationClip& clip, const char* path, const Vector3f& value, float length = 1.0f)
    {
        AddPositionCurve(clip, path, value, value, length);
    }

    // Tests add events before giving the clip to MakeAnimated, so the state is built from a clip
    // that already has them.
    static void AddEvent(AnimationClip& clip, float time, const char* function = "OnEvent")
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        clip.AddEvent(event);
    }

    // An active game object with a transform and an Animation holding the clips (states not built).
    Animation* MakeAnimated(const std::vector<AnimationClip*>& clips, const char* name = "animated")
    {
        Halvo::GameObject* gameObject = MakeObject(name, Vector3f(0, 0, 0));
        Animation* animation = Make<Animation>(CLASS_Animation);
        // Automatic play is turned off and the clips are set before the object is activated, so
        // activation starts nothing and tests choose what runs.
        animation->SetPlayAutomatically(false);
        Animation::Animations references;
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(references);
        gameObject->AttachComponent(*animation);
        gameObject->Activate();
        return animation;
    }

    // The Animation must be attached to a game object that has a transform, as it is after
    // MakeAnimated.
    Transform& TransformOf(Animation& animation) { return *animation.GetGameObjectPtr()->GetTransformPtr(); }

    // Reports every event as handled, even when no fixture is current. The record is stored before
    // the test's handler runs, so a handler that changes the event or the state cannot alter what
    // was recorded.
    static bool Record(AnimationEvent& event, AnimationState& state, Animation&)
    {
        if (s_Current == nullptr)
            return true;
        s_Current->m_Events.push_back(AnimationEventRecord{event.functionName, event.time, state.GetName()});
        if (s_Current->m_OnEvent)
            s_Current->m_OnEvent(event, state);
        return true;
    }

    // Returns the times in firing order, not sorted, so tests can check direction and wrapping.
    std::vector<float> EventTimes() const
    {
        std::vector<float> times;
        for (const AnimationEventRecord& record : m_Events)
            times.push_back(record.eventTime);
        return times;
    }

    TimeManager* m_Time = nullptr;
    AnimationManager* m_AnimationManager = nullptr;
    NotificationManager* m_Notifications = nullptr;
    std::vector<AnimationEventRecord> m_Events;
    // Optional hook that runs in the middle of dispatch; it may change the firing state, for
    // example its speed.
    std::function<void(AnimationEvent&, AnimationState&)> m_OnEvent;
    static AnimationFixture* s_Current;
};
