/*
 * Keeps the flag behind DeviceServices.cpp's idle timer calls; nothing here acts on it.
 */
#include "PlatformDependent/Linux/Device/IdleTimer.h"

namespace
{
bool s_IdleTimerEnabled = true;
}

bool GetIdleTimerEnabledState()
{
    return s_IdleTimerEnabled;
}

void SetIdleTimerEnabledState(bool enabled)
{
    s_IdleTimerEnabled = enabled;
}
