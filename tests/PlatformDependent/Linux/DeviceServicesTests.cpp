/*
 * Checks the answers the engine gets about its device and system. Most of them are derived from
 * the current DeviceProfile, so these tests build a profile, install it with SetDeviceProfile and
 * then ask. The others cover the idle timer, the copy buffer, recorded URLs, the backup attribute
 * and the bundle path. The profile and several of these settings are shared by the whole process,
 * which is why the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/URLRecorder.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
class DeviceServicesTest : public testing::Test
{
protected:
    // Runs even when a test has failed. Without it the tests of starting values, such as the
    // enabled idle timer and the empty copy buffer, would depend on which tests ran before them.
    void TearDown() override
    {
        ResetDeviceProfile();
        SetIdleTimerEnabled(true);
        ClearRecordedURLs();
        SetSystemCopyBuffer("");
        SetBundlePathOverride("");
    }

    // Starts from a new profile each time, so nothing but the model and the scale differs from the
    // defaults and no earlier case shows through.
    static void UseProfile(const char* model, float scale = 1.0f)
    {
        DeviceProfile profile;
        profile.model = model;
        profile.scale = scale;
        SetDeviceProfile(profile);
    }
};

TEST_F(DeviceServicesTest, GenerationFollowsTheModelTable)
{
    // The whole model string decides: iPad2,4 is 10 but iPad2,5 is 15. A model missing from the
    // table falls back to its family, 10001 for iPhone, 10002 for iPad and 10003 for iPod, so
    // iPhone1,3 gives 10001. A name outside these families gives 0.
    const struct
    {
        const char* model;
        int generation;
    } cases[] = {
        {"iPhone1,1", 1},     {"iPhone1,2", 2},     {"iPhone2,1", 3},     {"iPhone3,1", 8},
        {"iPhone3,3", 8},     {"iPhone4,1", 11},    {"iPhone5,2", 13},    {"iPod1,1", 4},
        {"iPod4,1", 9},       {"iPod5,1", 14},      {"iPad1,1", 7},       {"iPad2,4", 10},
        {"iPad2,5", 15},      {"iPad3,1", 12},      {"iPad3,4", 16},      {"iPhone6,1", 10001},
        {"iPhone1,3", 10001}, {"iPad4,1", 10002},   {"iPad1,2", 10002},   {"iPod6,1", 10003},
        {"x86_64", 0},        {"", 0},
    };
    for (const auto& c : cases)
    {
        UseProfile(c.model);
        EXPECT_EQ(c.generation, GetDeviceGeneration()) << c.model;
        EXPECT_STREQ(c.model, iPhoneGetDeviceModelString());
    }
}

TEST_F(DeviceServicesTest, AnswersAreCachedUntilTheProfileChanges)
{
    UseProfile("iPad2,5");
    // Asking before the profile changes matters, as it fills the caches that the second profile
    // then has to empty.
    EXPECT_EQ(15, GetDeviceGeneration());
    // Another profile empties the caches: the answers follow the new device.
    UseProfile("iPhone5,2");
    EXPECT_EQ(13, GetDeviceGeneration());
    EXPECT_STREQ("iPhone5,2", iPhoneGetDeviceModelString());
    EXPECT_STREQ("Halvo Linux", GetDeviceName());
    EXPECT_GT(GetSystemMemorySizeMB(), 0);
    EXPECT_EQ(GetSystemMemorySizeMB(), GetSystemMemorySizeMB());
}

TEST_F(DeviceServicesTest, ScreenDensityByModelAndScale)
{
    // Both inputs count. At scale 1 the iPad2,1 gives 130 and the iPad2,5 gives 167, so the model
    // matters; the iPhone3,1 at scale 2 gives 320, twice the 160 of the iPhone2,1 at scale 1.
    const struct
    {
        const char* model;
        float scale;
        float dpi;
    } cases[] = {
        {"iPad3,1", 2.0f, 260.0f}, {"iPad2,5", 1.0f, 167.0f}, {"iPhone3,1", 2.0f, 320.0f},
        {"iPhone2,1", 1.0f, 160.0f}, {"iPad2,1", 1.0f, 130.0f}, {"x86_64", 1.0f, 160.0f},
    };
    for (const auto& c : cases)
    {
        UseProfile(c.model, c.scale);
        EXPECT_FLOAT_EQ(c.dpi, GetScreenDPI()) << c.model;
    }
}

TEST_F(DeviceServicesTest, SystemLanguageFromTheFirstPreferredLanguage)
{
    // Only the first language counts: "vi" before "en" gives 39. Case is ignored, and the old
    // codes "iw" and "in" for Hebrew and Indonesian are still known. Croatian and Serbian share
    // 31. An unlisted code, a single letter and an empty list all end at 40.
    const struct
    {
        std::vector<std::string> languages;
        int value;
    } cases[] = {
        {{"en-GB"}, 10}, {{"pt-BR"}, 28}, {{"zh-Hans"}, 6}, {{"hr"}, 31}, {{"sr"}, 31}, {{"gd"}, 40},
        {{"IW"}, 17},    {{"in"}, 20},    {{"af"}, 0},      {{"vi", "en"}, 39},           {{}, 40},
        {{"e"}, 40},
    };
    for (const auto& c : cases)
    {
        DeviceProfile profile;
        profile.preferredLanguages = c.languages;
        SetDeviceProfile(profile);
        // The list may be empty, so its first element is read only after a check.
        EXPECT_EQ(c.value, GetSystemLanguage()) << (c.languages.empty() ? "(none)" : c.languages[0]);
    }
}

TEST_F(DeviceServicesTest, SystemVersionRangeIsNumeric)
{
    // The lower bound belongs to the range and the upper one does not: 4.3 is inside and 5.0
    // outside. Parts compare as numbers, so 4.10 lies above 4.3, where a comparison of text would
    // put it below.
    const struct
    {
        const char* version;
        bool inRange;
    } cases[] = {{"4.3.5", true}, {"4.3", true}, {"5.0", false}, {"4.2.1", false}, {"4.10", true}};
    for (const auto& c : cases)
    {
        DeviceProfile profile;
        profile.systemVersion = c.version;
        SetDeviceProfile(profile);
        EXPECT_EQ(c.version, GetSystemVersion());
        EXPECT_EQ(c.inRange, IsSystemVersionInRange("4.3", "5.0")) << c.version;
    }
    // The profile still says 4.10 from the last case, which is inside the range, so the false
    // comes from the null bound.
    EXPECT_FALSE(IsSystemVersionInRange(nullptr, "5.0"));
}

TEST_F(DeviceServicesTest, ReachabilityFromTheProfile)
{
    // Pairs of a profile constant and the answer expected for it.
    const int cases[][2] = {{kProfileReachabilityLocalNetwork, 2},
                            {kProfileReachabilityCarrier, 1},
                            {kProfileReachabilityNone, 0}};
    for (const auto& c : cases)
    {
        DeviceProfile profile;
        profile.reachability = c[0];
        SetDeviceProfile(profile);
        EXPECT_EQ(c[1], GetInternetReachability());
    }
}

TEST_F(DeviceServicesTest, IdleTimerStartsEnabled)
{
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
}

TEST_F(DeviceServicesTest, BackupExclusionSetsTheAttributeWhereTheFileSystemHasOne)
{
    // An array and not a pointer to a literal, because mkstemp writes the final name over the six
    // X characters.
    char path[] = "/tmp/halvo-backup-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ExcludeFileFromBackup(path);
    unsigned char value = 0;
    const ssize_t size = getxattr(path, "user.com.apple.MobileBackup", &value, 1);
    // A file system without user attributes makes getxattr return -1, and then there is nothing to
    // compare.
    if (size >= 0)
    {
        EXPECT_EQ(1, size);
        EXPECT_EQ(1, value);
    }
    // A missing file or no path is no failure of the caller.
    ExcludeFileFromBackup("/nonexistent/halvo/file");
    ExcludeFileFromBackup(nullptr);
    unlink(path);
}

TEST_F(DeviceServicesTest, BundlePathIsTheExecutablesFolderOrTheOption)
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    ASSERT_GT(length, 0);
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string executable(buffer, static_cast<size_t>(length));
    // Cut before the last slash: an executable /a/b/tests gives /a/b, without a slash at the end.
    EXPECT_EQ(executable.substr(0, executable.rfind('/')), GetBundlePath());
    SetBundlePathOverride("/opt/halvo/Sample.app");
    EXPECT_EQ("/opt/halvo/Sample.app", GetBundlePath());
}

TEST_F(DeviceServicesTest, OpenURLRecordsValidURLsOnly)
{
    // A valid URL has a scheme that starts with a letter, then a colon, holds no blanks or quotes,
    // and has two hexadecimal digits after each percent sign. So %20 passes while %2 and %zz do
    // not.
    const struct
    {
        const char* url;
        bool valid;
    } cases[] = {
        {"http://example.com/a?b=c#d", true}, {"mailto:someone@example.com", true}, {"itms-apps://x/%20y", true},
        {"", false}, {"no scheme here", false}, {"http://a b", false}, {"://x", false}, {"1http://x", false},
        {"http://x/%2", false}, {"http://x/%zz", false}, {"http://x/\"; rm -rf /", false},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, so that the count below belongs to this URL alone.
        ClearRecordedURLs();
        OpenURL(c.url);
        EXPECT_EQ(c.valid ? 1u : 0u, GetRecordedURLs().size()) << c.url;
        // A failed EXPECT does not end the test, so the list is checked again before its first
        // entry is read.
        if (c.valid && !GetRecordedURLs().empty())
        {
            EXPECT_EQ(c.url, GetRecordedURLs()[0]);
        }
    }
}

TEST_F(DeviceServicesTest, CopyBufferStartsEmpty)
{
    EXPECT_EQ("", GetSystemCopyBuffer());
    SetSystemCopyBuffer("copied text");
    EXPECT_EQ("copied text", GetSystemCopyBuffer());
}
} // namespace
