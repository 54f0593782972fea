// Labelled allocation against the C library heap, measured in the same run; the ratios are printed last.
// The baselines call glibc's own entry points, so no routing of malloc or new can stand in front of them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "bench/RatioReporter.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* ptr);
extern "C" void* __libc_realloc(void* ptr, size_t size);

namespace
{
enum
{
    kBatch = 64
};

// Sizes from 16 to 256 bytes in a fixed mixed order.
size_t BatchSize(int index)
{
    return 16 + static_cast<size_t>((index * 37) % 241);
}

void BM_MallocFreePair(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
    {
        void* ptr = __libc_malloc(BatchSize(index++ & 63));
        benchmark::DoNotOptimize(ptr);
        __libc_free(ptr);
    }
}
BENCHMARK(BM_MallocFreePair);

void BM_LabelAllocFreePair(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
    {
        void* ptr = AllocateWithLabel(BatchSize(index++ & 63), kMemDefault, __FILE__, __LINE__);
        benchmark::DoNotOptimize(ptr);
        FreeWithLabel(ptr, kMemDefault);
    }
}
BENCHMARK(BM_LabelAllocFreePair);

void BM_MallocFreeBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = __libc_malloc(BatchSize(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            __libc_free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFreeBatch);

void BM_LabelAllocFreeBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = AllocateWithLabel(BatchSize(i), kMemDefault, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            FreeWithLabel(blocks[i], kMemDefault);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LabelAllocFreeBatch);

// Temporary memory: the benchmark thread has its stack, freed newest first.
void BM_TempAllocFreeBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = AllocateWithLabel(BatchSize(i), kMemDefaultTemp, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            FreeWithLabel(blocks[i], kMemDefaultTemp);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TempAllocFreeBatch);

// The stack allocator itself, without the manager's routing in front of it.
void BM_StackAllocatorBatch(benchmark::State& state)
{
    StackAllocator stack(kMainThreadTempStackSize, "bench");
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = stack.Allocate(BatchSize(i), 16);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            stack.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StackAllocatorBatch);

void BM_TempAllocFreePair(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
    {
        void* ptr = AllocateWithLabel(BatchSize(index++ & 63), kMemDefaultTemp, __FILE__, __LINE__);
        benchmark::DoNotOptimize(ptr);
        FreeWithLabel(ptr, kMemDefaultTemp);
    }
}
BENCHMARK(BM_TempAllocFreePair);

// A tree's worth of nodes built and then freed at once (a type tree: a few hundred nodes of one size).
enum
{
    kTreeNodes = 300,
    kTreeNodeSize = 152
};

void BM_MallocFreeTree(benchmark::State& state)
{
    std::vector<void*> nodes(kTreeNodes);
    for (auto _ : state)
    {
        for (int i = 0; i < kTreeNodes; ++i)
            nodes[i] = __libc_malloc(kTreeNodeSize);
        benchmark::DoNotOptimize(nodes.data());
        for (int i = 0; i < kTreeNodes; ++i)
            __libc_free(nodes[i]);
    }
    state.SetItemsProcessed(state.iterations() * kTreeNodes);
}
BENCHMARK(BM_MallocFreeTree);

void BM_LabelAllocFreeTree(benchmark::State& state)
{
    std::vector<void*> nodes(kTreeNodes);
    for (auto _ : state)
    {
        for (int i = 0; i < kTreeNodes; ++i)
            nodes[i] = AllocateWithLabel(kTreeNodeSize, kMemTypeTree, __FILE__, __LINE__);
        benchmark::DoNotOptimize(nodes.data());
        for (int i = 0; i < kTreeNodes; ++i)
            FreeWithLabel(nodes[i], kMemTypeTree);
    }
    state.SetItemsProcessed(state.iterations() * kTreeNodes);
}
BENCHMARK(BM_LabelAllocFreeTree);

// A small block resized back and forth within its size class.
void BM_ReallocWithinClass(benchmark::State& state)
{
    void* ptr = __libc_malloc(40);
    size_t size = 40;
    for (auto _ : state)
    {
        size = size == 40 ? 48 : 40;
        ptr = __libc_realloc(ptr, size);
        benchmark::DoNotOptimize(ptr);
    }
    __libc_free(ptr);
}
BENCHMARK(BM_ReallocWithinClass);

void BM_LabelReallocWithinClass(benchmark::State& state)
{
    void* ptr = AllocateWithLabel(40, kMemDynamicArray, __FILE__, __LINE__);
    size_t size = 40;
    for (auto _ : state)
    {
        size = size == 40 ? 48 : 40;
        ptr = ReallocateAlignedWithLabel(ptr, size, 16, kMemDynamicArray, kAllocateOptionNone, __FILE__, __LINE__);
        benchmark::DoNotOptimize(ptr);
    }
    FreeWithLabel(ptr, kMemDynamicArray);
}
BENCHMARK(BM_LabelReallocWithinClass);

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // A running engine always holds long-lived blocks in its heap; without one, every pair would also
    // build and release the whole bitmap path of an empty heap.
    void* resident = AllocateWithLabel(64, kMemDefault, __FILE__, __LINE__);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Label-routed alloc/free pair", "BM_LabelAllocFreePair", "BM_MallocFreePair", 1.5);
    reporter.PrintRatio("Label-routed alloc/free batch", "BM_LabelAllocFreeBatch", "BM_MallocFreeBatch", 1.5);
    reporter.PrintRatio("Temporary stack alloc/free pair", "BM_TempAllocFreePair", "BM_MallocFreePair", 0.333);
    reporter.PrintRatio("Temporary stack alloc/free batch", "BM_TempAllocFreeBatch", "BM_MallocFreeBatch");
    reporter.PrintRatio("StackAllocator alone, batch", "BM_StackAllocatorBatch", "BM_MallocFreeBatch");
    reporter.PrintRatio("Label-routed alloc/free of a 300-node tree", "BM_LabelAllocFreeTree", "BM_MallocFreeTree",
                        1.5);
    reporter.PrintRatio("Label-routed realloc within a size class", "BM_LabelReallocWithinClass",
                        "BM_ReallocWithinClass");
    benchmark::Shutdown();
    FreeWithLabel(resident, kMemDefault);
    GetMemoryManager().ThreadCleanup();
    return 0;
}
