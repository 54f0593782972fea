#pragma once
// The player's desktop window on X11: one window per process, of the layer's pixel size, that the drawing
// surface presents into (GlesSupport.h takes its display, window and visual). Its events are pumped between
// frames: the left button is the finger, keys type into the on-screen keyboard, unmapping (iconify) and mapping
// again are the application's resign-active and become-active, the window manager's close request is the end.
// The window turns with the layer when the device's orientation turns it (ResizePlatformWindow). Losing the
// connection to the display is reported once (SetPlatformDisplayLostFunction) instead of ending the process.
//
// Xlib stays out of this header (its macros clash with engine names): the display is a Display* as void*,
// the window and the visual id are the X ids. Main thread only.

#include <functional>
#include <string>

// The keys with a meaning of their own; every other key is the text it types.
enum PlatformWindowKey
{
    kPlatformWindowKeyBackspace = 1,
    kPlatformWindowKeyReturn = 2,
    kPlatformWindowKeyEscape = 3,
};

// What a pump hands on. Pointer positions are pixels of the layer, origin at its top-left; timestamps are
// seconds of the X server's clock. Empty handlers drop their events.
struct X11WindowHandlers
{
    // Text a key press typed, UTF-8 (the input method's, so composed characters arrive whole); never a
    // control character.
    std::function<void(const std::string& text)> text;
    // Backspace, Return (the keypad's Enter too) and Escape; shift: a Shift key was held.
    std::function<void(PlatformWindowKey key, bool shift)> key;
    std::function<void(float x, float y, double timestamp)> pointerDown;
    std::function<void(float x, float y, double timestamp)> pointerMove;
    std::function<void(float x, float y, double timestamp)> pointerUp;
    std::function<void()> resignActive;
    std::function<void()> becomeActive;
    std::function<void()> close;
};

// A window where a display is named (DISPLAY set and not empty), unless headless is forced by the option
// or by HALVO_HEADLESS set to anything but "0" or empty.
bool ShouldOpenPlatformWindow(bool headlessOption);

// Whether the graphics start-up opens the window (CreatePlatformGfxDevice); off unless the player asks.
void SetPlatformWindowRequested(bool requested);
bool IsPlatformWindowRequested();

// Opens the window on the display named by DISPLAY (displayName null) or the one given, maps it and waits
// until it is shown. The window keeps the given size (the window manager is asked not to resize it). The
// connection to the display is made once and kept for the process, as the drawing context's display
// lives on it; a later window on another display is refused. False, with the reason logged and no window
// left, when the display cannot be reached or a window exists.
bool OpenPlatformWindow(int width, int height, const std::string& title, const char* displayName = nullptr);
// The layer turned or changed size: the window takes the new size (and asks the window manager to keep
// that one). False, nothing changed, without a window or for a size no window can have.
bool ResizePlatformWindow(int width, int height);
// Destroys the window (the connection stays); the surface on it must be gone first.
void ClosePlatformWindow();
bool HasPlatformWindow();

// Valid while the window is open: the Display*, the Window, its visual id and the layer's size.
void* GetPlatformWindowDisplay();
unsigned long GetPlatformWindowHandle();
unsigned long GetPlatformWindowVisualID();
int GetPlatformWindowWidth();
int GetPlatformWindowHeight();
// The title set on the window (the product name).
const std::string& GetPlatformWindowTitle();

// Handles every event that is waiting, without blocking; answers how many there were. Nothing without a
// window, and nothing once the display is lost.
int PumpPlatformWindowEvents(const X11WindowHandlers& handlers);

// Called once, on the main thread from inside the X library, when the connection to the display breaks
// (the server went away): "X11: the connection to the display '%s' was lost" is logged first. Every X call
// after it does nothing, so the function only asks for the end; the process is not ended by the library.
// Null: only the log line.
typedef void (*PlatformDisplayLostFunction)();
void SetPlatformDisplayLostFunction(PlatformDisplayLostFunction function);
bool IsPlatformDisplayLost();
// Looks at the connection without blocking: false once it is lost (the report runs then, if this is where
// the loss shows first) or when there is none.
bool CheckPlatformDisplayConnection();
