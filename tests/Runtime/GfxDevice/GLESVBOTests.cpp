/*
 * Draws coloured rectangles through GLESVBO and DynamicGLESVBO in an OpenGL ES 1.1 context and
 * checks the outcome from several sides: recorded GL calls, frame statistics, log messages and
 * pixels read back. The fixture puts the context, the capabilities and the counters into a known
 * state first, so a test can count from zero. GLESVBO tests load a Mesh with UpdateVertexData and
 * UpdateIndexData before they draw, and a stream mode is set before the vertex upload it governs.
 * DynamicGLESVBO tests follow a fixed order instead: GetChunk, write through the returned
 * pointers, ReleaseChunk, DrawChunk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLES11TestDevice.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/GfxDevice/VBOTestSupport.h"

namespace
{
using namespace VBOTest;

// Both channels give a 16-byte vertex: 12 bytes of position and 4 of colour. The byte counts below
// rest on this, for example 64 bytes for the four vertices of one rectangle.
const uint32_t kPositionColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
// The left and right rectangles meet at x = 0 without overlapping. Drawing just one of them must
// therefore leave the centre of the other black, which shows that the right index range was used.
const Rect kLeft = {-1.0f, -1.0f, 0.0f, 1.0f, 255, 0, 0};
const Rect kRight = {0.0f, -1.0f, 1.0f, 1.0f, 0, 255, 0};
const Rect kCentre = {-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 255};

// Fixed function with identity matrices: clip-space positions, vertex colours.
class GLESVBOTest : public GLES11Test
{
protected:
    void SetUp() override
    {
        GLES11Test::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be checked
        // here before GL is called.
        if (HasFatalFailure())
            return;
        GLES11TestDevice& device = InstallGLES11TestDevice();
        // The device object keeps its counter between calls of InstallGLES11TestDevice. It is
        // zeroed here, and a test can call the function again later to read how many draws were
        // announced.
        device.m_PreDrawCalls = 0;
        // The capabilities are global. They are copied before the texture unit limit is changed,
        // so that TearDown has a state to put back.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.maxTexImageUnits = 2;
        // Mesa's ES 1.1 context lists GL_OES_vertex_array_object but refuses its calls: client arrays only.
        SetVertexArrayObjectSupportGLES(false);
        gGLES.glMatrixMode(GL_PROJECTION);
        gGLES.glLoadIdentity();
        gGLES.glMatrixMode(GL_MODELVIEW);
        gGLES.glLoadIdentity();
        gGLES.glDisable(GL_LIGHTING);
        gGLES.glDisable(GL_DEPTH_TEST);
        gGLES.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        gGLES.glClearColor(0, 0, 0, 1);
        gGLES.glClear(GL_COLOR_BUFFER_BIT);
        // The enabled client arrays are tracked on the CPU side. Resetting them here gives the
        // first draw a known mask to compare against.
        ResetClientArrayStateGLES();
        GetGraphicsDevice()->ResetFrameStats();
        // Counters are cleared last, so the GL calls made above are not counted. Several tests
        // expect a count of zero without calling Reset themselves.
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        GLES11Test::TearDown();
    }

    // Samples the middle of a rectangle, far from its edges, so rasterisation rules at the border
    // cannot affect the result. For kLeft the clip-space point is (-0.5, 0).
    static GLTest::Pixel CentreOf(const Rect& rect)
    {
        return GLTest::ReadPixel(ToPixel((rect.x0 + rect.x1) * 0.5f), ToPixel((rect.y0 + rect.y1) * 0.5f));
    }
    static GLTest::Pixel ColorOf(const Rect& rect) { return GLTest::Pixel{rect.r, rect.g, rect.b, 255}; }
    static const GLTest::Pixel kBlack;

    const GfxDeviceStats& Stats() { return GetGraphicsDevice()->GetFrameStats(); }

    GraphicsCaps m_SavedCaps;
};
// Equals the clear colour set in SetUp, including the opaque alpha, so a pixel with this value was
// not covered by a rectangle.
const GLTest::Pixel GLESVBOTest::kBlack = {0, 0, 0, 255};

TEST_F(GLESVBOTest, TheContextIsOpenGLESCommonProfile)
{
    const char* version = reinterpret_cast<const char*>(gGLES.glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Only the first 16 characters are compared, because the driver may append its own text. "CM"
    // marks the Common profile.
    EXPECT_EQ(std::strncmp(version, "OpenGL ES-CM 1.1", 16), 0) << version;
}

TEST_F(GLESVBOTest, StaticDataIsUploadedOnceAndDrawnWithClientIndices)
{
    // Vertices 0 to 3 and the first six indices belong to kLeft, vertices 4 to 7 and the last six
    // indices to kRight.
    Mesh mesh({kLeft, kRight});
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    EXPECT_NE(vbo.GetVertexBufferName(), 0u);
    EXPECT_EQ(Stats().vertexBufferUploads, 1);
    // Eight vertices of 16 bytes make 128 bytes.
    EXPECT_EQ(Stats().vertexBufferUploadBytes, 128);
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    EXPECT_TRUE(vbo.IsUsingSourceIndices());
    EXPECT_FALSE(vbo.IsUsingSourceVertices());
    // Indices are used in place rather than copied: the draw below passes an address inside
    // mesh.triangles. The mesh must therefore outlive the draws, and its index array must not be
    // reallocated in between.
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    // The first index is given in bytes. With 16-bit indices, byte 12 is index 6, the start of
    // kRight, and six indices give the two triangles counted below.
    vbo.DrawVBO(PositionAndColor(), 12, 6, kPrimitiveTriangles, 4, 4);
    GLCallLayer::SetRecording(false);
    const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[3].i, reinterpret_cast<int64_t>(mesh.triangles.data() + 6));
    EXPECT_EQ(GLCallLayer::Count("glVertexPointer"), 1u);
    EXPECT_EQ(GLCallLayer::Count("glColorPointer"), 1u);
    EXPECT_EQ(Stats().drawCalls, 1);
    EXPECT_EQ(Stats().triangles, 2);
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    EXPECT_EQ(CentreOf(kLeft), kBlack);
    EXPECT_EQ(InstallGLES11TestDevice().m_PreDrawCalls, 1);
    // Bits 1 and 2 stand for the position and colour arrays, the two this draw needs.
    EXPECT_EQ(GetEnabledClientArraysGLES(), 3u);
}

TEST_F(GLESVBOTest, QuadsAreConvertedAndWithoutIndicesNothingIsDrawn)
{
    Mesh mesh({kLeft, kRight});
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    // Vertex data alone is not enough: without index data the call must return before it reaches
    // GL and before it counts a draw.
    vbo.DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 0u);
    EXPECT_EQ(Stats().drawCalls, 0);

    vbo.UpdateIndexData(mesh.GetIndexData(true));
    GLCallLayer::SetRecording(true);
    vbo.DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    GLCallLayer::SetRecording(false);
    const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0].i, GL_TRIANGLES);
    // ES has no quad primitive, so each quad of four indices becomes two triangles of three. Eight
    // indices are two quads, hence 12 indices and 4 triangles.
    EXPECT_EQ(draws[0].args[1].i, 12);
    EXPECT_EQ(Stats().triangles, 4);
    EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
}

TEST_F(GLESVBOTest, DynamicStreamsDrawFromTheCPUCopyAndMapIt)
{
    Mesh mesh({kLeft});
    GLESVBO vbo;
    // The mode comes before the upload, since it decides whether UpdateVertexData creates a buffer
    // object. A dynamic stream gets none, so the name stays 0 and no upload is counted.
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    EXPECT_EQ(vbo.GetVertexBufferName(), 0u);
    EXPECT_EQ(Stats().vertexBufferUploads, 0);
    EXPECT_FALSE(vbo.IsVertexBufferLost());

    VertexStreamData data = {};
    ASSERT_TRUE(vbo.MapVertexStream(data, 0));
    // Mapping hands out the CPU copy itself. Writes are visible to the next draw without a
    // transfer, which is why no glBufferData call is expected after the unmap.
    EXPECT_EQ(data.buffer, vbo.GetBuffer());
    Mesh moved({kRight});
    std::memcpy(data.buffer, moved.vertices.data(), 64);
    vbo.UnmapVertexStream(0);
    EXPECT_EQ(GLCallLayer::Count("glBufferData"), 0u);

    GLCallLayer::SetRecording(true);
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLayer::SetRecording(false);
    const std::vector<GLCall> pointers = GLCallLayer::GetRecordedCalls("glVertexPointer");
    ASSERT_EQ(pointers.size(), 1u);
    // With no buffer object in use, the vertex pointer is a real address: the start of the CPU
    // copy, where the position lies.
    EXPECT_EQ(pointers[0].args[3].i, reinterpret_cast<int64_t>(vbo.GetBuffer()));
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    EXPECT_EQ(CentreOf(kLeft), kBlack);
}

TEST_F(GLESVBOTest, UnmappingAStaticWritableStreamUploadsTheCopyAgain)
{
    Mesh mesh({kLeft});
    GLESVBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    VertexStreamData data = {};
    ASSERT_TRUE(vbo.MapVertexStream(data, 0));
    Mesh moved({kCentre});
    std::memcpy(data.buffer, moved.vertices.data(), 64);
    // Resetting between map and unmap leaves out the first upload, so the single glBufferData
    // counted below comes from UnmapVertexStream.
    GLCallLayer::Reset();
    vbo.UnmapVertexStream(0);
    EXPECT_EQ(GLCallLayer::Count("glBufferData"), 1u);
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));
    // This corner pixel lies inside kLeft but outside kCentre. Black here proves that the old
    // vertices are gone from the buffer, not merely drawn over.
    EXPECT_EQ(GLTest::ReadPixel(2, 2), kBlack);
}

TEST_F(GLESVBOTest, RangesOutsideTheBufferAreRefused)
{
    Mesh mesh({kLeft, kRight});
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    struct Case
    {
        uint32_t firstByte, count, firstVertex, vertexCount;
        const char* message;
    };
    // The first case starts at byte 14, which is index 7, and 7 + 6 = 13 exceeds the 12 indices.
    // The second ends at vertex 6 + 4 = 10, beyond the 8 vertices. In each case the other range is
    // valid, so one message identifies one check.
    const Case cases[] = {
        {14, 6, 0, 8, "Index range of 6 indices from byte 14 is outside the 12 indices of the vertex buffer"},
        {0, 6, 6, 4,
         "Vertex range of 4 vertices from vertex 6 is outside the 8 vertices of the vertex buffer"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        vbo.DrawVBO(PositionAndColor(), c.firstByte, c.count, kPrimitiveTriangles, c.firstVertex,
                    c.vertexCount);
        EXPECT_TRUE(log.HasMessage(c.message));
    }
    // Index 9 is beyond the last vertex, 7. The caller passes the lowest and highest vertex, 0 and
    // 9, along with the indices, and the message quotes those two numbers.
    const uint16_t indices[3] = {0, 1, 9};
    LogCapture log;
    vbo.DrawCustomIndexed(PositionAndColor(), indices, 3, kPrimitiveTriangles, 0, 9, 3);
    EXPECT_TRUE(
        log.HasMessage("Custom indices of vertices 0 to 9 are outside the 8 vertices of the vertex buffer"));
    EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 0u);

    // After the refusals a valid draw must still work. These indices address kRight directly in
    // the whole buffer, so they start at 4 rather than 0.
    const uint16_t right[6] = {4, 5, 6, 4, 6, 7};
    vbo.DrawCustomIndexed(PositionAndColor(), right, 6, kPrimitiveTriangles, 4, 7, 4);
    EXPECT_EQ(GLCallLayer::Count("glDrawElements"), 1u);
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
}

TEST_F(GLESVBOTest, RecreateUploadsStaticDataAgain)
{
    Mesh mesh({kCentre});
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    GLuint old = vbo.GetVertexBufferName();
    // Deletes the buffer object behind the back of vbo, as happens when a context is lost.
    // Recreate must then obtain a new buffer and fill it without being handed the mesh again.
    gGLES.glDeleteBuffers(1, &old);
    GetGraphicsDevice()->ResetFrameStats();
    vbo.Recreate();
    EXPECT_NE(vbo.GetVertexBufferName(), 0u);
    EXPECT_EQ(Stats().vertexBufferUploads, 1);
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(CentreOf(kCentre), ColorOf(kCentre));
}

TEST_F(GLESVBOTest, ClientArraysChangeOnlyWhereTheMaskDiffers)
{
    Mesh mesh({kLeft});
    GLESVBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.GetVertexData());
    vbo.UpdateIndexData(mesh.GetIndexData(false));
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The first draw has enabled both arrays. An identical second draw needs no change of client
    // state, so both counts must stay at zero.
    GLCallLayer::Reset();
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(GLCallLayer::Count("glEnableClientState"), 0u);
    EXPECT_EQ(GLCallLayer::Count("glDisableClientState"), 0u);

    // Texture generation from the position feeds unit 0's coordinates as three components.
    GLES11TestDevice& device = InstallGLES11TestDevice();
    device.m_Linear[0] = true;
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLayer::SetRecording(false);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and the flag
    // would stay set on the device.
    device.m_Linear[0] = false;
    const std::vector<GLCall> texCoords = GLCallLayer::GetRecordedCalls("glTexCoordPointer");
    ASSERT_EQ(texCoords.size(), 1u);
    EXPECT_EQ(texCoords[0].args[0].i, 3);
    // Position sits at offset 0 of the vertex, so the texture coordinates point to the same
    // address as the positions.
    EXPECT_EQ(texCoords[0].args[3].i, reinterpret_cast<int64_t>(vbo.GetBuffer()));
    EXPECT_EQ(GLCallLayer::Count("glEnableClientState"), 1u);
    // Bit 8 is the coordinate array of unit 0. Only this bit is new, which matches the single
    // enable call.
    EXPECT_EQ(GetEnabledClientArraysGLES(), 1u | 2u | 8u);
}

TEST_F(GLESVBOTest, ChunksOfEveryModeDrawFromClientMemory)
{
    struct Mode
    {
        DynamicVBO::RenderMode mode;
        int primitives;
    };
    const Mode modes[] = {{DynamicVBO::kDrawIndexedTriangles, 4},
                          {DynamicVBO::kDrawQuads, 4},
                          {DynamicVBO::kDrawIndexedTriangleStrip, 8}};
    DynamicGLESVBO vbo;
    // Both capacities are in bytes, not in elements.
    EXPECT_EQ(vbo.GetVertexCapacity(), 32768u);
    EXPECT_EQ(vbo.GetIndexCapacity(), 8096u);
    for (const Mode& m : modes)
    {
        SCOPED_TRACE(m.mode);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(kPositionColor, 8, 12, m.mode, &vertices, &indices));
        WriteChunkRect(vertices, kLeft);
        WriteChunkRect(static_cast<uint8_t*>(vertices) + 64, kRight);
        uint32_t indexCount = 0;
        if (m.mode == DynamicVBO::kDrawIndexedTriangles)
        {
            const uint16_t triangles[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
            std::memcpy(indices, triangles, sizeof(triangles));
            indexCount = 12;
        }
        else if (m.mode == DynamicVBO::kDrawIndexedTriangleStrip)
        {
            // Ten strip indices give 8 triangles. The repeated 2 and 4 join the rectangles through
            // four triangles without area: (3,2,2), (2,2,4), (2,4,4) and (4,4,5). These count in
            // the statistics but cover no pixels.
            const uint16_t strip[10] = {0, 1, 3, 2, 2, 4, 4, 5, 7, 6};
            std::memcpy(indices, strip, sizeof(strip));
            indexCount = 10;
        }
        else
            EXPECT_EQ(indices, nullptr);
        // Reports what was really written, which may be less than GetChunk reserved. Quads wrote
        // no indices and pass 0.
        vbo.ReleaseChunk(8, indexCount);
        gGLES.glClear(GL_COLOR_BUFFER_BIT);
        GetGraphicsDevice()->ResetFrameStats();
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        vbo.DrawChunk(PositionAndColor());
        GLCallLayer::SetRecording(false);
        const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        if (m.mode == DynamicVBO::kDrawQuads)
        {
            // The CPU quad list: (1, 2, 0, 2, 3, 0) for the first quad.
            EXPECT_EQ(draws[0].args[1].i, 12);
            // The recorded argument is the address of the index list in client memory, so its
            // contents can be read back through it.
            const uint16_t* list = reinterpret_cast<const uint16_t*>(draws[0].args[3].i);
            const uint16_t expected[6] = {1, 2, 0, 2, 3, 0};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(list[i], expected[i]) << i;
        }
        // While a buffer is bound, GL reads a client pointer as an offset into it. Drawing from
        // client memory therefore needs the vertex and index targets unbound.
        EXPECT_EQ(GLCallLayer::Count("glBindBuffer"), 2u);
        EXPECT_EQ(Stats().triangles, m.primitives);
        EXPECT_EQ(Stats().vertices, 8);
        EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
        EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    }
}

TEST_F(GLESVBOTest, ChunkMemoryGrowsKeepingItsContents)
{
    DynamicGLESVBO vbo;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    std::memset(vertices, 0x5a, 64);
    vbo.ReleaseChunk(0, 0);
    // 3 x 12-byte vertices: 36 bytes, padded by 4 to a multiple of 8; 5000 vertices grow the block.
    ASSERT_TRUE(vbo.GetChunk(1, 5000, 6000, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // Position alone takes 12 bytes, so 5000 vertices need 60000 bytes, more than the initial
    // 32768. The 6000 indices need 12000 bytes, more than 8096.
    EXPECT_EQ(vbo.GetVertexCapacity(), 60000u);
    EXPECT_EQ(vbo.GetIndexCapacity(), 12000u);
    // Byte 63 is the last one written through the first chunk. Finding it behind the new pointer
    // shows that growing copied the old contents.
    EXPECT_EQ(static_cast<uint8_t*>(vertices)[63], 0x5a);
    vbo.ReleaseChunk(0, 0);
    ASSERT_TRUE(vbo.GetChunk(1, 3001, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(indices, nullptr);
    vbo.ReleaseChunk(0, 0);
    GLCallLayer::Reset();
    // The chunk was released with zero vertices, so DrawChunk must return before it touches any GL
    // state.
    vbo.DrawChunk(PositionAndColor());
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u);
    EXPECT_EQ(Stats().drawCalls, 0);
}
} // namespace
