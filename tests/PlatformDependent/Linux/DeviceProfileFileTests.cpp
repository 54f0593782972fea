/*
 * Checks how JSON text becomes a DeviceProfile, through ParseDeviceProfile for text in memory and
 * LoadDeviceProfileFile for a path. Both return whether the profile was accepted, and on the
 * failures checked here they log a reason that names the source. The tests also hold them to a
 * rule about the output argument: after a failure it contains the defaults, not its earlier
 * content or a half-read mixture. One complete profile, kIPhone4, serves the field checks, the
 * truncated input and the file on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "PlatformDependent/Linux/Device/DeviceProfileFile.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// A complete profile. The damaged cases reuse its first half, so it has to stay long enough that
// cutting it in the middle leaves the object unclosed.
const char* const kIPhone4 = R"({
  "model": "iPhone3,1",
  "deviceName": "Test Phone",
  "screenBounds": {"width": 320, "height": 480},
  "scale": 2,
  "idiom": "phone",
  "systemVersion": "4.3.5",
  "preferredLanguages": ["pt-BR", "en"],
  "UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"],
  "UIInterfaceOrientation": "UIInterfaceOrientationLandscapeRight",
  "keyboardHeights": {"portrait": 216, "landscape": 162},
  "reachability": "carrier",
  "npotRenderTextures": false,
  "gyroscope": false
})";

TEST(DeviceProfileFileTest, ReadsEveryField)
{
    DeviceProfile profile;
    ASSERT_TRUE(ParseDeviceProfile(kIPhone4, "phone", profile));
    EXPECT_EQ("iPhone3,1", profile.model);
    EXPECT_EQ("Test Phone", profile.deviceName);
    EXPECT_EQ(320.0f, profile.screenWidthPoints);
    EXPECT_EQ(480.0f, profile.screenHeightPoints);
    EXPECT_EQ(2.0f, profile.scale);
    EXPECT_EQ(kDeviceIdiomPhone, profile.idiom);
    EXPECT_EQ("4.3.5", profile.systemVersion);
    ASSERT_EQ(2u, profile.preferredLanguages.size());
    // The list keeps the order of the text, with pt-BR ahead of en.
    EXPECT_EQ("pt-BR", profile.preferredLanguages[0]);
    // UIKit's landscape right is the engine's landscape left (3, bit 4).
    EXPECT_EQ(4 | 8, profile.supportedOrientationMask);
    EXPECT_EQ(3, profile.initialOrientation);
    EXPECT_EQ(216.0f, profile.keyboardHeightPortrait);
    EXPECT_EQ(162.0f, profile.keyboardHeightLandscape);
    EXPECT_EQ(kProfileReachabilityCarrier, profile.reachability);
    EXPECT_FALSE(profile.npotRenderTextures);
    EXPECT_FALSE(profile.gyroscope);
}

TEST(DeviceProfileFileTest, MissingFieldsKeepTheirDefaults)
{
    DeviceProfile profile;
    ASSERT_TRUE(ParseDeviceProfile(R"({"model": "iPad3,1", "idiom": "pad"})", "pad", profile));
    EXPECT_EQ("iPad3,1", profile.model);
    EXPECT_EQ(kDeviceIdiomPad, profile.idiom);
    // Compared with a fresh DeviceProfile instead of literals, so the test still holds when a
    // default is changed.
    EXPECT_EQ(DeviceProfile().deviceName, profile.deviceName);
    EXPECT_EQ(DeviceProfile().systemVersion, profile.systemVersion);
}

TEST(DeviceProfileFileTest, DamagedProfilesAreLoggedAndGiveTheDefaults)
{
    const std::string full = kIPhone4;
    // The cases go from broken JSON through wrong types and ranges to sheer size. Some pass the
    // JSON grammar and must still be refused: 1e300 is a finite double but far beyond a float's
    // range, and a repeated "model" key would otherwise let one value silently win. The 10000 open
    // brackets have to end in a message instead of exhausting the stack, and 2 << 20 spaces make a
    // text of 2 MiB.
    const struct
    {
        std::string text;
        // A part of the expected message; the check below searches for it in the log.
        const char* reason;
    } cases[] = {
        {"", "parse_error"},
        {full.substr(0, full.size() / 2), "parse_error"},
        {"[1, 2]", "not an object"},
        {R"({"model": 7})", "\"model\" is not a string"},
        {R"({"model": ""})", "\"model\" is empty"},
        {R"({"model": ")" + std::string(300, 'x') + "\"}", "longer than 256"},
        {R"({"scale": "2"})", "\"scale\" is not a number"},
        {R"({"scale": 1e300})", "\"scale\" is outside"},
        {R"({"scale": -1})", "\"scale\" is outside"},
        {R"({"screenBounds": [320, 480]})", "\"screenBounds\" is not"},
        {R"({"screenBounds": {"width": 320}})", "\"screenBounds\" is not"},
        {R"({"screenBounds": {"width": 0, "height": 480}})", "\"width\" is outside"},
        {R"({"idiom": "watch"})", "\"idiom\""},
        {R"({"preferredLanguages": "en"})", "\"preferredLanguages\""},
        {R"({"preferredLanguages": [1]})", "\"preferredLanguages\" is not a string"},
        {"{\"preferredLanguages\": [" + [] {
             // A lambda called on the spot builds a list of 100000 languages, far over the limit
             // of 64.
             std::string many;
             // The comma goes in front of every element but the first, because a trailing one
             // would make the text invalid JSON and test the wrong refusal.
             for (int i = 0; i < 100000; ++i)
                 many += i == 0 ? "\"en\"" : ",\"en\"";
             return many;
         }() + "]}",
         "at most 64"},
        {R"({"UISupportedInterfaceOrientations": []})", "one to four"},
        {R"({"UIInterfaceOrientation": "Sideways"})", "not an interface orientation"},
        {R"({"keyboardHeights": 216})", "\"keyboardHeights\" is not"},
        {R"({"keyboardHeights": {"portrait": 216}})", "\"keyboardHeights\" is not"},
        {R"({"keyboardHeights": {"portrait": 216, "landscape": -1}})", "\"landscape\" is outside"},
        {R"({"reachability": 2})", "\"reachability\" is not a string"},
        {R"({"reachability": "5g"})", "\"reachability\" is not"},
        {R"({"gyroscope": 1})", "\"gyroscope\" is not true or false"},
        {R"({"model": "a", "model": "b"})", "appears twice"},
        {R"({"colour": "red"})", "unknown field \"colour\""},
        {"{\"model\": \"iPhone\xff\xfe\"}", "parse_error"},
        {"{\"deviceName\": \"\xc3\"}", "parse_error"},
        {std::string(10000, '[') , "nested too deeply"},
        {std::string(2 << 20, ' '), "larger than"},
        {R"({"model": "x"} trailing)", "parse_error"},
        // Points times scale past the largest surface, whichever field comes first.
        {R"({"screenBounds": {"width": 4097, "height": 480}, "scale": 4})",
         "the screen of 16388 x 1920 pixels (\"screenBounds\" times \"scale\") is larger than 16384 pixels a side"},
        {R"({"scale": 2.5, "screenBounds": {"width": 320, "height": 6554}})",
         "the screen of 800 x 16385 pixels"},
    };
    // The last two cases are refused for a product, not for one field: 4097 points at scale 4 are
    // 16388 pixels, and 6554 at scale 2.5 are 16385, both over 16384. In one the scale comes after
    // the bounds and in the other before them, so the check cannot depend on the order of the
    // fields.
    for (const auto& c : cases)
    {
        LogCapture log;
        DeviceProfile profile;
        // A value that is not the default, so that the comparison below fails if a refused text
        // leaves the profile untouched.
        profile.model = "changed";
        EXPECT_FALSE(ParseDeviceProfile(c.text, "damaged.json", profile)) << c.reason;
        EXPECT_EQ(DeviceProfile().model, profile.model) << c.reason;
        EXPECT_TRUE(log.HasMessage("Device profile 'damaged.json': ")) << c.reason;
        EXPECT_TRUE(log.HasMessage(c.reason)) << c.reason;
    }
}

TEST(DeviceProfileFileTest, LoadsAFileAndLogsAMissingOne)
{
    TempFolder folder;
    const std::string path = folder / "halvo-profile.json";
    {
        // The inner scope closes the stream, which flushes the text before the file is loaded.
        std::ofstream file(path);
        file << kIPhone4;
    }
    DeviceProfile profile;
    EXPECT_TRUE(LoadDeviceProfileFile(path, profile));
    EXPECT_EQ("iPhone3,1", profile.model);
    // The path now leads nowhere while the profile still holds iPhone3,1. The failed load below
    // therefore has to put the default model, x86_64, back in place.
    std::remove(path.c_str());

    LogCapture log;
    EXPECT_FALSE(LoadDeviceProfileFile(path, profile));
    EXPECT_EQ("x86_64", profile.model);
    EXPECT_TRUE(log.HasMessage("Device profile '" + path + "' cannot be read (No such file or directory)"));
}

TEST(DeviceProfileFileTest, AScreenOfTheLargestSurfaceLoads)
{
    DeviceProfile profile;
    LogCapture log;
    // 4096 points at scale 4 are exactly 16384 pixels, the largest side allowed. The limit itself
    // is accepted without a message; 4097 points are refused in the damaged cases.
    EXPECT_TRUE(ParseDeviceProfile(R"({"screenBounds": {"width": 4096, "height": 4096}, "scale": 4})", "edge.json",
                                   profile));
    EXPECT_FLOAT_EQ(profile.screenWidthPoints * profile.scale, 16384.0f);
    EXPECT_TRUE(log.Entries().empty());
}

// A pipe or a folder at the profile's path is refused at once, without waiting for a writer.
TEST(DeviceProfileFileTest, OnlyRegularFilesAreRead)
{
    TempFolder folder;
    const std::string pipe = folder / "pipe.json";
    // The pipe never gets a writer, so a blocking open would make the test hang instead of fail.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {pipe, "it is a named pipe, not a regular file"},
        {folder.Path(), "it is a directory, not a regular file"},
    };
    // The folder matters as much as the pipe: on Linux a directory can be opened for reading
    // without an error, so a successful open does not prove that there is a file to read.
    for (const auto& c : cases)
    {
        LogCapture log;
        DeviceProfile profile;
        EXPECT_FALSE(LoadDeviceProfileFile(c.path, profile));
        EXPECT_TRUE(log.HasMessage("Device profile '" + c.path + "' cannot be read (" + c.reason + ")")) << c.reason;
    }
}
} // namespace
