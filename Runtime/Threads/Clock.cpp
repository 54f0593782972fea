#include "Runtime/Threads/Clock.h"

#include <atomic>

#include "PlatformDependent/Linux/MachTime.h"

namespace
{
// Numerator in the high half, denominator in the low half; 0 until the timebase is read. One word
// keeps the pair consistent for readers on other threads without a lock.
std::atomic<uint64_t> s_Timebase{0};
} // namespace

uint64_t TimeToNanoseconds(uint64_t ticks)
{
    uint64_t timebase = s_Timebase.load(std::memory_order_relaxed);
    if (timebase == 0)
    {
        mach_timebase_info_data_t info;
        // A timebase that cannot be read (or is unusable) counts ticks as nanoseconds.
        if (mach_timebase_info(&info) != 0 || info.denom == 0)
        {
            info.numer = 1;
            info.denom = 1;
        }
        timebase = (static_cast<uint64_t>(info.numer) << 32) | info.denom;
        s_Timebase.store(timebase, std::memory_order_relaxed);
    }
    uint64_t numer = timebase >> 32;
    uint64_t denom = timebase & 0xffffffffu;
    return ticks * numer / denom;
}

void ResetTimeToNanosecondsCache()
{
    s_Timebase.store(0);
}
