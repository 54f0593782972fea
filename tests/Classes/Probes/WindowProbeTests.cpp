// The player in a window on an X server of the test's own: keys complete the on-screen keyboard, a layer
// that turns at start-up shows its frames in the turned window without GL errors, and losing the display
// still runs the quit and saves the preferences. A driver thread plays the user (XTest) or the server's
// end while the player runs; the probe scripts announce each step with a file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/Classes/Probes/PlayerProbe.h"
#include "tests/PlayerWindowLookup.h"
#include "tests/PrivateXServer.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Only bounds a broken run: a sanitized player starts in seconds.
const int kWaitMilliseconds = 120000;

bool WaitForFile(const std::string& path)
{
    for (int waited = 0; waited < kWaitMilliseconds; waited += 10)
    {
        if (fs::exists(path))
            return true;
        usleep(10000);
    }
    return false;
}

PlayerProbeOptions WindowOptions(const PrivateXServer& server, const std::string& signals, const char* probe)
{
    PlayerProbeOptions options;
    options.classes = {probe};
    // The scripts end the player (or the test takes the display away).
    options.frames = 100000;
    options.headless = false;
    options.env = {"DISPLAY=" + server.Display(), "HALVO_HEADLESS=0", "WINDOW_PROBE_READY=" + signals + "/ready",
                   "WINDOW_PROBE_CHECKED=" + signals + "/checked"};
    return options;
}

class Typist
{
public:
    explicit Typist(Display* display) : m_Display(display) {}
    void Press(KeySym symbol, bool shift = false)
    {
        const KeyCode code = XKeysymToKeycode(m_Display, symbol);
        const KeyCode shiftCode = XKeysymToKeycode(m_Display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_Display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_Display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_Display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_Display, shiftCode, False, CurrentTime);
        XSync(m_Display, False);
    }

private:
    Display* m_Display;
};

TEST(WindowProbeTest, KeysTypeIntoTheKeyboardReturnConfirmsAndEscapeCancels)
{
    PrivateXServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is missing: no window to type into";
    // The scripts' announcements, outside the probe's work folder (which each run makes anew).
    const TempFolder signalFolder;
    const std::string& signals = signalFolder.Path();
    ASSERT_FALSE(signals.empty());
    std::string driverError;
    std::thread driver(
        [&]
        {
            Display* display = XOpenDisplay(server.Display().c_str());
            if (display == nullptr)
            {
                driverError = "no connection to " + server.Display();
                return;
            }
            Typist typist(display);
            if (!WaitForFile(signals + "/ready1"))
                driverError = "the first request never opened";
            const Window window = FindPlayerWindow(display);
            if (window == 0 && driverError.empty())
                driverError = "no player window";
            if (driverError.empty())
            {
                XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
                typist.Press(XK_BackSpace);
                typist.Press(XK_h, true);
                typist.Press(XK_i);
                typist.Press(XK_Return);
                if (!WaitForFile(signals + "/ready2"))
                    driverError = "the second request never opened";
            }
            if (driverError.empty())
            {
                typist.Press(XK_x);
                typist.Press(XK_Return, true);
                typist.Press(XK_y);
                typist.Press(XK_Escape);
            }
            XCloseDisplay(display);
        });
    const PlayerProbeResult result = RunPlayerProbe(WindowOptions(server, signals, "WindowKeyboardProbe"));
    driver.join();
    ASSERT_TRUE(driverError.empty()) << driverError << "\n" << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "WindowKeyboardProbe: request 1 done, text 'aHi'\n"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "WindowKeyboardProbe: request 2 done, text 'x|y'\n"), 1)
        << result.output;
    ExpectNoEngineLog(result);
}

TEST(WindowProbeTest, ALayerThatTurnsAtStartUpShowsItsFramesInTheTurnedWindow)
{
    PrivateXServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is missing: no window to turn";
    // The scripts' announcements, outside the probe's work folder (which each run makes anew).
    const TempFolder signalFolder;
    const std::string& signals = signalFolder.Path();
    ASSERT_FALSE(signals.empty());
    PlayerProbeOptions options = WindowOptions(server, signals, "WindowTurnProbe");
    options.env.push_back("WINDOW_PROBE_TOUCHED=" + signals + "/touched");
    // The device starts in landscape; the player settings ask for portrait.
    options.prepare = [](const std::string& dataFolder)
    {
        const std::string path = dataFolder + "/DeviceProfile.json";
        std::ifstream in(path);
        std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string portrait = "\"UIInterfaceOrientation\": \"UIInterfaceOrientationPortrait\"";
        const size_t at = profile.find(portrait);
        if (at != std::string::npos)
            profile.replace(at, portrait.size(), "\"UIInterfaceOrientation\": \"UIInterfaceOrientationLandscapeLeft\"");
        std::ofstream(path) << profile;
    };
    std::string driverError;
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    std::thread driver(
        [&]
        {
            Display* display = XOpenDisplay(server.Display().c_str());
            if (display == nullptr)
            {
                driverError = "no connection to " + server.Display();
                return;
            }
            const Window window = WaitForFile(signals + "/ready") ? FindPlayerWindow(display) : 0;
            if (window == 0)
                driverError = "the player never announced its turned screen in a window";
            XWindowAttributes attributes = {};
            if (window != 0 && XGetWindowAttributes(display, window, &attributes))
            {
                width = attributes.width;
                height = attributes.height;
                XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
                if (image != nullptr)
                {
                    for (const auto& at : {std::make_pair(0, 0), std::make_pair(width - 1, 0),
                                           std::make_pair(0, height - 1), std::make_pair(width - 1, height - 1),
                                           std::make_pair(width / 2, height / 2)})
                        pixels.push_back(XGetPixel(image, at.first, at.second) & 0xFFFFFF);
                    XDestroyImage(image);
                }
                // A press a quarter of the way in from the top-left: touches are read against the turned
                // window, so it lands a quarter in from the layer's left and top.
                int rootX = 0, rootY = 0;
                Window child = 0;
                XTranslateCoordinates(display, window, DefaultRootWindow(display), width / 4, height / 4, &rootX,
                                      &rootY, &child);
                XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
                XTestFakeButtonEvent(display, 1, True, CurrentTime);
                XSync(display, False);
                if (!WaitForFile(signals + "/touched"))
                    driverError = "the press never reached the script as a touch";
                XTestFakeButtonEvent(display, 1, False, CurrentTime);
                XSync(display, False);
            }
            XCloseDisplay(display);
            std::ofstream(signals + "/checked") << "checked";
        });
    const PlayerProbeResult result = RunPlayerProbe(options);
    driver.join();
    ASSERT_TRUE(driverError.empty()) << driverError << "\n" << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(width, 768);
    EXPECT_EQ(height, 1024);
    // The cover camera's colour everywhere: the turned layer's frame, not a stale one.
    EXPECT_EQ(pixels, std::vector<unsigned long>(5, 0xCC3366));
    // Touches have the origin at the bottom left, in pixels of the turned screen.
    EXPECT_EQ(CountOccurrences(result.output, "WindowTurnProbe: touch at 192, 768\n"), 1) << result.output;
    EXPECT_EQ(result.output.find("OpenGLES error"), std::string::npos) << result.output;
    ExpectNoEngineLog(result);
}

TEST(WindowProbeTest, ALostDisplayRunsTheQuitSavesThePreferencesAndExitsWithFive)
{
    PrivateXServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is missing: no display to lose";
    // The scripts' announcements, outside the probe's work folder (which each run makes anew).
    const TempFolder signalFolder;
    const std::string& signals = signalFolder.Path();
    ASSERT_FALSE(signals.empty());
    bool killed = false;
    std::thread driver(
        [&]
        {
            if (!WaitForFile(signals + "/ready"))
                return;
            server.Kill();
            killed = true;
        });
    const std::string display = server.Display();
    const PlayerProbeResult result = RunPlayerProbe(WindowOptions(server, signals, "WindowDisplayLossProbe"));
    driver.join();
    ASSERT_TRUE(killed) << result.output;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 5) << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "X11: the connection to the display '" + display + "' was lost"), 1)
        << result.output;
    EXPECT_EQ(CountOccurrences(result.output, "WindowDisplayLossProbe: OnApplicationQuit\n"), 1) << result.output;
    EXPECT_NE(result.output.find("-> applicationWillTerminate()"), std::string::npos) << result.output;
    // The dead connection gets no more requests: the library has nothing to complain about.
    EXPECT_EQ(result.output.find("Xlib: "), std::string::npos) << result.output;
    const std::vector<std::string> engine = EngineLogEntries(result.output);
    ASSERT_EQ(engine.size(), 1u) << result.output;
    EXPECT_NE(engine[0].find("X11: the connection to the display"), std::string::npos) << engine[0];
    // Both values reached the preferences file, the quit message's too.
    std::ifstream in(result.userRoot + "/Library/Preferences/HalvoPlayerPrefs.prefs", std::ios::binary);
    ASSERT_TRUE(in.good()) << result.output;
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("set in Start"), std::string::npos);
    EXPECT_NE(saved.find("set in OnApplicationQuit"), std::string::npos);
}
} // namespace
