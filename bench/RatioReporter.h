#pragma once
// Console reporter that remembers each benchmark's time so a run can print its ratios against the
// baselines measured in the same run. Times are CPU time; with repetitions (five by default, see
// InitializeBenchmarks) the median of the repetitions is what the ratios use.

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
                    m_Times[name] = run.GetAdjustedCPUTime();
            }
            else if (run.repetitions <= 1)
                m_Times[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of a benchmark as the ratios use it, or a negative value when it did not run.
    double Time(const char* name) const
    {
        auto it = m_Times.find(name);
        return it == m_Times.end() ? -1.0 : it->second;
    }

    // measured / baseline; goal > 0 also says whether the ratio stayed at or below it.
    void PrintRatio(const char* label, const char* measured, const char* baseline, double goal = 0) const
    {
        const double a = Time(measured);
        const double b = Time(baseline);
        if (a < 0 || b <= 0)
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
        if (a < 0 || s < 0 || b <= 0)
            return;
        const double ratio = (a - s) / b;
        printf("%-48s %6.2fx of %s (goal: at most %.2fx) %s\n", label, ratio, baseline, goal,
               ratio <= goal ? "met" : "MISSED");
    }

    // For throughput goals: prints baseline / measured as a share of the baseline's speed (memcpy's,
    // say) and whether it reached minShare (0.8 = at least 80% of the baseline's speed).
    void PrintSpeedShare(const char* label, const char* measured, const char* baseline, double minShare) const
    {
        const double a = Time(measured);
        const double b = Time(baseline);
        if (a <= 0 || b <= 0)
            return;
        const double share = b / a;
        printf("%-48s %6.1f%% of %s's speed (goal: at least %.0f%%) %s\n", label, share * 100.0, baseline,
               minShare * 100.0, share >= minShare ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> m_Times;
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
