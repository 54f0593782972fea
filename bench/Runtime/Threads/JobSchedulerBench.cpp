// Job scheduler costs: the overhead of one empty job, and how a compute load scales over the workers
// compared with the same load run as a plain loop on one thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "bench/RatioReporter.h"

namespace
{
const int kEmptyJobs = 100000;
const int kChunks = 64;
const int kChunkSize = 1 << 14;

// Seconds per iteration of the last measured run, by benchmark and processor count.
std::map<int, double> s_EmptySeconds;
std::map<int, double> s_ComputeSeconds;
double s_PlainLoopSeconds = 0.0;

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
        elapsed += std::chrono::steady_clock::now() - start;
    }
    double perIteration = elapsed.count() / static_cast<double>(state.iterations());
    s_EmptySeconds[processors] = perIteration;
    state.counters["ns/job"] = perIteration * 1e9 / kEmptyJobs;
    state.counters["workers"] = scheduler.GetWorkerCount();
    Destroy();
}
BENCHMARK(BM_EmptyJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state)
{
    const float* input = Input().data();
    std::chrono::duration<double> elapsed(0.0);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        double total = 0.0;
        for (int c = 0; c < kChunks; ++c)
            total += SumChunk(input + static_cast<size_t>(c) * kChunkSize);
        benchmark::DoNotOptimize(total);
        elapsed += std::chrono::steady_clock::now() - start;
    }
    s_PlainLoopSeconds = elapsed.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_ComputeJobs(benchmark::State& state)
{
    const int processors = static_cast<int>(state.range(0));
    JobScheduler& scheduler = CreateFor(processors);
    const float* input = Input().data();
    std::vector<Chunk> chunks(kChunks);
    std::chrono::duration<double> elapsed(0.0);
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
        elapsed += std::chrono::steady_clock::now() - start;
    }
    s_ComputeSeconds[processors] = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["workers"] = scheduler.GetWorkerCount();
    Destroy();
}
BENCHMARK(BM_ComputeJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const auto& entry : s_EmptySeconds)
        printf("empty jobs, %d processors: %.1f ns/job (goal: under 1000)\n", entry.first,
               entry.second * 1e9 / kEmptyJobs);
    if (s_PlainLoopSeconds > 0.0)
        for (const auto& entry : s_ComputeSeconds)
            printf("compute load, %d processors: %.2fx the speed of the plain loop\n", entry.first,
                   s_PlainLoopSeconds / entry.second);
    return 0;
}
