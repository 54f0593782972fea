/*
 * Runs DynamicGLES2VBO and the StreamBufferRing buffers beneath it on a GL context and judges them
 * by recorded GL calls, frame statistics and pixels read back. Tests choose client arrays,
 * rotating rings or one mapped ring through the global gGraphicsCaps, then construct the buffer
 * under those flags. A chunk passes through GetChunk, writes to the lent pointers, ReleaseChunk
 * with the counts really used, and DrawChunk, in that order. The call counts and recordings in
 * GLCallLayer are shared state as well, so tests reset them just before the step they measure. The
 * fixture prepares the caps, program and clear colour, and puts the caps back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/StreamBufferRing.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/GfxDevice/VBOTestSupport.h"

namespace
{
using namespace VBOTest;

// A vertex with these two channels takes 16 bytes: three floats of position and four bytes of
// colour. The byte offsets in the tests depend on that stride.
const uint32_t kPositionColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
// The two rectangles split clip space at x = 0 and differ in colour from each other and from the
// black clear, so one pixel at each centre tells whether that rectangle was drawn.
const Rect kLeft = {-1.0f, -1.0f, 0.0f, 1.0f, 255, 0, 0};
const Rect kRight = {0.0f, -1.0f, 1.0f, 1.0f, 0, 255, 0};

// The order matters: loops run from kClientArrays up to kRings to leave out the mapped ring, or up
// to kMappedRing to cover all three, and kStorageNames is indexed by these values.
enum StorageMode
{
    kClientArrays,
    kRings,
    kMappedRing,
};
const char* const kStorageNames[] = {"client arrays", "rings", "mapped ring"};

// Compiled on the first call and kept in a static, so later tests reuse the same program name. The
// first call needs a current GL context.
GLuint FlatColorProgram()
{
    static GLuint s_Program = CompileVertexColorProgram();
    return s_Program;
}

class DynamicGLES2VBOTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before any GL call is made.
        if (HasFatalFailure())
            return;
        SetGraphicsDevice(&GLTest::GetDevice());
        GLTest::GetDevice().InvalidateState();
        // The caps are global and the tests overwrite them, so a copy is kept for TearDown to put
        // back.
        m_SavedCaps = gGraphicsCaps;
        const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
        // A null extension string counts as no support.
        gGraphicsCaps.hasMapBuffer = extensions && std::strstr(extensions, "GL_OES_mapbuffer");
        gGraphicsCaps.maxTexImageUnits = 8;
        // Client arrays are the default for tests that don't call UseStorage.
        gGraphicsCaps.useClientMemoryDynamicData = true;
        gGraphicsCaps.useMappedDynamicBuffers = false;
        gGL.glUseProgram(FlatColorProgram());
        gGL.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        gGL.glClearColor(0, 0, 0, 1);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        ResetVertexAttribStateGLES20();
        GetGraphicsDevice()->ResetFrameStats();
        // Comes last so that the GL calls made by this setup don't appear in a test's counts.
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        GLES20Test::TearDown();
    }

    // Sets the flags and nothing else, so tests call it before constructing the buffer they want
    // to affect. kRings is the case where both flags are false.
    void UseStorage(StorageMode mode)
    {
        gGraphicsCaps.useClientMemoryDynamicData = mode == kClientArrays;
        gGraphicsCaps.useMappedDynamicBuffers = mode == kMappedRing;
    }

    // Reads the pixel at the midpoint of the rectangle in clip space, for example (-0.5, 0) for
    // kLeft, well away from the edge the two rectangles share.
    static GLTest::Pixel CentreOf(const Rect& rect)
    {
        return GLTest::ReadPixel(ToPixel((rect.x0 + rect.x1) * 0.5f), ToPixel((rect.y0 + rect.y1) * 0.5f));
    }
    static GLTest::Pixel ColorOf(const Rect& rect) { return GLTest::Pixel{rect.r, rect.g, rect.b, 255}; }

    const GfxDeviceStats& Stats() { return GetGraphicsDevice()->GetFrameStats(); }

    GraphicsCaps m_SavedCaps;
};

// Every render mode draws the same two rectangles from each kind of storage.
TEST_F(DynamicGLES2VBOTest, EveryModeDrawsFromEveryStorage)
{
    struct Mode
    {
        DynamicVBO::RenderMode mode;
        const char* name;
        GLenum glMode;
        // Triangles the frame statistics should report: 12 / 3 = 4 for the list, two for each of
        // two quads = 4, and 10 - 2 = 8 for the strip, whose four degenerate triangles count too.
        int primitives;
    };
    const Mode modes[] = {{DynamicVBO::kDrawIndexedTriangles, "indexed triangles", GL_TRIANGLES, 4},
                          {DynamicVBO::kDrawQuads, "quads", GL_TRIANGLES, 4},
                          {DynamicVBO::kDrawIndexedTriangleStrip, "indexed strip", GL_TRIANGLE_STRIP, 8}};
    for (int storage = kClientArrays; storage <= kMappedRing; ++storage)
    {
        UseStorage(static_cast<StorageMode>(storage));
        DynamicGLES2VBO vbo;
        for (const Mode& m : modes)
        {
            SCOPED_TRACE(testing::Message() << kStorageNames[storage] << ", " << m.name);
            void* vertices = nullptr;
            void* indices = nullptr;
            // All modes ask for 12 indices, but the strip releases 10 and the quads get no index
            // memory at all, so the draw has to follow the released counts rather than the
            // requested ones.
            ASSERT_TRUE(vbo.GetChunk(kPositionColor, 8, 12, m.mode, &vertices, &indices));
            WriteChunkRect(vertices, kLeft);
            // The second rectangle starts after four vertices of 16 bytes, so its indices are 4 to
            // 7.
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
                // Left rectangle, degenerate bridging triangles, right rectangle.
                const uint16_t strip[10] = {0, 1, 3, 2, 2, 4, 4, 5, 7, 6};
                std::memcpy(indices, strip, sizeof(strip));
                indexCount = 10;
            }
            else
                EXPECT_EQ(indices, nullptr);
            vbo.ReleaseChunk(8, indexCount);
            // Clearing before each draw keeps the previous mode's identical picture from
            // satisfying the pixel checks.
            gGL.glClear(GL_COLOR_BUFFER_BIT);
            GetGraphicsDevice()->ResetFrameStats();
            GLCallLayer::Reset();
            GLCallLayer::SetRecording(true);
            vbo.DrawChunk(PositionAndColor());
            GLCallLayer::SetRecording(false);
            const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].args[0].i, static_cast<int64_t>(m.glMode));
            // Argument 1 of glDrawElements is the index count. Quads were released with 0 indices,
            // yet must draw 8 / 4 * 6 = 12 from the quad index list.
            EXPECT_EQ(draws[0].args[1].i,
                      m.mode == DynamicVBO::kDrawQuads ? 12 : static_cast<int64_t>(indexCount));
            EXPECT_EQ(Stats().drawCalls, 1);
            EXPECT_EQ(Stats().triangles, m.primitives);
            EXPECT_EQ(Stats().vertices, 8);
            EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
            EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
        }
    }
}

// A plain strip gets a null index pointer even though six indices are requested, and is drawn by
// glDrawArrays with 4 - 2 = 2 triangles.
TEST_F(DynamicGLES2VBOTest, AStripChunkDrawsArraysWithoutIndices)
{
    for (int storage = kClientArrays; storage <= kRings; ++storage)
    {
        SCOPED_TRACE(kStorageNames[storage]);
        UseStorage(static_cast<StorageMode>(storage));
        DynamicGLES2VBO vbo;
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 6, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
        EXPECT_EQ(indices, nullptr);
        // Strip order: lower left, lower right, upper left, upper right.
        Mesh mesh({kRight});
        // The mesh stores its corners going round the rectangle, while a strip needs them in
        // zigzag, so the last two are swapped. Copied in mesh order, the second triangle would not
        // complete the rectangle.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i)
            std::memcpy(static_cast<uint8_t*>(vertices) + 16 * i, &mesh.vertices[order[i]], 16);
        vbo.ReleaseChunk(4, 0);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        GetGraphicsDevice()->ResetFrameStats();
        GLCallLayer::Reset();
        vbo.DrawChunk(PositionAndColor());
        EXPECT_EQ(GLCallLayer::Count("glDrawArrays"), 1u);
        EXPECT_EQ(Stats().triangles, 2);
        EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    }
}

// Runs on client arrays, where vertices stay out of buffer objects, so the one glBufferData
// recorded must be the upload of the quad index list.
TEST_F(DynamicGLES2VBOTest, AFourVertexQuadChunkUsesTheSharedQuadList)
{
    DynamicGLES2VBO vbo;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    WriteChunkRect(vertices, kRight);
    vbo.ReleaseChunk(4, 0);
    GLCallLayer::SetRecording(true);
    vbo.DrawChunk(PositionAndColor());
    GLCallLayer::SetRecording(false);

    const std::vector<GLCall> uploads = GLCallLayer::GetRecordedCalls("glBufferData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0].i, GL_ELEMENT_ARRAY_BUFFER);
    // The whole list goes up at once, whatever the chunk's size: 16380 quads * 6 indices * 2 bytes
    // = 196560 bytes.
    EXPECT_EQ(uploads[0].args[1].i, 196560);
    EXPECT_EQ(uploads[0].args[3].i, GL_STATIC_DRAW);
    // Argument 2 is the data pointer, so the memory behind it must still be readable after the
    // draw has returned.
    const uint16_t* list = reinterpret_cast<const uint16_t*>(uploads[0].args[2].i);
    // The first two quads of the list. Quad q uses vertices 4q to 4q + 3 as two triangles that
    // both end on its first corner, so the second quad is the first with 4 added to each index.
    const uint16_t expected[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list[i], expected[i]) << i;
    const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1].i, 6);
    // With an element buffer bound, the last argument is a byte offset rather than a pointer, so 0
    // means the draw starts at the list's first quad.
    EXPECT_EQ(draws[0].args[3].i, 0);
    EXPECT_NE(vbo.GetQuadIndexBuffer(), 0u);
    EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));

    // The list is uploaded once.
    GLCallLayer::Reset();
    // A released chunk can be drawn again without a new GetChunk, and the second draw finds the
    // list already in its buffer.
    vbo.DrawChunk(PositionAndColor());
    EXPECT_EQ(GLCallLayer::Count("glBufferData"), 0u);
}

// An indexed chunk is empty when either count is zero, while quads and plain strips depend on the
// vertex count alone. Drawing an empty chunk must make no GL call of any kind, not even a bind.
TEST_F(DynamicGLES2VBOTest, EmptyChunksDrawAndCountNothing)
{
    struct Case
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
    };
    const Case cases[] = {{DynamicVBO::kDrawIndexedTriangles, 0, 6},
                          {DynamicVBO::kDrawIndexedTriangles, 4, 0},
                          {DynamicVBO::kDrawIndexedTriangleStrip, 4, 0},
                          {DynamicVBO::kDrawQuads, 0, 0},
                          {DynamicVBO::kDrawTriangleStrip, 0, 0}};
    for (int storage = kClientArrays; storage <= kRings; ++storage)
    {
        UseStorage(static_cast<StorageMode>(storage));
        DynamicGLES2VBO vbo;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << kStorageNames[storage] << ", mode " << c.mode << ", "
                                            << c.vertices << " vertices, " << c.indices << " indices");
            void* vertices = nullptr;
            void* indices = nullptr;
            // The same buffer serves all the cases, so releasing an empty chunk must also leave it
            // able to lend the next one.
            ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 6, c.mode, &vertices, &indices));
            vbo.ReleaseChunk(c.vertices, c.indices);
            GetGraphicsDevice()->ResetFrameStats();
            GLCallLayer::Reset();
            vbo.DrawChunk(PositionAndColor());
            EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();
            EXPECT_EQ(Stats().drawCalls, 0);
            EXPECT_EQ(Stats().vertices, 0);
        }
    }
}

// The three storage modes exclude each other: client arrays have capacities and no rings, the
// mapped mode has one buffer for vertices and one for indices in the small slots, and the rotating
// mode fills all four ring slots. A count of 0 in the table means the ring pointer must be null.
TEST_F(DynamicGLES2VBOTest, StorageFollowsTheDeviceFlags)
{
    struct Case
    {
        StorageMode mode;
        int smallVertexBuffers, smallVertexSize, largeVertexBuffers, largeVertexSize;
        int smallIndexBuffers, smallIndexSize, largeIndexBuffers, largeIndexSize;
        uint32_t clientVertexBytes, clientIndexBytes;
    };
    const Case cases[] = {{kClientArrays, 0, 0, 0, 0, 0, 0, 0, 0, 8096, 4096},
                          {kMappedRing, 1, 32768, 0, 0, 1, 8096, 0, 0, 0, 0},
                          {kRings, 32, 8096, 32, 32768, 16, 4096, 32, 16384, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(kStorageNames[c.mode]);
        UseStorage(c.mode);
        DynamicGLES2VBO vbo;
        EXPECT_EQ(vbo.UsesClientArrays(), c.mode == kClientArrays);
        EXPECT_EQ(vbo.GetClientVertexCapacity(), c.clientVertexBytes);
        EXPECT_EQ(vbo.GetClientIndexCapacity(), c.clientIndexBytes);
        const StreamBufferRing* rings[4] = {vbo.GetSmallVertexRing(), vbo.GetLargeVertexRing(),
                                            vbo.GetSmallIndexRing(), vbo.GetLargeIndexRing()};
        const int counts[4] = {c.smallVertexBuffers, c.largeVertexBuffers, c.smallIndexBuffers,
                               c.largeIndexBuffers};
        const int sizes[4] = {c.smallVertexSize, c.largeVertexSize, c.smallIndexSize, c.largeIndexSize};
        for (int i = 0; i < 4; ++i)
        {
            if (counts[i] == 0)
            {
                EXPECT_EQ(rings[i], nullptr) << i;
                continue;
            }
            ASSERT_NE(rings[i], nullptr) << i;
            EXPECT_EQ(rings[i]->GetBufferCount(), counts[i]) << i;
            EXPECT_EQ(rings[i]->GetStorageSize(0), static_cast<uint32_t>(sizes[i])) << i;
        }
    }
}

// The choice between the rings depends on the rounded request size and on the small ring's current
// storage, so it can change as that ring grows.
TEST_F(DynamicGLES2VBOTest, RequestsTakeTheSmallOrTheLargeRing)
{
    UseStorage(kRings);
    DynamicGLES2VBO vbo;
    void* vertices = nullptr;
    void* indices = nullptr;
    // 12-byte vertices: 834 of them round up to 10240 bytes, 1667 to 20480.
    ASSERT_TRUE(vbo.GetChunk(1, 834, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(vbo.GetChunkVertexRing(), vbo.GetSmallVertexRing());
    vbo.ReleaseChunk(834, 0);
    ASSERT_TRUE(vbo.GetChunk(1, 1667, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(vbo.GetChunkVertexRing(), vbo.GetLargeVertexRing());
    vbo.ReleaseChunk(1667, 0);

    // The same rule over the scratch requests, at exactly 10000 and 20000 bytes.
    struct Case
    {
        uint32_t bytes;
        bool large;
    };
    // The edge lies at twice the small ring's 8096-byte storage: 16192 bytes still go to the small
    // ring and 16193 go to the large one.
    const Case cases[] = {{10000, false}, {16192, false}, {16193, true}, {20000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ChooseStreamBufferRing(vbo.GetSmallVertexRing(), vbo.GetLargeVertexRing(), c.bytes),
                  c.large ? vbo.GetLargeVertexRing() : vbo.GetSmallVertexRing());
    }

    // Once every small buffer has grown to 8192 bytes, every request goes to the large ring.
    StreamBufferRing* small = vbo.GetSmallVertexRing();
    // Each release moves on to the next buffer, so one full turn grows all of them, and the next
    // buffer is then the first one at its new size.
    for (int i = 0; i < small->GetBufferCount(); ++i)
    {
        ASSERT_NE(small->Acquire(8192), nullptr);
        small->Release(8192);
    }
    EXPECT_EQ(small->GetNextStorageSize(), 8192u);
    // Twice 8192 is 16384, which is half of the large ring's 32768, so even a 16-byte request now
    // goes large.
    EXPECT_EQ(ChooseStreamBufferRing(small, vbo.GetLargeVertexRing(), 16), vbo.GetLargeVertexRing());
}

TEST_F(DynamicGLES2VBOTest, RingsRotateAndGrowOneBufferAtATime)
{
    StreamBufferRing ring(GL_ARRAY_BUFFER, 100, 3, false);
    // The constructor rounds the requested 100 bytes up to 104, whereas a buffer that grows later
    // takes the exact size, as the 300 below shows.
    EXPECT_EQ(ring.GetStorageSize(0), 104u);
    EXPECT_EQ(ring.GetLastName(), 0u);
    std::vector<uint32_t> used;
    // Four turns over three buffers: the fourth must reuse the first buffer's name. A release of 0
    // still uploads and still advances the ring.
    for (int i = 0; i < 4; ++i)
    {
        void* memory = ring.Acquire(64);
        ASSERT_NE(memory, nullptr);
        GLCallLayer::Reset();
        ring.Release(0);
        EXPECT_EQ(GLCallLayer::Count("glBufferSubData"), 1u);
        used.push_back(ring.GetLastName());
    }
    EXPECT_NE(used[0], used[1]);
    EXPECT_NE(used[1], used[2]);
    EXPECT_EQ(used[3], used[0]);

    // A release above its buffer's storage respecifies that buffer only.
    ASSERT_NE(ring.Acquire(300), nullptr);
    GLCallLayer::Reset();
    // Counts were reset after Acquire, so this shows that a ring that doesn't map in place
    // reallocates on release. After four releases the next buffer is index 1, and that is the one
    // that grows.
    ring.Release(300);
    EXPECT_EQ(GLCallLayer::Count("glBufferData"), 1u);
    EXPECT_EQ(ring.GetStorageSize(1), 300u);
    EXPECT_EQ(ring.GetStorageSize(2), 104u);

    // A release of more than was acquired uploads only what was acquired.
    ASSERT_NE(ring.Acquire(40), nullptr);
    GLCallLayer::SetRecording(true);
    ring.Release(5000);
    GLCallLayer::SetRecording(false);
    const std::vector<GLCall> uploads = GLCallLayer::GetRecordedCalls("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[2].i, 40);
}

// The recorded calls as "name(arg, ...)", integers only.
std::vector<std::string> RecordedCallTexts()
{
    std::vector<std::string> texts;
    for (const GLCall& call : GLCallLayer::GetRecordedCalls())
    {
        std::string text = std::string(call.name) + "(";
        for (size_t i = 0; i < call.args.size(); ++i)
            text += (i != 0 ? ", " : "") + std::to_string(call.args[i].i);
        texts.push_back(text + ")");
    }
    return texts;
}

// This and MapText must match the format of RecordedCallTexts character for character, because
// whole call sequences are compared as strings.
std::string BindText(GLenum target, uint32_t name)
{
    return "glBindBuffer(" + std::to_string(target) + ", " + std::to_string(name) + ")";
}

// The range starts at offset 0, and the invalidate flag gives up the buffer's old contents, so a
// chunk must be written in full before it is drawn.
std::string MapText(GLenum target, uint32_t bytes)
{
    return "glMapBufferRangeEXT(" + std::to_string(target) + ", 0, " + std::to_string(bytes) + ", " +
           std::to_string(GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_BUFFER_BIT_EXT) + ")";
}

// Where buffers map by range, the rotating rings write a chunk straight into the next buffer: mapped on
// get, unmapped on release, never staged and uploaded.
TEST_F(DynamicGLES2VBOTest, RingsThatMapByRangeWriteEachBufferInPlace)
{
    const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
    // Mapping by range needs the unmap extension, the range extension and a loaded entry point. If
    // one is missing, the test is skipped rather than failed.
    if (!gGraphicsCaps.hasMapBuffer || extensions == nullptr ||
        std::strstr(extensions, "GL_EXT_map_buffer_range") == nullptr || gGL.glMapBufferRangeEXT == nullptr)
        GTEST_SKIP() << "no range mapping";
    // Without range mapping, and for the single mapped ring, nothing maps in place.
    gGraphicsCaps.hasMapBufferRange = false;
    EXPECT_FALSE(StreamBufferRing(GL_ARRAY_BUFFER, 100, 3, false, true).MapsInPlace());
    gGraphicsCaps.hasMapBufferRange = true;
    EXPECT_FALSE(StreamBufferRing(GL_ARRAY_BUFFER, 100, 1, true, true).MapsInPlace());
    // The last constructor argument asks for in-place mapping and defaults to off, so this ring
    // stages its data even though the device can map ranges.
    EXPECT_FALSE(StreamBufferRing(GL_ARRAY_BUFFER, 100, 3, false).MapsInPlace());

    UseStorage(kRings);
    DynamicGLES2VBO vbo;
    for (const StreamBufferRing* ring : {vbo.GetSmallVertexRing(), vbo.GetLargeVertexRing(),
                                         vbo.GetSmallIndexRing(), vbo.GetLargeIndexRing()})
        EXPECT_TRUE(ring->MapsInPlace());
    // Fresh rings hand out their buffers in order, so the chunk number is also the index of the
    // buffer it should use. The second pass proves that the release advanced both rings.
    for (int chunk = 0; chunk < 2; ++chunk)
    {
        SCOPED_TRACE(chunk);
        void* vertices = nullptr;
        void* indices = nullptr;
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        ASSERT_TRUE(
            vbo.GetChunk(kPositionColor, 8, 12, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
        const StreamBufferRing* vertexRing = vbo.GetChunkVertexRing();
        const StreamBufferRing* indexRing = vbo.GetChunkIndexRing();
        ASSERT_NE(vertexRing, nullptr);
        ASSERT_NE(indexRing, nullptr);
        const uint32_t vertexName = vertexRing->GetName(chunk);
        const uint32_t indexName = indexRing->GetName(chunk);
        // Both requests are rounded up to 1024 bytes before mapping: the vertices need 8 * 16 =
        // 128 and the indices 12 * 2 = 24. The buffers are left bound while the chunk is lent.
        EXPECT_EQ(RecordedCallTexts(), (std::vector<std::string>{BindText(GL_ARRAY_BUFFER, vertexName),
                                                                 MapText(GL_ARRAY_BUFFER, 1024),
                                                                 BindText(GL_ELEMENT_ARRAY_BUFFER, indexName),
                                                                 MapText(GL_ELEMENT_ARRAY_BUFFER, 1024)}));
        WriteChunkRect(vertices, kLeft);
        WriteChunkRect(static_cast<uint8_t*>(vertices) + 64, kRight);
        const uint16_t triangles[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        std::memcpy(indices, triangles, sizeof(triangles));
        // Clears what GetChunk recorded but leaves recording on, so the next comparison sees the
        // release alone.
        GLCallLayer::Reset();
        vbo.ReleaseChunk(8, 12);
        // Each buffer is bound again before its unmap, since another bind may have come between,
        // and the target then goes back to 0. A buffer left bound would make later client pointers
        // be taken as offsets.
        EXPECT_EQ(RecordedCallTexts(),
                  (std::vector<std::string>{
                      BindText(GL_ARRAY_BUFFER, vertexName), "glUnmapBufferOES(34962)",
                      BindText(GL_ARRAY_BUFFER, 0), BindText(GL_ELEMENT_ARRAY_BUFFER, indexName),
                      "glUnmapBufferOES(34963)", BindText(GL_ELEMENT_ARRAY_BUFFER, 0)}));
        GLCallLayer::SetRecording(false);
        EXPECT_EQ(vertexRing->GetLastName(), vertexName);
        EXPECT_EQ(indexRing->GetLastName(), indexName);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        vbo.DrawChunk(PositionAndColor());
        EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
        EXPECT_EQ(CentreOf(kRight), ColorOf(kRight));
    }

    // A buffer grows before it is mapped, alone; an acquisition given up without a release is unmapped by
    // the next one; a release above the acquired size uploads nothing.
    StreamBufferRing ring(GL_ARRAY_BUFFER, 100, 3, false, true);
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    ASSERT_NE(ring.Acquire(300), nullptr);
    // Only a release advances the ring, so this takes buffer 0 again: it ends the abandoned
    // mapping first, then maps 64 bytes without reallocating, as the buffer already holds 300.
    ASSERT_NE(ring.Acquire(64), nullptr);
    ring.Release(5000);
    GLCallLayer::SetRecording(false);
    const std::string grow = "glBufferData(34962, 300, 0, " + std::to_string(GL_STREAM_DRAW) + ")";
    // Three groups in order: the first Acquire binds, grows and maps, the second binds, unmaps and
    // maps, and the release binds, unmaps and unbinds. The 0 in the glBufferData text is its null
    // data pointer.
    EXPECT_EQ(RecordedCallTexts(),
              (std::vector<std::string>{
                  BindText(GL_ARRAY_BUFFER, ring.GetName(0)), grow, MapText(GL_ARRAY_BUFFER, 300),
                  BindText(GL_ARRAY_BUFFER, ring.GetName(0)), "glUnmapBufferOES(34962)",
                  MapText(GL_ARRAY_BUFFER, 64), BindText(GL_ARRAY_BUFFER, ring.GetName(0)),
                  "glUnmapBufferOES(34962)", BindText(GL_ARRAY_BUFFER, 0)}));
    EXPECT_EQ(ring.GetStorageSize(0), 300u);
    EXPECT_EQ(ring.GetStorageSize(1), 104u);
    EXPECT_EQ(ring.GetLastName(), ring.GetName(0));
    EXPECT_EQ(ring.GetNextIndex(), 1);
}

TEST_F(DynamicGLES2VBOTest, ScratchRequestsServeQuadConversionAndCustomIndices)
{
    UseStorage(kRings);
    DynamicGLES2VBO scratch;
    // The shared acquire and release functions serve requests from whichever buffer is registered
    // here.
    SetSharedBufferOwnerGLES20(&scratch);
    struct Case
    {
        GLenum target;
        uint32_t bytes;
        StreamBufferRing* ring;
    };
    // Twice the small index ring's 4096 bytes is half the large one's 16384: index requests all go large.
    const Case cases[] = {{GL_ARRAY_BUFFER, 10000, scratch.GetSmallVertexRing()},
                          {GL_ARRAY_BUFFER, 20000, scratch.GetLargeVertexRing()},
                          {GL_ELEMENT_ARRAY_BUFFER, 100, scratch.GetLargeIndexRing()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        ASSERT_NE(AcquireSharedBufferGLES20(c.target, c.bytes), nullptr);
        // Release takes no target and acts on the last acquisition. It returns the name of the
        // buffer that received the data, which is compared with the expected ring's last name to
        // show which ring served the request.
        const uint32_t name = ReleaseSharedBufferGLES20(0);
        EXPECT_NE(name, 0u);
        EXPECT_EQ(name, c.ring->GetLastName());
    }
    // Another target finds no ring once the last one was released.
    EXPECT_EQ(AcquireSharedBufferGLES20(GL_TEXTURE_2D, 16), nullptr);

    UseStorage(kClientArrays);
    DynamicGLES2VBO client;
    SetSharedBufferOwnerGLES20(&client);
    EXPECT_NE(AcquireSharedBufferGLES20(GL_ARRAY_BUFFER, 20000), nullptr);
    // Client storage grows to fit: 20000 bytes round up to 20 * 1024 = 20480, above the initial
    // 8096.
    EXPECT_EQ(client.GetClientVertexCapacity(), 20480u);
    // Name 0 means that no buffer object holds the data, so it has to be read from client memory.
    EXPECT_EQ(ReleaseSharedBufferGLES20(0), 0u);
    EXPECT_EQ(AcquireSharedBufferGLES20(GL_TEXTURE_2D, 16), nullptr);
    // The registered owner is a local of this test, so it is cleared before that object is
    // destroyed.
    SetSharedBufferOwnerGLES20(nullptr);
}

TEST_F(DynamicGLES2VBOTest, RecreateMakesNewRingsAndForgetsTheQuadList)
{
    UseStorage(kRings);
    DynamicGLES2VBO vbo;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    WriteChunkRect(vertices, kLeft);
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(PositionAndColor());
    ASSERT_NE(vbo.GetQuadIndexBuffer(), 0u);
    GLCallLayer::Reset();
    vbo.Recreate();
    // A zero name marks the list as not uploaded, so the next quad draw has to build it again.
    EXPECT_EQ(vbo.GetQuadIndexBuffer(), 0u);
    // One glGenBuffers call per ring and one glBufferData call per buffer, 112 in all. The quad
    // list is not among them, since it waits for a quad draw.
    EXPECT_EQ(GLCallLayer::Count("glGenBuffers"), 4u);
    EXPECT_EQ(GLCallLayer::Count("glBufferData"), 32u + 32u + 16u + 32u);

    gGL.glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(vbo.GetChunk(kPositionColor, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    WriteChunkRect(vertices, kLeft);
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(PositionAndColor());
    EXPECT_EQ(CentreOf(kLeft), ColorOf(kLeft));
}

// The list covers 16380 quads, or 65520 vertices, so its highest index is 65519, which still fits
// in 16 bits. One quad more must be refused with a logged error.
TEST_F(DynamicGLES2VBOTest, QuadChunksBeyondTheQuadListAreRefused)
{
    DynamicGLES2VBO vbo;
    void* vertices = nullptr;
    void* indices = nullptr;
    LogCapture log;
    EXPECT_FALSE(vbo.GetChunk(kPositionColor, kQuadIndexListQuads * 4 + 4, 0, DynamicVBO::kDrawQuads,
                              &vertices, &indices));
    EXPECT_EQ(vertices, nullptr);
    EXPECT_TRUE(log.HasMessage("exceeds the 16380 quads of the quad index list"));
    // A refused request lends nothing, so no ReleaseChunk is owed for it and the next GetChunk can
    // follow directly.
    EXPECT_FALSE(vbo.IsLendingChunk());
    EXPECT_TRUE(vbo.GetChunk(kPositionColor, kQuadIndexListQuads * 4, 0, DynamicVBO::kDrawQuads, &vertices,
                             &indices));
    // The request at the exact limit did lend a chunk, so it is handed back, with nothing used,
    // before the buffer is destroyed.
    vbo.ReleaseChunk(0, 0);
}
} // namespace
