#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"

namespace
{
// Within this time and distance of the last release a press is the next tap.
const double kMultipleTapSeconds = 0.5;
const float kMultipleTapPixels = 20.0f;

// Each press is a touch of its own, as the platform makes a new one per finger: the slot of the last press
// may still hold its deferred end.
const int kPressTouches = 4;
PlatformTouch s_Presses[kPressTouches];
int s_Current = 0;
int s_TapCount = 0;
bool s_Down = false;
double s_LastUpTime = -1.0;
Vector2f s_LastUpPosition;
Vector2f s_PressPosition;
bool s_Dragged = false;

void Send(int phase, const Vector2f& position, double timestamp)
{
    PlatformTouch& pointer = s_Presses[s_Current];
    pointer.phase = phase;
    pointer.previousLocation = pointer.location;
    pointer.location = position;
    pointer.timestamp = timestamp;
    const PlatformTouch* touches[] = {&pointer};
    // An ended touch is no longer among all touches, as the platform reports it.
    const bool ending = phase == kTouchEnded || phase == kTouchCancelled;
    UpdateTouchTable(touches, 1, ending ? nullptr : touches, ending ? 0 : 1);
}
} // namespace

void PlatformPointerDown(float x, float y, double timestamp)
{
    if (s_Down)
        return;
    const Vector2f position(x, y);
    const Vector2f fromLast = position - s_LastUpPosition;
    const bool nextTap =
        s_LastUpTime >= 0.0 && timestamp - s_LastUpTime <= kMultipleTapSeconds &&
        fromLast.x * fromLast.x + fromLast.y * fromLast.y <= kMultipleTapPixels * kMultipleTapPixels;
    s_TapCount = nextTap ? s_TapCount + 1 : 1;
    s_Current = (s_Current + 1) % kPressTouches;
    s_Presses[s_Current].tapCount = s_TapCount;
    s_Presses[s_Current].location = position;
    s_PressPosition = position;
    s_Dragged = false;
    s_Down = true;
    Send(kTouchBegan, position, timestamp);
}

void PlatformPointerMove(float x, float y, double timestamp)
{
    if (!s_Down)
        return;
    const Vector2f fromPress = Vector2f(x, y) - s_PressPosition;
    // A drag is no tap: the next press starts counting again.
    if (fromPress.x * fromPress.x + fromPress.y * fromPress.y > kMultipleTapPixels * kMultipleTapPixels)
        s_Dragged = true;
    Send(kTouchMoved, Vector2f(x, y), timestamp);
}

void PlatformPointerUp(float x, float y, double timestamp)
{
    if (!s_Down)
        return;
    s_Down = false;
    s_LastUpTime = s_Dragged ? -1.0 : timestamp;
    s_LastUpPosition = Vector2f(x, y);
    Send(kTouchEnded, Vector2f(x, y), timestamp);
}

void PlatformPointerCancel(double timestamp)
{
    if (!s_Down)
        return;
    s_Down = false;
    s_LastUpTime = -1.0;
    Send(kTouchCancelled, s_Presses[s_Current].location, timestamp);
}

bool IsPlatformPointerDown()
{
    return s_Down;
}
