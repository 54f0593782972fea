#pragma once
// Reads a device profile from a JSON file. The file is outside input: every field is checked for its kind
// and range, and a damaged file is logged and leaves the defaults. Fields (all optional):
//   "model" string, "deviceName" string, "screenBounds" {"width", "height"} in points, "scale" number,
//   "idiom" "phone" | "pad", "systemVersion" string, "preferredLanguages" array of strings,
//   "UISupportedInterfaceOrientations" array and "UIInterfaceOrientation" string of UIKit orientation
//   names (the orientations the system may rotate to, and the one it starts in), "keyboardHeights"
//   {"portrait", "landscape"} in points, "reachability" "wifi" | "carrier" | "none", "npotRenderTextures"
//   bool, "gyroscope" bool (whether the motion framework finds a gyroscope).

#include <string>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"

// Parses the text; false, with the reason logged against the name and out set to the defaults, for
// anything that is not a well-formed profile.
bool ParseDeviceProfile(const std::string& text, const std::string& name, DeviceProfile& out);
// Reads and parses the file; false (logged, defaults) when it cannot be read or is damaged.
bool LoadDeviceProfileFile(const std::string& path, DeviceProfile& out);
