// Streaming geometry through the ES 2.0 dynamic vertex buffer: one chunk (get, write the vertices and
// indices, release) in client-array mode, in ring mode and with mapped buffers, against a plain memcpy of
// the same bytes into memory of the same size. Ring mode writes into each buffer in place where buffers
// map by range; staged (without that mapping) it copies the bytes twice, and the bare GL upload of the
// same bytes into 32 rotating buffers is measured beside it.
// Runs over a surfaceless OpenGL ES 2.0 context of its own; the ratios are printed last against the goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/StreamBufferRing.h"
#include "bench/RatioReporter.h"

namespace
{
const double kGoal = 2.0;
// Position, colour and one texture coordinate: 24 bytes a vertex.
const uint32_t kChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
const uint32_t kStride = 24;

struct Geometry
{
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

Geometry MakeGeometry(uint32_t vertexCount)
{
    Geometry geometry;
    geometry.vertices.resize(vertexCount * kStride);
    for (size_t i = 0; i < geometry.vertices.size(); ++i)
        geometry.vertices[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t quad = 0; quad < vertexCount / 4; ++quad)
    {
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        const uint16_t six[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                 v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
        geometry.indices.insert(geometry.indices.end(), six, six + 6);
    }
    return geometry;
}

bool gHasMapBufferRange = false;

void StreamChunks(benchmark::State& state, bool clientArrays, bool mapped = false, bool staged = false)
{
    gGraphicsCaps.useClientMemoryDynamicData = clientArrays;
    gGraphicsCaps.useMappedDynamicBuffers = mapped;
    gGraphicsCaps.hasMapBufferRange = gHasMapBufferRange && !staged;
    const Geometry geometry = MakeGeometry(static_cast<uint32_t>(state.range(0)));
    const uint32_t vertexCount = static_cast<uint32_t>(state.range(0));
    const uint32_t indexCount = static_cast<uint32_t>(geometry.indices.size());
    DynamicGLES2VBO vbo;
    if (!clientArrays && !mapped && vbo.GetSmallVertexRing()->MapsInPlace() == staged)
    {
        state.SkipWithError(staged ? "the rings map in place" : "the rings cannot map in place");
        return;
    }
    for (auto _ : state)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(kChannels, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertices,
                          &indices))
        {
            state.SkipWithError("no chunk");
            break;
        }
        std::memcpy(vertices, geometry.vertices.data(), geometry.vertices.size());
        std::memcpy(indices, geometry.indices.data(), geometry.indices.size() * 2);
        vbo.ReleaseChunk(vertexCount, indexCount);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(geometry.vertices.size() + geometry.indices.size() * 2));
}

void BM_ChunkClientArrays(benchmark::State& state)
{
    StreamChunks(state, true);
}

void BM_ChunkRing(benchmark::State& state)
{
    StreamChunks(state, false);
}

// The rings as they are without range mapping: staged, then uploaded on release.
void BM_ChunkRingStaged(benchmark::State& state)
{
    StreamChunks(state, false, false, true);
}

// The configuration with mapped dynamic buffers: one orphaned and mapped buffer for each.
void BM_ChunkMappedRing(benchmark::State& state)
{
    StreamChunks(state, false, true);
}

// The same bytes into two destination blocks of the chunk's rounded sizes, straight through the C library.
void BM_Memcpy(benchmark::State& state)
{
    const Geometry geometry = MakeGeometry(static_cast<uint32_t>(state.range(0)));
    std::vector<uint8_t> vertexDestination((geometry.vertices.size() + 1023) & ~size_t(1023));
    std::vector<uint8_t> indexDestination((geometry.indices.size() * 2 + 1023) & ~size_t(1023));
    for (auto _ : state)
    {
        std::memcpy(vertexDestination.data(), geometry.vertices.data(), geometry.vertices.size());
        std::memcpy(indexDestination.data(), geometry.indices.data(), geometry.indices.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(geometry.vertices.size() + geometry.indices.size() * 2));
}

// The same bytes into 32 rotating pairs of blocks of the chunk's rounded sizes, as the rings' buffers take
// them: what writing each chunk once into a ring of 32 costs, beside the goal's hot-block baseline.
void BM_MemcpyRotating(benchmark::State& state)
{
    const Geometry geometry = MakeGeometry(static_cast<uint32_t>(state.range(0)));
    const size_t vertexBlock = (geometry.vertices.size() + 1023) & ~size_t(1023);
    const size_t indexBlock = (geometry.indices.size() * 2 + 1023) & ~size_t(1023);
    std::vector<uint8_t> vertexDestination(vertexBlock * 32);
    std::vector<uint8_t> indexDestination(indexBlock * 32);
    size_t next = 0;
    for (auto _ : state)
    {
        std::memcpy(vertexDestination.data() + next * vertexBlock, geometry.vertices.data(),
                    geometry.vertices.size());
        std::memcpy(indexDestination.data() + next * indexBlock, geometry.indices.data(),
                    geometry.indices.size() * 2);
        next = (next + 1) % 32;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(geometry.vertices.size() + geometry.indices.size() * 2));
}

// The GL upload alone: the same bytes into 32 rotating buffers, as the rings hand them over.
void BM_RawRingUpload(benchmark::State& state)
{
    const Geometry geometry = MakeGeometry(static_cast<uint32_t>(state.range(0)));
    GLuint names[64];
    gGL.glGenBuffers(64, names);
    for (int i = 0; i < 64; ++i)
    {
        const GLenum target = i < 32 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
        gGL.glBindBuffer(target, names[i]);
        gGL.glBufferData(target, i < 32 ? geometry.vertices.size() : geometry.indices.size() * 2, nullptr,
                         GL_STREAM_DRAW);
    }
    int next = 0;
    for (auto _ : state)
    {
        gGL.glBindBuffer(GL_ARRAY_BUFFER, names[next]);
        gGL.glBufferSubData(GL_ARRAY_BUFFER, 0, geometry.vertices.size(), geometry.vertices.data());
        gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[32 + next]);
        gGL.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, geometry.indices.size() * 2, geometry.indices.data());
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        next = (next + 1) % 32;
    }
    gGL.glDeleteBuffers(64, names);
}

// A GUI batch (400 vertices) and a particle system's worth (4000).
BENCHMARK(BM_ChunkClientArrays)->Arg(400)->Arg(4000);
BENCHMARK(BM_ChunkRing)->Arg(400)->Arg(4000);
BENCHMARK(BM_ChunkRingStaged)->Arg(400)->Arg(4000);
BENCHMARK(BM_ChunkMappedRing)->Arg(400)->Arg(4000);
BENCHMARK(BM_Memcpy)->Arg(400)->Arg(4000);
BENCHMARK(BM_MemcpyRotating)->Arg(400)->Arg(4000);
BENCHMARK(BM_RawRingUpload)->Arg(400)->Arg(4000);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    if (!CreateContextAndSurface(kGlesApi20, 64, 64, true))
    {
        printf("no OpenGL ES 2.0 context: nothing measured\n");
        return 1;
    }
    const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
    gGraphicsCaps.hasMapBuffer =
        extensions != nullptr && std::strstr(extensions, "GL_OES_mapbuffer") != nullptr;
    gHasMapBufferRange =
        extensions != nullptr && std::strstr(extensions, "GL_EXT_map_buffer_range") != nullptr;
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each arm against its baseline at both sizes; the staged rings cannot beat the driver's own copy, so
    // they are also shown against the bare upload.
    const struct
    {
        const char* label;
        const char* arm;
        const char* baseline;
        double goal;
    } ratios[] = {
        {"client arrays", "BM_ChunkClientArrays", "BM_Memcpy", kGoal},
        {"rings", "BM_ChunkRing", "BM_Memcpy", kGoal},
        {"rings", "BM_ChunkRing", "BM_MemcpyRotating", 0},
        {"staged rings", "BM_ChunkRingStaged", "BM_Memcpy", 0},
        {"staged rings", "BM_ChunkRingStaged", "BM_RawRingUpload", 0},
        {"mapped ring", "BM_ChunkMappedRing", "BM_Memcpy", 0},
    };
    for (const auto& ratio : ratios)
    {
        for (const char* vertices : {"400", "4000"})
        {
            const std::string label =
                std::string("Chunk stream, ") + ratio.label + ", " + vertices + " vertices";
            const std::string arm = std::string(ratio.arm) + "/" + vertices;
            const std::string baseline = std::string(ratio.baseline) + "/" + vertices;
            reporter.PrintRatio(label.c_str(), arm.c_str(), baseline.c_str(), ratio.goal);
        }
    }
    DestroyContextAndSurface();
    return 0;
}
