// The application's folders as scripts see them in the real player: the data path is the data folder the
// player runs from, whatever it is called, its streaming assets are that folder's "Raw" folder, and the
// built-in resources come from it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Classes/Probes/PlayerProbe.h"

namespace fs = std::filesystem;

namespace
{
const char* const kContents = "streamed from the test";

void WriteStreamedFile(const fs::path& dataFolder)
{
    fs::create_directories(dataFolder / "Raw");
    std::ofstream(dataFolder / "Raw" / "probe.txt") << kContents;
}

void ExpectScriptPaths(const PlayerProbeResult& result, const std::string& dataFolder)
{
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("PathsProbe: dataPath " + dataFolder + "\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("PathsProbe: streamingAssetsPath " + dataFolder + "/Raw\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(std::string("PathsProbe: probe.txt holds '") + kContents + "'\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("could not be loaded from the resource file"), std::string::npos) << result.output;
    for (const std::string& entry : EngineLogEntries(result.output))
        ADD_FAILURE() << "engine log entry: " << entry;
}
} // namespace

TEST(PathsProbeTest, ScriptsFindTheDataFolderAndReadItsStreamingAssets)
{
    PlayerProbeOptions options;
    options.classes = {"PathsProbe"};
    options.frames = 3;
    options.prepare = [](const std::string& dataFolder) { WriteStreamedFile(dataFolder); };
    const PlayerProbeResult result = RunPlayerProbe(options);
    ExpectScriptPaths(result, result.dataFolder);
}

// --data names any folder: the data and the built-in resources are read from it, not from a "Data" folder
// beside it, and another bundle (--bundle) changes neither.
TEST(PathsProbeTest, ADataFolderOfAnotherNameIsTheDataPathWithItsBuiltinResources)
{
    struct Case
    {
        const char* name;
        bool otherBundle;
    };
    for (const Case& c : {Case{"--data alone", false}, Case{"--data and --bundle", true}})
    {
        SCOPED_TRACE(c.name);
        PlayerProbeOptions options;
        options.classes = {"PathsProbe"};
        options.frames = 3;
        std::string content;
        options.prepare = [&content](const std::string& dataFolder)
        {
            content = (fs::path(dataFolder).parent_path() / "Content").string();
            fs::rename(dataFolder, content);
            WriteStreamedFile(content);
        };
        // The work folder is the test's; the folder is only known once written, so the options name the
        // path the preparation will move it to.
        const std::string work = std::string(HALVO_PROBE_WORK) + "/" +
                                 testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                                 testing::UnitTest::GetInstance()->current_test_info()->name();
        options.args = {"--data", work + "/Content"};
        if (c.otherBundle)
            options.args.insert(options.args.end(), {"--bundle", work + "/Bundle"});
        const PlayerProbeResult result = RunPlayerProbe(options);
        EXPECT_EQ(content, work + "/Content");
        ExpectScriptPaths(result, work + "/Content");
    }
}
