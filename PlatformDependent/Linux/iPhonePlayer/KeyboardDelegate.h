#pragma once
// The on-screen keyboard as a model without a window system: one KeyboardDelegate owns a single-line text
// field inside a toolbar and a multi-line text view above a toolbar of its own, follows the keyboard's
// notifications (posted by the platform, or by tests) to place them over the game view, and records whether
// the keyboard is visible and whether the current request is done or cancelled. Scripts poll it; nothing is
// sent back to them. Frames are in the game view's points, origin top-left.
//
// The delegate is made on first need and lives for the whole process.
//
// Threading: main thread only.

#include <string>

#include "PlatformDependent/Linux/X11Window.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

// A text control of the platform as far as the keyboard uses it.
struct KeyboardTextControl
{
    Rectf frame;
    bool hidden = false;
    std::string text;
    std::string placeholder;
    int keyboardType = 0;
    // 0 default, 1 no.
    int autocorrectionType = 0;
    bool secureTextEntry = false;
    // 0 default, 1 alert.
    int keyboardAppearance = 0;
    int returnKeyType = 0;
    float fontSize = 0.0f;
    bool firstResponder = false;
    // A subview of the game view.
    bool inView = false;
};

struct KeyboardToolbar
{
    Rectf frame;
    bool hidden = true;
    bool inView = false;
    // The bar's items: Done and Cancel, after the text field on the field's bar.
    int itemCount = 0;
};

// The native side of one script keyboard request; its script object owns it.
struct OnScreenKeyboard
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// What the layout reads of the screen: the device orientation (1 and 2 portrait), the main screen's
// application frame and bounds, the game view's height and the screen's dots per inch.
struct KeyboardScreenMetrics
{
    int deviceOrientation = 1;
    Rectf applicationFrame = Rectf(0.0f, 0.0f, 320.0f, 480.0f);
    Rectf screenBounds = Rectf(0.0f, 0.0f, 320.0f, 480.0f);
    float viewHeight = 480.0f;
    float dpi = 160.0f;
};
void SetKeyboardScreenMetrics(const KeyboardScreenMetrics& metrics);
const KeyboardScreenMetrics& GetKeyboardScreenMetrics();

class KeyboardDelegate
{
public:
    std::string text;
    KeyboardTextControl textView;
    KeyboardTextControl textField;
    // The control and toolbar of the current request; null before the first.
    KeyboardTextControl* inputView = nullptr;
    KeyboardToolbar viewToolbar;
    KeyboardToolbar fieldToolbar;
    KeyboardToolbar* toolbar = nullptr;
    bool multiline = false;
    bool active = false;
    bool done = false;
    bool canceled = false;
    bool visible = false;

    // Buttons and the return key.
    void TextFieldDone();
    void TextViewDone();
    void TextFieldCancel();
    void TextViewCancel();
    bool TextFieldShouldReturn();

    // The keyboard's notifications; a show without its user info is ignored.
    void KeyboardDidShow(bool hasUserInfo, const Vector2f& center, const Vector2f& size);
    void KeyboardDidChangeFrame(const Rectf& endFrame);
    void KeyboardWillHide();

    void Show(const OnScreenKeyboard& request);
    void Close();

private:
    void Layout(const Vector2f& size, const Vector2f& origin);
};

// Null until CreateKeyboardDelegate.
KeyboardDelegate* GetKeyboardDelegate();
void CreateKeyboardDelegate();

// Fills the request, sets the delegate's text and shows the keyboard (closing an open request first).
// Keyboard types outside 0 to 7 are taken as 0.
void OpenKeyboard(OnScreenKeyboard& request, const std::string& text, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert, const std::string& placeholder);
void CloseKeyboard();
// What the level loader calls: closes the keyboard when a delegate exists.
void CloseKeyboardIfOpen();
// The request's control's text when it has one, else the delegate's; empty without a delegate.
std::string GetKeyboardText(const OnScreenKeyboard& request);
bool IsKeyboardVisible();
// False without a delegate: no request has ended that was never made.
bool IsKeyboardDone();
bool IsKeyboardCanceled();
void HideKeyboardForRotation();
void ShowKeyboardAfterRotation();
// The keyboard's rectangle in the game view; zero while none is shown.
Rectf GetKeyboardArea();

// The notifications as the platform posts them: they reach the delegate when one exists.
void PostKeyboardDidShow(const Vector2f& center, const Vector2f& size);
void PostKeyboardDidShowWithoutUserInfo();
void PostKeyboardDidChangeFrame(const Rectf& endFrame);
void PostKeyboardWillHide();
// What brings the system keyboard up when a control takes the focus (a request opening, or the keyboard
// coming back after a rotation); null, the default, leaves the notifications to whoever posts them.
typedef void (*KeyboardFocusFunction)();
void SetKeyboardFocusFunction(KeyboardFocusFunction function);
// The player's system keyboard: the layout metrics from the device profile, the game view and the current
// orientation, then the keyboard's appearance posted (the view's width, the profile's height for the
// orientation, at the view's bottom edge).
void PresentSystemKeyboard();

// What the player types into the current request's control.
void TypeKeyboardText(const std::string& text);

// A desktop keyboard's keys for the open request (one whose control has the focus); each answers false,
// doing nothing, while no request is open. Text is UTF-8 added at the end of the control's text;
// backspace takes its last character away.
bool KeyboardInsertText(const std::string& text);
bool KeyboardDeleteBackward();
// Return confirms as the field's return key and the view's Done button do; with lineBreak a multi-line
// request takes a line break instead.
bool KeyboardReturnKey(bool lineBreak);
// Escape is the request's Cancel button.
bool KeyboardEscapeKey();
// A desktop window's key as the request takes it: Backspace, Return (with Shift a line break where the
// request is multi-line) and Escape.
void KeyboardWindowKey(PlatformWindowKey key, bool shift);
