#pragma once
// The device the Linux player stands in for: what the iOS frameworks would answer about the hardware, the
// screen, the system and the network. One process-wide profile; the defaults describe a simulator-like
// phone until a profile file (DeviceProfileFile.h) or a test replaces it. Main thread only.

#include <string>
#include <vector>

enum DeviceIdiom
{
    kDeviceIdiomPhone = 0,
    kDeviceIdiomPad = 1,
};

// Network states the profile can give: the reachability flags a real device would report.
enum ProfileReachability
{
    kProfileReachabilityNone = 0,
    kProfileReachabilityCarrier = 1,
    kProfileReachabilityLocalNetwork = 2,
};

struct DeviceProfile
{
    std::string model = "x86_64";           // the hardware model string ("hw.machine")
    std::string deviceName = "Halvo Linux"; // the device's user-visible name
    float screenWidthPoints = 320.0f;       // the main screen's bounds in points, portrait
    float screenHeightPoints = 480.0f;
    float scale = 1.0f; // pixels per point
    int idiom = kDeviceIdiomPhone;
    std::string systemVersion = "6.0";
    std::vector<std::string> preferredLanguages = {"en"};
    // Info.plist: the supported interface orientations as mask bits (1, 2, 4, 8 for engine orientations
    // 1 to 4) and the initial interface orientation (engine value 1 to 4).
    int supportedOrientationMask = 15;
    int initialOrientation = 1;
    // The system keyboard's height in points, in portrait and in landscape (the whole width of the view).
    float keyboardHeightPortrait = 216.0f;
    float keyboardHeightLandscape = 162.0f;
    int reachability = kProfileReachabilityLocalNetwork;
    bool npotRenderTextures = true;
    bool gyroscope = true;
};

// The current profile; the defaults above until SetDeviceProfile.
const DeviceProfile& GetDeviceProfile();
// Replaces the profile, sets the reported system version from it and empties the device-service caches,
// so answers follow the new device.
void SetDeviceProfile(const DeviceProfile& profile);
// Restores the defaults (tests).
void ResetDeviceProfile();
