/*
 * Checks how a mesh is turned into collision data for the physics kit and how several meshes are
 * combined into one. The collision tests follow triangles from the submeshes through extraction
 * and cooking to the shared kit meshes, some of them with a recording kit installed to see what
 * cooking was asked for. The combiner tests compare vertices, rebased indices and submeshes of the
 * target, and what is left of it after a refusal. The kit and the graphics device are global, so a
 * test that installs one has to remove it before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Dynamics/PhysicsKit.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Filters/MeshTestSupport.h"
#include "tests/Runtime/GfxDevice/BatchingTestDevice.h"

namespace
{
// A kit that records the descriptions it is handed.
class RecordingKit : public PhysicsKit
{
public:
    // Keeps the description and then lets the base class cook, so callers still get a real result.
    bool CookConvexMesh(const ConvexMeshDescription& d, MemoryStream& stream) override
    {
        convex.push_back(d);
        return PhysicsKit::CookConvexMesh(d, stream);
    }
    bool CookTriangleMesh(const TriangleMeshDescription& d, MemoryStream& stream) override
    {
        triangles.push_back(d);
        const uint16_t* t = static_cast<const uint16_t*>(d.triangles);
        // Copies the indices out, since the description holds only a pointer to the caller's
        // memory. This reads them as tightly packed 16-bit values, three a triangle.
        lastIndices.assign(t, t + d.numTriangles * 3);
        return PhysicsKit::CookTriangleMesh(d, stream);
    }
    std::vector<ConvexMeshDescription> convex;
    std::vector<TriangleMeshDescription> triangles;
    std::vector<uint16_t> lastIndices;
};

// Installs the recording kit for the length of a test. The destructor body runs before the member
// is destroyed, so the global pointer is cleared while the kit still exists.
class KitScope
{
public:
    KitScope() { SetPhysicsKit(&kit); }
    ~KitScope() { SetPhysicsKit(nullptr); }
    RecordingKit kit;
};

// A unit square in the z = 0 plane from x to x + 1, as two triangles in a single submesh.
Mesh* MakeQuadMesh(float x)
{
    Mesh* mesh = MakeTestMesh("quad");
    const Vector3f v[] = {Vector3f(x, 0, 0), Vector3f(x + 1, 0, 0), Vector3f(x + 1, 1, 0), Vector3f(x, 1, 0)};
    const uint16_t i[] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(v, 4);
    mesh->SetIndices(i, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    return mesh;
}

std::vector<uint32_t> Triangles(const Mesh& mesh, int submesh)
{
    Mesh::TemporaryIndexContainer out;
    mesh.GetTriangles(out, static_cast<uint32_t>(submesh));
    return std::vector<uint32_t>(out.begin(), out.end());
}

// Sets only the last column; the rest relies on a default matrix being the identity.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

TEST(CollisionMeshDataTest, OneTriangleCooksAsTwoIdenticalOnes)
{
    KitScope scope;
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    MemoryStream stream;
    ASSERT_TRUE(CookCollisionMesh(*mesh, false, Matrix4x4f(), 0, stream));
    ASSERT_EQ(scope.kit.triangles.size(), 1u);
    const TriangleMeshDescription& d = scope.kit.triangles[0];
    EXPECT_EQ(d.numTriangles, 2u);
    EXPECT_EQ(scope.kit.lastIndices, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    // Three floats a point, and three 16-bit indices a triangle.
    EXPECT_EQ(d.pointStrideBytes, 12u);
    EXPECT_EQ(d.triangleStrideBytes, 6u);
    EXPECT_EQ(d.flags, 2u);
    EXPECT_EQ(d.heightFieldVerticalAxis, 255u);
    EXPECT_FLOAT_EQ(d.convexEdgeThreshold, 0.001f);

    // An odd negative scale flips the normals; convex cooking computes the hull from the points.
    MemoryStream mirrored;
    Matrix4x4f mirror;
    mirror.Get(0, 0) = -1.0f;
    ASSERT_TRUE(CookCollisionMesh(*mesh, false, mirror, 4 | 1, mirrored));
    // The unmirrored cook gave 2; the mirroring adds the lowest bit.
    EXPECT_EQ(scope.kit.triangles.back().flags, 3u);
    MemoryStream hull;
    ASSERT_TRUE(CookCollisionMesh(*mesh, true, Matrix4x4f(), 0, hull));
    EXPECT_EQ(scope.kit.convex.back().flags, 4u);
    // The hull is built from points alone, so no triangles are passed along.
    EXPECT_EQ(scope.kit.convex.back().numTriangles, 0u);
    EXPECT_EQ(scope.kit.convex.back().triangles, nullptr);
    DestroySingleObject(mesh);
}

TEST(CollisionMeshDataTest, StripsUnrollAndOtherTopologiesAreRefused)
{
    Mesh* mesh = MakeMeshWithVertices(7);
    mesh->SetSubMeshCount(2);
    const uint16_t strip[] = {0, 1, 2, 3};
    const uint16_t list[] = {4, 5, 6};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip, kMeshIndices16Bit));
    ASSERT_TRUE(mesh->SetIndices(list, 3, 1, kPrimitiveTriangles, kMeshIndices16Bit));
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> triangles, remap;
    ASSERT_TRUE(ExtractCollisionData(*mesh, positions, triangles, remap));
    // The strip 0, 1, 2, 3 gives (0, 1, 2) and then (2, 1, 3): the second triangle swaps its first
    // two corners to keep the winding. The list of the second submesh follows with its indices
    // unchanged.
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}));

    const uint16_t line[] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(line, 2, 1, kPrimitiveLines, kMeshIndices16Bit));
    {
        LogCapture log;
        // One submesh of lines refuses the whole mesh, even though the strip in the first submesh
        // could still be extracted.
        EXPECT_FALSE(ExtractCollisionData(*mesh, positions, triangles, remap));
        EXPECT_TRUE(log.HasMessage("Failed to extract collision data: non-triangle mesh."));
        EXPECT_EQ(mesh->GetSharedTriangleMesh(), nullptr);
    }
    DestroySingleObject(mesh);

    Mesh* empty = MakeTestMesh("empty");
    LogCapture quiet;
    // A mesh with nothing in it fails too, but without a log entry.
    EXPECT_FALSE(ExtractCollisionData(*empty, positions, triangles, remap));
    EXPECT_TRUE(quiet.Entries().empty());
    DestroySingleObject(empty);
}

TEST(CollisionMeshDataTest, SharedMeshesAreKeptAndGoStaleWhenTheMeshChanges)
{
    Mesh* mesh = MakeMeshWithVertices(4, {0, 1, 2, 0, 2, 3});
    PhysicsKitMesh* shared = mesh->GetSharedTriangleMesh();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getTriangles().size(), 6u);
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), shared);
    EXPECT_FALSE(mesh->GetCollisionMesh().GetNeedsRecook());
    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(5, 0, 0), Vector3f(5, 5, 0), Vector3f(0, 5, 0)};
    mesh->SetVertices(moved, 4);
    EXPECT_TRUE(mesh->GetCollisionMesh().GetNeedsRecook());
    // Changing the vertices only marks the collision mesh as stale. The shared kit mesh stays the
    // same object, so holders of the pointer are not left with a destroyed one.
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), shared);
    PhysicsKitMesh* convex = mesh->GetSharedConvexMesh();
    ASSERT_NE(convex, nullptr);
    EXPECT_TRUE(convex->isConvex());
    DestroySingleObject(mesh);
}

TEST(CollisionMeshDataTest, LoadTimeCookingFollowsTheUsageFlags)
{
    KitScope scope;
    Mesh* mesh = MakeMeshWithVertices(4, {0, 1, 2, 0, 2, 3});
    mesh->SetMeshUsageFlags(4 | 2);
    // Cooking happens here, once for each of the two forms that the flags ask for. PostLoad must
    // come after it, because it turns the cooked streams into kit meshes.
    mesh->PostLoadOnLoadingThread();
    EXPECT_EQ(scope.kit.triangles.size(), 1u);
    EXPECT_EQ(scope.kit.convex.size(), 1u);
    mesh->PostLoad(0);
    // The streams became kit meshes: asking again cooks nothing new.
    EXPECT_NE(mesh->GetSharedTriangleMesh(), nullptr);
    EXPECT_NE(mesh->GetSharedConvexMesh(), nullptr);
    EXPECT_EQ(scope.kit.triangles.size(), 1u);
    DestroySingleObject(mesh);
}

TEST(CollisionMeshDataTest, ReleasedVerticesCannotBeCooked)
{
    // The device's buffer takes the vertices, so an unreadable mesh lets its own copy go.
    BatchingTestDevice device;
    SetGraphicsDevice(&device);
    Mesh* mesh = MakeMeshWithVertices(4, {0, 1, 2, 0, 2, 3});
    mesh->SetIsReadable(false);
    mesh->PostLoad(0);
    // The vertices have to be gone at this point, or the cook below would find data and succeed.
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    LogCapture log;
    EXPECT_EQ(CreatePhysicsMesh(*mesh, false, Matrix4x4f(), 0), nullptr);
    EXPECT_TRUE(
        log.HasMessage("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"));
    DestroySingleObject(mesh);
    // Cleared only after the mesh is destroyed, so that its buffer can go back to a device that is
    // still there.
    SetGraphicsDevice(nullptr);
}

TEST(MeshCombinerTest, TwoQuadsMergeWithTheSecondRebased)
{
    Mesh* a = MakeQuadMesh(0);
    Mesh* b = MakeQuadMesh(0);
    Mesh* target = MakeTestMesh("target");
    // Both quads lie at x = 0, so only the matrix of the second moves it.
    const CombineInstance instances[] = {{a, 0, Matrix4x4f()}, {b, 0, Translation(5, 0, 0)}};
    CombineMeshes(instances, 2, *target, true, true);
    EXPECT_EQ(target->GetVertexCount(), 8u);
    ASSERT_EQ(target->GetSubMeshCount(), 1);
    // The second quad's indices are raised by the four vertices of the first: 0, 1, 2 becomes 4,
    // 5, 6.
    EXPECT_EQ(Triangles(*target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    Vector3f v[8];
    target->ExtractVertices(v);
    EXPECT_FLOAT_EQ(v[4].x, 5.0f);
    // The quads cover x from 0 to 6, and the extent is half of that.
    EXPECT_FLOAT_EQ(target->GetLocalAABB().GetExtent().x, 3.0f);

    // A mirroring matrix reverses the triangles.
    Matrix4x4f mirror;
    mirror.Get(0, 0) = -1.0f;
    const CombineInstance mirrored[] = {{a, 0, mirror}};
    CombineMeshes(mirrored, 1, *target, true, true);
    // The index list is reversed as a whole, so the last triangle also comes first. The indices
    // stay below 4 because combining replaces the eight vertices the target had.
    EXPECT_EQ(Triangles(*target, 0), (std::vector<uint32_t>{3, 2, 0, 2, 1, 0}));
    for (Mesh* m : {a, b, target})
        DestroySingleObject(m);
}

TEST(MeshCombinerTest, MissingChannelsGetDefaultsAndNullInstancesAreSkipped)
{
    Mesh* withNormals = MakeQuadMesh(0);
    const Vector3f n[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    withNormals->SetNormals(n, 4);
    const Vector2f uv[] = {Vector2f(0.25f, 0.5f), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    withNormals->SetUV(0, uv, 4);
    Mesh* plain = MakeQuadMesh(2);
    plain->SetUV(0, uv, 4);
    Mesh* target = MakeTestMesh("target");
    const CombineInstance instances[] = {{withNormals, 0, Matrix4x4f()}, {nullptr, 0, Matrix4x4f()},
                                         {plain, 0, Matrix4x4f()}};
    LogCapture log;
    // Without merging, every instance gets a submesh of its own. The null one keeps its place as
    // an empty submesh, so the plain quad stays at index 2 while its vertices follow directly as 4
    // to 7.
    CombineMeshes(instances, 3, *target, false, true);
    EXPECT_TRUE(log.HasMessage("Combine mesh instance 1 is null."));
    ASSERT_EQ(target->GetSubMeshCount(), 3);
    EXPECT_EQ(target->GetSubMesh(1).indexCount, 0u);
    EXPECT_EQ(Triangles(*target, 2), (std::vector<uint32_t>{4, 5, 6, 4, 6, 7}));
    std::vector<float> normals(8 * 3);
    target->ExtractChannelFloats(kShaderChannelNormal, normals.data(), 3);
    // The y of vertex 5, which belongs to the quad without normals: it was filled with an up
    // vector. The next line takes the z of vertex 1, a normal that was really set.
    EXPECT_EQ(normals[3 * 5 + 1], 1.0f);
    EXPECT_EQ(normals[3 * 1 + 2], 1.0f);
    for (Mesh* m : {withNormals, plain, target})
        DestroySingleObject(m);
}

TEST(MeshCombinerTest, RefusalsLeaveTheTargetAsItWas)
{
    Mesh* quad = MakeQuadMesh(0);
    Mesh* target = MakeQuadMesh(9);
    target->SetName("locked");
    target->SetIsReadable(false);
    const CombineInstance one[] = {{quad, 0, Matrix4x4f()}};
    {
        LogCapture log;
        CombineMeshes(one, 1, *target, true, true);
        EXPECT_TRUE(log.HasMessage("Cannot combine into mesh that does not allow access: locked"));
    }
    target->SetIsReadable(true);

    // 65536 combined vertices would wrap the 16-bit indices.
    std::vector<Vector3f> many(16384, Vector3f(0, 0, 0));
    Mesh* big = MakeTestMesh("big");
    // Four times 16384 is 65536. The limit is on combined vertices, not on the indices in use:
    // each instance names only its first three.
    big->SetVertices(many.data(), many.size());
    const uint16_t tri[] = {0, 1, 2};
    big->SetIndices(tri, 3, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    const CombineInstance four[] = {{big, 0, Matrix4x4f()}, {big, 0, Matrix4x4f()}, {big, 0, Matrix4x4f()},
                                    {big, 0, Matrix4x4f()}};
    {
        LogCapture log;
        CombineMeshes(four, 4, *target, true, true);
        EXPECT_EQ(log.Entries().size(), 1u) << log.Console();
        // Still the four vertices of the target's own quad, so the refusal came before anything
        // was written.
        EXPECT_EQ(target->GetVertexCount(), 4u);
    }

    // A bad submesh index is warned about and skipped; a strip shorter than a triangle adds nothing.
    Mesh* strip = MakeQuadMesh(0);
    const uint16_t two[] = {0, 1};
    strip->SetIndices(two, 2, 0, kPrimitiveTriangleStrip, kMeshIndices16Bit);
    const CombineInstance odd[] = {{quad, 5, Matrix4x4f()}, {strip, 0, Matrix4x4f()}};
    {
        LogCapture log;
        CombineMeshes(odd, 2, *target, true, true);
        EXPECT_TRUE(log.HasMessage("Submesh index 5 is invalid for mesh quad."));
        EXPECT_EQ(target->GetVertexCount(), 4u);
        // The strip's four vertices are taken over although its two indices form no triangle. The
        // target held six indices before, so zero here shows that this combine did go through.
        EXPECT_EQ(target->GetSubMesh(0).indexCount, 0u);
    }
    for (Mesh* m : {quad, target, big, strip})
        DestroySingleObject(m);
}
} // namespace
