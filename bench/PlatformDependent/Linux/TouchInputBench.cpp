// Touch events and the per-frame touch step (with the mouse made from the touches and its GUI events) with
// 16 fingers down and moving. The goal is no memory allocation on either path: the run counts every global
// new (the memory manager's observer) and, outside sanitizer builds, every C allocation (this program's own
// malloc family in front of glibc's) over many events and steps, after checking with probes that each count
// sees one; it also counts the blocks the memory manager's allocators hold, and prints the cost of each.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "bench/RatioReporter.h"

#if defined(__SANITIZE_ADDRESS__)
#define HALVO_BENCH_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVO_BENCH_COUNTS_MALLOC 0
#endif
#endif
#ifndef HALVO_BENCH_COUNTS_MALLOC
#define HALVO_BENCH_COUNTS_MALLOC 1
#endif

namespace
{
std::atomic<long long> gNewCalls{0};
std::atomic<long long> gMallocCalls{0};

void CountGlobalNew(size_t)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if HALVO_BENCH_COUNTS_MALLOC
// glibc's own entries: the count goes in front of them, the work is theirs.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* ptr, size_t size);
extern "C" void* malloc(size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* ptr, size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(ptr, size);
}
#endif

namespace
{
PlatformTouch gFingers[kMaxTouches];
const PlatformTouch* gAll[kMaxTouches];
InputManager* gInput = nullptr;
double gTime = 1.0;

void SetUp()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_InputManager, &RegisterClass_InputManager, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    InitializeManagerTable();
    gInput = static_cast<InputManager*>(
        Object::CreateByClassID(CLASS_InputManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kInputManager, gInput);
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(640, 960);
    InitGUIManager();
    InitInputState();
    for (int i = 0; i < kMaxTouches; ++i)
    {
        gFingers[i].phase = kTouchBegan;
        gFingers[i].location = Vector2f(20.0f * i, 30.0f * i);
        gFingers[i].previousLocation = gFingers[i].location;
        gFingers[i].timestamp = gTime;
        gFingers[i].tapCount = 1;
        gAll[i] = &gFingers[i];
    }
    UpdateTouchTable(gAll, kMaxTouches, gAll, kMaxTouches);
    EndTouchFrame();
}

// One event moving all 16 fingers by a pixel.
void MoveAll()
{
    gTime += 0.001;
    for (PlatformTouch& finger : gFingers)
    {
        finger.phase = kTouchMoved;
        finger.previousLocation = finger.location;
        finger.location.x = finger.location.x >= 600.0f ? 0.0f : finger.location.x + 1.0f;
        finger.timestamp = gTime;
    }
    UpdateTouchTable(gAll, kMaxTouches, gAll, kMaxTouches);
}

// The touch step, then what the player loop does with the input of the frame.
void FrameStep()
{
    EndTouchFrame();
    GUIManager::DoGUIEvents();
    gInput->InputEndFrame();
}

void BM_TouchEvent16Fingers(benchmark::State& state)
{
    for (auto _ : state)
    {
        MoveAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TouchEvent16Fingers);

void BM_TouchFrameStep16Fingers(benchmark::State& state)
{
    for (auto _ : state)
    {
        MoveAll();
        FrameStep();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TouchFrameStep16Fingers);

struct AllocationCount
{
    long long blocks = 0;
    long long bytes = 0;
};

// The heap that global new serves from, found through a block of its own.
BaseAllocator* gNewDeleteHeap = nullptr;

AllocationCount CountAllocations()
{
    AllocationCount count;
    MemoryManager& memory = GetMemoryManager();
    // Every allocator once, whichever labels it serves.
    std::set<BaseAllocator*> allocators;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        allocators.insert(memory.GetAllocatorAt(i));
    for (int label = 0; label < kMemLabelCount; ++label)
        allocators.insert(memory.GetAllocator(static_cast<MemoryLabel>(label)));
    allocators.insert(gNewDeleteHeap);
    for (BaseAllocator* allocator : allocators)
    {
        if (allocator == nullptr)
            continue;
        count.blocks += allocator->GetNumberOfAllocations();
        count.bytes += static_cast<long long>(allocator->GetAllocatedBytes());
    }
    return count;
}

// Blocks and bytes held after many events and steps beyond those held before; and whether the count sees
// a block kept on the way, so that a zero means something.
void PrintAllocations()
{
    {
        int* volatile block = new int(1);
        gNewDeleteHeap = GetMemoryManager().FindAllocatorContaining(block);
        delete block;
    }
    const AllocationCount probeBefore = CountAllocations();
    // Through the manager itself: a new paired with a delete may be left out by the optimizer.
    void* probe = GetMemoryManager().Allocate(16, 16, kMemNewDelete);
    const AllocationCount probeAfter = CountAllocations();
    GetMemoryManager().Deallocate(probe, kMemNewDelete);
    const bool countSeesBlocks = probeAfter.blocks == probeBefore.blocks + 1;

    // The call counters, each checked with a probe of its own.
    SetGlobalNewObserver(&CountGlobalNew);
    long long newProbe = gNewCalls.load();
    {
        int* volatile block = new int(2);
        delete block;
    }
    newProbe = gNewCalls.load() - newProbe;
    long long mallocProbe = gMallocCalls.load();
    {
        void* volatile block = std::malloc(24);
        std::free(block);
    }
    mallocProbe = gMallocCalls.load() - mallocProbe;

    const int kSteps = 10000;
    const AllocationCount before = CountAllocations();
    const long long newBefore = gNewCalls.load();
    const long long mallocBefore = gMallocCalls.load();
    for (int i = 0; i < kSteps; ++i)
    {
        MoveAll();
        MoveAll();
        FrameStep();
    }
    const long long news = gNewCalls.load() - newBefore;
    const long long mallocs = gMallocCalls.load() - mallocBefore;
    SetGlobalNewObserver(nullptr);
    const AllocationCount after = CountAllocations();
    const char* newVerdict = newProbe != 1 ? "UNVERIFIED (the count did not register a probe)"
                             : news == 0   ? "met"
                                           : "MISSED";
    printf("%-48s %lld (goal: 0) %s\n", "Global new calls in 20000 events, 10000 steps", news, newVerdict);
    const long long allocations = news + (HALVO_BENCH_COUNTS_MALLOC ? mallocs : 0);
    printf("%-48s %.4f (goal: 0) %s\n", "Allocations per touch event", static_cast<double>(allocations) / 20000.0,
           newProbe == 1 && allocations == 0 ? "met" : newProbe != 1 ? "UNVERIFIED" : "MISSED");
    if (HALVO_BENCH_COUNTS_MALLOC)
    {
        const char* mallocVerdict = mallocProbe != 1 ? "UNVERIFIED (the count did not register a probe)"
                                    : mallocs == 0   ? "met"
                                                     : "MISSED";
        printf("%-48s %lld (goal: 0) %s\n", "C allocations in 20000 events, 10000 steps", mallocs, mallocVerdict);
    }
    else
    {
        printf("%-48s not counted in a sanitizer build\n", "C allocations in 20000 events, 10000 steps");
    }
    const long long blocks = after.blocks - before.blocks;
    const long long bytes = after.bytes - before.bytes;
    // Global new's heap may keep no count of its blocks: then the calls counted above are the check.
    const char* verdict = !countSeesBlocks ? "not checked (the heap keeps no count; the calls above are)"
                          : blocks == 0 && bytes == 0 ? "met"
                                                      : "MISSED";
    printf("%-48s %lld blocks, %lld bytes (goal: none) %s\n", "Held after 20000 events and 10000 steps",
           blocks, bytes, verdict);
}

void PrintCost(const RatioReporter& reporter, const char* label, const char* name)
{
    const double time = reporter.Time(name);
    if (time >= 0)
        printf("%-48s %8.1f ns\n", label, time);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SetUp();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    PrintCost(reporter, "One event of 16 moving fingers", "BM_TouchEvent16Fingers");
    PrintCost(reporter, "An event, then the frame step with its mouse", "BM_TouchFrameStep16Fingers");
    PrintAllocations();
    benchmark::Shutdown();
    CleanupGUIManager();
    ReleaseScreenManager();
    DestroySingleObject(gInput);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
