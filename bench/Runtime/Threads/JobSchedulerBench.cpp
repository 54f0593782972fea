// Job scheduler costs: the overhead of one empty job, and how a compute load scales over the workers
// compared with the same load run as a plain loop on one thread. Processor counts run only up to what
// the machine really has (1, 2, 4, 8 ... and that count itself), so no run measures oversubscription.
// These runs time the wall clock (the work is on other threads); the printed ratios use the median of
// the repetitions.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "bench/RatioReporter.h"

namespace
{
const int kEmptyJobs = 100000;
const int kChunks = 64;
const int kChunkSize = 1 << 14;

// Remembers the wall-clock time per iteration of each run (the median of the repetitions when they
// are aggregated): the scheduler's work happens on other threads, so the main thread's CPU time says
// nothing about it.
class WallClockReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1)
                m_Seconds[run.run_name.str()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, or a negative value when the benchmark did not run.
    double Seconds(const std::string& name) const
    {
        auto it = m_Seconds.find(name);
        return it == m_Seconds.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> m_Seconds;
};

// The processors this process may run on: the online ones, narrowed by its affinity mask.
int MachineProcessorCount()
{
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    int count = online > 0 ? static_cast<int>(online) : 1;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int allowed = CPU_COUNT(&set);
        if (allowed > 0 && allowed < count)
            count = allowed;
    }
    return count;
}

// 1, 2, 4 ... below the machine's count, then the count itself.
std::vector<int> ProcessorCounts()
{
    const int machine = MachineProcessorCount();
    std::vector<int> counts;
    for (int n = 1; n < machine; n *= 2)
        counts.push_back(n);
    counts.push_back(machine);
    return counts;
}

JobScheduler& CreateFor(int processors)
{
    SetProcessorCountOverride(processors);
    CreateJobScheduler();
    return *GetJobScheduler();
}

void Destroy()
{
    DestroyJobScheduler();
    SetProcessorCountOverride(0);
}

int EmptyJob(void*)
{
    return 0;
}

struct Chunk
{
    const float* input;
    double sum;
};

double SumChunk(const float* input)
{
    double sum = 0.0;
    for (int i = 0; i < kChunkSize; ++i)
        sum += std::sqrt(static_cast<double>(input[i])) * std::sin(static_cast<double>(input[i]));
    return sum;
}

int ComputeJob(void* userData)
{
    Chunk* chunk = static_cast<Chunk*>(userData);
    chunk->sum = SumChunk(chunk->input);
    return 0;
}

std::vector<float>& Input()
{
    static std::vector<float> input = []
    {
        std::vector<float> values(static_cast<size_t>(kChunks) * kChunkSize);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>(i % 1000) * 0.01f;
        return values;
    }();
    return input;
}

void BM_EmptyJobs(benchmark::State& state)
{
    const int processors = static_cast<int>(state.range(0));
    JobScheduler& scheduler = CreateFor(processors);
    std::chrono::duration<double> elapsed(0.0);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        int group = scheduler.BeginGroup(kEmptyJobs);
        for (int i = 0; i < kEmptyJobs; ++i)
            scheduler.SubmitJob(group, EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
        const std::chrono::duration<double> iteration = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(iteration.count());
        elapsed += iteration;
    }
    double perIteration = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["ns/job"] = perIteration * 1e9 / kEmptyJobs;
    state.counters["workers"] = scheduler.GetWorkerCount();
    Destroy();
}

void BM_PlainLoop(benchmark::State& state)
{
    const float* input = Input().data();
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        double total = 0.0;
        for (int c = 0; c < kChunks; ++c)
            total += SumChunk(input + static_cast<size_t>(c) * kChunkSize);
        benchmark::DoNotOptimize(total);
        const std::chrono::duration<double> iteration = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(iteration.count());
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ComputeJobs(benchmark::State& state)
{
    const int processors = static_cast<int>(state.range(0));
    JobScheduler& scheduler = CreateFor(processors);
    const float* input = Input().data();
    std::vector<Chunk> chunks(kChunks);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        int group = scheduler.BeginGroup(kChunks);
        for (int c = 0; c < kChunks; ++c)
        {
            chunks[c].input = input + static_cast<size_t>(c) * kChunkSize;
            scheduler.SubmitJob(group, ComputeJob, &chunks[c], nullptr);
        }
        scheduler.WaitForGroup(group);
        double total = 0.0;
        for (const Chunk& chunk : chunks)
            total += chunk.sum;
        benchmark::DoNotOptimize(total);
        const std::chrono::duration<double> iteration = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(iteration.count());
    }
    state.counters["workers"] = scheduler.GetWorkerCount();
    Destroy();
}

void RegisterScalingBenchmarks()
{
    benchmark::internal::Benchmark* empty = benchmark::RegisterBenchmark("BM_EmptyJobs", BM_EmptyJobs);
    benchmark::internal::Benchmark* compute = benchmark::RegisterBenchmark("BM_ComputeJobs", BM_ComputeJobs);
    for (int processors : ProcessorCounts())
    {
        empty->Arg(processors);
        compute->Arg(processors);
    }
    empty->Unit(benchmark::kMillisecond)->UseManualTime();
    compute->Unit(benchmark::kMillisecond)->UseManualTime();
}
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterScalingBenchmarks();
    WallClockReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::vector<int> counts = ProcessorCounts();
    printf("processor counts measured up to the machine's %d\n", MachineProcessorCount());
    const double plain = reporter.Seconds("BM_PlainLoop/manual_time");
    const double single = reporter.Seconds("BM_ComputeJobs/1/manual_time");
    for (int processors : counts)
    {
        const std::string suffix = "/" + std::to_string(processors) + "/manual_time";
        const double empty = reporter.Seconds("BM_EmptyJobs" + suffix);
        if (empty > 0.0)
        {
            const double nsPerJob = empty * 1e9 / kEmptyJobs;
            printf("empty jobs, %d processors: %.1f ns/job (goal: under 1000) %s\n", processors, nsPerJob,
                   nsPerJob < 1000.0 ? "met" : "MISSED");
        }
        const double compute = reporter.Seconds("BM_ComputeJobs" + suffix);
        if (compute <= 0.0 || plain <= 0.0)
            continue;
        printf("compute load, %d processors: %.2fx the speed of the plain loop", processors, plain / compute);
        if (single > 0.0)
            printf(", %.2fx of 1 processor (%.0f%% of linear)", single / compute,
                   100.0 * single / compute / processors);
        printf("\n");
    }
    return 0;
}
