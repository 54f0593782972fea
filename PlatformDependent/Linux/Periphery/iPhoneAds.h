#pragma once
// The ad service's banner and interstitial records: the banner view with its orientation observer that
// re-sizes and re-places it when the screen turns, and the two delegates that keep the last error and pause
// the player while the user is inside an ad. The platform's ad framework is not here: AdServiceProfile says
// which of its constants and classes exist and what sizes it answers, and ADBannerView is the view's record.
// Main thread only.

#include <memory>
#include <string>

struct AdServiceProfile
{
    // Which content size identifiers the system has: the orientation-named pair, else the fixed-size pair.
    bool hasPortraitIdentifier = true;
    bool has320x50Identifier = true;
    // Whether the class "ADBannerView" exists; without it every banner size is zero.
    bool hasBannerViewClass = true;
    // Sizes in points the framework answers for the portrait and the landscape identifier.
    float portraitWidth = 320.0f;
    float portraitHeight = 50.0f;
    float landscapeWidth = 480.0f;
    float landscapeHeight = 32.0f;
    // The status bar's thickness in points; its frame is that high in portrait and that wide in landscape.
    float statusBarThickness = 20.0f;
};

const AdServiceProfile& GetAdServiceProfile();
// Replaces the profile and empties the identifier pair, so it is filled again on next use (tests).
void SetAdServiceProfile(const AdServiceProfile& profile);
void ResetAdServiceProfile();

// The platform's banner view.
struct ADBannerView
{
    // The current content size identifier, or null.
    const char* currentContentSizeIdentifier = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool hidden = false;
    // Set once the view is a subview of the drawing view.
    bool hasSuperview = false;
};

class ADBannerViewObserver;

struct iPhoneADBannerView
{
    ADBannerView* bannerView = nullptr;
    ADBannerViewObserver* observer = nullptr;
    bool autoSize = false;
    // 0 leaves the banner where it is, 1 top (below the status bar), 2 bottom.
    int layout = 0;
};

struct iPhoneADError
{
    int code = 0;
    std::string description;
    std::string reason;
};

// What the framework hands a failure callback: a code and the optional localized texts.
struct AdPlatformError
{
    int code = 0;
    const char* localizedDescription = nullptr;
    const char* localizedFailureReason = nullptr;
};

// Type 1 portrait, 2 landscape; null for other types and while the system has neither pair.
const char* GetBannerContentSizeIdentifier(int type);
// 1 or 2 for the pair's identifiers (compared as text), 0 otherwise.
int GetBannerContentSizeType(const char* identifier);
int GetBannerViewType(const iPhoneADBannerView& banner);
void SetBannerViewType(iPhoneADBannerView& banner, int type);
// Zero size without the banner view class (or for a type without an identifier).
void GetBannerSize(int type, float& width, float& height);
void SetBannerViewOrigin(iPhoneADBannerView& banner, float x, float y);

// Registered by whoever made it for the notifications before and after the screen turns.
class ADBannerViewObserver
{
public:
    // initWithADView:
    explicit ADBannerViewObserver(iPhoneADBannerView* view);
    void orientationWillChange();
    void orientationDidChange();

    bool IsVisible() const { return m_Visible; }

private:
    iPhoneADBannerView* m_View;
    bool m_Visible;
};

// Shared by both delegates: the last failure until the next successful load.
class AdDelegateError
{
public:
    // Null while there is no error; valid until the next failure, reset or the delegate's end.
    const iPhoneADError* error() const { return m_Error.get(); }
    void resetError() { m_Error.reset(); }

protected:
    void RecordError(const AdPlatformError& error);

private:
    std::unique_ptr<iPhoneADError> m_Error;
};

class iPhoneADBannerViewDelegate : public AdDelegateError
{
public:
    // Resets the error; a banner without a superview joins the drawing view.
    void bannerViewDidLoadAd(ADBannerView& banner);
    void bannerViewDidFailToReceiveAdWithError(ADBannerView& banner, const AdPlatformError& error);
    // Pauses the player unless the action leaves the application; always yes.
    bool bannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication);
    // Resumes the player.
    void bannerViewActionDidFinish(ADBannerView& banner);
};

// Full-screen ads. The delegate resumes only a pause it made itself: an unload while the application is
// paused for another reason (inactive, a movie) must not start the player under it.
class iPhoneADInterstitialAdDelegate : public AdDelegateError
{
public:
    void interstitialAdDidLoad();
    void interstitialAdDidFailWithError(const AdPlatformError& error);
    // Pauses the player while the ad is in front unless the action leaves the application; always yes.
    bool interstitialAdActionShouldBegin(bool willLeaveApplication);
    void interstitialAdActionDidFinish();
    // Resumes the player when this delegate paused it.
    void interstitialAdDidUnload();

    bool HasPausedPlayer() const { return m_PausedPlayer; }

private:
    bool m_PausedPlayer = false;
};
