#pragma once
// Stand-ins for the system's monotonic tick counter and its timebase. Ticks come from CLOCK_MONOTONIC
// in nanoseconds (timebase 1/1); tests may inject the timebase and the tick source. Any thread may read;
// the injections are meant to be made while no other thread reads the clock.

#include <cstdint>

struct mach_timebase_info_data_t
{
    uint32_t numer;
    uint32_t denom;
};

// Current tick count of the monotonic clock.
uint64_t mach_absolute_time();
// Fills the timebase (ticks x numer / denom = nanoseconds); answers 0 on success, non-zero on failure.
int mach_timebase_info(mach_timebase_info_data_t* info);

// Test injection: a denominator of 0 makes mach_timebase_info fail. Clear with ClearMachTimebaseOverride.
void SetMachTimebaseOverride(uint32_t numer, uint32_t denom);
void ClearMachTimebaseOverride();

// Test injection of the tick source; null restores the monotonic clock.
typedef uint64_t (*MachTickSource)();
void SetMachTickSourceOverride(MachTickSource source);
