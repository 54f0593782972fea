// The player's window on a live X server (ctest runs this suite under xvfb-run): the surface on it, the
// presented colour read back from the server, and the window's events as the player takes them.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/X11Window.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/PlayerWindowLookup.h"
#include "tools/SampleData/SampleCubePress.h"
#include "tools/SampleData/SampleGUIScript.h"
#include "tools/SampleData/SampleGameParts.h"

namespace
{
const int kWidth = 320;
const int kHeight = 480;
// The server answers within milliseconds; this only bounds a broken run.
const int kEventWaitMilliseconds = 5000;

// A connection of the test's own, as another client (a user, a window manager) is.
class OtherClient
{
public:
    OtherClient() : m_Display(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_Display != nullptr)
            XCloseDisplay(m_Display);
    }
    Display* operator->() const { return m_Display; }
    Display* Get() const { return m_Display; }

private:
    Display* m_Display;
};

// What a window manager sends when the user closes the window.
void SendWindowClose(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

Window TheWindow()
{
    return static_cast<Window>(GetPlatformWindowHandle());
}

// Pumps the window until the condition holds or the wait bound passes.
bool PumpUntil(const X11WindowHandlers& handlers, const std::function<bool()>& done)
{
    for (int waited = 0; waited < kEventWaitMilliseconds; ++waited)
    {
        PumpPlatformWindowEvents(handlers);
        if (done())
            return true;
        usleep(1000);
    }
    return false;
}

TEST(PlatformWindowChoiceTest, ADisplayGivesAWindowUnlessHeadlessIsForced)
{
    const char* savedDisplay = std::getenv("DISPLAY");
    const std::string display = savedDisplay != nullptr ? savedDisplay : "";
    const struct
    {
        const char* display; // null: unset
        const char* headlessVariable;
        bool headlessOption;
        bool window;
    } cases[] = {
        {":7", nullptr, false, true},  {":7", "", false, true},   {":7", "0", false, true},
        {":7", "1", false, false},     {":7", "yes", false, false}, {":7", nullptr, true, false},
        {"", nullptr, false, false},   {nullptr, nullptr, false, false},
    };
    for (const auto& c : cases)
    {
        c.display != nullptr ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.headlessVariable != nullptr ? setenv("HALVO_HEADLESS", c.headlessVariable, 1) : unsetenv("HALVO_HEADLESS");
        EXPECT_EQ(ShouldOpenPlatformWindow(c.headlessOption), c.window)
            << (c.display ? c.display : "(unset)") << " " << (c.headlessVariable ? c.headlessVariable : "(unset)")
            << " " << c.headlessOption;
    }
    unsetenv("HALVO_HEADLESS");
    savedDisplay != nullptr ? setenv("DISPLAY", display.c_str(), 1) : unsetenv("DISPLAY");
}

class WindowSurfaceTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        DeviceProfile profile;
        profile.model = "iPhone1,1";
        profile.screenWidthPoints = static_cast<float>(kWidth);
        profile.screenHeightPoints = static_cast<float>(kHeight);
        profile.scale = 1.0f;
        SetDeviceProfile(profile);
        InitScreenManager();
        SetPlatformWindowRequested(true);
    }
    void TearDown() override
    {
        SetGraphicsDevice(nullptr);
        delete m_Device;
        DestroyContextAndSurface();
        ClosePlatformWindow();
        SetPlatformWindowRequested(false);
        ReleaseScreenManager();
        ResetDeviceProfile();
    }

    // Clears the lower half of the main framebuffer to one colour and the upper half to another.
    static void ClearHalves(const float lower[3], const float upper[3], int width = kWidth, int height = kHeight)
    {
        const bool es2 = GetMainGlesSurface().api == kGlesApi20;
        const auto clear = [es2, width, height](const float* c, int y)
        {
            if (es2)
            {
                gGL.glScissor(0, y, width, height / 2);
                gGL.glClearColor(c[0], c[1], c[2], 1.0f);
                gGL.glClear(GL_COLOR_BUFFER_BIT);
            }
            else
            {
                gGLES.glScissor(0, y, width, height / 2);
                gGLES.glClearColor(c[0], c[1], c[2], 1.0f);
                gGLES.glClear(GL_COLOR_BUFFER_BIT);
            }
        };
        es2 ? gGL.glEnable(GL_SCISSOR_TEST) : gGLES.glEnable(GL_SCISSOR_TEST);
        clear(lower, 0);
        clear(upper, height / 2);
        es2 ? gGL.glDisable(GL_SCISSOR_TEST) : gGLES.glDisable(GL_SCISSOR_TEST);
    }

    GfxDevice* m_Device = nullptr;
};

TEST_P(WindowSurfaceTest, TheWindowHasTheLayersSizeAndShowsThePresentedColour)
{
    PlatformGfxDeviceSettings settings = GetPlatformGfxDeviceSettings();
    ASSERT_TRUE(settings.window);
    settings.targetGlesGraphics = GetParam();
    settings.title = "Little Eatery";
    m_Device = CreatePlatformGfxDevice(settings);
    ASSERT_NE(m_Device, nullptr);
    SetGraphicsDevice(m_Device);
    ASSERT_TRUE(HasPlatformWindow());
    const GlesSurface& surface = GetMainGlesSurface();
    EXPECT_TRUE(surface.onWindow);
    EXPECT_EQ(surface.api, GetParam() == 1 ? kGlesApi20 : kGlesApi11);
    // The layer stays storage of its own: the main framebuffer is not the window's.
    EXPECT_NE(GetMainFramebuffer(), 0);
    EXPECT_EQ(GetMainFramebuffer(), static_cast<int>(surface.systemFramebuffer));

    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    XWindowAttributes attributes = {};
    ASSERT_TRUE(XGetWindowAttributes(other.Get(), TheWindow(), &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(other.Get(), TheWindow(), &name));
    EXPECT_STREQ(name, "Little Eatery");
    XFree(name);

    // Two frames, so the second shows that presents keep copying (the copy texture is reused).
    const float red[3] = {1.0f, 0.0f, 0.0f};
    const float green[3] = {0.0f, 1.0f, 0.0f};
    const float blue[3] = {0.2f, 0.4f, 0.8f};
    ClearHalves(red, green);
    PlatformPresentFrame();
    ClearHalves(blue, red);
    PlatformPresentFrame();
    EXPECT_EQ(GetPresentedFrameCount(), 2);
    // The present leaves the main framebuffer bound for the next frame.
    GLint bound = -1;
    GetParam() == 1 ? gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound)
                    : gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, GetMainFramebuffer());

    XSync(static_cast<Display*>(GetPlatformWindowDisplay()), False);
    XImage* image = XGetImage(other.Get(), TheWindow(), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // X rows run top-down: the layer's lower half is the window's bottom.
    const struct
    {
        int x, y;
        unsigned long rgb;
    } samples[] = {{0, kHeight - 1, 0x3366CC}, {kWidth - 1, kHeight / 2, 0x3366CC}, {kWidth / 2, 0, 0xFF0000},
                   {kWidth - 1, kHeight / 2 - 1, 0xFF0000}};
    for (const auto& s : samples)
        EXPECT_EQ(XGetPixel(image, s.x, s.y) & 0xFFFFFF, s.rgb) << s.x << ", " << s.y;
    XDestroyImage(image);
}

// The device turns the layer as the player's surface recreation does: the screen manager's size swaps, the
// layer and the window take the turned size and the surface is rebuilt on it.
void TurnLayer(int orientation, int width, int height)
{
    GetScreenManagerIPhone()->SetRequestedOrientation(orientation);
    ASSERT_TRUE(ResizePlatformLayer(width, height));
    RecreateSurface(0, nullptr);
}

TEST_P(WindowSurfaceTest, ATurnedLayerTurnsTheWindowAndItShowsTheNewFrame)
{
    PlatformGfxDeviceSettings settings = GetPlatformGfxDeviceSettings();
    settings.targetGlesGraphics = GetParam();
    m_Device = CreatePlatformGfxDevice(settings);
    ASSERT_NE(m_Device, nullptr);
    SetGraphicsDevice(m_Device);
    GetScreenManagerIPhone()->SetRequestedOrientation(1);
    InitInputState();
    SetTouchViewSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    LogCapture log;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    const float green[3] = {0.0f, 1.0f, 0.0f};
    const float blue[3] = {0.2f, 0.4f, 0.8f};
    ClearHalves(red, green);
    PlatformPresentFrame();

    // Portrait to landscape and back, each turn presented twice (the copy of a turned layer is kept too).
    const struct
    {
        int orientation, width, height;
        const float* lower;
        const float* upper;
    } turns[] = {{3, kHeight, kWidth, blue, red}, {1, kWidth, kHeight, green, blue}};
    for (const auto& turn : turns)
    {
        TurnLayer(turn.orientation, turn.width, turn.height);
        EXPECT_EQ(GetScreenManager()->GetWidth(), turn.width);
        EXPECT_EQ(GetPlatformWindowWidth(), turn.width);
        for (int frame = 0; frame < 2; ++frame)
        {
            ClearHalves(turn.lower, turn.upper, turn.width, turn.height);
            PlatformPresentFrame();
        }
        XSync(static_cast<Display*>(GetPlatformWindowDisplay()), False);
        XWindowAttributes attributes = {};
        ASSERT_TRUE(XGetWindowAttributes(other.Get(), TheWindow(), &attributes));
        EXPECT_EQ(attributes.width, turn.width);
        EXPECT_EQ(attributes.height, turn.height);
        XImage* image = XGetImage(other.Get(), TheWindow(), 0, 0, static_cast<unsigned>(turn.width),
                                  static_cast<unsigned>(turn.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        const unsigned long lower = (static_cast<unsigned long>(turn.lower[0] * 255.0f + 0.5f) << 16) |
                                    (static_cast<unsigned long>(turn.lower[1] * 255.0f + 0.5f) << 8) |
                                    static_cast<unsigned long>(turn.lower[2] * 255.0f + 0.5f);
        const unsigned long upper = (static_cast<unsigned long>(turn.upper[0] * 255.0f + 0.5f) << 16) |
                                    (static_cast<unsigned long>(turn.upper[1] * 255.0f + 0.5f) << 8) |
                                    static_cast<unsigned long>(turn.upper[2] * 255.0f + 0.5f);
        // The corners of the turned window, each half's.
        EXPECT_EQ(XGetPixel(image, 0, turn.height - 1) & 0xFFFFFF, lower) << turn.orientation;
        EXPECT_EQ(XGetPixel(image, turn.width - 1, turn.height / 2) & 0xFFFFFF, lower) << turn.orientation;
        EXPECT_EQ(XGetPixel(image, turn.width - 1, 0) & 0xFFFFFF, upper) << turn.orientation;
        EXPECT_EQ(XGetPixel(image, 0, turn.height / 2 - 1) & 0xFFFFFF, upper) << turn.orientation;
        XDestroyImage(image);

        // A press a quarter in from the window's top-left lands a quarter in from the turned screen's left
        // and top (touches count from the bottom left).
        PlatformPointerDown(static_cast<float>(turn.width / 4), static_cast<float>(turn.height / 4), 1.0);
        EndTouchFrame();
        Touch touch;
        ASSERT_TRUE(GetTouch(0, touch));
        EXPECT_EQ(touch.position, Vector2f(static_cast<float>(turn.width / 4),
                                           static_cast<float>(turn.height - turn.height / 4)))
            << turn.orientation;
        PlatformPointerUp(static_cast<float>(turn.width / 4), static_cast<float>(turn.height / 4), 1.1);
        EndTouchFrame();
        EndTouchFrame();
    }
    EXPECT_EQ(GetPresentedFrameCount(), 5);
    SetTouchViewSize(0.0f, 0.0f);
    CleanupInputState();
    EXPECT_FALSE(log.HasMessage("OpenGLES error")) << log.Console();
    EXPECT_EQ(log.Console().find("OpenGLES error"), std::string::npos) << log.Console();
}

INSTANTIATE_TEST_SUITE_P(BothApis, WindowSurfaceTest, testing::Values(1, 0));

TEST(WindowSurfaceFailureTest, AMissingDisplayIsLoggedAndLeavesNothingOpen)
{
    LogCapture log;
    EXPECT_FALSE(OpenPlatformWindow(kWidth, kHeight, "t", ":4093"));
    EXPECT_TRUE(log.HasMessage("X11: cannot open the display ':4093'"));
    EXPECT_FALSE(HasPlatformWindow());
    const GlesWindowTarget none = {nullptr, 0, 0};
    EXPECT_FALSE(CreateContextAndSurface(kGlesApi20, kWidth, kHeight, true, 0, 0, &none));
    EXPECT_TRUE(log.HasMessage("EGL: no X window to draw into"));
    EXPECT_FALSE(HasGlesContext());
    ASSERT_TRUE(OpenPlatformWindow(kWidth, kHeight, "t"));
    EXPECT_FALSE(OpenPlatformWindow(kWidth, kHeight, "t"));
    EXPECT_TRUE(log.HasMessage("X11: a window is already open"));
    ClosePlatformWindow();
    EXPECT_FALSE(HasPlatformWindow());
    EXPECT_EQ(PumpPlatformWindowEvents(X11WindowHandlers()), 0);
}

// The window's events as the player wires them: the left button is the pointer's finger.
class WindowEventsTest : public ManagerTest
{
protected:
    WindowEventsTest()
        : ManagerTest({{CLASS_InputManager, &RegisterClass_InputManager},
                       {CLASS_TimeManager, &RegisterClass_TimeManager}},
                      ClassStage::kInitialized)
    {
    }
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
        ASSERT_NE(m_Input, nullptr);
        InitScreenManager();
        GetScreenManager()->SetCurrentResolution(kWidth, kHeight);
        InitGUIManager();
        InitInputState();
        ResetMouseEmulationState();
        ASSERT_TRUE(OpenPlatformWindow(kWidth, kHeight, "events"));
        SetTouchViewSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
        m_Handlers.pointerDown = [this](float x, float y, double t) { ++m_Pointer; PlatformPointerDown(x, y, t); };
        m_Handlers.pointerMove = [this](float x, float y, double t) { ++m_Pointer; PlatformPointerMove(x, y, t); };
        m_Handlers.pointerUp = [this](float x, float y, double t) { ++m_Pointer; PlatformPointerUp(x, y, t); };
        m_Handlers.resignActive = [this] { m_Life.push_back("resign"); };
        m_Handlers.becomeActive = [this] { m_Life.push_back("become"); };
        m_Handlers.close = [this] { m_Life.push_back("close"); };
    }
    void TearDown() override
    {
        ClosePlatformWindow();
        SetTouchViewSize(0.0f, 0.0f);
        CleanupInputState();
        CleanupGUIManager();
        ReleaseScreenManager();
        ManagerTest::TearDown();
    }

    // The touch step and the end of the input frame, as a player frame runs them.
    struct Seen
    {
        std::vector<Touch> touches;
        bool keyDown;
        bool keyHeld;
        bool keyUp;
    };
    Seen Frame()
    {
        EndTouchFrame();
        Seen seen;
        Touch touch;
        for (uint32_t i = 0; GetTouch(i, touch); ++i)
            seen.touches.push_back(touch);
        seen.keyDown = m_Input->GetKeyDown(323);
        seen.keyHeld = m_Input->GetKey(323);
        seen.keyUp = m_Input->GetKeyUp(323);
        GUIManager::DoGUIEvents();
        m_Input->InputEndFrame();
        return seen;
    }

    // Waits for the next pointer event to come through the pump.
    bool NextPointerEvent()
    {
        const int before = m_Pointer;
        return PumpUntil(m_Handlers, [this, before] { return m_Pointer > before; });
    }

    InputManager* m_Input = nullptr;
    X11WindowHandlers m_Handlers;
    int m_Pointer = 0;
    std::vector<std::string> m_Life;
};

TEST_F(WindowEventsTest, PressMotionAndReleaseAreOneTouchAndTheMouseButton)
{
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(other.Get(), &eventBase, &errorBase, &major, &minor));
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(other.Get(), TheWindow(), DefaultRootWindow(other.Get()), 0, 0, &rootX, &rootY, &child);
    const auto moveTo = [&](int x, int y)
    {
        XTestFakeMotionEvent(other.Get(), DefaultScreen(other.Get()), rootX + x, rootY + y, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto button = [&](bool press)
    {
        XTestFakeButtonEvent(other.Get(), 1, press ? True : False, CurrentTime);
        XSync(other.Get(), False);
    };

    // Motion without the button is no touch.
    moveTo(100, 120);
    button(true);
    ASSERT_TRUE(NextPointerEvent());
    Seen seen = Frame();
    ASSERT_EQ(seen.touches.size(), 1u);
    EXPECT_EQ(seen.touches[0].phase, kTouchBegan);
    EXPECT_EQ(seen.touches[0].fingerId, 0);
    // Window pixels from the top-left; touch positions from the bottom-left.
    EXPECT_EQ(seen.touches[0].position, Vector2f(100.0f, static_cast<float>(kHeight - 120)));
    EXPECT_TRUE(seen.keyDown);

    moveTo(140, 100);
    ASSERT_TRUE(NextPointerEvent());
    seen = Frame();
    ASSERT_EQ(seen.touches.size(), 1u);
    EXPECT_EQ(seen.touches[0].phase, kTouchMoved);
    EXPECT_EQ(seen.touches[0].fingerId, 0);
    EXPECT_EQ(seen.touches[0].deltaPosition, Vector2f(40.0f, 20.0f));
    EXPECT_TRUE(seen.keyHeld);
    EXPECT_FALSE(seen.keyDown);

    button(false);
    ASSERT_TRUE(NextPointerEvent());
    seen = Frame();
    ASSERT_EQ(seen.touches.size(), 1u);
    EXPECT_EQ(seen.touches[0].phase, kTouchEnded);
    EXPECT_EQ(seen.touches[0].fingerId, 0);
    EXPECT_TRUE(seen.keyUp);
    EXPECT_FALSE(IsPlatformPointerDown());
    EXPECT_TRUE(Frame().touches.empty());
    EXPECT_TRUE(m_Life.empty());
}

TEST_F(WindowEventsTest, UnmapAndMapAreResignAndBecomeActiveAndCloseIsTheEnd)
{
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    // The first mapping, at the opening, is no activation.
    PumpPlatformWindowEvents(m_Handlers);
    EXPECT_TRUE(m_Life.empty());

    XUnmapWindow(other.Get(), TheWindow());
    XSync(other.Get(), False);
    ASSERT_TRUE(PumpUntil(m_Handlers, [this] { return m_Life.size() == 1; }));
    // Mapped again: active again, once.
    XMapWindow(other.Get(), TheWindow());
    XSync(other.Get(), False);
    ASSERT_TRUE(PumpUntil(m_Handlers, [this] { return m_Life.size() == 2; }));

    // The window manager's close request.
    SendWindowClose(other.Get(), TheWindow());
    ASSERT_TRUE(PumpUntil(m_Handlers, [this] { return m_Life.size() == 3; }));
    EXPECT_EQ(m_Life, (std::vector<std::string>{"resign", "become", "close"}));
    EXPECT_EQ(m_Pointer, 0);
}

// Keys as the player wires them: text and backspace edit the open request, Return confirms it (Shift+Return
// breaks a multi-line request's line), Escape cancels it.
class WindowKeyboardTest : public WindowEventsTest
{
protected:
    void SetUp() override
    {
        WindowEventsTest::SetUp();
        m_Handlers.text = [](const std::string& text) { KeyboardInsertText(text); };
        m_Handlers.key = &KeyboardWindowKey;
        ASSERT_NE(m_Other.Get(), nullptr);
        XSetInputFocus(m_Other.Get(), TheWindow(), RevertToParent, CurrentTime);
        XSync(m_Other.Get(), False);
    }
    void TearDown() override
    {
        CloseKeyboardIfOpen();
        // The spare key codes go back to no symbol.
        for (KeyCode code : m_Remapped)
        {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(m_Other.Get(), code, 1, &none, 1);
        }
        XSync(m_Other.Get(), False);
        WindowEventsTest::TearDown();
    }

    // A key code that types the symbol: the server's own, else a spare code mapped to it.
    KeyCode CodeFor(KeySym symbol)
    {
        KeyCode code = XKeysymToKeycode(m_Other.Get(), symbol);
        if (code != 0)
            return code;
        int low = 0, high = 0;
        XDisplayKeycodes(m_Other.Get(), &low, &high);
        code = static_cast<KeyCode>(high - static_cast<int>(m_Remapped.size()));
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(m_Other.Get(), code, 2, symbols, 1);
        XSync(m_Other.Get(), False);
        m_Remapped.push_back(code);
        // The player's connection hears of the new mapping before the key events that follow.
        return code;
    }
    void Press(KeySym symbol, bool shift = false)
    {
        const KeyCode code = CodeFor(symbol);
        const KeyCode shiftCode = XKeysymToKeycode(m_Other.Get(), XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_Other.Get(), shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_Other.Get(), code, True, CurrentTime);
        XTestFakeKeyEvent(m_Other.Get(), code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_Other.Get(), shiftCode, False, CurrentTime);
        XSync(m_Other.Get(), False);
    }
    static OnScreenKeyboard Open(const std::string& text, bool multiline)
    {
        OnScreenKeyboard request;
        OpenKeyboard(request, text, 0, false, multiline, false, false, "");
        return request;
    }

    OtherClient m_Other;
    std::vector<KeyCode> m_Remapped;
};

TEST_F(WindowKeyboardTest, TypedKeysCompleteTheRequestWithTheirText)
{
    const OnScreenKeyboard request = Open("ab", false);
    ASSERT_FALSE(IsKeyboardDone());
    // "ab", backspace, "H" (shifted), "é" and "€" of keys mapped to them, a key with Control types nothing.
    Press(XK_BackSpace);
    Press(XK_h, true);
    Press(XK_i);
    Press(XK_eacute);
    Press(0x01000000 | 0x20AC);
    const KeyCode control = XKeysymToKeycode(m_Other.Get(), XK_Control_L);
    XTestFakeKeyEvent(m_Other.Get(), control, True, CurrentTime);
    Press(XK_u);
    XTestFakeKeyEvent(m_Other.Get(), control, False, CurrentTime);
    Press(XK_Return);
    ASSERT_TRUE(PumpUntil(m_Handlers, [] { return IsKeyboardDone(); }));
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_EQ(GetKeyboardText(request), "aHi\xC3\xA9\xE2\x82\xAC");
    EXPECT_FALSE(IsKeyboardVisible());

    // With no request open the keys change nothing.
    Press(XK_x);
    Press(XK_Escape);
    PumpPlatformWindowEvents(m_Handlers);
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_EQ(GetKeyboardText(request), "aHi\xC3\xA9\xE2\x82\xAC");
}

TEST_F(WindowKeyboardTest, ShiftReturnBreaksAMultiLineRequestsLineAndEscapeCancelsIt)
{
    const OnScreenKeyboard request = Open("", true);
    Press(XK_a);
    Press(XK_Return, true);
    Press(XK_b);
    ASSERT_TRUE(PumpUntil(m_Handlers, [&request] { return GetKeyboardText(request) == "a\nb"; }))
        << GetKeyboardText(request);
    EXPECT_FALSE(IsKeyboardDone());
    Press(XK_Escape);
    ASSERT_TRUE(PumpUntil(m_Handlers, [] { return IsKeyboardDone(); }));
    EXPECT_TRUE(IsKeyboardCanceled());
    EXPECT_EQ(GetKeyboardDelegate()->text, "");

    // A new multi-line request ends with Return as its Done button.
    const OnScreenKeyboard second = Open("x", true);
    Press(XK_y);
    Press(XK_KP_Enter);
    ASSERT_TRUE(PumpUntil(m_Handlers, [] { return IsKeyboardDone(); }));
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_EQ(GetKeyboardDelegate()->text, "xy");
}

// The player executable on the sample data with the test's display: no frame count, so it runs until the
// window is closed; iconifying and restoring reach the application's callbacks on the way.
class PlayerProcess
{
public:
    // display: the DISPLAY the player gets; null keeps the test's.
    explicit PlayerProcess(const std::string& userRoot, const char* display = nullptr)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            unsetenv("HALVO_HEADLESS");
            if (display != nullptr)
                setenv("DISPLAY", display, 1);
            execl(HALVO_TEST_PLAYER, HALVO_TEST_PLAYER, "--data", HALVO_TEST_SAMPLE_DATA, "--user-root",
                  userRoot.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_Reader = std::thread(
            [this, fd = out[0]]
            {
                char buffer[4096];
                ssize_t got = 0;
                while ((got = read(fd, buffer, sizeof(buffer))) > 0)
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Output.append(buffer, static_cast<size_t>(got));
                }
                close(fd);
            });
    }
    ~PlayerProcess()
    {
        if (m_Pid > 0 && !m_Exited)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Reader.joinable())
            m_Reader.join();
    }
    bool Started() const { return m_Pid > 0; }
    std::string Output() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Output;
    }
    // Waits (bounded: a sanitized start-up of the scripting runtime takes seconds) until the output has
    // the text.
    bool WaitForOutput(const std::string& text) const
    {
        for (int waited = 0; waited < kPlayerWaitMilliseconds; waited += 10)
        {
            if (Output().find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    }
    // The exit status, or -1 when it did not end in time.
    int WaitForExit()
    {
        for (int waited = 0; waited < kPlayerWaitMilliseconds; waited += 10)
        {
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_Exited = true;
                if (m_Reader.joinable())
                    m_Reader.join();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }

    static const int kPlayerWaitMilliseconds = 120000;

private:
    pid_t m_Pid = -1;
    bool m_Exited = false;
    std::thread m_Reader;
    mutable std::mutex m_Mutex;
    std::string m_Output;
};

// The player's window as another client finds it, waited for as long as the player's start; 0 when none came.
Window WaitForPlayerWindow(Display* display)
{
    Window window = 0;
    for (int waited = 0; waited < PlayerProcess::kPlayerWaitMilliseconds && window == 0; waited += 10)
    {
        window = FindPlayerWindow(display);
        if (window == 0)
            usleep(10000);
    }
    return window;
}

size_t CountOf(const std::string& output, const std::string& text)
{
    size_t found = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++found;
    return found;
}

// Bounded, as the player's start: the frames that take the pointer run at the player's pace.
bool WaitForCount(const PlayerProcess& player, const std::string& text, size_t wanted)
{
    for (int waited = 0; waited < PlayerProcess::kPlayerWaitMilliseconds; waited += 10)
    {
        if (CountOf(player.Output(), text) >= wanted)
            return true;
        usleep(10000);
    }
    return false;
}

TEST(PlayerWindowTest, ThePlayerRunsInItsWindowUntilItIsClosed)
{
    char userRoot[] = "/tmp/halvo-window-XXXXXX";
    ASSERT_NE(mkdtemp(userRoot), nullptr);
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    PlayerProcess player(userRoot);
    ASSERT_TRUE(player.Started());

    const Window window = WaitForPlayerWindow(other.Get());
    ASSERT_NE(window, 0u) << player.Output();
    // The frames run: the window is no one-frame flash.
    ASSERT_TRUE(player.WaitForOutput("-> force accelerometer registration")) << player.Output();
    XWindowAttributes attributes = {};
    ASSERT_TRUE(XGetWindowAttributes(other.Get(), window, &attributes));
    // The sample's device profile: a 768 x 1024 portrait layer.
    EXPECT_EQ(attributes.width, 768);
    EXPECT_EQ(attributes.height, 1024);

    XUnmapWindow(other.Get(), window);
    XSync(other.Get(), False);
    EXPECT_TRUE(player.WaitForOutput("-> applicationWillResignActive()")) << player.Output();
    XMapWindow(other.Get(), window);
    XSync(other.Get(), False);
    EXPECT_TRUE(player.WaitForOutput("-> applicationDidBecomeActive()")) << player.Output();

    SendWindowClose(other.Get(), window);
    EXPECT_EQ(player.WaitForExit(), 0) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(output.find("-> applicationWillTerminate()"), std::string::npos) << output;
    EXPECT_NE(output.find("\nRan "), std::string::npos) << output;
    // Nothing went wrong on the way: engine errors and warnings end with their source file, and the only
    // such entries are the sample script's own Debug.Log lines.
    size_t entries = 0, scriptLines = 0;
    for (size_t at = output.find("(Filename: "); at != std::string::npos; at = output.find("(Filename: ", at + 1))
    {
        ++entries;
        if (output.compare(at, 49, "(Filename: Runtime/ExportGenerated/DebugBindings ") == 0)
            ++scriptLines;
    }
    EXPECT_EQ(entries, scriptLines) << output;
}

// The sample level's on-screen stick under the pointer: pressing on it and dragging up walks the capsule
// forward while the button is held; letting go reports how far it went.
TEST(PlayerWindowTest, DraggingTheSampleStickWalksTheCapsule)
{
    char userRoot[] = "/tmp/halvo-window-XXXXXX";
    ASSERT_NE(mkdtemp(userRoot), nullptr);
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(other.Get(), &eventBase, &errorBase, &major, &minor));
    PlayerProcess player(userRoot);
    ASSERT_TRUE(player.Started());
    const Window window = WaitForPlayerWindow(other.Get());
    ASSERT_NE(window, 0u) << player.Output();
    // Frames run and the sample script has wired the parts.
    ASSERT_TRUE(player.WaitForOutput("-> force accelerometer registration")) << player.Output();
    ASSERT_TRUE(player.WaitForOutput(kSampleSheetLoadedLine)) << player.Output();
    // The whole window on the screen, so the pointer reaches its bottom rows (the server has no window
    // manager: the move is the server's at once).
    XMoveWindow(other.Get(), window, 0, 0);
    XSync(other.Get(), False);
    XWindowAttributes attributes = {};
    ASSERT_TRUE(XGetWindowAttributes(other.Get(), window, &attributes));
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(other.Get(), window, DefaultRootWindow(other.Get()), 0, 0, &rootX, &rootY, &child);
    // The stick's inset counts from the bottom left; the window's pixels from the top left.
    const SampleMoveStick& stick = GetSampleMoveStick();
    const int centreX = stick.inset[0] + stick.inset[2] / 2;
    const int centreY = attributes.height - (stick.inset[1] + stick.inset[3] / 2);
    const auto moveTo = [&](int x, int y)
    {
        XTestFakeMotionEvent(other.Get(), DefaultScreen(other.Get()), rootX + x, rootY + y, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto button = [&](bool press)
    {
        XTestFakeButtonEvent(other.Get(), 1, press ? True : False, CurrentTime);
        XSync(other.Get(), False);
    };

    moveTo(centreX, centreY);
    button(true);
    // The player takes the latest pointer state once a frame: the press is seen before the drag.
    ASSERT_TRUE(player.WaitForOutput(kSampleStickHeldLine)) << player.Output();
    // Up by more than half the stick: full forward.
    for (int step = 1; step <= 4; ++step)
        moveTo(centreX, centreY - step * stick.inset[3] / 6);
    EXPECT_TRUE(player.WaitForOutput(kSampleStickWalkingLine)) << player.Output();
    button(false);
    ASSERT_TRUE(player.WaitForOutput(kSampleStickWalkedLine)) << player.Output();
    const std::string output = player.Output();
    const size_t at = output.find(kSampleStickWalkedLine) + strlen(kSampleStickWalkedLine);
    EXPECT_GT(std::atof(output.c_str() + at), 0.05) << output;
    EXPECT_EQ(output.find("NullReferenceException"), std::string::npos) << output;

    SendWindowClose(other.Get(), window);
    EXPECT_EQ(player.WaitForExit(), 0) << player.Output();
}

// The sample GUI's button under the pointer: a click on its centre is one press of it; a press on it that
// is let go outside is none.
TEST(PlayerWindowTest, ClickingTheSampleGUIButtonLogsOnePressAndAReleaseOutsideNone)
{
    char userRoot[] = "/tmp/halvo-window-XXXXXX";
    ASSERT_NE(mkdtemp(userRoot), nullptr);
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(other.Get(), &eventBase, &errorBase, &major, &minor));
    PlayerProcess player(userRoot);
    ASSERT_TRUE(player.Started());
    const Window window = WaitForPlayerWindow(other.Get());
    ASSERT_NE(window, 0u) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("SampleGUI: Repaint")) << player.Output();
    XMoveWindow(other.Get(), window, 0, 0);
    XSync(other.Get(), False);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(other.Get(), window, DefaultRootWindow(other.Get()), 0, 0, &rootX, &rootY, &child);
    // GUI pixels count from the window's top left.
    const float* rect = kSampleGUIButton.rect;
    const int centreX = static_cast<int>(rect[0] + rect[2] / 2);
    const int centreY = static_cast<int>(rect[1] + rect[3] / 2);
    const auto moveTo = [&](int x, int y)
    {
        XTestFakeMotionEvent(other.Get(), DefaultScreen(other.Get()), rootX + x, rootY + y, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto button = [&](bool press)
    {
        XTestFakeButtonEvent(other.Get(), 1, press ? True : False, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto count = [&](const std::string& text) { return CountOf(player.Output(), text); };
    const auto waitForCount = [&](const std::string& text, size_t wanted)
    { return WaitForCount(player, text, wanted); };
    const std::string pressed = kSampleGUIPressedLine;

    // A click on the centre: the press makes the button hold the pointer, the release inside is its click.
    moveTo(centreX, centreY);
    button(true);
    ASSERT_TRUE(waitForCount(kSampleGUIHeldLine, 1)) << player.Output();
    button(false);
    ASSERT_TRUE(waitForCount(pressed + "1", 1)) << player.Output();
    ASSERT_TRUE(waitForCount(kSampleGUILetGoLine, 1)) << player.Output();

    // Pressed on it, let go outside the button (and outside the box): no click.
    button(true);
    ASSERT_TRUE(waitForCount(kSampleGUIHeldLine, 2)) << player.Output();
    moveTo(centreX + 200, centreY + 300);
    button(false);
    ASSERT_TRUE(waitForCount(kSampleGUILetGoLine, 2)) << player.Output();
    // Another click on the centre is the second one: the release outside counted for nothing.
    moveTo(centreX, centreY);
    button(true);
    ASSERT_TRUE(waitForCount(kSampleGUIHeldLine, 3)) << player.Output();
    button(false);
    ASSERT_TRUE(waitForCount(pressed + "2", 1)) << player.Output();
    EXPECT_EQ(count(pressed + "1"), 1u) << player.Output();
    EXPECT_EQ(count(pressed + "2"), 1u) << player.Output();
    EXPECT_EQ(count(pressed + "3"), 0u) << player.Output();

    SendWindowClose(other.Get(), window);
    EXPECT_EQ(player.WaitForExit(), 0) << player.Output();
}

// The sample cube carries the game's input dispatcher: a press at the cube's pixel reaches its receiver as
// a press on the cube and as a press anywhere; a press at empty sky only as the second.
TEST(PlayerWindowTest, PressesOnTheSampleCubeAndOnTheSkyReachTheCubesReceiver)
{
    char userRoot[] = "/tmp/halvo-window-XXXXXX";
    ASSERT_NE(mkdtemp(userRoot), nullptr);
    OtherClient other;
    ASSERT_NE(other.Get(), nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(other.Get(), &eventBase, &errorBase, &major, &minor));
    PlayerProcess player(userRoot);
    ASSERT_TRUE(player.Started());
    const Window window = WaitForPlayerWindow(other.Get());
    ASSERT_NE(window, 0u) << player.Output();
    // The receiver says where the cube is once the level has started.
    ASSERT_TRUE(player.WaitForOutput(kSampleCubeAtLine)) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("-> force accelerometer registration")) << player.Output();
    const std::string start = player.Output();
    int cubeX = -1, cubeY = -1, screenWidth = 0, screenHeight = 0;
    ASSERT_EQ(std::sscanf(start.c_str() + start.find(kSampleCubeAtLine) + strlen(kSampleCubeAtLine), "%d, %d of %d x %d",
                          &cubeX, &cubeY, &screenWidth, &screenHeight),
              4)
        << start;
    XMoveWindow(other.Get(), window, 0, 0);
    XSync(other.Get(), False);
    XWindowAttributes attributes = {};
    ASSERT_TRUE(XGetWindowAttributes(other.Get(), window, &attributes));
    ASSERT_EQ(attributes.width, screenWidth);
    ASSERT_EQ(attributes.height, screenHeight);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(other.Get(), window, DefaultRootWindow(other.Get()), 0, 0, &rootX, &rootY, &child);
    const auto count = [&](const std::string& text) { return CountOf(player.Output(), text); };
    // Screen pixels count from the bottom left, the window's from the top left.
    const auto press = [&](int x, int y)
    {
        XTestFakeMotionEvent(other.Get(), DefaultScreen(other.Get()), rootX + x, rootY + (attributes.height - 1 - y),
                             CurrentTime);
        XTestFakeButtonEvent(other.Get(), 1, True, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto release = [&]
    {
        XTestFakeButtonEvent(other.Get(), 1, False, CurrentTime);
        XSync(other.Get(), False);
    };
    const auto waitForCount = [&](const std::string& text, size_t wanted)
    { return WaitForCount(player, text, wanted); };

    press(cubeX, cubeY);
    EXPECT_TRUE(waitForCount(kSamplePressAnywhereLine, 1)) << player.Output();
    release();
    EXPECT_EQ(count(kSampleCubePressedLine), 1u) << player.Output();
    // The sky at the window's top edge: nothing is hit there.
    press(attributes.width / 2, attributes.height - 3);
    EXPECT_TRUE(waitForCount(kSamplePressAnywhereLine, 2)) << player.Output();
    release();
    // A press on the cube once more, so the sky's lines have surely come and gone.
    press(cubeX, cubeY);
    EXPECT_TRUE(waitForCount(kSamplePressAnywhereLine, 3)) << player.Output();
    release();
    EXPECT_EQ(count(kSampleCubePressedLine), 2u) << "the press at the sky is no press on the cube\n" << player.Output();
    const std::string output = player.Output();
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    SendWindowClose(other.Get(), window);
    EXPECT_EQ(player.WaitForExit(), 0) << player.Output();
}

TEST(PlayerWindowTest, AnUnreachableDisplayLeavesThePlayerHeadlessWithItsFrameBudget)
{
    char userRoot[] = "/tmp/halvo-window-XXXXXX";
    ASSERT_NE(mkdtemp(userRoot), nullptr);
    PlayerProcess player(userRoot, ":4093");
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.WaitForExit(), 0) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(output.find("X11: cannot open the display ':4093'"), std::string::npos) << output;
    EXPECT_NE(output.find("X11: no window could be opened; drawing headless"), std::string::npos) << output;
    EXPECT_NE(output.find("Ran 10 frames; screenshot "), std::string::npos) << output;
}
} // namespace
