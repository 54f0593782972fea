#pragma once
// The shared accelerometer of the Linux player: the delegate that samples go to, its update interval, and
// whether a sample has ever reached the delegate. Samples come from PlatformAccelerometerSample (tests, or a
// sensor source), which hands them to the delegate's handler: the one path a sample takes.
//
// Threading: main thread only.

// The delegate's handler: acceleration in device axes (g) and the sample's timestamp in seconds.
typedef void (*AccelerometerDelegate)(void* userData, double x, double y, double z, double timestamp);
// A null handler removes the delegate (the accelerometer is off).
void SetAccelerometerDelegate(AccelerometerDelegate handler, void* userData);
bool HasAccelerometerDelegate();
// What the system does when it drops the delegate.
void DropAccelerometerDelegate();
// Seconds between samples; 0 until registered.
void SetAccelerometerUpdateInterval(double seconds);
double GetAccelerometerUpdateInterval();

// One sample of the device: reaches the delegate's handler, or nothing without a delegate.
void PlatformAccelerometerSample(double x, double y, double z, double timestamp);

// Set by the delegate whenever a sample arrives; never cleared while the player runs.
void NoteAccelerometerSampleSeen();
bool WasAccelerometerSampleSeen();

// Back to the start: no delegate, interval 0, no sample seen.
void ResetAccelerometerState();
