/*
 * Checks how the splash code picks a launch image name from the device profile and orientation,
 * loads that PNG from the bundle folder, follows the controller's turns and shows an activity
 * indicator over the view. The device profile, bundle path, orientation, splash view and indicator
 * are all reached through free functions, so they are shared between tests and the fixture resets
 * them after each one. A test sets its profile and writes its images first, and only then calls
 * CreateSplashScreen, which works from what it finds at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/UI/SplashScreen.h"
#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// The width stays at 320 points, so height and scale alone tell one phone from another.
DeviceProfile Phone(float heightPoints, float scale)
{
    DeviceProfile profile;
    profile.idiom = kDeviceIdiomPhone;
    profile.screenWidthPoints = 320.0f;
    profile.screenHeightPoints = heightPoints;
    profile.scale = scale;
    return profile;
}

// The screen is given in portrait, 768 by 1024 points, whichever orientations the mask allows.
DeviceProfile Pad(int supportedMask, float scale)
{
    DeviceProfile profile;
    profile.idiom = kDeviceIdiomPad;
    profile.screenWidthPoints = 768.0f;
    profile.screenHeightPoints = 1024.0f;
    profile.scale = scale;
    profile.supportedOrientationMask = supportedMask;
    return profile;
}

class SplashScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tests run side by side, so each gets a bundle folder of its own.
        m_Bundle = m_Folder.Path();
        // With an empty path the images would be written to the root of the file system, as
        // "/Default.png".
        ASSERT_FALSE(m_Bundle.empty());
        SetBundlePathOverride(m_Bundle);
    }
    void TearDown() override
    {
        // The indicator goes before the splash view that serves as its parent. Both calls also run
        // when a test has already removed them or never made them, so they must accept having
        // nothing to do.
        HideActivityIndicator();
        DestroySplashScreen();
        SetBundlePathOverride("");
        ResetDeviceProfile();
        ResetOrientationState();
    }

    // A launch image of the given size, its top-left pixel red and the rest blue.
    void WriteLaunchImage(const char* name, int width, int height)
    {
        Image image(kTexFormatRGBA32, width, height);
        const uint8_t blue[4] = {0, 0, 255, 255};
        const uint8_t red[4] = {255, 0, 0, 255};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetPixelRGBA(x, y, blue);
        // Rows are bottom-up: the last row is the picture's top.
        image.SetPixelRGBA(0, height - 1, red);
        // A failed assertion here returns from this helper only. The calling test is marked as
        // failed but carries on.
        ASSERT_TRUE(SaveImageToPNGFile(image, m_Bundle + "/" + name + ".png"));
    }

    TempFolder m_Folder;
    std::string m_Bundle;
};

TEST_F(SplashScreenTest, LaunchImageNamesFollowDeviceScreenAndSupportedOrientations)
{
    // Two bits stand for portrait (1 and 2) and two for landscape (4 and 8), so all four together
    // are 15.
    const int kPortraitOnly = 1 | 2;
    const int kLandscapeOnly = 4 | 8;
    const int kAll = 15;
    // Phones go by height and scale alone: 568 points adds "-568h", scale 2 adds "@2x", and
    // turning changes nothing. Pads add the side the orientation asks for if the mask allows it.
    // For example, a landscape-only pad at scale 2 in orientation 2 asks for portrait, is refused
    // it, and gets "Default-Landscape" and then "@2x".
    const struct
    {
        DeviceProfile profile;
        int orientation;
        const char* name;
    } cases[] = {
        {Phone(568.0f, 2.0f), 1, "Default-568h@2x"},
        {Phone(568.0f, 2.0f), 3, "Default-568h@2x"},
        {Phone(480.0f, 2.0f), 1, "Default@2x"},
        {Phone(480.0f, 1.0f), 4, "Default"},
        {Pad(kLandscapeOnly, 1.0f), 1, "Default-Landscape"},
        {Pad(kLandscapeOnly, 2.0f), 2, "Default-Landscape@2x"},
        {Pad(kAll, 1.0f), 1, "Default-Portrait"},
        {Pad(kAll, 1.0f), 3, "Default-Landscape"},
        {Pad(kAll, 2.0f), 4, "Default-Landscape@2x"},
        // Landscape unsupported: portrait whatever the orientation.
        {Pad(kPortraitOnly, 1.0f), 3, "Default-Portrait"},
        // Neither supported: the landscape image.
        {Pad(0, 1.0f), 1, "Default-Landscape"},
    };
    for (const auto& item : cases)
    {
        SetDeviceProfile(item.profile);
        EXPECT_EQ(GetLaunchImageName(item.orientation), item.name)
            << "idiom " << item.profile.idiom << " height " << item.profile.screenHeightPoints << " orientation "
            << item.orientation;
    }
}

TEST_F(SplashScreenTest, InitialOrientationComesFromThePlistThenTheController)
{
    DeviceProfile profile = Phone(480.0f, 1.0f);
    profile.initialOrientation = 4;
    SetDeviceProfile(profile);
    // The profile's own orientation wins over the one passed in, so 4 beats 2.
    EXPECT_EQ(InitialSplashOrientation(2), 4);
    // Zero means the profile names no orientation, and the argument decides.
    profile.initialOrientation = 0;
    SetDeviceProfile(profile);
    EXPECT_EQ(InitialSplashOrientation(2), 2);
    // Neither 0 nor 9 is an orientation, so with nothing in the profile to use either, both end at
    // portrait, 1.
    EXPECT_EQ(InitialSplashOrientation(0), 1);
    EXPECT_EQ(InitialSplashOrientation(9), 1);
}

TEST_F(SplashScreenTest, CreateLoadsTheLaunchImageAndDestroyForgetsIt)
{
    SetDeviceProfile(Phone(480.0f, 1.0f));
    // The image is far smaller than the screen, so the checks can tell the picture's size, 4 by 6,
    // from the view's bounds, 320 by 480.
    WriteLaunchImage("Default", 4, 6);
    CreateSplashScreen();
    SplashScreenView* view = GetSplashScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetSplashOrientation(), 1);
    EXPECT_EQ(view->splashImageOrient, 1);
    EXPECT_EQ(view->imagePath, m_Bundle + "/Default.png");
    ASSERT_TRUE(view->hasImage());
    EXPECT_EQ(view->imageWidth, 4);
    EXPECT_EQ(view->imageHeight, 6);
    // Top row first: the picture's top-left pixel is red.
    EXPECT_EQ(view->imagePixels[0], 255);
    // Pixels take four bytes each in RGBA order. Byte 2 is the blue of the first pixel, and byte 4
    // + 2 = 6 is the blue of its right-hand neighbour.
    EXPECT_EQ(view->imagePixels[2], 0);
    EXPECT_EQ(view->imagePixels[4 + 2], 255);
    EXPECT_EQ(view->boundsWidth, 320.0f);
    EXPECT_EQ(view->boundsHeight, 480.0f);
    DestroySplashScreen();
    EXPECT_EQ(GetSplashScreen(), nullptr);
    // Destroying again with no view left must do no harm.
    DestroySplashScreen();
}

TEST_F(SplashScreenTest, MissingOrDamagedImagesLeaveTheViewEmpty)
{
    SetDeviceProfile(Phone(480.0f, 1.0f));
    {
        // Missing: quietly empty.
        LogCapture capture;
        CreateSplashScreen();
        ASSERT_NE(GetSplashScreen(), nullptr);
        EXPECT_FALSE(GetSplashScreen()->hasImage());
        EXPECT_TRUE(capture.Entries().empty());
        DestroySplashScreen();
    }

    // A truncated file and one that is no PNG at all.
    WriteLaunchImage("Default", 16, 16);
    std::string bytes;
    // The intact bytes are read once, before the loop overwrites the file with each damaged form.
    ASSERT_TRUE(ReadStringFromFile(&bytes, m_Bundle + "/Default.png"));
    // The first half still starts with a valid PNG signature and fails later in decoding, while
    // the text fails at the signature.
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string("not a png at all")})
    {
        ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), m_Bundle + "/Default.png"));
        // A new capture each round keeps the first file's message from satisfying the second
        // file's check.
        LogCapture capture;
        CreateSplashScreen();
        EXPECT_TRUE(capture.HasMessage("The launch image " + m_Bundle + "/Default.png could not be read"));
        ASSERT_NE(GetSplashScreen(), nullptr);
        EXPECT_FALSE(GetSplashScreen()->hasImage());
        // The path is kept only for an image that loaded.
        EXPECT_EQ(GetSplashScreen()->imagePath, "");
        DestroySplashScreen();
    }
}

TEST_F(SplashScreenTest, PadImageFollowsTheControllersTurns)
{
    DeviceProfile profile = Pad(15, 1.0f);
    profile.initialOrientation = 1;
    SetDeviceProfile(profile);
    // Only the landscape image exists, so the portrait start finds nothing. The turn must look the
    // name up again and load the file for the view to gain an image.
    WriteLaunchImage("Default-Landscape", 8, 6);
    CreateSplashScreen();
    ASSERT_NE(GetSplashScreen(), nullptr);
    EXPECT_FALSE(GetSplashScreen()->hasImage());
    SplashControllerWillRotate(3);
    EXPECT_EQ(GetSplashOrientation(), 3);
    EXPECT_EQ(GetSplashScreen()->splashImageOrient, 3);
    EXPECT_TRUE(GetSplashScreen()->hasImage());
    EXPECT_EQ(GetSplashScreen()->imageWidth, 8);
}

TEST_F(SplashScreenTest, ActivityIndicatorCentresInItsParentAndANegativeStyleShowsNone)
{
    SetDeviceProfile(Phone(568.0f, 2.0f));
    CreateSplashScreen();
    ShowActivityIndicatorWithStyle(GetSplashScreen(), -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);

    ShowActivityIndicatorWithStyle(GetSplashScreen(), 2);
    ActivityIndicatorView* indicator = GetActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->animating);
    EXPECT_EQ(indicator->style, 2);
    // The centre is half of 320 by 568 in points; the scale of 2 plays no part.
    EXPECT_EQ(indicator->centerX, 160.0f);
    EXPECT_EQ(indicator->centerY, 284.0f);
    // A second show keeps the first indicator.
    ShowActivityIndicatorWithStyle(GetSplashScreen(), 0);
    EXPECT_EQ(GetActivityIndicator(), indicator);
    EXPECT_EQ(GetActivityIndicator()->style, 2);
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}
} // namespace
