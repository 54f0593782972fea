#pragma once
// The game view's orientation: conversions between the system's interface orientations and the engine's
// screen orientations, the view controller as the system sees it, and the per-frame check that turns the
// view (by transform, bounds and status bar) when the requested orientation asks for it. Engine values:
// 0 none, 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 automatic rotation
// (requests only); mask bits 1, 2, 4, 8.
//
// With automatic rotation the system turns the view controller when the device turns (to an orientation
// both the profile's supported orientations and the controller allow); with a fixed requested
// orientation the shell turns the game view itself. Main thread only.
//
// A turn of the view controller posts kHalvoViewWillRotate (the engine has the new orientation, the view is
// not laid out yet) and then kHalvoViewDidRotate (the view is laid out) on the default notification centre
// (Device/NotificationCenter.h), with the controller (GetMainViewController) as the object. The shell's own
// turns of the game view for a fixed requested orientation post nothing: the controller does not turn.

struct ViewRecord;

// The names of the notifications the view controller posts around its turns.
extern const char* const kHalvoViewWillRotate;
extern const char* const kHalvoViewDidRotate;
// The view controller as an object of notifications; valid for the process.
const void* GetMainViewController();

// The engine orientation and its mask bit; anything outside 1 to 4 is portrait, bit 1.
int ConvertInterfaceOrientation(int orientation, int* bit);
int ToStatusBarOrientation(int orientation);
// Radians: pi for 2, pi/2 for 3, -pi/2 for 4, 0 otherwise.
float TransformForOrientation(int orientation);
// The main screen's bounds in points (the device profile's), turned for 3 and 4.
void BoundsForOrientation(int orientation, float& x, float& y, float& width, float& height);
void ApplyViewOrientation(ViewRecord& view, int orientation);

// What the shell does around a turn the engine cannot do from here: finishing the frame's rendering
// before the views change, and hiding the on-screen keyboard before and showing it after. Null: nothing.
typedef void (*OrientationChangeFunction)();
void SetOrientationChangeFunctions(OrientationChangeFunction beforeChange, OrientationChangeFunction hideKeyboard,
                                   OrientationChangeFunction showKeyboard);

// Turns everything to the orientation: the screen manager, the game view (then its layout pass) and the
// status bar, with the keyboard hidden meanwhile.
void ApplyOrientation(int orientation);
// Once per frame: with automatic rotation the system is asked to look at the device again when the
// enabled orientations changed (from system 5.0 on); then a pending orientation first, else a fixed
// requested orientation that differs.
void CheckOrientation();
// Set by a view that rotated on its own; applied by the next CheckOrientation.
void SetPendingOrientation(int orientation);
// The orientation the view is laid out for; 0 before the first.
int GetCurrentOrientation();
// Raised by the screen manager whenever the enabled orientations change.
void NoteOrientationMaskChanged();
bool IsOrientationMaskChanged();
// Tests: back to no orientation, no pending one, the controller in the profile's initial orientation.
void ResetOrientationState();

// The view controller. Its interface orientation starts as the profile's initial orientation.
int GetControllerInterfaceOrientation();
// Puts the game view under its controller and takes the controller's orientation into the engine.
void ShowGameView();
void SyncOrientationFromController();
// True only when the requested orientation is 5.
bool ControllerShouldAutorotate();
// The rule of systems below 6.0: with automatic rotation whether the orientation's bit is enabled,
// else whether it is the requested one.
bool ControllerShouldAutorotateToInterfaceOrientation(int orientation);
// The controller is about to turn: the engine learns the new orientation, kHalvoViewWillRotate is posted.
void ControllerWillRotate(int orientation);
// The controller turned from the orientation: kHalvoViewDidRotate is posted.
void ControllerDidRotate(int fromOrientation);
// The system looks at the device's orientation and turns the controller when it may.
void AttemptRotationToDeviceOrientation();
// The device turned: recorded, and while notifications are generated the system tries to turn.
void DeviceOrientationDidChange(int orientation);
