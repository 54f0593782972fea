/*
 * Replaces the engine's tick source with a counter that only AdvanceFixedFrameDelta moves.
 * InstallFixedFrameDelta seeds the counter and puts FixedDeltaTicks in place;
 * RemoveFixedFrameDelta takes it out again. Just the counter is atomic, the rest being plain
 * state.
 */
#include "Classes/FixedFrameDelta.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MachTime.h"

namespace
{
// The tick source counts nanoseconds (its timebase is 1/1).
std::atomic<uint64_t> s_Ticks{0};
uint64_t s_DeltaTicks = 0;
double s_Delta = 0.0;
bool s_Installed = false;

uint64_t FixedDeltaTicks()
{
    return s_Ticks.load(std::memory_order_acquire);
}

uint64_t ToTicks(double seconds)
{
    return static_cast<uint64_t>(std::llround(seconds * 1e9));
}
} // namespace

bool ParseFixedFrameDelta(const char* text, double& seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The range is tested before the conversion, so llround gets a small finite number. 0.02 gives
    // 20000000 ticks; 1e-10 rounds to 0 ticks, which would never move time, and is refused.
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > 10.0 || ToTicks(value) == 0)
        return false;
    seconds = value;
    return true;
}

void InstallFixedFrameDelta(double seconds)
{
    s_Delta = seconds;
    s_DeltaTicks = ToTicks(seconds);
    // Seeded before the override goes in, so the first tick read through it continues from now
    // rather than from 0.
    s_Ticks.store(mach_absolute_time(), std::memory_order_release);
    SetMachTickSourceOverride(&FixedDeltaTicks);
    s_Installed = true;
}

bool IsFixedFrameDeltaInstalled()
{
    return s_Installed;
}

double GetFixedFrameDelta()
{
    return s_Delta;
}

void AdvanceFixedFrameDelta()
{
    if (s_Installed)
        s_Ticks.fetch_add(s_DeltaTicks, std::memory_order_acq_rel);
}

void RemoveFixedFrameDelta()
{
    if (s_Installed)
        SetMachTickSourceOverride(nullptr);
    s_Installed = false;
    s_Delta = 0.0;
    s_DeltaTicks = 0;
}

FrameClock& GetFixedDeltaFrameClock()
{
    static ManualFrameClock clock;
    return clock;
}
