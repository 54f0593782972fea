// The frame driver's platform pieces: the display link's firing on a stepped clock, the main run loop's
// turns and modes, and the numeric version comparison behind the launch's feature flags.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/FramePacing.h"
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

// A clock whose waits end a little after their deadline, as the system's do: time moves only through
// waits and the frames' work.
class LateWakeClock : public FrameClock
{
public:
    explicit LateWakeClock(double lateness) : m_Lateness(lateness) {}
    double Now() override { return m_Now; }
    void SleepUntil(double deadline) override { Wake(deadline); }
    void WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, double deadline) override
    {
        Wake(deadline);
    }
    void Advance(double seconds) { m_Now += seconds; }

private:
    void Wake(double deadline)
    {
        if (deadline > m_Now)
            m_Now = deadline + m_Lateness;
    }
    double m_Lateness;
    double m_Now = 0.0;
};

struct WorkingFrame
{
    LateWakeClock* clock;
    double work;
    std::vector<double> starts;
};

void RunWorkingFrame(void* userData)
{
    WorkingFrame* frame = static_cast<WorkingFrame*>(userData);
    frame->starts.push_back(frame->clock->Now());
    frame->clock->Advance(frame->work);
}

// The run loop's turn waits for the link's due time itself; the wake-up after it must fire that refresh.
TEST(DisplayLinkTest, TheRunLoopsTurnsDeliverTheTargetRateAndOnlyOverrunningWorkSkips)
{
    struct Case
    {
        const char* name;
        int targetFrameRate;
        double work;
        // Seconds 300 frames take from the link's start.
        double seconds;
        // Refreshes from one frame to the next.
        int gap;
    };
    const Case cases[] = {
        {"10 ms at 30", 30, 0.010, 10.0, 2},
        {"10 ms at 60", 60, 0.010, 5.0, 1},
        // Every other firing refresh passes while the frame still works.
        {"40 ms at 30", 30, 0.040, 20.0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LateWakeClock clock(0.0002);
        MainRunLoop loop;
        WorkingFrame frame{&clock, c.work, {}};
        DisplayLink link(clock, &RunWorkingFrame, &frame);
        link.SetFrameInterval(GetPreparedFrameInterval(c.targetFrameRate));
        link.AddToRunLoop();
        for (int turn = 0; turn < 1000 && frame.starts.size() < 300; ++turn)
            RunDisplayLinkTurn(loop, link, clock);
        ASSERT_EQ(frame.starts.size(), 300u);
        const double interval = link.GetFrameInterval() / 60.0;
        EXPECT_NEAR(frame.starts.back(), c.seconds, interval);
        for (size_t i = 1; i < frame.starts.size(); ++i)
        {
            const double gap = (frame.starts[i] - frame.starts[i - 1]) * 60.0;
            ASSERT_NEAR(gap, c.gap, 0.1) << "frame " << i;
        }
        EXPECT_EQ(link.GetPacing().refreshesLostToLateCaller, 0u);
        EXPECT_EQ(link.GetPacing().refreshesLostToOverrun, c.gap == 4 ? 299u * 2u : 0u);
    }
}

// A run loop whose own task held it past a whole interval gets the latest passed refresh at once, and the
// missed ones are not made up in a burst.
TEST(DisplayLinkTest, ACallerBackLateGetsTheLatestPassedRefreshOnce)
{
    LateWakeClock clock(0.0);
    MainRunLoop loop;
    WorkingFrame frame{&clock, 0.0, {}};
    DisplayLink link(clock, &RunWorkingFrame, &frame);
    link.SetFrameInterval(2);
    link.AddToRunLoop();
    RunDisplayLinkTurn(loop, link, clock);
    loop.Perform([&] { clock.Advance(7.5 / 60.0); });
    RunDisplayLinkTurn(loop, link, clock);
    EXPECT_EQ(link.GetLastFiredRefresh(), 8u);
    RunDisplayLinkTurn(loop, link, clock);
    EXPECT_EQ(link.GetLastFiredRefresh(), 10u);
    // Refresh 2 on time, 8 as the task ended (at 9.5), then 10 on time again.
    ASSERT_EQ(frame.starts.size(), 3u);
    EXPECT_NEAR(frame.starts[0] * 60.0, 2.0, 1e-9);
    EXPECT_NEAR(frame.starts[1] * 60.0, 9.5, 1e-9);
    EXPECT_NEAR(frame.starts[2] * 60.0, 10.0, 1e-9);
    EXPECT_EQ(link.GetPacing().refreshesLostToLateCaller, 4u);
    EXPECT_EQ(link.GetPacing().refreshesLostToOverrun, 0u);
}

// The player's own check of its frames: refreshes lost while a frame worked are its cost, those lost after
// it are a pacing fault.
TEST(FramePacingTest, TheSummaryTellsWorkFromRefreshesLostAfterIt)
{
    struct Case
    {
        const char* name;
        int interval;
        // Seconds of work, and refreshes from one start to the next.
        double work;
        int gap;
        int lostToWork;
        int lostAfterWork;
        double delivered;
        double allowed;
    };
    const Case cases[] = {
        {"on time at 30", 2, 0.010, 2, 0, 0, 30.0, 30.0},
        {"every firing one interval late", 2, 0.010, 4, 0, 2 * 9, 15.0, 30.0},
        {"overrunning at 30", 2, 0.040, 4, 2 * 9, 0, 15.0, 15.0},
        {"on time at 60", 1, 0.005, 1, 0, 0, 60.0, 60.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FramePacingRecord record;
        // Two unpaced frames first, then ten paced ones.
        record.AddFrame(0.0, 0.5, c.interval);
        record.AddFrame(0.6, 0.7, c.interval);
        for (int i = 0; i < 10; ++i)
        {
            const double start = 1.0 + i * c.gap / 60.0 + 0.0003;
            record.AddFrame(start, start + c.work, c.interval);
        }
        const FramePacingSummary summary = record.Summarize(2);
        EXPECT_EQ(summary.frames, 10);
        EXPECT_EQ(summary.refreshesLostToWork, c.lostToWork);
        EXPECT_EQ(summary.refreshesLostAfterWork, c.lostAfterWork);
        EXPECT_NEAR(summary.deliveredRate, c.delivered, 0.01);
        EXPECT_NEAR(summary.allowedRate, c.allowed, 0.01);
        EXPECT_NE(FormatFramePacingSummary(summary).find("Frame pacing: 10 frames"), std::string::npos);
    }
    FramePacingRecord few;
    few.AddFrame(0.0, 0.01, 2);
    EXPECT_EQ(FormatFramePacingSummary(few.Summarize(2)), "");
    EXPECT_EQ(few.Summarize(2).frames, 0);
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
