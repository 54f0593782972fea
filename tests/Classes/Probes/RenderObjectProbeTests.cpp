// OnRenderObject in the real player: a script's OnRenderObject runs once for every camera the frame draws,
// after that camera's OnPreCull, OnPreRender and OnPostRender. Before the start-up installed the camera's
// step for it, no script ever received the message.
#include <gtest/gtest.h>

#include <string>

#include "tests/Classes/Probes/PlayerProbe.h"

TEST(RenderObjectProbeTest, OnRenderObjectFollowsEachCamerasStepsInTheFrame)
{
    PlayerProbeOptions options;
    options.classes = {"RenderObjectProbe"};
    options.frames = 6;
    options.args = {"--gl-check"};
    const PlayerProbeResult result = RunPlayerProbe(options);
    ASSERT_EQ(result.status, 0) << result.output;

    const std::string prefix = "RenderObjectProbe: ";
    const size_t at = result.output.find(prefix);
    ASSERT_NE(at, std::string::npos) << result.output;
    const size_t end = result.output.find('\n', at);
    const std::string line = result.output.substr(at + prefix.size(), end - at - prefix.size());
    const int cameras = std::stoi(line);
    ASSERT_GE(cameras, 2) << line;
    // The sample's cameras draw first; each ends with the scripts' OnRenderObject. The probe's own camera,
    // the deepest, draws last with its messages in the camera's order.
    std::string expected = std::to_string(cameras) + " cameras: ";
    for (int i = 0; i < cameras - 1; ++i)
        expected += "OnRenderObject ";
    expected += "OnPreCull OnPreRender OnPostRender OnRenderObject ";
    EXPECT_EQ(line, expected);
    EXPECT_EQ(CountOccurrences(result.output, prefix), 1) << result.output;
    ExpectNoEngineLog(result);
}
