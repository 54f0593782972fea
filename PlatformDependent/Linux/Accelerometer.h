#pragma once
// The shared accelerometer of the Linux player: whether the application's delegate is registered with it,
// its update interval, and whether a sample has ever reached the delegate. Nothing produces samples
// headless; the flag and the delegate are what the frame driver's watchdog looks at, and tests (or a later
// sensor source) set them.
//
// Threading: main thread only.

// Registration of the delegate; the system may drop it again (false).
void SetAccelerometerDelegateRegistered(bool registered);
bool HasAccelerometerDelegate();
// Seconds between samples; 0 until registered.
void SetAccelerometerUpdateInterval(double seconds);
double GetAccelerometerUpdateInterval();

// Set by the delegate whenever a sample arrives; never cleared while the player runs.
void NoteAccelerometerSampleSeen();
bool WasAccelerometerSampleSeen();

// Back to the start: no delegate, interval 0, no sample seen.
void ResetAccelerometerState();
