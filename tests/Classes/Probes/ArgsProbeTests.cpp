// Hostile script arguments in the real player: audio clips of impossible sizes are refused with the
// engine's error and allocate nothing, and a message that sends itself without end stops at the nesting
// bound with one error; the player plays on and ends with status 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/Classes/Probes/PlayerProbe.h"

namespace
{
// A failed ASSERT leaves only this helper, so the caller's own checks still run. The output is
// searched for sanitizer reports as well as checking the status, because an undefined behaviour
// report does not end the process by default.
void ExpectCleanRun(const PlayerProbeResult& result)
{
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR: AddressSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("runtime error:"), std::string::npos) << result.output;
}

// Counts the message only as a whole engine log entry, with its source file behind it. The pattern
// stops before the line number, so edits to that source do not break the tests.
int Logged(const PlayerProbeResult& result, const std::string& message, const std::string& file)
{
    return CountOccurrences(result.output, message + "\n \n(Filename: " + file + " Line: ");
}
} // namespace

TEST(ArgsProbeTest, AudioClipsOfHostileSizesAreRefusedWithTheEnginesError)
{
    PlayerProbeOptions options;
    options.classes = {"ArgsAudioClip"};
    options.frames = 5;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ExpectCleanRun(result);
    const char* const clip = "Runtime/Audio/AudioClip";
    EXPECT_EQ(
        Logged(result, "Cannot create the AudioClip b with -1 channel(s): a clip has 1 to 8 channels.", clip),
        1)
        << result.output;
    // The channel count is allowed here; the total is what fails: 100000000 * 8 = 800000000
    // samples against 67108864.
    EXPECT_EQ(
        Logged(result,
               "Cannot create the AudioClip big with 100000000 sample(s) of 8 channel(s): a clip holds at "
               "most 67108864 samples over all its channels.",
               clip),
        1)
        << result.output;
    // 65537 is 65536 + 1, so a count cut to 16 bits would pass as 1 channel; the message must show
    // the full number.
    EXPECT_EQ(Logged(result,
                     "Cannot create the AudioClip wide with 65537 channel(s): a clip has 1 to 8 channels.",
                     clip),
              1)
        << result.output;
    // The ordinary clip shows that creation still works beside the refusals. The memory line shows
    // that the big one was not filled: even at two bytes a sample it would take 1.6 GB.
    for (const char* line :
         {"ArgsAudioClip: int.MaxValue frames, -1 channels: null\n",
          "ArgsAudioClip: 10^8 frames, 8 channels: null\n", "ArgsAudioClip: 65537 channels: null\n",
          "ArgsAudioClip: 44100 frames, 2 channels: clip of 44100 frames and 2 channels\n",
          "ArgsAudioClip: peak resident memory below 1.5 GB: yes\n"})
        EXPECT_EQ(CountOccurrences(result.output, line), 1) << line << result.output;
    // Three refusals, three entries: the ordinary clip must log nothing.
    EXPECT_EQ(EngineLogEntries(result.output).size(), 3u) << result.output;
}

TEST(ArgsProbeTest, RunawayMessageRecursionLogsOnceAndPlayGoesOn)
{
    PlayerProbeOptions options;
    options.classes = {"ArgsMessageRecursion"};
    options.frames = 5;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ExpectCleanRun(result);
    // One error for each of the two runaway sends, SendMessage and BroadcastMessage. 256 calls for
    // 256 levels means no level was entered again while the nest unwound, and 5 updates match the
    // 5 frames asked for.
    EXPECT_EQ(
        Logged(result,
               "Message Recurse to ArgsMessageRecursion not sent: messages are nested more than 256 deep. "
               "No message is sent until the outermost one returns.",
               "Runtime/Mono/ScriptMessages"),
        2)
        << result.output;
    // The first send is the outermost one: its receivers nest 256 deep.
    for (const char* line : {"ArgsMessageRecursion: SendMessage reached level 256 in 256 calls\n",
                             "ArgsMessageRecursion: BroadcastMessage reached level 256 in 256 calls\n",
                             "ArgsMessageRecursion: 5 updates\n"})
        EXPECT_EQ(CountOccurrences(result.output, line), 1) << line << result.output;
    // Nothing besides those two errors may reach the engine's log.
    EXPECT_EQ(EngineLogEntries(result.output).size(), 2u) << result.output;
}
