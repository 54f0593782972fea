#pragma once
// Conversion of the monotonic clock's ticks (mach_absolute_time) to nanoseconds. The timebase is read
// once, on first use, and kept; any thread may convert.

#include <cstdint>

// ticks x numerator / denominator, keeping the low 64 bits of the product.
uint64_t TimeToNanoseconds(uint64_t ticks);

// Test hook: the next conversion reads the timebase again.
void ResetTimeToNanosecondsCache();
