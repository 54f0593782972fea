// Queuing and running delayed calls against a bare std::multiset of the same records with the
// standard allocator and a direct loop; 10,000 calls scheduled and run, and 10,000 scheduled and cancelled,
// against the same with the multiset; and a pass over a queue whose first call is not yet due.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "bench/RatioReporter.h"

namespace
{
// The small count sizes a pass that is filled and drained in every iteration. The large one sizes
// the three comparisons made with a long queue.
enum
{
    kCallsPerPass = 256,
    kWaitingCalls = 10000,
};

TimeManager* gTime = nullptr;
DelayedCallManager* gCalls = nullptr;
Object* gTarget = nullptr;
// Both arms add to this one counter, and the benchmarks hand it to DoNotOptimize so that the
// increments count as used.
int gRuns = 0;

// Both arms run this same function, so the cost of the callee is equal on both sides and the ratio
// reflects the queues.
void CountCall(Object*, void*)
{
    ++gRuns;
}

// The order matters: classes are registered, then initialized, and only then are objects created
// by class ID. The globals filled here are used unchecked by the benchmarks, so this must run
// before them.
void SetUpManagers()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_TimeManager, &RegisterClass_TimeManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager, nullptr,
                                   nullptr, nullptr);
    Object::InitializeAllClasses();
    InitializeManagerTable();
    gTime = static_cast<TimeManager*>(
        Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    gCalls = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(CLASS_DelayedCallManager, 0, kMemBaseObject, CreateAndRegister));
    gTarget = Object::CreateByClassID(CLASS_EditorExtension, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(ManagerTable::kTimeManager, gTime);
    SetManagerInTable(ManagerTable::kDelayedCallManager, gCalls);
    // The clock stays at 10 for the whole run. A delay of 100 + i therefore falls due at 110 + i,
    // which is the key the multiset arm stores directly.
    gTime->SetTime(10.0);
}

void BM_DelayedCallsQueueAndRun(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerPass; ++i)
            ScheduleDelayedCall(&CountCall, PPtr<Object>(gTarget), 0.0f, nullptr, 0.0f, nullptr, 2);
        // The 2 matches the last argument given to each scheduling call above. The bare record
        // carries the same 2.
        gCalls->Update(2);
    }
    benchmark::DoNotOptimize(gRuns);
}
BENCHMARK(BM_DelayedCallsQueueAndRun);

void BM_BareMultisetQueueAndRun(benchmark::State& state)
{
    // The same records and order, without the pass's checks, the object lookup or the node pool.
    std::multiset<DelayedCall, DelayedCallLess> queue;
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerPass; ++i)
        {
            // Every record gets the same time, and the loop below never compares it with a clock,
            // so 9 merely gives equal keys.
            DelayedCall call = {9.0f, -1, 0.0f, false, nullptr, &CountCall, nullptr, gTarget->GetInstanceID(),
                                2,    0,  0};
            queue.insert(call);
        }
        while (!queue.empty())
        {
            // The record is copied because erase destroys the node; a reference would dangle by
            // the time the call is made.
            const DelayedCall call = *queue.begin();
            queue.erase(queue.begin());
            call.call(gTarget, call.userData);
        }
    }
    benchmark::DoNotOptimize(gRuns);
}
BENCHMARK(BM_BareMultisetQueueAndRun);

void BM_DelayedCalls10000ScheduledAndRun(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kWaitingCalls; ++i)
            ScheduleDelayedCall(&CountCall, PPtr<Object>(gTarget), 0.0f, nullptr, 0.0f, nullptr, 2);
        gCalls->Update(2);
    }
    benchmark::DoNotOptimize(gRuns);
}
BENCHMARK(BM_DelayedCalls10000ScheduledAndRun);

// Builds the record for both large multiset arms. The stored instance ID is what the cancelling
// loop compares.
DelayedCall BareCall(float time)
{
    DelayedCall call = {time, -1, 0.0f, false, nullptr, &CountCall, nullptr, gTarget->GetInstanceID(), 2, 0, 0};
    return call;
}

void BM_Multiset10000ScheduledAndRun(benchmark::State& state)
{
    std::multiset<DelayedCall, DelayedCallLess> queue;
    for (auto _ : state)
    {
        for (int i = 0; i < kWaitingCalls; ++i)
            queue.insert(BareCall(9.0f));
        while (!queue.empty())
        {
            const DelayedCall call = *queue.begin();
            queue.erase(queue.begin());
            call.call(gTarget, call.userData);
        }
    }
    benchmark::DoNotOptimize(gRuns);
}
BENCHMARK(BM_Multiset10000ScheduledAndRun);

void BM_DelayedCalls10000ScheduledAndCancelled(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The delays run from 100 to 10099, so no two calls share a time and none is due at clock
        // 10.
        for (int i = 0; i < kWaitingCalls; ++i)
            ScheduleDelayedCall(&CountCall, PPtr<Object>(gTarget), 100.0f + i, nullptr, 0.0f, nullptr, 2);
        gCalls->CancelCallsOfObject(PPtr<Object>(gTarget));
    }
    benchmark::DoNotOptimize(gCalls->GetQueuedCallCount());
}
BENCHMARK(BM_DelayedCalls10000ScheduledAndCancelled);

void BM_Multiset10000ScheduledAndCancelled(benchmark::State& state)
{
    std::multiset<DelayedCall, DelayedCallLess> queue;
    const InstanceID target = gTarget->GetInstanceID();
    for (auto _ : state)
    {
        for (int i = 0; i < kWaitingCalls; ++i)
            queue.insert(BareCall(110.0f + i));
        // The header has no increment because erase already returns the next iterator, and the
        // erased one is no longer valid. Every record here has the same target, so the walk
        // empties the queue for the next iteration.
        for (std::multiset<DelayedCall, DelayedCallLess>::iterator it = queue.begin(); it != queue.end();)
        {
            if (it->object == target)
                it = queue.erase(it);
            else
                ++it;
        }
    }
    benchmark::DoNotOptimize(queue.size());
}
BENCHMARK(BM_Multiset10000ScheduledAndCancelled);

void BM_DelayedCallPassWithNothingDue(benchmark::State& state)
{
    // The queue is filled before the timed loop, so scheduling is not measured. The first call is
    // due at 110 while the clock stands at 10.
    for (int i = 0; i < kWaitingCalls; ++i)
        ScheduleDelayedCall(&CountCall, PPtr<Object>(gTarget), 100.0f + i, nullptr, 0.0f, nullptr, 2);
    for (auto _ : state)
        gCalls->Update(2);
    // The library may run this function several times, so the waiting calls are removed to keep
    // them out of later runs.
    gCalls->CancelCallsOfObject(PPtr<Object>(gTarget));
}
BENCHMARK(BM_DelayedCallPassWithNothingDue);

// This baseline calls nothing: the two statements are compiler barriers that keep the loop from
// being optimized away.
void BM_EmptyCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gTime);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyCall);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SetUpManagers();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // The names are strings that must match the registered functions, so renaming a benchmark
    // means changing them here too.
    reporter.PrintRatio("Queue and run 256 calls", "BM_DelayedCallsQueueAndRun",
                        "BM_BareMultisetQueueAndRun");
    reporter.PrintRatio("10000 calls scheduled and run", "BM_DelayedCalls10000ScheduledAndRun",
                        "BM_Multiset10000ScheduledAndRun");
    reporter.PrintRatio("10000 calls scheduled and cancelled", "BM_DelayedCalls10000ScheduledAndCancelled",
                        "BM_Multiset10000ScheduledAndCancelled");
    reporter.PrintRatio("Pass over 10000 waiting calls", "BM_DelayedCallPassWithNothingDue", "BM_EmptyCall");
    benchmark::Shutdown();
    // The call manager goes first, while the clock and the target still exist. Class cleanup and
    // the thread's memory cleanup follow once the objects are gone.
    DestroySingleObject(gCalls);
    DestroySingleObject(gTime);
    DestroySingleObject(gTarget);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
