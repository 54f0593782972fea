/*
 * Runs the headless player through a shell, reads its stdout line by line and turns the kept lines
 * into figures for the benchmarks. Play fills a Run's two maps through Keep; Series and Texts then
 * look names up in them, and the statistics, the benchmark bodies and PrintShare work on what they
 * return. A Run has to be played before its series are read, since a lookup made earlier finds
 * nothing and answers the shared empty vector.
 */
#include "bench/Game/PlayerFrameRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace PlayerFrameRun
{
namespace
{
// Series and Texts return references, so a missing name needs an empty vector that outlives the
// call.
const std::vector<double> kNoValues;
const std::vector<std::string> kNoTexts;

// A line "Name: ..." with no space in the name is kept; the drive's count ("Drive Class: ...") is not.
void Keep(Run& run, const std::string& line)
{
    const size_t colon = line.find(':');
    // With no space in the line, find gives npos, which is above any colon position, so the line
    // is kept.
    if (colon == std::string::npos || colon == 0 || line.find(' ') < colon)
        return;
    const std::string name = line.substr(0, colon);
    const std::string text = line.substr(colon + 1);
    run.texts[name].push_back(text);
    // The numbers the line starts with, as far as they go ("123 (45 characters)" keeps 123).
    std::vector<double>& into = run.series[name];
    // Extraction stops at the first word that is not a number: text starting with a word leaves
    // the series empty, though the text itself is kept.
    std::istringstream numbers(text);
    double value = 0;
    while (numbers >> value)
        into.push_back(value);
}
} // namespace

const std::vector<double>& Run::Series(const std::string& name) const
{
    auto found = series.find(name);
    return found == series.end() ? kNoValues : found->second;
}

const std::vector<std::string>& Run::Texts(const std::string& name) const
{
    auto found = texts.find(name);
    return found == texts.end() ? kNoTexts : found->second;
}

const Run& Play(Run& run)
{
    const Options& options = run.options;
    if (run.done)
        return run;
    // Set before the launch, so a run that fails is not tried again by the next benchmark that
    // shares it.
    run.done = true;
    const std::string user = std::string(HALVO_BENCH_WORK_FOLDER) + "/" + options.folder;
    // The folder must exist before the player starts, because the shell opens stderr.txt inside
    // it. The assignments stand directly before the player's path, so they reach that command
    // alone.
    std::string command = "rm -rf '" + user + "' && mkdir -p '" + user + "' && LP_NUM_THREADS=2 ";
    if (options.environment != nullptr)
        command += std::string(options.environment) + " ";
    command += std::string("'") + HALVO_PLAYER_PATH + "' --headless --fixed-delta 0.015625 --frames " +
               std::to_string(options.frames) + " --user-root '" + user + "' --data '" +
               HALVO_GAME_DATA_FOLDER + "' --drive '" + HALVO_BENCH_FRAME_DRIVE + ":" + options.driveClass +
               "' 2>'" + user + "/stderr.txt'";
    const std::string what =
        options.what != nullptr ? options.what : std::string("the ") + options.driveClass + " run";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        std::fprintf(stderr, "%s could not start: %s\n", what.c_str(), command.c_str());
        return run;
    }
    const std::string count = std::string("Drive ") + options.driveClass + ":";
    std::string line;
    char buffer[16384];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        // fgets returns at most 16383 characters, so a longer line arrives in pieces and is joined
        // here until its newline comes.
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        Keep(run, line);
        // The space before the 0 matters: "10 failed" does not match.
        if (line.find(count) != std::string::npos)
            run.passed = line.find(" 0 failed") != std::string::npos;
        line.clear();
    }
    // This is a wait status, not an exit code: an exit with 1 shows as 256.
    run.status = pclose(pipe);
    if (run.status != 0 || !run.passed)
        std::fprintf(stderr, "%s ended with status %d, drive %s (see %s/stderr.txt)\n", what.c_str(),
                     run.status, run.passed ? "passed" : "not passed", user.c_str());
    return run;
}

double Mean(const std::vector<double>& values)
{
    double total = 0;
    for (double value : values)
        total += value;
    return values.empty() ? 0 : total / static_cast<double>(values.size());
}

double Median(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    // Sorts a copy, as the caller's values stay in frame order. For an even count the upper middle
    // is taken: of four values, the third smallest.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

bool TimeFrames(benchmark::State& state, const Run& run, const std::vector<double>& frames,
                double (*statistic)(const std::vector<double>&), const char* skipped)
{
    if (!run.passed || frames.empty())
    {
        state.SkipWithError(skipped);
        return false;
    }
    const double micros = statistic(frames);
    // Manual time is in seconds: 8000 microseconds are reported as 0.008.
    for (auto _ : state)
        state.SetIterationTime(micros * 1e-6);
    state.counters["frames"] = static_cast<double>(frames.size());
    return true;
}

bool TimeFrames(benchmark::State& state, Run& run, const char* name,
                double (*statistic)(const std::vector<double>&), const char* skipped)
{
    Play(run);
    return TimeFrames(state, run, run.Series(name), statistic, skipped);
}

const std::vector<double>* PassedSeries(Run& run, const std::string& name)
{
    // Played before the lookup; the pointer handed back leads into the run's own map, so the run
    // must outlive it.
    Play(run);
    const std::vector<double>& frames = run.Series(name);
    return run.passed && !frames.empty() ? &frames : nullptr;
}

bool CountFrameBytes(benchmark::State& state, const std::vector<double>* frames, const char* skipped)
{
    if (frames == nullptr)
    {
        state.SkipWithError(skipped);
        return false;
    }
    const double mean = Mean(*frames);
    // The loop only satisfies the benchmark library; the result is in the counters, not in the
    // time.
    for (auto _ : state)
        benchmark::DoNotOptimize(mean);
    state.counters["frames"] = static_cast<double>(frames->size());
    state.counters["mean_bytes"] = mean;
    state.counters["most_bytes"] = Worst(*frames);
    return true;
}

void PrintShare(const char* title, double micros, int width)
{
    // Written as a negation so that NaN is turned away too.
    if (!(micros > 0))
        return;
    // 5000 microseconds give 0.30x. The verdict uses the unrounded share, so 0.504 prints as 0.50x
    // and MISSED.
    const double share = micros / kBudgetMicros;
    std::printf("%-*s %6.2fx of the 60 Hz frame (goal: at most 0.50x) %s\n", width, title, share,
                Verdict(share <= 0.5));
}
} // namespace PlayerFrameRun
