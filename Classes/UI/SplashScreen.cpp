/*
 * Keeps the records of one splash view and one activity indicator, and fills the view with a
 * launch image decoded from the bundle. CreateSplashScreen settles an orientation, which
 * GetLaunchImageName turns into a file name and ReadPNGFile into pixels; the view's frame is set
 * separately. Rotation then takes two paths: a pad loads another image, while a phone keeps its
 * image and only has its frame reset. The indicator points at its parent view without owning it,
 * so that view must outlive any layout of the indicator.
 */
#include "Classes/UI/SplashScreen.h"

#include <png.h>

#include <memory>

#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::unique_ptr<SplashScreenView> s_SplashView;
bool s_SplashController = false;
int s_SplashOrientation = 0;
std::unique_ptr<ActivityIndicatorView> s_Indicator;

// Bit n - 1 stands for orientation n: 1 and 2 are the portrait values, 3 and 4 the landscape ones.
const int kPortraitBits = 1 | 2;
const int kLandscapeBits = 4 | 8;

// Any idiom other than phone counts as a pad.
bool IsPad()
{
    return GetDeviceProfile().idiom != kDeviceIdiomPhone;
}

// Reads an 8-bit RGBA copy of a PNG file; false (nothing kept) when it is missing or does not decode.
bool ReadPNGFile(const std::string& path, SplashScreenView& view)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    // Set after the header is read, because that step fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which works out the buffer from it.
    image.format = PNG_FORMAT_RGBA;
    // A launch image larger than any screen is not one: refuse it rather than allocate for it.
    const png_uint_32 kMaxSide = 8192;
    // At the limit the buffer is 8192 x 8192 x 4 = 268435456 bytes. Leaving before
    // png_image_finish_read means the reader's state must be freed by hand.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&image);
        return false;
    }
    // The view is touched only after a full decode, so a failed read leaves it as it was.
    view.imageWidth = static_cast<int>(image.width);
    view.imageHeight = static_cast<int>(image.height);
    view.imagePixels.swap(pixels);
    return true;
}

void UnloadImage(SplashScreenView& view)
{
    view.imagePixels.clear();
    // clear alone keeps the capacity; this asks for the pixel memory back.
    view.imagePixels.shrink_to_fit();
    view.imageWidth = 0;
    view.imageHeight = 0;
    view.imagePath.clear();
}

void SetViewFrame(SplashScreenView& view, int orientation)
{
    view.rotation = TransformForOrientation(orientation);
    BoundsForOrientation(orientation, view.boundsX, view.boundsY, view.boundsWidth, view.boundsHeight);
}
} // namespace

std::string GetLaunchImageName(int orientation)
{
    const DeviceProfile& profile = GetDeviceProfile();
    const char* orientationPart = "";
    if (IsPad())
    {
        const int supported = profile.supportedOrientationMask;
        const bool portraitSupported = (supported & kPortraitBits) != 0;
        const bool landscapeUnsupported = (supported & kLandscapeBits) == 0;
        // Supported orientations outrank the requested one. With mask 15, orientation 3 gives
        // landscape; with mask 3 it still gives portrait; with mask 12 even orientation 1 gives
        // landscape.
        const bool portrait = portraitSupported && ((orientation != 3 && orientation != 4) || landscapeUnsupported);
        orientationPart = portrait ? "-Portrait" : "-Landscape";
    }
    else if (profile.screenHeightPoints == 568.0f)
    {
        // The height part applies to phones only and ignores orientation: at scale 2 the name is
        // "Default-568h@2x".
        orientationPart = "-568h";
    }
    const char* scalePart = profile.scale > 1.0f ? "@2x" : "";
    return std::string("Default") + orientationPart + scalePart;
}

int InitialSplashOrientation(int controllerOrientation)
{
    const int fromPlist = GetDeviceProfile().initialOrientation;
    if (fromPlist >= 1 && fromPlist <= 4)
        return fromPlist;
    if (controllerOrientation >= 1 && controllerOrientation <= 4)
        return controllerOrientation;
    return 1;
}

void UpdateSplashOrientation(SplashScreenView& view, int orientation)
{
    const std::string path = AppendPathName(GetBundlePath(), GetLaunchImageName(orientation) + ".png");
    // Unloaded first, so a failed load cannot leave the previous orientation's image and path in
    // the view.
    UnloadImage(view);
    // A missing image leaves the view empty; start-up goes on. One that is there and does not decode is
    // reported, as nothing else would tell why the splash stays blank.
    if (ReadPNGFile(path, view))
        view.imagePath = path;
    else if (IsFileCreated(path))
        ErrorString(FormatString("The launch image %s could not be read", path.c_str()));
    // Recorded even when no image was loaded.
    view.splashImageOrient = orientation;
}

void CreateSplashScreen()
{
    if (s_SplashView)
        return;
    s_SplashView.reset(new SplashScreenView());
    s_SplashController = true;
    s_SplashOrientation = InitialSplashOrientation(GetControllerInterfaceOrientation());
    UpdateSplashOrientation(*s_SplashView, s_SplashOrientation);
    // A pad turns the view itself; a phone's splash stays upright.
    SetViewFrame(*s_SplashView, IsPad() ? s_SplashOrientation : 1);
}

void DestroySplashScreen()
{
    if (s_SplashView)
    {
        UnloadImage(*s_SplashView);
        s_SplashView.reset();
    }
    // s_SplashOrientation is left alone, so GetSplashOrientation still answers the last value
    // after the splash has gone.
    s_SplashController = false;
}

SplashScreenView* GetSplashScreen()
{
    return s_SplashView.get();
}

int GetSplashOrientation()
{
    return s_SplashOrientation;
}

void SplashControllerWillRotate(int interfaceOrientation)
{
    if (!s_SplashController)
        return;
    // Kept for phones too, though only a pad reloads its image.
    s_SplashOrientation = ConvertInterfaceOrientation(interfaceOrientation, nullptr);
    if (IsPad() && s_SplashView)
        UpdateSplashOrientation(*s_SplashView, s_SplashOrientation);
}

void SplashControllerDidRotate()
{
    if (!s_SplashView || IsPad())
        return;
    SetViewFrame(*s_SplashView, 1);
}

void ShowActivityIndicator(const SplashScreenView* parent)
{
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    // Without player settings the style becomes -1, which shows no indicator.
    ShowActivityIndicatorWithStyle(parent, settings != nullptr ? settings->GetIOSShowActivityIndicatorOnLoading() : -1);
}

void ShowActivityIndicatorWithStyle(const SplashScreenView* parent, int style)
{
    // An indicator already showing keeps its style and parent; hide it first to change them.
    if (s_Indicator)
        return;
    if (style < 0)
        return;
    s_Indicator.reset(new ActivityIndicatorView());
    s_Indicator->style = style;
    s_Indicator->parent = parent;
    s_Indicator->animating = true;
    // Must follow the parent assignment, as the layout reads the parent's bounds.
    LayoutActivityIndicator();
}

void HideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->animating = false;
    s_Indicator.reset();
}

ActivityIndicatorView* GetActivityIndicator()
{
    return s_Indicator.get();
}

void LayoutActivityIndicator()
{
    if (!s_Indicator || s_Indicator->parent == nullptr)
        return;
    // Half the parent's size, without its origin: bounds of 320 by 480 give 160, 240. Without a
    // parent the centre stays as it was.
    s_Indicator->centerX = s_Indicator->parent->boundsWidth / 2.0f;
    s_Indicator->centerY = s_Indicator->parent->boundsHeight / 2.0f;
}
