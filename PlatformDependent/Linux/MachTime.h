#pragma once
// Stand-ins for the system's monotonic tick counter and its timebase. Ticks come from CLOCK_MONOTONIC
// in nanoseconds (timebase 1/1); tests may inject the timebase and the tick source. Any thread may read;
// the injections are meant to be made while no other thread reads the clock.

#include <atomic>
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

// Short spans (a draw call) timed in mach_absolute_time ticks at a fraction of the clock's cost. Where the
// processor's time-stamp counter runs at one constant rate, a span reads it directly and scales the
// difference by a rate measured against the monotonic clock; elsewhere, before the rate is measured, and
// while a tick source is injected, a span reads mach_absolute_time at both ends.
namespace MachSpanDetail
{
extern std::atomic<MachTickSource> g_TickSource;
// Ticks per counter step, 32.32 fixed point; 0 while spans read mach_absolute_time.
extern std::atomic<uint64_t> g_CounterScale;

inline uint64_t ReadCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return 0;
#endif
}

inline uint64_t CurrentScale()
{
    if (g_TickSource.load(std::memory_order_relaxed) != nullptr)
        return 0;
    return g_CounterScale.load(std::memory_order_relaxed);
}
} // namespace MachSpanDetail

// counterDelta x scale / 2^32 without overflow for any delta whose result fits; a delta that went
// backwards (a counter read on two processors) counts 0.
inline uint64_t ScaleMachSpanCounter(uint64_t counterDelta, uint64_t scale)
{
    if (static_cast<int64_t>(counterDelta) < 0)
        return 0;
    const uint64_t deltaHigh = counterDelta >> 32;
    const uint64_t deltaLow = counterDelta & 0xFFFFFFFFull;
    const uint64_t scaleHigh = scale >> 32;
    const uint64_t scaleLow = scale & 0xFFFFFFFFull;
    return ((deltaHigh * scaleHigh) << 32) + deltaHigh * scaleLow + deltaLow * scaleHigh +
           ((deltaLow * scaleLow) >> 32);
}

// Measures the counter's rate once per process (spinning for at most a few milliseconds when the
// process is younger than that) when the processor has a constant-rate counter. Main thread, before the
// spans that should use it; spans before it read mach_absolute_time.
void CalibrateMachSpanClock();
// The measured rate (see g_CounterScale); 0 when spans read mach_absolute_time.
uint64_t GetMachSpanCounterScale();
// For tests: the rate spans use, 0 to make them read mach_absolute_time. Restore with the figure from
// GetMachSpanCounterScale taken before.
void SetMachSpanCounterScale(uint64_t scale);

class MachSpanTimer
{
public:
    MachSpanTimer()
        : m_Scale(MachSpanDetail::CurrentScale()),
          m_Start(m_Scale != 0 ? MachSpanDetail::ReadCounter() : mach_absolute_time())
    {
    }

    // Ticks since construction.
    uint64_t Elapsed() const
    {
        if (m_Scale != 0)
            return ScaleMachSpanCounter(MachSpanDetail::ReadCounter() - m_Start, m_Scale);
        return mach_absolute_time() - m_Start;
    }

private:
    uint64_t m_Scale;
    uint64_t m_Start;
};
