// The player's --fixed-delta option: which values it takes, and the clock it gives the engine (moving by
// exactly the delta per frame and not at all between frames).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/FixedFrameDelta.h"
#include "Classes/PlayerMain.h"
#include "PlatformDependent/Linux/PlatformServices.h"

namespace
{
bool Parse(std::vector<std::string> words, PlayerOptions& options)
{
    words.insert(words.begin(), {"HalvoPlayer", "--data", "/tmp/Data"});
    std::vector<char*> argv;
    // Taken after the insert, since that may move the strings the pointers lead into.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    return ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(FixedDeltaOptionTest, TakesSecondsAboveZeroUpToTen)
{
    struct Case
    {
        const char* value;
        bool taken;
        double seconds;
    };
    // Both ends of the range belong to it: 10 and 1e-9 are taken, 10.5 and 1e-10 are not. The
    // whole text has to be a number, so "0.25s" is refused. "nan" and "inf" do parse as doubles
    // with the C library, and nan compares false with everything, so a test for only "below the
    // minimum or above the maximum" would let it through.
    const Case cases[] = {
        {"0.015625", true, 0.015625}, {"0.25", true, 0.25}, {"10", true, 10.0},  {"1e-9", true, 1e-9},
        {"0", false, 0.0},           {"-0.25", false, 0.0}, {"10.5", false, 0.0}, {"1e-10", false, 0.0},
        {"nan", false, 0.0},         {"inf", false, 0.0},   {"0.25s", false, 0.0}, {"", false, 0.0},
        {"frames", false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-delta '") + c.value + "'");
        PlayerOptions options;
        EXPECT_EQ(Parse({"--frames", "4", "--fixed-delta", c.value}, options), c.taken);
        if (c.taken)
        {
            // Compared exactly: the parser must give the same double as the compiler does for the
            // literal, also for 1e-9, which has no exact binary form.
            EXPECT_EQ(options.fixedDelta, c.seconds);
        }
    }
    PlayerOptions options;
    ASSERT_TRUE(Parse({"--frames", "4"}, options));
    // Zero can stand for "not given" because 0 is refused as a value.
    EXPECT_EQ(options.fixedDelta, 0.0) << "without the option frames follow the real clock";
    EXPECT_FALSE(Parse({"--fixed-delta"}, options)) << "the option without its value";
}

TEST(FixedDeltaOptionTest, TheEngineClockMovesByTheDeltaPerFrameOnly)
{
    // The installed clock is process-wide state, so it has to be removed again below or later
    // tests would run on it.
    InstallFixedFrameDelta(0.25);
    ASSERT_TRUE(IsFixedFrameDeltaInstalled());
    const double start = GetTimeSinceStartup();
    EXPECT_EQ(GetTimeSinceStartup(), start) << "no time passes between frames";
    for (int frame = 1; frame <= 8; ++frame)
    {
        AdvanceFixedFrameDelta();
        // Measured from start, whose value is arbitrary, so the difference can carry rounding and
        // gets a small tolerance. Frame 8 must read 2.0.
        EXPECT_NEAR(GetTimeSinceStartup() - start, 0.25 * frame, 1e-9) << "after frame " << frame;
    }
    RemoveFixedFrameDelta();
    EXPECT_FALSE(IsFixedFrameDeltaInstalled());
    const double now = GetTimeSinceStartup();
    AdvanceFixedFrameDelta();
    // Real time passes between the two readings, so the check is for less than one delta and not
    // for equality; a clock still installed would have moved by the full 0.25.
    EXPECT_LT(GetTimeSinceStartup() - now, 0.25) << "removed, frames no longer move the clock";
}
} // namespace
