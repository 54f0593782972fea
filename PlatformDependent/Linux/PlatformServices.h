#pragma once
// System services the engine asks of its platform layer, answered from Linux: the processor count and
// the time since start-up here, the clock ticks in MachTime.h and the standard folders in
// PlatformFolders.h. Any thread may call them; the test overrides are meant to be set while no other
// thread is using the service.

#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/PlatformFolders.h"

// The processor count of the machine (at least 1), or the override when one is set.
int GetProcessorCount();
// Test injection: a positive count replaces the machine's; 0 (or less) removes the override.
void SetProcessorCountOverride(int count);

// Seconds since the first call (which answers 0.0), from the tick counter scaled by its timebase.
double GetTimeSinceStartup();
// Test hook: the next GetTimeSinceStartup call records the start and reads the timebase again.
void ResetTimeSinceStartup();
