/*
 * Keeps one profile object and replaces it in place, so a reference from GetDeviceProfile stays
 * valid but shows the new values.
 */
#include "PlatformDependent/Linux/Device/DeviceProfile.h"

#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
DeviceProfile& CurrentProfile()
{
    // Built with the defaults on first use.
    static DeviceProfile profile;
    return profile;
}
} // namespace

const DeviceProfile& GetDeviceProfile()
{
    return CurrentProfile();
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    CurrentProfile() = profile;
    SetSystemVersion(profile.systemVersion);
    ResetDeviceServiceCaches();
}

void ResetDeviceProfile()
{
    SetDeviceProfile(DeviceProfile());
}
