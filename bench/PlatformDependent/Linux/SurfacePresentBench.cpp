// Presenting a 640 x 960 headless frame against the GL calls that present makes, issued directly: the
// same clear, framebuffer bindings, discards and finish. Measured in wall time: the driver's threads
// rasterise the clear while the calling thread waits in glFinish, so the caller's CPU time leaves the work
// out. Built with HALVO_BENCH_SLOWED_ARM the present runs twice per iteration and the goal must print
// "MISSED".

#include <benchmark/benchmark.h>

#include <cstdio>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "bench/RatioReporter.h"

namespace
{
const int kWidth = 640;
const int kHeight = 960;

void ClearFrame()
{
    gGL.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BM_SurfacePresent(benchmark::State& state)
{
    for (auto _ : state)
    {
        ClearFrame();
        PlatformPresentFrame();
#ifdef HALVO_BENCH_SLOWED_ARM
        ClearFrame();
        PlatformPresentFrame();
#endif
    }
}
BENCHMARK(BM_SurfacePresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BaselineRawPresentCalls(benchmark::State& state)
{
    const GlesSurface& surface = GetMainGlesSurface();
    const GLuint system = surface.systemFramebuffer;
    const GLuint main = static_cast<GLuint>(GetMainFramebuffer());
    const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        ClearFrame();
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, system);
        gGL.glDiscardFramebufferEXT(GL_FRAMEBUFFER, 2, depthAndStencil);
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, main);
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, system);
        gGL.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
        gGL.glFinish();
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, main);
    }
}
BENCHMARK(BM_BaselineRawPresentCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (!CreateContextAndSurface(kGlesApi20, kWidth, kHeight, true))
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context\n");
        return 1;
    }
    QueryGlesExtensions();
    if (!HasDiscardFramebuffer() || gGL.glDiscardFramebufferEXT == nullptr)
    {
        std::fprintf(stderr, "the context has no framebuffer discard\n");
        return 1;
    }
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintWallRatio("present of a 640x960 headless frame (wall time)", "BM_SurfacePresent/real_time",
                            "BM_BaselineRawPresentCalls/real_time", 1.2);
    benchmark::Shutdown();
    DestroyContextAndSurface();
    return 0;
}
