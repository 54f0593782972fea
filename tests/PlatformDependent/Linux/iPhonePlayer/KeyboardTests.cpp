/*
 * Drives the on-screen keyboard through its free functions and then checks the delegate's fields.
 * A case opens a request, posts the platform's notifications by hand, and ends the request by
 * return, done, cancel, a second request or a close. Three states are kept apart: active from the
 * opening, visible only after a posted show or frame change, and done once the request has ended.
 * The delegate and the screen metrics outlive a case, so the fixture restores default metrics
 * before each one and closes an open request after it.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"

namespace
{
// The delegate lives for the process: the first case sees it absent, the others reuse it.
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override { SetKeyboardScreenMetrics(KeyboardScreenMetrics()); }
    void TearDown() override { CloseKeyboardIfOpen(); }

    void Open(OnScreenKeyboard& request, const std::string& text, bool multiline)
    {
        OpenKeyboard(request, text, 0, true, multiline, false, false, "Your name");
    }
};

TEST_F(KeyboardTest, WithoutADelegateNothingIsVisibleOrDone)
{
    // No case destroys the delegate, so this one can check its absence only when it runs before
    // those that open a keyboard. Under a filter or a shuffled order it may come later, and then
    // it skips instead of failing.
    if (GetKeyboardDelegate() != nullptr)
        GTEST_SKIP() << "another case made the delegate first";
    EXPECT_FALSE(IsKeyboardVisible());
    EXPECT_FALSE(IsKeyboardDone());
    OnScreenKeyboard request;
    EXPECT_EQ(GetKeyboardText(request), "");
    // Notifications and the level loader's close find no delegate.
    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
    CloseKeyboardIfOpen();
    EXPECT_EQ(GetKeyboardDelegate(), nullptr);
}

TEST_F(KeyboardTest, TheReturnKeyConfirmsTheSingleLineText)
{
    OnScreenKeyboard request;
    // Type 9 is passed in and the request reads back 0, so the stored type is not simply the
    // number given. The autocorrectionType of 1 checked below is UIKit's value for "no"; 0 would
    // leave the choice to the system.
    OpenKeyboard(request, "", 9, false, false, true, true, "Your name");
    KeyboardDelegate* d = GetKeyboardDelegate();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(request.keyboardType, 0);
    EXPECT_EQ(d->inputView, &d->textField);
    EXPECT_EQ(d->toolbar, &d->fieldToolbar);
    EXPECT_EQ(d->textField.placeholder, "Your name");
    EXPECT_EQ(d->textField.autocorrectionType, 1);
    EXPECT_TRUE(d->textField.secureTextEntry);
    EXPECT_EQ(d->textField.keyboardAppearance, 1);
    EXPECT_TRUE(d->textField.firstResponder);
    EXPECT_TRUE(d->fieldToolbar.inView);
    EXPECT_TRUE(d->active);
    EXPECT_FALSE(IsKeyboardDone());
    // Opening makes the delegate active and the field first responder, but the keyboard counts as
    // visible only once the platform reports that it has been shown.
    EXPECT_FALSE(IsKeyboardVisible());

    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
    EXPECT_TRUE(IsKeyboardVisible());
    EXPECT_FALSE(d->fieldToolbar.hidden);
    TypeKeyboardText("Ada");
    EXPECT_EQ(GetKeyboardText(request), "Ada");
    EXPECT_TRUE(d->TextFieldShouldReturn());
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_FALSE(IsKeyboardVisible());
    EXPECT_EQ(d->text, "Ada");
    EXPECT_FALSE(d->textField.firstResponder);
    EXPECT_FALSE(d->fieldToolbar.inView);
    // The area is emptied by the return key itself: the case posts no hide notification before
    // this check.
    EXPECT_EQ(GetKeyboardArea().width, 0.0f);
}

TEST_F(KeyboardTest, CancelEndsTheRequestAsCanceled)
{
    const bool kMultiline[] = {false, true};
    for (bool multiline : kMultiline)
    {
        SCOPED_TRACE(multiline);
        OnScreenKeyboard request;
        Open(request, "draft", multiline);
        KeyboardDelegate* d = GetKeyboardDelegate();
        // Single-line and multiline requests use different controls, so the starting text has to
        // be looked for in the one that matches the mode. Each control also has its own cancel
        // handler.
        EXPECT_EQ((multiline ? d->textView : d->textField).text, "draft");
        if (multiline)
            d->TextViewCancel();
        else
            d->TextFieldCancel();
        EXPECT_TRUE(IsKeyboardDone());
        EXPECT_TRUE(IsKeyboardCanceled());
        // Cancel throws the draft away: the result is empty, not the "draft" the request started
        // with. Done and canceled are both set, so a caller that checks only for done cannot tell
        // a cancel from a confirmed text.
        EXPECT_EQ(d->text, "");
        EXPECT_FALSE(d->textView.inView);
    }
    // Done with the text view keeps what was typed.
    OnScreenKeyboard request;
    Open(request, "", true);
    TypeKeyboardText("two\nlines");
    GetKeyboardDelegate()->TextViewDone();
    EXPECT_EQ(GetKeyboardDelegate()->text, "two\nlines");
    EXPECT_FALSE(IsKeyboardCanceled());
}

TEST_F(KeyboardTest, ASecondRequestClosesTheFirst)
{
    OnScreenKeyboard first, second;
    Open(first, "one", false);
    PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
    KeyboardDelegate* d = GetKeyboardDelegate();
    Open(second, "two", true);
    // The first request was ended by the second opening, yet done reads false, because the flag
    // now speaks for the request that is open. The pointer taken before the second opening is
    // still good, since both requests share one delegate.
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_FALSE(d->fieldToolbar.inView);
    EXPECT_FALSE(d->textField.firstResponder);
    EXPECT_TRUE(d->textView.inView);
    EXPECT_TRUE(d->viewToolbar.inView);
    EXPECT_EQ(d->textView.text, "two");
    EXPECT_TRUE(d->multiline);
    // A level load closes it.
    CloseKeyboardIfOpen();
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardVisible());
}

TEST_F(KeyboardTest, TheControlsArePlacedAboveTheKeyboard)
{
    struct Case
    {
        const char* name;
        KeyboardScreenMetrics metrics;
        float d;
    };
    KeyboardScreenMetrics portrait;
    KeyboardScreenMetrics landscape;
    landscape.deviceOrientation = 3;
    landscape.applicationFrame = Rectf(0.0f, 20.0f, 320.0f, 460.0f);
    // The last number is the shift taken off the toolbar's y. In portrait that is 216 - 0 = 216;
    // in landscape, with the frame starting at 20, it is 216 - (-20) = 236, so the toolbar sits 20
    // lower.
    const Case cases[] = {{"portrait", portrait, 0.0f}, {"landscape with a status bar", landscape, -20.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetKeyboardScreenMetrics(c.metrics);
        OnScreenKeyboard request;
        Open(request, "", false);
        // A 320-wide keyboard whose top is at 264.
        PostKeyboardDidShow(Vector2f(160.0f, 372.0f), Vector2f(320.0f, 216.0f));
        const KeyboardDelegate* d = GetKeyboardDelegate();
        // The show gives a centre and a size, so the top is 372 - 216 / 2 = 264. The toolbar is 48
        // high and rests on that edge: 264 - 48 = 216. The shift applies to the toolbar only; the
        // reported area keeps y at 264 in both cases.
        EXPECT_EQ(d->fieldToolbar.frame.x, 0.0f);
        EXPECT_FLOAT_EQ(d->fieldToolbar.frame.y, 216.0f - c.d);
        EXPECT_EQ(d->fieldToolbar.frame.width, 320.0f);
        EXPECT_EQ(d->fieldToolbar.frame.height, 48.0f);
        EXPECT_EQ(d->textField.frame.width, 166.0f);
        EXPECT_EQ(d->textField.frame.height, 30.0f);
        EXPECT_EQ(GetKeyboardArea().y, 264.0f);
        EXPECT_EQ(GetKeyboardArea().height, 216.0f);
        CloseKeyboard();
    }

    // Each pair is a dpi and the text view height expected for it. The lower height starts
    // somewhere above 300 and no later than 326.
    const std::pair<float, float> dpis[] = {{326.0f, 75.0f}, {300.0f, 100.0f}, {163.0f, 100.0f}};
    for (const auto& dpi : dpis)
    {
        KeyboardScreenMetrics metrics;
        metrics.dpi = dpi.first;
        SetKeyboardScreenMetrics(metrics);
        OnScreenKeyboard request;
        Open(request, "", true);
        PostKeyboardDidChangeFrame(Rectf(0.0f, 264.0f, 320.0f, 216.0f));
        const KeyboardDelegate* d = GetKeyboardDelegate();
        // The text view stands on its toolbar, so a smaller height moves its top down: 216 - 75 =
        // 141 at 326 dpi and 216 - 100 = 116 at the other two.
        EXPECT_EQ(d->textView.frame.height, dpi.second) << dpi.first;
        EXPECT_EQ(d->textView.frame.y, 216.0f - dpi.second) << dpi.first;
        EXPECT_EQ(d->viewToolbar.frame.y, 216.0f) << dpi.first;
        EXPECT_FALSE(d->textView.hidden);
        EXPECT_TRUE(IsKeyboardVisible());
        CloseKeyboard();
    }
}

TEST_F(KeyboardTest, AKeyboardMovedOffTheViewIsNotVisible)
{
    OnScreenKeyboard request;
    Open(request, "", true);
    PostKeyboardDidChangeFrame(Rectf(0.0f, 264.0f, 320.0f, 216.0f));
    EXPECT_TRUE(IsKeyboardVisible());
    // A show without its user info changes nothing.
    PostKeyboardDidShowWithoutUserInfo();
    EXPECT_TRUE(IsKeyboardVisible());

    HideKeyboardForRotation();
    const KeyboardDelegate* d = GetKeyboardDelegate();
    EXPECT_TRUE(d->textView.hidden);
    EXPECT_TRUE(d->viewToolbar.hidden);
    ShowKeyboardAfterRotation();
    EXPECT_FALSE(d->textView.hidden);
    EXPECT_FALSE(d->viewToolbar.hidden);

    // A top edge of 480 puts the keyboard just below a 480-high view. The controls hide and the
    // delegate turns inactive, but the request is not done: leaving the view is not the same as
    // the user finishing.
    PostKeyboardDidChangeFrame(Rectf(0.0f, 480.0f, 320.0f, 216.0f));
    EXPECT_FALSE(IsKeyboardVisible());
    EXPECT_FALSE(d->active);
    EXPECT_TRUE(d->textView.hidden);
    EXPECT_TRUE(d->viewToolbar.hidden);
    EXPECT_FALSE(IsKeyboardDone());
    PostKeyboardWillHide();
    EXPECT_EQ(GetKeyboardArea().height, 0.0f);
}
} // namespace
