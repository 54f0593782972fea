/*
 * Feeds made-up finger events into the touch table and checks what the game would read from it. A
 * test sends events through m_Fingers, closes the frame with EndTouchFrame, and only then reads
 * the counted touches, the raw records or the live count. The table, the frame counter, the view
 * size and the screen manager are shared by the whole process, so the fixture sets them up around
 * each test. Loops over cases call InitInputState again, so that no case sees the fingers of the
 * one before.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/LogCapture.h"
#include "tests/PlatformDependent/Linux/iPhonePlayer/InputTestSupport.h"

namespace
{
// A 320 x 480 pixel screen whose view is read one point per pixel unless a test says otherwise.
class TouchTrackingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager has to exist before its resolution can be set. The height of 480 matters to
        // many checks below, because reported y positions are measured from the bottom of the
        // screen.
        InitScreenManager();
        GetScreenManager()->SetCurrentResolution(320, 480);
        // The view size outlives a single test, so a scaled size left behind by an earlier one is
        // cleared here.
        SetTouchViewSize(0.0f, 0.0f);
        InitInputState();
    }
    void TearDown() override
    {
        CleanupInputState();
        ReleaseScreenManager();
    }

    TestFingers m_Fingers;
};

TEST_F(TouchTrackingTest, ATapBetweenFramesBeginsInOneFrameAndEndsInTheNext)
{
    m_Fingers.Begin(0, 100.0f, 80.0f, 1.0, 1);
    m_Fingers.Move(0, 104.0f, 80.0f, 1.01);
    // The finger is down and up again before any frame has ended. The end is held back for one
    // frame so that a reader still sees the touch begin.
    m_Fingers.End(0, 1.02);

    EndTouchFrame();
    std::vector<Touch> touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[0].tapCount, 1);
    EXPECT_EQ(touches[0].fingerId, 0);
    // The began touch carries everything of its frame: the last x of 104, a movement of 104 - 100
    // = 4, a y of 480 - 80 = 400 and a time of 1.02 - 1.0 = 0.02.
    EXPECT_FLOAT_EQ(touches[0].position.x, 104.0f);
    EXPECT_FLOAT_EQ(touches[0].position.y, 400.0f);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.x, 4.0f);
    EXPECT_NEAR(touches[0].deltaTime, 0.02f, 1e-5f);
    EXPECT_EQ(GetLiveTouchCount(), 1u);
    // The marker 77 shows that a failed GetTouch leaves the caller's struct as it was.
    Touch untouched = {};
    untouched.fingerId = 77;
    EXPECT_FALSE(GetTouch(1, untouched));
    EXPECT_EQ(untouched.fingerId, 77);

    EndTouchFrame();
    touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    // The movement was already reported with the began phase, so the held-back end must not report
    // it a second time.
    EXPECT_EQ(touches[0].deltaPosition, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(GetLiveTouchCount(), 0u);

    EndTouchFrame();
    EXPECT_EQ(GetTouchCount(), 0u);
}

TEST_F(TouchTrackingTest, ARestingFingerIsStationaryEveryFrame)
{
    m_Fingers.Begin(0, 10.0f, 10.0f, 1.0);
    m_Fingers.Move(0, 20.0f, 10.0f, 1.25);
    EndTouchFrame();
    // A resting finger gets no new events to measure a time from, so each stationary frame is
    // expected to repeat this value instead of dropping to zero.
    const float deltaTime = CountedTouches().at(0).deltaTime;
    for (int frame = 0; frame < 3; ++frame)
    {
        EndTouchFrame();
        const std::vector<Touch> touches = CountedTouches();
        ASSERT_EQ(touches.size(), 1u);
        EXPECT_EQ(touches[0].phase, kTouchStationary);
        EXPECT_EQ(touches[0].deltaPosition, Vector2f(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(touches[0].deltaTime, deltaTime);
    }
    // Lifting in a later frame ends it directly.
    m_Fingers.End(0, 2.0);
    EndTouchFrame();
    EXPECT_EQ(CountedTouches().at(0).phase, kTouchEnded);
}

TEST_F(TouchTrackingTest, EventsOfOneFrameCombineTheirPhasesAndMovements)
{
    struct Case
    {
        const char* name;
        int first;
        int second;
        int expected;
    };
    const Case cases[] = {
        {"moved then stationary", kTouchMoved, kTouchStationary, kTouchMoved},
        {"stationary then moved", kTouchStationary, kTouchMoved, kTouchMoved},
        {"moved then moved", kTouchMoved, kTouchMoved, kTouchMoved},
        {"stationary then ended", kTouchStationary, kTouchEnded, kTouchEnded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InitInputState();
        TestFingers fingers;
        fingers.Begin(0, 0.0f, 100.0f, 1.0);
        EndTouchFrame();
        // Only a moved event changes x, so the expected movement is simply the final x. Moved
        // twice gives 5 and then 12, and the frame must report 12, not the last step of 7.
        const float x1 = c.first == kTouchMoved ? 5.0f : 0.0f;
        const float x2 = x1 + (c.second == kTouchMoved ? 7.0f : 0.0f);
        fingers.Change(0, c.first, x1, 100.0f, 1.1);
        fingers.Change(0, c.second, x2, 100.0f, 1.3);
        EndTouchFrame();
        const Touch touch = CountedTouches().at(0);
        EXPECT_EQ(touch.phase, c.expected);
        EXPECT_FLOAT_EQ(touch.deltaPosition.x, x2);
        // The time spans from the begin at 1.0 to the second event at 1.3, not just the 0.2
        // between the two events.
        EXPECT_NEAR(touch.deltaTime, 0.3f, 1e-5f);
    }
}

TEST_F(TouchTrackingTest, PositionsArePixelsWithTheOriginAtTheBottomLeft)
{
    struct Case
    {
        Vector2f viewSize;
        Vector2f point;
        Vector2f expected;
    };
    // Points are scaled to pixels first and flipped afterwards. In the last case the scale is 320
    // / 160 = 2, so (40, 60) becomes (80, 120) and y ends as 480 - 120 = 360.
    const Case cases[] = {
        {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 480.0f)},
        {Vector2f(0.0f, 0.0f), Vector2f(320.0f, 480.0f), Vector2f(320.0f, 0.0f)},
        // A view of 160 x 240 points on the 320 x 480 pixel screen.
        {Vector2f(160.0f, 240.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 480.0f)},
        {Vector2f(160.0f, 240.0f), Vector2f(40.0f, 60.0f), Vector2f(80.0f, 360.0f)},
    };
    for (const Case& c : cases)
    {
        InitInputState();
        SetTouchViewSize(c.viewSize.x, c.viewSize.y);
        TestFingers fingers;
        fingers.Begin(0, c.point.x, c.point.y, 1.0);
        EndTouchFrame();
        EXPECT_EQ(CountedTouches().at(0).position, c.expected) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(TouchTrackingTest, TheSeventeenthFingerIsIgnoredWhileNoSlotIsFree)
{
    // Fingers 0 to 16 make seventeen, one more than the table holds. Finger 16 comes last and is
    // the one left out.
    for (size_t i = 0; i < 17; ++i)
        m_Fingers.Begin(i, static_cast<float>(i), 0.0f, 1.0);
    EndTouchFrame();
    EXPECT_EQ(GetTouchCount(), 16u);
    // Its later events find no slot either.
    m_Fingers.Move(16, 200.0f, 0.0f, 1.1);
    EndTouchFrame();
    // The sixteen tracked fingers rest at x 0 to 15, so an x of 200 could come only from the
    // ignored finger.
    for (const Touch& touch : CountedTouches())
        EXPECT_NE(touch.position.x, 200.0f);
    EXPECT_EQ(GetLiveTouchCount(), 16u);
}

TEST_F(TouchTrackingTest, ALostTouchIsCancelledAsStale)
{
    LogCapture log;
    m_Fingers.Begin(0, 10.0f, 10.0f, 1.0);
    m_Fingers.Begin(1, 20.0f, 10.0f, 1.0);
    EndTouchFrame();
    m_Fingers.Lose(0);
    m_Fingers.Move(1, 25.0f, 10.0f, 1.1);
    // No frame has ended since the finger was lost, so the stale check belongs to the handling of
    // events and not to EndTouchFrame.
    EXPECT_EQ(log.CountMessages("Stale touch detected!"), 1u);
    EXPECT_EQ(GetTouchRecord(0)->phase, kTouchCancelled);
    EXPECT_EQ(GetLiveTouchCount(), 1u);
    // An event with no touches at all finds the other one stale as well.
    UpdateTouchTable(nullptr, 0, nullptr, 0);
    EXPECT_EQ(log.CountMessages("Stale touch detected!"), 2u);
    EXPECT_EQ(GetLiveTouchCount(), 0u);
}

TEST_F(TouchTrackingTest, FreedSlotsAreTakenInIndexOrderAgain)
{
    m_Fingers.Begin(0, 1.0f, 1.0f, 1.0);
    m_Fingers.Begin(1, 2.0f, 1.0f, 1.0);
    m_Fingers.Begin(2, 3.0f, 1.0f, 1.0);
    EndTouchFrame();
    m_Fingers.End(0, 1.1);
    m_Fingers.End(1, 1.1);
    EndTouchFrame();
    // The ended slots stay occupied until an event of a later frame frees them.
    EndTouchFrame();
    m_Fingers.Begin(3, 9.0f, 1.0f, 1.2);
    EndTouchFrame();
    const std::vector<Touch> touches = CountedTouches();
    ASSERT_EQ(touches.size(), 2u);
    // The reported id is the slot's index and not the number given to Begin: finger 3 takes slot
    // 0, the lowest free one, and is reported as 0. Finger 2 keeps slot 2, as the table is never
    // packed together.
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_FLOAT_EQ(touches[0].position.x, 9.0f);
    EXPECT_EQ(touches[1].fingerId, 2);
}

TEST_F(TouchTrackingTest, TheInputStateResetsTheTableAndTheFrameCounterOnlyAtStart)
{
    m_Fingers.Begin(0, 1.0f, 1.0f, 1.0);
    EndTouchFrame();
    EndTouchFrame();
    // The counter starts at 1 and each EndTouchFrame adds one, so two frames give 3. Cleanup
    // leaves it alone, and only InitInputState sets it back.
    EXPECT_EQ(GetTouchFrameCounter(), 3u);
    CleanupInputState();
    EXPECT_EQ(GetTouchFrameCounter(), 3u);
    for (int i = 0; i < kMaxTouches; ++i)
    {
        // An empty slot still carries its own index as the finger id. The cancelled phase and the
        // null touch are what mark it as free.
        EXPECT_EQ(GetTouchRecord(i)->fingerId, i);
        EXPECT_EQ(GetTouchRecord(i)->phase, kTouchCancelled);
        EXPECT_EQ(GetTouchRecord(i)->touch, nullptr);
    }
    EXPECT_EQ(GetTouchCount(), 0u);
    InitInputState();
    EXPECT_EQ(GetTouchFrameCounter(), 1u);
    // The valid indices end at kMaxTouches - 1, and the first one past them yields null.
    EXPECT_EQ(GetTouchRecord(kMaxTouches), nullptr);
    EXPECT_EQ(InputLevelCleanupHook(7), 7);
    EXPECT_EQ(InputPauseHook(2), 2);
}
} // namespace
