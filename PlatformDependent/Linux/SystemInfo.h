#pragma once
// What the graphics devices ask of the machine: its memory, its hardware generation and its system
// version. Any thread may call them.

// The physical memory in megabytes (total RAM from sysinfo, shifted right by 20), read once and cached;
// 0 when the statistics cannot be read.
int GetPhysicalMemoryMB();
// The device generation and the system version range come from the device profile.
#include "PlatformDependent/Linux/DeviceServices.h"
