/*
 * Checks the processor count override and the conversion of raw ticks into seconds since startup.
 * The time tests share one hand-driven tick counter: they install it with a timebase and then call
 * ResetTimeSinceStartup, so the next reading is the new zero. The overrides outlive a test, so the
 * fixture undoes them afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "PlatformDependent/Linux/PlatformServices.h"

namespace
{
uint64_t s_Ticks = 0;
uint64_t InjectedTicks()
{
    return s_Ticks;
}

class PlatformServicesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetProcessorCountOverride(0);
        ClearMachTimebaseOverride();
        SetMachTickSourceOverride(nullptr);
        ResetTimeSinceStartup();
    }
};

TEST_F(PlatformServicesTest, ProcessorCountFollowsTheOverride)
{
    long machine = sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(machine > 0 ? machine : 1, GetProcessorCount());
    SetProcessorCountOverride(1);
    EXPECT_EQ(1, GetProcessorCount());
    SetProcessorCountOverride(64);
    EXPECT_EQ(64, GetProcessorCount());
    // A negative count removes the override of 64, so the machine's own count comes back.
    SetProcessorCountOverride(-3);
    EXPECT_EQ(machine > 0 ? machine : 1, GetProcessorCount());
}

TEST_F(PlatformServicesTest, TimeSinceStartupScalesTicksByTheTimebase)
{
    s_Ticks = 1000;
    SetMachTickSourceOverride(InjectedTicks);
    SetMachTimebaseOverride(125, 3);
    ResetTimeSinceStartup();

    EXPECT_EQ(0.0, GetTimeSinceStartup());
    // 3 ticks times 125/3 ns are 125 ns.
    s_Ticks += 3;
    EXPECT_DOUBLE_EQ(125e-9, GetTimeSinceStartup());
    s_Ticks += 3 * 8000000; // one second at 125/3 ns a tick
    EXPECT_NEAR(1.0 + 125e-9, GetTimeSinceStartup(), 1e-12);

    // The timebase is read once, at the first call.
    SetMachTimebaseOverride(1, 1);
    EXPECT_NEAR(1.0 + 125e-9, GetTimeSinceStartup(), 1e-12);
}

TEST_F(PlatformServicesTest, TimeSinceStartupWithoutTimebaseCountsNanoseconds)
{
    s_Ticks = 0;
    SetMachTickSourceOverride(InjectedTicks);
    // A zero denominator cannot scale ticks, so the 7 is ignored and a tick counts as 1 ns:
    // 2500000000 ticks read as 2.5 s.
    SetMachTimebaseOverride(7, 0);
    ResetTimeSinceStartup();

    EXPECT_EQ(0.0, GetTimeSinceStartup());
    s_Ticks = 2500000000ull;
    EXPECT_DOUBLE_EQ(2.5, GetTimeSinceStartup());
    // A source that steps back gives a negative time rather than centuries.
    ResetTimeSinceStartup();
    s_Ticks = 100;
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    s_Ticks = 50;
    EXPECT_DOUBLE_EQ(-50e-9, GetTimeSinceStartup());
}

TEST_F(PlatformServicesTest, TimeSinceStartupAdvancesWithTheRealClock)
{
    ResetTimeSinceStartup();
    double first = GetTimeSinceStartup();
    EXPECT_EQ(0.0, first);
    EXPECT_GE(GetTimeSinceStartup(), first);
}
} // namespace
