// A particle module's curve evaluated per particle: the two-piece polynomial form of a RangedCurve and its
// curve path (no fast form) against AnimationCurve::Evaluate of the same curve, over the same random ages.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ParticleSystem/RangedCurve.h"
#include "Runtime/Graphics/ParticleSystem/XorshiftRandom.h"
#include "bench/RatioReporter.h"

namespace
{
const int kParticles = 16384;

std::vector<float> gAges;
std::vector<float> gBlends;

// Three keys spanning [0, 1], so the curve qualifies for the two-piece form.
std::vector<Keyframe<float>> CurveKeys()
{
    std::vector<Keyframe<float>> keys = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(0.35f, 1.0f),
                                         Keyframe<float>(1.0f, 0.25f)};
    keys[0].outSlope = 4.0f;
    keys[1].inSlope = keys[1].outSlope = -0.5f;
    keys[2].inSlope = -1.0f;
    return keys;
}

RangedCurve MakeCurve(int mode, bool fast)
{
    const std::vector<Keyframe<float>> keys = CurveKeys();
    RangedCurve curve;
    curve.SetMaxCurve(keys.data(), keys.data() + 3);
    // The lower curve: the first and last keys, so it spans [0, 1] as well.
    const Keyframe<float> ends[2] = {keys[0], keys[2]};
    curve.SetMinCurve(ends, ends + 2);
    curve.SetScalar(2.0f);
    curve.SetMode(mode);
    if (fast && !curve.hasFastForm)
        std::abort();
    curve.hasFastForm = fast;
    return curve;
}

void FillInputs()
{
    XorshiftRandom random(7);
    for (int i = 0; i < kParticles; ++i)
    {
        gAges.push_back(random.GetFloat());
        gBlends.push_back(random.GetFloat());
    }
}

void RunRanged(benchmark::State& state, const RangedCurve& curve)
{
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            sum += curve.Evaluate(gAges[i], gBlends[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_RangedCurveFastForm(benchmark::State& state)
{
    RunRanged(state, MakeCurve(RangedCurve::kModeCurve, true));
}
BENCHMARK(BM_RangedCurveFastForm);

void BM_RangedCurveFastFormBlend(benchmark::State& state)
{
    RunRanged(state, MakeCurve(RangedCurve::kModeRandomBetweenCurves, true));
}
BENCHMARK(BM_RangedCurveFastFormBlend);

void BM_RangedCurveWithoutFastForm(benchmark::State& state)
{
    RunRanged(state, MakeCurve(RangedCurve::kModeCurve, false));
}
BENCHMARK(BM_RangedCurveWithoutFastForm);

// The baseline: the curve itself, scaled as the module would, through its segment cache.
void BM_AnimationCurveEvaluate(benchmark::State& state)
{
    const std::vector<Keyframe<float>> keys = CurveKeys();
    AnimationCurve<float> curve;
    curve.Assign(keys.data(), keys.data() + 3);
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            sum += 2.0f * curve.Evaluate(gAges[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_AnimationCurveEvaluate);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    FillInputs();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Fast form, one curve", "BM_RangedCurveFastForm", "BM_AnimationCurveEvaluate");
    reporter.PrintRatio("Fast form, blend of two curves", "BM_RangedCurveFastFormBlend",
                        "BM_AnimationCurveEvaluate");
    reporter.PrintRatio("Curve path without the fast form", "BM_RangedCurveWithoutFastForm",
                        "BM_AnimationCurveEvaluate");
    benchmark::Shutdown();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
