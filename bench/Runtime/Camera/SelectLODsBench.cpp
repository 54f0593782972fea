// The LOD group manager's per-camera selection over 10,000 groups against a plain loop that makes the same
// distance tests over the same values in packed arrays of its own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "bench/RatioReporter.h"

namespace
{
const int kGroupCount = 10000;

// A fixed pseudo-random sequence so every run selects over the same groups.
struct Lcg
{
    uint32_t state = 12345u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

CullingParameters MakeParameters()
{
    CullingParameters p;
    p.fieldOfView = 60.0f;
    p.lodReferencePosition = Vector3f(0, 0, 0);
    return p;
}

// Groups of three LODs (0.6, 0.3, 0.1), half of them cross-fading, spread over a cube of 200 units
// around the camera, sizes 1 to 11: every LOD, the fade bands and culled groups all occur.
struct Groups
{
    std::vector<std::unique_ptr<LODGroup>> groups;

    Groups()
    {
        CreateLODGroupManager();
        Lcg random;
        for (int i = 0; i < kGroupCount; ++i)
        {
            std::unique_ptr<LODGroup> group(new LODGroup(kMemBaseObject));
            group->ApplyReset();
            group->SetScreenRelativeTransitionHeight(i % 2 == 0 ? 0.1f : 0.0f);
            const Vector3f position(random.Next() * 200 - 100, random.Next() * 200 - 100,
                                    random.Next() * 200 - 100);
            GetLODGroupManagerPtr()->AddLODGroup(*group, position, 1.0f + random.Next() * 10.0f);
            groups.push_back(std::move(group));
        }
    }
};

// Made once and kept to the end of the process with the manager, so nothing runs at exit.
Groups& GetGroups()
{
    static Groups* groups = new Groups();
    return *groups;
}

void BM_SelectLODs(benchmark::State& state)
{
    GetGroups();
    LODGroupManager& manager = *GetLODGroupManagerPtr();
    CullingParameters p = MakeParameters();
    for (auto _ : state)
    {
        manager.SelectLODs(p);
        benchmark::DoNotOptimize(p.lodMasks);
        benchmark::ClobberMemory();
    }
    size_t selected = 0;
    for (int j = 1; j <= kGroupCount; ++j)
        selected += manager.GetLODMask(j) != 0 ? 1 : 0;
    state.counters["selected"] = static_cast<double>(selected);
}

// The same records copied into plain arrays, the same tests written out once.
void BM_PlainDistanceLoop(benchmark::State& state)
{
    GetGroups();
    const LODGroupManager& manager = *GetLODGroupManagerPtr();
    struct Plain
    {
        float x, y, z, maxSqr;
        float heights[8];
        int count;
        float fadeWidth;
    };
    std::vector<Plain> plain;
    for (int j = 1; j <= kGroupCount; ++j)
    {
        const LODGroupRecord& r = manager.GetRecord(j);
        Plain entry;
        entry.x = r.worldReferencePoint.x;
        entry.y = r.worldReferencePoint.y;
        entry.z = r.worldReferencePoint.z;
        entry.maxSqr = r.maxSwitchHeightSqr;
        for (int i = 0; i < 8; ++i)
            entry.heights[i] = r.switchHeights[i];
        entry.count = r.lodCount;
        entry.fadeWidth = r.fadeWidth;
        plain.push_back(entry);
    }
    std::vector<uint8_t> masks(plain.size());
    std::vector<float> fades(plain.size());
    const float k = 2.0f * std::tan(60.0f * (3.1415927f / 180.0f) * 0.5f);
    for (auto _ : state)
    {
        const float kSqr = k * k;
        for (size_t j = 0; j < plain.size(); ++j)
        {
            const Plain& g = plain[j];
            const float vSqr = kSqr * (g.x * g.x + g.y * g.y + g.z * g.z);
            uint8_t mask = 0;
            float fade = 0.0f;
            if (!(vSqr > g.maxSqr))
            {
                uint32_t bit = 1;
                for (int i = 0; i < g.count; ++i, bit <<= 1)
                {
                    if (vSqr < g.heights[i] * g.heights[i])
                    {
                        const float x = g.heights[i] - std::sqrt(vSqr);
                        if (g.fadeWidth != 0.0f && x < g.fadeWidth)
                        {
                            mask = static_cast<uint8_t>(bit | (bit << 1));
                            fade = x / g.fadeWidth;
                        }
                        else
                        {
                            mask = static_cast<uint8_t>(bit);
                            fade = 1.0f;
                        }
                        break;
                    }
                }
            }
            masks[j] = mask;
            fades[j] = fade;
        }
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(fades.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SelectLODs);
BENCHMARK(BM_PlainDistanceLoop);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("SelectLODs, 10000 groups", "BM_SelectLODs", "BM_PlainDistanceLoop", 2.0);
    benchmark::Shutdown();
    return 0;
}
