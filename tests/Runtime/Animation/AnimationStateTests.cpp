/*
 * Drives single animation states through time and checks which events fire, where the time cursor
 * lands, how fades run and how wrap modes map time. UpdateTime takes an absolute global time, so
 * tests read GetLastGlobalTime first and add their step to it. Events come back through the
 * fixture's recorder, in firing order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/LogCapture.h"
#include "tests/Runtime/Animation/AnimationFixture.h"

AnimationFixture* AnimationFixture::s_Current = nullptr;

namespace
{
// The alias gives these tests their own suite name while using the fixture unchanged.
typedef AnimationFixture AnimationStateTest;

// One time step and its expected result. The step is a length of global time; the sign of speed
// sets the direction.
struct EventCase
{
    const char* label;
    int wrapMode;
    std::vector<float> events;
    float speed;
    double startTime;
    double step;
    std::vector<float> fired;
    float wrapped;
};

TEST_F(AnimationStateTest, TimeStepsFireTheEventsTheyPass)
{
    // The first case runs from 0.8 to 1.3, passing 0.9, wrapping, then passing 0.2 and ending at
    // 0.3. The second runs to 3.3 and fires the same two events, not one pair per loop. The last
    // goes from 0.875 back to 0.25, and the event exactly at the target still fires.
    const std::vector<EventCase> cases = {
        {"loop, wraps once", kWrapModeLoop, {0.2f, 0.9f}, 1.0f, 0.8, 0.5, {0.9f, 0.2f}, 0.3f},
        {"loop, skips whole loops", kWrapModeLoop, {0.2f, 0.9f}, 1.0f, 0.8, 2.5, {0.9f, 0.2f}, 0.3f},
        {"once, event at the stop", kWrapModeOnce, {0.5f, 1.0f}, 1.0f, 0.75, 0.25, {1.0f}, 1.0f},
        {"backwards, event at the target", kWrapModeOnce, {0.25f, 0.75f}, -1.0f, 0.875, 0.625, {0.75f, 0.25f},
         0.25f},
    };
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_Events.clear();
        AnimationClip* clip = MakeClip("clip", 1.0f, c.wrapMode);
        for (float t : c.events)
            AddEvent(*clip, t);
        Animation* animation = MakeAnimated({clip});
        AnimationState* state = animation->GetState("clip");
        ASSERT_NE(state, nullptr);
        state->SetSpeed(c.speed);
        state->SetTime(c.startTime);
        state->SetEnabled(true);
        state->SetWeightImmediate(1.0f, false);
        const double now = state->GetLastGlobalTime();
        state->UpdateTime(now + std::fabs(c.step), *animation);
        EXPECT_EQ(EventTimes(), c.fired);
        EXPECT_NEAR(state->GetWrappedTime(), c.wrapped, 1e-5f);
    }
}

// Reaching the start fires the event, but leaving it on the next step must not fire it again: the
// count is 2 at time 2.0 and still 2 at 2.5.
TEST_F(AnimationStateTest, PingPongFiresAnEventAtTheStartOncePerBounce)
{
    AnimationClip* clip = MakeClip("clip", 1.0f, kWrapModePingPong);
    AddEvent(*clip, 0.0f);
    Animation* animation = MakeAnimated({clip});
    AnimationState* state = animation->GetState("clip");
    state->SetEnabled(true);
    double now = state->GetLastGlobalTime();
    std::vector<size_t> counts;
    for (int i = 0; i < 9; ++i)
    {
        now += 0.5;
        state->UpdateTime(now, *animation);
        counts.push_back(m_Events.size());
    }
    // Times 0.5 .. 4.5: the start is left at 0 and reached again at 2 and 4.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 2, 2, 2, 2, 3, 3}));
}

TEST_F(AnimationStateTest, AHandlerThatStopsAtAnEventKeepsTheCursorThere)
{
    AnimationClip* clip = MakeClip("clip", 1.0f, kWrapModeOnce);
    AddEvent(*clip, 0.25f);
    AddEvent(*clip, 0.5f);
    Animation* animation = MakeAnimated({clip});
    AnimationState* state = animation->GetState("clip");
    state->SetEnabled(true);
    // Setting the speed to zero inside the handler cuts the running step short, so the cursor
    // stays at 0.25 instead of moving on to 0.375.
    m_OnEvent = [](AnimationEvent& event, AnimationState& firing)
    {
        if (event.time == 0.25f)
            firing.SetSpeed(0.0f);
    };
    double now = state->GetLastGlobalTime();
    state->UpdateTime(now += 0.375, *animation);
    EXPECT_EQ(EventTimes(), (std::vector<float>{0.25f}));
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.25f);
    EXPECT_DOUBLE_EQ(state->GetTime(), 0.25);
    // At speed zero global time moves on but the state does not. Once the speed is 1 again, the
    // next step goes from 0.25 to 0.625, so it fires 0.5 and does not repeat 0.25.
    state->UpdateTime(now += 0.375, *animation);
    state->SetSpeed(1.0f);
    state->UpdateTime(now += 0.375, *animation);
    EXPECT_EQ(EventTimes(), (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(AnimationStateTest, FadesAndTimeSetters)
{
    AnimationClip* clip = MakeClip("clip", 2.0f, kWrapModeLoop);
    Animation* animation = MakeAnimated({clip});
    AnimationState* state = animation->GetState("clip");
    state->SetEnabled(true);
    state->SetWeightImmediate(0.5f, false);
    // The weight is already at its target, so the half-second duration is ignored and a very high
    // fade speed ends the fade in the next update.
    state->SetWeightTarget(0.5f, 0.5f, false);
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 100000.0f);
    state->UpdateTime(state->GetLastGlobalTime() + 0.01, *animation);
    EXPECT_FALSE(state->HasFlag(AnimationState::kFading));
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.5f);

    // Two fades to the same target: the faster one continues.
    state->SetWeightImmediate(0.0f, false);
    state->SetWeightTarget(1.0f, 0.2f, false);
    state->SetWeightTarget(1.0f, 1.0f, false);
    // A fade to 1 in 0.2 has speed 1 / 0.2 = 5, while the later request would have speed 1, so 5
    // is kept.
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 5.0f);

    // The normalised time is relative to the range stop.
    state->SetTime(0.5 * state->GetRangeStop());
    // The range stop is 2, so half of it is time 1.
    EXPECT_DOUBLE_EQ(state->GetTime(), 1.0);
}

TEST_F(AnimationStateTest, ZeroLengthRangesWrapToTheirStart)
{
    EXPECT_EQ(WrapStateTime(3.0f, 0.5f, 0.5f, kWrapModeLoop), 0.5f);
    EXPECT_EQ(WrapStateTime(-3.0f, 0.5f, 0.5f, kWrapModePingPong), 0.5f);
    // The loop drops two whole lengths from 2.25, ping-pong reflects 1.25 to 2 - 1.25 = 0.75, and
    // clamping holds 7 at the end.
    EXPECT_FLOAT_EQ(WrapStateTime(2.25f, 0.0f, 1.0f, kWrapModeLoop), 0.25f);
    EXPECT_FLOAT_EQ(WrapStateTime(1.25f, 0.0f, 1.0f, kWrapModePingPong), 0.75f);
    EXPECT_FLOAT_EQ(WrapStateTime(7.0f, 0.0f, 1.0f, kWrapModeClampForever), 1.0f);

    // A clip with only one-key curves: its range has no length, yet time advances without NaN.
    AnimationClip* clip = Make<AnimationClip>(CLASS_AnimationClip);
    m_Loose.push_back(clip);
    clip->SetName("still");
    clip->SetWrapMode(kWrapModeLoop);
    AddEvent(*clip, 0.5f);
    Animation* animation = MakeAnimated({clip});
    animation->SyncLayer(0);
    ASSERT_TRUE(animation->Play("still", 0));
    SetTime(1.0);
    animation->UpdateAnimation(1.0);
    AnimationState* state = animation->GetState("still");
    EXPECT_FALSE(std::isnan(state->GetWrappedTime()));
    EXPECT_FALSE(std::isnan(state->GetTime()));
}

// An unknown wrap mode is reported once per update, but time still advances: two steps of 0.25 end
// at 0.5.
TEST_F(AnimationStateTest, UnknownWrapModesLogInEveryUpdate)
{
    AnimationClip* clip = MakeClip("clip", 1.0f, 3);
    Animation* animation = MakeAnimated({clip});
    AnimationState* state = animation->GetState("clip");
    state->SetEnabled(true);
    // Capturing starts after the set-up, so only messages from the two updates are counted.
    LogCapture log;
    state->UpdateTime(state->GetLastGlobalTime() + 0.25, *animation);
    state->UpdateTime(state->GetLastGlobalTime() + 0.25, *animation);
    EXPECT_EQ(log.CountMessages("Unknown wrapMode"), 2u);
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.5f);
}
} // namespace
