#pragma once
// What the game's frame benchmarks share: one run of the headless player (llvmpipe, two rasterizer threads
// as the GL tests pin) on the game's Data folder with a timing drive, whose printed lines "Name: ..." are
// kept by name, and the figures and lines the benchmarks make of them. Compiled into each bench (see
// halvo_add_player_frame_bench), so the player, the Data folder, the bench's work folder and its drive
// assembly are the bench target's own.

#include <map>
#include <string>
#include <vector>

namespace benchmark
{
class State;
}

namespace PlayerFrameRun
{
const double kBudgetMicros = 1000000.0 / 60.0;

struct Options
{
    // The drive's class in the bench's drive assembly ("HalvoBench.Name").
    const char* driveClass;
    // The run's user folder, made afresh under the bench's work folder; the player's stderr lands in it.
    const char* folder;
    int frames;
    // More environment for the player ("NAME=value"), or null.
    const char* environment = nullptr;
    // The run as the failure line names it ("the chocolate player run"); null: "the <driveClass> run".
    const char* what = nullptr;
};

// One player run: what it plays, and once played, what it printed.
struct Run
{
    explicit Run(const Options& what) : options(what) {}

    Options options;
    bool done = false;
    // The drive's own count said "0 failed".
    bool passed = false;
    // The shell's status of the player's command; -1 when it could not start.
    int status = -1;
    // Per line name, the numbers its lines start with, in order.
    std::map<std::string, std::vector<double>> series;
    // Per line name, each line's text after the colon, newline included.
    std::map<std::string, std::vector<std::string>> texts;

    // The numbers of the lines NAME; empty when none came. The reference stays valid as long as the run.
    const std::vector<double>& Series(const std::string& name) const;
    const std::vector<std::string>& Texts(const std::string& name) const;
};

// Plays RUN once (nothing when it is done already), says on stderr when the player's status was not 0 or the
// drive did not pass, and answers RUN.
const Run& Play(Run& run);

// Of no values 0.
double Mean(const std::vector<double>& values);
double Median(const std::vector<double>& values);
double Worst(const std::vector<double>& values);

// "met" or "MISSED".
const char* Verdict(bool met);

// A benchmark of one manual-time iteration: its time STATISTIC of FRAMES (microseconds), its counter "frames"
// their count. Skipped with SKIPPED, answering false, when the run did not pass or FRAMES is empty. Take
// FRAMES from the run once it is played, in a statement before this call: the order a call's arguments are
// evaluated in is not fixed.
bool TimeFrames(benchmark::State& state, const Run& run, const std::vector<double>& frames,
                double (*statistic)(const std::vector<double>&) = &Mean,
                const char* skipped = "the player run did not time its frames");

// The same over the series NAME of RUN, played first.
bool TimeFrames(benchmark::State& state, Run& run, const char* name,
                double (*statistic)(const std::vector<double>&) = &Mean,
                const char* skipped = "the player run did not time its frames");

// The series NAME of RUN, played first; null when the run did not pass or printed none.
const std::vector<double>* PassedSeries(Run& run, const std::string& name);

// A benchmark of one iteration over the bytes each frame of FRAMES allocated: its counters "frames",
// "mean_bytes" and "most_bytes". Skipped with SKIPPED, answering false, when FRAMES is null (the run did not
// count them).
bool CountFrameBytes(benchmark::State& state, const std::vector<double>* frames,
                     const char* skipped = "the player run did not count its frames");

// "TITLE  N.NNx of the 60 Hz frame (goal: at most 0.50x) met" for a frame of MICROS; nothing when it was not
// measured (not above 0).
void PrintShare(const char* title, double micros, int width = 48);
} // namespace PlayerFrameRun
