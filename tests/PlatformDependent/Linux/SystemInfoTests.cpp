/*
 * Checks the reported physical memory against the kernel's sysinfo figure, and the default
 * device's generation and version-range answers.
 */
#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include "PlatformDependent/Linux/SystemInfo.h"

namespace
{
TEST(SystemInfoTest, PhysicalMemoryIsTheMachinesTotalInMegabytes)
{
    struct sysinfo info;
    ASSERT_EQ(0, sysinfo(&info));
    // Widened before multiplying so a 32-bit totalram cannot overflow; the shift rounds down:
    // 2097152 units of 4096 bytes give 8192.
    const unsigned long long expected =
        (static_cast<unsigned long long>(info.totalram) * info.mem_unit) >> 20;
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(static_cast<int>(expected), GetPhysicalMemoryMB());
    // Cached: the same answer again.
    EXPECT_EQ(GetPhysicalMemoryMB(), GetPhysicalMemoryMB());
}

TEST(SystemInfoTest, TheDefaultDeviceHasNoGenerationAndSystemSix)
{
    EXPECT_EQ(0, GetDeviceGeneration());
    EXPECT_FALSE(IsSystemVersionInRange("4.3", "5.0"));
    EXPECT_TRUE(IsSystemVersionInRange("0", "999"));
    // Null bounds must give false, not an open range.
    EXPECT_FALSE(IsSystemVersionInRange(nullptr, nullptr));
}
} // namespace
