/*
 * Runs the on-screen keyboard's state from opening to the end of a request. OpenKeyboard stores
 * the text and calls Show, which points inputView and toolbar at the single-line or the multi-line
 * pair and takes the focus last. The focus function may post the keyboard's appearance at once,
 * and Layout then places the bar above it. Typed keys change the focused control's own text, which
 * reaches the delegate's text when the request is confirmed or when GetKeyboardText polls it.
 * Done, Cancel and Return end in Close, whose done flag stays set until the next Show.
 */
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/Device/ViewRecord.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
KeyboardDelegate* s_Delegate = nullptr;
// Layout and the off-screen test in KeyboardDidChangeFrame read these, so they have to be current
// before a notification is posted.
KeyboardScreenMetrics s_Metrics;
Rectf s_KeyboardArea;
KeyboardFocusFunction s_Focus = nullptr;

void TakeFocus()
{
    if (s_Focus != nullptr)
        s_Focus();
}

// In points. Layout gives both bars this height, in place of the 64 they are created with.
const float kToolbarHeight = 48.0f;
// The field shares its bar with the Done and Cancel buttons.
const float kFieldButtonsWidth = 154.0f;

void RemoveFromView(KeyboardTextControl& control)
{
    control.inView = false;
}
} // namespace

void SetKeyboardScreenMetrics(const KeyboardScreenMetrics& metrics)
{
    s_Metrics = metrics;
}

const KeyboardScreenMetrics& GetKeyboardScreenMetrics()
{
    return s_Metrics;
}

KeyboardDelegate* GetKeyboardDelegate()
{
    return s_Delegate;
}

void CreateKeyboardDelegate()
{
    // A second call must not replace the delegate: inputView and toolbar point into it, and an
    // open request would be lost.
    if (s_Delegate != nullptr)
        return;
    // Lives for the whole process, as the notifications may arrive at any time.
    s_Delegate = HALVO_NEW(KeyboardDelegate, kMemPermanent)();
    KeyboardDelegate& d = *s_Delegate;
    d.textView.frame = Rectf(0.0f, 480.0f, 480.0f, 30.0f);
    d.textView.fontSize = 18.0f;
    d.textView.hidden = true;
    d.viewToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
    d.viewToolbar.hidden = true;
    d.viewToolbar.itemCount = 2;
    // Layout later changes only this width; the origin and the height of 30 stay. The field's own
    // hidden flag is not used here, as its bar is what gets hidden and shown.
    d.textField.frame = Rectf(0.0f, 0.0f, 120.0f, 30.0f);
    d.textField.fontSize = 20.0f;
    d.fieldToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
    d.fieldToolbar.hidden = true;
    d.fieldToolbar.itemCount = 3;
}

// Starts a request on the control that fits it. The delegate's text must be set beforehand, as it
// becomes the control's starting text.
void KeyboardDelegate::Show(const OnScreenKeyboard& request)
{
    // The old request is closed before multiline changes, because Close uses multiline, inputView
    // and toolbar to find what it has to take down. Close leaves the text alone, so the new
    // request's text survives it.
    if (active)
        Close();
    multiline = request.multiline;
    KeyboardTextControl& control = multiline ? textView : textField;
    control.text = text;
    control.keyboardType = request.keyboardType;
    control.autocorrectionType = request.autocorrection ? 0 : 1;
    control.secureTextEntry = request.secure;
    control.keyboardAppearance = request.alert ? 1 : 0;
    if (multiline)
    {
        inputView = &textView;
        toolbar = &viewToolbar;
        textView.inView = true;
    }
    else
    {
        textField.placeholder = request.placeholder;
        textField.returnKeyType = 0;
        inputView = &textField;
        toolbar = &fieldToolbar;
    }
    toolbar->inView = true;
    inputView->firstResponder = true;
    // Resets the flags after the Close above, which has just set done for the previous request.
    done = false;
    canceled = false;
    active = true;
    // Must stay last: PresentSystemKeyboard, when it is the focus function, posts the appearance
    // inside this call, and KeyboardDidShow ignores it while inputView is null and lays out
    // whatever toolbar and multiline say.
    TakeFocus();
}

// Ends the request without reading the control, so the Done paths copy its text first. The
// inputView and toolbar pointers are kept, and the text remains readable afterwards.
void KeyboardDelegate::Close()
{
    KeyboardWillHide();
    if (inputView != nullptr)
    {
        inputView->firstResponder = false;
        // The controls are kept for the next request.
        if (multiline)
            RemoveFromView(*inputView);
    }
    if (toolbar != nullptr)
        toolbar->inView = false;
    done = true;
}

void KeyboardDelegate::TextFieldDone()
{
    text = textField.text;
    Close();
}

void KeyboardDelegate::TextViewDone()
{
    text = textView.text;
    Close();
}

// A cancelled request reads as both cancelled and done, since Close sets done and leaves canceled
// as it is.
void KeyboardDelegate::TextFieldCancel()
{
    text.clear();
    canceled = true;
    Close();
}

void KeyboardDelegate::TextViewCancel()
{
    text.clear();
    canceled = true;
    Close();
}

// The return key on the single-line field confirms just as its Done button does.
bool KeyboardDelegate::TextFieldShouldReturn()
{
    text = textField.text;
    Close();
    return true;
}

void KeyboardDelegate::KeyboardDidShow(bool hasUserInfo, const Vector2f& center, const Vector2f& size)
{
    if (!hasUserInfo || inputView == nullptr)
        return;
    // The notification gives the keyboard's centre, while Layout wants its top-left corner. A 320
    // by 216 keyboard centred at (160, 372) has its origin at (0, 264).
    Layout(size, Vector2f(center.x - size.x * 0.5f, center.y - size.y * 0.5f));
    if (toolbar != nullptr)
        toolbar->hidden = false;
    active = true;
    visible = true;
}

// Follows a keyboard that moves or resizes. It is first taken as shown, and the test below reverts
// that when the new frame lies under the view.
void KeyboardDelegate::KeyboardDidChangeFrame(const Rectf& endFrame)
{
    if (toolbar != nullptr)
        toolbar->hidden = false;
    active = true;
    visible = true;
    // The game view covers the window from its origin: the frame needs no conversion.
    if (endFrame.y >= s_Metrics.viewHeight)
    {
        active = false;
        visible = false;
        if (toolbar != nullptr)
            toolbar->hidden = true;
        textView.hidden = true;
        return;
    }
    if (inputView != nullptr)
        Layout(Vector2f(endFrame.width, endFrame.height), Vector2f(endFrame.x, endFrame.y));
}

// The keyboard area is cleared even when no request was ever made; the rest needs a control.
// Neither done nor firstResponder changes here, so hiding alone does not end a request.
void KeyboardDelegate::KeyboardWillHide()
{
    s_KeyboardArea = Rectf();
    if (inputView == nullptr)
        return;
    if (toolbar != nullptr)
        toolbar->hidden = true;
    textView.hidden = true;
    active = false;
    visible = false;
}

// Stacks the current request's controls upwards from the keyboard's top edge. Before the first
// Show there is no toolbar, and the recorded keyboard area is then left unchanged too.
void KeyboardDelegate::Layout(const Vector2f& size, const Vector2f& origin)
{
    // The status bar's share of the screen, measured across in portrait and down otherwise.
    const bool portrait = s_Metrics.deviceOrientation == 1 || s_Metrics.deviceOrientation == 2;
    // Zero when the application frame fills the screen, as PresentSystemKeyboard sets it up.
    const float d = portrait ? s_Metrics.applicationFrame.width - s_Metrics.screenBounds.width
                             : s_Metrics.applicationFrame.height - s_Metrics.screenBounds.height;
    if (toolbar == nullptr)
        return;
    if (!multiline)
    {
        // With the keyboard's top at 264, a width of 320 and d = 0, the bar starts at 216 and the
        // field becomes 320 - 154 = 166 wide.
        toolbar->frame = Rectf(0.0f, origin.y - kToolbarHeight - d, size.x, kToolbarHeight);
        textField.frame.width = size.x - kFieldButtonsWidth;
    }
    else
    {
        toolbar->frame = Rectf(0.0f, origin.y - kToolbarHeight, size.x, kToolbarHeight);
        // The text view sits directly on its bar. With the keyboard's top at 264 and 160 dpi, the
        // bar starts at 216 and the 100 point view at 116; above 300 dpi the view is 75 high and
        // starts at 141.
        const float textHeight = s_Metrics.dpi > 300.0f ? 75.0f : 100.0f;
        textView.frame = Rectf(0.0f, origin.y - kToolbarHeight - textHeight, size.x, textHeight);
        textView.hidden = false;
    }
    s_KeyboardArea = Rectf(origin.x, origin.y, size.x, size.y);
}

void OpenKeyboard(OnScreenKeyboard& request, const std::string& text, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert, const std::string& placeholder)
{
    request.keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    request.autocorrection = autocorrection;
    request.multiline = multiline;
    request.secure = secure;
    request.alert = alert;
    request.placeholder = placeholder;
    CreateKeyboardDelegate();
    // Has to come before Show, which copies this text into the control.
    s_Delegate->text = text;
    s_Delegate->Show(request);
}

void CloseKeyboard()
{
    if (s_Delegate != nullptr)
        s_Delegate->Close();
}

void CloseKeyboardIfOpen()
{
    if (s_Delegate != nullptr)
        CloseKeyboard();
}

// The request's own multiline flag picks the control, not the delegate's current one. Polling also
// brings the delegate's text up to date with what has been typed so far.
std::string GetKeyboardText(const OnScreenKeyboard& request)
{
    if (s_Delegate == nullptr)
        return std::string();
    s_Delegate->text = request.multiline ? s_Delegate->textView.text : s_Delegate->textField.text;
    return s_Delegate->text;
}

bool IsKeyboardVisible()
{
    return s_Delegate != nullptr && s_Delegate->visible;
}

bool IsKeyboardDone()
{
    return s_Delegate != nullptr && s_Delegate->done;
}

bool IsKeyboardCanceled()
{
    return s_Delegate != nullptr && s_Delegate->canceled;
}

// Only the controls are hidden. The visible flag stays true, and ShowKeyboardAfterRotation relies
// on it to know that there is something to bring back.
void HideKeyboardForRotation()
{
    if (!IsKeyboardVisible())
        return;
    if (s_Delegate->multiline)
        s_Delegate->textView.hidden = true;
    if (s_Delegate->toolbar != nullptr)
        s_Delegate->toolbar->hidden = true;
}

void ShowKeyboardAfterRotation()
{
    if (!IsKeyboardVisible())
        return;
    if (s_Delegate->multiline)
        s_Delegate->textView.hidden = false;
    if (s_Delegate->toolbar != nullptr)
        s_Delegate->toolbar->hidden = false;
    // Resigning and taking the focus again brings the keyboard back in the new orientation.
    if (s_Delegate->inputView != nullptr)
    {
        s_Delegate->inputView->firstResponder = true;
        // The focus function can lay the controls out again for the new orientation.
        TakeFocus();
    }
}

Rectf GetKeyboardArea()
{
    return s_KeyboardArea;
}

void PostKeyboardDidShow(const Vector2f& center, const Vector2f& size)
{
    if (s_Delegate != nullptr)
        s_Delegate->KeyboardDidShow(true, center, size);
}

void PostKeyboardDidShowWithoutUserInfo()
{
    if (s_Delegate != nullptr)
        s_Delegate->KeyboardDidShow(false, Vector2f(), Vector2f());
}

void PostKeyboardDidChangeFrame(const Rectf& endFrame)
{
    if (s_Delegate != nullptr)
        s_Delegate->KeyboardDidChangeFrame(endFrame);
}

void PostKeyboardWillHide()
{
    if (s_Delegate != nullptr)
        s_Delegate->KeyboardWillHide();
}

// Replaces the control's whole text, unlike KeyboardInsertText, which appends. It needs a control
// but not the focus.
void TypeKeyboardText(const std::string& text)
{
    if (s_Delegate != nullptr && s_Delegate->inputView != nullptr)
        s_Delegate->inputView->text = text;
}

namespace
{
// The gate for the desktop keys: null before the first request, once the request is done, or when
// its control has lost the focus.
KeyboardTextControl* FocusedControl()
{
    if (s_Delegate == nullptr || s_Delegate->done || s_Delegate->inputView == nullptr ||
        !s_Delegate->inputView->firstResponder)
        return nullptr;
    return s_Delegate->inputView;
}
} // namespace

bool KeyboardInsertText(const std::string& text)
{
    KeyboardTextControl* control = FocusedControl();
    if (control == nullptr)
        return false;
    control->text += text;
    return true;
}

// Empty text still answers true, because the open request has taken the key.
bool KeyboardDeleteBackward()
{
    KeyboardTextControl* control = FocusedControl();
    if (control == nullptr)
        return false;
    // In UTF-8 a continuation byte has the top bits 10. For "é", the bytes C3 A9, the loop removes
    // A9 and the step after it removes C3; for "a" the loop does nothing and one byte goes.
    std::string& text = control->text;
    // A whole character: its continuation bytes, then its lead byte.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
    return true;
}

bool KeyboardReturnKey(bool lineBreak)
{
    KeyboardTextControl* control = FocusedControl();
    if (control == nullptr)
        return false;
    // A single-line request confirms whatever lineBreak says.
    if (!s_Delegate->multiline)
        s_Delegate->TextFieldShouldReturn();
    else if (lineBreak)
        control->text += '\n';
    else
        s_Delegate->TextViewDone();
    return true;
}

bool KeyboardEscapeKey()
{
    if (FocusedControl() == nullptr)
        return false;
    s_Delegate->multiline ? s_Delegate->TextViewCancel() : s_Delegate->TextFieldCancel();
    return true;
}

void SetKeyboardFocusFunction(KeyboardFocusFunction function)
{
    s_Focus = function;
}

void PresentSystemKeyboard()
{
    const DeviceProfile& profile = GetDeviceProfile();
    const ViewRecord& view = GetGameViewRecord();
    // The screen's orientation: during a turn it is already the new one, the view's is set last.
    const ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    const int screenOrientation = screen != nullptr ? screen->GetRequestedOrientation() : GetCurrentOrientation();
    // Anything outside 1 to 4 is taken as portrait, so the height below always has a matching
    // case.
    const int orientation = screenOrientation >= 1 && screenOrientation <= 4 ? screenOrientation : 1;
    KeyboardScreenMetrics metrics;
    metrics.deviceOrientation = orientation;
    metrics.screenBounds = Rectf(0.0f, 0.0f, profile.screenWidthPoints, profile.screenHeightPoints);
    // The player shows no status bar: the application has the whole screen.
    metrics.applicationFrame = metrics.screenBounds;
    metrics.viewHeight = view.boundsHeight;
    metrics.dpi = GetScreenDPI();
    // Must come before the post, since Layout reads the metrics while the notification is handled.
    SetKeyboardScreenMetrics(metrics);
    const bool landscape = orientation == 3 || orientation == 4;
    const float height = landscape ? profile.keyboardHeightLandscape : profile.keyboardHeightPortrait;
    const float width = view.boundsWidth;
    // The centre lies half a keyboard above the view's bottom. For a 320 by 480 view and a height
    // of 216 that is (160, 372), which KeyboardDidShow turns back into a top edge of 264.
    PostKeyboardDidShow(Vector2f(width * 0.5f, view.boundsHeight - height * 0.5f), Vector2f(width, height));
}

// Shift matters only for Return. The answers are dropped, so keys pressed without an open request
// simply do nothing.
void KeyboardWindowKey(PlatformWindowKey key, bool shift)
{
    if (key == kPlatformWindowKeyBackspace)
        KeyboardDeleteBackward();
    else if (key == kPlatformWindowKeyReturn)
        KeyboardReturnKey(shift);
    else if (key == kPlatformWindowKeyEscape)
        KeyboardEscapeKey();
}
