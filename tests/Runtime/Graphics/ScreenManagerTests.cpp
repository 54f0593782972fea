/*
 * Checks how the screen manager queues resolution changes, keeps orientation and cursor state, and
 * lives as a single global instance. Most tests build a manager on the stack, either a plain one
 * that shows the base's defaults or one that records the calls made to its platform slots. A
 * resolution request is first queued and reaches the platform only through ApplyPendingRequests,
 * which stands for the end of a frame. The orientation state and the global instance outlive a
 * test, so the fixture resets both around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/Orientation.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
// Filled by position from a braced list in RequestResolution, so the order of the fields has to
// match the order of its arguments.
struct ResolutionCall
{
    int width;
    int height;
    bool fullscreen;
    int refreshRate;
};

// The base with its platform slots recorded: resolution changes, cursor visibility and lock.
class RecordingScreenManager : public ScreenManager
{
public:
    bool RequestResolution(int width, int height, bool fullscreen, int refreshRate) override
    {
        resolutionCalls.push_back({width, height, fullscreen, refreshRate});
        // Imitates a platform whose change triggers another request. The flag is cleared first so
        // that this happens once; otherwise every later change would queue one more and the
        // manager would never run out of pending work.
        if (queueFromChange)
        {
            queueFromChange = false;
            // Half the size makes the nested request easy to tell from the outer one: 800 x 600
            // queues 400 x 300.
            QueueResolutionRequest(width / 2, height / 2, fullscreen, refreshRate);
        }
        return true;
    }
    bool GetShowCursor() const override { return showCursor; }
    // Records the call without touching showCursor, so a test decides on its own what
    // GetShowCursor reports.
    void SetShowCursor(bool show) override { calls.push_back(std::string("show ") + (show ? "true" : "false")); }
    void SetLockCursor(bool lock) override { calls.push_back(std::string("lock ") + (lock ? "true" : "false")); }

    std::vector<ResolutionCall> resolutionCalls;
    std::vector<std::string> calls;
    bool showCursor = true;
    bool queueFromChange = false;
};

// Only the base's own slots.
class PlainScreenManager : public ScreenManager
{
};

// Resets before each test as well as after, so state left behind by code outside this fixture
// cannot leak in either.
class ScreenManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseScreenManager();
        ResetOrientationState();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetOrientationState();
    }
};

TEST_F(ScreenManagerTest, ANewManagerHasNoRequestsNoSizeAndThePortraitOrientation)
{
    PlainScreenManager screen;
    // -1 means that nothing is requested. A width and height of 0, in contrast, mean that no
    // current size has been reported yet.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);
    EXPECT_FALSE(screen.GetRequestedFullscreen());
    EXPECT_FALSE(screen.HasPendingResolution());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInWindow());
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_EQ(screen.GetWidth(), 0);
    EXPECT_EQ(screen.GetHeight(), 0);
    EXPECT_EQ(screen.GetEnabledOrientations(), 0);
    EXPECT_EQ(screen.GetRequestedOrientation(), 1);
    EXPECT_EQ(screen.GetDefaultOrientation(), 0);

    // What the base answers for the platform's slots.
    EXPECT_TRUE(screen.GetResolutionList().empty());
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(screen.GetOptionA());
    EXPECT_TRUE(screen.GetOptionB());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    // Each setter gets a value other than the one just read, so the unchanged answers below prove
    // that the base ignores it.
    screen.SetLockCursor(true);
    screen.SetOptionA(false);
    screen.SetOptionB(false);
    screen.SetSleepTimeout(30);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(screen.GetOptionA());
    EXPECT_TRUE(screen.GetOptionB());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);

    // The base changes no resolution by itself.
    EXPECT_FALSE(screen.RequestResolution(320, 480, false, 60));
    EXPECT_EQ(screen.GetWidth(), 0);
    screen.SetCurrentResolution(320, 480);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 480);
    EXPECT_EQ(current.refreshRate, 0);

    // The requested orientation is stored as given.
    for (int orientation : {3, 0, 7, -2})
    {
        screen.SetRequestedOrientation(orientation);
        EXPECT_EQ(screen.GetRequestedOrientation(), orientation);
    }
}

TEST_F(ScreenManagerTest, OnlyTheLastRequestOfAFrameIsAppliedOnce)
{
    RecordingScreenManager screen;
    screen.QueueResolutionRequest(800, 600, false, 30);
    // Replaces the first request as a whole. All four values differ from the earlier ones, so a
    // mix of the two requests would show up.
    screen.QueueResolutionRequest(1024, 768, true, 75);
    EXPECT_TRUE(screen.HasPendingResolution());
    EXPECT_EQ(screen.GetRequestedWidth(), 1024);
    EXPECT_EQ(screen.GetRequestedHeight(), 768);
    // Queueing alone must not reach the platform.
    EXPECT_TRUE(screen.resolutionCalls.empty());

    screen.ApplyPendingRequests();
    ASSERT_EQ(screen.resolutionCalls.size(), 1u);
    EXPECT_EQ(screen.resolutionCalls[0].width, 1024);
    EXPECT_EQ(screen.resolutionCalls[0].height, 768);
    EXPECT_TRUE(screen.resolutionCalls[0].fullscreen);
    EXPECT_EQ(screen.resolutionCalls[0].refreshRate, 75);
    // Applying resets the width and height to -1, and that is what marks the request as done.
    EXPECT_FALSE(screen.HasPendingResolution());
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    // The refresh rate and the full-screen flag of the request stay.
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 75);
    EXPECT_TRUE(screen.GetRequestedFullscreen());

    // With the size back at -1 there is nothing to apply, so the number of calls stays 1 even
    // though the refresh rate and the flag are still set.
    screen.ApplyPendingRequests();
    EXPECT_EQ(screen.resolutionCalls.size(), 1u);
}

TEST_F(ScreenManagerTest, ARequestMissingItsWidthOrHeightStaysPending)
{
    const struct
    {
        int width;
        // Covers a missing width, a missing height and both; one missing side is enough to hold
        // the request back.
        int height;
    } cases[] = {{-1, 480}, {640, -1}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        RecordingScreenManager screen;
        screen.QueueResolutionRequest(c.width, c.height, false, 60);
        // An incomplete request does not count as pending here, yet its values are kept, as the
        // reads after the loop show.
        EXPECT_FALSE(screen.HasPendingResolution());
        // Several frames pass, to show that waiting neither applies the request nor wears it out.
        for (int frame = 0; frame < 3; ++frame)
            screen.ApplyPendingRequests();
        EXPECT_TRUE(screen.resolutionCalls.empty());
        EXPECT_EQ(screen.GetRequestedWidth(), c.width);
        EXPECT_EQ(screen.GetRequestedHeight(), c.height);
        // Completed, it goes through at the next frame's end.
        screen.QueueResolutionRequest(640, 480, false, 60);
        screen.ApplyPendingRequests();
        EXPECT_EQ(screen.resolutionCalls.size(), 1u);
    }
}

// A request the change itself makes is kept for the next frame, not cleared with the one applied.
TEST_F(ScreenManagerTest, ARequestQueuedDuringTheChangeWaitsForTheNextFrame)
{
    RecordingScreenManager screen;
    screen.queueFromChange = true;
    screen.QueueResolutionRequest(800, 600, false, 60);
    // The manager has to clear the applied request before it calls the platform. If it cleared
    // afterwards, the nested 400 x 300 would be wiped and the reads below would give -1.
    screen.ApplyPendingRequests();
    ASSERT_EQ(screen.resolutionCalls.size(), 1u);
    EXPECT_EQ(screen.GetRequestedWidth(), 400);
    EXPECT_EQ(screen.GetRequestedHeight(), 300);
    // The nested request goes through now. queueFromChange is already false, so this change queues
    // nothing and the manager ends idle.
    screen.ApplyPendingRequests();
    ASSERT_EQ(screen.resolutionCalls.size(), 2u);
    EXPECT_EQ(screen.resolutionCalls[1].width, 400);
    EXPECT_FALSE(screen.HasPendingResolution());
}

TEST_F(ScreenManagerTest, OrientationBitsAreSetAndClearedAfterTellingTheShell)
{
    PlainScreenManager screen;
    const struct
    {
        int bits;
        bool enabled;
        // One manager runs through all the steps, so each mask builds on the last: 4, then 4 | 8 =
        // 12, then 8 without bit 4, 8 again since that bit is already clear, 8 | 3 = 11, and 0
        // once all four bits are cleared. One call may carry several bits.
        int mask;
    } steps[] = {{4, true, 4}, {8, true, 12}, {4, false, 8}, {4, false, 8}, {1 | 2, true, 11}, {15, false, 0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.bits) + (step.enabled ? " on" : " off"));
        // Lowers the changed mark from the step before, so the check below proves that this step
        // raised it.
        ResetOrientationState();
        screen.SetOrientationEnabled(step.bits, step.enabled);
        EXPECT_EQ(screen.GetEnabledOrientations(), step.mask);
        // Raised also when nothing changed: the shell only asks the system to look again.
        EXPECT_TRUE(IsOrientationMaskChanged());
    }
}

TEST_F(ScreenManagerTest, DisallowingTheCursorLockReleasesItAndTheWindowStateReappliesTheCursor)
{
    RecordingScreenManager screen;
    // Allowing the lock only sets the permission; it does not lock the cursor, so nothing is
    // recorded.
    screen.SetAllowCursorLock(true);
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_TRUE(screen.calls.empty());
    // Released even though it was never locked.
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"lock false"});
    // Repeating the call releases again: the manager does not compare with the old permission, so
    // a second call is recorded.
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(screen.calls.size(), 2u);

    screen.calls.clear();
    // The cursor setting is switched between the two calls to show that the manager reads
    // GetShowCursor each time and passes it on, both when the cursor enters and when it leaves the
    // window.
    screen.showCursor = false;
    screen.SetCursorInWindow(true);
    EXPECT_TRUE(screen.GetCursorInWindow());
    screen.showCursor = true;
    screen.SetCursorInWindow(false);
    EXPECT_FALSE(screen.GetCursorInWindow());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show false", "show true"}));
}

TEST_F(ScreenManagerTest, TheInstanceExistsBetweenInitAndRelease)
{
    // Holds because SetUp has released any earlier instance.
    EXPECT_EQ(GetScreenManager(), nullptr);
    ASSERT_TRUE(InitScreenManager());
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    // A second init keeps the first instance and its state.
    screen->SetCurrentResolution(640, 480);
    // false says that nothing was created. The width of 640 set above shows that the old instance
    // was kept rather than rebuilt at the same address.
    EXPECT_FALSE(InitScreenManager());
    EXPECT_EQ(GetScreenManager(), screen);
    EXPECT_EQ(screen->GetWidth(), 640);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
    // Releasing with no instance has to be harmless, since the fixture does so around tests that
    // never create one.
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
}
} // namespace
