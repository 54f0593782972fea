/*
 * Keeps the screen manager, the game view and the status bar turned alike. Two paths lead to a
 * turn: CheckOrientation calls ApplyOrientation for a pending or fixed requested orientation,
 * while AttemptRotationToDeviceOrientation turns the controller to the device's orientation and
 * posts notifications around the layout. Both record the result in s_CurrentOrientation, which
 * later checks compare against to skip a turn already made. Apart from a reset,
 * s_ControllerOrientation changes only on the second path, so the two can differ.
 */
#include "PlatformDependent/Linux/Orientation.h"

#include "PlatformDependent/Linux/Device/DeviceOrientation.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/NotificationCenter.h"
#include "PlatformDependent/Linux/Device/StatusBar.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/SystemVersion.h"

const char* const kHalvoViewWillRotate = "kHalvoViewWillRotate";
const char* const kHalvoViewDidRotate = "kHalvoViewDidRotate";

namespace
{
// What stands for the view controller where an object is needed.
const char s_ViewController = 0;
int s_CurrentOrientation = 0;
// 0 while nothing is pending.
int s_PendingOrientation = 0;
bool s_OrientationMaskChanged = false;
// 0: the profile's initial orientation.
int s_ControllerOrientation = 0;
OrientationChangeFunction s_BeforeChange = nullptr;
OrientationChangeFunction s_HideKeyboard = nullptr;
OrientationChangeFunction s_ShowKeyboard = nullptr;

void Call(OrientationChangeFunction function)
{
    if (function != nullptr)
        function();
}

// The orientation the shell keeps the screen in (the screen manager's default orientation).
int GetRequestedOrientation()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetDefaultOrientation() : 0;
}

// Turns the screen manager, whose size follows.
void SetScreenOrientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetRequestedOrientation(orientation);
}

bool SystemAtLeast(const char* version)
{
    return CompareVersionsNumerically(GetSystemVersion(), version) >= 0;
}

// Whether the system may turn the controller to the orientation: the profile must list it, and the
// controller must agree by the rule of the running system.
bool SystemMayRotateTo(int orientation)
{
    // The range check also keeps the shifts below valid, since 0 would shift by -1. An orientation
    // the controller already has needs no turn.
    if (orientation < 1 || orientation > 4 || orientation == GetControllerInterfaceOrientation())
        return false;
    if ((GetDeviceProfile().supportedOrientationMask & (1 << (orientation - 1))) == 0)
        return false;
    // Below 6.0 the controller is asked about this very orientation; from 6.0 on it only agrees to
    // rotate at all, and the screen manager's mask picks the orientations.
    if (!SystemAtLeast("6.0"))
        return ControllerShouldAutorotateToInterfaceOrientation(orientation);
    const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    // This mask places its bits one higher than the profile's: orientation 3 is tested with 4 in
    // the profile and with 8 here.
    return ControllerShouldAutorotate() && screen != nullptr &&
           (screen->GetSupportedInterfaceOrientations() & (1 << orientation)) != 0;
}
} // namespace

// For example, 3 gives 3 with bit 4, while 0 and 5 both give 1 with bit 1. A null bit pointer is
// allowed when only the orientation is wanted.
int ConvertInterfaceOrientation(int orientation, int* bit)
{
    int converted = orientation >= 1 && orientation <= 4 ? orientation : 1;
    if (bit != nullptr)
        *bit = 1 << (converted - 1);
    return converted;
}

int ToStatusBarOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

float TransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return 3.1415927f;
    case 3:
        return 1.5707964f;
    case 4:
        return -1.5707964f;
    default:
        return 0.0f;
    }
}

void BoundsForOrientation(int orientation, float& x, float& y, float& width, float& height)
{
    const DeviceProfile& profile = GetDeviceProfile();
    x = 0.0f;
    y = 0.0f;
    width = profile.screenWidthPoints;
    height = profile.screenHeightPoints;
    // The profile's size is the portrait one: 320 x 480 points become 480 x 320 for 3 and 4.
    if (orientation == 3 || orientation == 4)
    {
        const float swapped = width;
        width = height;
        height = swapped;
    }
}

void ApplyViewOrientation(ViewRecord& view, int orientation)
{
    view.rotation = TransformForOrientation(orientation);
    BoundsForOrientation(orientation, view.boundsX, view.boundsY, view.boundsWidth, view.boundsHeight);
}

void SetOrientationChangeFunctions(OrientationChangeFunction beforeChange, OrientationChangeFunction hideKeyboard,
                                   OrientationChangeFunction showKeyboard)
{
    s_BeforeChange = beforeChange;
    s_HideKeyboard = hideKeyboard;
    s_ShowKeyboard = showKeyboard;
}

void ApplyOrientation(int orientation)
{
    Call(s_BeforeChange);
    // The first transaction turns the views; its commit lays the game view out.
    Call(s_HideKeyboard);
    SetScreenOrientation(orientation);
    ApplyViewOrientation(GetGameViewRecord(), orientation);
    SetStatusBarOrientation(ToStatusBarOrientation(orientation));
    LayoutGameView();
    // The second brings the keyboard back in the new orientation.
    Call(s_ShowKeyboard);
    // Set last, so on a turn started by CheckOrientation the functions called above still get the
    // previous orientation from GetCurrentOrientation.
    s_CurrentOrientation = orientation;
}

void CheckOrientation()
{
    const int requested = GetRequestedOrientation();
    if (requested == 5)
    {
        // This may already change s_CurrentOrientation, so the comparison with the pending
        // orientation below sees the turned state.
        if (s_OrientationMaskChanged && SystemAtLeast("5.0"))
            AttemptRotationToDeviceOrientation();
        // Cleared even when the system is too old or refuses the turn, so a change is tried once.
        // Under a fixed request the flag stays raised until the request becomes 5.
        s_OrientationMaskChanged = false;
    }
    if (s_PendingOrientation != 0)
    {
        if (s_PendingOrientation != s_CurrentOrientation)
            ApplyOrientation(s_PendingOrientation);
        // Dropped even when it matched the current orientation. The return leaves a fixed request
        // to the next check: with 1 current and requested and 3 pending, this check turns to 3 and
        // the next one back to 1.
        s_PendingOrientation = 0;
        return;
    }
    if (requested != 5 && requested != 0 && requested != s_CurrentOrientation)
        ApplyOrientation(requested);
}

// A later call replaces an orientation not yet applied, and 0 withdraws it.
void SetPendingOrientation(int orientation)
{
    s_PendingOrientation = orientation;
}

int GetCurrentOrientation()
{
    return s_CurrentOrientation;
}

void NoteOrientationMaskChanged()
{
    s_OrientationMaskChanged = true;
}

bool IsOrientationMaskChanged()
{
    return s_OrientationMaskChanged;
}

// The functions given to SetOrientationChangeFunctions stay set.
void ResetOrientationState()
{
    s_CurrentOrientation = 0;
    s_PendingOrientation = 0;
    s_OrientationMaskChanged = false;
    s_ControllerOrientation = 0;
}

int GetControllerInterfaceOrientation()
{
    // While no turn has been recorded the profile is asked on each call, so a changed profile
    // shows at once.
    return s_ControllerOrientation != 0 ? s_ControllerOrientation : GetDeviceProfile().initialOrientation;
}

void ShowGameView()
{
    SyncOrientationFromController();
}

void SyncOrientationFromController()
{
    const int orientation = ConvertInterfaceOrientation(GetControllerInterfaceOrientation(), nullptr);
    if (orientation == s_CurrentOrientation)
        return;
    s_CurrentOrientation = orientation;
    SetScreenOrientation(orientation);
    // For portrait only the record and the screen manager are updated; the other orientations also
    // need the view, its bounds and the status bar turned.
    if (orientation != 1)
        ApplyOrientation(orientation);
}

bool ControllerShouldAutorotate()
{
    return GetRequestedOrientation() == 5;
}

bool ControllerShouldAutorotateToInterfaceOrientation(int orientation)
{
    int bit = 0;
    const int converted = ConvertInterfaceOrientation(orientation, &bit);
    const int requested = GetRequestedOrientation();
    if (requested == 5)
    {
        const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
        return screen != nullptr && (screen->GetEnabledOrientations() & bit) != 0;
    }
    // Without a screen manager the request is 0, which no converted orientation equals, so the
    // answer is false.
    return converted == requested;
}

const void* GetMainViewController()
{
    // The address alone identifies the controller; the byte behind it carries no state.
    return &s_ViewController;
}

// On a turn by AttemptRotationToDeviceOrientation, s_ControllerOrientation is still the old one
// here: an observer of this notification gets the new orientation from GetCurrentOrientation but
// the previous one from GetControllerInterfaceOrientation.
void ControllerWillRotate(int orientation)
{
    s_CurrentOrientation = ConvertInterfaceOrientation(orientation, nullptr);
    SetScreenOrientation(s_CurrentOrientation);
    PostNotification(kHalvoViewWillRotate, GetMainViewController());
}

void ControllerDidRotate(int)
{
    PostNotification(kHalvoViewDidRotate, GetMainViewController());
}

void AttemptRotationToDeviceOrientation()
{
    const int orientation = GetDeviceOrientation();
    if (!SystemMayRotateTo(orientation))
        return;
    // Read before s_ControllerOrientation is overwritten below, or the orientation turned from
    // would be lost.
    const int from = GetControllerInterfaceOrientation();
    ControllerWillRotate(orientation);
    // The system turns the controller and lays its view out for the new orientation between the two.
    s_ControllerOrientation = s_CurrentOrientation;
    ApplyViewOrientation(GetGameViewRecord(), s_CurrentOrientation);
    SetStatusBarOrientation(ToStatusBarOrientation(s_CurrentOrientation));
    LayoutGameView();
    ControllerDidRotate(from);
}

void DeviceOrientationDidChange(int orientation)
{
    // Recorded first because the attempt reads it back through GetDeviceOrientation. With
    // notifications off it is still kept, and a later attempt from CheckOrientation can use it.
    SetDeviceOrientation(orientation);
    if (IsGeneratingDeviceOrientationNotifications())
        AttemptRotationToDeviceOrientation();
}
