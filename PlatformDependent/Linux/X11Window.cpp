#include "PlatformDependent/Linux/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
    ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask | ExposureMask;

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
};

MainWindow s_Window;
// The process's connection; null until the first window.
Display* s_Connection = nullptr;
bool s_Requested = false;
const std::string kNoTitle;

int OnXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    ErrorString(FormatString("X11: %s (request %d.%d, resource 0x%lx)", text, static_cast<int>(event->request_code),
                             static_cast<int>(event->minor_code), event->resourceid));
    return 0;
}

int OnXIOError(Display*)
{
    // Xlib ends the process once this returns: say why first.
    ErrorString("X11: the connection to the display was lost");
    return 0;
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

float LayerY(const MainWindow& w, int y)
{
    return static_cast<float>(y - (w.windowHeight - w.height));
}

void Handle(MainWindow& w, const XEvent& event, const X11WindowHandlers& handlers)
{
    switch (event.type)
    {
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
    s_Connection = display;
    XSetErrorHandler(&OnXError);
    XSetIOErrorHandler(&OnXIOError);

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
    XMapWindow(display, w.window);
    XSync(display, False);
    WaitUntilMapped(w);
    s_Window = w;
    return true;
}

void ClosePlatformWindow()
{
    if (s_Window.display == nullptr)
        return;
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
    while (s_Window.display != nullptr && XPending(s_Window.display) > 0)
    {
        XEvent event;
        XNextEvent(s_Window.display, &event);
        Handle(s_Window, event, handlers);
        ++handled;
    }
    return handled;
}
