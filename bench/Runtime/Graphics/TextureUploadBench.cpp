// The pixel conversion a texture upload makes when the device lacks the source format: BGRA32 and RGB24
// to RGBA32 through ImageReference::BlitImage into the upload's scratch block, against memcpy of the same
// bytes (the RGBA32 block the upload hands to GL) between buffers of the same kind. 1024 x 1024 pixels, a
// common texture size. The ratios are printed last, each against its goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "bench/RatioReporter.h"

namespace
{
const int kSize = 1024;
const double kGoal = 3.0;

std::vector<uint8_t> Source(int bytesPerPixel)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kSize) * kSize * bytesPerPixel);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

void Convert(benchmark::State& state, int format)
{
    std::vector<uint8_t> source = Source(BytesPerPixel(format));
    std::vector<uint8_t> scratch(static_cast<size_t>(kSize) * kSize * 4);
    const ImageReference from(kSize, kSize, kSize * BytesPerPixel(format), format, source.data());
    const ImageReference to(kSize, kSize, kSize * 4, kTexFormatRGBA32, scratch.data());
    for (auto _ : state)
    {
        ImageReference::BlitImage(to, from);
        benchmark::DoNotOptimize(scratch.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scratch.size()));
}

void BM_ConvertBGRA32ToRGBA32(benchmark::State& state)
{
    Convert(state, kTexFormatBGRA32);
}
BENCHMARK(BM_ConvertBGRA32ToRGBA32);

void BM_ConvertRGB24ToRGBA32(benchmark::State& state)
{
    Convert(state, kTexFormatRGB24);
}
BENCHMARK(BM_ConvertRGB24ToRGBA32);

void BM_MemcpyRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = Source(4);
    std::vector<uint8_t> scratch(source.size());
    for (auto _ : state)
    {
        std::memcpy(scratch.data(), source.data(), source.size());
        benchmark::DoNotOptimize(scratch.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scratch.size()));
}
BENCHMARK(BM_MemcpyRGBA32);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Upload conversion BGRA32 to RGBA32", "BM_ConvertBGRA32ToRGBA32", "BM_MemcpyRGBA32", kGoal);
    reporter.PrintRatio("Upload conversion RGB24 to RGBA32", "BM_ConvertRGB24ToRGBA32", "BM_MemcpyRGBA32", kGoal);
    benchmark::Shutdown();
    return 0;
}
