#include "PlatformDependent/Linux/Accelerometer.h"

namespace
{
bool s_DelegateRegistered = false;
double s_UpdateInterval = 0.0;
bool s_SampleSeen = false;
} // namespace

void SetAccelerometerDelegateRegistered(bool registered)
{
    s_DelegateRegistered = registered;
}

bool HasAccelerometerDelegate()
{
    return s_DelegateRegistered;
}

void SetAccelerometerUpdateInterval(double seconds)
{
    s_UpdateInterval = seconds;
}

double GetAccelerometerUpdateInterval()
{
    return s_UpdateInterval;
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
    s_DelegateRegistered = false;
    s_UpdateInterval = 0.0;
    s_SampleSeen = false;
}
