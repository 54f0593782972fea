#pragma once
// The game view's orientation: conversions between the system's interface orientations and the engine's
// screen orientations, and the per-frame check that turns the view (by transform, bounds and status bar)
// when the requested orientation asks for it. Engine values: 0 none, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 automatic rotation (requests only); mask bits 1, 2, 4, 8.
// Main thread only.

struct ViewRecord;

// The engine orientation and its mask bit; anything outside 1 to 4 is portrait, bit 1.
int ConvertInterfaceOrientation(int orientation, int* bit);
int ToStatusBarOrientation(int orientation);
// Radians: pi for 2, pi/2 for 3, -pi/2 for 4, 0 otherwise.
float TransformForOrientation(int orientation);
// The main screen's bounds in points (the device profile's), turned for 3 and 4.
void BoundsForOrientation(int orientation, float& x, float& y, float& width, float& height);
void ApplyViewOrientation(ViewRecord& view, int orientation);

// Turns everything to the orientation: the screen manager, the game view and the status bar.
void ApplyOrientation(int orientation);
// Once per frame: a pending orientation first, else a fixed requested orientation that differs.
void CheckOrientation();
// Set by a view that rotated on its own; applied by the next CheckOrientation.
void SetPendingOrientation(int orientation);
// The orientation the view is laid out for; 0 before the first.
int GetCurrentOrientation();
// Tests: back to no orientation and no pending one.
void ResetOrientationState();
