/*
 * Draws small coloured rectangles through GLES2VBO and DynamicGLES2VBO on a live ES 2.0 context
 * and compares three results: pixels read back, GL calls counted by the call layer, and the
 * device's frame statistics. The fixture sets the program, viewport and capability flags; a test
 * changes flags before it fills a buffer, since they decide between client memory and GL buffers
 * and whether array objects are used. Counters are reset just before the step being measured. The
 * flags, the current device and the owner of shared scratch memory are globals, so whatever a test
 * changes there has to be put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/StreamBufferRing.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/GfxDevice/VBOTestSupport.h"

namespace
{
using namespace VBOTest;

// Clip space runs from -1 to 1 across the surface: the first two rectangles split it into halves
// and the third lies across the middle. Each has one pure colour, so a single pixel tells which
// one was drawn.
const Rect kLeft = {-1.0f, -1.0f, 0.0f, 1.0f, 255, 0, 0};
const Rect kRight = {0.0f, -1.0f, 1.0f, 1.0f, 0, 255, 0};
const Rect kCentre = {-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 255};

// Needs a current context. A null extension string counts as not having the extension.
bool HasExtension(const char* name)
{
    const char* text = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
    return text != nullptr && std::strstr(text, name) != nullptr;
}

// Gives each test the same starting point: known capability flags, a bound vertex colour program,
// a black surface and zeroed counters.
class GLES2VBOTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the GL calls below would run on a failed setup.
        if (HasFatalFailure())
            return;
        SetGraphicsDevice(&GLTest::GetDevice());
        // The tests call gGL directly, past the device, so what the device remembers of the GL
        // state may no longer hold.
        GLTest::GetDevice().InvalidateState();
        // Copied before any flag is changed, both for TearDown to restore and for the device test,
        // which reads the device's own choices from the copy.
        m_SavedCaps = gGraphicsCaps;
        // Taken from the driver, because array objects and mapping cannot be tested where the
        // extension is absent.
        gGraphicsCaps.hasVertexArrayObject = HasExtension("GL_OES_vertex_array_object");
        gGraphicsCaps.hasMapBuffer = HasExtension("GL_OES_mapbuffer");
        gGraphicsCaps.maxTexImageUnits = 8;
        gGraphicsCaps.useClientMemoryDynamicData = true;
        gGraphicsCaps.useMappedDynamicBuffers = false;
        // Compiled by the first test that gets here and reused by the later ones.
        static GLuint s_Program = CompileVertexColorProgram();
        gGL.glUseProgram(s_Program);
        gGL.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        gGL.glClearColor(0, 0, 0, 1);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        ResetVertexAttribStateGLES20();
        GetGraphicsDevice()->ResetFrameStats();
        // Comes last so that the calls made by this setup do not show up in a test's counts.
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        // The owner may be a scratch buffer local to the test body, which is destroyed by now, so
        // the pointer must not be left behind.
        SetSharedBufferOwnerGLES20(nullptr);
        gGraphicsCaps = m_SavedCaps;
        GLES20Test::TearDown();
    }

    // Colour at the centre of a clip-space rectangle.
    static GLTest::Pixel CentreOf(const Rect& rect)
    {
        // For the left rectangle the midpoint is (-0.5, 0), well away from the edges where
        // rasterisation rules would matter.
        return GLTest::ReadPixel(ToPixel((rect.x0 + rect.x1) * 0.5f), ToPixel((rect.y0 + rect.y1) * 0.5f));
    }
    static GLTest::Pixel ColorOf(const Rect& rect) { return GLTest::Pixel{rect.r, rect.g, rect.b, 255}; }
    static const GLTest::Pixel kBlack;

    const GfxDeviceStats& Stats() { return GetGraphicsDevice()->GetFrameStats(); }

    GraphicsCaps m_SavedCaps;
};
const GLTest::Pixel GLES2VBOTest::kBlack = {0, 0, 0, 255};

// ES has no quad topology, so two quads must be turned into triangles: 8 indices / 4 * 6 = 12,
// which is four triangles. The primitives statistic counts those triangles, not the quads.
TEST_F(GLES2VBOTest, QuadsDrawAsTwelveIndicesAndCountFourPrimitives)
{
    for (bool clientArrays : {true, false})
    {
        SCOPED_TRACE(clientArrays ? "client arrays" : "index ring");
        gGraphicsCaps.useClientMemoryDynamicData = clientArrays;
        // The owner is a local object, so each pass has its own. The pointer is replaced in the
        // next pass and cleared in TearDown.
        DynamicGLES2VBO scratch;
        SetSharedBufferOwnerGLES20(&scratch);
        Mesh mesh({kLeft, kRight});
        GLES2VBO vbo;
        vbo.UpdateVertexData(mesh.GetVertexData());
        vbo.UpdateIndexData(mesh.GetIndexData(true));
        // The uploads are done by now, so the resets below leave only the draw itself to be
        // measured.
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        GetGraphicsDevice()->ResetFrameStats();
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);

        // After the channel assignments come the first index as a byte offset, the index count,
        // the topology, the first vertex and the vertex count.
        vbo.DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);

        const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0].i, GL_TRIANGLES);
        EXPECT_EQ(draws[0].args[1].i, 12);
        EXPECT_EQ(draws[0].args[2].i, GL_UNSIGNED_SHORT);
        EXPECT_EQ(Stats().drawCalls, 1);
        EXPECT_EQ(Stats().triangles, 4);
        EXPECT_EQ(Stats().primitives, 4);
        EXPECT_EQ(Stats().vertices, 8);
        GLCallLayer::SetRecording(false);
        EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
        EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    }
}

uint64_t gDrawTicks = 0;
// A clock that moves 250 ticks each time it is read. A span that reads it once at the start and
// once at the end measures exactly 250, while an extra read in between would make it 500.
uint64_t SteppedDrawTicks()
{
    gDrawTicks += 250;
    return gDrawTicks;
}

// Draw time is the span of the GL draw call in mach ticks: with an injected tick source exactly one step
// of it per draw, whatever counter the spans would read otherwise; with the real clocks a draw takes some.
TEST_F(GLES2VBOTest, DrawTimeIsTheSpanOfEachDrawCall)
{
    gGraphicsCaps.useClientMemoryDynamicData = false;
    DynamicGLES2VBO scratch;
    SetSharedBufferOwnerGLES20(&scratch);
    Mesh mesh({kLeft, kRight});
    GLES2VBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    DynamicGLES2VBO stream;
    // Makes one draw from a static buffer and one from a streamed chunk, so both paths are timed.
    // A failed assertion inside leaves only the lambda, not the test.
    auto drawBoth = [&]
    {
        vbo.DrawVBO(PositionAndColor(), 0, 12, kPrimitiveTriangles, 0, 8);
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        ASSERT_TRUE(stream.GetChunk(channels, 8, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        WriteChunkRect(vertices, kLeft);
        // A vertex is 16 bytes, a position of three floats and four colour bytes, so the second
        // rectangle starts after 4 * 16 = 64 bytes.
        WriteChunkRect(static_cast<uint8_t*>(vertices) + 64, kRight);
        // The chunk has to be released with the number of vertices written before it can be drawn.
        stream.ReleaseChunk(8, 0);
        stream.DrawChunk(PositionAndColor());
    };
    const uint64_t measured = GetMachSpanCounterScale();
    // The second pass sets the scale to 0; the injected ticks must give the same total under both
    // settings.
    for (uint64_t scale : {measured, uint64_t(0)})
    {
        SCOPED_TRACE(scale);
        SetMachSpanCounterScale(scale);
        GetGraphicsDevice()->ResetFrameStats();
        gDrawTicks = 0;
        SetMachTickSourceOverride(SteppedDrawTicks);
        drawBoth();
        // Removed before the second pair of draws, which has to run on the real clocks.
        SetMachTickSourceOverride(nullptr);
        EXPECT_EQ(Stats().drawCalls, 2);
        // Two draws of one 250-tick step each.
        EXPECT_EQ(Stats().drawTime, 500u);

        GetGraphicsDevice()->ResetFrameStats();
        drawBoth();
        EXPECT_EQ(Stats().drawCalls, 2);
        EXPECT_GT(Stats().drawTime, 0u);
    }
    // The scale outlives this test, so the measured value is put back for whatever runs next.
    SetMachSpanCounterScale(measured);
}

TEST_F(GLES2VBOTest, IndexedTrianglesDrawFromTheIndexBufferOrClientMemory)
{
    struct Case
    {
        const char* name;
        bool indicesDynamic;
        bool clientArrays;
        bool expectIndexBuffer;
    };
    // Only dynamic indices combined with client arrays stay in CPU memory; either condition alone
    // still gives an index buffer.
    const Case cases[] = {{"static indices", false, true, true},
                          {"dynamic indices, client arrays", true, true, false},
                          {"dynamic indices, no client arrays", true, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.useClientMemoryDynamicData = c.clientArrays;
        Mesh mesh({kLeft, kCentre});
        GLES2VBO vbo;
        vbo.SetIndicesDynamic(c.indicesDynamic);
        vbo.UpdateVertexData(mesh.GetVertexData());
        // Placed between the two uploads so that the vertex upload stays out of the index figures.
        GetGraphicsDevice()->ResetFrameStats();
        vbo.UpdateIndexData(mesh.GetIndexData(false));
        EXPECT_EQ(vbo.GetIndexBufferName() != 0, c.expectIndexBuffer);
        EXPECT_EQ(vbo.IsUsingSourceIndices(), !c.expectIndexBuffer);
        EXPECT_EQ(Stats().indexBufferUploads, c.expectIndexBuffer ? 1 : 0);
        // Two rectangles have 12 indices of 2 bytes each, 24 bytes in all.
        EXPECT_EQ(Stats().indexBufferUploadBytes, c.expectIndexBuffer ? 24 : 0);
        gGL.glClear(GL_COLOR_BUFFER_BIT);

        // The second rectangle only: indices 6 to 11.
        vbo.DrawVBO(PositionAndColor(), 12, 6, kPrimitiveTriangles, 4, 4);
        // The first byte, 12, is index 6 at two bytes per index, and vertices 4 to 7 are those of
        // the second rectangle. Pixel (2, 2) lies in the left rectangle, so it stays black only if
        // the first six indices were skipped.
        EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));
        EXPECT_EQ(GLTest::ReadPixel(2, 2), kBlack);
        EXPECT_EQ(Stats().triangles, 2);
    }
}

TEST_F(GLES2VBOTest, VertexUploadsFollowTheStreamModeAndTheClientArrayFlag)
{
    struct Case
    {
        const char* name;
        bool dynamic;
        bool clientArrays;
        int buffers;
        GLenum usage;
    };
    // A static stream has one GL buffer even when client arrays are allowed. A dynamic stream has
    // either none or three, and one update fills all three.
    const Case cases[] = {{"static", false, true, 1, GL_STATIC_DRAW},
                          {"dynamic, client arrays", true, true, 0, GL_STREAM_DRAW},
                          {"dynamic, GL buffers", true, false, 3, GL_STREAM_DRAW}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.useClientMemoryDynamicData = c.clientArrays;
        Mesh mesh({kLeft});
        GLES2VBO vbo;
        // The mode is chosen before the first upload, because it decides how many buffers that
        // upload creates.
        if (c.dynamic)
            vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        GLCallLayer::Reset();
        GetGraphicsDevice()->ResetFrameStats();
        vbo.UpdateVertexData(mesh.GetVertexData());
        int names = 0;
        for (int i = 0; i < 3; ++i)
            names += vbo.GetVertexBufferName(i) != 0 ? 1 : 0;
        EXPECT_EQ(names, c.buffers);
        EXPECT_EQ(vbo.GetVertexBufferUsage(), c.usage);
        EXPECT_EQ(Stats().vertexBufferUploads, c.buffers);
        // Four vertices of 16 bytes per buffer: 64 bytes for a static stream and 192 for a dynamic
        // one in GL buffers.
        EXPECT_EQ(Stats().vertexBufferUploadBytes, c.buffers * 64);
        EXPECT_EQ(GLCallLayer::Count("glBufferData"), static_cast<uint64_t>(c.buffers));
        EXPECT_EQ(vbo.IsUsingSourceVertices(), c.buffers == 0);
        EXPECT_FALSE(vbo.IsVertexBufferLost());

        // The same size again is a sub-update; another size respecifies.
        GLCallLayer::Reset();
        vbo.UpdateVertexData(mesh.GetVertexData());
        EXPECT_EQ(GLCallLayer::Count("glBufferSubData"), static_cast<uint64_t>(c.buffers));
        EXPECT_EQ(GLCallLayer::Count("glBufferData"), 0u);
        // Eight vertices in place of four, so 128 bytes no longer fit the 64-byte storage and each
        // buffer must be specified anew.
        Mesh larger({kLeft, kRight});
        GLCallLayer::Reset();
        vbo.UpdateVertexData(larger.GetVertexData());
        EXPECT_EQ(GLCallLayer::Count("glBufferData"), static_cast<uint64_t>(c.buffers));
        EXPECT_EQ(GLCallLayer::Count("glBufferSubData"), 0u);
    }
}

TEST_F(GLES2VBOTest, MappingADynamicStreamCyclesThreeBuffersAndEndsArrayObjects)
{
    gGraphicsCaps.useClientMemoryDynamicData = false;
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.GetVertexData());
    ASSERT_TRUE(vbo.IsUsingVAO());
    // The upload leaves buffer 0 current, and each map moves on to the next and wraps around. A
    // write therefore goes to a buffer other than the one that was current before it.
    const int expected[3] = {1, 2, 0};
    for (int map = 0; map < 3; ++map)
    {
        VertexStreamData data = {};
        ASSERT_TRUE(vbo.MapVertexStream(data, 0));
        EXPECT_EQ(vbo.GetCurrentVertexBuffer(), expected[map]);
        EXPECT_TRUE(vbo.IsVertexStreamMapped(0));
        EXPECT_EQ(data.stride, 16u);
        EXPECT_EQ(data.vertexCount, 4u);
        // Move the rectangle to the right half through the mapped memory.
        Mesh moved({kRight});
        // All 64 bytes are replaced, since the buffer that has just become current still holds the
        // original rectangle.
        std::memcpy(data.buffer, moved.vertices.data(), 64);
        vbo.UnmapVertexStream(0);
        EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
        EXPECT_FALSE(vbo.IsUsingVAO());
    }
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    GLCallLayer::Reset();
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // An array object remembers which buffer its pointers refer to, so one captured earlier would
    // keep reading an old buffer once the current one has changed.
    EXPECT_EQ(GLCallLayer::Count("glBindVertexArrayOES"), 0u);
    // This buffer was filled with the left rectangle and later mapped, so green on the right and
    // black on the left prove that the mapped write is what was drawn.
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    EXPECT_EQ(CentreOf(kLeft), kBlack);
}

TEST_F(GLES2VBOTest, WithClientArraysEveryMapTakesTheCPUCopy)
{
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.GetVertexData());
    GLCallLayer::Reset();
    for (int map = 0; map < 3; ++map)
    {
        VertexStreamData data = {};
        ASSERT_TRUE(vbo.MapVertexStream(data, 0));
        // Without GL buffers there is nothing to cycle: the index stays at 0 and the mapped
        // pointer is the CPU copy itself.
        EXPECT_EQ(vbo.GetCurrentVertexBuffer(), 0);
        EXPECT_EQ(data.buffer, vbo.GetBuffer());
        vbo.UnmapVertexStream(0);
    }
    EXPECT_EQ(GLCallLayer::Count("glMapBufferOES"), 0u);
    // Mapping CPU memory does not change the current buffer, so unlike the cycling case it leaves
    // array objects in use.
    EXPECT_TRUE(vbo.IsUsingVAO());
    // A static stream never maps.
    GLES2VBO fixed;
    fixed.UpdateVertexData(mesh.GetVertexData());
    VertexStreamData data = {};
    EXPECT_FALSE(fixed.MapVertexStream(data, 0));
}

TEST_F(GLES2VBOTest, ArraySetupIsCapturedOncePerSourceMask)
{
    if (!gGraphicsCaps.hasVertexArrayObject)
        GTEST_SKIP() << "no GL_OES_vertex_array_object";
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The first draw captures the setup: one pointer for position and one for colour.
    EXPECT_EQ(vbo.GetVAOCount(), 1u);
    EXPECT_EQ(GLCallLayer::Count("glVertexAttribPointer"), 2u);
    // Array enables belong to the bound array object, so this reads the set tracked outside it,
    // which the next draw must leave alone.
    const uint32_t enabledOutside = GetEnabledVertexAttribsGLES20();

    GLCallLayer::Reset();
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The same channels again only need the captured object, so neither pointers nor enables are
    // sent.
    EXPECT_EQ(GLCallLayer::Count("glVertexAttribPointer"), 0u);
    EXPECT_EQ(GLCallLayer::Count("glEnableVertexAttribArray"), 0u);
    EXPECT_EQ(GLCallLayer::Count("glGenVertexArraysOES"), 0u);
    EXPECT_EQ(GetEnabledVertexAttribsGLES20(), enabledOutside);
    EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));

    // A non-standard mapping sets up in full, outside any array object.
    ChannelAssignments swapped;
    swapped.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Feeds the colour channel to a texture coordinate input, so the usual pairing of channel and
    // target no longer holds.
    swapped.Bind(kShaderChannelColor, kVertexCompTexCoord0);
    GLCallLayer::Reset();
    vbo.DrawVBO(swapped, 0, 6, kPrimitiveTriangles, 0, 4);
    // The count stays at 1, so nothing was captured for this mapping, and both pointers were sent
    // again.
    EXPECT_EQ(vbo.GetVAOCount(), 1u);
    EXPECT_EQ(GLCallLayer::Count("glVertexAttribPointer"), 2u);
}

TEST_F(GLES2VBOTest, RepeatedClientArrayDrawsSendNoArrayToggles)
{
    // With array objects off, the draws fall back on the tracked set of enabled arrays, and that
    // tracking is what saves the redundant calls.
    gGraphicsCaps.hasVertexArrayObject = false;
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // Bit 0 is position and bit 1 is colour.
    EXPECT_EQ(GetEnabledVertexAttribsGLES20(), 3u);
    GLCallLayer::Reset();
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(GLCallLayer::Count("glEnableVertexAttribArray"), 0u);
    EXPECT_EQ(GLCallLayer::Count("glDisableVertexAttribArray"), 0u);

    // A program without colour input turns that array off, once.
    ChannelAssignments positionOnly;
    positionOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    GLCallLayer::Reset();
    vbo.DrawVBO(positionOnly, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(GLCallLayer::Count("glDisableVertexAttribArray"), 1u);
    EXPECT_EQ(GetEnabledVertexAttribsGLES20(), 1u);
}

// Ranges outside what the buffer holds never reach GL.
TEST_F(GLES2VBOTest, DrawsOutsideTheStoredIndicesOrVerticesAreRefused)
{
    // One bad draw and the message it must produce. The first index is given in bytes and the
    // other numbers are counts or vertex positions.
    struct Case
    {
        const char* name;
        bool clientArrays;
        uint32_t firstByte, count;
        int topology;
        uint32_t firstVertex, vertexCount;
        const char* message;
    };
    // The buffer holds 12 indices and 8 vertices. Byte 20 is index 10, so 6 more end at 16 and 4
    // more at 14, both too far; byte 1 would split an index. In the wrapping case the start is
    // index 2, and 2 + 4294967294 is 0 in 32 bits, which would pass a plain check of the end.
    // Vertices 4 + 5 = 9 exceed 8.
    const Case cases[] = {
        {"one index too many", false, 0, 13, kPrimitiveTriangles, 0, 8,
         "Index range of 13 indices from byte 0 is outside the 12 indices of the vertex buffer"},
        {"client indices read past the end", true, 20, 6, kPrimitiveTriangles, 0, 8,
         "Index range of 6 indices from byte 20 is outside the 12 indices of the vertex buffer"},
        {"odd first byte", false, 1, 3, kPrimitiveTriangles, 0, 8,
         "Index range of 3 indices from byte 1 is outside the 12 indices of the vertex buffer"},
        {"count wraps 32 bits", true, 4, 0xfffffffeu, kPrimitiveTriangles, 0, 8,
         "Index range of 4294967294 indices from byte 4 is outside the 12 indices of the vertex buffer"},
        {"quads past the end", false, 20, 4, kPrimitiveQuads, 0, 8,
         "Index range of 4 indices from byte 20 is outside the 12 indices of the vertex buffer"},
        {"vertices past the end", false, 0, 6, kPrimitiveTriangles, 4, 5,
         "Vertex range of 5 vertices from vertex 4 is outside the 8 vertices of the vertex buffer"},
        {"unknown topology", false, 0, 6, 6, 0, 8, "Vertex buffer draw has unknown topology 6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.useClientMemoryDynamicData = c.clientArrays;
        Mesh mesh({kLeft, kRight});
        GLES2VBO vbo;
        // Dynamic indices let the client array flag choose where they live, so the same limits are
        // tested for a GL buffer and for plain memory.
        vbo.SetIndicesDynamic(true);
        vbo.UpdateVertexData(mesh.GetVertexData());
        vbo.UpdateIndexData(mesh.GetIndexData(false));
        GLCallLayer::Reset();
        GetGraphicsDevice()->ResetFrameStats();
        LogCapture log;
        vbo.DrawVBO(PositionAndColor(), c.firstByte, c.count, c.topology, c.firstVertex, c.vertexCount);
        EXPECT_TRUE(log.HasMessage(c.message));
        EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 0u);
        // A refused draw leaves no trace in the statistics either.
        EXPECT_EQ(Stats().drawCalls, 0);
    }
    // A buffer that was never given indices draws nothing either.
    Mesh mesh({kLeft});
    GLES2VBO empty;
    // Vertices alone are not enough: with no indices stored, every non-empty index range is out of
    // bounds.
    empty.UpdateVertexData(mesh.GetVertexData());
    LogCapture log;
    empty.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(log.HasMessage("outside the 0 indices"));
    EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 0u);
}

TEST_F(GLES2VBOTest, CustomIndicesDrawWithinTheStoredVertices)
{
    for (bool clientArrays : {true, false})
    {
        SCOPED_TRACE(clientArrays ? "client arrays" : "index ring");
        gGraphicsCaps.useClientMemoryDynamicData = clientArrays;
        DynamicGLES2VBO scratch;
        SetSharedBufferOwnerGLES20(&scratch);
        Mesh mesh({kLeft, kRight});
        GLES2VBO vbo;
        vbo.UpdateVertexData(mesh.GetVertexData());
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        // The indices count from the start of the stored vertices, not from the first vertex
        // passed to the draw, so the second rectangle uses 4 to 7.
        const uint16_t right[6] = {4, 5, 6, 4, 6, 7};
        GLCallLayer::Reset();
        vbo.DrawCustomIndexed(PositionAndColor(), right, 6, kPrimitiveTriangles, 4, 7, 4);
        EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 1u);
        EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
        EXPECT_EQ(CentreOf(kLeft), kBlack);

        struct Bad
        {
            const uint16_t* indices;
            uint32_t begin, end;
        };
        // The end is inclusive: 4 to 7 was accepted above, while 4 to 8 names a ninth vertex. A
        // reversed range and a null index pointer are refused with the same message.
        const Bad bads[] = {{right, 4, 8}, {right, 5, 4}, {nullptr, 0, 3}};
        for (const Bad& bad : bads)
        {
            // A new capture for each case lets the check demand exactly one message.
            LogCapture log;
            GLCallLayer::Reset();
            vbo.DrawCustomIndexed(PositionAndColor(), bad.indices, 6, kPrimitiveTriangles, bad.begin, bad.end,
                                  4);
            EXPECT_EQ(log.CountMessages("are outside the 8 vertices of the vertex buffer"), 1u);
            EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 0u);
        }
    }
}

TEST_F(GLES2VBOTest, RecreateRebuildsBuffersFromTheCPUCopy)
{
    Mesh mesh({kCentre});
    GLES2VBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    // As after a context loss: the old names are gone (deleted here so GL sees no leak).
    vbo.ReleaseGLBuffers();
    GetGraphicsDevice()->ResetFrameStats();
    // No new data is passed in: both GL buffers have to be refilled from what the object kept.
    vbo.Recreate();
    EXPECT_NE(vbo.GetVertexBufferName(0), 0u);
    EXPECT_NE(vbo.GetIndexBufferName(), 0u);
    EXPECT_EQ(Stats().vertexBufferUploads, 1);
    EXPECT_EQ(Stats().indexBufferUploads, 1);
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));
    // Four vertices of 16 bytes and six indices of 2 bytes.
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 64 + 12);
}

TEST_F(GLES2VBOTest, AChannelOfUnknownFormatIsLoggedAndTheDrawGoesOn)
{
    Mesh mesh({kCentre});
    VertexBufferData data = mesh.GetVertexData();
    // The fields are stream, byte offset, format and component count; 7 is a format the draw has
    // no GL type for.
    data.channels[kShaderChannelNormal] = {0, 0, 7, 3};
    // The channel must also be in the stream's mask, or the buffer would not be taken to contain
    // it.
    data.streams[0].channelMask |= 1u << kShaderChannelNormal;
    GLES2VBO vbo;
    vbo.UpdateVertexData(data);
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    LogCapture log;
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The draw itself asks only for position and colour, so the format is checked for a stored
    // channel even when nothing reads it.
    EXPECT_EQ(log.CountMessages("Vertex channel has invalid type for GLES"), 1u);
    EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));
}
} // namespace

namespace
{
using GLES2DeviceVBOTest = GLES2VBOTest;

TEST_F(GLES2DeviceVBOTest, TheDeviceMakesRegistersAndRecreatesItsBuffers)
{
    // The device keeps dynamic data in client memory, as these suites assume unless a test says otherwise.
    EXPECT_TRUE(m_SavedCaps.useClientMemoryDynamicData);
    EXPECT_FALSE(m_SavedCaps.useMappedDynamicBuffers);
    GfxDevice& device = *GetGraphicsDevice();
    // Other buffers may be registered already, so the checks compare with this count and not with
    // zero.
    const int registered = device.GetRegisteredVBOCount();
    VBO* vbo = device.CreateVBO();
    ASSERT_NE(dynamic_cast<GLES2VBO*>(vbo), nullptr);
    EXPECT_EQ(device.GetRegisteredVBOCount(), registered + 1);
    Mesh mesh({kCentre});
    vbo->UpdateVertexData(mesh.GetVertexData());
    vbo->UpdateIndexData(mesh.GetIndexData(false));
    DynamicVBO* dynamic = device.GetDynamicVBO();
    ASSERT_NE(dynamic_cast<DynamicGLES2VBO*>(dynamic), nullptr);
    // The device keeps a single streaming buffer and hands out the same one each time.
    EXPECT_EQ(device.GetDynamicVBO(), dynamic);

    // A context change: every registered buffer and the streaming buffer are made again.
    GetGraphicsDevice()->ResetFrameStats();
    device.ReleaseAllResources();
    // No data was supplied since the reset, so one upload of each kind shows that the release also
    // rebuilt the registered buffer from its CPU copy.
    EXPECT_EQ(Stats().vertexBufferUploads, 1);
    EXPECT_EQ(Stats().indexBufferUploads, 1);
    // A program is made and bound again, so the draw does not depend on one from before the
    // release.
    gGL.glUseProgram(CompileVertexColorProgram());
    vbo->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));

    // Scratch requests go to the device's streaming buffer when none is set.
    SetSharedBufferOwnerGLES20(nullptr);
    EXPECT_NE(AcquireSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 64), nullptr);
    EXPECT_EQ(ReleaseSharedBufferGLES20(0), 0u); // the device draws dynamic data from client memory

    // Deleting through the device also takes the buffer out of its registry, which brings the
    // count back to where it started.
    device.DeleteVBO(vbo);
    EXPECT_EQ(device.GetRegisteredVBOCount(), registered);
    // A null buffer is accepted and ignored.
    device.DeleteVBO(nullptr);
}
} // namespace

namespace
{
// The ES 2.0 device has no texture generation until draw preparation lands: a headless stand-in answers
// which units generate coordinates while a draw sets up its arrays.
class TexGenDevice : public HeadlessGfxDevice
{
public:
    // The surface size is irrelevant, as this device only answers queries and the drawing goes to
    // the real context.
    TexGenDevice() : HeadlessGfxDevice(1, 1) {}
    bool IsTexGenObjectOrEyeLinear(int unit) const override { return unit == m_LinearUnit; }
    bool IsTexGenSphereMap(int unit) const override { return unit == m_SphereUnit; }
    bool HasTexGenLinearUnits() const override { return m_LinearUnit >= 0; }
    bool HasTexGenSphereUnits() const override { return m_SphereUnit >= 0; }
    // One unit at most for each kind. The default of -1 matches no real unit and makes the two
    // summary queries answer false.
    int m_LinearUnit = -1;
    int m_SphereUnit = -1;
};

TEST_F(GLES2VBOTest, TextureGenerationFeedsUnitsFromPositionOrNormalWithoutArrayObjects)
{
    Mesh mesh({kLeft});
    VertexBufferData data = mesh.GetVertexData();
    // The colour bytes stand in for a normal channel: only the pointer matters here.
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatByte, 3};
    data.streams[0].channelMask |= 1u << kShaderChannelNormal;
    GLES2VBO vbo;
    vbo.UpdateVertexData(data);
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    ChannelAssignments channels = PositionAndColor();
    // Binding the normal as well lets the same bytes be seen twice, once as the normal input and
    // once as the source of a generated unit.
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);

    TexGenDevice texGen;
    texGen.m_LinearUnit = 1;
    texGen.m_SphereUnit = 3;
    GfxDevice* device = GetGraphicsDevice();
    SetGraphicsDevice(&texGen);
    GLCallLayer::SetRecording(true);
    vbo.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLayer::SetRecording(false);
    SetGraphicsDevice(device);

    // Which units are generated depends on the device and not on the buffer's channels, so such a
    // setup is not captured for reuse.
    EXPECT_EQ(vbo.GetVAOCount(), 0u);
    bool unit1 = false, unit3 = false;
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glVertexAttribPointer"))
    {
        // Attribute numbers run position 0, colour 1, normal 2, then texture unit n at 3 + n, so
        // units 1 and 3 appear as 4 and 6.
        if (call.args[0].i == 3 + 1)
        {
            unit1 = true;
            // Arguments 1 to 5 of this call are size, type, normalised flag, stride and pointer;
            // with a buffer bound the pointer is a byte offset.
            EXPECT_EQ(call.args[1].i, 3);
            EXPECT_EQ(call.args[2].i, GL_FLOAT);
            EXPECT_EQ(call.args[5].i, 0); // position at offset 0
        }
        if (call.args[0].i == 3 + 3)
        {
            unit3 = true;
            EXPECT_EQ(call.args[2].i, GL_BYTE);
            // As a texture coordinate the bytes are passed unscaled, whereas the normal input
            // reading the same bytes is normalised, as checked further down.
            EXPECT_EQ(call.args[3].i, GL_FALSE);
            EXPECT_EQ(call.args[5].i, 12); // normal at offset 12
        }
    }
    // The checks inside the loop run only when a matching call exists, so these flags catch a unit
    // that got no array at all.
    EXPECT_TRUE(unit1);
    EXPECT_TRUE(unit3);
    // Position, colour, normal and the two generated units.
    EXPECT_EQ(GetEnabledVertexAttribsGLES20(), 0x7u | (1u << 4) | (1u << 6));
    // The normal, stored as bytes, is normalised.
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glVertexAttribPointer"))
    {
        if (call.args[0].i == 2)
        {
            EXPECT_EQ(call.args[3].i, GL_TRUE);
        }
    }
}

// A program reading a channel the buffer lacks gets no array for it, whatever target the channel feeds:
// from client memory its pointer would be null.
TEST_F(GLES2VBOTest, ATargetFedByAMissingChannelGetsNoArray)
{
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    // Confirms that the vertices are in client memory, the case in which a missing channel would
    // leave a null pointer.
    ASSERT_EQ(vbo.GetVertexBufferName(0), 0u);
    ChannelAssignments channels = PositionAndColor();
    // The mesh has neither of these channels. Each is sent to a target with a different name, so a
    // test of the target alone would not find the gap.
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord1);
    channels.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    GLCallLayer::SetRecording(true);
    vbo.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLayer::SetRecording(false);
    // Only attributes 0 and 1, position and colour, may receive a pointer.
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glVertexAttribPointer"))
        EXPECT_LT(call.args[0].i, 2) << "attribute " << call.args[0].i;
    EXPECT_EQ(GetEnabledVertexAttribsGLES20(), 3u);
    EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
}

TEST_F(GLES2VBOTest, DrawsTellWhetherColoursComeFromTheColourChannel)
{
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The answer describes the latest draw, so it has to be read before the next one.
    EXPECT_TRUE(GetVertexColorsPresentGLES20());
    ChannelAssignments positionOnly;
    positionOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo.DrawVBO(positionOnly, 0, 6, kPrimitiveTriangles, 0, 4);
    // The buffer still holds colours; the answer is false because this draw does not read them.
    EXPECT_FALSE(GetVertexColorsPresentGLES20());

    DynamicGLES2VBO chunks;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(
        chunks.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    // Four vertices with only a position of three floats take 4 * 12 = 48 bytes.
    std::memset(vertices, 0, 48);
    chunks.ReleaseChunk(4, 0);
    chunks.DrawChunk(PositionAndColor());
    // The reverse of the case above: the draw asks for colour but the chunk has none. Colours
    // count as present only when they are both stored and read.
    EXPECT_FALSE(GetVertexColorsPresentGLES20());
}

TEST_F(GLES2VBOTest, AStreamMappedThroughGLIsLostAfterRecreate)
{
    if (!gGraphicsCaps.hasMapBuffer)
        GTEST_SKIP() << "no GL_OES_mapbuffer";
    Mesh mesh({kLeft});
    GLES2VBO vbo;
    // This mode maps the GL buffer directly, even though the fixture keeps client memory for
    // dynamic data switched on.
    vbo.SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    vbo.UpdateVertexData(mesh.GetVertexData());
    VertexStreamData data = {};
    ASSERT_TRUE(vbo.MapVertexStream(data, 0));
    // Written straight into the GL buffer: no CPU copy is left to rebuild from.
    EXPECT_EQ(vbo.GetBuffer(), nullptr);
    vbo.UnmapVertexStream(0);
    vbo.ReleaseGLBuffers();
    // The new buffer cannot be given its old contents, so the object reports the loss until a full
    // update supplies the vertices again.
    vbo.Recreate();
    EXPECT_TRUE(vbo.IsVertexBufferLost());
    vbo.UpdateVertexData(mesh.GetVertexData());
    EXPECT_FALSE(vbo.IsVertexBufferLost());
}
} // namespace
