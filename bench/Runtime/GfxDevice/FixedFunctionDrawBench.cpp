// Draws whose fixed-function state hits the generated-program cache, prepared by the ES 2.0 device, against
// a raw GL loop that keeps the same generated program bound and sets its uniforms by hand: the matrices
// computed from the same transforms for every draw, the uniforms that do not change from draw to draw (the
// vectors, and the normal matrix of objects that differ only in translation) sent from the same values
// once. The state is lit
// by one directional light with specular and linear fog, so the program has a realistic uniform list. The
// draws go into a 1 x 1 viewport so rasterising does not count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"

namespace
{
struct RawUniform
{
    GLint location;
    int builtin; // vector built-in, or -1 for a matrix
    int matrix;  // 0 MVP, 1 model-view, 2 normal matrix, 3 texture 0
};

struct BenchContext
{
    GfxDeviceGLES20* device = nullptr;
    GLuint program = 0;
    GLuint vertexBuffer = 0;
    Matrix4x4f world[2];
    std::vector<RawUniform> uniforms;
};
BenchContext gBench;

const float kTriangle[18] = {-1, -1, 0, 0, 0, 1, 3, -1, 0, 0, 0, 1, -1, 3, 0, 0, 0, 1};

void SilentConsole(const char*, void*) {}

void SetUpState()
{
    GfxDeviceGLES20& device = *gBench.device;
    device.InvalidateState();
    device.SetViewport(0, 0, 1, 1);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetProjectionMatrix(Matrix4x4f::identity());
    device.SetViewMatrix(Matrix4x4f::identity());
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float diffuse[4] = {0.8f, 0.7f, 0.6f, 1.0f};
    const float specular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.SetMaterial(ambient, diffuse, specular, emission, 0.3f);
    device.SetFFLighting(true, true, kColorMatDisabled);
    GfxVertexLight light;
    light.type = 1;
    light.position[2] = -1.0f;
    light.position[3] = 0.0f;
    light.color = ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f);
    light.spotAngle = -1.0f;
    device.SetLight(0, light);
    device.DisableLights(1);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    fog.start = 1.0f;
    fog.end = 10.0f;
    device.EnableFog(fog);
    device.SetBuiltinParamIndices(1, nullptr);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, gBench.vertexBuffer);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    gGL.glEnableVertexAttribArray(2);
    SetVertexColorsPresentGLES20(false);
}

bool SetUpContext()
{
    if (!CreateContextAndSurface(kGlesApi20, 64, 64, true))
        return false;
    gBench.device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    if (gBench.device == nullptr)
        return false;
    SetGraphicsDevice(gBench.device);
    gGL.glGenBuffers(1, &gBench.vertexBuffer);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, gBench.vertexBuffer);
    gGL.glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    gBench.world[0].SetTranslate(Vector3f(0.1f, 0.0f, -2.0f));
    gBench.world[1].SetTranslate(Vector3f(0.0f, 0.1f, -3.0f));

    // One device draw makes and caches the program; the raw arm then drives the very same program.
    SetUpState();
    gBench.device->SetTexGenAndFixedFunctionState(0);
    gBench.program = static_cast<GLuint>(gBench.device->GetCurrentGLProgram());
    if (gBench.program == 0)
        return false;
    GLint count = 0;
    gGL.glGetProgramiv(gBench.program, GL_ACTIVE_UNIFORMS, &count);
    BuildBuiltinParamTables();
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {0};
        GLint size = 0;
        GLenum type = 0;
        gGL.glGetActiveUniform(gBench.program, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &size, &type, name);
        RawUniform uniform = {gGL.glGetUniformLocation(gBench.program, name), -1, -1};
        int builtin = -1;
        if (std::strcmp(name, "glstate_matrix_mvp") == 0)
            uniform.matrix = 0;
        else if (std::strcmp(name, "glstate_matrix_modelview0") == 0)
            uniform.matrix = 1;
        else if (std::strcmp(name, "_glesNormalMatrix") == 0)
            uniform.matrix = 2;
        else if (type == GL_FLOAT_VEC4 && FindBuiltinVector(name, &builtin))
            uniform.builtin = builtin;
        else if (type == GL_FLOAT && FindBuiltinVector(name, &builtin))
            uniform.builtin = builtin + 1000;
        else
            continue;
        gBench.uniforms.push_back(uniform);
    }
    return true;
}

void DeviceDraw(int object)
{
    GfxDeviceGLES20& device = *gBench.device;
    device.SetWorldMatrix(gBench.world[object]);
    device.SetTexGenAndFixedFunctionState(0);
    gGL.glDrawArrays(GL_TRIANGLES, 0, 3);
}

// The same program stays bound; its MVP and model-view are computed and sent by hand, and with vectors
// every other uniform it has. The normal matrix is among those: both objects differ in translation only.
void RawDraw(int object, bool vectors)
{
    const BuiltinShaderParamValues& values = gBench.device->GetBuiltinParamValues();
    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);
    const Matrix4x4f& projection = values.GetMatrixParam(kShaderMatProj);
    Matrix4x4f worldView;
    MultiplyMatrices4x4(&view, &gBench.world[object], &worldView);
    Matrix4x4f mvp;
    MultiplyMatrices4x4(&projection, &worldView, &mvp);
    const float* m = worldView.GetPtr();
    const float normal[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    for (const RawUniform& uniform : gBench.uniforms)
    {
        if (uniform.matrix == 0)
            gGL.glUniformMatrix4fv(uniform.location, 1, GL_FALSE, mvp.GetPtr());
        else if (uniform.matrix == 1)
            gGL.glUniformMatrix4fv(uniform.location, 1, GL_FALSE, worldView.GetPtr());
        else if (!vectors)
            continue;
        else if (uniform.matrix == 2)
            gGL.glUniformMatrix3fv(uniform.location, 1, GL_FALSE, normal);
        else if (uniform.builtin >= 1000)
            gGL.glUniform1fv(uniform.location, 1, &values.GetVectorParam(uniform.builtin - 1000).x);
        else
            gGL.glUniform4fv(uniform.location, 1, &values.GetVectorParam(uniform.builtin).x);
    }
    gGL.glDrawArrays(GL_TRIANGLES, 0, 3);
}

void BM_FixedFunctionCacheHitDraw(benchmark::State& state)
{
    SetUpState();
    DeviceDraw(0);
    for (auto _ : state)
    {
        DeviceDraw(0);
        DeviceDraw(1);
    }
    gGL.glFinish();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FixedFunctionCacheHitDraw);

void BM_RawProgramDraw(benchmark::State& state)
{
    SetUpState();
    gGL.glUseProgram(gBench.program);
    gBench.device->InvalidateState();
    RawDraw(0, true);
    for (auto _ : state)
    {
        RawDraw(0, false);
        RawDraw(1, false);
    }
    gGL.glFinish();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RawProgramDraw);

// Two draws of each arm through the call layer once the device's caches are warm: the raw arm must make
// the calls the device makes.
bool CheckSameCalls()
{
    SetUpState();
    DeviceDraw(0);
    DeviceDraw(1);
    GLCallLayer::Enable(false);
    DeviceDraw(0);
    DeviceDraw(1);
    const uint64_t device = GLCallLayer::TotalCount();
    const std::string deviceCalls = GLCallLayer::DescribeCounts();
    gGL.glUseProgram(gBench.program);
    gBench.device->InvalidateState();
    RawDraw(0, true);
    GLCallLayer::Reset();
    RawDraw(0, false);
    RawDraw(1, false);
    const uint64_t raw = GLCallLayer::TotalCount();
    const std::string rawCalls = GLCallLayer::DescribeCounts();
    GLCallLayer::Disable();
    printf("GL calls per two draws: device %llu (%s), raw %llu (%s)\n", static_cast<unsigned long long>(device),
           deviceCalls.c_str(), static_cast<unsigned long long>(raw), rawCalls.c_str());
    return device == raw;
}

void WarmUp()
{
    SetUpState();
    for (int i = 0; i < 2000; ++i)
        DeviceDraw(i & 1);
    gGL.glUseProgram(gBench.program);
    for (int i = 0; i < 2000; ++i)
        RawDraw(i & 1, i == 0);
    gGL.glFinish();
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    SetConsoleSink(&SilentConsole, nullptr);
    const bool ready = SetUpContext();
    SetConsoleSink(nullptr, nullptr);
    if (!ready)
    {
        fprintf(stderr, "no OpenGL ES 2.0 context with a generated program for the benchmark\n");
        return 1;
    }
    printf("Uniforms of the generated program set by hand: %zu\n", gBench.uniforms.size());
    const bool sameCalls = CheckSameCalls();
    WarmUp();
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool hasInterleave = false;
    for (int i = 1; i < argc; ++i)
        hasInterleave |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!hasInterleave)
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    InitializeBenchmarks(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Fixed-function draw on a program-cache hit", "BM_FixedFunctionCacheHitDraw",
                        "BM_RawProgramDraw", 1.3);
    printf("%-48s %s\n", "Same GL calls in both arms", sameCalls ? "yes" : "NO");
    benchmark::Shutdown();
    gBench.device->ReleaseAllResources();
    gGL.glDeleteBuffers(1, &gBench.vertexBuffer);
    SetGraphicsDevice(nullptr);
    delete gBench.device;
    DestroyContextAndSurface();
    GetMemoryManager().ThreadCleanup();
    return sameCalls ? 0 : 1;
}
