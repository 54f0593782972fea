/*
 * Checks the bookkeeping that lends out chunks of dynamic vertices and indices, with plain vectors
 * in place of a graphics buffer. GetChunk passes a request through BeginChunk, which refuses or
 * records it, and ReleaseChunk passes the counts really used to EndChunk, which says whether there
 * is anything to draw. The tests go through that pair in order and look at the lending flag,
 * stride, counts and channel mask that remain, and at the messages logged for refused requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Shaders/VBO.h"
#include "tests/LogCapture.h"

namespace
{
// The shared chunk bookkeeping over plain memory.
class TestDynamicVBO : public DynamicVBO
{
public:
    // On refusal it returns before touching the vectors or the out pointers, so an oversized
    // request never reaches an allocation.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override
    {
        // Must come first: it checks the sizes and sets m_LastChunkStride, which the allocation
        // below multiplies by.
        if (!BeginChunk(channelMask, maxVertices, maxIndices, mode))
            return false;
        // ReleaseChunk is not told the mode, yet EndChunk needs it to judge whether missing
        // indices matter.
        m_Mode = mode;
        // A request for 0 vertices gets room for 8, the same bound the release is checked against.
        m_Vertices.resize(m_LastChunkStride * (maxVertices ? maxVertices : 8));
        m_Indices.resize(maxIndices);
        *outVertices = m_Vertices.data();
        *outIndices = ModeHasIndices(mode) && maxIndices != 0 ? m_Indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t vertices, uint32_t indices) override
    {
        // Kept in a member because ReleaseChunk returns nothing; this is how the tests see
        // EndChunk's answer.
        m_Drawable = EndChunk(vertices, indices, m_Mode);
    }
    void DrawChunk(const ChannelAssignments&) override {}

    RenderMode m_Mode = kDrawIndexedTriangles;
    bool m_Drawable = false;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

TEST(DynamicVBOTest, ChunkRecordsStrideCountsAndIndexPointer)
{
    struct Case
    {
        DynamicVBO::RenderMode mode;
        uint32_t maxIndices;
        bool hasIndexPointer;
    };
    // An index pointer needs both an indexed mode and a non-zero index count. The strip and quad
    // cases ask for 6 indices and still get null.
    const Case cases[] = {{DynamicVBO::kDrawIndexedTriangles, 6, true},
                          {DynamicVBO::kDrawIndexedTriangles, 0, false},
                          {DynamicVBO::kDrawTriangleStrip, 6, false},
                          {DynamicVBO::kDrawQuads, 6, false},
                          {DynamicVBO::kDrawIndexedTriangleStrip, 6, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        TestDynamicVBO vbo;
        void* vertices = nullptr;
        // Not null to begin with, so that a null result proves GetChunk wrote it.
        void* indices = reinterpret_cast<void*>(1);
        ASSERT_TRUE(vbo.GetChunk((1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 4, c.maxIndices,
                                 c.mode, &vertices, &indices));
        EXPECT_TRUE(vbo.IsLendingChunk());
        // 12 bytes of position plus 4 of colour.
        EXPECT_EQ(vbo.GetChunkStride(), 16u);
        EXPECT_NE(vertices, nullptr);
        EXPECT_EQ(indices != nullptr, c.hasIndexPointer);
        vbo.ReleaseChunk(4, c.maxIndices);
        EXPECT_FALSE(vbo.IsLendingChunk());
        EXPECT_EQ(vbo.GetLastChunkVertexCount(), 4u);
        EXPECT_EQ(vbo.GetLastChunkIndexCount(), c.maxIndices);
    }
}

TEST(DynamicVBOTest, EmptyChunksDrawNothing)
{
    struct Case
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
        bool drawable;
    };
    // The counts stay within the 4 vertices and 3 indices asked for, so a false result comes from
    // emptiness and not from a broken bound. Without indices the indexed modes draw nothing, while
    // the plain strip and quads need vertices only.
    const Case cases[] = {{DynamicVBO::kDrawIndexedTriangles, 0, 3, false},
                          {DynamicVBO::kDrawIndexedTriangles, 3, 0, false},
                          {DynamicVBO::kDrawIndexedTriangleStrip, 3, 0, false},
                          {DynamicVBO::kDrawTriangleStrip, 3, 0, true},
                          {DynamicVBO::kDrawQuads, 0, 0, false},
                          {DynamicVBO::kDrawQuads, 4, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.vertices << " " << c.indices);
        TestDynamicVBO vbo;
        void* vertices;
        void* indices;
        ASSERT_TRUE(vbo.GetChunk(1, 4, 3, c.mode, &vertices, &indices));
        vbo.ReleaseChunk(c.vertices, c.indices);
        EXPECT_EQ(vbo.m_Drawable, c.drawable);
        // An undrawable chunk is left with mask 0, so the mask alone tells whether there is
        // something to draw.
        EXPECT_EQ(vbo.GetChunkChannelMask(), c.drawable ? 1u : 0u);
    }
}

TEST(DynamicVBOTest, RequestsNoDrawCanServeAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t mask, maxVertices, maxIndices;
        // An int, so that the table can hold a value outside the named modes.
        int mode;
        const char* message;
    };
    // 16380 quads of 4 vertices make 65520, so one vertex more is refused. 0x10000000 vertices of
    // 60 bytes pass 4 GiB, and 0x80000000 indices of 2 bytes are exactly 2^32, which would wrap to
    // 0 in 32 bits.
    const Case cases[] = {
        {"quads beyond the quad list", 1, DynamicVBO::kMaxQuadVertices + 1, 0, DynamicVBO::kDrawQuads,
         "Dynamic vertex chunk of 65521 quad vertices exceeds the 16380 quads of the quad index list"},
        {"unknown mode", 1, 4, 0, 4, "Dynamic vertex chunk has unknown render mode 4"},
        {"vertex bytes beyond 32 bits", 0x3f, 0x10000000, 0, DynamicVBO::kDrawTriangleStrip,
         "Dynamic vertex chunk of 268435456 vertices of 60 bytes and 0 indices is too large"},
        {"index bytes beyond 32 bits", 1, 4, 0x80000000u, DynamicVBO::kDrawIndexedTriangles,
         "Dynamic vertex chunk of 4 vertices of 12 bytes and 2147483648 indices is too large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDynamicVBO vbo;
        void* vertices = nullptr;
        void* indices = nullptr;
        LogCapture log;
        EXPECT_FALSE(vbo.GetChunk(c.mask, c.maxVertices, c.maxIndices,
                                  static_cast<DynamicVBO::RenderMode>(c.mode), &vertices, &indices));
        EXPECT_TRUE(log.HasMessage(c.message));
        // A refused request must not leave the chunk marked as lent, since no release follows it.
        EXPECT_FALSE(vbo.IsLendingChunk());
    }
    // The largest quad chunk is served.
    TestDynamicVBO vbo;
    void* vertices;
    void* indices;
    EXPECT_TRUE(
        vbo.GetChunk(1, DynamicVBO::kMaxQuadVertices, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
}

TEST(DynamicVBOTest, CountsBeyondTheBoundsAreRefused)
{
    struct Case
    {
        uint32_t maxVertices, maxIndices, vertices, indices;
    };
    // One vertex too many, one index too many, and 9 vertices where the request for 0 stands for
    // 8.
    const Case cases[] = {{4, 6, 5, 6}, {4, 6, 4, 7}, {0, 6, 9, 6}};
    for (const Case& c : cases)
    {
        TestDynamicVBO vbo;
        void* vertices;
        void* indices;
        ASSERT_TRUE(vbo.GetChunk(1, c.maxVertices, c.maxIndices, DynamicVBO::kDrawIndexedTriangles, &vertices,
                                 &indices));
        LogCapture log;
        vbo.ReleaseChunk(c.vertices, c.indices);
        // The counts are non-zero, so only the broken bound can make the chunk undrawable.
        EXPECT_FALSE(vbo.m_Drawable);
        EXPECT_EQ(vbo.GetChunkChannelMask(), 0u);
        EXPECT_EQ(log.CountMessages("Dynamic vertex chunk released with"), 1u);
    }
    // Zero vertices asked for still hold 8.
    TestDynamicVBO vbo;
    void* vertices;
    void* indices;
    ASSERT_TRUE(vbo.GetChunk(1, 0, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // Exactly at the substituted bound of 8, where the 9 of the table above fails.
    vbo.ReleaseChunk(8, 6);
    EXPECT_TRUE(vbo.m_Drawable);
}
} // namespace
