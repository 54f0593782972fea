// Collision-cache lookups of 100,000 particles falling through 512 cells against a bare dense_hash_map
// probed with precomputed keys and std::unordered_map keyed the same way; ratios last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CollisionCache.h"
#include "Runtime/Utilities/Rand.h"
#include "bench/RatioReporter.h"
#include "core-math/Vector3.h"

namespace
{
enum
{
    kParticleCount = 100000,
};
const float kCellSize = 0.5f;

// Parallel arrays: index i is the same particle in all three. BuildParticles must fill them before
// the benchmarks run, since the timed loops read index 0 without checking for an empty array.
std::vector<Vector3f> gPositions;
std::vector<Vector3f> gDirections;
std::vector<uint64_t> gKeys;

void BuildParticles()
{
    // The fixed seed gives the same particles on every run, so results can be compared between
    // runs.
    Rand rand(42);
    for (int i = 0; i < kParticleCount; ++i)
    {
        gPositions.push_back(
            Vector3f(rand.GetFloat() * 8.0f, rand.GetFloat() * 4.0f, rand.GetFloat() * 8.0f));
        gDirections.push_back(Vector3f(rand.GetFloat() - 0.5f, -1.0f, rand.GetFloat() - 0.5f));
        // Uses the same cell size as the cache's Insert and Lookup calls below. Making the keys
        // here keeps that work out of the timed loops of the two bare-map benchmarks.
        gKeys.push_back(CollisionCache::MakeKey(gPositions.back(), gDirections.back(), kCellSize));
    }
}

// The first word is the particle's index, so values differ between particles; the other three are
// constant filler.
CollisionCacheValue ValueOf(size_t i)
{
    CollisionCacheValue value = {{static_cast<uint32_t>(i), 1, 2, 3}};
    return value;
}

// Filling the cache is untimed. An iteration does one lookup from a position and a direction, so
// unlike the two benchmarks after it, it starts without a ready key.
void BM_CollisionCacheLookup(benchmark::State& state)
{
    CollisionCache cache;
    for (size_t i = 0; i < gPositions.size(); ++i)
        cache.Insert(gPositions[i], gDirections[i], ValueOf(i), kCellSize);
    size_t index = 0;
    CollisionCacheValue value;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.Lookup(gPositions[index], gDirections[index], value, kCellSize));
        // Wraps with a compare instead of a modulo, which keeps a division out of the measured
        // time.
        if (++index == gPositions.size())
            index = 0;
    }
}
BENCHMARK(BM_CollisionCacheLookup);

void BM_BareDenseHashMapKnownKeys(benchmark::State& state)
{
    // The cache's own table, probed directly with keys made beforehand.
    CollisionCache cache;
    CollisionCacheMap& map = cache.GetMap();
    // Particles with equal keys share one entry, which ends up with the value of the last of them.
    for (size_t i = 0; i < gKeys.size(); ++i)
        map[gKeys[i]] = ValueOf(i);
    size_t index = 0;
    for (auto _ : state)
    {
        auto it = map.find(gKeys[index]);
        // Every probed key was inserted above, so this measures hits only. Using the comparison's
        // result keeps the find from being optimized away.
        benchmark::DoNotOptimize(it != map.end());
        if (++index == gKeys.size())
            index = 0;
    }
}
BENCHMARK(BM_BareDenseHashMapKnownKeys);

// Same keys, values and probing order as the dense map benchmark, so the container is the only
// difference.
void BM_StdUnorderedMapKnownKeys(benchmark::State& state)
{
    std::unordered_map<uint64_t, CollisionCacheValue> map;
    for (size_t i = 0; i < gKeys.size(); ++i)
        map[gKeys[i]] = ValueOf(i);
    size_t index = 0;
    for (auto _ : state)
    {
        auto it = map.find(gKeys[index]);
        benchmark::DoNotOptimize(it != map.end());
        if (++index == gKeys.size())
            index = 0;
    }
}
BENCHMARK(BM_StdUnorderedMapKnownKeys);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // Must run before the benchmarks, which take their loop bounds from the arrays' sizes.
    BuildParticles();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // Both ratios measure the same lookup: first against the bare table, then against the standard
    // container.
    reporter.PrintRatio("Collision cache lookup", "BM_CollisionCacheLookup", "BM_BareDenseHashMapKnownKeys");
    reporter.PrintRatio("Collision cache lookup", "BM_CollisionCacheLookup", "BM_StdUnorderedMapKnownKeys");
    benchmark::Shutdown();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
