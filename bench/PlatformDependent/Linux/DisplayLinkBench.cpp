// How closely the display link fires on its 60 Hz refreshes: 600 firings at interval 1 (ten seconds) on
// the monotonic clock, each firing's lateness against its refresh time. The baseline sleeps the same
// thread to the same absolute refresh times with clock_nanosleep directly. Prints the mean, the 99th
// percentile and the largest lateness of both.
//
// The delivered rate: the frame driver's own turns (RunDisplayLinkTurn: a run loop that waits for the due
// time itself, then fires) at target 30 with 10 ms of work per frame, 90 frames on the monotonic clock.
// Goal: at least 95% of the target. Built with HALVO_BENCH_SLOWED_ARM a frame works 40 ms, every other
// refresh is lost, and the goal must print "MISSED".

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MainRunLoop.h"
#include "bench/RatioReporter.h"

namespace
{
const int kFrames = 600;

struct Lateness
{
    std::vector<double> seconds;

    void Print(const char* label) const
    {
        if (seconds.empty())
            return;
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double value : sorted)
            sum += value;
        const double p99 = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
        std::printf("%-28s %zu frames: mean %8.1f us, p99 %8.1f us, max %8.1f us\n", label, sorted.size(),
                    sum / static_cast<double>(sorted.size()) * 1e6, p99 * 1e6, sorted.back() * 1e6);
    }
};

Lateness gLink;
Lateness gBaseline;

struct LinkRun
{
    FrameClock* clock;
    DisplayLink* link;
    Lateness* lateness;
};

void MeasureFiring(void* userData)
{
    LinkRun* run = static_cast<LinkRun*>(userData);
    // The refresh the link fired on is the one it reports; its time is the clock's at that refresh.
    const double due = run->link->GetNextFireTime() - 1.0 / kDisplayLinkRefreshRate;
    run->lateness->seconds.push_back(run->clock->Now() - due);
}

void BM_DisplayLinkJitter(benchmark::State& state)
{
    FrameClock& clock = GetSystemFrameClock();
    for (auto _ : state)
    {
        gLink.seconds.clear();
        LinkRun run{&clock, nullptr, &gLink};
        DisplayLink link(clock, &MeasureFiring, &run);
        run.link = &link;
        link.SetFrameInterval(1);
        link.AddToRunLoop();
        while (link.GetFireCount() < static_cast<uint64_t>(kFrames))
            link.WaitAndFire();
    }
}
BENCHMARK(BM_DisplayLinkJitter)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

double MonotonicNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_BaselineAbsoluteSleeps(benchmark::State& state)
{
    for (auto _ : state)
    {
        gBaseline.seconds.clear();
        const double start = MonotonicNow();
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            const double due = start + static_cast<double>(frame) / kDisplayLinkRefreshRate;
            timespec until;
            until.tv_sec = static_cast<time_t>(due);
            until.tv_nsec = static_cast<long>((due - static_cast<double>(until.tv_sec)) * 1e9);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0)
            {
            }
            gBaseline.seconds.push_back(MonotonicNow() - due);
        }
    }
}
BENCHMARK(BM_BaselineAbsoluteSleeps)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
#ifdef HALVO_BENCH_SLOWED_ARM
const double kFrameWorkSeconds = 0.040;
#else
const double kFrameWorkSeconds = 0.010;
#endif
const int kRateFrames = 90;
const int kTargetRate = 30;
double gDeliveredRate = 0.0;

struct WorkingFrames
{
    FrameClock* clock;
    std::vector<double> starts;
};

// The frame's work keeps the thread busy, as a frame's CPU work does.
void WorkFrame(void* userData)
{
    WorkingFrames* frames = static_cast<WorkingFrames*>(userData);
    const double start = frames->clock->Now();
    frames->starts.push_back(start);
    while (frames->clock->Now() - start < kFrameWorkSeconds)
    {
    }
}

void BM_RunLoopDeliveredRate(benchmark::State& state)
{
    FrameClock& clock = GetSystemFrameClock();
    for (auto _ : state)
    {
        MainRunLoop loop;
        WorkingFrames frames{&clock, {}};
        DisplayLink link(clock, &WorkFrame, &frames);
        link.SetFrameInterval(GetPreparedFrameInterval(kTargetRate));
        link.AddToRunLoop();
        while (frames.starts.size() < static_cast<size_t>(kRateFrames))
            RunDisplayLinkTurn(loop, link, clock);
        const double seconds = frames.starts.back() - frames.starts.front();
        gDeliveredRate = seconds > 0.0 ? (kRateFrames - 1) / seconds : 0.0;
    }
}
BENCHMARK(BM_RunLoopDeliveredRate)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    gLink.Print("display link lateness");
    gBaseline.Print("clock_nanosleep lateness");
    RatioReporter::PrintAtLeast("run loop delivered rate, target 30, 10 ms frames", gDeliveredRate,
                                0.95 * kTargetRate, "fps");
    benchmark::Shutdown();
    return 0;
}
