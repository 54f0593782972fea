// The tilt painter's paint call from scripts on a 256 x 256 texture, with an OpenGL ES 2.0 device so
// Apply uploads: a 32 x 32 block read from the paint and brush textures, its unpainted texels written back
// and the texture applied, against memcpy of the texture's 256 KB of pixels. Both ratios are printed: the
// call against the copy, and the call against the 16.7 ms frame budget (goal: within 0.1 of it).
//
//   bench_steps_paint [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const double kFrameBudgetMs = 1000.0 / 60.0;
const size_t kTextureBytes = 256 * 256 * 4;

MonoClass* gLoops = nullptr;

MonoMethod* Loop(const char* name, int parameters)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

int IntCall(const char* name, int* argument)
{
    ScriptingGCUnsafeScope managed;
    void* args[] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result =
        mono_runtime_invoke(Loop(name, argument != nullptr ? 1 : 0), nullptr, argument != nullptr ? args : nullptr,
                            &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

void BM_TiltPaintCall(benchmark::State& state)
{
    int rounds = 1;
    void* args[] = {&rounds};
    ScriptingGCUnsafeScope managed;
    EngineScriptingBench::RunManagedLoop(state, Loop("Paint", 1), args, 1);
}
BENCHMARK(BM_TiltPaintCall)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPaintTexture(benchmark::State& state)
{
    std::vector<unsigned char> from(kTextureBytes, 0x7f);
    std::vector<unsigned char> to(kTextureBytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), kTextureBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextureBytes));
}
BENCHMARK(BM_MemcpyPaintTexture)->Unit(benchmark::kMicrosecond);

void SilentConsole(const char*, void*) {}
bool StartGraphics()
{
    SetConsoleSink(&SilentConsole, nullptr);
    GfxDevice* device = nullptr;
    const bool ready =
        CreateContextAndSurface(kGlesApi20, 64, 64, true) && (device = CreateGfxDeviceGLES20()) != nullptr;
    SetConsoleSink(nullptr, nullptr);
    if (!ready)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context for the benchmark\n");
        return false;
    }
    SetGraphicsDevice(device);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    FirstPassBench::StartOptions options;
    options.gameScripts = true;
    options.benchScriptAssets = false;
    options.beforeLoad = &StartGraphics;
    if (!FirstPassBench::Start(&argc, argv, "steps-paint-bench", "StepsPaintBenchScripts.dll", "StepsPaintLoops", options))
        return 1;
    gLoops = FirstPassBench::gLoops;
    // Every block paints its whole 32 x 32 square: a sweep over all blocks paints the texture once.
    const int blocks = IntCall("Prepare", nullptr);
    int sweep = blocks;
    const int painted = IntCall("Paint", &sweep);
    if (blocks != 64 || painted != 256 * 256)
    {
        std::fprintf(stderr, "the painter painted %d texels over %d blocks\n", painted, blocks);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("Tilt paint call against memcpy of the texture", "BM_TiltPaintCall", "BM_MemcpyPaintTexture");
    const double micros = reporter.Time("BM_TiltPaintCall");
    if (micros > 0)
    {
        const double share = micros / 1000.0 / kFrameBudgetMs;
        std::printf("%-48s %8.3f ms, %.3fx of the 16.7 ms budget (goal: at most 0.10) %s\n", "Tilt paint call, 32 x 32 block",
                    micros / 1000.0, share, share <= 0.1 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
