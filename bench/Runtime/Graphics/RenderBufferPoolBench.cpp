// A pooled temporary render texture taken and given back, against a std::map find of the same description
// key. The pool's steady state makes no texture after the first request: the count of textures it created
// is printed with the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <tuple>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "bench/RatioReporter.h"

namespace
{
const double kGoal = 5.0;

typedef std::tuple<int, int, int, int, int, bool, bool> DescriptionKey;

void BM_AcquireAndReleasePooled(benchmark::State& state)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* first = pool.AcquireTemporaryBuffer(256, 256, 2, 0, 0, 1);
    if (first == nullptr)
    {
        state.SkipWithError("the pool made no texture");
        return;
    }
    pool.ReleaseTemporaryBuffer(first);
    // The texture goes straight into the out-of-line release, which keeps both calls. No DoNotOptimize on
    // it: g++ 12 at -O1 with -fsanitize=address,undefined drops the store of a call's result into the
    // variable's stack slot before the "+m,r" asm of DoNotOptimize(T&), and the release then read a stale
    // pointer from that slot.
    for (auto _ : state)
        pool.ReleaseTemporaryBuffer(pool.AcquireTemporaryBuffer(256, 256, 2, 0, 0, 1));
}
BENCHMARK(BM_AcquireAndReleasePooled);

void BM_MapFindOfTheKey(benchmark::State& state)
{
    std::map<DescriptionKey, int> map;
    map[DescriptionKey(256, 256, 2, 0, 2, false, false)] = 1;
    for (int i = 0; i < 8; ++i)
        map[DescriptionKey(64 << i, 64, 0, i, 2, false, false)] = i;
    DescriptionKey key(256, 256, 2, 0, 2, false, false);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(key);
        auto found = map.find(key);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MapFindOfTheKey);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Texture();
    RegisterClass_RenderTexture();
    Object::InitializeAllClasses();
    InitRenderBufferManager();

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Take and give back a pooled render texture", "BM_AcquireAndReleasePooled",
                        "BM_MapFindOfTheKey", kGoal);
    printf("Textures the pool created: %d (goal: 1)\n", GetRenderBufferManager().GetCreatedCount());
    benchmark::Shutdown();
    GetRenderBufferManager().ReleaseAll();
    CleanupRenderBufferManager();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
