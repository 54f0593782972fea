// Touch events and the per-frame touch step (with the mouse made from the touches and its GUI events) with
// 16 fingers down and moving. The goal is no memory allocation on either path: the run counts the blocks
// the memory manager's allocators hold across many events and steps, after checking with a probe block that
// the count sees one (global new's label keeps no count), and prints the cost of each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>

#include "PlatformDependent/Linux/ScreenManager.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "bench/RatioReporter.h"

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
    InitScreenManager(640, 960);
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

    const int kSteps = 10000;
    const AllocationCount before = CountAllocations();
    for (int i = 0; i < kSteps; ++i)
    {
        MoveAll();
        MoveAll();
        FrameStep();
    }
    const AllocationCount after = CountAllocations();
    const long long blocks = after.blocks - before.blocks;
    const long long bytes = after.bytes - before.bytes;
    const char* verdict = !countSeesBlocks ? "UNVERIFIED (the count did not register a probe block)"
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
