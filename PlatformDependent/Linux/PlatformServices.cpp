/*
 * Answers the processor count and the seconds since the time was first asked for. The count comes
 * from the override or the system; the time is a tick difference scaled by a factor that is fixed
 * together with the start tick. The recorded flag publishes both values to other threads.
 */
#include "PlatformDependent/Linux/PlatformServices.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace
{
std::atomic<int> s_ProcessorCountOverride{0};

std::mutex s_StartupLock;
std::atomic<bool> s_StartupRecorded{false};
uint64_t s_StartupTicks = 0;
double s_SecondsPerTick = 1e-9;
} // namespace

int GetProcessorCount()
{
    int overrideCount = s_ProcessorCountOverride.load();
    if (overrideCount > 0)
        return overrideCount;
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which becomes 1 here.
    return count > 0 ? static_cast<int>(count) : 1;
}

void SetProcessorCountOverride(int count)
{
    s_ProcessorCountOverride.store(count > 0 ? count : 0);
}

double GetTimeSinceStartup()
{
    if (!s_StartupRecorded.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(s_StartupLock);
        // Another thread may have recorded the start while this one waited for the lock; recording
        // again would move it.
        if (!s_StartupRecorded.load(std::memory_order_relaxed))
        {
            s_StartupTicks = mach_absolute_time();
            mach_timebase_info_data_t timebase;
            // Without a timebase the ticks are taken as nanoseconds, so time still advances.
            if (mach_timebase_info(&timebase) == 0)
                s_SecondsPerTick = static_cast<double>(timebase.numer) * 1e-9 / timebase.denom;
            else
                s_SecondsPerTick = 1e-9;
            // Has to come after both values are written: a thread that sees true through the
            // acquire load then sees them too.
            s_StartupRecorded.store(true, std::memory_order_release);
            return 0.0;
        }
    }
    // Signed difference: a tick source that steps back answers a negative time, not a huge one.
    int64_t elapsed = static_cast<int64_t>(mach_absolute_time() - s_StartupTicks);
    // With a timebase of 125/3 a tick is about 41.67 ns, so 24,000,000 ticks give 1.0.
    return static_cast<double>(elapsed) * s_SecondsPerTick;
}

void ResetTimeSinceStartup()
{
    std::lock_guard<std::mutex> guard(s_StartupLock);
    s_StartupRecorded.store(false);
}
