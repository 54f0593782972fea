// Cooking's stream: 1 MB written in 16-byte stores into a MemoryStream (growing from empty, and into a
// stream made large enough first) against one memcpy of the same megabyte.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "bench/CopyBaseline.h"
#include "bench/RatioReporter.h"

namespace
{
const uint32_t kMegabyte = 1u << 20;
// Divides the megabyte evenly into 65,536 stores, so the last one ends exactly at the end of the
// source.
const uint32_t kStore = 16;

std::vector<uint8_t> Source()
{
    std::vector<uint8_t> bytes(kMegabyte);
    // Keeps the low byte, so i = 9 gives 279 - 256 = 23. As 31 is odd, every run of 256 bytes
    // holds each value once.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31u);
    return bytes;
}

void BM_StreamStores16(benchmark::State& state)
{
    const std::vector<uint8_t> source = Source();
    for (auto _ : state)
    {
        // Made anew in each iteration, so the growth from empty is paid every time, and the
        // stream's destruction is timed too.
        MemoryStream stream;
        for (uint32_t at = 0; at < kMegabyte; at += kStore)
            stream.storeBuffer(source.data() + at, kStore);
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_StreamStores16);

void BM_StreamStores16Presized(benchmark::State& state)
{
    const std::vector<uint8_t> source = Source();
    for (auto _ : state)
    {
        // One byte more than the loop writes: 1,048,577 against 1,048,576.
        MemoryStream stream(nullptr, kMegabyte + 1);
        for (uint32_t at = 0; at < kMegabyte; at += kStore)
            stream.storeBuffer(source.data() + at, kStore);
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_StreamStores16Presized);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source = Source();
    CopyBaseline copy(source.data(), source.size());
    for (auto _ : state)
    {
        std::memcpy(copy.Destination(), copy.Source(), copy.Size());
        benchmark::DoNotOptimize(copy.Destination());
        // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_Memcpy);
} // namespace

int main(int argc, char** argv)
{
    // Runs before any benchmark creates a stream.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both stream variants are measured against the same memcpy result, with the same limit of 3.
    reporter.PrintRatio("1 MB in 16-byte stores, growing", "BM_StreamStores16", "BM_Memcpy", 3.0);
    reporter.PrintRatio("1 MB in 16-byte stores, presized", "BM_StreamStores16Presized", "BM_Memcpy", 3.0);
    benchmark::Shutdown();
    return 0;
}
