/*
 * Holds one handler, an interval and a flag as file-level state, and calls the handler directly
 * inside PlatformAccelerometerSample, with no queue and no pacing by the interval.
 */
#include "PlatformDependent/Linux/Accelerometer.h"

namespace
{
AccelerometerDelegate s_Delegate = nullptr;
void* s_DelegateData = nullptr;
double s_UpdateInterval = 0.0;
bool s_SampleSeen = false;
} // namespace

void SetAccelerometerDelegate(AccelerometerDelegate handler, void* userData)
{
    s_Delegate = handler;
    // Removing the handler also forgets its data pointer, so no stale one is kept.
    s_DelegateData = handler != nullptr ? userData : nullptr;
}

bool HasAccelerometerDelegate()
{
    return s_Delegate != nullptr;
}

void DropAccelerometerDelegate()
{
    SetAccelerometerDelegate(nullptr, nullptr);
}

void SetAccelerometerUpdateInterval(double seconds)
{
    s_UpdateInterval = seconds;
}

double GetAccelerometerUpdateInterval()
{
    return s_UpdateInterval;
}

void PlatformAccelerometerSample(double x, double y, double z, double timestamp)
{
    // A sample without a delegate is dropped, not held for a later one. The seen flag is left to
    // the handler.
    if (s_Delegate != nullptr)
        s_Delegate(s_DelegateData, x, y, z, timestamp);
}

void NoteAccelerometerSampleSeen()
{
    s_SampleSeen = true;
}

bool WasAccelerometerSampleSeen()
{
    return s_SampleSeen;
}

void ResetAccelerometerState()
{
    DropAccelerometerDelegate();
    s_UpdateInterval = 0.0;
    s_SampleSeen = false;
}
