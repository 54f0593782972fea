#pragma once
// Console reporter that remembers each benchmark's time so a run can print its ratios against the
// baselines measured in the same run. Times are CPU time (wall time for the wall ratios, where other
// threads or processes do the work); with repetitions (five by default, see InitializeBenchmarks) the
// median of the repetitions is what the ratios use.
//
// A ratio is only a verdict when both arms did work: an arm that did not run next to one that did, a time
// of zero or a negative ratio prints an "ERROR" line instead of "met".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name == "median")
                {
                    m_Times[name] = run.GetAdjustedCPUTime();
                    m_WallTimes[name] = run.GetAdjustedRealTime();
                }
            }
            else if (run.repetitions <= 1)
            {
                m_Times[name] = run.GetAdjustedCPUTime();
                m_WallTimes[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of a benchmark as the ratios use it, or a negative value when it did not run.
    double Time(const char* name) const
    {
        auto it = m_Times.find(name);
        return it == m_Times.end() ? -1.0 : it->second;
    }

    // The wall time of a benchmark, or a negative value when it did not run.
    double WallTime(const char* name) const
    {
        auto it = m_WallTimes.find(name);
        return it == m_WallTimes.end() ? -1.0 : it->second;
    }

    // measured / baseline; goal > 0 also says whether the ratio stayed at or below it.
    void PrintRatio(const char* label, const char* measured, const char* baseline, double goal = 0) const
    {
        PrintTimeRatio(label, measured, Time(measured), baseline, Time(baseline), goal);
    }

    // The same on wall time, for work that other threads or processes do (a driver's, a child's).
    void PrintWallRatio(const char* label, const char* measured, const char* baseline, double goal = 0) const
    {
        PrintTimeRatio(label, measured, WallTime(measured), baseline, WallTime(baseline), goal);
    }

    // Whether both arms measured work; prints the error line when not, silent when neither ran (a filter
    // left both out).
    static bool CheckArms(const char* label, const char* measured, double a, const char* baseline, double b)
    {
        if (a < 0 && b < 0)
            return false;
        if (a < 0 || b < 0)
        {
            printf("%-48s ERROR: %s did not run\n", label, a < 0 ? measured : baseline);
            return false;
        }
        if (a <= 0 || b <= 0)
        {
            printf("%-48s ERROR: %s did no work (time 0)\n", label, a <= 0 ? measured : baseline);
            return false;
        }
        return true;
    }

    static void PrintTimeRatio(const char* label, const char* measured, double a, const char* baseline, double b,
                               double goal)
    {
        if (!CheckArms(label, measured, a, baseline, b))
            return;
        const double ratio = a / b;
        if (goal > 0)
            printf("%-48s %6.2fx of %s (goal: at most %.2fx) %s\n", label, ratio, baseline, goal,
                   ratio <= goal ? "met" : "MISSED");
        else
            printf("%-48s %6.2fx of %s\n", label, ratio, baseline);
    }

    // (measured - share) / baseline: what a pass costs less a share it does not control (an allocation
    // the format asks for, say), against the same baseline and goal.
    void PrintRatioLess(const char* label, const char* measured, const char* share, const char* baseline,
                        double goal) const
    {
        const double a = Time(measured);
        const double s = Time(share);
        const double b = Time(baseline);
        if (!CheckArms(label, measured, a, baseline, b))
            return;
        if (s < 0)
        {
            printf("%-48s ERROR: %s did not run\n", label, share);
            return;
        }
        const double ratio = (a - s) / b;
        if (ratio <= 0)
        {
            printf("%-48s ERROR: %.2fx of %s: the share %s is not less than the measured arm\n", label, ratio,
                   baseline, share);
            return;
        }
        printf("%-48s %6.2fx of %s (goal: at most %.2fx) %s\n", label, ratio, baseline, goal,
               ratio <= goal ? "met" : "MISSED");
    }

    // For throughput goals: prints baseline / measured as a share of the baseline's speed (memcpy's,
    // say) and whether it reached minShare (0.8 = at least 80% of the baseline's speed).
    void PrintSpeedShare(const char* label, const char* measured, const char* baseline, double minShare) const
    {
        const double a = Time(measured);
        const double b = Time(baseline);
        if (!CheckArms(label, measured, a, baseline, b))
            return;
        const double share = b / a;
        printf("%-48s %6.1f%% of %s's speed (goal: at least %.0f%%) %s\n", label, share * 100.0, baseline,
               minShare * 100.0, share >= minShare ? "met" : "MISSED");
    }

    // A measured figure against a floor (a delivered frame rate, say); no figure (0 or less) is an error.
    static void PrintAtLeast(const char* label, double value, double goal, const char* unit)
    {
        if (!(value > 0))
        {
            printf("%-48s ERROR: nothing was measured\n", label);
            return;
        }
        printf("%-48s %8.2f %s (goal: at least %.2f %s) %s\n", label, value, unit, goal, unit,
               value >= goal ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_WallTimes;
};

// benchmark::Initialize with the house defaults: five repetitions reported as aggregates, unless the
// command line already says otherwise.
inline void InitializeBenchmarks(int* argc, char** argv)
{
    static std::vector<char*> args;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    bool hasRepetitions = false, hasAggregates = false;
    args.assign(argv, argv + *argc);
    for (int i = 1; i < *argc; ++i)
    {
        hasRepetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        hasAggregates |= std::strncmp(argv[i], "--benchmark_report_aggregates_only", 34) == 0 ||
                         std::strncmp(argv[i], "--benchmark_display_aggregates_only", 35) == 0;
    }
    if (!hasRepetitions)
        args.push_back(repetitions);
    if (!hasAggregates)
        args.push_back(aggregatesOnly);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // What is left is what the library did not recognise; hand it back for the caller to report.
    for (int i = 0; i < count; ++i)
        argv[i] = args[i];
    *argc = count;
}
