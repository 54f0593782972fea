#include "PlatformDependent/Linux/Orientation.h"

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/StatusBar.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"

namespace
{
int s_CurrentOrientation = 0;
int s_PendingOrientation = 0;
} // namespace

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

void ApplyOrientation(int orientation)
{
    if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
        screen->SetScreenOrientation(orientation);
    ApplyViewOrientation(GetGameViewRecord(), orientation);
    SetStatusBarOrientation(ToStatusBarOrientation(orientation));
    s_CurrentOrientation = orientation;
}

void CheckOrientation()
{
    ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    const int requested = screen != nullptr ? screen->GetRequestedOrientation() : 0;
    if (s_PendingOrientation != 0)
    {
        if (s_PendingOrientation != s_CurrentOrientation)
            ApplyOrientation(s_PendingOrientation);
        s_PendingOrientation = 0;
        return;
    }
    if (requested != 5 && requested != 0 && requested != s_CurrentOrientation)
        ApplyOrientation(requested);
}

void SetPendingOrientation(int orientation)
{
    s_PendingOrientation = orientation;
}

int GetCurrentOrientation()
{
    return s_CurrentOrientation;
}

void ResetOrientationState()
{
    s_CurrentOrientation = 0;
    s_PendingOrientation = 0;
}
