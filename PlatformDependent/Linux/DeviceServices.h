#pragma once
// What the engine asks the device about itself, answered from the device profile (Device/DeviceProfile.h)
// and from Linux: the model and its generation, the screen density, the preferred language, reachability,
// memory, the device name, the idle timer, the system version range and backup exclusion. Values that
// cannot change while the process runs are computed on first use and cached; SetDeviceProfile and tests
// empty the caches through ResetDeviceServiceCaches. Main thread only, no locks.

#include <string>

enum DeviceGeneration
{
    kDeviceGenerationUnknown = 0,
    kiPhone = 1,
    kiPhone3G = 2,
    kiPhone3GS = 3,
    kiPodTouch1Gen = 4,
    kiPodTouch2Gen = 5,
    kiPodTouch3Gen = 6,
    kiPad1Gen = 7,
    kiPhone4 = 8,
    kiPodTouch4Gen = 9,
    kiPad2Gen = 10,
    kiPhone4S = 11,
    kiPad3Gen = 12,
    kiPhone5 = 13,
    kiPodTouch5Gen = 14,
    kiPadMini1Gen = 15,
    kiPad4Gen = 16,
    kiPhoneUnknown = 10001,
    kiPadUnknown = 10002,
    kiPodTouchUnknown = 10003,
};

enum
{
    kSystemLanguageUnknown = 40,
};

// The model string of the profile; valid until the profile changes.
const char* iPhoneGetDeviceModelString();
// The generation code of a model string by the model table (the first matching row wins).
int DeviceGenerationFromModel(const char* model);
int GetDeviceGeneration();
// 160, 130 for iPads (167 for an iPad mini), times the screen scale.
float GetScreenDPI();
// The system-language value of the first preferred language; kSystemLanguageUnknown when there is none.
int SystemLanguageFromCode(const std::string& language);
int GetSystemLanguage();
// 0 not reachable, 1 through the carrier's network, 2 through a local network.
int GetInternetReachability();
// The physical memory in megabytes; 0 (not cached) when it cannot be read.
int GetSystemMemorySizeMB();
const char* GetDeviceName();
void SetIdleTimerEnabled(bool enabled);
bool IsIdleTimerEnabled();
// min <= system version < max, compared numerically; false when either bound is null.
bool IsSystemVersionInRange(const char* min, const char* max);
// Marks the file as not to be backed up (the attribute "user.com.apple.MobileBackup", one byte 1); a file
// system without user attributes keeps the file as it is.
void ExcludeFileFromBackup(const char* path);

// Empties every cache above.
void ResetDeviceServiceCaches();
