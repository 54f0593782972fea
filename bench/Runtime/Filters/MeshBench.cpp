// Meshes rewritten every frame by the game's kits (positions, uv and colours of a 4- and a 400-vertex mesh,
// count unchanged) against memcpy of the same bytes; unpacking 1 MB of packed floats against memcpy of
// the output; stripifying a 128 x 128 grid and 10,000 unconnected triangles against std::sort of their
// edge keys. Goals: 3x, 30x and 20x.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "bench/CopyBaseline.h"
#include "bench/RatioReporter.h"

namespace
{
// Times mesh channel rewrites, float unpacking and triangle stripping against memcpy or a sort of
// matching data. main builds all inputs first: two frames, each pairing source arrays with a mesh,
// then the packed floats and two index lists. Benchmark arguments 0 and 1 choose the small or
// large frame, or the grid or separate triangles. These arguments become part of the names the
// reporter looks up, such as BM_Stripify/1, so names, arguments and PrintRatio calls must change
// together. A frame does not release its mesh; main destroys it after the run.
struct Frame
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uv;
    std::vector<ColorRGBA32> colors;
    Mesh* mesh = nullptr;
};

Frame gFrames[2];

void MakeFrame(Frame& frame, int vertices)
{
    for (int i = 0; i < vertices; ++i)
    {
        frame.positions.push_back(Vector3f(float(i), float(i % 7), 0.0f));
        frame.uv.push_back(Vector2f(float(i % 2), float(i % 3)));
        // The cast wraps above 255, so vertex 256 has green 0 again.
        frame.colors.push_back(ColorRGBA32(255, uint8_t(i), 0, 255));
    }
    frame.mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    // This first fill keeps any one-time setup of the channels out of the timed rewrites.
    frame.mesh->SetVertices(frame.positions.data(), frame.positions.size());
    frame.mesh->SetUV(0, frame.uv.data(), frame.uv.size());
    frame.mesh->SetColors32(frame.colors.data(), frame.colors.size());
}

void BM_RewriteMesh(benchmark::State& state)
{
    Frame& frame = gFrames[state.range(0)];
    for (auto _ : state)
    {
        frame.mesh->SetVertices(frame.positions.data(), frame.positions.size());
        frame.mesh->SetUV(0, frame.uv.data(), frame.uv.size());
        frame.mesh->SetColors32(frame.colors.data(), frame.colors.size());
        // Makes the compiler assume that memory is read here, so stores cannot be dropped or
        // merged across iterations.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RewriteMesh)->Arg(0)->Arg(1);

void BM_CopyMeshBytes(benchmark::State& state)
{
    const Frame& frame = gFrames[state.range(0)];
    const size_t n = frame.positions.size();
    CopyBaseline positions(frame.positions.data(), n * sizeof(Vector3f));
    CopyBaseline uv(frame.uv.data(), n * sizeof(Vector2f));
    CopyBaseline colors(frame.colors.data(), n * sizeof(ColorRGBA32));
    for (auto _ : state)
    {
        std::memcpy(positions.Destination(), positions.Source(), positions.Size());
        std::memcpy(uv.Destination(), uv.Source(), uv.Size());
        std::memcpy(colors.Destination(), colors.Source(), colors.Size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyMeshBytes)->Arg(0)->Arg(1);

// 1 MB of output floats from 16-bit packing.
const int kPackedFloats = 1 << 18;
// Filled once by main and then only read. At 16 bits a value it takes about half the space of the
// unpacked floats.
PackedBitVector gPacked;

void BM_UnpackFloats(benchmark::State& state)
{
    std::vector<float> out(kPackedFloats);
    for (auto _ : state)
    {
        // The item size and stride repeat those given to PackFloats in main, so the two calls must
        // stay in step.
        gPacked.UnpackFloats(out.data(), 1, sizeof(float));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_UnpackFloats);

void BM_CopyUnpackedFloats(benchmark::State& state)
{
    std::vector<float> values(kPackedFloats, 1.5f);
    CopyBaseline copy(values.data(), values.size() * sizeof(float));
    for (auto _ : state)
    {
        std::memcpy(copy.Destination(), copy.Source(), copy.Size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyUnpackedFloats);

std::vector<uint32_t> gGrid, gApart;

void MakeTriangles()
{
    // 129 vertices a side make 128 cells a side, hence 32,768 triangles and 98,304 indices.
    const uint32_t side = 129;
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x)
        {
            const uint32_t a = y * side + x;
            // Splits the cell along the edge from a + 1 to a + side. The first cell gives 0, 129,
            // 1 and 1, 129, 130, which share edge 1-129.
            gGrid.insert(gGrid.end(), {a, a + side, a + 1, a + 1, a + side, a + side + 1});
        }
    for (uint32_t t = 0; t < 10000; ++t)
        gApart.insert(gApart.end(), {t * 3, t * 3 + 1, t * 3 + 2});
}

void BM_Stripify(benchmark::State& state)
{
    const std::vector<uint32_t>& triangles = state.range(0) == 0 ? gGrid : gApart;
    for (auto _ : state)
    {
        // Built anew in each iteration so that the output starts empty, which also puts its
        // allocation inside the timing.
        dynamic_array<uint32_t> strip(kMemGeometryTemp);
        StripifyTriangles(triangles.data(), triangles.size(), strip);
        benchmark::DoNotOptimize(strip.data());
    }
}
BENCHMARK(BM_Stripify)->Arg(0)->Arg(1);

void BM_SortEdgeKeys(benchmark::State& state)
{
    const std::vector<uint32_t>& triangles = state.range(0) == 0 ? gGrid : gApart;
    std::vector<uint64_t> keys;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            // k = 0, 1, 2 selects the corner pairs 0-1, 0-2 and 1-2.
            const uint32_t a = triangles[t + (k == 2 ? 1 : 0)], b = triangles[t + (k == 0 ? 1 : 2)];
            // Putting the smaller index in the high half gives an edge the same key in either
            // direction: 1-129 and 129-1 both become (1 << 32) | 129.
            keys.push_back((uint64_t(std::min(a, b)) << 32) | std::max(a, b));
        }
    std::vector<uint64_t> sorted;
    for (auto _ : state)
    {
        // Restores the unsorted order, as sorting a sorted list would measure something else. The
        // copy is timed, but reuses the vector's storage after the first iteration.
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortEdgeKeys)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_Mesh();
    Object::InitializeAllClasses();
    MakeFrame(gFrames[0], 4);
    MakeFrame(gFrames[1], 400);
    std::vector<float> values(kPackedFloats);
    for (int i = 0; i < kPackedFloats; ++i)
        values[i] = float(i % 1000) * 0.01f;
    gPacked.PackFloats(values.data(), 1, sizeof(float), kPackedFloats, 16, false);
    MakeTriangles();

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Rewrite of a 4-vertex mesh", "BM_RewriteMesh/0", "BM_CopyMeshBytes/0", 3.0);
    reporter.PrintRatio("Rewrite of a 400-vertex mesh", "BM_RewriteMesh/1", "BM_CopyMeshBytes/1", 3.0);
    reporter.PrintRatio("Unpacking 1 MB of floats", "BM_UnpackFloats", "BM_CopyUnpackedFloats", 30.0);
    reporter.PrintRatio("Strip of a 128 x 128 grid", "BM_Stripify/0", "BM_SortEdgeKeys/0", 20.0);
    reporter.PrintRatio("Strip of 10000 unconnected triangles", "BM_Stripify/1", "BM_SortEdgeKeys/1", 20.0);
    benchmark::Shutdown();
    // The meshes are destroyed while their class is still set up, before CleanupAllClasses.
    for (Frame& frame : gFrames)
        DestroySingleObject(frame.mesh);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
