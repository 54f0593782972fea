#pragma once
// What the graphics devices ask of the machine: its memory, its hardware generation and its system
// version. Any thread may call them.

// The physical memory in megabytes (total RAM from sysinfo, shifted right by 20), read once and cached;
// 0 when the statistics cannot be read.
int GetPhysicalMemoryMB();
// The device-generation number of the hardware model; this platform has no model table and answers 0.
int GetDeviceGeneration();
// Whether the system version is at least lower and below upper. There are no version texts of that kind
// here, so no range holds: false.
bool IsSystemVersionInRange(const char* lower, const char* upper);
