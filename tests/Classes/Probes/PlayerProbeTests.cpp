// The probe harness itself: a Data folder with probe scripts runs in the real player, which logs their
// messages and ends cleanly; a player that outlives its time-out is stopped.
#include <gtest/gtest.h>

#include "tests/Classes/Probes/PlayerProbe.h"

TEST(PlayerProbeTest, ProbeScriptsRunInThePlayerAndItEndsCleanly)
{
    PlayerProbeOptions options;
    options.classes = {"ProbeHello", "Probes.NamespacedHello"};
    options.frames = 5;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(CountOccurrences(result.output, "ProbeHello: Awake on ProbeHello\n"), 1) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "ProbeHello: Start in frame "), 1) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "NamespacedHello: Start\n"), 1) << result.output;
    // Matches options.frames: one update for each of the 5 frames.
    EXPECT_NE(result.output.find("ProbeHello: 5 updates\n"), std::string::npos) << result.output;
    ExpectNoEngineLog(result);
}

TEST(PlayerProbeTest, APlayerPastItsTimeOutIsStopped)
{
    PlayerProbeOptions options;
    options.classes = {"ProbeHello"};
    // Far more frames than five seconds should allow, so that the time-out and not the frame count
    // ends the run.
    options.frames = 100000;
    options.timeoutSeconds = 5;
    const PlayerProbeResult result = RunPlayerProbe(options);
    EXPECT_TRUE(result.timedOut);
    // RunChild reports a signal as its negative number, and SIGKILL is 9.
    EXPECT_EQ(result.status, -9);
}

TEST(PlayerProbeTest, EngineLogEntriesLeaveScriptLogsOut)
{
    // Made-up output, so no player runs. It holds a script log to leave out, a plain line that
    // belongs to no entry, a single-line entry and one of two message lines. No blank line comes
    // between the last two, so the long entry must start where the single-line one ended; the
    // nearest blank line lies further back, after the script log.
    const std::string output = "ProbeHello: Start\n \n(Filename: Runtime/ExportGenerated/DebugBindings Line: 40)\n\n"
                               "-> applicationDidFinishLaunching()\n"
                               "Something failed (Filename: Runtime/Misc/Player.cpp Line: 12)\n"
                               "A long one\nsecond line \n(Filename: Runtime/Mono/MonoManager.cpp Line: 7)\n\n";
    const std::vector<std::string> entries = EngineLogEntries(output);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "Something failed (Filename: Runtime/Misc/Player.cpp Line: 12)");
    EXPECT_EQ(entries[1], "A long one\nsecond line \n(Filename: Runtime/Mono/MonoManager.cpp Line: 7)");
}
