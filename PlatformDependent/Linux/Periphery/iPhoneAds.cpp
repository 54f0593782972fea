/*
 * Models ad banners and interstitials: which content sizes exist, where a banner sits after a
 * rotation, and when an ad pauses the player. The shared profile decides the pair of size
 * identifiers, and a banner's type, size and position follow from that pair. The observer works in
 * two steps, hiding the banner before a rotation and then sizing, placing and showing it again.
 * The delegates record load errors and pass pauses to the player's hook.
 */
#include "PlatformDependent/Linux/Periphery/iPhoneAds.h"

#include <cstring>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

namespace
{
AdServiceProfile gProfile;

// The framework's constants; their texts are their names.
const char kPortraitIdentifier[] = "ADBannerContentSizeIdentifierPortrait";
const char kLandscapeIdentifier[] = "ADBannerContentSizeIdentifierLandscape";
const char k320x50Identifier[] = "ADBannerContentSizeIdentifier320x50";
const char k480x32Identifier[] = "ADBannerContentSizeIdentifier480x32";

struct IdentifierPair
{
    const char* portrait = nullptr;
    const char* landscape = nullptr;
};
// Cache of the resolved pair; a null portrait entry means nothing has been resolved yet.
IdentifierPair gIdentifiers;

const IdentifierPair& Identifiers()
{
    // An empty pair is filled again on every use, as a later system may have the constants.
    if (gIdentifiers.portrait == nullptr)
    {
        // When the profile offers both pairs, this one wins and the 320x50 pair is not used.
        if (gProfile.hasPortraitIdentifier)
            gIdentifiers = {kPortraitIdentifier, kLandscapeIdentifier};
        else if (gProfile.has320x50Identifier)
            gIdentifiers = {k320x50Identifier, k480x32Identifier};
    }
    return gIdentifiers;
}

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

int CurrentScreenOrientation()
{
    const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    // Without a screen manager the answer is 1, which IsLandscape treats as not landscape.
    return screen != nullptr ? screen->GetRequestedOrientation() : 1;
}

// The status bar's frame in screen coordinates: along the top edge in portrait, along a side in landscape.
void GetStatusBarFrame(int orientation, float& width, float& height)
{
    const DeviceProfile& device = GetDeviceProfile();
    // With a thickness of 20 on a 320 x 480 point screen, portrait gives 320 x 20 and landscape
    // gives 20 x 480. The thickness is thus the height in one case and the width in the other.
    if (IsLandscape(orientation))
    {
        width = gProfile.statusBarThickness;
        height = device.screenHeightPoints;
    }
    else
    {
        width = device.screenWidthPoints;
        height = gProfile.statusBarThickness;
    }
}

bool IsBannerShown(const iPhoneADBannerView* view)
{
    return view != nullptr && view->bannerView != nullptr && !view->bannerView->hidden;
}
} // namespace

const AdServiceProfile& GetAdServiceProfile()
{
    return gProfile;
}

void SetAdServiceProfile(const AdServiceProfile& profile)
{
    gProfile = profile;
    // The cached pair came from the old profile and would otherwise stay in use, because
    // Identifiers fills only an empty pair.
    gIdentifiers = IdentifierPair();
}

void ResetAdServiceProfile()
{
    SetAdServiceProfile(AdServiceProfile());
}

// Returns null for types other than 1 and 2, and also for those two when the profile offers
// neither pair.
const char* GetBannerContentSizeIdentifier(int type)
{
    const IdentifierPair& pair = Identifiers();
    if (type == 1)
        return pair.portrait;
    if (type == 2)
        return pair.landscape;
    return nullptr;
}

// Compares the text, not the pointers, and only against the active pair. While the portrait and
// landscape names are active, the 320x50 name gives 0, the value for an unknown type.
int GetBannerContentSizeType(const char* identifier)
{
    const IdentifierPair& pair = Identifiers();
    if (identifier == nullptr || pair.portrait == nullptr)
        return 0;
    if (std::strcmp(identifier, pair.portrait) == 0)
        return 1;
    if (pair.landscape != nullptr && std::strcmp(identifier, pair.landscape) == 0)
        return 2;
    return 0;
}

int GetBannerViewType(const iPhoneADBannerView& banner)
{
    if (banner.bannerView == nullptr)
        return 0;
    return GetBannerContentSizeType(banner.bannerView->currentContentSizeIdentifier);
}

void SetBannerViewType(iPhoneADBannerView& banner, int type)
{
    if (banner.bannerView == nullptr)
        return;
    // An unknown type sets a null identifier here, and GetBannerSize then makes the view 0 x 0.
    banner.bannerView->currentContentSizeIdentifier = GetBannerContentSizeIdentifier(type);
    // The view takes the size of its new content.
    GetBannerSize(type, banner.bannerView->width, banner.bannerView->height);
}

void GetBannerSize(int type, float& width, float& height)
{
    // Written before the early return, so callers can pass uninitialized variables.
    width = 0.0f;
    height = 0.0f;
    if (!gProfile.hasBannerViewClass)
        return;
    // The trip from type to identifier and back yields 0 unless the system really has that
    // identifier. Type 3 maps to null and then to 0, which leaves the size at 0 x 0; so does type
    // 1 when the profile has no pair.
    const int known = GetBannerContentSizeType(GetBannerContentSizeIdentifier(type));
    if (known == 1)
    {
        width = gProfile.portraitWidth;
        height = gProfile.portraitHeight;
    }
    else if (known == 2)
    {
        width = gProfile.landscapeWidth;
        height = gProfile.landscapeHeight;
    }
}

void SetBannerViewOrigin(iPhoneADBannerView& banner, float x, float y)
{
    if (banner.bannerView == nullptr)
        return;
    banner.bannerView->x = x;
    banner.bannerView->y = y;
}

ADBannerViewObserver::ADBannerViewObserver(iPhoneADBannerView* view)
    : m_View(view), m_Visible(IsBannerShown(view))
{
}

// Remembers whether the banner was showing before hiding it. Visibility is read from the banner
// itself, so each call needs its orientationDidChange before the next one.
void ADBannerViewObserver::orientationWillChange()
{
    m_Visible = IsBannerShown(m_View);
    if (m_View != nullptr && m_View->bannerView != nullptr)
        m_View->bannerView->hidden = true;
}

void ADBannerViewObserver::orientationDidChange()
{
    if (m_View == nullptr)
        return;
    iPhoneADBannerView& banner = *m_View;
    const int orientation = CurrentScreenOrientation();
    // The size must be settled before the placement below, as the bottom layout subtracts the
    // height of the banner's current type. Without autoSize the type set earlier stays.
    if (banner.autoSize)
        SetBannerViewType(banner, IsLandscape(orientation) ? 2 : 1);

    // Layout 0 leaves the origin alone, 2 puts the banner at the bottom edge, and other values put
    // it just below the status bar.
    if (banner.layout != 0)
    {
        float y = 0.0f;
        if (banner.layout == 2)
        {
            const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
            const int heightPixels = screen != nullptr ? screen->GetHeight() : 0;
            // A scale that is not positive counts as 1, which avoids a division by zero.
            const float scale = GetDeviceProfile().scale > 0.0f ? GetDeviceProfile().scale : 1.0f;
            float bannerWidth = 0.0f;
            float bannerHeight = 0.0f;
            GetBannerSize(GetBannerViewType(banner), bannerWidth, bannerHeight);
            // The screen height is in pixels and the banner's in points. A height of 960 at scale
            // 2 with a 50-point banner gives 480 - 50 = 430; a fraction of a point in the screen
            // height is cut off first.
            y = static_cast<float>(static_cast<int>(heightPixels / scale)) - bannerHeight;
        }
        else
        {
            float barWidth = 0.0f;
            float barHeight = 0.0f;
            GetStatusBarFrame(orientation, barWidth, barHeight);
            // Picks the bar's thin side, which is its width in landscape.
            y = IsLandscape(orientation) ? barWidth : barHeight;
        }
        SetBannerViewOrigin(banner, 0.0f, y);
    }

    // Comes last so the banner reappears only at its final size and place. One that was hidden
    // before the rotation stays hidden.
    if (m_Visible && banner.bannerView != nullptr)
        banner.bannerView->hidden = false;
}

void AdDelegateError::RecordError(const AdPlatformError& error)
{
    // The record is filled completely before it replaces the previous error, and null texts become
    // empty ones.
    std::unique_ptr<iPhoneADError> record(new iPhoneADError());
    record->code = error.code;
    record->description = error.localizedDescription != nullptr ? error.localizedDescription : "";
    record->reason = error.localizedFailureReason != nullptr ? error.localizedFailureReason : "";
    m_Error = std::move(record);
}

void iPhoneADBannerViewDelegate::bannerViewDidLoadAd(ADBannerView& banner)
{
    resetError();
    if (!banner.hasSuperview)
        banner.hasSuperview = true;
}

void iPhoneADBannerViewDelegate::bannerViewDidFailToReceiveAdWithError(ADBannerView&,
                                                                       const AdPlatformError& error)
{
    RecordError(error);
}

// An action that stays inside the application pauses the player until bannerViewActionDidFinish
// resumes it; one that leaves the application is not paused for here. Returning true lets the
// action go ahead in both cases.
bool iPhoneADBannerViewDelegate::bannerViewActionShouldBegin(ADBannerView&, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        PausePlayerForPeriphery(true);
    return true;
}

void iPhoneADBannerViewDelegate::bannerViewActionDidFinish(ADBannerView&)
{
    PausePlayerForPeriphery(false);
}

void iPhoneADInterstitialAdDelegate::interstitialAdDidLoad()
{
    resetError();
}

void iPhoneADInterstitialAdDelegate::interstitialAdDidFailWithError(const AdPlatformError& error)
{
    RecordError(error);
}

// The interstitial's action runs over a player that keeps going: nothing is paused here.
bool iPhoneADInterstitialAdDelegate::interstitialAdActionShouldBegin(bool)
{
    return true;
}

void iPhoneADInterstitialAdDelegate::interstitialAdActionDidFinish()
{
    // The ad stays in front until it unloads.
}

// Resumes only a pause this delegate made, never one that another part of the player holds; the
// interstitial itself makes none today.
void iPhoneADInterstitialAdDelegate::interstitialAdDidUnload()
{
    if (!m_PausedPlayer)
        return;
    // Cleared before resuming, so a second unload does not resume the player again.
    m_PausedPlayer = false;
    PausePlayerForPeriphery(false);
}
