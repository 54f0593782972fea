// Draw submission through the ES 2.0 device against the same GL calls made directly, and the GL calls
// that N draws with identical state send, counted. The draws go into a 1 x 1 viewport so rasterising does
// not count. The device arm draws a GLES2VBO; the raw arm draws the same triangle from a vertex array
// object of its own with the calls the VBO makes.
//
// Each pair runs with alternating state (two materials, two matrices) and with identical state (one
// material, one matrix, which the program keeps once it has it), on the real driver and
// on a no-op GL table (every entry point returns at once), where the driver's own cost cannot hide the
// device's: the no-op ratios are the device's overhead over the bare calls. Built with
// HALVO_BENCH_SLOWED_ARM the device arms make each round of draws twice and the goals must print "MISSED".
//
// The device's draw also does work of its own that no GL call stands for: it times each draw for the frame
// statistics (a span of the same draw clock) and makes the MVP product from the projection, view and world matrices. The
// "bookkept" raw arms add exactly that to the raw calls, so the ratio against them, printed for
// reference, is what the device costs beyond that work.
//
// The redundant calls of a program with many uniforms: a "!!GLES" program of twelve value uniforms and two
// textures applied twice with the same sheet; the second apply changes nothing, so every GL call it makes
// is redundant (the state it really needs is already set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"

namespace
{
struct BenchContext
{
    GfxDeviceGLES20* device = nullptr;
    GLuint program = 0;
    GLint mvpLocation = -1;
    BuiltinShaderParamIndices indices;
    // Two materials' worth of state, alternated so every draw changes state.
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};
    const DeviceRasterState* raster[2] = {};
    Matrix4x4f world[2];
    // The device arm's buffer and the raw arm's objects holding the same triangle.
    VBO* vbo = nullptr;
    ChannelAssignments channels;
    GLuint rawVertexArray = 0;
    GLuint rawVertexBuffer = 0;
    GLuint rawIndexBuffer = 0;
};
BenchContext gBench;
// What the counted runs saw, for the summary: the largest figures of any run.
uint64_t gMostCallsPerDraw = 0;
double gMostRedundantPerDraw = 0.0;
bool gCountedRunsDone = false;

float kTriangle[9] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
uint16_t kTriangleIndices[3] = {0, 1, 2};

void MakeBuffers()
{
    VertexBufferData vertices = {};
    vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertices.streams[0].stride = 12;
    vertices.data = reinterpret_cast<uint8_t*>(kTriangle);
    vertices.dataSize = sizeof(kTriangle);
    vertices.vertexCount = 3;
    IndexBufferData indices = {kTriangleIndices, 3, 1u << kPrimitiveTriangles};
    gBench.vbo = gBench.device->CreateVBO();
    gBench.vbo->UpdateVertexData(vertices);
    gBench.vbo->UpdateIndexData(indices);
    gBench.channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    gGL.glGenBuffers(1, &gBench.rawVertexBuffer);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, gBench.rawVertexBuffer);
    gGL.glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    gGL.glGenBuffers(1, &gBench.rawIndexBuffer);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gBench.rawIndexBuffer);
    gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kTriangleIndices), kTriangleIndices, GL_STATIC_DRAW);
    gGL.glGenVertexArraysOES(1, &gBench.rawVertexArray);
    gGL.glBindVertexArrayOES(gBench.rawVertexArray);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, gBench.rawVertexBuffer);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gGL.glEnableVertexAttribArray(0);
    gGL.glBindVertexArrayOES(0);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DeleteBuffers()
{
    gBench.device->DeleteVBO(gBench.vbo);
    gGL.glDeleteVertexArraysOES(1, &gBench.rawVertexArray);
    gGL.glDeleteBuffers(1, &gBench.rawVertexBuffer);
    gGL.glDeleteBuffers(1, &gBench.rawIndexBuffer);
}

void SilentConsole(const char*, void*) {}

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = gGL.glCreateShader(type);
    gGL.glShaderSource(shader, 1, &source, nullptr);
    gGL.glCompileShader(shader);
    return shader;
}

bool SetUpContext()
{
    if (!CreateContextAndSurface(kGlesApi20, 64, 64, true))
        return false;
    gBench.device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    if (gBench.device == nullptr)
        return false;
    const GLuint vertex =
        Compile(GL_VERTEX_SHADER, "attribute vec3 a_position;\n"
                                  "uniform mat4 u_mvp;\n"
                                  "void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }\n");
    const GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                                    "void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 0.5); }\n");
    gBench.program = gGL.glCreateProgram();
    gGL.glAttachShader(gBench.program, vertex);
    gGL.glAttachShader(gBench.program, fragment);
    gGL.glBindAttribLocation(gBench.program, 0, "a_position");
    gGL.glLinkProgram(gBench.program);
    gBench.mvpLocation = gGL.glGetUniformLocation(gBench.program, "u_mvp");
    gBench.indices.mat[kShaderInstanceMatMVP].gpuIndex = gBench.mvpLocation;

    GfxDeviceGLES20& device = *gBench.device;
    GfxBlendState alpha;
    alpha.srcBlend = kBlendSrcAlpha;
    alpha.dstBlend = kBlendOneMinusSrcAlpha;
    gBench.blend[0] = device.CreateBlendState(alpha);
    gBench.blend[1] = device.CreateBlendState(GfxBlendState());
    GfxDepthState lequal;
    gBench.depth[0] = device.CreateDepthState(lequal);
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
    SetGraphicsDevice(gBench.device);
    MakeBuffers();
    return gGraphicsCaps.hasVertexArrayObject;
}

// What both arms share: the program and a 1 x 1 viewport.
void PrepareDraws()
{
    GfxDeviceGLES20& device = *gBench.device;
    device.InvalidateState();
    device.SetViewport(0, 0, 1, 1);
    device.SetBuiltinParamIndices(1, &gBench.indices);
    // Through the device, as the engine's own programs are made current: it then knows which program
    // holds the matrix it sent.
    UseProgramGLES20(gBench.program);
}

void FinishDraws()
{
    gBench.device->SetBuiltinParamIndices(1, &gBench.device->GetDefaultBuiltinParamIndices());
    gGL.glFinish();
}

void DeviceDraw(int material)
{
    GfxDeviceGLES20& device = *gBench.device;
    device.SetBlendState(gBench.blend[material], 0.0f);
    device.SetDepthState(gBench.depth[material]);
    device.SetRasterState(gBench.raster[material]);
    device.SetWorldMatrix(gBench.world[material]);
    gBench.vbo->DrawVBO(gBench.channels, 0, 3, kPrimitiveTriangles, 0, 3);
}

// The calls the device sends for the same alternation once its caches are warm, made directly.
void RawDraw(int material)
{
    if (material == 0)
    {
        gGL.glEnable(GL_BLEND);
        gGL.glDepthFunc(GL_LEQUAL);
        gGL.glEnable(GL_DEPTH_TEST);
        gGL.glDepthMask(GL_TRUE);
        gGL.glCullFace(GL_BACK);
        gGL.glEnable(GL_CULL_FACE);
    }
    else
    {
        gGL.glDisable(GL_BLEND);
        gGL.glDepthFunc(GL_ALWAYS);
        gGL.glEnable(GL_DEPTH_TEST);
        gGL.glDepthMask(GL_FALSE);
        gGL.glDisable(GL_CULL_FACE);
    }
    gGL.glBindVertexArrayOES(gBench.rawVertexArray);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gBench.rawIndexBuffer);
    gGL.glUniformMatrix4fv(gBench.mvpLocation, 1, GL_FALSE, gBench.world[material].GetPtr());
    gGL.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gGL.glBindVertexArrayOES(0);
}

// What the device's draw does besides its GL calls: the MVP product and the timed draw for the
// statistics.
uint64_t gBookkeptTicks = 0;
void BookkeptMatrix(int material, Matrix4x4f& mvp)
{
    const BuiltinShaderParamValues& values = gBench.device->GetBuiltinParamValues();
    Matrix4x4f worldView;
    MultiplyMatrices4x4(&values.GetMatrixParam(kShaderMatView), &gBench.world[material], &worldView);
    MultiplyMatrices4x4(&values.GetMatrixParam(kShaderMatProj), &worldView, &mvp);
}

void BookkeptRawDraw(int material)
{
    if (material == 0)
    {
        gGL.glEnable(GL_BLEND);
        gGL.glDepthFunc(GL_LEQUAL);
        gGL.glEnable(GL_DEPTH_TEST);
        gGL.glDepthMask(GL_TRUE);
        gGL.glCullFace(GL_BACK);
        gGL.glEnable(GL_CULL_FACE);
    }
    else
    {
        gGL.glDisable(GL_BLEND);
        gGL.glDepthFunc(GL_ALWAYS);
        gGL.glEnable(GL_DEPTH_TEST);
        gGL.glDepthMask(GL_FALSE);
        gGL.glDisable(GL_CULL_FACE);
    }
    Matrix4x4f mvp;
    BookkeptMatrix(material, mvp);
    gGL.glBindVertexArrayOES(gBench.rawVertexArray);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gBench.rawIndexBuffer);
    gGL.glUniformMatrix4fv(gBench.mvpLocation, 1, GL_FALSE, mvp.GetPtr());
    const MachSpanTimer timer;
    gGL.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gBookkeptTicks += timer.Elapsed();
    gGL.glBindVertexArrayOES(0);
}

// An unchanged matrix keeps its product and its uniform: only the timed draw is left.
void BookkeptRawIdenticalDraw()
{
    gGL.glBindVertexArrayOES(gBench.rawVertexArray);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gBench.rawIndexBuffer);
    const MachSpanTimer timer;
    gGL.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gBookkeptTicks += timer.Elapsed();
    gGL.glBindVertexArrayOES(0);
}

// The raw calls of a draw that changes nothing: the program keeps the matrix it was given.
void RawIdenticalDraw()
{
    gGL.glBindVertexArrayOES(gBench.rawVertexArray);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gBench.rawIndexBuffer);
    gGL.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gGL.glBindVertexArrayOES(0);
}

// The slowed build repeats a device arm's whole round, state changes included.
#ifdef HALVO_BENCH_SLOWED_ARM
const int kDeviceRounds = 2;
#else
const int kDeviceRounds = 1;
#endif

inline void DeviceRound(int first, int second)
{
    for (int round = 0; round < kDeviceRounds; ++round)
    {
        DeviceDraw(first);
        DeviceDraw(second);
    }
}

// Every entry point of the table returns at once (zero for a value).
template <typename F> struct NoOpEntry;
template <typename R, typename... Args> struct NoOpEntry<R(GL_APIENTRY*)(Args...)>
{
    static R GL_APIENTRY Call(Args...)
    {
        if constexpr (!std::is_void<R>::value)
            return R();
    }
};

GLES2Functions MakeNoOpTable()
{
    GLES2Functions table = gGL;
#define HALVO_NOOP_ENTRY(ret, name, params) table.name = &NoOpEntry<decltype(table.name)>::Call;
    HALVO_GLES2_CORE_ENTRIES(HALVO_NOOP_ENTRY)
    HALVO_GLES2_EXT_ENTRIES(HALVO_NOOP_ENTRY)
#undef HALVO_NOOP_ENTRY
    return table;
}

// Swaps the no-op table in for the timed loop only; the set-up and the finish talk to the driver.
class NoOpGLScope
{
public:
    NoOpGLScope() : m_Real(gGL) { gGL = MakeNoOpTable(); }
    ~NoOpGLScope() { gGL = m_Real; }

private:
    GLES2Functions m_Real;
};

enum DrawArm
{
    kDeviceAlternating,
    kRawAlternating,
    kDeviceIdentical,
    kRawIdentical,
    kBookkeptAlternating,
    kBookkeptIdentical,
};

void RunDraws(benchmark::State& state, DrawArm arm, bool noOpGL)
{
    PrepareDraws();
    if (arm == kRawAlternating || arm == kBookkeptAlternating)
        gGL.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    // The device's caches hold the first material's state from here on.
    DeviceDraw(1);
    DeviceDraw(0);
    {
        std::unique_ptr<NoOpGLScope> scope(noOpGL ? new NoOpGLScope() : nullptr);
        for (auto _ : state)
        {
            switch (arm)
            {
            case kDeviceAlternating:
                DeviceRound(0, 1);
                break;
            case kRawAlternating:
                RawDraw(0);
                RawDraw(1);
                break;
            case kDeviceIdentical:
                DeviceRound(0, 0);
                break;
            case kRawIdentical:
                RawIdenticalDraw();
                RawIdenticalDraw();
                break;
            case kBookkeptAlternating:
                BookkeptRawDraw(0);
                BookkeptRawDraw(1);
                break;
            case kBookkeptIdentical:
                BookkeptRawIdenticalDraw();
                BookkeptRawIdenticalDraw();
                break;
            }
        }
    }
    FinishDraws();
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_DeviceIdenticalDraws(benchmark::State& state)
{
    RunDraws(state, kDeviceIdentical, false);
}
BENCHMARK(BM_DeviceIdenticalDraws);

void BM_RawIdenticalDraws(benchmark::State& state)
{
    RunDraws(state, kRawIdentical, false);
}
BENCHMARK(BM_RawIdenticalDraws);

void BM_DeviceDrawSubmissionNoOpGL(benchmark::State& state)
{
    RunDraws(state, kDeviceAlternating, true);
}
BENCHMARK(BM_DeviceDrawSubmissionNoOpGL);

void BM_RawDrawSubmissionNoOpGL(benchmark::State& state)
{
    RunDraws(state, kRawAlternating, true);
}
BENCHMARK(BM_RawDrawSubmissionNoOpGL);

void BM_DeviceIdenticalDrawsNoOpGL(benchmark::State& state)
{
    RunDraws(state, kDeviceIdentical, true);
}
BENCHMARK(BM_DeviceIdenticalDrawsNoOpGL);

void BM_RawIdenticalDrawsNoOpGL(benchmark::State& state)
{
    RunDraws(state, kRawIdentical, true);
}
BENCHMARK(BM_RawIdenticalDrawsNoOpGL);

void BM_BookkeptDrawSubmissionNoOpGL(benchmark::State& state)
{
    RunDraws(state, kBookkeptAlternating, true);
}
BENCHMARK(BM_BookkeptDrawSubmissionNoOpGL);

void BM_BookkeptIdenticalDrawsNoOpGL(benchmark::State& state)
{
    RunDraws(state, kBookkeptIdentical, true);
}
BENCHMARK(BM_BookkeptIdenticalDrawsNoOpGL);

void BM_DeviceDrawSubmission(benchmark::State& state)
{
    PrepareDraws();
    DeviceDraw(0);
    DeviceDraw(1);
    for (auto _ : state)
        DeviceRound(0, 1);
    FinishDraws();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DeviceDrawSubmission);

void BM_RawDrawSubmission(benchmark::State& state)
{
    PrepareDraws();
    gGL.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    for (auto _ : state)
    {
        RawDraw(0);
        RawDraw(1);
    }
    FinishDraws();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RawDrawSubmission);

// N draws with one state and one matrix: after the first, each draw should send only its buffer binds and
// the draw itself.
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
        UseProgramGLES20(gBench.program);
        DeviceDraw(0);
        GLCallLayer::Reset();
        for (int i = 1; i < draws; ++i)
            DeviceDraw(0);
        const uint64_t total = GLCallLayer::TotalCount();
        // The buffer's own binds (array object in and out, index buffer) and the draw.
        const uint64_t needed = static_cast<uint64_t>(draws - 1) * 4;
        redundant += total > needed ? total - needed : 0;
        perDraw = draws > 1 ? total / static_cast<uint64_t>(draws - 1) : 0;
    }
    GLCallLayer::Disable();
    FinishDraws();
    const double redundantPerDraw = static_cast<double>(redundant) /
                                    static_cast<double>(state.iterations() * (draws > 1 ? draws - 1 : 1));
    state.counters["gl_calls_per_draw"] = static_cast<double>(perDraw);
    state.counters["redundant_per_draw"] = redundantPerDraw;
    gMostCallsPerDraw = perDraw > gMostCallsPerDraw ? perDraw : gMostCallsPerDraw;
    gMostRedundantPerDraw =
        redundantPerDraw > gMostRedundantPerDraw ? redundantPerDraw : gMostRedundantPerDraw;
    gCountedRunsDone = true;
    if (redundant != 0)
        state.SkipWithError("redundant GL calls with identical state");
}
BENCHMARK(BM_IdenticalStateDrawsCounted)->Arg(10)->Arg(1000);

struct ManyUniformCount
{
    bool measured = false;
    uint64_t calls = 0;
    uint64_t uniforms = 0;
};
ManyUniformCount gManyUniforms;

// Twelve value uniforms (vectors and matrices) and two textures; the second apply of the same sheet.
void CountManyUniformApply()
{
    std::string vertex = "attribute vec4 _glesVertex;\nvarying highp vec2 uv;\n";
    std::string sum = "vec4 sum = vec4(0.0);\n";
    for (int i = 0; i < 8; ++i)
    {
        vertex += "uniform vec4 _Vector" + std::to_string(i) + ";\n";
        sum += "sum += _Vector" + std::to_string(i) + ";\n";
    }
    for (int i = 0; i < 4; ++i)
    {
        vertex += "uniform mat4 _Matrix" + std::to_string(i) + ";\n";
        sum += "sum += _Matrix" + std::to_string(i) + " * _glesVertex;\n";
    }
    vertex += "void main() {\n" + sum + "uv = sum.xy;\ngl_Position = sum;\n}\n";
    const std::string fragment = "uniform sampler2D _TexA;\nuniform sampler2D _TexB;\nvarying highp vec2 uv;\n"
                                 "void main() { gl_FragColor = texture2D(_TexA, uv) * texture2D(_TexB, uv); }\n";
    const std::string text = "!!GLES\n#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
    SubProgram sub;
    ShaderErrors errors;
    sub.Create(text, nullptr, &errors);
    GpuProgram* program = sub.GetGpuProgram();
    if (program == nullptr || !program->IsSupported())
        return;
    GLuint textures[2] = {0, 0};
    gGL.glGenTextures(2, textures);
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    for (int i = 0; i < 8; ++i)
        sheet->SetVector(Glazework::PropertyNameToID(("_Vector" + std::to_string(i)).c_str()), 1.0f, 0.5f, 0.25f,
                         1.0f);
    for (int i = 0; i < 4; ++i)
        sheet->SetFloatArray(Glazework::PropertyNameToID(("_Matrix" + std::to_string(i)).c_str()), 16, matrix);
    sheet->GetOrCreateTexEnvProperty(Glazework::PropertyNameToID("_TexA"))
        .texEnv.SetTexture(static_cast<TextureID>(textures[0]), kTexDim2D, nullptr, nullptr);
    sheet->GetOrCreateTexEnvProperty(Glazework::PropertyNameToID("_TexB"))
        .texEnv.SetTexture(static_cast<TextureID>(textures[1]), kTexDim2D, nullptr, nullptr);
    GlslGpuProgramGLES20* glsl = static_cast<GlslGpuProgramGLES20*>(program);
    glsl->Apply(sheet);
    GLCallLayer::Enable(false);
    glsl->Apply(sheet);
    gManyUniforms.calls = GLCallLayer::TotalCount();
    gManyUniforms.uniforms = GLCallLayer::Count("glUniform4fv") + GLCallLayer::Count("glUniformMatrix4fv");
    GLCallLayer::Disable();
    gManyUniforms.measured = true;
    sheet->Release();
    gGL.glDeleteTextures(2, textures);
}

// The driver builds its code for each state combination on first use; both arms pay that before timing.
void WarmUp()
{
    PrepareDraws();
    for (int i = 0; i < 2000; ++i)
    {
        DeviceDraw(i & 1);
        RawDraw(i & 1);
    }
    FinishDraws();
}

// One round of each arm through the call layer: the raw arm must make exactly the calls the device makes.
bool CheckSameCalls()
{
    PrepareDraws();
    DeviceDraw(0);
    DeviceDraw(1);
    GLCallLayer::Enable(false);
    DeviceDraw(0);
    DeviceDraw(1);
    const uint64_t device = GLCallLayer::TotalCount();
    GLCallLayer::Reset();
    RawDraw(0);
    RawDraw(1);
    const uint64_t raw = GLCallLayer::TotalCount();
    GLCallLayer::Disable();
    FinishDraws();
    printf("GL calls per two draws: device %llu, raw %llu\n", static_cast<unsigned long long>(device),
           static_cast<unsigned long long>(raw));
    return device == raw;
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // The driver's work stays on the measured thread, so CPU time sees all of it in both arms and the
    // ratio does not depend on how busy the machine's other cores are.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    SetConsoleSink(&SilentConsole, nullptr);
    const bool ready = SetUpContext();
    SetConsoleSink(nullptr, nullptr);
    if (!ready)
    {
        fprintf(stderr, "no OpenGL ES 2.0 context with vertex array objects for the benchmark\n");
        return 1;
    }
    const bool sameCalls = CheckSameCalls();
    BuildBuiltinParamTables();
    CountManyUniformApply();
    gBench.device->InvalidateState();
    WarmUp();
    // Both arms wait on the same driver; interleaving their repetitions lets a busy machine hit both alike.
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
    reporter.PrintRatio("Draw submission through the device", "BM_DeviceDrawSubmission",
                        "BM_RawDrawSubmission", 1.3);
    reporter.PrintRatio("  the same with identical state", "BM_DeviceIdenticalDraws", "BM_RawIdenticalDraws", 1.3);
    reporter.PrintRatio("  alternating state, no-op GL table", "BM_DeviceDrawSubmissionNoOpGL",
                        "BM_RawDrawSubmissionNoOpGL", 1.3);
    reporter.PrintRatio("  identical state, no-op GL table", "BM_DeviceIdenticalDrawsNoOpGL",
                        "BM_RawIdenticalDrawsNoOpGL", 1.3);
    reporter.PrintRatio("  alternating, no-op GL, raw + timing and MVP", "BM_DeviceDrawSubmissionNoOpGL",
                        "BM_BookkeptDrawSubmissionNoOpGL");
    reporter.PrintRatio("  identical, no-op GL, raw + timing and MVP", "BM_DeviceIdenticalDrawsNoOpGL",
                        "BM_BookkeptIdenticalDrawsNoOpGL");
    printf("%-48s %s\n", "Same GL calls in both arms", sameCalls ? "yes" : "NO");
    if (gCountedRunsDone)
        printf("%-48s %6.2f redundant, %llu in all: buffer binds and draw (goal: 0 redundant) %s\n",
               "GL calls per draw with identical state", gMostRedundantPerDraw,
               static_cast<unsigned long long>(gMostCallsPerDraw),
               gMostRedundantPerDraw == 0.0 ? "met" : "MISSED");
    if (!gManyUniforms.measured)
        printf("%-48s ERROR: the many-uniform program did not build\n", "GL calls of an unchanged apply");
    else
        printf("%-48s %llu redundant (%llu of them uniforms) of 0 needed (goal: 0 redundant) %s\n",
               "GL calls of an unchanged apply, 12 uniforms", static_cast<unsigned long long>(gManyUniforms.calls),
               static_cast<unsigned long long>(gManyUniforms.uniforms), gManyUniforms.calls == 0 ? "met" : "MISSED");
    benchmark::Shutdown();
    DeleteBuffers();
    SetGraphicsDevice(nullptr);
    delete gBench.device;
    DestroyContextAndSurface();
    GetMemoryManager().ThreadCleanup();
    return sameCalls ? 0 : 1;
}
