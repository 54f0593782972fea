/*
 * Checks the conversion of clock ticks to nanoseconds, which multiplies by the timebase numerator
 * and divides by the denominator. The ratio is cached on first use, so an override has to be set
 * before the first conversion or be followed by a cache reset.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Threads/Clock.h"

namespace
{
class ClockTest : public testing::Test
{
protected:
    void SetUp() override { ResetTimeToNanosecondsCache(); }
    void TearDown() override
    {
        ClearMachTimebaseOverride();
        ResetTimeToNanosecondsCache();
    }
};

TEST_F(ClockTest, ConvertsWithTheTimebase)
{
    EXPECT_EQ(0u, TimeToNanoseconds(0));
    EXPECT_EQ(1500u, TimeToNanoseconds(1500));

    ResetTimeToNanosecondsCache();
    SetMachTimebaseOverride(125, 3);
    EXPECT_EQ(0u, TimeToNanoseconds(0));
    EXPECT_EQ(125u, TimeToNanoseconds(3));
    // 1 * 125 / 3 is 41.67, cut down to 41.
    EXPECT_EQ(41u, TimeToNanoseconds(1));
    // The product keeps its low 64 bits.
    ResetTimeToNanosecondsCache();
    SetMachTimebaseOverride(4, 1);
    EXPECT_EQ(0u, TimeToNanoseconds(1ull << 62));
    // (2^62 + 1) * 4 is 2^64 + 4, of which 4 remains.
    EXPECT_EQ(4u, TimeToNanoseconds((1ull << 62) + 1));
}

TEST_F(ClockTest, TimebaseIsReadOnce)
{
    SetMachTimebaseOverride(125, 3);
    EXPECT_EQ(125u, TimeToNanoseconds(3));
    SetMachTimebaseOverride(1, 1);
    EXPECT_EQ(125u, TimeToNanoseconds(3));
    ResetTimeToNanosecondsCache();
    EXPECT_EQ(3u, TimeToNanoseconds(3));
}

TEST_F(ClockTest, UnreadableTimebaseCountsNanoseconds)
{
    // A zero denominator makes the ratio unusable, so ticks pass through unchanged.
    SetMachTimebaseOverride(125, 0);
    EXPECT_EQ(3u, TimeToNanoseconds(3));
}
} // namespace
