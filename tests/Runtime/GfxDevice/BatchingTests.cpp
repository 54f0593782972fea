/*
 * Drives static batching, dynamic batching and skinning from their Begin call through the calls
 * for each mesh to End, then compares recorded draws, frame statistics and allocated bytes with
 * values worked out by hand. The base fixture installs the recording device as the global one, and
 * the skinning fixture adds a job with known input and output. InterleavedMesh supplies vertex
 * data together with its layout. Two tests need no device and call the vertex transform and the
 * skinning job entry directly. The tick source and the job scheduler are shared by the whole
 * process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/TransformVertices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "core-math/Vector3.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/BatchingTestDevice.h"

namespace
{
// The device is a member, so each test starts with its own empty draw list and its own frame
// statistics.
class BatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGraphicsDevice(&m_Device);
        // Only the position is bound here; the test that checks transformed normals binds its own
        // assignments.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    // Runs before m_Device is destroyed, so the global pointer does not outlive the device it
    // names.
    void TearDown() override { SetGraphicsDevice(nullptr); }

    BatchingTestDevice m_Device;
    ChannelAssignments m_Channels;
};

// Writes the fourth column of a default matrix, which these tests use as the identity. Get takes
// the row first and then the column.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// Positions and normals interleaved in one stream, the way a mesh hands them to a buffer.
struct InterleavedMesh
{
    std::vector<float> floats;
    VertexBufferData data;

    // The normals are either empty or at least as many as the positions, because both lists are
    // read with the same index.
    explicit InterleavedMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals = {})
    {
        // Clears the channels and streams that are not filled below, so a mesh without normals
        // carries no stray description of them.
        std::memset(&data, 0, sizeof(data));
        const bool hasNormals = !normals.empty();
        for (size_t i = 0; i < positions.size(); ++i)
        {
            floats.insert(floats.end(), {positions[i].x, positions[i].y, positions[i].z});
            if (hasNormals)
                floats.insert(floats.end(), {normals[i].x, normals[i].y, normals[i].z});
        }
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        if (hasNormals)
        {
            data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
            data.streams[0].channelMask |= 1u << kShaderChannelNormal;
        }
        // Three position floats take 12 bytes, so the normals start at byte 12 and a vertex with
        // both takes 24.
        data.streams[0].stride = static_cast<uint8_t>(hasNormals ? 24 : 12);
        // Taken after the loop because each insert may move the vector's storage. It points into
        // this object, so the mesh has to live as long as its data is used, and a copy would still
        // point at the original's floats.
        data.data = reinterpret_cast<uint8_t*>(floats.data());
        data.dataSize = static_cast<uint32_t>(floats.size() * sizeof(float));
        data.vertexCount = static_cast<uint32_t>(positions.size());
    }
};

// Copies 12 bytes at once, which relies on x, y and z lying next to each other; memcpy also spares
// the byte offset any alignment rule.
Vector3f ReadVector(const std::vector<uint8_t>& bytes, size_t offset)
{
    Vector3f v;
    std::memcpy(&v.x, bytes.data() + offset, 12);
    return v;
}

// Strips are joined by repeating the last index of one and the first of the next, here 3 and 4,
// which yields triangles without area. Triangles in a strip alternate their winding by position,
// so a strip has to start at an even place to keep its facing. The second strip starts at place 6,
// and its odd count of 3 is padded by repeating index 6.
TEST_F(BatchingTest, StaticStripsJoinWithDegenerateIndicesAndPadOddCounts)
{
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    const uint16_t combined[] = {0, 1, 2, 3, 4, 5, 6};
    const Matrix4x4f world = Translation(1, 2, 3);

    m_Device.BeginStaticBatching(m_Channels, kPrimitiveTriangleStrip);
    EXPECT_EQ(m_Device.StaticBatchMesh(0, 4, combined, 0, 4), 1);
    // The start is given in bytes: 8 bytes are four 16-bit indices, so this mesh reads 4, 5, 6.
    // The return value is the number of meshes in the batch so far.
    EXPECT_EQ(m_Device.StaticBatchMesh(4, 3, combined, 8, 3), 2);
    m_Device.EndStaticBatching(*vbo, world, kUniformScaleTransform, 0);

    ASSERT_EQ(m_Device.draws.size(), 1u);
    const RecordedBatchDraw& draw = m_Device.draws[0];
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(draw.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draw.rangeBegin, 0u);
    // The highest vertex used, not the end of the range.
    EXPECT_EQ(draw.rangeEnd, 6u);
    EXPECT_EQ(draw.vertexCount, 7u);
    EXPECT_TRUE(CompareApproximately(draw.world, world));
    EXPECT_EQ(draw.targetMap, m_Channels.GetTargetMap());

    const GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedObjects, 2);
    // A strip of 10 indices holds 10 - 2 = 8 triangles; the joining ones without area are counted
    // too.
    EXPECT_EQ(stats.batchedPrimitives, 8);
    EXPECT_EQ(stats.batchedVertices, 7);
}

TEST_F(BatchingTest, StaticTrianglesKeepTheirIndicesAndCountPrimitives)
{
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    // The three leading 9s belong to no mesh. Byte offset 6 skips them, and byte offset 18 leads
    // to element 9, where the second mesh reads 8, 9, 10.
    const uint16_t combined[] = {9, 9, 9, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    m_Device.BeginStaticBatching(m_Channels, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.StaticBatchMesh(2, 6, combined, 6, 6), 1);
    EXPECT_EQ(m_Device.StaticBatchMesh(8, 3, combined, 18, 3), 2);
    m_Device.EndStaticBatching(*vbo, Matrix4x4f(), kNoScaleTransform, 0);

    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].indices, (std::vector<uint16_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The range starts at the first mesh's first vertex, which is 2 here, and not at 0.
    EXPECT_EQ(m_Device.draws[0].rangeBegin, 2u);
    EXPECT_EQ(m_Device.draws[0].rangeEnd, 10u);
    // Nine indices make three triangles, and the vertex count is the sum of the meshes' own
    // counts, 6 + 3.
    EXPECT_EQ(m_Device.GetFrameStats().batchedPrimitives, 3);
    EXPECT_EQ(m_Device.GetFrameStats().batchedVertices, 9);
}

TEST_F(BatchingTest, BatchingTimeIsTheTicksFromBeginToEnd)
{
    // Static storage lets the lambda reach the counter without a capture. It is set again below so
    // that a repeated run in the same process starts from 100 too.
    static uint64_t s_Tick;
    s_Tick = 100;
    // Each read moves the clock on by 250 ticks.
    SetMachTickSourceOverride([] { return (s_Tick += 250) - 250; });
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    const uint16_t triangle[] = {0, 1, 2};
    m_Device.BeginStaticBatching(m_Channels, kPrimitiveTriangles);
    m_Device.StaticBatchMesh(0, 3, triangle, 0, 3);
    m_Device.EndStaticBatching(*vbo, Matrix4x4f(), kNoScaleTransform, 0);
    // Begin reads 100 and End reads 350. A further clock read in between would make the difference
    // 500, so this also pins the number of reads.
    EXPECT_EQ(m_Device.GetFrameStats().batchingTime, 250u);

    const InterleavedMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    m_Device.BeginDynamicBatching(m_Channels, 1u << kShaderChannelVertex, 3, 3, kPrimitiveTriangles);
    m_Device.DynamicBatchMesh(Matrix4x4f(), mesh.data, 0, 3, triangle, 0, 3);
    m_Device.EndDynamicBatching(kNoScaleTransform);
    SetMachTickSourceOverride(nullptr);
    // The dynamic batch reads 600 and 850, and its 250 ticks are added to the 250 of the static
    // batch within the same frame.
    EXPECT_EQ(m_Device.GetFrameStats().batchingTime, 500u);
    EXPECT_EQ(m_Device.GetFrameStats().batches, 2);
}

TEST_F(BatchingTest, StaticMeshBeyondTheScratchIsLeftOut)
{
    LogCapture capture;
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    const int capacity = GfxDevice::GetStaticBatchIndexCapacity();
    EXPECT_EQ(capacity, 49152);
    // With 49149 indices in the first mesh, one triangle fills the scratch to exactly 49152. Every
    // index is 0, so a single vertex is enough for it.
    std::vector<uint16_t> indices(static_cast<size_t>(capacity) - 3, 0);
    const uint16_t triangle[] = {1, 2, 3};

    m_Device.BeginStaticBatching(m_Channels, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.StaticBatchMesh(0, 1, indices.data(), 0, static_cast<uint32_t>(indices.size())), 1);
    EXPECT_EQ(m_Device.StaticBatchMesh(1, 3, triangle, 0, 3), 2);
    // Exactly full; one more triangle would overflow.
    EXPECT_EQ(m_Device.StaticBatchMesh(1, 3, triangle, 0, 3), 2);
    EXPECT_TRUE(capture.HasMessage("does not fit the static batch of 49152 indices"));
    // The refused mesh does not spoil the batch: its call returned the unchanged count of 2, and
    // End still draws the two that were accepted.
    m_Device.EndStaticBatching(*vbo, Matrix4x4f(), kNoScaleTransform, 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].indices.size(), static_cast<size_t>(capacity));
    EXPECT_EQ(m_Device.GetFrameStats().batchedObjects, 2);
}

// Dynamic batching copies the vertices of each mesh into one chunk, already moved by that mesh's
// matrix, and shifts its indices to where its vertices landed. The test uses a translation for the
// first mesh and a rotation for the second, so positions and normals have to be treated
// differently.
TEST_F(BatchingTest, DynamicBatchRebasesIndicesAndTransformsVertices)
{
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    const InterleavedMesh first({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    // A second mesh drawn from vertices 2 to 4 of its data.
    const InterleavedMesh second({{9, 9, 9}, {9, 9, 9}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
                                 {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    const uint16_t triangle[] = {2, 3, 4};

    // Sets a world matrix that must not show up in the draw: the vertices are already transformed
    // when they are written, so applying it as well would move them twice.
    m_Device.SetWorldMatrix(Translation(7, 7, 7));
    m_Device.BeginDynamicBatching(channels, mask, 16, 16, kPrimitiveTriangles);
    // The mode can be checked before any mesh is added, because the chunk is requested while the
    // batch begins.
    EXPECT_EQ(m_Device.dynamic.chunkMode, DynamicVBO::kDrawIndexedTriangles);
    EXPECT_EQ(m_Device.DynamicBatchMesh(Translation(10, 0, 0), first.data, 0, 4, quad, 0, 6), 1);
    Matrix4x4f rotateZ; // 90 degrees about z: x goes to y
    rotateZ.Get(0, 0) = 0;
    rotateZ.Get(0, 1) = -1;
    rotateZ.Get(1, 0) = 1;
    rotateZ.Get(1, 1) = 0;
    // Vertices 0 and 1 at (9, 9, 9) lie before the given first vertex and must not be copied, so
    // the batch grows by 3 vertices and not by 5.
    EXPECT_EQ(m_Device.DynamicBatchMesh(rotateZ, second.data, 2, 3, triangle, 0, 3), 2);
    m_Device.EndDynamicBatching(kNoScaleTransform);

    ASSERT_EQ(m_Device.draws.size(), 1u);
    const RecordedBatchDraw& draw = m_Device.draws[0];
    // The first mesh is rebased by 0, the second by 4 - 2.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    ASSERT_EQ(draw.vertexCount, 7u);
    EXPECT_TRUE(CompareApproximately(draw.world, Matrix4x4f()));
    const size_t stride = 24;
    // Vertex 2 is (1, 1, 0) moved by 10 in x. Vertices 5 and 6 come from (2, 0, 0) and (0, 2, 0)
    // of the second mesh, which the rotation takes to (0, 2, 0) and (-2, 0, 0). Its normal (0, 1,
    // 0) turns to (-1, 0, 0), while the first mesh's normals stay as they are because a
    // translation does not affect directions.
    const struct
    {
        size_t vertex;
        Vector3f position;
        Vector3f normal;
    } expected[] = {{0, {10, 0, 0}, {0, 0, 1}}, {2, {11, 1, 0}, {0, 0, 1}}, {5, {0, 2, 0}, {-1, 0, 0}},
                    {6, {-2, 0, 0}, {-1, 0, 0}}};
    for (const auto& e : expected)
    {
        const Vector3f p = ReadVector(draw.vertices, e.vertex * stride);
        // The normal follows the three position floats, so it starts 12 bytes into the vertex.
        const Vector3f n = ReadVector(draw.vertices, e.vertex * stride + 12);
        EXPECT_NEAR(p.x, e.position.x, 1e-5f) << e.vertex;
        EXPECT_NEAR(p.y, e.position.y, 1e-5f) << e.vertex;
        EXPECT_NEAR(p.z, e.position.z, 1e-5f) << e.vertex;
        EXPECT_NEAR(n.x, e.normal.x, 1e-5f) << e.vertex;
        EXPECT_NEAR(n.y, e.normal.y, 1e-5f) << e.vertex;
        EXPECT_NEAR(n.z, e.normal.z, 1e-5f) << e.vertex;
    }
    const GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedObjects, 2);
    EXPECT_EQ(stats.batchedPrimitives, 3);
    EXPECT_EQ(stats.batchedVertices, 7);
}

TEST_F(BatchingTest, DynamicSingleMeshIsRebasedByZero)
{
    const InterleavedMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    // The bounds of 4 vertices and 6 indices are exactly what the mesh needs, so this also checks
    // that a full chunk is still accepted.
    m_Device.BeginDynamicBatching(m_Channels, 1u << kShaderChannelVertex, 4, 6, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.DynamicBatchMesh(Matrix4x4f(), mesh.data, 0, 4, quad, 0, 6), 1);
    m_Device.EndDynamicBatching(kNoScaleTransform);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m_Device.dynamic.releasedVertices, 4u);
    EXPECT_EQ(m_Device.dynamic.releasedIndices, 6u);
}

TEST_F(BatchingTest, DynamicStripsJoinLikeStaticOnes)
{
    const InterleavedMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}});
    const uint16_t strip[] = {0, 1, 2, 3};
    const uint16_t odd[] = {2, 3, 4};
    m_Device.BeginDynamicBatching(m_Channels, 1u << kShaderChannelVertex, 16, 16, kPrimitiveTriangleStrip);
    EXPECT_EQ(m_Device.dynamic.chunkMode, DynamicVBO::kDrawIndexedTriangleStrip);
    m_Device.DynamicBatchMesh(Matrix4x4f(), mesh.data, 0, 4, strip, 0, 4);
    // The two ranges share vertices 2 and 3 of the mesh. They are written once for each call, so
    // the chunk holds 4 + 3 = 7 vertices, and the second strip uses its own copies.
    m_Device.DynamicBatchMesh(Matrix4x4f(), mesh.data, 2, 3, odd, 0, 3);
    m_Device.EndDynamicBatching(kNoScaleTransform);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    // Second mesh rebased by 4 - 2: 4, 5, 6.
    EXPECT_EQ(m_Device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(m_Device.GetFrameStats().batchedPrimitives, 8);
}

// A mesh that is refused must add neither vertices nor indices to the chunk, and the reason is
// logged.
TEST_F(BatchingTest, DynamicMeshesThatCannotBeWrittenAreLeftOut)
{
    const InterleavedMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const uint16_t good[] = {0, 1, 2};
    const uint16_t outside[] = {0, 1, 3};
    InterleavedMesh truncated({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The vertex count still says 3, which needs 36 bytes at stride 12, but only the first two
    // vertices lie within 24 bytes.
    truncated.data.dataSize = 24;
    // Each row spoils one thing and names a part of the message expected for it. Index 3 lies
    // outside vertices 0 to 2, and a range of 3 vertices from vertex 1 would end at 4 in a mesh of
    // 3. The normal row asks for a channel that the mesh does not have.
    struct Case
    {
        const char* name;
        uint32_t mask;
        const VertexBufferData* data;
        uint32_t firstVertex;
        uint32_t vertexCount;
        const uint16_t* indices;
        const char* message;
    } cases[] = {
        {"index outside the vertices", 1u << kShaderChannelVertex, &mesh.data, 0, 3, outside, "outside its data"},
        {"range past the data", 1u << kShaderChannelVertex, &mesh.data, 1, 3, good, "outside its data"},
        {"data shorter than its vertices", 1u << kShaderChannelVertex, &truncated.data, 0, 3, good,
         "outside its data"},
        {"missing normal", (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), &mesh.data, 0, 3, good,
         "lacks a channel of the batch"},
        {"more vertices than the chunk", 1u << kShaderChannelVertex, &mesh.data, 0, 3, good, "does not fit"},
    };
    for (const Case& c : cases)
    {
        // Made anew for each row, so that a message logged for an earlier one does not count for
        // this one.
        LogCapture capture;
        m_Device.draws.clear();
        // Only the last row gets a chunk too small for its 3 vertices; the others have room for 8,
        // so that their own reason is what stops them.
        const uint32_t maxVertices = std::strcmp(c.message, "does not fit") == 0 ? 2 : 8;
        m_Device.BeginDynamicBatching(m_Channels, c.mask, maxVertices, 8, kPrimitiveTriangles);
        EXPECT_EQ(m_Device.DynamicBatchMesh(Matrix4x4f(), *c.data, c.firstVertex, c.vertexCount, c.indices, 0, 3), 0)
            << c.name;
        EXPECT_TRUE(capture.HasMessage(c.message)) << c.name;
        m_Device.EndDynamicBatching(kNoScaleTransform);
        EXPECT_EQ(m_Device.dynamic.releasedVertices, 0u) << c.name;
        EXPECT_EQ(m_Device.dynamic.releasedIndices, 0u) << c.name;
    }
}

TEST_F(BatchingTest, DynamicBatchWithoutAChunkDrawsNothing)
{
    const InterleavedMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const uint16_t triangle[] = {0, 1, 2};
    // Covers two ways to end up without a chunk: a dynamic buffer that refuses the request, then a
    // device that has no dynamic buffer at all. In the first, the double still hands out pointers,
    // so the batch has to heed the returned false.
    for (bool hasDynamic : {true, false})
    {
        m_Device.hasDynamic = hasDynamic;
        m_Device.dynamic.grant = false;
        m_Device.BeginDynamicBatching(m_Channels, 1u << kShaderChannelVertex, 3, 3, kPrimitiveTriangles);
        EXPECT_EQ(m_Device.DynamicBatchMesh(Matrix4x4f(), mesh.data, 0, 3, triangle, 0, 3), 0);
        // End is still called after a failed Begin and has to cope with that, without drawing or
        // counting a batch.
        m_Device.EndDynamicBatching(kNoScaleTransform);
    }
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_EQ(m_Device.GetFrameStats().batches, 0);
}

TEST(TransformVerticesTest, ChannelsFromSeveralStreamsInterleaveInChannelOrder)
{
    // Positions in one stream, colour, uv and tangent in another.
    const float positions[] = {1, 2, 3, 4, 5, 6};
    // The members add up to 4 + 8 + 16 = 28 bytes without padding, and that size is the stride for
    // all three channels read from this array.
    struct Other
    {
        uint8_t color[4];
        float uv[2];
        float tangent[4];
    } others[2] = {{{1, 2, 3, 4}, {0.25f, 0.5f}, {1, 0, 0, -1}}, {{5, 6, 7, 8}, {0.75f, 1}, {0, 1, 0, 1}}};
    TransformVerticesSource source;
    // Channels left null by this, such as the normal, take no room in the output; the 40-byte
    // stride below counts on that.
    std::memset(&source, 0, sizeof(source));
    source.channels[kShaderChannelVertex] = reinterpret_cast<const uint8_t*>(positions);
    source.strides[kShaderChannelVertex] = 12;
    source.channels[kShaderChannelColor] = others[0].color;
    source.channels[kShaderChannelTexCoord0] = reinterpret_cast<const uint8_t*>(others[0].uv);
    source.channels[kShaderChannelTangent] = reinterpret_cast<const uint8_t*>(others[0].tangent);
    source.strides[kShaderChannelColor] = source.strides[kShaderChannelTexCoord0] =
        source.strides[kShaderChannelTangent] = sizeof(Other);

    Matrix4x4f m = Translation(10, 20, 30);
    m.Get(0, 0) = 2; // x doubled
    // Position, colour, uv and tangent follow each other at bytes 0, 12, 16 and 24, which makes 40
    // bytes a vertex.
    const size_t stride = 12 + 4 + 8 + 16;
    std::vector<uint8_t> out(2 * stride, 0);
    TransformVertices(source, out.data(), m, 2, true);

    float f[10];
    std::memcpy(f, out.data() + stride, 12);
    // The second position (4, 5, 6) becomes (2 * 4 + 10, 5 + 20, 6 + 30).
    EXPECT_FLOAT_EQ(f[0], 18.0f);
    EXPECT_FLOAT_EQ(f[1], 25.0f);
    EXPECT_FLOAT_EQ(f[2], 36.0f);
    EXPECT_EQ(std::memcmp(out.data() + stride + 12, others[1].color, 4), 0);
    // These 24 bytes cover the uv in f[0] and f[1] and the tangent in f[2] to f[5].
    std::memcpy(f, out.data() + stride + 16, 24);
    EXPECT_FLOAT_EQ(f[0], 0.75f);
    EXPECT_FLOAT_EQ(f[1], 1.0f);
    // The tangent is a direction (no translation) and keeps its w. The split streams take the portable
    // loop, which divides directions by the length of the matrix's first column (2 here).
    EXPECT_FLOAT_EQ(f[2], 0.0f);
    EXPECT_FLOAT_EQ(f[3], 0.5f);
    EXPECT_FLOAT_EQ(f[4], 0.0f);
    EXPECT_FLOAT_EQ(f[5], 1.0f);
    // The first vertex's tangent has x doubled to 2 and divided by 2 again, which gives 1, and its
    // w of -1 comes through unchanged.
    std::memcpy(f, out.data() + 24, 16);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[3], -1.0f);
}

// Skinning: one bone translating by (0, 5, 0), every vertex fully on it.
class SkinningTest : public BatchingTest
{
protected:
    // Fills a job that can run as it stands. The bone matrices are allocated for each job, and the
    // tests expect the device to give them back whether it accepts the job or refuses it.
    void MakeJob(SkinJob& info)
    {
        ClearSkinJob(info);
        info.inVertices = reinterpret_cast<const uint8_t*>(m_Positions);
        info.outVertices = reinterpret_cast<uint8_t*>(m_Output);
        info.inStride = info.outStride = 12;
        info.vertexCount = 2;
        info.influences = m_Skin;
        // With one bone a vertex, an influence is just the bone's index and no weights are needed,
        // so m_Skin holds one integer for each vertex.
        info.bonesPerVertex = 1;
        info.boneCount = 1;
        AllocateSkinJobBoneMatrices(info, 1);
        ASSERT_NE(info.boneMatrices, nullptr);
        const Matrix4x4f bone = Translation(0, 5, 0);
        std::memcpy(info.boneMatrices, bone.GetPtr(), 64);
    }

    // Comparing this count before and after a test shows whether bone matrices were left
    // allocated.
    size_t AllocatedBytes() { return GetMemoryManager().GetAllocator(kMemSkinning)->GetAllocatedBytes(); }

    // The vertices (1, 0, 0) and (0, 0, 2) come out as (1, 5, 0) and (0, 5, 2).
    float m_Positions[6] = {1, 0, 0, 0, 0, 2};
    float m_Output[6] = {};
    int32_t m_Skin[2] = {0, 0};
};

TEST_F(SkinningTest, UnmappableStreamFreesTheBonesAndQueuesNothing)
{
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    const size_t before = AllocatedBytes();
    SkinJob info;
    MakeJob(info);
    // Proves that the counter sees the bone allocation; otherwise the equality check below would
    // pass without meaning anything.
    EXPECT_GT(AllocatedBytes(), before);

    m_Device.BeginSkinning(1);
    // The buffer is not mappable by default. SkinMesh frees the bones before it returns, as the
    // next check runs ahead of EndSkinning.
    EXPECT_FALSE(m_Device.SkinMesh(info, vbo));
    EXPECT_EQ(AllocatedBytes(), before);
    m_Device.EndSkinning();
    EXPECT_EQ(vbo->unmapCount, 0);
    // The job's own output would hold 5 here if it had been run in spite of the refusal.
    EXPECT_FLOAT_EQ(m_Output[1], 0.0f);
}

TEST_F(SkinningTest, JobsWriteIntoTheMappedStreamOrTheirOwnMemory)
{
    // The 2 only asks for a scheduler to exist, since CreateJobScheduler takes no count. With 0
    // the same jobs run without one.
    for (int workers : {0, 2})
    {
        if (workers > 0)
        {
            CreateJobScheduler();
            ASSERT_NE(GetJobScheduler(), nullptr);
        }
        RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
        vbo->mappable = true;
        vbo->mappedStride = 12;
        vbo->mapped.assign(24, 0);
        // Both passes share the fixture's output, so it is cleared to keep the first pass's
        // results from satisfying the second.
        std::fill(std::begin(m_Output), std::end(m_Output), 0.0f);
        const size_t before = AllocatedBytes();

        SkinJob mapped;
        SkinJob own;
        MakeJob(mapped);
        MakeJob(own);
        m_Device.BeginSkinning(2);
        EXPECT_TRUE(m_Device.SkinMesh(mapped, vbo));
        // Without a buffer the job writes to the outVertices set in MakeJob; with one, the mapped
        // stream takes its place.
        EXPECT_TRUE(m_Device.SkinMesh(own, nullptr));
        // Workers may still be writing until this returns, so neither output is read before it.
        m_Device.EndSkinning();

        EXPECT_EQ(vbo->mapCount, 1);
        EXPECT_EQ(vbo->unmapCount, 1);
        // Workers take memory of their own as they start, so only the inline pass can count bytes.
        if (workers == 0)
        {
            EXPECT_EQ(AllocatedBytes(), before);
        }
        float written[6];
        std::memcpy(written, vbo->mapped.data(), sizeof(written));
        const float expected[6] = {1, 5, 0, 0, 5, 2};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_FLOAT_EQ(written[i], expected[i]) << workers << " " << i;
            EXPECT_FLOAT_EQ(m_Output[i], expected[i]) << workers << " " << i;
        }
        // The scheduler is global, so it is taken down here to keep later tests from running with
        // it.
        if (workers > 0)
            DestroyJobScheduler();
    }
}

TEST_F(SkinningTest, JobsBeyondTheBatchOrTheStreamAreRefused)
{
    LogCapture capture;
    RecordingBatchVBO* small = static_cast<RecordingBatchVBO*>(m_Device.CreateVBO());
    small->mappable = true;
    small->mappedStride = 12;
    small->mapped.assign(12, 0); // one vertex, the job writes two
    const size_t before = AllocatedBytes();
    SkinJob first;
    SkinJob second;
    SkinJob third;
    MakeJob(first);
    MakeJob(second);
    MakeJob(third);

    m_Device.BeginSkinning(1);
    // The refusal comes after the stream was mapped, so it has to be unmapped at once; the count
    // is checked before EndSkinning.
    EXPECT_FALSE(m_Device.SkinMesh(first, small));
    EXPECT_TRUE(capture.HasMessage("does not fit the vertex stream"));
    EXPECT_EQ(small->unmapCount, 1);
    // The batch was opened for one job, yet this one is accepted because the refused job did not
    // use up the place. The third is then one too many.
    EXPECT_TRUE(m_Device.SkinMesh(second, nullptr));
    EXPECT_FALSE(m_Device.SkinMesh(third, nullptr));
    EXPECT_TRUE(capture.HasMessage("More skinned meshes than the skinning batch was opened for"));
    m_Device.EndSkinning();
    // Covers all three jobs: the bones of the two refused ones and of the one that ran.
    EXPECT_EQ(AllocatedBytes(), before);
}

TEST(SkinMeshJobTest, RecordsThatDescribeNoDeformationWriteNothing)
{
    float in[3] = {1, 2, 3};
    float out[3] = {-1, -1, -1};
    int32_t skin = 0;
    // Each function breaks a sound job in one way. A normal at offset 4 needs 12 bytes and would
    // end at 16, beyond the stride of 12, and so would a copy of 8 bytes from offset 8.
    struct Case
    {
        const char* name;
        void (*breakIt)(SkinJob&);
    } cases[] = {
        {"three bones a vertex", [](SkinJob& i) { i.bonesPerVertex = 3; }},
        {"stride too small for the normal", [](SkinJob& i) { i.skinNormals = true; i.normalOffset = 4; }},
        {"no destination", [](SkinJob& i) { i.outVertices = nullptr; }},
        {"no influences", [](SkinJob& i) { i.influences = nullptr; }},
        {"copy range past the vertex", [](SkinJob& i) { i.copyOffset = 8; i.copySize = 8; }},
    };
    for (const Case& c : cases)
    {
        SkinJob info;
        ClearSkinJob(info);
        info.inVertices = reinterpret_cast<const uint8_t*>(in);
        info.outVertices = reinterpret_cast<uint8_t*>(out);
        info.inStride = info.outStride = 12;
        info.vertexCount = 1;
        info.influences = &skin;
        info.bonesPerVertex = 1;
        info.boneCount = 1;
        AllocateSkinJobBoneMatrices(info, 1);
        const Matrix4x4f identity;
        std::memcpy(info.boneMatrices, identity.GetPtr(), 64);
        // The unbroken job runs first and writes 1 through the identity bone, so a missing write
        // later can only come from the change made by breakIt.
        EXPECT_TRUE(IsSkinJobRunnable(info)) << c.name;
        EXPECT_EQ(SkinJobEntry(&info), 0) << c.name;
        EXPECT_FLOAT_EQ(out[0], 1.0f) << c.name;
        out[0] = -1;
        c.breakIt(info);
        EXPECT_FALSE(IsSkinJobRunnable(info)) << c.name;
        // Called in spite of the failed check, because the entry itself has to refuse such a job;
        // out[0] would otherwise change from -1.
        SkinJobEntry(&info);
        EXPECT_FLOAT_EQ(out[0], -1.0f) << c.name;
        ReleaseSkinJob(info);
        EXPECT_EQ(info.boneMatrices, nullptr);
        // The first release sets the matrix pointer to null, and a second one on the same job must
        // then do no harm.
        ReleaseSkinJob(info);
    }
}
} // namespace
