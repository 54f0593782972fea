#pragma once
// Console reporter that remembers each benchmark's time so a run can print its ratios against the
// baselines measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // goal > 0 adds whether the ratio stayed below it.
    void PrintRatio(const char* label, const char* measured, const char* baseline, double goal = 0) const
    {
        auto a = m_Times.find(measured);
        auto b = m_Times.find(baseline);
        if (a == m_Times.end() || b == m_Times.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        if (goal > 0)
            printf("%-44s %6.2fx of %s (goal: below %.1fx) %s\n", label, ratio, baseline, goal,
                   ratio < goal ? "met" : "MISSED");
        else
            printf("%-44s %6.2fx of %s\n", label, ratio, baseline);
    }

private:
    std::map<std::string, double> m_Times;
};
