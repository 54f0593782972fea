/*
 * Calls the web view plugin's entry points directly and checks the frame, visibility, URL and
 * messages of the view they act on. The fixture prepares a game view of 320 by 480 at scale 2 but
 * leaves installing to each test, because behaviour before installation is covered too. Posted
 * page messages wait in order until polls take them out one at a time. Plugin, profile and game
 * view are global state, which TearDown resets.
 */
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/Services/WebViewPlugin.h"
#include "tests/LogCapture.h"

namespace
{
class WebViewPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { UseView(320.0f, 480.0f, 2.0f); }
    void TearDown() override
    {
        ResetWebViewPlugin();
        ResetDeviceProfile();
        GetGameViewRecord() = ViewRecord();
    }
    // The profile has to be in place before CreateGameView, which takes the view's size from it.
    static void UseView(float width, float height, float scale)
    {
        DeviceProfile profile;
        profile.screenWidthPoints = width;
        profile.screenHeightPoints = height;
        profile.scale = scale;
        SetDeviceProfile(profile);
        CreateGameView();
    }
};

TEST_F(WebViewPluginTest, InstallCoversTheGameViewHidden)
{
    _WebViewPluginInstall();
    WebViewRecord* view = GetPluginWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->hidden);
    EXPECT_EQ(view->width, 320.0f);
    EXPECT_EQ(view->height, 480.0f);
    _WebViewPluginSetVisibility(true);
    EXPECT_FALSE(view->hidden);
    _WebViewPluginSetVisibility(false);
    EXPECT_TRUE(view->hidden);
    _WebViewPluginLoadUrl("http://127.0.0.1/menu.html");
    EXPECT_EQ(view->url, "http://127.0.0.1/menu.html");

    // A second install makes a second view, which the entry points then use.
    _WebViewPluginInstall();
    // A count of 2 shows that the first view is still held, not replaced. The new one starts
    // without the URL loaded into the first.
    EXPECT_EQ(GetPluginWebViewCount(), 2);
    EXPECT_NE(GetPluginWebView(), view);
    EXPECT_EQ(GetPluginWebView()->url, "");
}

TEST_F(WebViewPluginTest, MarginsAreDividedByTheScale)
{
    struct Case
    {
        int left, top, right, bottom;
        bool swapped;
        float x, y, width, height;
    };
    // In the first row the scale of 2 turns the margins into 10 and 20, so the width is 320 - 10 -
    // 10 = 300 and the height 480 - 20 - 20 = 440. In the last row adding left and right as ints
    // would overflow, so the expected values are worked out in double.
    const Case cases[] = {
        {20, 40, 20, 40, false, 10.0f, 20.0f, 300.0f, 440.0f},
        {0, 0, 0, 0, false, 0.0f, 0.0f, 320.0f, 480.0f},
        {20, 40, 20, 40, true, 10.0f, 20.0f, 480.0f, 320.0f},
        // Script input at the int limits neither overflows nor traps.
        {std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 0, false,
         static_cast<float>(std::numeric_limits<int>::max() / 2.0), 0.0f,
         static_cast<float>(320.0 - std::numeric_limits<int>::max()), 480.0f},
    };
    _WebViewPluginInstall();
    for (const Case& c : cases)
    {
        // Margins are measured from the game view, not from the current frame, so the rows can
        // share one web view: the second returns to 320 by 480 after the first has shrunk it.
        _WebViewPluginSetMargins(c.left, c.top, c.right, c.bottom, c.swapped);
        const WebViewRecord& view = *GetPluginWebView();
        EXPECT_FLOAT_EQ(view.x, c.x) << c.left << " " << c.swapped;
        EXPECT_FLOAT_EQ(view.y, c.y) << c.left << " " << c.swapped;
        EXPECT_FLOAT_EQ(view.width, c.width) << c.left << " " << c.swapped;
        EXPECT_FLOAT_EQ(view.height, c.height) << c.left << " " << c.swapped;
    }
}

TEST_F(WebViewPluginTest, PollAnswersNullForNoMessageAndLogsEachMessage)
{
    _WebViewPluginInstall();
    EXPECT_EQ(_WebViewPluginPollMessage(), nullptr);
    // An empty message still takes a place in the queue. The first poll below consumes it and
    // returns null, so null alone doesn't prove that the queue is empty.
    PostWebViewPageMessage("");
    PostWebViewPageMessage("order:soup");
    // Holds UTF-8 bytes and a percent sequence; both must come through unchanged, which requires
    // the log to treat the message as data and not as a format.
    PostWebViewPageMessage("gr\xc3\xbc\xc3\x9f %d");
    LogCapture log;
    EXPECT_EQ(_WebViewPluginPollMessage(), nullptr);
    char* message = _WebViewPluginPollMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "order:soup");
    // A returned message belongs to the caller, who releases it with free.
    std::free(message);
    message = _WebViewPluginPollMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "gr\xc3\xbc\xc3\x9f %d");
    std::free(message);
    EXPECT_EQ(_WebViewPluginPollMessage(), nullptr);
    // Three messages were posted but two lines appear, because the empty one isn't logged.
    EXPECT_EQ(log.Console(), "HalvoWebViewPlugin: order:soup\nHalvoWebViewPlugin: gr\xc3\xbc\xc3\x9f %d\n");
}

TEST_F(WebViewPluginTest, EntryPointsBeforeInstallDoNothing)
{
    LogCapture log;
    _WebViewPluginLoadUrl("http://127.0.0.1/");
    _WebViewPluginSetVisibility(true);
    _WebViewPluginSetMargins(1, 2, 3, 4, false);
    PostWebViewPageMessage("lost");
    EXPECT_EQ(_WebViewPluginPollMessage(), nullptr);
    // None of the calls creates a view on demand.
    EXPECT_EQ(GetPluginWebView(), nullptr);
    EXPECT_EQ(log.Console(), "");
}

TEST_F(WebViewPluginTest, NoGameViewGivesAnEmptyFrameAndANullUrlIsRefused)
{
    // A default record stands for having no game view, so the installed view gets a size of zero.
    GetGameViewRecord() = ViewRecord();
    _WebViewPluginInstall();
    const WebViewRecord& view = *GetPluginWebView();
    EXPECT_EQ(view.width, 0.0f);
    EXPECT_EQ(view.height, 0.0f);
    _WebViewPluginSetMargins(20, 40, 20, 40, false);
    EXPECT_FLOAT_EQ(view.x, 10.0f);
    // The width isn't clamped at zero: 0 - 10 - 10 gives -20.
    EXPECT_FLOAT_EQ(view.width, -20.0f);

    _WebViewPluginLoadUrl("http://127.0.0.1/a");
    LogCapture log;
    // A null URL is logged and leaves the earlier one in place.
    _WebViewPluginLoadUrl(nullptr);
    EXPECT_TRUE(log.HasMessage("HalvoWebViewPlugin: no URL to load"));
    EXPECT_EQ(view.url, "http://127.0.0.1/a");
}
} // namespace
