/*
 * Stores the last orientation the device turned to and a notification flag; until a turn is
 * stored, the answer follows the current profile, even if that is replaced.
 */
#include "PlatformDependent/Linux/Device/DeviceOrientation.h"

#include "PlatformDependent/Linux/Device/DeviceProfile.h"

namespace
{
// 0: not turned yet, the profile's initial orientation.
int s_Orientation = 0;
bool s_Generating = false;
} // namespace

int GetDeviceOrientation()
{
    return s_Orientation != 0 ? s_Orientation : GetDeviceProfile().initialOrientation;
}

void SetDeviceOrientation(int orientation)
{
    if (orientation >= 1 && orientation <= 4)
        s_Orientation = orientation;
}

bool IsGeneratingDeviceOrientationNotifications()
{
    return s_Generating;
}

void BeginGeneratingDeviceOrientationNotifications()
{
    // A flag, not a counter: one End undoes any number of Begins.
    s_Generating = true;
}

void EndGeneratingDeviceOrientationNotifications()
{
    s_Generating = false;
}

void ResetDeviceOrientation()
{
    s_Orientation = 0;
    s_Generating = false;
}
