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

TEST(MachSpanClockTest, ScalesCounterStepsWithoutOverflow)
{
    const uint64_t kOne = 1ull << 32;
    struct Case
    {
        uint64_t delta;
        uint64_t scale;
        uint64_t ticks;
    };
    const Case cases[] = {
        {0, kOne, 0},
        {12345, kOne, 12345},
        {1000, kOne / 2, 500},
        {3, kOne / 3, 0},                              // truncated, never rounded up
        {3000000000ull, kOne / 3 + 1, 1000000000ull},  // a 3 GHz counter's second
        {1ull << 40, kOne / 3 + 1, 366503876096ull},   // past what a plain 64-bit product holds
        {1ull << 40, 2 * kOne + kOne / 2, 5ull << 39}, // a counter slower than the ticks
        {0x7FFFFFFFFFFFFFFFull, kOne, 0x7FFFFFFFFFFFFFFFull},
        {~0ull, kOne, 0},                              // ran backwards by one step
        {0x8000000000000000ull, kOne, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ticks, ScaleMachSpanCounter(c.delta, c.scale)) << c.delta << " x " << c.scale;
}

uint64_t gSteppedTicks = 0;
uint64_t SteppedTicks()
{
    gSteppedTicks += 250;
    return gSteppedTicks;
}

TEST(MachSpanClockTest, InjectedTickSourceTimesSpansWhateverTheCounter)
{
    CalibrateMachSpanClock();
    const uint64_t measured = GetMachSpanCounterScale();
    for (uint64_t scale : {uint64_t(0), uint64_t(1) << 32, measured})
    {
        SetMachSpanCounterScale(scale);
        gSteppedTicks = 1000;
        SetMachTickSourceOverride(SteppedTicks);
        const MachSpanTimer timer;
        EXPECT_EQ(250u, timer.Elapsed()) << scale;
        EXPECT_EQ(500u, timer.Elapsed()) << scale;
        SetMachTickSourceOverride(nullptr);
    }
    SetMachSpanCounterScale(measured);
}

// The counter's rate, once measured, turns a span into the ticks the monotonic clock counts over it.
TEST(MachSpanClockTest, CalibratedSpansAgreeWithTheMonotonicClock)
{
    CalibrateMachSpanClock();
    CalibrateMachSpanClock(); // once per process; a second call keeps the rate
    const uint64_t scale = GetMachSpanCounterScale();
    if (scale == 0)
        GTEST_SKIP() << "no constant-rate counter: spans read mach_absolute_time";
    // Several tries, so one preemption between the two clocks' reads cannot fail the check.
    bool agreed = false;
    for (int attempt = 0; attempt < 5 && !agreed; ++attempt)
    {
        const uint64_t start = mach_absolute_time();
        const MachSpanTimer timer;
        uint64_t now = start;
        while (now - start < 3000000)
            now = mach_absolute_time();
        const uint64_t span = timer.Elapsed();
        const uint64_t clock = mach_absolute_time() - start;
        agreed = span * 100 >= clock * 99 && span <= clock;
    }
    EXPECT_TRUE(agreed);
}
} // namespace
