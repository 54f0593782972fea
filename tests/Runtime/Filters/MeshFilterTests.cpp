#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/Vector3.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
void EnsureMeshClasses()
{
    RegisterTestClasses(
        {&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Mesh, &RegisterClass_MeshFilter});
}

template <class T> T* Make()
{
    EnsureMeshClasses();
    return static_cast<T*>(
        Object::CreateByClassID(T::GetClassIDStatic(), 0, kMemBaseObject, CreateAndRegister));
}

TEST(MeshTest, RegisteredAsANamedAssetAndAComponent)
{
    EnsureMeshClasses();
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Mesh, CLASS_NamedObject));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_MeshFilter, CLASS_Component));
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_Mesh)->className, "Mesh");
    EXPECT_EQ(Object::ClassIDToRecord(CLASS_MeshFilter)->className, "MeshFilter");
}

TEST(MeshTest, BoundsCoverTheFiniteVertices)
{
    Mesh* mesh = Make<Mesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->HasBounds());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f vertices[] = {Vector3f(-1, 0, 2), Vector3f(nan, 50, 50), Vector3f(3, 4, -2),
                                 Vector3f(inf, -inf, 0)};
    mesh->SetVertices(vertices, 4);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    ASSERT_TRUE(mesh->HasBounds());
    const Vector3f center = mesh->GetBoundsCenter();
    const Vector3f extent = mesh->GetBoundsExtent();
    EXPECT_FLOAT_EQ(center.x, 1.0f);
    EXPECT_FLOAT_EQ(center.y, 2.0f);
    EXPECT_FLOAT_EQ(center.z, 0.0f);
    EXPECT_FLOAT_EQ(extent.x, 2.0f);
    EXPECT_FLOAT_EQ(extent.y, 2.0f);
    EXPECT_FLOAT_EQ(extent.z, 2.0f);

    // Only non-finite positions, or none at all: no bounds.
    mesh->SetVertices(vertices + 1, 1);
    EXPECT_FALSE(mesh->HasBounds());
    mesh->SetVertices(nullptr, 3);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_FALSE(mesh->HasBounds());
    DestroySingleObject(mesh);
}

TEST(MeshTest, WrittenMeshReadsBackWithItsBounds)
{
    Mesh* mesh = Make<Mesh>();
    mesh->SetName("Quad");
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 0, 4)};
    mesh->SetVertices(vertices, 3);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*mesh, data));

    Mesh* loaded = Make<Mesh>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, data));
    EXPECT_STREQ(loaded->GetName(), "Quad");
    ASSERT_EQ(loaded->GetVertexCount(), 3u);
    EXPECT_FLOAT_EQ(loaded->GetVertices()[2].z, 4.0f);
    ASSERT_TRUE(loaded->HasBounds());
    EXPECT_FLOAT_EQ(loaded->GetBoundsCenter().x, 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetBoundsExtent().z, 2.0f);
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
}

TEST(MeshTest, TrianglesMustFitTheVertices)
{
    LogCapture capture;
    Mesh* mesh = Make<Mesh>();
    mesh->SetName("Quad");
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(vertices, 4);
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh->SetTriangles(quad, 6));
    EXPECT_EQ(mesh->GetTriangles().size(), 6u);
    EXPECT_TRUE(capture.Entries().empty());

    struct Case
    {
        std::vector<uint16_t> indices;
    };
    const Case refused[] = {{{0, 1}}, {{0, 1, 4}}, {{0, 1, 2, 3}}};
    for (const Case& c : refused)
    {
        capture.Clear();
        EXPECT_FALSE(mesh->SetTriangles(c.indices.data(), c.indices.size()));
        EXPECT_TRUE(mesh->GetTriangles().empty());
        EXPECT_TRUE(capture.HasMessage("triangle indices do not fit its 4 vertices")) << c.indices.size();
    }

    // Fewer vertices than the triangles use drop the triangles.
    EXPECT_TRUE(mesh->SetTriangles(quad, 6));
    mesh->SetVertices(vertices, 3);
    EXPECT_TRUE(mesh->GetTriangles().empty());
    DestroySingleObject(mesh);
}

TEST(MeshTest, TrianglesReadBackAndBadOnesAreDropped)
{
    Mesh* mesh = Make<Mesh>();
    mesh->SetName("Tri");
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(vertices, 3);
    const uint16_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3));
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*mesh, data));

    Mesh* loaded = Make<Mesh>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, data));
    ASSERT_EQ(loaded->GetTriangles().size(), 3u);
    EXPECT_EQ(loaded->GetTriangles()[2], 2);

    // The same bytes with the last index raised past the vertices.
    const uint8_t pattern[] = {0, 0, 1, 0, 2, 0};
    size_t at = data.size();
    for (size_t i = 0; i + sizeof(pattern) <= data.size(); ++i)
        if (std::memcmp(data.data() + i, pattern, sizeof(pattern)) == 0)
            at = i;
    ASSERT_LT(at, data.size());
    data[at + 4] = 7;
    LogCapture capture;
    Mesh* corrupt = Make<Mesh>();
    ASSERT_TRUE(ReadObjectFromVector(*corrupt, data));
    EXPECT_EQ(corrupt->GetVertexCount(), 3u);
    EXPECT_TRUE(corrupt->GetTriangles().empty());
    EXPECT_TRUE(capture.HasMessage("Mesh 'Tri' has triangles that do not fit its 3 vertices; they are dropped."));
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
    DestroySingleObject(corrupt);
}

TEST(MeshFilterTest, SharedMeshIsAReferenceThatEndsWithTheMesh)
{
    MeshFilter* filter = Make<MeshFilter>();
    Mesh* mesh = Make<Mesh>();
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(filter->GetSharedMesh(), mesh);
    filter->SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);

    filter->SetSharedMesh(mesh);
    const InstanceID id = mesh->GetInstanceID();
    DestroySingleObject(mesh);
    EXPECT_EQ(filter->GetSharedMeshReference().GetInstanceID(), id);
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);
    DestroySingleObject(filter);
}
TEST(MeshFilterTest, DataStoredUnderTheOldMeshNameLoads)
{
    MeshFilter* source = Make<MeshFilter>();
    MeshFilter* loaded = Make<MeshFilter>();
    Mesh* mesh = Make<Mesh>();
    EXPECT_TRUE(IsAllowedNameConversion("MeshFilter", "m_LodMesh", "m_Mesh"));
    source->SetSharedMesh(mesh);
    LogCapture log;
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "m_Mesh", "m_LodMesh",
                                               {{mesh->GetInstanceID(), 2}});
    EXPECT_EQ(loaded->GetSharedMesh(), mesh);
    EXPECT_FALSE(log.HasMessage("Mismatched serialization")) << log.Console();
    DestroySingleObject(source);
    DestroySingleObject(loaded);
    DestroySingleObject(mesh);
}
} // namespace
