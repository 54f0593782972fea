/*
 * Runs WeldVertices on small hand-written meshes, a generated mesh and meshes at the 16-bit index
 * limit. The call changes the vertex and index arrays in place and fills a remap from old vertex
 * number to new, so the tests keep the input, or the expected values, apart from the arrays they
 * pass. Its result is true when vertices were merged; false covers both a mesh with nothing to
 * merge and a refused one, and the refusal tests tell these apart by the logged message and an
 * empty remap.
 */
#include "Runtime/Misc/WeldVertices.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Rand.h"
#include "core-math/Vector3.h"
#include "tests/LogCapture.h"

namespace
{
dynamic_array<Vector3f> Vertices(std::initializer_list<Vector3f> list)
{
    dynamic_array<Vector3f> vertices;
    for (const Vector3f& v : list)
        vertices.push_back(v);
    return vertices;
}

// Takes ints so that cases can list plain literals; each must lie in 0 to 65535, since the cast
// would wrap a larger one silently.
dynamic_array<uint16_t> Indices(std::initializer_list<int> list)
{
    dynamic_array<uint16_t> indices;
    for (int i : list)
        indices.push_back(static_cast<uint16_t>(i));
    return indices;
}

std::vector<uint16_t> ToVector(const dynamic_array<uint16_t>& a)
{
    return std::vector<uint16_t>(a.begin(), a.end());
}

// Compares representation, not value: a NaN matches a copy of itself here, while 0 and -0 differ.
// Operator == gives the opposite answer in both cases.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(WeldVerticesTests, MergesByFloatValueAndRemapsIndices)
{
    struct Case
    {
        const char* name;
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> indices;
        bool merged;
        size_t outputCount;
        // One entry per input vertex, giving its new index. In "three copies" vertices 0, 2 and 4
        // share output 0, and (9, 9, 9) moves from 3 to 2 because one copy before it was dropped.
        std::vector<uint16_t> remap;
        // The input indices sent through remap: in "NaN beside copies" 3, 2, 1, 0 become 1, 2, 1,
        // 0.
        std::vector<uint16_t> outputIndices;
    };
    const Case cases[] = {
        {"empty", Vertices({}), Indices({}), false, 0, {}, {}},
        {"all distinct",
         Vertices({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}),
         Indices({0, 1, 2, 2, 1, 3}),
         false,
         4,
         {0, 1, 2, 3},
         {0, 1, 2, 2, 1, 3}},
        {"three copies",
         Vertices(
             {Vector3f(5, 6, 7), Vector3f(1, 2, 3), Vector3f(5, 6, 7), Vector3f(9, 9, 9), Vector3f(5, 6, 7)}),
         Indices({0, 1, 2, 2, 3, 4, 4, 1, 0}),
         true,
         3,
         {0, 1, 0, 2, 0},
         {0, 1, 0, 0, 2, 0, 0, 1, 0}},
        {"signed zeros",
         Vertices({Vector3f(0, 0, 0), Vector3f(-0.0f, 0, -0.0f), Vector3f(-0.0f, -0.0f, -0.0f),
                   Vector3f(0, 1, -0.0f), Vector3f(-0.0f, 1, 0)}),
         Indices({0, 1, 2, 3, 4, 0}),
         true,
         2,
         {0, 0, 0, 1, 1},
         {0, 0, 0, 1, 1, 0}},
        {"NaN never merges",
         Vertices({Vector3f(kNaN, 0, 0), Vector3f(kNaN, 0, 0), Vector3f(0, kNaN, 1)}),
         Indices({0, 1, 2}),
         false,
         3,
         {0, 1, 2},
         {0, 1, 2}},
        {"NaN beside copies",
         Vertices({Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1), Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)}),
         Indices({3, 2, 1, 0}),
         true,
         3,
         {0, 1, 2, 1},
         {1, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices = c.vertices;
        dynamic_array<uint16_t> indices = c.indices;
        dynamic_array<uint16_t> remap;
        // A stale entry: the comparison below fails if the call appends to remap instead of
        // replacing its content, even for the empty mesh.
        remap.push_back(77);
        EXPECT_EQ(c.merged, WeldVertices(vertices, indices, remap));
        // Stops the test on a wrong count, because the loops below use the results as subscripts
        // into vertices.
        ASSERT_EQ(c.outputCount, vertices.size());
        EXPECT_EQ(c.remap, ToVector(remap));
        EXPECT_EQ(c.outputIndices, ToVector(indices));
        // Each index still names the position it named before (bit for bit: the first copy is kept).
        for (size_t i = 0; i < c.indices.size(); ++i)
        {
            const Vector3f& before = c.vertices[c.indices[i]];
            const Vector3f& after = vertices[indices[i]];
            // Both tests are needed: a kept NaN vertex passes only by its bits, and a -0 merged
            // into a 0 only by value.
            EXPECT_TRUE(SameBits(before, after) || before == after) << i;
        }
        // Checks remap for every input vertex, including any that no index names.
        for (size_t j = 0; j < c.vertices.size(); ++j)
            EXPECT_TRUE(SameBits(vertices[remap[j]], c.vertices[j]) || vertices[remap[j]] == c.vertices[j])
                << j;
    }
}

TEST(WeldVerticesTests, KeepsThePositionOfTheFirstCopy)
{
    dynamic_array<Vector3f> vertices = Vertices({Vector3f(-0.0f, 2, 0), Vector3f(0, 2, -0.0f)});
    dynamic_array<uint16_t> indices = Indices({1, 0, 1});
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(1u, vertices.size());
    EXPECT_TRUE(std::signbit(vertices[0].x));
    EXPECT_FALSE(std::signbit(vertices[0].z));
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 0}), ToVector(indices));
}

// A large mesh of few distinct positions, zeros of both signs among them, against a plain search for the
// first equal position. The table is big enough here for a sign bit to reach the bucket bits.
TEST(WeldVerticesTests, MatchesAFirstOccurrenceSearchOnALargeMesh)
{
    Rand rand(1234);
    dynamic_array<Vector3f> vertices;
    for (int i = 0; i < 6000; ++i)
    {
        // At most 7 * 5 * 9 = 315 positions differ by value, so 6000 vertices must contain copies
        // and the weld must return true.
        Vector3f v(static_cast<float>(rand.Get() % 7), static_cast<float>(rand.Get() % 5) * 0.25f,
                   static_cast<float>(rand.Get() % 9) - 4.0f);
        for (int axis = 0; axis < 3; ++axis)
            if (v[axis] == 0.0f && (rand.Get() & 1) != 0)
                v[axis] = -0.0f;
        vertices.push_back(v);
    }
    dynamic_array<uint16_t> indices;
    for (int i = 0; i < 9000; ++i)
        indices.push_back(static_cast<uint16_t>(rand.Get() % vertices.size()));
    const dynamic_array<Vector3f> inputVertices = vertices;
    const dynamic_array<uint16_t> inputIndices = indices;

    std::vector<Vector3f> expectedVertices;
    std::vector<uint16_t> expectedRemap;
    for (const Vector3f& v : inputVertices)
    {
        // The search ends at the first equal position or at the size, which means a new one; k is
        // then the output index either way.
        size_t k = 0;
        while (k < expectedVertices.size() && !(expectedVertices[k] == v))
            ++k;
        if (k == expectedVertices.size())
            expectedVertices.push_back(v);
        expectedRemap.push_back(static_cast<uint16_t>(k));
    }

    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(expectedVertices.size(), vertices.size());
    for (size_t k = 0; k < expectedVertices.size(); ++k)
        EXPECT_TRUE(expectedVertices[k] == vertices[k]) << k;
    EXPECT_EQ(expectedRemap, ToVector(remap));
    for (size_t i = 0; i < inputIndices.size(); ++i)
        ASSERT_EQ(expectedRemap[inputIndices[i]], indices[i]) << i;
}

TEST(WeldVerticesTests, SixteenBitLimitIsRefusedNotTruncated)
{
    // Exactly as many vertices as 16-bit indices reach: welded normally, the last one keeps index 65535.
    dynamic_array<Vector3f> vertices;
    // Floats hold integers of this size exactly, so all these positions are distinct.
    for (uint32_t i = 0; i < kWeldVerticesMaxVertexCount; ++i)
        vertices.push_back(Vector3f(static_cast<float>(i), 0, 0));
    // Makes vertex 65534 a copy of vertex 1. Dropping it moves the last vertex from 65535 to
    // 65534.
    vertices[kWeldVerticesMaxVertexCount - 2] = Vector3f(1, 0, 0);
    dynamic_array<uint16_t> indices = Indices({65535, 65534, 1});
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(kWeldVerticesMaxVertexCount - 1u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{65534, 1, 1}), ToVector(indices));

    // One more is refused with the arrays as they were.
    dynamic_array<Vector3f> tooMany;
    // All copies of one position: the result would fit easily, so the refusal depends on the input
    // count.
    for (uint32_t i = 0; i <= kWeldVerticesMaxVertexCount; ++i)
        tooMany.push_back(Vector3f(0, 0, 0));
    dynamic_array<uint16_t> tooManyIndices = Indices({0, 1, 2});
    LogCapture log;
    EXPECT_FALSE(WeldVertices(tooMany, tooManyIndices, remap));
    EXPECT_TRUE(log.HasMessage(
        "WeldVertices: 65537 vertices are more than 16-bit indices can address (at most 65536)."));
    EXPECT_EQ(kWeldVerticesMaxVertexCount + 1u, tooMany.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), ToVector(tooManyIndices));
    // The successful call above left remap filled, so this shows that a refusal empties it.
    EXPECT_EQ(0u, remap.size());
}

TEST(WeldVerticesTests, IndexPastTheVerticesIsRefusedWithTheMeshUntouched)
{
    dynamic_array<Vector3f> vertices = Vertices({Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(2, 2, 2)});
    // The bad index comes last, after a 1 that welding would turn into 0, so indices rewritten
    // before all were checked would show below.
    dynamic_array<uint16_t> indices = Indices({0, 1, 3});
    dynamic_array<uint16_t> remap;
    LogCapture log;
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_TRUE(log.HasMessage("WeldVertices: index 3 at position 2 is past the last of 3 vertices."));
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3}), ToVector(indices));
    EXPECT_EQ(0u, remap.size());
}
