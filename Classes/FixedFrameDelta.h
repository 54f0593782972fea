#pragma once
// The player's fixed frame delta (--fixed-delta S): the display link paces frames on a manual clock, whose
// waits return at once, and the engine's tick source is a counter that moves by exactly S before each
// frame and stands still otherwise. A run of N frames is then the same run every time, at full speed:
// real time N x S, and game time as the time manager makes it of those frames (the frames right after a
// level load keep their time and take the standard step, then every frame takes S).
//
// Threading: installed on the main thread before the engine starts; the ticks may be read from any thread.

class FrameClock;

// Seconds above 0 and at most 10 that come to a whole nanosecond or more; false otherwise.
bool ParseFixedFrameDelta(const char* text, double& seconds);
// Installs the tick source (starting from the monotonic clock's now) and makes the manual clock current.
void InstallFixedFrameDelta(double seconds);
bool IsFixedFrameDeltaInstalled();
double GetFixedFrameDelta();
// One frame's delta, before the frame.
void AdvanceFixedFrameDelta();
// Back to the monotonic clock (tests).
void RemoveFixedFrameDelta();
// The manual clock the application host paces its frames with.
FrameClock& GetFixedDeltaFrameClock();
