/*
 * Exercises the mesh itself: its vertex channels, submeshes and index buffer, bounds, skin caches,
 * device buffer and instantiated copies. A typical test makes a mesh with the shared helpers,
 * changes it, and reads the result back through the extracting methods, a MeshMessageRecorder or a
 * LogCapture. A refused write is checked twice, by its logged text and by the old data still being
 * there. The device tests install a BatchingTestDevice whose buffers record uploads, and must take
 * it out again before it goes out of scope. Objects are not freed by scope, so the tests destroy
 * them by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Filters/MeshTestSupport.h"
#include "tests/Runtime/GfxDevice/BatchingTestDevice.h"

namespace
{
// Comparisons put Names{...} in parentheses, because the commas inside the braces would otherwise
// split the macro's arguments.
typedef std::vector<std::string> Names;

// Copies the indices into a standard vector, which can be compared with a literal list and is
// printed by the test library on failure.
std::vector<uint32_t> ToVector(const Mesh::TemporaryIndexContainer& indices)
{
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

TEST(MeshTest, NewMeshHasOneEmptySubmeshAndNothingElse)
{
    Mesh* mesh = MakeTestMesh();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetLocalAABB(), AABB(Vector3f(), Vector3f()));
    EXPECT_TRUE(mesh->GetIsReadable());
    Mesh::TemporaryIndexContainer all(kMemGeometryTemp);
    mesh->GetAllTriangles(all);
    EXPECT_TRUE(all.empty());
    // A mesh without skin has no influences to hand out, so the answer is null, while the highest
    // bone index is reported as 0 and not as an error.
    EXPECT_EQ(mesh->GetBoneInfluences(4), nullptr);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
    // Nothing to read: no buffer is needed, and none is touched (the undefined-behaviour checker watches).
    mesh->ExtractVertices(nullptr);
    mesh->ExtractUV(0, nullptr);
    DestroySingleObject(mesh);
}

TEST(MeshTest, PositionsSendTheMessagesAndFitTheBoundsOnlyWhenTheCountChanges)
{
    Mesh* mesh = MakeTestMesh();
    MeshMessageRecorder* user = MakeRecorder(*mesh);
    const Vector3f square[] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}};
    mesh->SetVertices(square, 4);
    // The count goes from 0 to 4, so the box is fitted too and a second message follows. The
    // square spans 0 to 2 in x and 0 to 4 in y, which gives centre (1, 2, 0) and extent (1, 2, 0).
    EXPECT_EQ(user->told, (Names{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
    EXPECT_EQ(mesh->GetLocalAABB(), AABB(Vector3f(1, 2, 0), Vector3f(1, 2, 0)));

    user->told.clear();
    const Vector3f moved[] = {{10, 0, 0}, {12, 0, 0}, {12, 4, 0}, {10, 4, 0}};
    mesh->SetVertices(moved, 4);
    // Four positions replace four, so the box keeps its old place although the vertices moved by
    // 10 in x. A caller that moves vertices must ask for RecalculateBounds, which puts the centre
    // at (10 + 12) / 2 = 11.
    EXPECT_EQ(user->told, (Names{"OnDidModifyMesh"}));
    EXPECT_EQ(mesh->GetLocalAABB(), AABB(Vector3f(1, 2, 0), Vector3f(1, 2, 0)));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetLocalAABB().GetCenter(), Vector3f(11, 2, 0));

    // A NaN position widens nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f withNaN[] = {{-1, 0, 2}, {nan, 50, 50}, {3, 4, -2}};
    // The count drops from 4 to 3, so the box is fitted again. Just the NaN coordinate is passed
    // over: x spans -1 to 3 with centre 1, while the same vertex still counts in y, where 0 to 50
    // gives an extent of 25.
    mesh->SetVertices(withNaN, 3);
    EXPECT_FLOAT_EQ(mesh->GetLocalAABB().GetCenter().x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->GetLocalAABB().GetExtent().y, 25.0f);

    user->told.clear();
    // The mesh goes first, because the recorder has to be alive and listed to be told of the
    // deletion.
    DestroySingleObject(mesh);
    EXPECT_EQ(user->told, (Names{"OnDidModifyMeshDelete"}));
    DestroySingleObject(user);
}

TEST(MeshTest, VertexCountLimitsAndTheIndicesTheyMustCover)
{
    LogCapture capture;
    Mesh* mesh = MakeTestMesh();
    std::vector<Vector3f> many(65536);
    // 65535 is the largest count accepted here. One more is refused as a whole, not cut down, so
    // the earlier count remains.
    mesh->SetVertices(many.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_TRUE(capture.Entries().empty());
    mesh->SetVertices(many.data(), 65536);
    EXPECT_TRUE(
        capture.HasMessage("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    DestroySingleObject(mesh);

    capture.Clear();
    mesh = MakeMeshWithVertices(4, {0, 1, 3});
    // The indices name vertex 3, so at least 4 vertices must stay. Three are refused and change
    // nothing, while five are accepted with the indices left in place.
    mesh->SetVertices(many.data(), 3);
    EXPECT_TRUE(
        capture.HasMessage("Mesh.vertices is too small. The supplied vertex array has less vertices than "
                           "are referenced by the triangles array."));
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    mesh->SetVertices(many.data(), 5);
    EXPECT_EQ(mesh->GetVertexCount(), 5u);
    DestroySingleObject(mesh);
}

TEST(MeshTest, ChannelWritersCheckTheirCountAndConvertColours)
{
    LogCapture capture;
    Mesh* mesh = MakeMeshWithVertices(2);
    const Vector3f normals[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const Vector2f uv[] = {{0, 0}, {1, 1}, {2, 2}};
    struct Case
    {
        const char* name;
        void (*write)(Mesh&, size_t, const Vector3f*, const Vector2f*);
    };
    // Lambdas that capture nothing convert to plain function pointers. This gives writers with
    // different parameters one signature, and the one unused argument of a row is left unnamed.
    const Case cases[] = {
        {"normals", [](Mesh& m, size_t n, const Vector3f* v, const Vector2f*) { m.SetNormals(v, n); }},
        {"uv", [](Mesh& m, size_t n, const Vector3f*, const Vector2f* t) { m.SetUV(0, t, n); }},
        {"uv2", [](Mesh& m, size_t n, const Vector3f*, const Vector2f* t) { m.SetUV(1, t, n); }},
    };
    for (const Case& c : cases)
    {
        capture.Clear();
        // Three values for two vertices are refused. The same writer is then called with two, so
        // the channels do exist for the check after the loop.
        c.write(*mesh, 3, normals, uv);
        EXPECT_TRUE(
            capture.HasMessage(std::string("Mesh.") + c.name +
                               " is out of bounds. The supplied array needs to be the same size as the "
                               "Mesh.vertices array."))
            << c.name;
        c.write(*mesh, 2, normals, uv);
    }
    // 0x1B has bits 0, 1, 3 and 4 set: positions, normals and both uv sets. Bit 2, the colours, is
    // missing because none have been written yet.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x1Bu);

    const ColorRGBAf colors[] = {ColorRGBAf(1.2f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f),
                                 ColorRGBAf(0, 1, 0, 1)};
    // Values are clamped before they become bytes: 1.2 gives 255, -0.5 gives 0 and NaN gives 0. An
    // alpha of 0.5 is 127.5 and rounds to 128, so it reads back as 128 / 255 and not as exactly
    // 0.5.
    mesh->SetColors(colors, 2);
    ColorRGBA32 stored[2];
    mesh->ExtractColors32(stored);
    EXPECT_EQ(stored[0], ColorRGBA32(255, 0, 0, 128));
    ColorRGBAf back[2];
    mesh->ExtractColors(back);
    EXPECT_FLOAT_EQ(back[0].a, 128 / 255.0f);

    // Growing gives new vertices white colour, zero uv0 and uv1 copied from uv0.
    const Vector3f six[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    // Growing from 2 to 6 must keep the values of vertices 0 and 1. Elements 1 below are therefore
    // old data, and elements 4 and 5 are the filled-in ones.
    mesh->SetVertices(six, 6);
    ColorRGBA32 grown[6];
    mesh->ExtractColors32(grown);
    Vector2f uv0[6], uv1[6];
    mesh->ExtractUV(0, uv0);
    mesh->ExtractUV(1, uv1);
    EXPECT_EQ(grown[5], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(grown[1], stored[1]);
    EXPECT_EQ(uv0[4], Vector2f(0, 0));
    EXPECT_EQ(uv1[4], uv0[4]);
    EXPECT_EQ(uv1[1], Vector2f(1, 1));

    // An empty array removes the channel; a renderer asking for colours gets white back.
    mesh->SetColors32(nullptr, 0);
    EXPECT_FALSE(mesh->HasChannel(kShaderChannelColor));
    mesh->EnsureColors(1u << kShaderChannelColor);
    mesh->ExtractColors32(grown);
    EXPECT_EQ(grown[0], ColorRGBA32(255, 255, 255, 255));

    // Nothing is written while the mesh keeps compact streams.
    mesh->SetStreamCompression(1);
    // Without the compact streams this empty array would remove the normals, as it did the colours
    // above. The channel still being there shows that the write was turned away.
    mesh->SetNormals(nullptr, 0);
    EXPECT_TRUE(mesh->HasChannel(kShaderChannelNormal));
    DestroySingleObject(mesh);
}

// A submesh's box holds the vertices its indices name and no other: unnamed vertices far out, index lists of
// every length around the four-wide steps, a NaN coordinate (never widens), points as topology.
TEST(MeshTest, SubmeshBoundsHoldOnlyTheVerticesTheIndicesName)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vector3f> positions;
    for (int i = 0; i < 9; ++i)
        positions.push_back(Vector3f(float(i), float(-i), float(i % 3)));
    positions.push_back(Vector3f(1000.0f, -1000.0f, 1000.0f));  // 9: never named
    positions.push_back(Vector3f(nan, 0.5f, 0.5f));              // 10
    struct Case
    {
        std::vector<int> indices;
        Vector3f min, max;
    };
    // Lengths of 1, 3, 5, 7 and 2 leave remainders of 1, 2 and 3 after steps of four, and some
    // lists repeat an index. Where the NaN vertex is joined by vertex 2, x comes from vertex 2
    // alone. Where it stands alone, no x is left to measure and the box has 0 there, while y and z
    // are still 0.5.
    const Case cases[] = {
        {{4}, {4, -4, 1}, {4, -4, 1}},
        {{1, 2, 3}, {1, -3, 0}, {3, -1, 2}},
        {{0, 8, 2, 5, 3}, {0, -8, 0}, {8, 0, 2}},
        {{6, 1, 1, 7, 2, 2, 3}, {1, -7, 0}, {7, -1, 2}},
        {{10, 2}, {2, -2, 0.5f}, {2, 0.5f, 2}},
        {{10}, {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = MakeTestMesh();
        mesh->SetVertices(positions.data(), positions.size());
        // Points allow a list of any of these lengths, whereas triangles would refuse one that is
        // not a multiple of 3.
        ASSERT_TRUE(mesh->SetIndicesFromInt32(c.indices.data(), c.indices.size(), 0, kPrimitivePoints));
        const AABB& box = mesh->GetSubMesh(0).localAABB;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.GetMin()[axis], c.min[axis]) << c.indices.size() << " indices, axis " << axis;
            EXPECT_FLOAT_EQ(box.GetMax()[axis], c.max[axis]) << c.indices.size() << " indices, axis " << axis;
        }
        DestroySingleObject(mesh);
    }
}

TEST(MeshTest, IndexListsKeepTheSubmeshesContiguous)
{
    LogCapture capture;
    Mesh* mesh = MakeMeshWithVertices(6, {0, 1, 2, 3, 4, 5});
    // set_triangles: one submesh first, then the list, which a count of 5 fails.
    const int five[] = {0, 1, 2, 3, 4};
    mesh->SetSubMeshCount(1);
    EXPECT_FALSE(mesh->SetIndicesFromInt32(five, 5, 0, kPrimitiveTriangles));
    EXPECT_TRUE(capture.HasMessage(
        "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    // The refused list leaves the submesh with its six indices. The refusals further down rely on
    // that count staying the same.
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);

    struct Refusal
    {
        std::vector<int> indices;
        uint32_t submesh;
        int topology;
        const char* message;
    };
    // The values sit just outside what is allowed: submesh 1 of one, index 6 of six vertices, and
    // topologies 6 and -1. A submesh of -1 becomes the largest unsigned number, and a negative
    // index must be refused before it is narrowed to 16 bits.
    const Refusal refusals[] = {
        {{0, 1, 2}, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {{0, 1, 2},
         static_cast<uint32_t>(-1),
         0,
         "Failed setting triangles. Submesh index is out of bounds."},
        {{0, 1, 6}, 0, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {{0, 1, -1}, 0, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {{0, 1, 2}, 0, 6, "Failed setting triangles. The topology must be one of"},
        {{0, 1, 2}, 0, -1, "Failed setting triangles. The topology must be one of"},
    };
    for (const Refusal& r : refusals)
    {
        capture.Clear();
        EXPECT_FALSE(mesh->SetIndicesFromInt32(r.indices.data(), r.indices.size(), r.submesh, r.topology));
        EXPECT_TRUE(capture.HasMessage(r.message)) << r.message;
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
    }
    capture.Clear();
    // A null pointer with a count of 3 must be caught before anything is read through it.
    EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_TRUE(capture.HasMessage("failed setting triangles. triangles is NULL"));

    // Three submeshes: the new ones start where the indices end.
    mesh->SetSubMeshCount(3);
    // Submesh 0 holds six 2-byte indices, so its data ends at byte 12. Both new submeshes are
    // empty and share that start.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 12u);
    const int quads[] = {0, 1, 2, 3, 2, 3, 4, 5, 1};
    // For quads a count of 9 is accepted although it is no multiple of 4. The indices name
    // vertices 0 to 5, hence a first vertex of 0 and a count of 6.
    EXPECT_TRUE(mesh->SetIndicesFromInt32(quads, 9, 1, kPrimitiveQuads));
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 6u);
    const int tri[] = {3, 4, 5};
    // Submesh 0 shrinks from 12 bytes to 6, so what lies behind it moves down. Submesh 1 now
    // starts at 6, and its nine indices take 18 bytes, which puts submesh 2 at 24.
    EXPECT_TRUE(mesh->SetIndicesFromInt32(tri, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 24u);

    Mesh::TemporaryIndexContainer out(kMemGeometryTemp);
    mesh->GetAllTriangles(out);
    // The triangle, then two quads as four triangles; the trailing index makes no quad.
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>{3, 4, 5, 0, 1, 2, 0, 2, 3, 2, 3, 4, 2, 4, 5}));
    // The indices come back as stored, trailing one included. Asking a submesh that is no strip
    // for strip indices empties the container, so nothing of the previous call is left in it.
    mesh->GetIndices(out, 1);
    EXPECT_EQ(out.size(), 9u);
    mesh->GetStripIndices(out, 1);
    EXPECT_TRUE(out.empty());
    capture.Clear();
    mesh->GetIndices(out, 3);
    EXPECT_TRUE(capture.HasMessage("Failed getting indices. Submesh index is out of bounds."));
    mesh->GetTriangles(out, static_cast<uint32_t>(-1));
    EXPECT_TRUE(capture.HasMessage("Failed getting triangles. Submesh index is out of bounds."));
    // One triangle and two quads counted as two triangles apiece. The empty submesh 2 adds
    // nothing.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 1 + 4);

    // A strip submesh lists as its triangles.
    const int strip[] = {0, 1, 2, 3};
    EXPECT_TRUE(mesh->SetIndicesFromInt32(strip, 4, 2, kPrimitiveTriangleStrip));
    // The strip's second triangle is listed as 2, 1, 3 and not 1, 2, 3. Swapping the first two
    // keeps it facing the same way as the first triangle.
    mesh->GetTriangles(out, 2);
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

    // Dropping submeshes cuts their indices off the buffer: three indices of 2 bytes remain. A
    // count of 0 is allowed and empties it.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    DestroySingleObject(mesh);
}

// A caller that states the range and box of its own indices ends with the submesh the plain write makes;
// a stated range past the vertices is refused like an out-of-range index.
TEST(MeshTest, IndicesWithAKnownRangeMatchThePlainWriteAndRefuseARangePastTheVertices)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < 12; ++i)
        positions.push_back(Vector3f(float(i % 5) - 2.0f, float(i) * 0.5f, float(i % 3)));
    // The first list uses vertices 4 to 7, stated below as range 4, 4. The second uses 0 to 3 and
    // 8 to 11; a range runs from lowest to highest index, so it is 0, 12 in spite of the gap.
    const std::vector<uint16_t> first = {5, 6, 4, 6, 7, 4};
    const std::vector<uint16_t> second = {1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8};
    Mesh* plain = MakeTestMesh();
    Mesh* known = MakeTestMesh();
    for (Mesh* mesh : {plain, known})
    {
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(2);
    }
    ASSERT_TRUE(plain->SetIndices(first.data(), first.size(), 0, kPrimitiveTriangles, kMeshIndices16Bit));
    ASSERT_TRUE(plain->SetIndices(second.data(), second.size(), 1, kPrimitiveTriangles, kMeshIndices16Bit));
    // Builds the box from the listed vertices only, so the gap in the second list does not widen
    // it. This is the box a caller has to supply.
    const auto boxOf = [&](const std::vector<uint16_t>& indices) {
        MinMaxBox box;
        for (uint16_t i : indices)
            box.Encapsulate(positions[i]);
        return box;
    };
    ASSERT_TRUE(known->SetIndicesWithKnownRange(first.data(), first.size(), 0, kPrimitiveTriangles, 4, 4,
                                                boxOf(first)));
    ASSERT_TRUE(known->SetIndicesWithKnownRange(second.data(), second.size(), 1, kPrimitiveTriangles, 0, 12,
                                                boxOf(second)));
    for (int k = 0; k < 2; ++k)
    {
        const SubMesh& a = plain->GetSubMesh(k);
        const SubMesh& b = known->GetSubMesh(k);
        EXPECT_EQ(a.firstByte, b.firstByte) << k;
        EXPECT_EQ(a.indexCount, b.indexCount) << k;
        EXPECT_EQ(a.firstVertex, b.firstVertex) << k;
        EXPECT_EQ(a.vertexCount, b.vertexCount) << k;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The comparison is exact, with no tolerance: stating the box must give the same
            // floats as having the mesh measure it.
            EXPECT_EQ(a.localAABB.GetCenter()[axis], b.localAABB.GetCenter()[axis]) << k << " axis " << axis;
            EXPECT_EQ(a.localAABB.GetExtent()[axis], b.localAABB.GetExtent()[axis]) << k << " axis " << axis;
        }
    }
    EXPECT_EQ(plain->GetIndexBuffer().size(), known->GetIndexBuffer().size());

    LogCapture capture;
    struct Refusal
    {
        uint32_t firstVertex, vertexCount;
    };
    // There are 12 vertices. 4 + 9 = 13 ends past them, and 0, 0 covers no vertex although six
    // indices are given. 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check that merely adds the two
    // would let it through.
    for (const Refusal r : {Refusal{4, 9}, Refusal{0, 0}, Refusal{0xFFFFFFFFu, 2}})
    {
        capture.Clear();
        EXPECT_FALSE(known->SetIndicesWithKnownRange(first.data(), first.size(), 0, kPrimitiveTriangles,
                                                     r.firstVertex, r.vertexCount, boxOf(first)));
        EXPECT_TRUE(capture.HasMessage("Failed setting triangles. Some indices are referencing out of bounds vertices."))
            << r.firstVertex << " + " << r.vertexCount;
        EXPECT_EQ(known->GetSubMesh(0).indexCount, 6u);
    }
    capture.Clear();
    EXPECT_FALSE(known->SetIndicesWithKnownRange(first.data(), 5, 0, kPrimitiveTriangles, 4, 4, boxOf(first)));
    EXPECT_TRUE(capture.HasMessage(
        "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    // The mesh has submeshes 0 and 1, so 2 is the first number out of range.
    EXPECT_FALSE(known->SetIndicesWithKnownRange(first.data(), 6, 2, kPrimitiveTriangles, 4, 4, boxOf(first)));
    EXPECT_TRUE(capture.HasMessage("Failed setting triangles. Submesh index is out of bounds."));
    DestroySingleObject(plain);
    DestroySingleObject(known);
}

TEST(MeshTest, ClearKeepsOrDropsTheLayoutButNeverTheBindPosesOrBox)
{
    for (bool keep : {true, false})
    {
        Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
        const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->SetNormals(normals, 3);
        Matrix4x4f pose;
        mesh->SetBindPoses(&pose, 1);
        const AABB box = mesh->GetLocalAABB();
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        // With the layout kept, 0x03 still names positions and normals even though no vertex is
        // left. Without it the mask is empty.
        EXPECT_EQ(mesh->GetAvailableChannels(), keep ? 0x03u : 0u) << keep;
        EXPECT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetBindPoses().size(), 1u);
        EXPECT_EQ(mesh->GetLocalAABB(), box);
        DestroySingleObject(mesh);
    }
}

TEST(MeshTest, NormalsComeFromTheFacesAndSkinCachesFromTheWeights)
{
    Mesh* mesh = MakeTestMesh();
    const Vector3f square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    mesh->SetVertices(square, 5);
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndicesFromInt32(triangles, 6, 0, kPrimitiveTriangles);
    // Both faces wind the same way in the xy plane: edge (1, 0, 0) crossed with (1, 1, 0) gives
    // (0, 0, 1). Vertex 4 is on no face, so its sum is zero and must stay a zero vector, not
    // become NaN through a division by its length.
    mesh->RecalculateNormals();
    Vector3f normals[5];
    // Three floats per vertex are written in a row, starting at normals[0].x, so the five vectors
    // are filled as 15 packed floats.
    mesh->ExtractChannelFloats(kShaderChannelNormal, &normals[0].x, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(normals[i], Vector3f(0, 0, 1)) << i;
    EXPECT_EQ(normals[4], Vector3f(0, 0, 0)) << "a vertex on no face";

    LogCapture capture;
    BoneInfluence skin[5] = {};
    skin[0].weight[0] = 0.75f;
    skin[0].weight[1] = 0.25f;
    skin[0].boneIndex[1] = 3;
    // Four weights for five vertices are refused, and this shows in the return value as well as in
    // the log.
    EXPECT_FALSE(mesh->SetBoneWeights(skin, 4));
    EXPECT_TRUE(
        capture.HasMessage("Mesh.boneWeights is out of bounds. The supplied array needs to be the same "
                           "size as the Mesh.vertices array."));
    EXPECT_TRUE(mesh->SetBoneWeights(skin, 5));
    // Skin moves the layout to the skinned split.
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, 0x03u);
    // The cached layout depends on the number asked for: two weights with two bones per vertex, or
    // for 1 a plain bone index. There is no layout for 3, so that request gives null.
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_EQ(two[1].weight[0], 1.0f) << "two zero weights: the first bone takes the vertex";
    EXPECT_EQ(two[1].weight[1], 0.0f);
    EXPECT_EQ(mesh->GetBoneInfluences(3), nullptr);
    EXPECT_EQ(static_cast<const int*>(mesh->GetBoneInfluences(1))[0], 0);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 3);
    // Bone 3 has no bind pose: no box for it, nothing read past the poses.
    Matrix4x4f pose;
    mesh->SetBindPoses(&pose, 1);
    // Boxes are counted by bind poses, not by the highest bone in use. One pose gives one box,
    // although the skin names bone 3.
    const dynamic_array<MinMaxBox>& boxes = mesh->GetPerBoneBounds();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].GetMin(), Vector3f(0, 0, 0));
    DestroySingleObject(mesh);
}

// Notes the kind passed with a notification. The mesh links it into a list, and the test checks
// that destroying the mesh takes it out again.
class RecordingDataUser : public MeshDataUser
{
public:
    void OnMeshDataChanged(Mesh&, int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

TEST(MeshTest, DeviceBufferIsMadeLazilyAndFollowsChanges)
{
    BatchingTestDevice device;
    SetGraphicsDevice(&device);
    Mesh* mesh = MakeMeshWithVertices(4);
    RecordingDataUser holder;
    mesh->AddDataUser(holder);
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr) << "no indices, no buffer";

    const int quad[] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndicesFromInt32(quad, 6, 0, kPrimitiveTriangles);
    // This cast relies on the installed test device, whose buffers are RecordingBatchVBO objects.
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(mesh->GetSharedVBO(0));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->vertexUploads, 1);
    EXPECT_EQ(vbo->storedIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->GetSharedVBO(0), vbo);
    EXPECT_EQ(vbo->vertexUploads, 1) << "clean: no upload";

    // uv1 asked of a uv0-only mesh reads uv0.
    const Vector2f uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->SetUV(0, uv, 4);
    // Writing uv0 made the buffer out of date, so this request uploads a second time. The layout
    // lists uv1 at uv0's offset with the same two components; no data is duplicated.
    mesh->GetSharedVBO((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord1));
    EXPECT_EQ(vbo->vertexUploads, 2);
    const ChannelInfo& uv1 = vbo->layout.channels[kShaderChannelTexCoord1];
    const ChannelInfo& uv0 = vbo->layout.channels[kShaderChannelTexCoord0];
    EXPECT_EQ(uv1.offset, uv0.offset);
    EXPECT_EQ(uv1.dimension, 2);
    EXPECT_NE(vbo->layout.streams[0].channelMask & (1u << kShaderChannelTexCoord1), 0u);

    // Marked dynamic: stream 0 and the indices are uploaded as dynamic buffers.
    mesh->MarkDynamic();
    mesh->SetVertices(nullptr, 0);
    EXPECT_EQ(mesh->GetVertexCount(), 4u) << "too small for the indices: refused";
    // The moved positions give the next request something to upload, and the stream mode is looked
    // at after it.
    const Vector3f moved[] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(moved, 4);
    mesh->GetSharedVBO(0);
    EXPECT_EQ(vbo->GetVertexStreamMode(0), VBO::kStreamModeDynamic);

    // No indices any more: the buffer goes.
    EXPECT_EQ(device.GetLiveVBOCount(), 1u);
    // Without submeshes there are no indices. The old buffer has been released by the time the
    // request has returned null, and the device's count falls from 1 to 0.
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    EXPECT_EQ(device.GetLiveVBOCount(), 0u);

    // The changes above may have left entries, so the list is emptied to isolate what destruction
    // sends: a single notification of kind 0.
    holder.kinds.clear();
    DestroySingleObject(mesh);
    EXPECT_EQ(holder.kinds, (std::vector<int>{0}));
    EXPECT_FALSE(holder.IsInList());
    // The device lives on this test's stack. It is taken out after the mesh is destroyed and
    // before it goes out of scope.
    SetGraphicsDevice(nullptr);
}

TEST(MeshTest, UnreadableMeshDropsItsCopiesAfterUpload)
{
    BatchingTestDevice device;
    SetGraphicsDevice(&device);
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    mesh->SetIsReadable(false);
    // PostLoad makes the buffer and then frees the vertex and index data. GetVBOIfCreated creates
    // nothing, so a non-null result shows that the buffer came from here. The submesh record is
    // kept.
    mesh->PostLoad(0);
    ASSERT_NE(mesh->GetVBOIfCreated(), nullptr);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    // The colour channel was added before the upload.
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(mesh->GetVBOIfCreated());
    EXPECT_TRUE(vbo->layout.channels[kShaderChannelColor].IsValid());
    // A wider request hands over the layout without data.
    const int uploads = vbo->vertexUploads;
    const std::vector<uint8_t> bytes = vbo->vertexBytes;
    // The same buffer must come back with its bytes untouched, since the mesh no longer has data
    // to send. The recorded upload count still rises by one, because the wider layout is handed
    // over.
    EXPECT_EQ(mesh->GetSharedVBO(1u << kShaderChannelTexCoord0 | 1u << kShaderChannelColor), vbo);
    EXPECT_EQ(vbo->vertexUploads, uploads + 1);
    EXPECT_EQ(vbo->vertexBytes, bytes);
    // uv0 was part of the previous request, so this smaller set needs no new layout.
    EXPECT_EQ(mesh->GetSharedVBO(1u << kShaderChannelTexCoord0), vbo);
    EXPECT_EQ(vbo->vertexUploads, uploads + 1) << "nothing new asked";
    DestroySingleObject(mesh);
    SetGraphicsDevice(nullptr);
}

TEST(MeshTest, CopyTransformedMovesPositionsAndRenormalisesNormals)
{
    Mesh* source = MakeMeshWithVertices(2, {});
    const Vector3f normals[] = {{0, 1, 0}, {1, 0, 0}};
    source->SetNormals(normals, 2);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 4, 1));
    Mesh* copy = MakeTestMesh();
    // The scale takes position (1, 2, 0) to (2, 8, 0). The normals lie along scaled axes, so
    // without renormalising they would lose their unit length.
    copy->CopyTransformed(*source, scale);
    Vector3f positions[2], copied[2];
    copy->ExtractVertices(positions);
    copy->ExtractChannelFloats(kShaderChannelNormal, &copied[0].x, 3);
    EXPECT_EQ(positions[1], Vector3f(2, 8, 0));
    EXPECT_FLOAT_EQ(copied[0].y, 1.0f);
    EXPECT_FLOAT_EQ(copied[1].x, 1.0f);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}
} // namespace

namespace
{
TEST(MeshTest, InstantiatedMeshIsTheOwnersOwnCopy)
{
    Mesh* shared = MakeMeshWithVertices(3, {0, 1, 2});
    shared->SetName("Rock");
    Mesh* ownerMesh = MakeTestMesh("Owner");
    LogCapture capture;
    // While the game is stopped the copy is still made, with the leak warned about.
    SetIsWorldPlaying(false);
    Mesh* copy = Mesh::GetInstantiatedMesh(shared, *ownerMesh);
    // The flag is shared state, so it is set back before the ASSERT, which could leave the test
    // early.
    SetIsWorldPlaying(true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(capture.HasMessage("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will "
                                   "leak meshes. Please use MeshFilter.sharedMesh instead."));
    EXPECT_STREQ(copy->GetName(), "Rock Instance");
    EXPECT_EQ(copy->GetVertexCount(), 3u);
    EXPECT_EQ(copy->GetOwnerInstanceID(), ownerMesh->GetInstanceID());
    // The copy already belongs to this owner, so it is returned as it is. Asking repeatedly
    // therefore makes one copy, not a chain of them.
    EXPECT_EQ(Mesh::GetInstantiatedMesh(copy, *ownerMesh), copy);
    // Another owner's copy is copied again.
    Mesh* other = MakeTestMesh("Other");
    capture.Clear();
    Mesh* second = Mesh::GetInstantiatedMesh(copy, *other);
    EXPECT_TRUE(capture.Entries().empty()) << "a playing game makes copies silently";
    EXPECT_STREQ(second->GetName(), "Rock Instance Instance");
    // With no shared mesh to copy, the owner gets a new empty mesh that bears the owner's own
    // name.
    Mesh* fresh = Mesh::GetInstantiatedMesh(nullptr, *other);
    EXPECT_STREQ(fresh->GetName(), "Other");
    EXPECT_EQ(fresh->GetVertexCount(), 0u);
    // The six meshes are separate objects, and the copies are destroyed by hand along with their
    // owners.
    for (Mesh* mesh : {shared, ownerMesh, copy, other, second, fresh})
        DestroySingleObject(mesh);
}
} // namespace
