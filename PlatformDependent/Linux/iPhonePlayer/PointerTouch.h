#pragma once
// A desktop pointer as one finger: a press begins a touch, motion while pressed moves it and the release
// ends it, all through the touch table's event path. Positions are window pixels with the origin at the
// top-left, read against the view size of SetTouchViewSize (the window's size). A press soon after a release
// near the same place counts as the next tap of a multiple tap.
//
// Threading: main thread only, between frames.

// Seconds on the caller's event clock.
void PlatformPointerDown(float x, float y, double timestamp);
// Ignored while the pointer is not pressed.
void PlatformPointerMove(float x, float y, double timestamp);
void PlatformPointerUp(float x, float y, double timestamp);
// The pointer's finger went away without a release (the window lost the pointer): the touch is cancelled.
void PlatformPointerCancel(double timestamp);
bool IsPlatformPointerDown();
