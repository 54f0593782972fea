/*
 * Answers the engine's questions about the device from the profile, from sysinfo and from the idle
 * timer and system version modules. The model, generation, device name, language and memory size
 * are kept in s_Cache after first use, while the scale and reachability are read from the profile
 * on each call. The generation is worked out from the cached model string, and the DPI from both.
 * After a profile change the cache has to be emptied, or the kept answers go on describing the old
 * profile.
 */
#include "PlatformDependent/Linux/DeviceServices.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/sysinfo.h>
#include <sys/xattr.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/IdleTimer.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
// The strings and the generation have separate flags because an empty string or generation 0
// (unknown) can be a real answer. The language uses -1 and the memory size 0 to mean not read yet.
struct DeviceServiceCache
{
    std::string model;
    bool modelRead = false;
    std::string deviceName;
    bool deviceNameRead = false;
    bool generationComputed = false;
    int generation = 0;
    int systemLanguage = -1;
    int memoryMB = 0;
};

DeviceServiceCache s_Cache;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reachability flags as the system reports them.
const unsigned kReachable = 1u << 1;
const unsigned kConnectionRequired = 1u << 2;
const unsigned kIsWWAN = 1u << 18;

// Puts the profile's setting into flag form for GetInternetReachability to interpret. The carrier
// setting yields both kReachable and kIsWWAN, which that function turns into 1.
unsigned ReachabilityFlagsOfProfile()
{
    switch (GetDeviceProfile().reachability)
    {
    case kProfileReachabilityLocalNetwork:
        return kReachable;
    case kProfileReachabilityCarrier:
        return kReachable | kIsWWAN;
    default:
        return 0;
    }
}

// Several codes may share a value: "he" and "iw" both give 17, "id" and "in" both give 20.
struct LanguageCode
{
    const char* code;
    int value;
};

// In the order the comparison walks them.
const LanguageCode kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
} // namespace

const char* iPhoneGetDeviceModelString()
{
    if (!s_Cache.modelRead)
    {
        s_Cache.model = GetDeviceProfile().model;
        s_Cache.modelRead = true;
    }
    return s_Cache.model.c_str();
}

// Rows run from specific to general, and their order matters. "iPhone2,1" matches an exact row,
// "iPhone5,2" a family prefix, and "iPhone6,1" falls through to kiPhoneUnknown.
int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return kDeviceGenerationUnknown;
    struct ExactRow
    {
        const char* model;
        int generation;
    };
    static const ExactRow kPhones[] = {{"iPhone1,1", kiPhone}, {"iPhone1,2", kiPhone3G}, {"iPhone2,1", kiPhone3GS}};
    for (const ExactRow& row : kPhones)
        if (std::strcmp(model, row.model) == 0)
            return row.generation;
    // The comma belongs to the prefix: without it "iPhone30,1" would match as well.
    if (StartsWith(model, "iPhone3,"))
        return kiPhone4;
    if (StartsWith(model, "iPhone4,"))
        return kiPhone4S;
    if (StartsWith(model, "iPhone5,"))
        return kiPhone5;
    static const ExactRow kPods[] = {
        {"iPod1,1", kiPodTouch1Gen}, {"iPod2,1", kiPodTouch2Gen}, {"iPod3,1", kiPodTouch3Gen}, {"iPod4,1", kiPodTouch4Gen}};
    for (const ExactRow& row : kPods)
        if (std::strcmp(model, row.model) == 0)
            return row.generation;
    if (StartsWith(model, "iPod5,"))
        return kiPodTouch5Gen;
    if (std::strcmp(model, "iPad1,1") == 0)
        return kiPad1Gen;
    // The number after the six-character prefix tells the variants apart.
    if (StartsWith(model, "iPad2,"))
        return std::atoi(model + 6) < 5 ? kiPad2Gen : kiPadMini1Gen;
    // "iPad3,3" gives 3 and so kiPad3Gen, while "iPad3,4" gives 4 and so kiPad4Gen. With no digits
    // after the comma atoi answers 0, which lands in the lower group.
    if (StartsWith(model, "iPad3,"))
        return std::atoi(model + 6) < 4 ? kiPad3Gen : kiPad4Gen;
    // These catch-all prefixes must stay last, since they also match the models handled above.
    if (StartsWith(model, "iPhone"))
        return kiPhoneUnknown;
    if (StartsWith(model, "iPad"))
        return kiPadUnknown;
    if (StartsWith(model, "iPod"))
        return kiPodTouchUnknown;
    return kDeviceGenerationUnknown;
}

int GetDeviceGeneration()
{
    if (!s_Cache.generationComputed)
    {
        s_Cache.generationComputed = true;
        s_Cache.generation = DeviceGenerationFromModel(iPhoneGetDeviceModelString());
    }
    return s_Cache.generation;
}

float GetScreenDPI()
{
    // At scale 2 a model outside the iPad family gives 320 and an iPad other than the mini 260; a
    // mini at scale 1 gives 167.
    float dpi = 160.0f;
    if (StartsWith(iPhoneGetDeviceModelString(), "iPad"))
        dpi = GetDeviceGeneration() == kiPadMini1Gen ? 167.0f : 130.0f;
    return dpi * GetDeviceProfile().scale;
}

int SystemLanguageFromCode(const std::string& language)
{
    // Only the first two characters count, without regard to case.
    if (language.size() < 2)
        return kSystemLanguageUnknown;
    // "en-US" and "EN" both match "en" and give 10; whatever follows the second character is
    // ignored.
    for (const LanguageCode& entry : kLanguages)
        if (strncasecmp(language.c_str(), entry.code, 2) == 0)
            return entry.value;
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    if (s_Cache.systemLanguage < 0)
    {
        // Stored before the list is looked at, so an empty list is cached as unknown too and not
        // examined on each call.
        s_Cache.systemLanguage = kSystemLanguageUnknown;
        const std::vector<std::string>& languages = GetDeviceProfile().preferredLanguages;
        if (!languages.empty())
            s_Cache.systemLanguage = SystemLanguageFromCode(languages.front());
    }
    return s_Cache.systemLanguage;
}

int GetInternetReachability()
{
    const unsigned flags = ReachabilityFlagsOfProfile();
    if ((flags & kReachable) == 0)
        return 0;
    // A connection that must still be set up counts as unreachable, except over the carrier's
    // network.
    if ((flags & kConnectionRequired) != 0 && (flags & kIsWWAN) == 0)
        return 0;
    return (flags & kIsWWAN) != 0 ? 1 : 2;
}

int GetSystemMemorySizeMB()
{
    if (s_Cache.memoryMB == 0)
    {
        struct sysinfo info;
        if (sysinfo(&info) != 0)
            return 0;
        // totalram counts units of mem_unit bytes, and a unit of 0 is taken as one byte. For
        // example, 2097152 units of 4096 bytes, shifted right by 20, make 8192 MB.
        const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
        const unsigned long long megabytes = (static_cast<unsigned long long>(info.totalram) * unit) >> 20;
        // Clamped because a larger count would not fit in an int.
        s_Cache.memoryMB = megabytes > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(megabytes);
    }
    return s_Cache.memoryMB;
}

const char* GetDeviceName()
{
    if (!s_Cache.deviceNameRead)
    {
        s_Cache.deviceName = GetDeviceProfile().deviceName;
        s_Cache.deviceNameRead = true;
    }
    // Points into the cache, so the pointer must not be kept across ResetDeviceServiceCaches.
    return s_Cache.deviceName.c_str();
}

void SetIdleTimerEnabled(bool enabled)
{
    SetIdleTimerEnabledState(enabled);
}

bool IsIdleTimerEnabled()
{
    return GetIdleTimerEnabledState();
}

bool IsSystemVersionInRange(const char* min, const char* max)
{
    if (min == nullptr || max == nullptr)
        return false;
    const std::string version = GetSystemVersion();
    // The upper bound is excluded: with "6.0" and "7.0", version 6.1 is in range and 7.0 is not.
    return CompareVersionsNumerically(version, min) >= 0 && CompareVersionsNumerically(version, max) < 0;
}

void ExcludeFileFromBackup(const char* path)
{
    if (path == nullptr)
        return;
    // The flags of 0 in the call below create the attribute or replace an existing one, so marking
    // a file twice has the same result as once.
    const unsigned char value = 1;
    // Linux keeps attributes of this kind in the user namespace; the answer does not matter.
    (void)setxattr(path, "user.com.apple.MobileBackup", &value, 1, 0);
}

void ResetDeviceServiceCaches()
{
    // Assigning a fresh struct restores each "not read" marker from its initialiser, so a field
    // added later is reset without a change here.
    s_Cache = DeviceServiceCache();
}
