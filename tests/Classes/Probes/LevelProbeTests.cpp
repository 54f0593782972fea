// A script that reloads its level in the real player: the old scene goes, the reloaded level's objects are
// each read once and wake, and nothing but the scripts' own lines reaches the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Classes/Probes/PlayerProbe.h"

namespace
{
// The lines in this order, each once.
void ExpectOnceInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        EXPECT_EQ(CountOccurrences(output, line + "\n"), 1) << line << "\n" << output;
        const size_t at = output.find(line + "\n", from);
        ASSERT_NE(at, std::string::npos) << "out of order: " << line << "\n" << output;
        from = at + line.size();
    }
}
} // namespace

TEST(LevelProbeTest, AScriptReloadingItsLevelLeavesTheLogCleanAndTheNewLevelAwake)
{
    PlayerProbeOptions options;
    options.classes = {"LevelReloadProbe"};
    options.frames = 8;
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;

    ExpectOnceInOrder(result.output, {"LevelReloadProbe: Awake 1 in level 0", "LevelReloadProbe: Start 1 in frame 1",
                                      "LevelReloadProbe: reloading level 0", "LevelReloadProbe: OnDestroy 1",
                                      "LevelReloadProbe: Awake 2 in level 0",
                                      "LevelReloadProbe: OnLevelWasLoaded 0 on 2"});
    EXPECT_EQ(CountOccurrences(result.output, "LevelReloadProbe: Start 2 in frame "), 1) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "LevelReloadProbe: Awake "), 2) << result.output;

    EXPECT_EQ(result.output.find("is already taken by another object"), std::string::npos) << result.output;
    const std::vector<std::string> engine = EngineLogEntries(result.output);
    for (const std::string& entry : engine)
        ADD_FAILURE() << "engine log entry: " << entry;
}
