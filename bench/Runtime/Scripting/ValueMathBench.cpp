// Script value arithmetic against the same steps in C++, and Screen.width against an empty internal call,
// 1,000 steps a loop:
//   - a * s + b, Normalize and Quaternion * Vector3 from a script, against core-math (goal: within 3x);
//   - Mathf.SmoothDamp from a script, against the same steps over C++ floats (goal: within 3x);
//   - Screen.width through its native, against an internal call of the same shape that does nothing
//     (goal: within 1.5x).
//
//   bench_value_math [benchmark options]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

namespace
{
// Compares script loops with native counterparts that take the same number of steps, so a ratio of
// loop times is also a ratio of step times. main registers the empty native, builds and loads the
// script assembly, and stores the four loop methods in globals before the benchmarks run. Script
// loops reach RunManagedLoop through RunLoop, while the C++ loops run directly in the benchmark
// body and hand their result to DoNotOptimize so that the work is kept.
const int kStepsPerLoop = 1000;

// Method handles are runtime metadata, not collected objects, so unlike a managed string they need
// no GC handle.
MonoMethod* gVectorSteps = nullptr;
MonoMethod* gSmoothDampSteps = nullptr;
MonoMethod* gScreenWidths = nullptr;
MonoMethod* gEmptyWidths = nullptr;

// The signature has to stay in step with the script's declaration: registration casts the function
// to a plain pointer, so the compiler cannot notice a mismatch.
int EmptyWidth()
{
    return 0;
}

void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int steps = kStepsPerLoop;
    // The step count is a value type, so its address is passed; the local outlives the whole run.
    void* args[] = {&steps};
    EngineScriptingBench::RunManagedLoop(state, method, args, kStepsPerLoop);
}

// The script's Normalize: the zero vector below its epsilon.
Vector3f NormalizeAsScripts(const Vector3f& v)
{
    const float m = Magnitude(v);
    // A length of 5e-06, for example, gives the zero vector, which also keeps a zero length from
    // being divided by. A NaN length fails the comparison and gives zero too.
    return m > 1e-05f ? v / m : Vector3f(0.0f, 0.0f, 0.0f);
}

// Each step starts from the previous step's vector, so the steps form one dependent chain, and the
// returned sum uses all three components so that none of them can be dropped.
float NativeVectorSteps(int steps)
{
    Vector3f a(0.3f, -1.2f, 2.5f);
    const Vector3f b(1.0f, 0.5f, -0.25f);
    float s = 0.999f;
    // Hides the value from the optimizer, so the multiplication is not folded with a known
    // constant.
    benchmark::DoNotOptimize(s);
    // The squares add up to about 1 (0.0076 + 0.9924), so the rotation leaves the vector's length
    // as it is.
    const Quaternionf q(0.08715574f, 0.0f, 0.0f, 0.9961947f);
    for (int i = 0; i < steps; ++i)
    {
        a = a * s + b;
        // Keeps the values bounded over any number of steps: the first one makes (1.2997, -0.6988,
        // 2.2475), about 2.69 long, and this brings it back to length 1.
        a = NormalizeAsScripts(a);
        a = RotateVectorByQuat(q, a);
    }
    return a.x + a.y + a.z;
}

// Out of line, as a script's call is: one step's work is not spread over the loop by the compiler.
__attribute__((noinline)) float NativeSmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                       float deltaTime)
{
    // Written as a negated comparison so that NaN returns here as well as zero and negative times.
    // The velocity is left untouched, and the division by deltaTime further down never sees zero.
    if (!(deltaTime > 0.0f))
        return current;
    // The lower bound keeps omega finite: it is at most about 20,000, even for a smooth time of
    // zero.
    smoothTime = smoothTime > 1e-04f ? smoothTime : 1e-04f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of e^-x. With a smooth time of 0.3 and a step of 0.016, x is about
    // 0.1067 and this gives 0.8989, where e^-x is 0.8988.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    // The bench passes an infinite maxSpeed, so the limit is infinite and the clamp changes
    // nothing, though its comparisons are still part of the step.
    const float maxChange = maxSpeed * smoothTime;
    change = change < -maxChange ? -maxChange : (change > maxChange ? maxChange : change);
    // From here target is the point implied by the clamped change; originalTo keeps the one the
    // caller asked for, which the overshoot test needs.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    // The first bench step, from 0 towards 10, has a change of -10 and a temp of about -1.067,
    // which gives a velocity of about 6.39 and an output of about 0.052.
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the output has passed the target from either side: moving up, both tests are true;
    // moving down, both are false. The output then snaps to the target, which makes the velocity
    // below zero.
    if ((originalTo - current > 0.0f) == (output > originalTo))
    {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float NativeSmoothDampSteps(int steps)
{
    float current = 0.0f;
    float velocity = 0.0f;
    float deltaTime = 0.016f;
    benchmark::DoNotOptimize(deltaTime);
    for (int i = 0; i < steps; ++i)
    {
        // The target flips every 100 steps: 10 for steps 0 to 99, -10 for 100 to 199, and so on.
        // The value thus keeps being sent off again instead of resting at one target.
        const float target = (i / 100) % 2 == 0 ? 10.0f : -10.0f;
        current = NativeSmoothDamp(current, target, velocity, 0.3f, std::numeric_limits<float>::infinity(),
                                   deltaTime);
    }
    return current + velocity;
}

void BM_ScriptVectorSteps(benchmark::State& state)
{
    RunLoop(state, gVectorSteps);
}
BENCHMARK(BM_ScriptVectorSteps)->Unit(benchmark::kMicrosecond);

void BM_NativeVectorSteps(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeVectorSteps(kStepsPerLoop));
    state.SetItemsProcessed(state.iterations() * kStepsPerLoop);
}
BENCHMARK(BM_NativeVectorSteps)->Unit(benchmark::kMicrosecond);

void BM_ScriptSmoothDampSteps(benchmark::State& state)
{
    RunLoop(state, gSmoothDampSteps);
}
BENCHMARK(BM_ScriptSmoothDampSteps)->Unit(benchmark::kMicrosecond);

void BM_NativeSmoothDampSteps(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeSmoothDampSteps(kStepsPerLoop));
    state.SetItemsProcessed(state.iterations() * kStepsPerLoop);
}
BENCHMARK(BM_NativeSmoothDampSteps)->Unit(benchmark::kMicrosecond);

void BM_ScreenWidth(benchmark::State& state)
{
    RunLoop(state, gScreenWidths);
}
BENCHMARK(BM_ScreenWidth)->Unit(benchmark::kMicrosecond);

void BM_EmptyInternalCall(benchmark::State& state)
{
    RunLoop(state, gEmptyWidths);
}
BENCHMARK(BM_EmptyInternalCall)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!InitializeMono({managed}, managed))
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    // Registered as the engine registers Screen's natives: without the switch to the runtime's safe state.
    mono_dangerous_add_raw_internal_call("HalvoBench.ValueMathLoops::EmptyWidth",
                                         reinterpret_cast<const void*>(&EmptyWidth));

    const std::string project = EngineScriptingBench::MakeScriptsProject("value-math-bench", managed,
                                                                         HALVO_BENCH_SCRIPTS, "ValueMathBenchScripts.dll");
    MonoClass* loops = EngineScriptingBench::LoadScriptsClass(project, "ValueMathBenchScripts.dll", "ValueMathLoops");
    if (loops == nullptr)
        return 1;
    gVectorSteps = mono_class_get_method_from_name(loops, "VectorSteps", 1);
    gSmoothDampSteps = mono_class_get_method_from_name(loops, "SmoothDampSteps", 1);
    gScreenWidths = mono_class_get_method_from_name(loops, "ScreenWidths", 1);
    gEmptyWidths = mono_class_get_method_from_name(loops, "EmptyWidths", 1);
    // Checked once here, since the benchmark bodies pass these methods on without a test of their
    // own.
    if (gVectorSteps == nullptr || gSmoothDampSteps == nullptr || gScreenWidths == nullptr || gEmptyWidths == nullptr)
    {
        std::fprintf(stderr, "a bench loop is missing\n");
        return 1;
    }
    // The sample device's screen, so the native reads a real manager.
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(768, 1024);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are matched as text with those BENCHMARK registers, which are the function names,
    // so renaming a benchmark means changing it here too.
    reporter.PrintRatio("script vector steps", "BM_ScriptVectorSteps", "BM_NativeVectorSteps", 3.0);
    reporter.PrintRatio("script SmoothDamp steps", "BM_ScriptSmoothDampSteps", "BM_NativeSmoothDampSteps", 3.0);
    reporter.PrintRatio("Screen.width", "BM_ScreenWidth", "BM_EmptyInternalCall", 1.5);
    benchmark::Shutdown();
    // Released only after the benchmarks, because the Screen.width loop reads the manager through
    // its native.
    ReleaseScreenManager();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
