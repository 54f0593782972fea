// The skinning kernels (1, 2, 4 bones x position; + normal; + tangent, at 1k and 64k vertices) against
// their scalar twins; 4M one-bone vertices through the job scheduler (one worker) against a STREAM triad
// over the same bytes in this binary; the dynamic-batch transform of a 300-vertex mesh against memcpy of
// its output. Goals: four bones with three channels at least 1.5x faster than scalar; at least half the
// triad's bytes per second; the transform within 3x of memcpy.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/TransformVertices.h"
#include "Runtime/Filters/Mesh/VertexKernels.h"
#include "Runtime/Threads/JobScheduler.h"
#include "bench/RatioReporter.h"
#include "core-math/Quaternion.h"

namespace
{
const int kBones = 32;
alignas(64) float gBones[16 * kBones];

struct SkinData
{
    std::vector<float> in;
    std::vector<float> out;
    std::vector<uint8_t> influences;
};

SkinData MakeSkinData(int bones, int set, int count)
{
    SkinData data;
    const int floats = GetSkinKernelVertexSize(set) / 4;
    data.in.resize(static_cast<size_t>(floats) * count);
    data.out.resize(data.in.size());
    for (size_t i = 0; i < data.in.size(); ++i)
        data.in[i] = static_cast<float>(i % 97) * 0.01f;
    const size_t record = bones == 1 ? 4 : static_cast<size_t>(bones) * 8;
    data.influences.resize(record * static_cast<size_t>(count));
    for (int v = 0; v < count; ++v)
    {
        uint8_t* r = data.influences.data() + record * static_cast<size_t>(v);
        for (int k = 0; k < bones; ++k)
        {
            const int32_t index = (v * 7 + k * 3) % kBones;
            const float weight = 1.0f / static_cast<float>(bones);
            if (bones == 1)
                std::memcpy(r, &index, 4);
            else
            {
                std::memcpy(r + 4 * k, &weight, 4);
                std::memcpy(r + 4 * bones + 4 * k, &index, 4);
            }
        }
    }
    return data;
}

// Args: bones, channel set, vertices, vector (1) or scalar (0).
void BM_SkinKernel(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const int set = static_cast<int>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    SkinData data = MakeSkinData(bones, set, count);
    const SkinVerticesFunc kernel =
        state.range(3) != 0 ? GetSkinVerticesKernel(bones, set) : GetSkinVerticesScalarKernel(bones, set);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(data.in.data());
    const uint8_t* end = begin + data.in.size() * 4;
    for (auto _ : state)
    {
        kernel(gBones, begin, end, data.influences.data(), reinterpret_cast<uint8_t*>(data.out.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void SkinArguments(benchmark::internal::Benchmark* b)
{
    for (int bones : {1, 2, 4})
        for (int set : {kKernelPosition, kKernelPositionNormal, kKernelPositionNormalTangent})
            for (int count : {1024, 65536})
                for (int vector : {1, 0})
                    b->Args({bones, set, count, vector});
}
BENCHMARK(BM_SkinKernel)->Apply(SkinArguments);

const int kLargeCount = 4 * 1024 * 1024;
SkinData* gLarge = nullptr;

// One job of 4M one-bone positions through a scheduler with one worker.
void BM_SkinThroughScheduler(benchmark::State& state)
{
    JobScheduler scheduler(1, 1, -1);
    SkinJob job;
    ClearSkinJob(job);
    job.bonesPerVertex = 1;
    job.influences = gLarge->influences.data();
    job.boneCount = kBones;
    job.inVertices = reinterpret_cast<const uint8_t*>(gLarge->in.data());
    job.outVertices = reinterpret_cast<uint8_t*>(gLarge->out.data());
    job.inStride = job.outStride = 12;
    job.vertexCount = kLargeCount;
    job.boneMatrices = gBones;
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(1);
        scheduler.SubmitJob(group, &SkinJobEntry, &job, nullptr);
        scheduler.WaitForGroup(group);
        benchmark::ClobberMemory();
    }
    // Positions read and written, one index read.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kLargeCount) * 28);
}
BENCHMARK(BM_SkinThroughScheduler)->UseRealTime();

// The STREAM triad a = b + s c: 12 bytes an element, sized to move as many bytes as the skinning run.
std::vector<float> gTriadA, gTriadB, gTriadC;
void BM_StreamTriad(benchmark::State& state)
{
    const size_t n = gTriadA.size();
    const float s = 1.5f;
    float* a = gTriadA.data();
    const float* b = gTriadB.data();
    const float* c = gTriadC.data();
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            a[i] = b[i] + s * c[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n) * 12);
}
BENCHMARK(BM_StreamTriad)->UseRealTime();

// Position, normal, colour and uv0 of a 300-vertex mesh into a batch chunk.
struct BatchVertex
{
    float p[3];
    float n[3];
    uint8_t color[4];
    float uv[2];
};
std::vector<BatchVertex> gBatchIn(300);
std::vector<uint8_t> gBatchOut(300 * sizeof(BatchVertex));
std::vector<uint8_t> gBatchCopy(300 * sizeof(BatchVertex));

void BM_BatchTransform(benchmark::State& state)
{
    TransformVerticesSource source;
    std::memset(&source, 0, sizeof(source));
    source.channels[kShaderChannelVertex] = reinterpret_cast<const uint8_t*>(gBatchIn[0].p);
    source.channels[kShaderChannelNormal] = reinterpret_cast<const uint8_t*>(gBatchIn[0].n);
    source.channels[kShaderChannelColor] = gBatchIn[0].color;
    source.channels[kShaderChannelTexCoord0] = reinterpret_cast<const uint8_t*>(gBatchIn[0].uv);
    for (int c = 0; c < 4; ++c)
        source.strides[c] = sizeof(BatchVertex);
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), Quaternionf());
    for (auto _ : state)
    {
        TransformMeshVertices(source, gBatchOut.data(), m, 300, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BatchTransform);

void BM_CopyBatchOutput(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::memcpy(gBatchCopy.data(), gBatchOut.data(), gBatchOut.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBatchOutput);

std::string SkinName(int bones, int set, int count, int vector)
{
    return "BM_SkinKernel/" + std::to_string(bones) + "/" + std::to_string(set) + "/" + std::to_string(count) + "/" +
           std::to_string(vector);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    for (int b = 0; b < kBones; ++b)
    {
        Matrix4x4f m;
        m.SetTR(Vector3f(float(b), 0.5f, -float(b)), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f));
        std::memcpy(gBones + 16 * b, m.GetPtr(), 64);
    }
    SkinData large = MakeSkinData(1, kKernelPosition, kLargeCount);
    gLarge = &large;
    const size_t triad = static_cast<size_t>(kLargeCount) * 28 / 12;
    gTriadA.assign(triad, 0.0f);
    gTriadB.assign(triad, 1.0f);
    gTriadC.assign(triad, 2.0f);

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    const char* sets[3] = {"position, normal, tangent", "position, normal", "position"};
    for (int bones : {1, 2, 4})
        for (int set : {kKernelPosition, kKernelPositionNormal, kKernelPositionNormalTangent})
            for (int count : {1024, 65536})
            {
                const std::string label = "SSE2 skinning, " + std::to_string(bones) + " bones, " + sets[set] + ", " +
                                          std::to_string(count);
                const std::string vector = SkinName(bones, set, count, 1);
                const std::string scalar = SkinName(bones, set, count, 0);
                const bool goal = bones == 4 && set == kKernelPositionNormalTangent;
                reporter.PrintRatio(label.c_str(), vector.c_str(), scalar.c_str(), goal ? 1.0 / 1.5 : 0.0);
            }
    // Both move 28 bytes a vertex: equal times mean equal bytes per second. Wall times: the skinning runs
    // on the worker while this thread only waits, so its CPU time says nothing of the work.
    reporter.PrintWallRatio("4M vertices through the job scheduler", "BM_SkinThroughScheduler/real_time",
                            "BM_StreamTriad/real_time", 2.0);
    reporter.PrintRatio("Dynamic-batch transform of 300 vertices", "BM_BatchTransform", "BM_CopyBatchOutput", 3.0);
    benchmark::Shutdown();
    gLarge = nullptr;
    GetMemoryManager().ThreadCleanup();
    return 0;
}
