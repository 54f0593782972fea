#include "PlatformDependent/Linux/MachTime.h"

#include <atomic>
#include <time.h>

namespace
{
// Packed numerator (high) and denominator (low); s_HasTimebaseOverride tells whether it applies.
std::atomic<uint64_t> s_TimebaseOverride{0};
std::atomic<bool> s_HasTimebaseOverride{false};
std::atomic<MachTickSource> s_TickSource{nullptr};
} // namespace

uint64_t mach_absolute_time()
{
    MachTickSource source = s_TickSource.load();
    if (source != nullptr)
        return source();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
    if (info == nullptr)
        return 1;
    if (!s_HasTimebaseOverride.load())
    {
        info->numer = 1;
        info->denom = 1;
        return 0;
    }
    uint64_t packed = s_TimebaseOverride.load();
    uint32_t numer = static_cast<uint32_t>(packed >> 32);
    uint32_t denom = static_cast<uint32_t>(packed);
    if (denom == 0)
        return 1;
    info->numer = numer;
    info->denom = denom;
    return 0;
}

void SetMachTimebaseOverride(uint32_t numer, uint32_t denom)
{
    s_TimebaseOverride.store((static_cast<uint64_t>(numer) << 32) | denom);
    s_HasTimebaseOverride.store(true);
}

void ClearMachTimebaseOverride()
{
    s_HasTimebaseOverride.store(false);
}

void SetMachTickSourceOverride(MachTickSource source)
{
    s_TickSource.store(source);
}
