// The web-view entry points as the player registers them: all five in order, each exported by the
// executable under its name (this suite's executable exports its symbols as the player does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/WebViewEntryPoints.h"
#include "PlatformDependent/Linux/Services/WebViewPlugin.h"
#include "tests/LogCapture.h"

TEST(WebViewEntryPointsTest, AllFiveResolveInTheExecutable)
{
    size_t count = 0;
    const NativeEntryPoint* entries = GetWebViewPluginEntryPoints(&count);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(entries[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"_WebViewPluginInstall", "_WebViewPluginLoadUrl",
                                               "_WebViewPluginSetVisibility", "_WebViewPluginSetMargins",
                                               "_WebViewPluginPollMessage"}));
    EXPECT_EQ(entries[4].entry, reinterpret_cast<void*>(&_WebViewPluginPollMessage));
    LogCapture log;
    EXPECT_EQ(RegisterWebViewPluginEntryPoints(), 5);
    EXPECT_TRUE(log.Entries().empty());
}
