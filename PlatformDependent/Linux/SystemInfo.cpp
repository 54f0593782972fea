#include "PlatformDependent/Linux/SystemInfo.h"

#include <atomic>
#include <sys/sysinfo.h>

namespace
{
int ReadPhysicalMemoryMB()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const unsigned long long megabytes = (static_cast<unsigned long long>(info.totalram) * unit) >> 20;
    return megabytes > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(megabytes);
}
} // namespace

int GetPhysicalMemoryMB()
{
    // -1: not read yet. Two first callers may both read; they store the same answer.
    static std::atomic<int> cached(-1);
    int value = cached.load(std::memory_order_relaxed);
    if (value < 0)
    {
        value = ReadPhysicalMemoryMB();
        cached.store(value, std::memory_order_relaxed);
    }
    return value;
}
