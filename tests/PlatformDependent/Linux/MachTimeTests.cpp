#include <gtest/gtest.h>

#include "PlatformDependent/Linux/MachTime.h"

namespace
{
class MachTimeTest : public testing::Test
{
protected:
    void TearDown() override
    {
        ClearMachTimebaseOverride();
        SetMachTickSourceOverride(nullptr);
    }
};

uint64_t FixedTicks()
{
    return 12345;
}

TEST_F(MachTimeTest, TimebaseIsNanosecondsUnlessInjected)
{
    mach_timebase_info_data_t info = {0, 0};
    ASSERT_EQ(0, mach_timebase_info(&info));
    EXPECT_EQ(1u, info.numer);
    EXPECT_EQ(1u, info.denom);

    SetMachTimebaseOverride(125, 3);
    ASSERT_EQ(0, mach_timebase_info(&info));
    EXPECT_EQ(125u, info.numer);
    EXPECT_EQ(3u, info.denom);

    // A zero denominator stands for a timebase the system cannot give.
    SetMachTimebaseOverride(1, 0);
    EXPECT_NE(0, mach_timebase_info(&info));
    EXPECT_NE(0, mach_timebase_info(nullptr));
}

TEST_F(MachTimeTest, TicksAreMonotonicAndInjectable)
{
    uint64_t first = mach_absolute_time();
    uint64_t second = mach_absolute_time();
    EXPECT_LE(first, second);
    EXPECT_GT(first, 0u);

    SetMachTickSourceOverride(FixedTicks);
    EXPECT_EQ(12345u, mach_absolute_time());
    SetMachTickSourceOverride(nullptr);
    EXPECT_GE(mach_absolute_time(), second);
}
} // namespace
