// Managed collections in the running player never stop it: scripts that collect every frame, allocate a
// megabyte a frame or keep hundreds of coroutines alive through collections run to their end while the
// loading thread is alive. A player stuck in a frame still ends on SIGTERM or SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/Classes/Probes/PlayerProbe.h"

namespace
{
const int kFrames = 300;

void ExpectCleanRun(const PlayerProbeResult& result)
{
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Ran 300 frames"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("ERROR: AddressSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("runtime error:"), std::string::npos) << result.output;
    ExpectNoEngineLog(result);
}
} // namespace

TEST(GcProbeTest, CollectingEveryFrameRunsToTheEndWhileTheLevelReloadsInTheBackground)
{
    PlayerProbeOptions options;
    options.classes = {"GcCollectEveryFrame"};
    options.frames = kFrames;
    options.timeoutSeconds = 240;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ExpectCleanRun(result);
    EXPECT_NE(result.output.find("GcCollectEveryFrame: 300 collections, level reloaded in the background: yes\n"),
              std::string::npos)
        << result.output;
}

TEST(GcProbeTest, AllocatingAMegabyteAFrameRunsToTheEndThroughNurseryCollections)
{
    PlayerProbeOptions options;
    options.classes = {"GcAllocateMegabyte"};
    options.frames = kFrames;
    options.timeoutSeconds = 240;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ExpectCleanRun(result);
    EXPECT_NE(result.output.find("GcAllocateMegabyte: 300 megabytes in 300 frames, collected, 0 damaged arrays\n"),
              std::string::npos)
        << result.output;
}

TEST(GcProbeTest, ThreeHundredCoroutinesKeepTheirListsThroughCollections)
{
    PlayerProbeOptions options;
    options.classes = {"GcCoroutineLists"};
    options.frames = 100;
    options.timeoutSeconds = 240;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("GcCoroutineLists: 300 coroutines finished, 300 with their lists intact, in frame "),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("GcCoroutineLists: only "), std::string::npos) << result.output;
}

namespace
{
struct TerminationCase
{
    int signalNumber;
    bool stuck;
    const char* signalName;
};

// A player that runs ends cleanly on the signal, on the loop's next turn; one stuck in a frame is ended
// by the watchdog after its grace period, with its line and 128 + the signal as status.
class GcTerminationTest : public testing::TestWithParam<TerminationCase>
{
};

TEST_P(GcTerminationTest, ASignalEndsThePlayerStuckOrNot)
{
    const TerminationCase& test = GetParam();
    PlayerProbeOptions options;
    options.classes = {test.stuck ? "GcStuckFrame" : "ProbeHello"};
    options.frames = 100000;
    options.timeoutSeconds = 120;
    // A stuck player waits out a short grace; a running one has a long one, so a slow machine's clean
    // shutdown never meets it.
    options.env = {test.stuck ? "HALVO_TERMINATION_GRACE_SECONDS=2" : "HALVO_TERMINATION_GRACE_SECONDS=60"};
    options.signalWhen = test.stuck ? "GcStuckFrame: stuck in frame 3" : "ProbeHello: Start in frame";
    options.signalNumber = test.signalNumber;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    if (test.stuck)
    {
        EXPECT_EQ(result.status, 128 + test.signalNumber) << result.output;
        EXPECT_NE(result.output.find("Termination signal " + std::to_string(test.signalNumber) +
                                     ": the player did not end within 2 seconds; ending the process\n"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("-> applicationWillTerminate()"), std::string::npos) << result.output;
    }
    else
    {
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("-> applicationWillTerminate()\n"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Termination signal "), std::string::npos) << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, GcTerminationTest,
                         testing::Values(TerminationCase{SIGTERM, true, "SIGTERM"},
                                         TerminationCase{SIGINT, true, "SIGINT"},
                                         TerminationCase{SIGTERM, false, "SIGTERM"}),
                         [](const testing::TestParamInfo<TerminationCase>& info)
                         { return std::string(info.param.stuck ? "Stuck" : "Running") + info.param.signalName; });
} // namespace
