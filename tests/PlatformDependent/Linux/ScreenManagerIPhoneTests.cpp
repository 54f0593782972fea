/*
 * Drives the phone screen manager together with the orientation, device, status bar and view state
 * around it. A turn starts from a script's request, a pending orientation or the device itself,
 * and the tests then compare the current orientation, the view's bounds and rotation, and the
 * screen size. Resolution requests take either the direct path or the queue that
 * ApplyPendingRequests empties. The tests share one manager and much state held by free functions,
 * so the fixture builds a portrait start and puts everything back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceOrientation.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/NotificationCenter.h"
#include "PlatformDependent/Linux/Device/StatusBar.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

namespace
{
class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    // The manager must exist before its native size can be set, and the size must be known before
    // the orientation is applied. The sizes expected below start from 320 by 480 in orientation 1.
    void SetUp() override
    {
        ASSERT_TRUE(InitScreenManager());
        GetScreenManagerIPhone()->SetNativeSize(320, 480);
        ApplyOrientation(1);
    }
    // Orientation, status bar, view record, callbacks and device profile are reached through free
    // functions and not through the manager, so releasing it is not relied on to reset them. Each
    // is put back, or one test's turn would be the next one's starting point.
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetOrientationState();
        SetStatusBarOrientation(1);
        GetGameViewRecord() = ViewRecord();
        SetViewChangedFunction(nullptr);
        SetOrientationChangeFunctions(nullptr, nullptr, nullptr);
        ResetDeviceOrientation();
        ResetDeviceProfile();
        SetIdleTimerEnabled(true);
    }
    static ScreenManagerIPhone& Screen() { return *GetScreenManagerIPhone(); }
};

TEST_F(ScreenManagerIPhoneTest, ARequestedLandscapeTurnsTheViewTheStatusBarAndTheScreen)
{
    // CheckOrientation carries out the stored request. The quarter turn is pi/2, and the 320 by
    // 480 bounds become 480 by 320.
    Screen().SetDefaultOrientation(3);
    CheckOrientation();
    EXPECT_EQ(3, GetCurrentOrientation());
    EXPECT_EQ(3, Screen().GetRequestedOrientation());
    EXPECT_FLOAT_EQ(1.5707964f, GetGameViewRecord().rotation);
    EXPECT_EQ(480.0f, GetGameViewRecord().boundsWidth);
    EXPECT_EQ(320.0f, GetGameViewRecord().boundsHeight);
    EXPECT_EQ(3, GetStatusBarOrientation());
    EXPECT_EQ(480, Screen().GetWidth());
    EXPECT_EQ(320, Screen().GetHeight());
    // The same request again changes nothing.
    CheckOrientation();
    EXPECT_EQ(480, Screen().GetWidth());
}

TEST_F(ScreenManagerIPhoneTest, TransformsAndConversionsPerOrientation)
{
    // The bit is 1 shifted left by the converted orientation minus one, so 3 gives 4 and 4 gives
    // 8. The values 0, 5 and -2 are no fixed orientation and fall back to 1, with no rotation and
    // bit 1.
    const struct
    {
        int orientation;
        float rotation;
        int converted;
        int bit;
    } cases[] = {{1, 0.0f, 1, 1},         {2, 3.1415927f, 2, 2}, {3, 1.5707964f, 3, 4},
                 {4, -1.5707964f, 4, 8}, {0, 0.0f, 1, 1},       {5, 0.0f, 1, 1}, {-2, 0.0f, 1, 1}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.rotation, TransformForOrientation(c.orientation)) << c.orientation;
        // Cleared for each case, so a conversion that wrote no bit would leave 0, which no case
        // expects.
        int bit = 0;
        EXPECT_EQ(c.converted, ConvertInterfaceOrientation(c.orientation, &bit)) << c.orientation;
        EXPECT_EQ(c.bit, bit) << c.orientation;
        EXPECT_EQ(c.converted, ToStatusBarOrientation(c.orientation)) << c.orientation;
    }
}

TEST_F(ScreenManagerIPhoneTest, SupportedInterfaceOrientations)
{
    // Under request 5 the mask is the enabled bits shifted left by one: 4 | 8 is 12 and becomes
    // 24, and 15 becomes 30. A fixed request ignores the enabled bits and gives 1 shifted left by
    // the orientation: 4 gives 16, 3 gives 8. Request 0 is treated as 1 and gives 2.
    const struct
    {
        int requested;
        int enabled;
        int mask;
    } cases[] = {{5, 4 | 8, 24}, {5, 15, 30}, {5, 1, 2}, {4, 15, 16}, {3, 15, 8}, {2, 15, 4}, {1, 15, 2}, {0, 15, 2}};
    for (const auto& c : cases)
    {
        // SetOrientationEnabled changes just the bits it is given, so the four are cleared first;
        // otherwise a case would inherit those of the case before.
        Screen().SetOrientationEnabled(15, false);
        Screen().SetOrientationEnabled(c.enabled, true);
        Screen().SetDefaultOrientation(c.requested);
        EXPECT_EQ(c.mask, Screen().GetSupportedInterfaceOrientations()) << c.requested << " " << c.enabled;
    }
}

TEST_F(ScreenManagerIPhoneTest, DensityFollowsTheDeviceAndSleepTimeoutIsFifteenOrNever)
{
    // The scale alone does not decide the density: two of the models share scale 2.0 but expect
    // 260 and 320.
    const struct
    {
        const char* model;
        float scale;
        float dpi;
    } cases[] = {{"iPad3,1", 2.0f, 260.0f}, {"iPad2,5", 1.0f, 167.0f}, {"iPhone3,1", 2.0f, 320.0f}};
    for (const auto& c : cases)
    {
        DeviceProfile profile;
        profile.model = c.model;
        profile.scale = c.scale;
        SetDeviceProfile(profile);
        EXPECT_FLOAT_EQ(c.dpi, Screen().GetDPI()) << c.model;
    }
    // Pairs of the timeout asked for and the one reported. Only -1 is kept; 0, 30 and -5 all read
    // back as 15. The second -1 follows values that gave 15, so the change is checked in both
    // directions.
    const int timeouts[][2] = {{0, 15}, {-1, -1}, {30, 15}, {-5, 15}, {-1, -1}, {15, 15}};
    for (const auto& t : timeouts)
    {
        Screen().SetSleepTimeout(t[0]);
        EXPECT_EQ(t[1], Screen().GetSleepTimeout()) << t[0];
    }
}

// Without render textures of any size only the native size may be asked for; turning back to portrait
// asks for the native size turned, which is the same size.
TEST_F(ScreenManagerIPhoneTest, RotatingBackToPortraitIsNotRefusedWithoutNpotRenderTextures)
{
    // The second round starts from the portrait state in which the first one ended, so both rounds
    // make the same two turns and must give the same sizes.
    for (bool npot : {true, false})
    {
        DeviceProfile profile;
        profile.npotRenderTextures = npot;
        SetDeviceProfile(profile);
        testing::internal::CaptureStdout();
        // SetRequestedOrientation turns at once, without CheckOrientation, so the width can be
        // read on the next line. The output of both turns is captured, because the refusal would
        // show up as a printed message.
        Screen().SetRequestedOrientation(3);
        EXPECT_EQ(480, Screen().GetWidth()) << npot;
        Screen().SetRequestedOrientation(1);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(320, Screen().GetWidth()) << npot;
        EXPECT_EQ(480, Screen().GetHeight()) << npot;
        EXPECT_EQ(std::string::npos, printed.find("NPOT RTs")) << npot;
    }
}

TEST_F(ScreenManagerIPhoneTest, OtherSizesAreRefusedWithoutNpotRenderTextures)
{
    DeviceProfile profile;
    profile.npotRenderTextures = false;
    SetDeviceProfile(profile);
    testing::internal::CaptureStdout();
    // 200 by 300 is neither 320 by 480 nor that size turned, so it is refused with the message and
    // the width stays 320.
    EXPECT_FALSE(Screen().RequestResolution(200, 300, true, 60));
    EXPECT_EQ("NPOT RTs are not supported: ignoring SetResolution\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(320, Screen().GetWidth());

    profile.npotRenderTextures = true;
    SetDeviceProfile(profile);
    struct Window
    {
        int width = 0, height = 0;
    } window;
    // A lambda without captures is used, so the target struct travels through the data pointer.
    Screen().SetWindowRectCallback(
        [](int w, int h, void* data) {
            static_cast<Window*>(data)->width = w;
            static_cast<Window*>(data)->height = h;
        },
        &window);
    // In portrait the larger value is the height.
    EXPECT_TRUE(Screen().RequestResolution(300, 200, true, 60));
    EXPECT_EQ(200, Screen().GetWidth());
    EXPECT_EQ(300, Screen().GetHeight());
    // The callback gets the size after the swap, 200 by 300, and not the arguments in the order
    // they were passed.
    EXPECT_EQ(200, window.width);
    EXPECT_EQ(300, window.height);
}

// Sizes no surface can have are refused, asked for at once or through the queue; the size stays.
TEST_F(ScreenManagerIPhoneTest, UnusableSizesAreRefusedAndTheCurrentOneIsAtSixtyHertz)
{
    // Built directly and given no native size, this manager reports zeros, apart from the shared
    // instance that SetUp prepared.
    ScreenManagerIPhone fresh;
    EXPECT_EQ(0, fresh.GetNativeWidth());
    EXPECT_EQ(0, fresh.GetNativeHeight());
    EXPECT_EQ(0, fresh.GetWidth());

    // Each case spoils one of the two values: zero, negative, or one above the limit of 16384.
    // Either one alone must be enough for a refusal.
    const struct
    {
        int width;
        int height;
    } cases[] = {{0, 480}, {640, 0}, {-3, 480}, {640, -5}, {16385, 480}, {640, 16385}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_FALSE(Screen().RequestResolution(c.width, c.height, false, 60));
        // The queue takes the request without judging it, which is why it is pending. The size is
        // judged in ApplyPendingRequests, which drops a refused request as well, so it is not
        // tried again on the next frame.
        Screen().QueueResolutionRequest(c.width, c.height, false, 60);
        ASSERT_TRUE(Screen().HasPendingResolution());
        Screen().ApplyPendingRequests();
        EXPECT_FALSE(Screen().HasPendingResolution());
        EXPECT_EQ(320, Screen().GetWidth());
        EXPECT_EQ(480, Screen().GetHeight());
    }
    // The limit itself is accepted. The request asks for 30 Hz, yet the current resolution reports
    // 60.
    EXPECT_TRUE(Screen().RequestResolution(16384, 16384, false, 30));
    const Resolution current = Screen().GetCurrentResolution();
    EXPECT_EQ(16384, current.width);
    EXPECT_EQ(16384, current.height);
    EXPECT_EQ(60, current.refreshRate);
    EXPECT_TRUE(Screen().RequestResolution(1, 1, false, 60));
    EXPECT_EQ(1, Screen().GetWidth());
}

TEST_F(ScreenManagerIPhoneTest, OrientationsAboveFiveAreIgnoredAndPendingOnesWin)
{
    // 5 is the highest value accepted, so 6 leaves the request at the 1 that SetUp applied.
    Screen().SetRequestedOrientation(6);
    EXPECT_EQ(1, Screen().GetRequestedOrientation());
    Screen().SetDefaultOrientation(3);
    SetPendingOrientation(4);
    CheckOrientation();
    EXPECT_EQ(4, GetCurrentOrientation());
    EXPECT_FLOAT_EQ(-1.5707964f, GetGameViewRecord().rotation);
    // The pending one is used once; then the request applies again.
    CheckOrientation();
    EXPECT_EQ(3, GetCurrentOrientation());
}

// The system turns the controller with the device only under automatic rotation, to an orientation the
// profile lists and the controller allows by the rule of the running system, while it reports turns.
TEST_F(ScreenManagerIPhoneTest, TheDeviceTurnsTheControllerOnlyWhereTheProfileAndTheControllerAllow)
{
    // The device is turned to 3, whose bit in both masks is 4. 1 | 2, 15 & ~4 and 8 all lack that
    // bit, so those cases stay at 1. With 5.1 a fixed request for 3 lets the turn through even
    // though no orientation is enabled.
    const struct
    {
        const char* name;
        const char* systemVersion;
        int requested;
        int enabled;
        int profileMask;
        bool notifications;
        int expected;
    } cases[] = {
        {"automatic", "6.0", 5, 15, 15, true, 3},
        {"not in the profile", "6.0", 5, 15, 1 | 2, true, 1},
        {"not enabled", "6.0", 5, 15 & ~4, 15, true, 1},
        {"fixed request", "6.0", 1, 15, 15, true, 1},
        {"no notifications", "6.0", 5, 15, 15, false, 1},
        {"below 6.0 by the old rule", "5.1", 5, 4, 15, true, 3},
        {"below 6.0 fixed to it", "5.1", 3, 0, 15, true, 3},
        {"below 6.0 not enabled", "5.1", 5, 8, 15, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceProfile profile;
        profile.systemVersion = c.systemVersion;
        profile.supportedOrientationMask = c.profileMask;
        SetDeviceProfile(profile);
        // Each case starts over from orientation 1 in both the screen and the controller, which
        // the assertion confirms. Without this a 3 left by the case before would pass for a turn.
        // The resets must also end the notifications begun earlier, or the case without them would
        // turn.
        ResetOrientationState();
        ResetDeviceOrientation();
        CreateGameView();
        Screen().SetRequestedOrientation(1);
        SyncOrientationFromController();
        ASSERT_EQ(1, GetCurrentOrientation());
        Screen().SetOrientationEnabled(15, false);
        Screen().SetOrientationEnabled(c.enabled, true);
        Screen().SetDefaultOrientation(c.requested);
        if (c.notifications)
            BeginGeneratingDeviceOrientationNotifications();
        DeviceOrientationDidChange(3);
        // The device's own orientation is recorded in every case, even when the controller does
        // not follow it.
        EXPECT_EQ(3, GetDeviceOrientation());
        EXPECT_EQ(c.expected, GetCurrentOrientation());
        EXPECT_EQ(c.expected, GetControllerInterfaceOrientation());
        EXPECT_EQ(c.expected == 3 ? 480 : 320, Screen().GetWidth());
        EXPECT_EQ(c.expected == 3 ? 480.0f : 320.0f, GetGameViewRecord().boundsWidth);
    }
}

// What an observer of the controller's turns saw: the name, whether the object was the controller, the
// engine's screen orientation and the game view's width at the time.
std::vector<std::string> gRotationsSeen;
void RecordRotation(const std::string& name, const void* object, void* userData)
{
    // The user data points to a single character, so the sum puts one letter in front of the name
    // and tells the observers apart. A wrong object would add " ?" and break the exact comparisons
    // below.
    gRotationsSeen.push_back(*static_cast<const char*>(userData) + name + (object == GetMainViewController() ? "" : " ?") +
                             " " + std::to_string(GetScreenManagerIPhone()->GetRequestedOrientation()) + " " +
                             std::to_string(static_cast<int>(GetGameViewRecord().boundsWidth)));
}

TEST_F(ScreenManagerIPhoneTest, TheControllersTurnPostsWillRotateThenDidRotate)
{
    CreateGameView();
    Screen().SetRequestedOrientation(1);
    SyncOrientationFromController();
    Screen().SetOrientationEnabled(15, true);
    BeginGeneratingDeviceOrientationNotifications();
    gRotationsSeen.clear();
    static const char first = 'a', second = 'b';
    const int a = AddNotificationObserver(kHalvoViewWillRotate, &RecordRotation, const_cast<char*>(&first));
    const int b = AddNotificationObserver(kHalvoViewDidRotate, &RecordRotation, const_cast<char*>(&first));
    const int c = AddNotificationObserver(kHalvoViewWillRotate, &RecordRotation, const_cast<char*>(&second));
    ASSERT_NE(a, 0);
    // An empty name or a null function registers nothing and returns 0. Removing 0 further down is
    // therefore harmless to the observers that are registered.
    EXPECT_EQ(AddNotificationObserver("", &RecordRotation, nullptr), 0);
    EXPECT_EQ(AddNotificationObserver(kHalvoViewDidRotate, nullptr, nullptr), 0);

    // A fixed request turns the view itself: the controller does not turn, nothing is posted.
    Screen().SetDefaultOrientation(3);
    CheckOrientation();
    EXPECT_EQ(3, GetCurrentOrientation());
    EXPECT_TRUE(gRotationsSeen.empty());

    // With automatic rotation the device turns the controller: before the view's layout, then after it.
    Screen().SetDefaultOrientation(5);
    DeviceOrientationDidChange(2);
    DeviceOrientationDidChange(4);
    // The will-rotate entries already show the new orientation but still the old width, and the
    // did-rotate entry shows both new. From landscape 480 the turn to 2 gives 480 then 320, and
    // the turn to 4 gives 320 then 480. Observers of one name are called in the order they were
    // added, a before b.
    EXPECT_EQ(gRotationsSeen, (std::vector<std::string>{"akHalvoViewWillRotate 2 480", "bkHalvoViewWillRotate 2 480",
                                                        "akHalvoViewDidRotate 2 320", "akHalvoViewWillRotate 4 320",
                                                        "bkHalvoViewWillRotate 4 320", "akHalvoViewDidRotate 4 480"}));
    // A removed observer hears nothing more.
    RemoveNotificationObserver(c);
    RemoveNotificationObserver(0);
    gRotationsSeen.clear();
    // 4 to 3 is landscape to landscape, so the width is 480 before and after, but both
    // notifications are still posted.
    DeviceOrientationDidChange(3);
    EXPECT_EQ(gRotationsSeen, (std::vector<std::string>{"akHalvoViewWillRotate 3 480", "akHalvoViewDidRotate 3 480"}));
    RemoveAllNotificationObservers();
    gRotationsSeen.clear();
    DeviceOrientationDidChange(1);
    EXPECT_TRUE(gRotationsSeen.empty());
    EXPECT_EQ(1, GetCurrentOrientation());
    (void)b;
}

// A changed set of enabled orientations makes the next frame's check ask the system again, from 5.0 on.
TEST_F(ScreenManagerIPhoneTest, EnablingAnOrientationLetsTheNextCheckTurnToTheDevice)
{
    for (const char* version : {"5.0", "4.3"})
    {
        SCOPED_TRACE(version);
        DeviceProfile profile;
        profile.systemVersion = version;
        SetDeviceProfile(profile);
        ResetOrientationState();
        ResetDeviceOrientation();
        SyncOrientationFromController();
        Screen().SetOrientationEnabled(15, false);
        Screen().SetOrientationEnabled(1, true);
        Screen().SetDefaultOrientation(5);
        // Turned while landscape right is not allowed: nothing happens.
        DeviceOrientationDidChange(4);
        EXPECT_EQ(1, GetCurrentOrientation());
        // This check also clears the mark left by the mask calls above, so the mark seen after the
        // next enabling comes from that call alone.
        CheckOrientation();
        EXPECT_FALSE(IsOrientationMaskChanged());
        // 8 is the bit of orientation 4, which the device already holds. No new device event
        // follows, so the turn can come only from CheckOrientation. The mark is cleared under both
        // versions, but with 4.3 the screen stays at 1.
        Screen().SetOrientationEnabled(8, true);
        EXPECT_TRUE(IsOrientationMaskChanged());
        CheckOrientation();
        EXPECT_FALSE(IsOrientationMaskChanged());
        EXPECT_EQ(std::string(version) == "5.0" ? 4 : 1, GetCurrentOrientation());
    }
}

TEST_F(ScreenManagerIPhoneTest, TheControllerStartsInTheProfilesInitialOrientation)
{
    DeviceProfile profile;
    profile.initialOrientation = 3;
    SetDeviceProfile(profile);
    // Drops the portrait orientation applied in SetUp, so the 3 expected below comes from the
    // profile when the view is shown and not from a request.
    ResetOrientationState();
    ShowGameView();
    EXPECT_EQ(3, GetCurrentOrientation());
    EXPECT_EQ(3, Screen().GetRequestedOrientation());
    EXPECT_EQ(480, Screen().GetWidth());
    EXPECT_FLOAT_EQ(1.5707964f, GetGameViewRecord().rotation);
    EXPECT_EQ(3, GetStatusBarOrientation());
}

std::vector<std::string> gTurnSteps;

// Stores the orientation and the view width at the moment of the step, which shows on which side
// of the turn each callback runs.
void RecordStep(const char* step)
{
    const ViewRecord& view = GetGameViewRecord();
    gTurnSteps.push_back(std::string(step) + " " + std::to_string(GetScreenManagerIPhone()->GetRequestedOrientation()) +
                         " " + std::to_string(static_cast<int>(view.boundsWidth)));
}

// A turn finishes the frame's rendering, hides the keyboard, turns the screen and the view, lays the view out
// (only when its size changed), then shows the keyboard again.
TEST_F(ScreenManagerIPhoneTest, ATurnHidesTheKeyboardAroundTheLayoutOfTheTurnedView)
{
    CreateGameView();
    gTurnSteps.clear();
    SetOrientationChangeFunctions([] { RecordStep("finish"); }, [] { RecordStep("hide"); },
                                  [] { RecordStep("show"); });
    SetViewChangedFunction([] { RecordStep("layout"); });
    ApplyOrientation(3);
    // Finishing and hiding still see orientation 1 and width 320; the layout and the keyboard's
    // return see 3 and 480.
    EXPECT_EQ((std::vector<std::string>{"finish 1 320", "hide 1 320", "layout 3 480", "show 3 480"}), gTurnSteps);
    // Landscape to landscape keeps the view's size: no layout change.
    gTurnSteps.clear();
    ApplyOrientation(4);
    EXPECT_EQ((std::vector<std::string>{"finish 3 480", "hide 3 480", "show 4 480"}), gTurnSteps);
    EXPECT_FALSE(LayoutGameView());
}

// A script's or the quality settings' request waits for the frame's end and is then applied as the device
// applies resolutions: turned to the screen orientation, refused off the native size without render
// textures of any size.
TEST_F(ScreenManagerIPhoneTest, PendingResolutionRequestsAreAppliedAtUpdateAsTheDeviceApplies)
{
    ApplyOrientation(3);
    // In landscape the larger value becomes the width, so 200 by 300 is applied as 300 by 200.
    // Until then the width stays 480.
    Screen().QueueResolutionRequest(200, 300, false, 60);
    ASSERT_TRUE(Screen().HasPendingResolution());
    EXPECT_EQ(480, Screen().GetWidth());
    Screen().ApplyPendingRequests();
    EXPECT_EQ(300, Screen().GetWidth());
    EXPECT_EQ(200, Screen().GetHeight());
    EXPECT_FALSE(Screen().HasPendingResolution());

    DeviceProfile profile;
    profile.npotRenderTextures = false;
    SetDeviceProfile(profile);
    Screen().QueueResolutionRequest(100, 150, false, 60);
    ASSERT_TRUE(Screen().HasPendingResolution());
    testing::internal::CaptureStdout();
    // The refused request is dropped too, and the size stays at the 300 by 200 applied before, not
    // at the native one.
    Screen().ApplyPendingRequests();
    EXPECT_EQ("NPOT RTs are not supported: ignoring SetResolution\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(300, Screen().GetWidth());
    EXPECT_FALSE(Screen().HasPendingResolution());
    // The native size, asked for in either order, is always allowed.
    Screen().QueueResolutionRequest(320, 480, false, 60);
    ASSERT_TRUE(Screen().HasPendingResolution());
    Screen().ApplyPendingRequests();
    EXPECT_EQ(480, Screen().GetWidth());
    EXPECT_EQ(320, Screen().GetHeight());
}
} // namespace
