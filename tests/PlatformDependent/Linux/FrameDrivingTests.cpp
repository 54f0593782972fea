// The frame driver's platform pieces: the display link's firing on a stepped clock, the main run loop's
// turns and modes, and the numeric version comparison behind the launch's feature flags.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
struct FireRecord
{
    ManualFrameClock* clock;
    std::vector<double> times;
    // Seconds each firing keeps the main thread busy.
    double busy = 0.0;
};

void RecordFiring(void* userData)
{
    FireRecord* record = static_cast<FireRecord*>(userData);
    record->times.push_back(record->clock->Now());
    record->clock->Advance(record->busy);
}

// Refresh indexes of the firings, from their times.
std::vector<int> Refreshes(const std::vector<double>& times)
{
    std::vector<int> refreshes;
    for (double time : times)
        refreshes.push_back(static_cast<int>(time * 60.0 + 0.5));
    return refreshes;
}

TEST(DisplayLinkTest, FiresOnEveryIntervalthRefreshOfTheClock)
{
    struct Case
    {
        const char* name;
        int interval;
        // Seconds a firing takes.
        double busy;
        std::vector<int> refreshes;
    };
    const Case cases[] = {
        {"every refresh", 1, 0.0, {1, 2, 3, 4}},
        {"every second", 2, 0.0, {2, 4, 6, 8}},
        {"every eighth", 8, 0.0, {8, 16, 24, 32}},
        // A firing that covers one and a half refreshes loses the next one, in phase with the interval.
        {"overrunning", 1, 1.5 / 60.0, {1, 3, 5, 7}},
        {"overrunning every second", 2, 2.5 / 60.0, {2, 6, 10, 14}},
        // A firing that ends just inside its slot keeps the pace.
        {"within its slot", 2, 1.9 / 60.0, {2, 4, 6, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ManualFrameClock clock;
        FireRecord record{&clock, {}, c.busy};
        DisplayLink link(clock, &RecordFiring, &record);
        link.SetFrameInterval(c.interval);
        EXPECT_FALSE(link.WaitAndFire()) << "not in a run loop yet";
        link.AddToRunLoop();
        for (size_t i = 0; i < c.refreshes.size(); ++i)
            ASSERT_TRUE(link.WaitAndFire());
        EXPECT_EQ(Refreshes(record.times), c.refreshes);
        EXPECT_EQ(link.GetFireCount(), c.refreshes.size());
    }
}

TEST(DisplayLinkTest, PausedRefreshesPassAndIntervalChangesApplyToTheNextFiring)
{
    ManualFrameClock clock(10.0);
    FireRecord record{&clock, {}, 0.0};
    DisplayLink link(clock, &RecordFiring, &record);
    link.SetFrameInterval(0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    link.SetFrameInterval(2);
    link.AddToRunLoop();

    ASSERT_TRUE(link.WaitAndFire());
    link.SetPaused(true);
    ASSERT_TRUE(link.WaitAndFire());
    EXPECT_EQ(link.GetFireCount(), 1u);
    link.SetPaused(false);
    link.SetFrameInterval(3);
    EXPECT_DOUBLE_EQ(link.GetNextFireTime(), 10.0 + 7.0 / 60.0);
    ASSERT_TRUE(link.WaitAndFire());
    ASSERT_EQ(record.times.size(), 2u);
    EXPECT_NEAR(record.times[0], 10.0 + 2.0 / 60.0, 1e-9);
    EXPECT_NEAR(record.times[1], 10.0 + 7.0 / 60.0, 1e-9);
    EXPECT_EQ(link.GetLastFiredRefresh(), 7u);
}

TEST(MainRunLoopTest, ATurnRunsWhatWasQueuedBeforeItInItsModes)
{
    MainRunLoop loop;
    std::vector<std::string> ran;
    loop.Perform(
        [&]
        {
            ran.push_back("first");
            loop.Perform([&] { ran.push_back("posted by first"); });
        });
    loop.Perform([&] { ran.push_back("tracking"); }, kRunLoopTrackingMode);
    loop.Perform([&] { ran.push_back("common"); }, kRunLoopCommonModes);

    EXPECT_EQ(loop.RunOneTurn(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "common"}));
    EXPECT_EQ(loop.GetPendingCount(kRunLoopDefaultMode), 1u);
    EXPECT_EQ(loop.GetPendingCount(kRunLoopTrackingMode), 1u);
    EXPECT_EQ(loop.RunOneTurn(), 1);
    EXPECT_EQ(ran.back(), "posted by first");
    EXPECT_EQ(loop.RunOneTurn(), 0);
    EXPECT_EQ(loop.GetPendingCount(), 1u);
}

// The window's pump rides on the hook: once per default-mode turn, before that turn's tasks (what it posts
// runs in the same turn), never in a tracking-only drain.
TEST(MainRunLoopTest, TheTurnHookRunsFirstInEveryDefaultModeTurn)
{
    MainRunLoop loop;
    std::vector<std::string> ran;
    loop.SetTurnHook(
        [&]
        {
            ran.push_back("hook");
            loop.Perform([&] { ran.push_back("posted by hook"); });
        });
    loop.Perform([&] { ran.push_back("task"); });
    EXPECT_EQ(loop.RunOneTurn(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"hook", "task", "posted by hook"}));
    EXPECT_EQ(loop.RunOneTurn(kRunLoopTrackingMode), 0);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(loop.RunOneTurn(kRunLoopCommonModes), 1);
    EXPECT_EQ(ran.size(), 5u);
    loop.SetTurnHook(nullptr);
    EXPECT_EQ(loop.RunOneTurn(), 0);
    EXPECT_EQ(ran.size(), 5u);
}

TEST(MainRunLoopTest, TheTrackingDrainServesOneSourcePerCallAndTimesOutOnTheClock)
{
    MainRunLoop loop;
    ManualFrameClock clock;
    int served = 0;
    loop.Perform([&] { ++served; }, kRunLoopTrackingMode);
    loop.Perform([&] { ++served; }, kRunLoopCommonModes);
    loop.Perform([&] { served += 100; }, kRunLoopDefaultMode);

    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true, clock), kRunLoopRunHandledSource);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true, clock), kRunLoopRunHandledSource);
    EXPECT_EQ(served, 2);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.0);
    // Nothing left for the mode: the call waits out its millisecond.
    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true, clock), kRunLoopRunTimedOut);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.001);
    EXPECT_EQ(served, 2);
    EXPECT_EQ(loop.GetPendingCount(kRunLoopDefaultMode), 1u);
}

TEST(MainRunLoopTest, PerformAndWaitRunsOnTheMainThreadAndReturnsWhenDone)
{
    MainRunLoop loop;
    loop.SetMainThread();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<bool> onMainThread;
    bool returned = false;
    std::thread other(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                loop.PerformAndWait([&] { onMainThread.push_back(std::this_thread::get_id() == mainThread); });
            returned = true;
            loop.Wake();
        });
    int ran = 0;
    while (ran < 3)
    {
        loop.WaitForTask(GetSystemFrameClock().Now() + 1.0, GetSystemFrameClock());
        ran += loop.RunOneTurn(kRunLoopCommonModes);
    }
    other.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true, true}));

    // On the main thread itself the task runs at once.
    bool direct = false;
    loop.PerformAndWait([&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST(SystemVersionTest, VersionsCompareByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"6.0", "3.1", 1},    {"3.1", "3.1", 0},  {"3.0", "3.1", -1},  {"3.1.3", "3.1", 1},
        {"10.0", "9.1", 1},   {"3.01", "3.1", 0}, {"4.3", "5.0", -1},  {"5", "5.0", -1},
        {"5.0b", "5.0a", 1},  {"", "3.1", -1},    {"12.4", "12.10", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersionsNumerically(c.a, c.b), c.order);
        EXPECT_EQ(CompareVersionsNumerically(c.b, c.a), -c.order);
    }
    EXPECT_EQ(GetSystemVersion(), "6.0");
    SetSystemVersion("4.3.5");
    EXPECT_EQ(GetSystemVersion(), "4.3.5");
    SetSystemVersion("");
    EXPECT_EQ(GetSystemVersion(), "6.0");
}
} // namespace
