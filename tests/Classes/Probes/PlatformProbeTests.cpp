// The platform layer in the real player: the web-view entry points scripts import, the game service's
// answers between frames, the device-event file (memory warnings, accelerometer samples, notifications)
// and start-up past hostile files (a named pipe where the preferences are kept).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "tests/Classes/Probes/PlayerProbe.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// The frame a probe's "... in frame N" line names, or -1.
int FrameOf(const std::string& output, const std::string& line)
{
    const size_t at = output.find(line);
    if (at == std::string::npos)
        return -1;
    return std::atoi(output.c_str() + at + line.size());
}
} // namespace

TEST(PlatformProbeTest, ScriptsCallTheWebViewEntryPointsOfThePlayer)
{
    PlayerProbeOptions options;
    options.classes = {"PlatformWebViewProbe"};
    options.frames = 3;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "PlatformWebViewProbe: poll before install null\n"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "PlatformWebViewProbe: all five called; poll null\n"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "EntryPointNotFoundException"), 0);
    ExpectNoEngineLog(result);
}

TEST(PlatformProbeTest, GameServiceAnswersArriveBetweenFrames)
{
    PlayerProbeOptions options;
    options.classes = {"PlatformSocialProbe"};
    options.frames = 20;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_EQ(result.status, 0) << result.output;
    const int asked = FrameOf(result.output, "PlatformSocialProbe: sign-in asked in frame ");
    const int signedIn = FrameOf(result.output, "PlatformSocialProbe: authenticated True in frame ");
    ASSERT_GE(asked, 1) << result.output;
    // Two completions (the sign-in, then the photo), one before each frame; the queued answer arrives in the
    // frame of the second.
    EXPECT_EQ(signedIn, asked + 2) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "User authenticated (>iOS5)\n"), 1) << result.output;
    // The requests made in the callback answer over the next frames, each once.
    const char* answers[] = {"PlatformSocialProbe: score reported True in frame ",
                             "PlatformSocialProbe: progress reported True in frame ",
                             "PlatformSocialProbe: 0 achievements in frame "};
    for (const char* answer : answers)
    {
        EXPECT_EQ(CountOccurrences(result.output, answer), 1) << answer << "\n" << result.output;
        const int frame = FrameOf(result.output, answer);
        EXPECT_GT(frame, signedIn) << answer;
        EXPECT_LE(frame, signedIn + 4) << answer;
    }
    ExpectNoEngineLog(result);
}

TEST(PlatformProbeTest, TheDeviceEventFileReachesTheApplication)
{
    // Outside the probe's work folder, which each run makes anew.
    TempFolder folder;
    const std::string events = folder / "events.txt";
    std::ofstream(events) << "# memory, motion and notifications\n"
                             "2 memory-warning\n"
                             "3 accelerometer 0.5 -1 0.25\n"
                             "4 remote-notification {\"aps\": {\"alert\": \"Soup is ready\", \"badge\": 3, "
                             "\"sound\": \"bell\"}, \"order\": 12}\n"
                             "4 local-notification {\"alertBody\": \"Tea\"}\n"
                             "5 device-token 00ff10\n"
                             "5 registration-error\n"
                             "6 gyro 1 2 3\n";
    PlayerProbeOptions options;
    options.classes = {"PlatformAccelerationProbe"};
    options.frames = 8;
    options.args = {"--device-events", events};
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "WARNING -> applicationDidReceiveMemoryWarning()\n"), 1)
        << result.output;
    // Delivered before the fourth frame (three frames run), so that frame's scripts see it.
    EXPECT_EQ(
        CountOccurrences(result.output, "PlatformAccelerationProbe: frame 4 acceleration (0.5, -1, 0.25)\n"),
        1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "PlatformAccelerationProbe: "), 1) << result.output;
    EXPECT_EQ(CountOccurrences(result.output,
                               "Device events: remote notification 1 stored (alert \"Soup is ready\", "
                               "show view true, badge 3, sound \"bell\", 1 user info keys)\n"),
              1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "Device events: local notification 1 stored\n"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "Device events: device token of 3 bytes stored\n"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output,
                               "Device events: remote notification registration failed: unknown error\n"),
              1)
        << result.output;
    // The one bad line is the one engine log entry, and play went on.
    const std::vector<std::string> engine = EngineLogEntries(result.output);
    ASSERT_EQ(engine.size(), 1u) << result.output;
    EXPECT_NE(engine[0].find("Device events '" + events + "' line 8: unknown event \"gyro\"\n"),
              std::string::npos)
        << engine[0];
}

// A named pipe where the preferences are kept would block a plain open until something writes to it: the
// player refuses it at once, says why, and plays on with preferences that are saved at the quit.
TEST(PlatformProbeTest, ANamedPipeAtThePreferencesPathDoesNotHoldStartUp)
{
    std::string pipe;
    PlayerProbeOptions options;
    options.classes = {"PlatformPrefsProbe"};
    options.frames = 3;
    options.timeoutSeconds = 60;
    options.prepare = [&pipe](const std::string& data)
    {
        const fs::path preferences = fs::path(data).parent_path() / "User" / "Library" / "Preferences";
        fs::create_directories(preferences);
        pipe = (preferences / "HalvoPlayerPrefs.prefs").string();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    };
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "PlatformPrefsProbe: started; kept is \"none\"\n"), 1)
        << result.output;
    const std::vector<std::string> engine = EngineLogEntries(result.output);
    ASSERT_EQ(engine.size(), 1u) << result.output;
    EXPECT_NE(engine[0].find("The player preferences file '" + pipe +
                             "' could not be read (it is a named pipe, not a "
                             "regular file); it was moved to '" +
                             pipe + ".damaged' and the preferences start empty.\n"),
              std::string::npos)
        << engine[0];
    // The quit saved a regular file in the pipe's place.
    EXPECT_TRUE(fs::is_regular_file(pipe));
    EXPECT_TRUE(fs::is_fifo(pipe + ".damaged"));
}
