// Welding a 65,536-vertex triangle list whose positions each appear four times (split normals and uvs)
// against the same merge through std::unordered_map, and against copying the arrays; ratios last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/WeldVertices.h"
#include "bench/RatioReporter.h"
#include "core-math/Vector3.h"

namespace
{
// 65,536 is the largest count whose indices, 0 to 65,535, all fit in uint16_t. Divided by four
// copies it gives 16,384 positions, exactly the 128 x 128 grid.
enum
{
    kVertexCount = 65536,
    kCopies = 4,
};

dynamic_array<Vector3f> gVertices;
dynamic_array<uint16_t> gIndices;

void BuildMesh()
{
    // A 128 x 128 grid of positions, each used by four consecutive vertices.
    for (uint32_t i = 0; i < kVertexCount; ++i)
    {
        // Vertices 516 to 519 all get p = 129, which is column 1, row 1. The copies come from the
        // same arithmetic, so their floats match bit for bit.
        const uint32_t p = i / kCopies;
        gVertices.push_back(
            Vector3f(static_cast<float>(p % 128) * 0.1f, 0.0f, static_cast<float>(p / 128) * 0.1f));
    }
    // The bound keeps whole triangles only: the last starts at 65,532, giving 65,535 indices, and
    // vertex 65,535 is left unused.
    for (uint32_t i = 0; i + 2 < kVertexCount; i += 3)
    {
        gIndices.push_back(static_cast<uint16_t>(i));
        gIndices.push_back(static_cast<uint16_t>(i + 1));
        gIndices.push_back(static_cast<uint16_t>(i + 2));
    }
}

void BM_WeldVertices(benchmark::State& state)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    for (auto _ : state)
    {
        // Refilled on each pass so that every weld starts from the full mesh with its duplicates.
        // The copying is timed too, and BM_CopyArrays shows its share.
        vertices = gVertices;
        indices = gIndices;
        benchmark::DoNotOptimize(WeldVertices(vertices, indices, remap));
    }
}
BENCHMARK(BM_WeldVertices)->Unit(benchmark::kMicrosecond);

struct PositionBitsHash
{
    size_t operator()(const Vector3f& v) const
    {
        uint32_t b[3];
        // memcpy reads the float bits without breaking the aliasing rules.
        std::memcpy(b, &v, sizeof(b));
        return (static_cast<size_t>(b[0]) * 73856093u) ^ (static_cast<size_t>(b[1]) * 19349663u) ^
               (static_cast<size_t>(b[2]) * 83492791u);
    }
};

void BM_StdUnorderedMapWeld(benchmark::State& state)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    for (auto _ : state)
    {
        vertices = gVertices;
        indices = gIndices;
        std::unordered_map<Vector3f, uint16_t, PositionBitsHash> seen;
        seen.reserve(vertices.size());
        remap.resize_uninitialized(vertices.size());
        uint32_t unique = 0;
        for (uint32_t j = 0; j < vertices.size(); ++j)
        {
            // emplace inserts only a position not seen before and otherwise returns the earlier
            // entry. Vertices 0 to 3 map to 0, vertex 4 adds entry 1, and vertex 5 finds that
            // entry, so remap[5] is 1.
            auto inserted = seen.emplace(vertices[j], static_cast<uint16_t>(unique));
            remap[j] = inserted.first->second;
            // unique never runs ahead of j, so compacting in place cannot overwrite a vertex that
            // is still to be read.
            if (inserted.second)
                vertices[unique++] = vertices[j];
        }
        vertices.resize_uninitialized(unique);
        for (uint32_t i = 0; i < indices.size(); ++i)
            indices[i] = remap[indices[i]];
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_StdUnorderedMapWeld)->Unit(benchmark::kMicrosecond);

void BM_CopyArrays(benchmark::State& state)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    for (auto _ : state)
    {
        vertices = gVertices;
        indices = gIndices;
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_CopyArrays)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    BuildMesh();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Weld 65,536 vertices", "BM_WeldVertices", "BM_StdUnorderedMapWeld");
    reporter.PrintRatio("Weld 65,536 vertices", "BM_WeldVertices", "BM_CopyArrays");
    benchmark::Shutdown();
    // These globals would otherwise free their storage after main returns, so they are emptied
    // while the memory manager is still set up for this thread.
    gVertices.clear_dealloc();
    gIndices.clear_dealloc();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
