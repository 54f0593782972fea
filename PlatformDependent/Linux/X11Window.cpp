#include "PlatformDependent/Linux/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <time.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A window manager may take a while to reparent and show a new window; past this we go on regardless.
const int kMapWaitMilliseconds = 5000;
const long kEventMask =
    ButtonPressMask | ButtonReleaseMask | Button1MotionMask | KeyPressMask | StructureNotifyMask | ExposureMask;

struct MainWindow
{
    Display* display = nullptr;
    Window window = 0;
    unsigned long visualID = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    int width = 0;
    int height = 0;
    // The window's own size as the server last told it; the layer sits at its bottom-left.
    int windowHeight = 0;
    bool active = true;
    std::string title;
    // The input context that turns key presses into text; null without an input method.
    XIC inputContext = nullptr;
};

MainWindow s_Window;
// The process's connection; null until the first window.
Display* s_Connection = nullptr;
// The connection's input method (the library's own when no server runs); null when there is none.
XIM s_InputMethod = nullptr;
bool s_Requested = false;
bool s_DisplayLost = false;
PlatformDisplayLostFunction s_DisplayLostFunction = nullptr;
const std::string kNoTitle;

int OnXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    ErrorString(FormatString("X11: %s (request %d.%d, resource 0x%lx)", text, static_cast<int>(event->request_code),
                             static_cast<int>(event->minor_code), event->resourceid));
    return 0;
}

int OnXIOError(Display* display)
{
    if (s_DisplayLost)
        return 0;
    s_DisplayLost = true;
    ErrorString(FormatString("X11: the connection to the display '%s' was lost", DisplayString(display)));
    if (s_DisplayLostFunction != nullptr)
        s_DisplayLostFunction();
    return 0;
}

// In place of the library's exit: the player ends through its own quit, which runs the scripts' quit
// messages and saves the preferences. The library marks the connection dead, so later calls do nothing.
void OnXIOErrorExit(Display*, void*)
{
}

long NowMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Bool IsMapNotifyOf(Display*, XEvent* event, XPointer window)
{
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

// Waits for the window's MapNotify and takes it from the queue (the window starts active, so that first
// mapping is no activation). Other events stay queued for the pump.
void WaitUntilMapped(MainWindow& w)
{
    const long deadline = NowMilliseconds() + kMapWaitMilliseconds;
    XEvent event;
    for (;;)
    {
        if (XCheckIfEvent(w.display, &event, &IsMapNotifyOf, reinterpret_cast<XPointer>(&w.window)))
            return;
        const long left = deadline - NowMilliseconds();
        if (left <= 0)
            return;
        pollfd fd = {ConnectionNumber(w.display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left < 50 ? left : 50));
    }
}

void SetTitle(MainWindow& w, const std::string& title)
{
    XStoreName(w.display, w.window, title.c_str());
    const Atom netName = XInternAtom(w.display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(w.display, "UTF8_STRING", False);
    XChangeProperty(w.display, w.window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint classHint;
    char name[] = "HalvoPlayer";
    classHint.res_name = name;
    classHint.res_class = name;
    XSetClassHint(w.display, w.window, &classHint);
}

// The layer's size is the device's screen: the window manager is asked to keep the window at it.
void FixSize(MainWindow& w)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    hints->flags = PMinSize | PMaxSize | PBaseSize;
    hints->min_width = hints->max_width = hints->base_width = w.width;
    hints->min_height = hints->max_height = hints->base_height = w.height;
    XSetWMNormalHints(w.display, w.window, hints);
    XFree(hints);
}

// Keysyms of the Latin-1 range and the Unicode keysyms are their code points; anything else has no text
// without an input method.
std::string KeysymText(KeySym keysym)
{
    unsigned long code = 0;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        code = keysym;
    else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
        code = keysym - 0x01000000;
    else
        return std::string();
    std::string text;
    if (code < 0x80)
        text += static_cast<char>(code);
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// Control characters (and DEL) are no text: a key held with Control types nothing.
std::string WithoutControlCharacters(const char* bytes, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != 0x7F)
            text += static_cast<char>(c);
    }
    return text;
}

void HandleKeyPress(MainWindow& w, XKeyEvent& event, const X11WindowHandlers& handlers)
{
    char buffer[64] = {};
    KeySym keysym = NoSymbol;
    std::string text;
    if (w.inputContext != nullptr)
    {
        Status status = 0;
        int length = Xutf8LookupString(w.inputContext, &event, buffer, sizeof(buffer) - 1, &keysym, &status);
        if (status == XBufferOverflow)
            length = 0;
        if (status != XLookupChars && status != XLookupBoth)
            length = 0;
        if (status == XLookupNone)
            keysym = NoSymbol;
        text = WithoutControlCharacters(buffer, length);
    }
    else
    {
        XLookupString(&event, buffer, sizeof(buffer) - 1, &keysym, nullptr);
        text = KeysymText(keysym);
    }
    const bool shift = (event.state & ShiftMask) != 0;
    switch (keysym)
    {
    case XK_BackSpace:
        if (handlers.key)
            handlers.key(kPlatformWindowKeyBackspace, shift);
        return;
    case XK_Return:
    case XK_KP_Enter:
        if (handlers.key)
            handlers.key(kPlatformWindowKeyReturn, shift);
        return;
    case XK_Escape:
        if (handlers.key)
            handlers.key(kPlatformWindowKeyEscape, shift);
        return;
    default:
        break;
    }
    if (!text.empty() && handlers.text)
        handlers.text(text);
}

void MakeInputContext(MainWindow& w)
{
    if (s_InputMethod == nullptr)
        return;
    w.inputContext = XCreateIC(s_InputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                               w.window, XNFocusWindow, w.window, static_cast<char*>(nullptr));
    if (w.inputContext != nullptr)
        XSetICFocus(w.inputContext);
}

float LayerY(const MainWindow& w, int y)
{
    return static_cast<float>(y - (w.windowHeight - w.height));
}

void Handle(MainWindow& w, const XEvent& event, const X11WindowHandlers& handlers)
{
    switch (event.type)
    {
    case KeyPress:
    {
        XKeyEvent key = event.xkey;
        HandleKeyPress(w, key, handlers);
        break;
    }
    case ButtonPress:
        if (event.xbutton.button == Button1 && handlers.pointerDown)
            handlers.pointerDown(static_cast<float>(event.xbutton.x), LayerY(w, event.xbutton.y),
                                 event.xbutton.time / 1000.0);
        break;
    case MotionNotify:
        if ((event.xmotion.state & Button1Mask) != 0 && handlers.pointerMove)
            handlers.pointerMove(static_cast<float>(event.xmotion.x), LayerY(w, event.xmotion.y),
                                 event.xmotion.time / 1000.0);
        break;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && handlers.pointerUp)
            handlers.pointerUp(static_cast<float>(event.xbutton.x), LayerY(w, event.xbutton.y),
                               event.xbutton.time / 1000.0);
        break;
    case UnmapNotify:
        if (event.xunmap.window == w.window && w.active)
        {
            w.active = false;
            if (handlers.resignActive)
                handlers.resignActive();
        }
        break;
    case MapNotify:
        if (event.xmap.window == w.window && !w.active)
        {
            w.active = true;
            if (handlers.becomeActive)
                handlers.becomeActive();
        }
        break;
    case MappingNotify:
    {
        // The keyboard's layout changed: the library's copy is read again before the next key.
        XMappingEvent mapping = event.xmapping;
        XRefreshKeyboardMapping(&mapping);
        break;
    }
    case ConfigureNotify:
        if (event.xconfigure.window == w.window)
            w.windowHeight = event.xconfigure.height;
        break;
    case ClientMessage:
        if (event.xclient.message_type == w.protocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == w.deleteWindow && handlers.close)
            handlers.close();
        break;
    case DestroyNotify:
        // Someone else destroyed the window: as good as closing it.
        if (event.xdestroywindow.window == w.window && handlers.close)
            handlers.close();
        break;
    default:
        break;
    }
}
} // namespace

bool ShouldOpenPlatformWindow(bool headlessOption)
{
    if (headlessOption)
        return false;
    const char* headless = std::getenv("HALVO_HEADLESS");
    if (headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0)
        return false;
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

void SetPlatformWindowRequested(bool requested)
{
    s_Requested = requested;
}

bool IsPlatformWindowRequested()
{
    return s_Requested;
}

bool OpenPlatformWindow(int width, int height, const std::string& title, const char* displayName)
{
    if (s_Window.display != nullptr)
    {
        ErrorString("X11: a window is already open");
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("X11: no window of %d x %d pixels", width, height));
        return false;
    }
    const bool reuse = s_Connection != nullptr &&
                       (displayName == nullptr || std::strcmp(displayName, DisplayString(s_Connection)) == 0);
    Display* display = reuse ? s_Connection : XOpenDisplay(displayName);
    if (display == nullptr)
    {
        const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
        ErrorString(FormatString("X11: cannot open the display '%s'", name != nullptr ? name : ""));
        return false;
    }
    if (s_Connection != nullptr && display != s_Connection)
    {
        ErrorString(FormatString("X11: the player is already connected to the display '%s'",
                                 DisplayString(s_Connection)));
        XCloseDisplay(display);
        return false;
    }
    if (s_Connection == nullptr)
    {
        XSetErrorHandler(&OnXError);
        XSetIOErrorHandler(&OnXIOError);
        XSetIOErrorExitHandler(display, &OnXIOErrorExit, nullptr);
        // Without an input method the keys' own symbols give the text (Latin-1 and Unicode keysyms).
        s_InputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    s_Connection = display;

    MainWindow w;
    w.display = display;
    w.width = width;
    w.height = height;
    w.windowHeight = height;
    w.title = title;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    w.visualID = XVisualIDFromVisual(visual);
    XSetWindowAttributes attributes = {};
    attributes.event_mask = kEventMask;
    attributes.background_pixel = BlackPixel(display, screen);
    w.window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, DefaultDepth(display, screen), InputOutput, visual,
                             CWEventMask | CWBackPixel, &attributes);
    if (w.window == 0)
    {
        ErrorString("X11: cannot create the window");
        return false;
    }
    SetTitle(w, title);
    FixSize(w);
    w.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    w.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, w.window, &w.deleteWindow, 1);
    // The window takes the keyboard's focus from the window manager, as the keyboard types into it.
    if (XWMHints* wmHints = XAllocWMHints())
    {
        wmHints->flags = InputHint;
        wmHints->input = True;
        XSetWMHints(display, w.window, wmHints);
        XFree(wmHints);
    }
    MakeInputContext(w);
    XMapWindow(display, w.window);
    XSync(display, False);
    WaitUntilMapped(w);
    s_Window = w;
    return true;
}

bool ResizePlatformWindow(int width, int height)
{
    if (s_Window.display == nullptr || s_DisplayLost || width <= 0 || height <= 0)
        return false;
    if (width == s_Window.width && height == s_Window.height)
        return true;
    s_Window.width = width;
    s_Window.height = height;
    // Until the server confirms it, the window is taken to have the size asked for.
    s_Window.windowHeight = height;
    FixSize(s_Window);
    XResizeWindow(s_Window.display, s_Window.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The drawing surface reads the window's size from the server at the next present.
    XSync(s_Window.display, False);
    return true;
}

void ClosePlatformWindow()
{
    if (s_Window.display == nullptr)
        return;
    // A dead connection takes no more requests: the window went with the server.
    if (s_DisplayLost)
    {
        s_Window = MainWindow();
        return;
    }
    if (s_Window.inputContext != nullptr)
        XDestroyIC(s_Window.inputContext);
    XDestroyWindow(s_Window.display, s_Window.window);
    // What is still queued for the window is of no use to the next one.
    XSync(s_Window.display, True);
    s_Window = MainWindow();
}

bool HasPlatformWindow()
{
    return s_Window.display != nullptr;
}

void* GetPlatformWindowDisplay()
{
    return s_Window.display;
}

unsigned long GetPlatformWindowHandle()
{
    return s_Window.window;
}

unsigned long GetPlatformWindowVisualID()
{
    return s_Window.visualID;
}

int GetPlatformWindowWidth()
{
    return s_Window.width;
}

int GetPlatformWindowHeight()
{
    return s_Window.height;
}

const std::string& GetPlatformWindowTitle()
{
    return s_Window.display != nullptr ? s_Window.title : kNoTitle;
}

int PumpPlatformWindowEvents(const X11WindowHandlers& handlers)
{
    if (s_Window.display == nullptr)
        return 0;
    int handled = 0;
    // A handler may close the window (and with it the connection): look again before each event.
    while (s_Window.display != nullptr && !s_DisplayLost && XPending(s_Window.display) > 0)
    {
        XEvent event;
        XNextEvent(s_Window.display, &event);
        ++handled;
        // The input method takes the keys of a sequence it composes; the last one brings the text.
        if (XFilterEvent(&event, None))
            continue;
        Handle(s_Window, event, handlers);
    }
    return handled;
}

void SetPlatformDisplayLostFunction(PlatformDisplayLostFunction function)
{
    s_DisplayLostFunction = function;
}

bool IsPlatformDisplayLost()
{
    return s_DisplayLost;
}

bool CheckPlatformDisplayConnection()
{
    if (s_Connection == nullptr || s_DisplayLost)
        return false;
    // Reading what is waiting finds a closed connection at once (the lost-display report runs inside).
    XPending(s_Connection);
    return !s_DisplayLost;
}
