/*
 * Checks how banner sizes map to identifier strings, where a banner ends up after a rotation, and
 * what the ad delegates do with errors and with the player's pause. The ad profile decides which
 * identifiers and classes exist, so a case that depends on it sets it before asking. Profile,
 * device, screen manager and orientation are process-wide and are reset once the cases using them
 * are done. A rotation runs through the observer in two halves with the orientation change between
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/Periphery/iPhoneAds.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "tests/PlatformDependent/Linux/Periphery/PauseRecorder.h"

namespace
{
// Turns a missing identifier into text, since a std::string must not be built from null; the table
// can then spell absence as (null).
std::string Text(const char* identifier)
{
    return identifier != nullptr ? identifier : "(null)";
}

TEST(AdBannerIdentifiers, FollowWhichConstantsTheSystemHas)
{
    // The portrait and landscape constants win when both sets exist, the fixed-size ones come
    // next, and with neither the lookup gives null.
    const struct
    {
        bool portrait;
        bool fixed;
        const char* type1;
        const char* type2;
    } cases[] = {
        {true, true, "ADBannerContentSizeIdentifierPortrait", "ADBannerContentSizeIdentifierLandscape"},
        {false, true, "ADBannerContentSizeIdentifier320x50", "ADBannerContentSizeIdentifier480x32"},
        {false, false, "(null)", "(null)"},
    };
    for (const auto& c : cases)
    {
        AdServiceProfile profile;
        profile.hasPortraitIdentifier = c.portrait;
        profile.has320x50Identifier = c.fixed;
        SetAdServiceProfile(profile);
        SCOPED_TRACE(c.type1);
        EXPECT_EQ(c.type1, Text(GetBannerContentSizeIdentifier(1)));
        EXPECT_EQ(c.type2, Text(GetBannerContentSizeIdentifier(2)));
        EXPECT_EQ(nullptr, GetBannerContentSizeIdentifier(0));
        EXPECT_EQ(nullptr, GetBannerContentSizeIdentifier(3));
        // Without any constants the identifier for type 2 is null, and null maps back to type 0.
        const int expectedLandscape = c.fixed ? 2 : 0;
        EXPECT_EQ(expectedLandscape, GetBannerContentSizeType(GetBannerContentSizeIdentifier(2)));
        // Compared as text, not by pointer.
        const std::string copy = c.type1;
        EXPECT_EQ(c.fixed ? 1 : 0, GetBannerContentSizeType(copy.c_str()));
        EXPECT_EQ(0, GetBannerContentSizeType("ADBannerContentSizeIdentifierOther"));

        ADBannerView view;
        iPhoneADBannerView banner;
        EXPECT_EQ(0, GetBannerViewType(banner));
        SetBannerViewType(banner, 2); // no banner view: nothing
        banner.bannerView = &view;
        SetBannerViewType(banner, 2);
        EXPECT_EQ(expectedLandscape, GetBannerViewType(banner));
    }
    ResetAdServiceProfile();
}

class AdBannerRotationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetAdServiceProfile();
        DeviceProfile device;
        device.scale = 2.0f;
        SetDeviceProfile(device);
        ASSERT_TRUE(InitScreenManager());
        // At scale 2 this is 320 x 480 in points, and 480 x 320 once turned; the expected
        // positions are in points.
        GetScreenManagerIPhone()->SetNativeSize(640, 960);
        ApplyOrientation(1);
        m_Banner.bannerView = &m_View;
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetOrientationState();
        ResetDeviceProfile();
        ResetAdServiceProfile();
    }
    void Rotate(ADBannerViewObserver& observer, int orientation)
    {
        // The first half hides the banner and notes whether it was shown; the second places it for
        // the orientation then in force, so the order matters.
        observer.orientationWillChange();
        ApplyOrientation(orientation);
        observer.orientationDidChange();
    }

    ADBannerView m_View;
    iPhoneADBannerView m_Banner;
};

TEST_F(AdBannerRotationTest, LayoutPlacesTheBannerForTheNewOrientation)
{
    // Layout 2 rests the banner on the bottom edge: 480 - 50 = 430 upright, 320 - 32 = 288 turned.
    // With autoSize off type 1 stays, giving 320 - 50 = 270, and without the banner class the
    // height counts as 0, giving 320. Layout 1 puts y at 20, and layout 0 leaves the position but
    // still changes the type.
    const struct
    {
        int layout;
        bool autoSize;
        bool bannerClass;
        int orientation;
        float y;
        int type;
    } cases[] = {
        // 640 pixels high at scale 2 in landscape: 320 points less the 32-point landscape banner.
        {2, true, true, 3, 288.0f, 2},          {2, true, true, 4, 288.0f, 2},  {2, true, true, 1, 430.0f, 1},
        {2, false, true, 3, 320.0f - 50.0f, 1}, {2, true, false, 3, 320.0f, 2}, {1, true, true, 3, 20.0f, 2},
        {1, true, true, 1, 20.0f, 1},           {0, true, true, 3, 7.0f, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " orientation " << c.orientation);
        AdServiceProfile profile;
        profile.hasBannerViewClass = c.bannerClass;
        SetAdServiceProfile(profile);
        // The previous row may have left a landscape orientation, so each row begins upright with
        // a new view. No layout here produces the position 5,7, which shows when it was left
        // alone.
        ApplyOrientation(1);
        m_View = ADBannerView();
        m_View.x = 5.0f;
        m_View.y = 7.0f;
        m_Banner.layout = c.layout;
        m_Banner.autoSize = c.autoSize;
        SetBannerViewType(m_Banner, 1);
        ADBannerViewObserver observer(&m_Banner);
        Rotate(observer, c.orientation);
        EXPECT_EQ(c.type, GetBannerViewType(m_Banner));
        EXPECT_FLOAT_EQ(c.y, m_View.y);
        EXPECT_FLOAT_EQ(c.layout != 0 ? 0.0f : 5.0f, m_View.x);
        EXPECT_FALSE(m_View.hidden);
    }
}

TEST_F(AdBannerRotationTest, OnlyABannerShownBeforeTheTurnIsShownAfterIt)
{
    m_Banner.layout = 2;
    ADBannerViewObserver observer(&m_Banner);
    EXPECT_TRUE(observer.IsVisible());
    observer.orientationWillChange();
    EXPECT_TRUE(m_View.hidden);
    ApplyOrientation(3);
    observer.orientationDidChange();
    EXPECT_FALSE(m_View.hidden);

    // Hidden by the test this time, not by the observer, so the second half must leave it hidden.
    m_View.hidden = true;
    Rotate(observer, 1);
    EXPECT_TRUE(m_View.hidden);
    EXPECT_FALSE(observer.IsVisible());

    // Without a banner view the observer has nothing to move or show.
    iPhoneADBannerView empty;
    empty.layout = 2;
    ADBannerViewObserver emptyObserver(&empty);
    EXPECT_FALSE(emptyObserver.IsVisible());
    Rotate(emptyObserver, 3);
    EXPECT_EQ(0, GetBannerViewType(empty));
}

TEST(AdDelegates, KeepTheLastErrorUntilTheNextLoad)
{
    iPhoneADBannerViewDelegate banner;
    iPhoneADInterstitialAdDelegate interstitial;
    ADBannerView view;
    EXPECT_EQ(nullptr, banner.error());

    // Two failures in a row: the later one replaces the earlier, and a null text field reads back
    // as an empty string.
    banner.bannerViewDidFailToReceiveAdWithError(view, AdPlatformError{3, "No ad", "Inventory empty"});
    banner.bannerViewDidFailToReceiveAdWithError(view, AdPlatformError{5, "Throttled", nullptr});
    ASSERT_NE(nullptr, banner.error());
    EXPECT_EQ(5, banner.error()->code);
    EXPECT_EQ("Throttled", banner.error()->description);
    EXPECT_EQ("", banner.error()->reason);
    EXPECT_FALSE(view.hasSuperview);
    // A load both clears the error and puts the view into its superview; the failures before it
    // left the view out.
    banner.bannerViewDidLoadAd(view);
    EXPECT_EQ(nullptr, banner.error());
    EXPECT_TRUE(view.hasSuperview);

    interstitial.interstitialAdDidFailWithError(AdPlatformError{7, nullptr, "Offline"});
    ASSERT_NE(nullptr, interstitial.error());
    EXPECT_EQ(7, interstitial.error()->code);
    EXPECT_EQ("", interstitial.error()->description);
    EXPECT_EQ("Offline", interstitial.error()->reason);
    interstitial.interstitialAdDidLoad();
    EXPECT_EQ(nullptr, interstitial.error());
}

TEST(AdDelegates, BannerPausesForActionsInsideTheApplicationAndAlwaysResumes)
{
    PauseRecorder pauses;
    iPhoneADBannerViewDelegate banner;
    ADBannerView view;
    // The second argument says whether the action leaves the application. Staying in it pauses;
    // leaving does not, yet finishing resumes both times, hence true, false, false.
    EXPECT_TRUE(banner.bannerViewActionShouldBegin(view, false));
    banner.bannerViewActionDidFinish(view);
    EXPECT_TRUE(banner.bannerViewActionShouldBegin(view, true));
    banner.bannerViewActionDidFinish(view);
    EXPECT_EQ((std::vector<bool>{true, false, false}), pauses.calls());
}

TEST(AdDelegates, InterstitialNeverPausesAndItsUnloadResumesNothingItDidNotPause)
{
    PauseRecorder pauses;
    iPhoneADInterstitialAdDelegate interstitial;
    // Paused by someone else (the application went inactive): the unload leaves it paused.
    interstitial.interstitialAdDidUnload();
    EXPECT_TRUE(pauses.calls().empty());
    // The action answers yes, staying in the application or leaving it, and pauses nothing.
    EXPECT_TRUE(interstitial.interstitialAdActionShouldBegin(true));
    EXPECT_TRUE(interstitial.interstitialAdActionShouldBegin(false));
    // Neither the finish nor the second unload records a call, since this delegate holds no pause
    // of its own to release.
    interstitial.interstitialAdActionDidFinish();
    interstitial.interstitialAdDidUnload();
    EXPECT_TRUE(pauses.calls().empty());
    EXPECT_FALSE(interstitial.HasPausedPlayer());
}
} // namespace
