/*
 * Turns each frame's touches into mouse input in a fixed order: button keys first, then position
 * and delta, then GUI events built from what the input manager now reports. The statics carry the
 * last frame's finger count, average position and reported buttons, so that releases, deltas and
 * button changes can be found by comparison.
 */
#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"

#include <cfloat>

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
enum
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
};

uint32_t s_PreviousLiveCount = 0;
Vector2f s_PreviousAverage;
bool s_Button0Reported = false;
bool s_Button1Reported = false;

float GetScreenHeight()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

bool IsButtonHeldOrDown(const InputManager& input, int key)
{
    // GetKeyDown also counts a press that is no longer held, so a very short one still gets its
    // down event.
    return input.GetKey(key) || input.GetKeyDown(key);
}

void FillEvent(const InputManager& input, InputEvent& event)
{
    const Vector2f& mouse = input.GetMousePosition();
    // Flips y for the GUI: on a screen 480 high, mouse y 100 becomes 380.
    event.mousePosition = Vector2f(mouse.x, GetScreenHeight() - mouse.y);
    event.pressure = 1.0f;
    // The highest tap count among the live touches wins; without any it stays 1.
    int clicks = 1;
    const uint32_t live = GetLiveTouchCount();
    for (uint32_t i = 0; i < live; ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && touch.tapCount > clicks)
            clicks = touch.tapCount;
    }
    event.clickCount = clicks;
}

void SendButtonEvent(const InputManager& input, int button, bool down)
{
    InputEvent event;
    FillEvent(input, event);
    event.button = button;
    event.type = down ? kGUIMouseDown : kGUIMouseUp;
    GUIManager::QueueEvent(event);
    if (down)
        return;
    // The release also reaches controls that track the mouse outside their rectangle.
    InputEvent away;
    away.type = kGUIMouseUp;
    away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    GUIManager::QueueEvent(away);
}
} // namespace

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManager<InputManager>();
    if (input == nullptr)
        return;

    uint32_t live = 0;
    for (int i = 0; i < 3; ++i)
    {
        live = GetLiveTouchCount();
        // With three fingers before and one now, key 0 is set again and keys 1 and 2 are released.
        // Keys this code did not hold last frame are left alone.
        if (static_cast<uint32_t>(i) < live)
            input->SetKeyState(kMouseButtonFirstKey + i, true);
        else if (static_cast<uint32_t>(i) < s_PreviousLiveCount)
            input->SetKeyState(kMouseButtonFirstKey + i, false);
    }
    s_PreviousLiveCount = live;

    const uint32_t count = GetTouchCount();
    Vector2f sum;
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        Touch touch;
        if (GetTouch(i, touch))
            sum += touch.position;
    }
    if (count > 0)
    {
        // A change in the number of fingers moves the mouse too: one at x 100 joined by one at x
        // 300 gives an average of 200, a delta of 100 with no finger moving.
        const Vector2f average = sum * (1.0f / static_cast<float>(count));
        input->SetMousePosition(average);
        input->SetMouseDelta(
            Vector3f(average.x - s_PreviousAverage.x, average.y - s_PreviousAverage.y, 0.0f));
        s_PreviousAverage = average;
    }

    const Vector3f& delta = input->GetMouseDelta();
    const double lengthSquared = static_cast<double>(delta.x) * delta.x +
                                 static_cast<double>(delta.y) * delta.y +
                                 static_cast<double>(delta.z) * delta.z;
    // Squared length, so movements up to 0.001 send nothing.
    if (lengthSquared > 1e-6)
    {
        InputEvent event;
        FillEvent(*input, event);
        event.type = kGUIMouseMove;
        event.button = 0;
        if (IsButtonHeldOrDown(*input, kMouseButtonFirstKey))
            event.type = kGUIMouseDrag;
        if (IsButtonHeldOrDown(*input, kMouseButtonFirstKey + 1))
        {
            event.type = kGUIMouseDrag;
            // With both buttons held the drag is reported as button 1.
            event.button |= 1;
        }
        GUIManager::QueueEvent(event);
    }

    const bool button0 = IsButtonHeldOrDown(*input, kMouseButtonFirstKey);
    // Keys stay set while fingers rest, so only a change from the last reported state is sent.
    if (button0 != s_Button0Reported)
    {
        SendButtonEvent(*input, 0, button0);
        s_Button0Reported = button0;
    }
    const bool button1 = IsButtonHeldOrDown(*input, kMouseButtonFirstKey + 1);
    if (button1 != s_Button1Reported)
    {
        SendButtonEvent(*input, 1, button1);
        s_Button1Reported = button1;
    }
}

void ResetMouseEmulationState()
{
    // Releases no keys: with the count at 0, a key still held from earlier touches is not released
    // by the next frame without fingers.
    s_PreviousLiveCount = 0;
    s_PreviousAverage = Vector2f();
    s_Button0Reported = false;
    s_Button1Reported = false;
}
