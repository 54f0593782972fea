#include "PlatformDependent/Linux/MachTime.h"

#include <atomic>
#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
// Packed numerator (high) and denominator (low); s_HasTimebaseOverride tells whether it applies.
std::atomic<uint64_t> s_TimebaseOverride{0};
std::atomic<bool> s_HasTimebaseOverride{false};

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// The first point of the counter's rate, taken when the process loads, so that by the time the graphics
// device is made the span is long enough without waiting.
struct CounterOrigin
{
    uint64_t counter;
    uint64_t nanoseconds;
    CounterOrigin() : counter(MachSpanDetail::ReadCounter()), nanoseconds(MonotonicNanoseconds()) {}
};
const CounterOrigin s_CounterOrigin;
bool s_SpanClockCalibrated = false;

bool HasConstantRateCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000007u)
        return false;
    if (__get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    // Invariant counter: one rate in every power and frequency state.
    return (edx & (1u << 8)) != 0;
#else
    return false;
#endif
}
} // namespace

namespace MachSpanDetail
{
std::atomic<MachTickSource> g_TickSource{nullptr};
std::atomic<uint64_t> g_CounterScale{0};
} // namespace MachSpanDetail

void CalibrateMachSpanClock()
{
    if (s_SpanClockCalibrated)
        return;
    s_SpanClockCalibrated = true;
    if (!HasConstantRateCounter())
        return;
    // Two milliseconds make the read-out error of either clock a few parts in a hundred thousand.
    const uint64_t kSpanNanoseconds = 2000000;
    uint64_t counter = MachSpanDetail::ReadCounter();
    uint64_t nanoseconds = MonotonicNanoseconds();
    while (nanoseconds - s_CounterOrigin.nanoseconds < kSpanNanoseconds)
    {
        counter = MachSpanDetail::ReadCounter();
        nanoseconds = MonotonicNanoseconds();
    }
    const uint64_t steps = counter - s_CounterOrigin.counter;
    const uint64_t elapsed = nanoseconds - s_CounterOrigin.nanoseconds;
    // A counter that stood still or ran backwards cannot time anything.
    if (steps == 0 || static_cast<int64_t>(steps) < 0)
        return;
    // elapsed x 2^32 / steps, split so the whole part cannot overflow.
    const uint64_t whole = elapsed / steps;
    const uint64_t rest = elapsed % steps;
    const uint64_t scale = (whole << 32) + static_cast<uint64_t>((static_cast<long double>(rest) * 4294967296.0L) /
                                                                 static_cast<long double>(steps));
    MachSpanDetail::g_CounterScale.store(scale, std::memory_order_relaxed);
}

uint64_t GetMachSpanCounterScale()
{
    return MachSpanDetail::g_CounterScale.load(std::memory_order_relaxed);
}

void SetMachSpanCounterScale(uint64_t scale)
{
    MachSpanDetail::g_CounterScale.store(scale, std::memory_order_relaxed);
}

uint64_t mach_absolute_time()
{
    MachTickSource source = MachSpanDetail::g_TickSource.load();
    if (source != nullptr)
        return source();
    return MonotonicNanoseconds();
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
    MachSpanDetail::g_TickSource.store(source);
}
