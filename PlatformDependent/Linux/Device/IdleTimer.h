#pragma once
// The application's idle timer: whether the device may dim and lock while nobody touches it. Enabled at
// start, as on a device. Main thread only.

bool GetIdleTimerEnabledState();
void SetIdleTimerEnabledState(bool enabled);
