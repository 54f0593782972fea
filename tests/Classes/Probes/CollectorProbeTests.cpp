// Script-made assets across level loads in the real player: the unused-asset collection that every load
// runs keeps what scripts hold and unloads what they dropped.
#include <gtest/gtest.h>

#include <string>

#include "tests/Classes/Probes/PlayerProbe.h"

TEST(CollectorProbeTest, AScriptableObjectHeldFromAStaticSurvivesLevelLoadsAndADroppedOneIsUnloaded)
{
    PlayerProbeOptions options;
    options.classes = {"CollectorProbe"};
    options.frames = 30;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string& output = result.output;
    EXPECT_NE(
        output.find("CollectorProbe: before the load: held held 3,1,4,1,5, found held 1, found loose 1\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("CollectorProbe: after load 1: held held 3,1,4,1,5, found held 1, found loose 0\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("CollectorProbe: after load 2: held held 3,1,4,1,5, found held 1, found loose 0\n"),
              std::string::npos)
        << output;
    const size_t done = output.find("CollectorProbe: done\n");
    ASSERT_NE(done, std::string::npos) << output;
    // The engine says only what the probe's own calls ask for: a warning for each asset made with `new`.
    EXPECT_EQ(CountOccurrences(
                  output, "CollectorProbeAsset must be instantiated using the "
                          "ScriptableObject.CreateInstance method instead of new CollectorProbeAsset.\n"),
              2)
        << output;
    for (const std::string& entry : EngineLogEntries(output))
        EXPECT_NE(entry.find("must be instantiated using the ScriptableObject.CreateInstance"), std::string::npos)
            << entry;
    // The held asset is never told it goes while the player runs.
    EXPECT_EQ(output.substr(0, done).find("CollectorProbeAsset: OnDisable held"), std::string::npos)
        << output;
}
