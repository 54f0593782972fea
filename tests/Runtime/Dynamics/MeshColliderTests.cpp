// Mesh colliders in the physics world: shared and private kit meshes, convex switching, empty meshes and
// the mesh's deletion.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "core-math/Ray.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Dynamics/PhysicsWorldFixture.h"

namespace
{
using Halvo::GameObject;
using MeshColliderTest = PhysicsWorldTest;

// Dereferences the lookup unchecked, so the game object must have been made with a MeshCollider.
MeshCollider& MeshColliderOn(GameObject& gameObject)
{
    return *static_cast<MeshCollider*>(gameObject.FindComponentDerivedFrom(CLASS_MeshCollider));
}

// A 20 x 20 floor at y = 0 facing up, or (cube) the 8 corners of a 2-unit cube with its 12 triangles.
Mesh* MakeColliderMesh(bool cube)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    if (cube)
    {
        const Vector3f v[] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                              Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};
        // The 36 indices are 12 triangles of 3, two for each of the six faces.
        const uint16_t i[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              3, 6, 2, 3, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        mesh->SetVertices(v, 8);
        mesh->SetIndices(i, 36, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    }
    else
    {
        const Vector3f v[] = {Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(10, 0, 10), Vector3f(-10, 0, 10)};
        // The winding decides which way the floor faces. For 0, 2, 1 the edges from corner 0 are
        // (20, 0, 20) and (20, 0, 0), and their cross product is (0, 400, 0), which points up
        // towards the rays cast from above.
        const uint16_t i[] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(v, 4);
        mesh->SetIndices(i, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    }
    return mesh;
}

// Casts straight down from y = 5 at z = 0 and accepts the closest hit only if it belongs to the
// expected collider and lies within 0.001 of y = 0. A different collider in the way therefore
// gives false, just like a miss.
bool HitsFromAbove(PhysicsManager& physics, float x, Collider* expected)
{
    RaycastHitRecord hit = {};
    return physics.RaycastClosest(Ray(Vector3f(x, 5, 0), Vector3f(0, -1, 0)), 100.0f, -1, hit) &&
           hit.collider == expected && std::fabs(hit.point.y) < 1e-3f;
}

TEST_F(MeshColliderTest, UnscaledCollidersShareOneKitMeshAndScaledOnesCookTheirOwn)
{
    Mesh* mesh = MakeColliderMesh(false);
    // The kit's count may include meshes from elsewhere, so the checks compare against this
    // starting value.
    const int before = physkit::GetNbMeshes();
    GameObject& a = Make("A", "MeshCollider", Vector3f(0, 0, 0));
    // The floor reaches 10 units from its center, so B covers z from 90 to 110 and cannot catch
    // the rays at z = 0.
    GameObject& b = Make("B", "MeshCollider", Vector3f(0, 0, 100));
    MeshColliderOn(a).SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    MeshColliderOn(b).SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    ASSERT_NE(MeshColliderOn(a).GetShape(), nullptr);
    EXPECT_EQ(MeshColliderOn(a).GetKitMesh(), mesh->GetSharedTriangleMesh());
    EXPECT_EQ(MeshColliderOn(b).GetKitMesh(), MeshColliderOn(a).GetKitMesh());
    EXPECT_TRUE(MeshColliderOn(a).SharesMesh());
    // Two colliders use the mesh, yet the count rises by one, which shows that the second one
    // cooked nothing.
    EXPECT_EQ(physkit::GetNbMeshes(), before + 1);
    EXPECT_TRUE(HitsFromAbove(*m_Physics, 3.0f, &MeshColliderOn(a)));

    // Destroying one leaves the other on the same kit mesh.
    DestroyObjectChecked(&b);
    EXPECT_EQ(physkit::GetNbMeshes(), before + 1);
    EXPECT_EQ(MeshColliderOn(a).GetKitMesh(), mesh->GetSharedTriangleMesh());
    EXPECT_TRUE(HitsFromAbove(*m_Physics, 3.0f, &MeshColliderOn(a)));

    // Scaled, the collider cooks a private mesh with the scale in it; scaled back it shares again.
    a.GetTransformPtr()->SetLocalScale(Vector3f(2, 1, 2));
    EXPECT_FALSE(MeshColliderOn(a).SharesMesh());
    EXPECT_NE(MeshColliderOn(a).GetKitMesh(), mesh->GetSharedTriangleMesh());
    // The private mesh comes on top of the shared one, which stays alive although no collider in
    // this test uses it at the moment.
    EXPECT_EQ(physkit::GetNbMeshes(), before + 2);
    // The unscaled floor ends at x = 10. With a scale of 2 it reaches 20, so a hit at 15 proves
    // that the scale is in the cooked geometry.
    EXPECT_TRUE(HitsFromAbove(*m_Physics, 15.0f, &MeshColliderOn(a)));
    a.GetTransformPtr()->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(MeshColliderOn(a).SharesMesh());
    // Going back to unit scale must also release the private mesh, or the count would stay at
    // before + 2.
    EXPECT_EQ(physkit::GetNbMeshes(), before + 1);
    EXPECT_FALSE(HitsFromAbove(*m_Physics, 15.0f, &MeshColliderOn(a)));

    // Moving the object moves the shape.
    a.GetTransformPtr()->SetPosition(Vector3f(30, 0, 0));
    // Centered on x = 30, the floor spans 20 to 40: 35 is on it and 3 no longer is.
    EXPECT_TRUE(HitsFromAbove(*m_Physics, 35.0f, &MeshColliderOn(a)));
    EXPECT_FALSE(HitsFromAbove(*m_Physics, 3.0f, &MeshColliderOn(a)));
}

TEST_F(MeshColliderTest, SwitchingConvexRebuildsFromTheOtherKind)
{
    Mesh* mesh = MakeColliderMesh(true);
    GameObject& rock = Make("Rock", "MeshCollider", Vector3f(0, 0, 0));
    MeshCollider& collider = MeshColliderOn(rock);
    collider.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), physkit::kShapeTriangleMesh);
    // The shape type is fixed by the kind of kit mesh behind it, so the switch has to replace the
    // shape; pointers from an earlier GetShape must not be kept across it.
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), physkit::kShapeConvexMesh);
    EXPECT_EQ(collider.GetKitMesh(), mesh->GetSharedConvexMesh());
    RaycastHitRecord hit = {};
    // The ray runs along -x at y = 0.2 and z = 0.3, inside the face that spans -1 to 1 on both
    // axes, so it should meet the hull at x = 1.
    ASSERT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(5, 0.2f, 0.3f), Vector3f(-1, 0, 0)), 100.0f, -1, hit));
    EXPECT_NEAR(hit.point.x, 1.0f, 0.05f);
    collider.SetConvex(false);
    EXPECT_EQ(collider.GetShape()->getType(), physkit::kShapeTriangleMesh);
}

TEST_F(MeshColliderTest, NoMeshOrAnEmptyMeshGivesNoShapeAndNoError)
{
    // Declared before the objects are made, so that anything logged while they are set up counts
    // as well.
    LogCapture log;
    GameObject& object = Make("Empty", "MeshCollider", Vector3f(0, 0, 0));
    MeshCollider& collider = MeshColliderOn(object);
    EXPECT_EQ(collider.GetShape(), nullptr);
    Mesh* empty = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    collider.SetSharedMesh(PPtr<Mesh>(empty->GetInstanceID()));
    EXPECT_EQ(collider.GetShape(), nullptr);
    // Points without triangles are empty too.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    empty->SetVertices(points, 3);
    // Switching to convex and moving the object are both tried while the mesh has points but no
    // triangles, and neither may produce a shape or a log entry.
    collider.SetConvex(true);
    object.GetTransformPtr()->SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(collider.GetShape(), nullptr);
    // A real mesh afterwards makes the shape; clearing the reference takes it away.
    Mesh* floor = MakeColliderMesh(false);
    // Convex goes off before the floor is assigned, since a flat mesh has no volume to build a
    // hull around.
    collider.SetConvex(false);
    collider.SetSharedMesh(PPtr<Mesh>(floor->GetInstanceID()));
    EXPECT_NE(collider.GetShape(), nullptr);
    collider.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST_F(MeshColliderTest, DeletingTheMeshReleasesSharedAndPrivateShapesFirst)
{
    Mesh* mesh = MakeColliderMesh(false);
    const int before = physkit::GetNbMeshes();
    GameObject& shared = Make("Shared", "MeshCollider", Vector3f(0, 0, 0));
    GameObject& scaled = Make("Scaled", "MeshCollider", Vector3f(0, 0, 50));
    // The scale is set before the mesh is assigned, so this collider starts with a private kit
    // mesh. Together with the shared one that makes before + 2.
    scaled.GetTransformPtr()->SetLocalScale(Vector3f(3, 3, 3));
    MeshColliderOn(shared).SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    MeshColliderOn(scaled).SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    EXPECT_EQ(physkit::GetNbMeshes(), before + 2);
    // Cooking its own kit mesh does not stop the collider from counting as a user of the source
    // mesh, so the mesh's deletion concerns it too.
    EXPECT_TRUE(MeshColliderOn(scaled).IsMeshUser());
    // The mesh pointer is dead after this call; the checks below go through the colliders and the
    // kit's count.
    DestroySingleObject(mesh);
    EXPECT_EQ(MeshColliderOn(shared).GetShape(), nullptr);
    EXPECT_EQ(MeshColliderOn(scaled).GetShape(), nullptr);
    EXPECT_FALSE(MeshColliderOn(scaled).IsMeshUser());
    EXPECT_EQ(physkit::GetNbMeshes(), before);
    RaycastHitRecord hit = {};
    // The shared floor lay right under this ray, so a hit would mean that its shape had stayed in
    // the scene.
    EXPECT_FALSE(m_Physics->RaycastClosest(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), 100.0f, -1, hit));
}
} // namespace
