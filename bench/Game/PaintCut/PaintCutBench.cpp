// The texture painter from scripts on 512 x 512 textures, with an OpenGL ES 2.0 device so Apply uploads:
//   - its start pass (a GetPixel of the mask and a SetPixel of the paint texture per texel, then Apply)
//     against the mask read and the paint texture written with one GetPixels and one SetPixels call and
//     applied (the ratio is printed; goal: the pass within 4 frame budgets of 16.7 ms);
//   - a painted frame (a 24 x 24 brush block read, its unpainted texels written back and the texture
//     applied) against memcpy of the texture's 1 MB of pixels (the ratio is printed; goal: the frame within
//     a quarter of the 16.7 ms budget).
//
//   bench_paint_cut [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
const double kFrameBudgetMs = 1000.0 / 60.0;
const size_t kTextureBytes = 512 * 512 * 4;

MonoClass* gLoops = nullptr;

MonoMethod* Loop(const char* name, int parameters)
{
    return mono_class_get_method_from_name(gLoops, name, parameters);
}

// The thread is GC-safe between the bench's calls; managed code runs, and makes objects, only unsafe.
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

void RunRounds(benchmark::State& state, const char* name)
{
    int rounds = 1;
    void* args[] = {&rounds};
    ScriptingGCUnsafeScope managed;
    EngineScriptingBench::RunManagedLoop(state, Loop(name, 1), args, 1);
}

void BM_PainterStartPass(benchmark::State& state)
{
    RunRounds(state, "StartPass");
}
BENCHMARK(BM_PainterStartPass)->Unit(benchmark::kMillisecond);

void BM_WholeTextureGetSetPixels(benchmark::State& state)
{
    RunRounds(state, "WholeTexture");
}
BENCHMARK(BM_WholeTextureGetSetPixels)->Unit(benchmark::kMillisecond);

void BM_PaintedFrame(benchmark::State& state)
{
    RunRounds(state, "PaintFrame");
}
BENCHMARK(BM_PaintedFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyTexture(benchmark::State& state)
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
BENCHMARK(BM_MemcpyTexture)->Unit(benchmark::kMillisecond);

// A measured time in milliseconds against a share of the frame budget.
void PrintBudget(const char* label, double ms, double frames)
{
    if (!(ms > 0))
    {
        std::printf("%-48s ERROR: nothing was measured\n", label);
        return;
    }
    std::printf("%-48s %8.3f ms, %.2f frame budgets (goal: at most %.2f) %s\n", label, ms, ms / kFrameBudgetMs,
                frames, ms <= frames * kFrameBudgetMs ? "met" : "MISSED");
}

void SilentConsole(const char*, void*) {}
// The paint texture's uploads need a device: llvmpipe's OpenGL ES 2.0.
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
    if (!FirstPassBench::Start(&argc, argv, "paint-cut-bench", "PaintCutBenchScripts.dll", "PaintCutLoops",
                               options))
        return 1;
    gLoops = FirstPassBench::gLoops;
    // The area is a disc of radius 240 (about 181,000 texels); each block paints the brush's disc of about
    // 450 texels, and a sweep over every block twice leaves the colours as they started.
    const int area = IntCall("Prepare", nullptr);
    const int blocks = IntCall("Blocks", nullptr);
    int sweep = blocks * 2;
    const int painted = IntCall("PaintFrame", &sweep);
    if (area < 170000 || area > 190000 || blocks < 200 || painted < sweep * 400)
    {
        std::fprintf(stderr, "the painter marked %d texels and painted %d over %d blocks\n", area, painted, sweep);
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("Start pass per texel vs whole-texture calls", "BM_PainterStartPass",
                        "BM_WholeTextureGetSetPixels");
    PrintBudget("Painter start pass 512 x 512", reporter.Time("BM_PainterStartPass"), 4.0);
    reporter.PrintRatio("Painted frame against memcpy of the texture", "BM_PaintedFrame", "BM_MemcpyTexture");
    PrintBudget("Painted frame, 24 x 24 block", reporter.Time("BM_PaintedFrame"), 0.25);
    benchmark::Shutdown();
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
