// The placeholder atlas's generation against a loop writing the same 4 MB: each cell's texels in its
// colour, row by row, with no shapes or digits.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "tools/ContentBuilder/ContentAtlas.h"

namespace
{
// Four bytes per texel, allocated on the first call and kept. Both benchmarks write into this one
// buffer, so they touch the same memory.
std::vector<uint8_t>& Atlas()
{
    static std::vector<uint8_t> atlas(static_cast<size_t>(kContentAtlasSize) * kContentAtlasSize * 4);
    return atlas;
}

void BM_ContentAtlas(benchmark::State& state)
{
    for (auto _ : state)
    {
        FillContentAtlas(kContentAtlasSeed, Atlas().data());
        benchmark::DoNotOptimize(Atlas().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Atlas().size()));
}
BENCHMARK(BM_ContentAtlas);

void BM_BaselineCellFill(benchmark::State& state)
{
    // The colours are looked up before the timed loop, so the baseline measures only the walk over
    // the texels and the writes.
    uint8_t colors[kContentAtlasCellCount][4];
    for (int cell = 0; cell < kContentAtlasCellCount; ++cell)
        GetContentAtlasCellColor(kContentAtlasSeed, cell, colors[cell]);
    for (auto _ : state)
    {
        uint8_t* texel = Atlas().data();
        // texel runs on across row ends because rows are stored without gaps. The index is the
        // cell's row times the column count plus its column: a texel one cell down and two across
        // uses colors[kContentAtlasColumns + 2]. The cells must cover the atlas exactly, or the
        // index would pass the end of colors.
        for (int y = 0; y < kContentAtlasSize; ++y)
            for (int x = 0; x < kContentAtlasSize; ++x, texel += 4)
                std::memcpy(texel, colors[(y / kContentAtlasCellSize) * kContentAtlasColumns + x / kContentAtlasCellSize], 4);
        benchmark::DoNotOptimize(Atlas().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Atlas().size()));
}
BENCHMARK(BM_BaselineCellFill);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // Both benchmarks produce the same number of bytes per iteration, so the ratio of times is
    // also the ratio of throughputs.
    reporter.PrintRatio("atlas generation", "BM_ContentAtlas", "BM_BaselineCellFill", 3.0);
    benchmark::Shutdown();
    return 0;
}
