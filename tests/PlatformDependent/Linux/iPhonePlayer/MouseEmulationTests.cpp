/*
 * Feeds touches in by hand and checks what they become as mouse state in the input manager and as
 * events in the GUI queue. Fingers or the platform pointer change the touch table, and Frame()
 * then runs one frame: the touch step, a copy of the queue, a snapshot of the buttons, and the
 * end-of-frame work. Assertions on buttons read the snapshot, because the frame is already over
 * when Frame() returns. The mouse position counts y upwards from the bottom of a 320 by 480
 * screen, while GUI events count it downwards from the top.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/ManagerTest.h"
#include "tests/PlatformDependent/Linux/iPhonePlayer/InputTestSupport.h"

namespace
{
class MouseEmulationTest : public ManagerTest
{
protected:
    MouseEmulationTest()
        : ManagerTest({{CLASS_InputManager, &RegisterClass_InputManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
        ASSERT_NE(m_Input, nullptr);
        InitScreenManager();
        // The height of 480 is what the expected mouse positions rest on: a touch at y = 80 gives
        // a mouse y of 480 - 80 = 400.
        GetScreenManager()->SetCurrentResolution(320, 480);
        InitGUIManager();
        // The view size, the input state and the emulation state are not members of the fixture,
        // so they are set back here. Otherwise the 640 by 960 view of the pointer case would reach
        // the cases after it.
        SetTouchViewSize(0.0f, 0.0f);
        InitInputState();
        ResetMouseEmulationState();
    }
    void TearDown() override
    {
        CleanupGUIManager();
        ReleaseScreenManager();
        ManagerTest::TearDown();
    }

    // The touch step, then what the frame's player loop sees of the GUI queue; the loop's end of frame.
    std::vector<InputEvent> Frame()
    {
        EndTouchFrame();
        std::vector<InputEvent> events;
        // The events are copied because the queue hands out pointers to its own entries, and
        // DoGUIEvents below works on that queue.
        for (size_t i = 0; i < GetGUIManager().GetQueuedEventCount(); ++i)
            events.push_back(*GetGUIManager().GetQueuedEvent(i));
        // Has to come before InputEndFrame: a button's down and up states last for one frame, so a
        // snapshot taken after it could miss them.
        m_Seen.push_back(Snapshot());
        GUIManager::DoGUIEvents();
        m_Input->InputEndFrame();
        return events;
    }

    struct Keys
    {
        bool held[3];
        bool down[3];
        bool up[3];
        Vector2f mouse;
    };
    Keys Snapshot() const
    {
        Keys keys;
        for (int i = 0; i < 3; ++i)
        {
            keys.held[i] = m_Input->GetMouseButton(i);
            keys.down[i] = m_Input->GetMouseButtonDown(i);
            keys.up[i] = m_Input->GetMouseButtonUp(i);
        }
        keys.mouse = m_Input->GetMousePosition();
        return keys;
    }

    InputManager* m_Input = nullptr;
    TestFingers m_Fingers;
    // Grows by one entry per Frame() call, so back() is the frame that has just run.
    std::vector<Keys> m_Seen;
};

TEST_F(MouseEmulationTest, OneFingerPressesAndReleasesTheFirstButton)
{
    m_Fingers.Begin(0, 100.0f, 80.0f, 1.0, 1);
    std::vector<InputEvent> events = Frame();
    EXPECT_TRUE(m_Seen.back().down[0]);
    EXPECT_TRUE(m_Seen.back().held[0]);
    EXPECT_FALSE(m_Seen.back().held[1]);
    EXPECT_EQ(m_Seen.back().mouse, Vector2f(100.0f, 400.0f));
    // The first position moves the mouse from where it was (the origin), then the button goes down.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[1].type, 0);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePosition, Vector2f(100.0f, 80.0f));
    EXPECT_GE(events[1].clickCount, 1);
    EXPECT_FLOAT_EQ(events[1].pressure, 1.0f);

    // Resting: the button stays held, nothing is queued.
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(m_Seen.back().held[0]);
    // Held and down differ from the second frame on: held lasts as long as the finger rests, down
    // belongs to the frame of the press.
    EXPECT_FALSE(m_Seen.back().down[0]);

    m_Fingers.End(0, 1.5);
    events = Frame();
    EXPECT_TRUE(m_Seen.back().up[0]);
    EXPECT_FALSE(m_Seen.back().held[0]);
    // One release gives two mouse-up events. The first is at the finger's place; the second is at
    // FLT_MAX on both axes with click count and pressure at zero, so no control can still find the
    // mouse over it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 1);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[0].mousePosition, Vector2f(100.0f, 80.0f));
    EXPECT_EQ(events[1].type, 1);
    EXPECT_EQ(events[1].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    EXPECT_EQ(events[1].mousePosition.x, 3.4028235e38f);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].clickCount, 0);
    EXPECT_EQ(events[1].pressure, 0.0f);

    // No counted touches: the mouse stays where it was and nothing moves.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(m_Seen.back().mouse, Vector2f(100.0f, 400.0f));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f());
}

TEST_F(MouseEmulationTest, TwoFingersHoldTwoButtonsAndDragTheMidpoint)
{
    m_Fingers.Begin(0, 100.0f, 100.0f, 1.0);
    m_Fingers.Begin(1, 200.0f, 200.0f, 1.0);
    std::vector<InputEvent> events = Frame();
    EXPECT_TRUE(m_Seen.back().held[0]);
    EXPECT_TRUE(m_Seen.back().held[1]);
    EXPECT_FALSE(m_Seen.back().held[2]);
    // The mouse stands midway between the fingers: (100, 100) and (200, 200) give (150, 150), and
    // 480 - 150 = 330 once y is turned round. The GUI events below keep the 150.
    EXPECT_EQ(m_Seen.back().mouse, Vector2f(150.0f, 330.0f));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].type, 0);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[2].type, 0);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[2].mousePosition, Vector2f(150.0f, 150.0f));

    m_Fingers.Move(0, 110.0f, 100.0f, 1.1);
    m_Fingers.Move(1, 210.0f, 100.0f, 1.1);
    events = Frame();
    EXPECT_EQ(m_Seen.back().mouse, Vector2f(160.0f, 380.0f));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f());
    // Two fingers moved in two separate platform events, but the frame queues a single drag to the
    // new midpoint, (110 + 210) / 2 = 160.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[0].mousePosition, Vector2f(160.0f, 100.0f));

    // A third finger holds the third button; lifting all releases all three.
    m_Fingers.Begin(2, 160.0f, 100.0f, 1.2);
    Frame();
    EXPECT_TRUE(m_Seen.back().down[2]);
    m_Fingers.End(0, 1.3);
    m_Fingers.End(1, 1.3);
    m_Fingers.End(2, 1.3);
    events = Frame();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_Seen.back().up[i]) << i;
    // Mouse-up for button 0 and for button 1, each followed by the far-away release.
    ASSERT_EQ(events.size(), 4u);
    // Entries 0 and 2 are the releases in place, and 1 and 3 are their far-away partners. The
    // third button's release shows in the snapshot above but adds nothing to the queue.
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[3].mousePosition.y, FLT_MAX);
}

TEST_F(MouseEmulationTest, ADoubleTapRaisesTheClickCount)
{
    m_Fingers.Begin(0, 50.0f, 50.0f, 1.0, 1);
    // Press and release arrive before a frame has run. The frame must still show the press, so its
    // last event is the button going down, and the release is left for the next Frame() call.
    m_Fingers.End(0, 1.05);
    std::vector<InputEvent> events = Frame();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, 0);
    EXPECT_EQ(events.back().clickCount, 1);
    Frame();
    m_Fingers.Begin(0, 50.0f, 50.0f, 1.2, 2);
    events = Frame();
    // One event, not two: the second tap is where the mouse already stands, so no move comes
    // before the press.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 0);
    EXPECT_EQ(events[0].clickCount, 2);
}

TEST_F(MouseEmulationTest, ThePointerIsOneFingerWithAStableId)
{
    SetTouchViewSize(640.0f, 960.0f);
    PlatformPointerDown(64.0f, 96.0f, 1.0);
    Frame();
    std::vector<Touch> touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    // The view is twice the screen in both directions, so (64, 96) becomes (32, 48), and y counted
    // from the bottom is 480 - 48 = 432. The later move from 64 to 128 in the view is likewise a
    // delta of 32.
    EXPECT_EQ(touches[0].position, Vector2f(32.0f, 432.0f));
    EXPECT_TRUE(m_Seen.back().down[0]);

    PlatformPointerMove(128.0f, 96.0f, 1.1);
    Frame();
    touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.x, 32.0f);

    PlatformPointerUp(128.0f, 96.0f, 1.2);
    Frame();
    touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    EXPECT_TRUE(m_Seen.back().up[0]);
    EXPECT_FALSE(IsPlatformPointerDown());

    // Two quick presses in one place: the second is a double tap; a motion without a press does nothing.
    PlatformPointerMove(10.0f, 10.0f, 1.25);
    PlatformPointerDown(10.0f, 10.0f, 2.0);
    PlatformPointerUp(10.0f, 10.0f, 2.05);
    // The press and the release above need a frame each. After both, the finger is free again and
    // the next press can begin with id 0.
    Frame();
    Frame();
    // The press is 2 view units, or 1 screen unit, from the last one and 0.15 after its release,
    // which is near enough in place and time to count as a second tap.
    PlatformPointerDown(12.0f, 10.0f, 2.2);
    Frame();
    touches = CountedTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].tapCount, 2);
    EXPECT_EQ(touches[0].fingerId, 0);
    PlatformPointerCancel(2.3);
    Frame();
    // at() throws on an empty list, so a missing touch fails the case instead of reading past the
    // end.
    EXPECT_EQ(CountedTouches().at(0).phase, kTouchCancelled);
}
} // namespace
