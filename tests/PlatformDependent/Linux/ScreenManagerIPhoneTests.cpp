#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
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
    void SetUp() override
    {
        ASSERT_TRUE(InitScreenManager(1, 1));
        GetScreenManagerIPhone()->SetNativeSize(320, 480);
        ApplyOrientation(1);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetOrientationState();
        SetStatusBarOrientation(1);
        GetGameViewRecord() = ViewRecord();
        ResetDeviceProfile();
        SetIdleTimerEnabled(true);
    }
    static ScreenManagerIPhone& Screen() { return *GetScreenManagerIPhone(); }
};

TEST_F(ScreenManagerIPhoneTest, ARequestedLandscapeTurnsTheViewTheStatusBarAndTheScreen)
{
    Screen().RequestOrientation(3);
    CheckOrientation();
    EXPECT_EQ(3, GetCurrentOrientation());
    EXPECT_EQ(3, Screen().GetScreenOrientation());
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
        int bit = 0;
        EXPECT_EQ(c.converted, ConvertInterfaceOrientation(c.orientation, &bit)) << c.orientation;
        EXPECT_EQ(c.bit, bit) << c.orientation;
        EXPECT_EQ(c.converted, ToStatusBarOrientation(c.orientation)) << c.orientation;
    }
}

TEST_F(ScreenManagerIPhoneTest, SupportedInterfaceOrientations)
{
    const struct
    {
        int requested;
        int enabled;
        int mask;
    } cases[] = {{5, 4 | 8, 24}, {5, 15, 30}, {5, 1, 2}, {4, 15, 16}, {3, 15, 8}, {2, 15, 4}, {1, 15, 2}, {0, 15, 2}};
    for (const auto& c : cases)
    {
        Screen().SetOrientationEnabled(15, false);
        Screen().SetOrientationEnabled(c.enabled, true);
        Screen().RequestOrientation(c.requested);
        EXPECT_EQ(c.mask, Screen().GetSupportedInterfaceOrientations()) << c.requested << " " << c.enabled;
    }
}

TEST_F(ScreenManagerIPhoneTest, DensityFollowsTheDeviceAndSleepTimeoutIsFifteenOrNever)
{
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
    for (bool npot : {true, false})
    {
        DeviceProfile profile;
        profile.npotRenderTextures = npot;
        SetDeviceProfile(profile);
        testing::internal::CaptureStdout();
        Screen().SetScreenOrientation(3);
        EXPECT_EQ(480, Screen().GetWidth()) << npot;
        Screen().SetScreenOrientation(1);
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
    EXPECT_FALSE(Screen().ApplyResolution(200, 300, true, 60));
    EXPECT_EQ("NPOT RTs are not supported: ignoring SetResolution\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(320, Screen().GetWidth());

    profile.npotRenderTextures = true;
    SetDeviceProfile(profile);
    struct Window
    {
        int width = 0, height = 0;
    } window;
    Screen().SetWindowRectCallback(
        [](int w, int h, void* data) {
            static_cast<Window*>(data)->width = w;
            static_cast<Window*>(data)->height = h;
        },
        &window);
    // In portrait the larger value is the height.
    EXPECT_TRUE(Screen().ApplyResolution(300, 200, true, 60));
    EXPECT_EQ(200, Screen().GetWidth());
    EXPECT_EQ(300, Screen().GetHeight());
    EXPECT_EQ(200, window.width);
    EXPECT_EQ(300, window.height);
}

TEST_F(ScreenManagerIPhoneTest, OrientationsAboveFiveAreIgnoredAndPendingOnesWin)
{
    Screen().SetScreenOrientation(6);
    EXPECT_EQ(1, Screen().GetScreenOrientation());
    Screen().RequestOrientation(3);
    SetPendingOrientation(4);
    CheckOrientation();
    EXPECT_EQ(4, GetCurrentOrientation());
    EXPECT_FLOAT_EQ(-1.5707964f, GetGameViewRecord().rotation);
    // The pending one is used once; then the request applies again.
    CheckOrientation();
    EXPECT_EQ(3, GetCurrentOrientation());
}
} // namespace
