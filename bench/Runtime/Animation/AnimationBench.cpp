// Curve evaluation and clip reading against their baselines in the same run: frame-by-frame Evaluate
// over a 100-key curve against a loop over the same precomputed cubics (goal 2x); random-time Evaluate
// against std::upper_bound plus the Hermite formula over the same keys (goal 1.2x); reading a clip of 200
// float curves of 30 keys against memcpy of its bytes (goal 10x).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "bench/CopyBaseline.h"
#include "bench/RatioReporter.h"

namespace
{
// Two fixtures are built once before timing: a random curve, kept as keys, as an engine curve and
// as ready-made cubics, and a clip serialized to bytes. The curve benchmarks walk shared lists of
// times and sum the results, so both sides of a ratio answer the same queries. The clip benchmarks
// share one byte array, which one parses into a reused object and the other copies. main has to
// register and initialize the classes before the clip can be created, and has to build both
// fixtures before the benchmarks run.
const int kKeys = 100;
const int kTimes = 4096;
typedef Keyframe<float> Key;

std::vector<Key> gKeys;
AnimationCurve<> gCurve;
std::vector<float> gForward;
std::vector<float> gRandom;

// One segment between two keys, as a polynomial in the time since start: ((a * x + b) * x + c) * x
// + d.
struct Cubic
{
    float start;
    float a, b, c, d;
};
std::vector<Cubic> gCubics;

void MakeCurve()
{
    // The fixed seed gives the same keys and random times on each run, as long as the order of the
    // draws below stays the same.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < kKeys; ++i)
    {
        Key key(i * 0.1f, value(random));
        key.inSlope = key.outSlope = value(random);
        gKeys.push_back(key);
    }
    gCurve.Assign(gKeys.data(), gKeys.data() + gKeys.size());
    for (int i = 0; i + 1 < kKeys; ++i)
    {
        const Key& k0 = gKeys[i];
        const Key& k1 = gKeys[i + 1];
        const float dx = k1.time - k0.time;
        const float dy = k1.value - k0.value;
        // Slopes are per second, so they are scaled by the segment length to become Hermite
        // tangents. With dx = 1, dy = 1 and both slopes 0 the cubic gets a = -2, b = 3, c = 0, and
        // at x = 0.5 it has risen by -0.25 + 0.75 = 0.5, half of dy.
        const float m0 = k0.outSlope * dx;
        const float m1 = k1.inSlope * dx;
        const float r = 1.0f / (dx * dx);
        gCubics.push_back({k0.time, ((m0 + m1 - dy - dy) * r) / dx, (dy + dy + dy - m0 - m0 - m1) * r,
                           k0.outSlope, k0.value});
    }
    // i stays below kTimes, so the times rise from 0 to just short of the last key: about 9.9 s in
    // 4096 steps, some 41 per segment.
    const float last = gKeys.back().time;
    for (int i = 0; i < kTimes; ++i)
        gForward.push_back(last * i / kTimes);
    // The range starts at the first key's time and ends short of the last, so a random time has a
    // key on either side.
    std::uniform_real_distribution<float> anywhere(0.0f, last * 0.999f);
    for (int i = 0; i < kTimes; ++i)
        gRandom.push_back(anywhere(random));
}

void BM_EvaluateForward(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : gForward)
            sum += gCurve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateForward);

// The same times over the same cubics, the segment known by walking forward: no search, no cache test.
void BM_PrecomputedCubicsForward(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        size_t segment = 0;
        for (float t : gForward)
        {
            // Works only because gForward never decreases. The bound on segment keeps the last
            // cubic in use once there is no next start to compare with.
            while (segment + 1 < gCubics.size() && gCubics[segment + 1].start <= t)
                ++segment;
            const Cubic& c = gCubics[segment];
            const float x = t - c.start;
            sum += ((c.a * x + c.b) * x + c.c) * x + c.d;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrecomputedCubicsForward);

void BM_EvaluateRandom(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : gRandom)
            sum += gCurve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateRandom);

void BM_UpperBoundHermite(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : gRandom)
        {
            auto it = std::upper_bound(gKeys.begin(), gKeys.end(), t,
                                       [](float time, const Key& key) { return time < key.time; });
            // r is the first key later than t, so the segment runs from r - 1 to r: t = 0.25 among
            // keys 0.1 s apart gives r = 3 and keys 2 and 3. r is at least 1, since no time lies
            // before the first key at 0.
            const size_t r = static_cast<size_t>(it - gKeys.begin());
            const Key& k0 = gKeys[r - 1];
            // At or past the last key both ends become that key; dx is then 0, s is set to 0 and
            // the sum gets the key's value.
            const Key& k1 = gKeys[r < gKeys.size() ? r : r - 1];
            const float dx = k1.time - k0.time;
            const float s = dx != 0.0f ? (t - k0.time) / dx : 0.0f;
            const float s2 = s * s;
            const float s3 = s2 * s;
            sum += (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * k0.outSlope * dx +
                   (s3 - s2) * k1.inSlope * dx + (-2 * s3 + 3 * s2) * k1.value;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UpperBoundHermite);

dynamic_array<uint8_t> gClipBytes(kMemTempOverflow);
// The target that each read fills again, so creating and destroying a clip is not part of the
// measured time.
AnimationClip* gReadInto = nullptr;

// The source clip lives only until its bytes are written. The distinct child numbers give 200
// different paths, each with the same 30 keys, one every 1/30 s with values cycling from 0 to 4.
void MakeClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
    std::vector<Key> keys;
    for (int i = 0; i < 30; ++i)
        keys.push_back(Key(i / 30.0f, float(i % 5)));
    AnimationCurve<> curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    for (int i = 0; i < 200; ++i)
        clip->SetCurve("Root/Child" + std::to_string(i), 23, PPtr<MonoScript>(), "m_Intensity", &curve);
    WriteObjectToVector(*clip, gClipBytes);
    DestroySingleObject(clip);
    gReadInto = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
}

void BM_ReadClip(benchmark::State& state)
{
    for (auto _ : state)
    {
        ReadObjectFromVector(*gReadInto, gClipBytes);
        // Makes the compiler treat memory as observed, so the writes of this pass cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadClip);

// The copied size is that of the serialized clip, so the baseline grows with the format as well as
// with the number of keys.
void BM_CopyClipBytes(benchmark::State& state)
{
    CopyBaseline bytes(gClipBytes.data(), gClipBytes.size());
    for (auto _ : state)
    {
        std::memcpy(bytes.Destination(), bytes.Source(), bytes.Size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyClipBytes);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // Registration comes before InitializeAllClasses, and both before MakeClip, which creates its
    // objects by class ID.
    RegisterClass_Object();
    RegisterClass_AnimationClip();
    Object::InitializeAllClasses();
    MakeCurve();
    MakeClip();

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Forward Evaluate over 100 keys", "BM_EvaluateForward", "BM_PrecomputedCubicsForward",
                        2.0);
    reporter.PrintRatio("Random-time Evaluate over 100 keys", "BM_EvaluateRandom", "BM_UpperBoundHermite",
                        1.2);
    reporter.PrintRatio("Reading 200 float curves of 30 keys", "BM_ReadClip", "BM_CopyClipBytes", 10.0);
    benchmark::Shutdown();
    // The clip must go while its class is still set up, so before CleanupAllClasses.
    DestroySingleObject(gReadInto);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
