// Draw submission through the OpenGL ES 1.1 device against the same GL calls made directly, and the GL calls
// that N draws with identical state and combiners send, counted. The draws go into a 1 x 1 viewport so
// rasterising does not count. The device arm sets two materials' state objects, world matrix and texture
// combiners in turn and draws a GLESVBO; the raw arm makes, through the same table, exactly the calls the
// device sends for that alternation once its caches are warm (checked by counting both before timing).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"

namespace
{
struct BenchContext
{
    GfxDeviceGLES* device = nullptr;
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};
    const DeviceRasterState* raster[2] = {};
    Matrix4x4f world[2];
    Glazework::TextureStage stages[2];
    TextureCombinersHandle combiners[2];
    Glazework::PropertySheet* sheet = nullptr;
    TextureID texture = 0;
    VBO* vbo = nullptr;
    ChannelAssignments channels;
};
BenchContext gBench;
uint64_t gMostCallsPerDraw = 0;
double gMostRedundantPerDraw = 0.0;
bool gCountedRunsDone = false;

float kTriangle[9] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
uint16_t kTriangleIndices[3] = {0, 1, 2};

// Combiner codes: texture x previous (material 0) and texture + previous (material 1), alpha modulated.
const uint32_t kModulateRGB = (1u << 24) | (1u << 16) | (1u << 8);
const uint32_t kAddRGB = (1u << 24) | (1u << 16) | (2u << 8);
const uint32_t kModulateAlpha = (1u << 24) | (1u << 18) | (1u << 16) | (1u << 8) | (1u << 2);

void SilentConsole(const char*, void*) {}

bool SetUpContext()
{
    if (!CreateContextAndSurface(kGlesApi11, 64, 64, true))
        return false;
    gBench.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES());
    if (gBench.device == nullptr)
        return false;
    SetGraphicsDevice(gBench.device);
    GfxDeviceGLES& device = *gBench.device;
    GfxBlendState alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    gBench.blend[0] = device.CreateBlendState(alpha);
    gBench.blend[1] = device.CreateBlendState(GfxBlendState());
    gBench.depth[0] = device.CreateDepthState(GfxDepthState());
    GfxDepthState always;
    always.depthFunc = kFuncAlways;
    always.depthWrite = 0;
    gBench.depth[1] = device.CreateDepthState(always);
    gBench.raster[0] = device.CreateRasterState(GfxRasterState());
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    gBench.raster[1] = device.CreateRasterState(noCull);
    gBench.world[0].SetTranslate(Vector3f(0.1f, 0.0f, 0.0f));
    gBench.world[1].SetTranslate(Vector3f(0.0f, 0.1f, 0.0f));

    gBench.texture = device.CreateTextureID();
    const uint8_t pixel[4] = {200, 100, 50, 255};
    device.UploadTexture2D(gBench.texture, kTexDim2D, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device.SetTextureParams(gBench.texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    gBench.sheet = new Glazework::PropertySheet();
    const ShaderPropertyID property = Glazework::PropertyNameToID("_MainTex");
    gBench.sheet->GetOrCreateTexEnvProperty(property).texEnv.SetTexture(gBench.texture, kTexDim2D, nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        gBench.stages[i].texture = property;
        gBench.stages[i].colorCombiner = i == 0 ? kModulateRGB : kAddRGB;
        gBench.stages[i].alphaCombiner = kModulateAlpha;
        gBench.combiners[i] = device.CreateTextureCombiners(1, &gBench.stages[i], gBench.sheet);
        if (!gBench.combiners[i].IsValid())
            return false;
    }

    VertexBufferData vertices = {};
    vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertices.streams[0].stride = 12;
    vertices.data = reinterpret_cast<uint8_t*>(kTriangle);
    vertices.dataSize = sizeof(kTriangle);
    vertices.vertexCount = 3;
    IndexBufferData indices = {kTriangleIndices, 3, 1u << kPrimitiveTriangles};
    gBench.vbo = device.CreateVBO();
    gBench.vbo->UpdateVertexData(vertices);
    gBench.vbo->UpdateIndexData(indices);
    gBench.channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    return true;
}

void TearDown()
{
    GfxDeviceGLES& device = *gBench.device;
    device.DeleteVBO(gBench.vbo);
    for (TextureCombinersHandle& combiners : gBench.combiners)
        device.DeleteTextureCombiners(combiners);
    device.DeleteTexture(gBench.texture);
    gBench.sheet->Release();
    SetGraphicsDevice(nullptr);
    delete gBench.device;
    DestroyContextAndSurface();
}

void PrepareDraws()
{
    GfxDeviceGLES& device = *gBench.device;
    device.InvalidateState();
    device.SetViewport(0, 0, 1, 1);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
}

void DeviceDraw(int material)
{
    GfxDeviceGLES& device = *gBench.device;
    device.SetBlendState(gBench.blend[material], 0.0f);
    device.SetDepthState(gBench.depth[material]);
    device.SetRasterState(gBench.raster[material]);
    device.SetWorldMatrix(gBench.world[material]);
    device.SetTextureCombiners(gBench.combiners[material], gBench.sheet);
    gBench.vbo->DrawVBO(gBench.channels, 0, 3, kPrimitiveTriangles, 0, 3);
}

// The calls the device sends for the same alternation once its caches are warm, made directly: state
// toggles, the world matrix, the RGB combine operation (the only combiner field the two codes differ in
// is sent with the whole RGB setup), the buffer's binds and pointer, the draw.
void RawDraw(int material, GLuint vertexBuffer)
{
    if (material == 0)
    {
        gGLES.glEnable(GL_BLEND);
        gGLES.glDepthFunc(GL_LEQUAL);
        gGLES.glDepthMask(GL_TRUE);
        gGLES.glCullFace(GL_BACK);
        gGLES.glEnable(GL_CULL_FACE);
    }
    else
    {
        gGLES.glDisable(GL_BLEND);
        gGLES.glDepthFunc(GL_ALWAYS);
        gGLES.glDepthMask(GL_FALSE);
        gGLES.glDisable(GL_CULL_FACE);
    }
    gGLES.glLoadMatrixf(gBench.world[material].GetPtr());
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, material == 0 ? GL_MODULATE : GL_ADD);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    gGLES.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gGLES.glVertexPointer(3, GL_FLOAT, 12, nullptr);
    gGLES.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, kTriangleIndices);
}

// The buffer the device arm's VBO uploaded; the raw arm draws from it too.
GLuint VertexBufferName()
{
    GLint bound = 0;
    gGLES.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

GLuint gVertexBuffer = 0;

void BM_DeviceDrawSubmission(benchmark::State& state)
{
    PrepareDraws();
    DeviceDraw(0);
    DeviceDraw(1);
    for (auto _ : state)
    {
        DeviceDraw(0);
        DeviceDraw(1);
    }
    gGLES.glFinish();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DeviceDrawSubmission);

void BM_RawDrawSubmission(benchmark::State& state)
{
    PrepareDraws();
    DeviceDraw(0);
    DeviceDraw(1);
    for (auto _ : state)
    {
        RawDraw(0, gVertexBuffer);
        RawDraw(1, gVertexBuffer);
    }
    gGLES.glFinish();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RawDrawSubmission);

// N draws with one state and one combiner program: after the first, each draw should send only its
// matrix, the buffer's binds and pointer and the draw itself.
void BM_IdenticalStateDrawsCounted(benchmark::State& state)
{
    const int draws = static_cast<int>(state.range(0));
    PrepareDraws();
    GLCallLayer::Enable(false);
    uint64_t redundant = 0;
    uint64_t perDraw = 0;
    for (auto _ : state)
    {
        gBench.device->InvalidateState();
        gBench.device->SetViewport(0, 0, 1, 1);
        DeviceDraw(0);
        GLCallLayer::Reset();
        for (int i = 1; i < draws; ++i)
            DeviceDraw(0);
        const uint64_t total = GLCallLayer::TotalCount();
        // The matrix, the buffer's two binds and its pointer, the draw.
        const uint64_t needed = static_cast<uint64_t>(draws - 1) * 5;
        redundant += total > needed ? total - needed : 0;
        perDraw = draws > 1 ? total / static_cast<uint64_t>(draws - 1) : 0;
    }
    GLCallLayer::Disable();
    gGLES.glFinish();
    const double redundantPerDraw =
        static_cast<double>(redundant) / static_cast<double>(state.iterations() * (draws > 1 ? draws - 1 : 1));
    state.counters["gl_calls_per_draw"] = static_cast<double>(perDraw);
    state.counters["redundant_per_draw"] = redundantPerDraw;
    gMostCallsPerDraw = perDraw > gMostCallsPerDraw ? perDraw : gMostCallsPerDraw;
    gMostRedundantPerDraw = redundantPerDraw > gMostRedundantPerDraw ? redundantPerDraw : gMostRedundantPerDraw;
    gCountedRunsDone = true;
    if (redundant != 0)
        state.SkipWithError("redundant GL calls with identical state");
}
BENCHMARK(BM_IdenticalStateDrawsCounted)->Arg(10)->Arg(1000);

void WarmUp()
{
    PrepareDraws();
    for (int i = 0; i < 2000; ++i)
    {
        DeviceDraw(i & 1);
        RawDraw(i & 1, gVertexBuffer);
    }
    gGLES.glFinish();
}

// One round of each arm through the call layer: the raw arm must make exactly the calls the device makes.
bool CheckSameCalls()
{
    PrepareDraws();
    DeviceDraw(0);
    DeviceDraw(1);
    gVertexBuffer = VertexBufferName();
    GLCallLayer::Enable(false);
    DeviceDraw(0);
    DeviceDraw(1);
    const uint64_t device = GLCallLayer::TotalCount();
    const std::string deviceCounts = GLCallLayer::DescribeCounts();
    GLCallLayer::Reset();
    RawDraw(0, gVertexBuffer);
    RawDraw(1, gVertexBuffer);
    const uint64_t raw = GLCallLayer::TotalCount();
    const std::string rawCounts = GLCallLayer::DescribeCounts();
    GLCallLayer::Disable();
    printf("GL calls per two draws: device %llu, raw %llu\n", static_cast<unsigned long long>(device),
           static_cast<unsigned long long>(raw));
    if (deviceCounts != rawCounts)
        printf("  device: %s\n  raw:    %s\n", deviceCounts.c_str(), rawCounts.c_str());
    return deviceCounts == rawCounts;
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // The driver's work stays on the measured thread, so CPU time sees all of it in both arms.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    SetConsoleSink(&SilentConsole, nullptr);
    const bool ready = SetUpContext();
    SetConsoleSink(nullptr, nullptr);
    if (!ready)
    {
        fprintf(stderr, "no OpenGL ES 1.1 context for the benchmark\n");
        return 1;
    }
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
    reporter.PrintRatio("Draw submission through the ES 1.1 device", "BM_DeviceDrawSubmission",
                        "BM_RawDrawSubmission", 1.3);
    printf("%-48s %s\n", "Same GL calls in both arms", sameCalls ? "yes" : "NO");
    if (gCountedRunsDone)
        printf("%-48s %6.2f redundant, %llu in all: matrix, buffer binds, pointer, draw (goal: 0 redundant) %s\n",
               "GL calls per draw, identical state and combiners", gMostRedundantPerDraw,
               static_cast<unsigned long long>(gMostCallsPerDraw), gMostRedundantPerDraw == 0.0 ? "met" : "MISSED");
    benchmark::Shutdown();
    TearDown();
    GetMemoryManager().ThreadCleanup();
    return sameCalls ? 0 : 1;
}
