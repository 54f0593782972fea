// Per-frame integration of thread-loaded objects under the preload manager's budgets (2, 4, 10 and 50 ms)
// against integrating the same objects all at once. A loading thread reads nothing from disk: it builds the
// objects and their records, then waits for integration as a level load does; the main thread calls
// IntegrateThreadedObjects frame by frame. Reported per budget: the objects per call, the mean and longest
// call, and the longest call as a ratio of the budget.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "bench/RatioReporter.h"

namespace
{
std::atomic<int> gPostLoadSpin{0};
int gPostLoads = 0;

// PostLoad does a settable amount of work, standing in for assets of different weight.
class BenchAsset : public Object
{
public:
    explicit BenchAsset(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_Texture2D; }
    void PostLoad(int) override
    {
        volatile unsigned sink = 0;
        const int spin = gPostLoadSpin.load(std::memory_order_relaxed);
        for (int i = 0; i < spin; ++i)
            sink = sink + static_cast<unsigned>(i);
        ++gPostLoads;
    }
};

struct Loader
{
    PersistentManager* manager;
    int count;
    std::atomic<bool> done{false};

    static void* Run(void* self)
    {
        Loader& loader = *static_cast<Loader*>(self);
        for (int i = 0; i < loader.count; ++i)
        {
            const InstanceID id = 2 * (i + 1);
            ThreadedObjectRecord* record = loader.manager->AddThreadedObjectRecord(id);
            Object* object =
                Object::CreateByClassID(CLASS_Texture2D, id, kMemBaseObject, CreateForLoadingThread);
            loader.manager->CompleteThreadedObjectRecord(record, object);
        }
        loader.manager->WaitForIntegration();
        loader.done.store(true);
        return nullptr;
    }
};

void DeleteLoaded(int count)
{
    for (int i = 0; i < count; ++i)
        DeleteObjectNow(Object::FindLoadedObjectByID(2 * (i + 1)));
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One load of count objects, integrated per frame with the budget of the priority (or all at once when
// priority is negative). Answers the time spent integrating; fills the per-call figures.
struct CallFigures
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

double ThreadCPUSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}
double IntegrateOneLoad(PersistentManager& manager, int count, int priority, CallFigures& figures)
{
    Loader loader{&manager, count};
    Thread thread;
    thread.Run(&Loader::Run, &loader);
    while (!manager.IsIntegrationRequested())
        std::this_thread::yield();
    const int before = gPostLoads;
    double spent = 0.0;
    if (priority < 0)
    {
        const auto start = std::chrono::steady_clock::now();
        manager.IntegrateAllThreadedObjects();
        spent = Seconds(start, std::chrono::steady_clock::now());
    }
    else
    {
        const float budget = PreloadManager::IntegrationBudgetForPriority(priority);
        while (gPostLoads - before < count)
        {
            const int objectsBefore = gPostLoads;
            const double cpuStart = ThreadCPUSeconds();
            const auto start = std::chrono::steady_clock::now();
            manager.IntegrateThreadedObjects(budget);
            const double call = Seconds(start, std::chrono::steady_clock::now());
            const double cpu = ThreadCPUSeconds() - cpuStart;
            // A call that found the loader holding the list's lock did nothing; it is not a frame's work.
            if (gPostLoads == objectsBefore)
                continue;
            spent += call;
            figures.wall.push_back(call);
            figures.cpu.push_back(cpu);
        }
    }
    thread.WaitForExit();
    DeleteLoaded(count);
    return spent;
}

void RunIntegration(benchmark::State& state, int priority)
{
    const int count = static_cast<int>(state.range(0));
    gPostLoadSpin.store(static_cast<int>(state.range(1)));
    PathNamePersistentManager manager(2);
    CallFigures figures;
    for (auto _ : state)
        state.SetIterationTime(IntegrateOneLoad(manager, count, priority, figures));
    state.SetItemsProcessed(state.iterations() * count);
    if (priority >= 0 && !figures.wall.empty())
    {
        // The median stands for a frame: preempted calls and the short last call of a load sit at the ends.
        const double budget = PreloadManager::IntegrationBudgetForPriority(priority);
        const double calls = static_cast<double>(figures.wall.size());
        state.counters["budget_ms"] = budget * 1000.0;
        state.counters["objects_per_call"] = static_cast<double>(count) * state.iterations() / calls;
        state.counters["median_ms"] = Percentile(figures.wall, 0.5) * 1000.0;
        state.counters["p99_ms"] = Percentile(figures.wall, 0.99) * 1000.0;
        state.counters["max_ms"] = Percentile(figures.wall, 1.0) * 1000.0;
        state.counters["max_cpu_ms"] = Percentile(figures.cpu, 1.0) * 1000.0;
        state.counters["median_per_budget"] = Percentile(figures.wall, 0.5) / budget;
    }
}

void BM_IntegrateAll(benchmark::State& state)
{
    RunIntegration(state, -1);
}
void BM_IntegratePerFrameLow(benchmark::State& state)
{
    RunIntegration(state, kLowPriority);
}
void BM_IntegratePerFrameBelowNormal(benchmark::State& state)
{
    RunIntegration(state, kBelowNormalPriority);
}
void BM_IntegratePerFrameNormal(benchmark::State& state)
{
    RunIntegration(state, kNormalPriority);
}
void BM_IntegratePerFrameHigh(benchmark::State& state)
{
    RunIntegration(state, kHighPriority);
}

// {objects, PostLoad spin}: light assets, and heavier ones of roughly 20 microseconds each.
#define HALVO_INTEGRATION_ARGS                                                                               \
    ->Args({100000, 0})->Args({5000, 20000})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_IntegrateAll) HALVO_INTEGRATION_ARGS;
BENCHMARK(BM_IntegratePerFrameLow) HALVO_INTEGRATION_ARGS;
BENCHMARK(BM_IntegratePerFrameBelowNormal) HALVO_INTEGRATION_ARGS;
BENCHMARK(BM_IntegratePerFrameNormal) HALVO_INTEGRATION_ARGS;
BENCHMARK(BM_IntegratePerFrameHigh) HALVO_INTEGRATION_ARGS;

void RegisterBenchClasses()
{
    RegisterMaximumClassID(221);
    RegisterClass_Object();
    Object::RegisterClass(CLASS_Texture, CLASS_Object, "Texture", sizeof(Object), &ProduceAbstractObject,
                          true);
    Object::RegisterClass(CLASS_Texture2D, CLASS_Texture, "Texture2D", sizeof(BenchAsset),
                          &ProduceObject<BenchAsset>, false);
    Object::InitializeAllClasses();
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterBenchClasses();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nTotal integration time of one load, budgeted per frame against all at once:\n");
    const char* const names[] = {"BM_IntegratePerFrameLow", "BM_IntegratePerFrameBelowNormal",
                                 "BM_IntegratePerFrameNormal", "BM_IntegratePerFrameHigh"};
    for (const char* name : names)
    {
        for (const char* args : {"/100000/0", "/5000/20000"})
        {
            const std::string suffix = std::string(args) + "/iterations:3/manual_time";
            const std::string measured = std::string(name) + suffix;
            const std::string baseline = std::string("BM_IntegrateAll") + suffix;
            const std::string label = std::string(name + 3) + args;
            reporter.PrintRatio(label.c_str(), measured.c_str(), baseline.c_str());
        }
    }
    printf(
        "(median_per_budget: a typical call over its budget. A call stops after the first object that ends\n"
        " past the budget; max_ms against max_cpu_ms shows how much of the longest call was preemption.)\n");
    benchmark::Shutdown();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
