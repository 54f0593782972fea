/*
 * Checks collider components on their own, without stepping a physics world. Game objects are
 * built with a mesh filter and a collider, the filter gets its mesh after the collider exists, and
 * ResetAndPostLoad then has to derive the shape from that mesh. Other tests look at the class
 * records and at a capsule written to bytes and read back. The fixture registers the engine
 * classes once and deletes the objects it finds after each test, so that one test's objects do not
 * carry over into the next.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/Vector3.h"
#include "tests/ClassRegistration.h"

using Halvo::GameObject;

namespace
{
// The static flag limits registration to the first SetUp; later calls return at once, which relies
// on the registered classes outliving a single test.
void EnsureColliderClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_Mesh, &RegisterClass_MeshFilter, &RegisterClass_BoxCollider,
                         &RegisterClass_SphereCollider, &RegisterClass_CapsuleCollider,
                         &RegisterClass_MeshCollider});
    GetMessageHandler().BuildMessageTable();
    BuildMessageHandlers();
}

class ColliderTest : public testing::Test
{
protected:
    void SetUp() override { EnsureColliderClasses(); }

    void TearDown() override
    {
        dynamic_array<Object*> objects;
        // The pointers are gathered first and deleted afterwards, so the loop walks a local list
        // and not a lookup that the deletions change.
        Object::FindObjectsOfType(CLASS_Object, &objects, false);
        for (Object* object : objects)
            DeleteObjectNow(object);
    }

    // A game object whose filter shows a mesh spanning min to max.
    GameObject& WithMesh(const Vector3f& min, const Vector3f& max, const char* collider)
    {
        Mesh* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
        const Vector3f corners[] = {min, max};
        // Two opposite corners are enough and no triangles are set, because the tests need just
        // the bounds or the mesh reference.
        mesh->SetVertices(corners, 2);
        GameObject* gameObject = CreateGameObject("G", "MeshFilter", collider, nullptr);
        EXPECT_NE(gameObject, nullptr);
        // The mesh arrives after the collider was added, so the collider keeps its initial values
        // until a test resets it.
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(CLASS_MeshFilter))
            ->SetSharedMesh(mesh);
        return *gameObject;
    }

    // Matches the exact class and dereferences the result unchecked, so the game object must carry
    // a T.
    template <class T> static T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.FindComponentOfExactClass(T::GetClassIDStatic()));
    }
};

TEST_F(ColliderTest, ShapesDeriveFromTheAbstractCollider)
{
    EXPECT_TRUE(Object::ClassIDToRecord(CLASS_Collider)->isAbstract);
    EXPECT_EQ(Object::CreateByClassID(CLASS_Collider, 0, kMemBaseObject, CreateAndRegister), nullptr);
    for (int classID : {CLASS_BoxCollider, CLASS_SphereCollider, CLASS_CapsuleCollider, CLASS_MeshCollider})
    {
        EXPECT_TRUE(Object::IsDerivedFrom(classID, CLASS_Collider)) << classID;
        EXPECT_FALSE(Object::ClassIDToRecord(classID)->isAbstract) << classID;
    }
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_Collider, CLASS_Component));
}

TEST_F(ColliderTest, ResetFitsTheBoxAndTakesTheMeshOfTheFilter)
{
    GameObject& boxObject = WithMesh(Vector3f(-1, 0, -2), Vector3f(1, 3, 2), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(boxObject);
    // Added before the mesh was set: the unit box.
    EXPECT_FLOAT_EQ(box.GetSize().y, 1.0f);
    // Set to a value that the reset has to undo, which the GetIsTrigger check below confirms.
    box.SetIsTrigger(true);
    ResetAndPostLoad(box);
    // The size is max minus min per axis: 1 - (-1) = 2, 3 - 0 = 3 and 2 - (-2) = 4. The center is
    // the midpoint, so its y is (0 + 3) / 2 = 1.5.
    EXPECT_FLOAT_EQ(box.GetSize().x, 2.0f);
    EXPECT_FLOAT_EQ(box.GetSize().y, 3.0f);
    EXPECT_FLOAT_EQ(box.GetSize().z, 4.0f);
    EXPECT_FLOAT_EQ(box.GetCenter().y, 1.5f);
    EXPECT_FALSE(box.GetIsTrigger());
    EXPECT_TRUE(box.GetEnabled());

    // The filter's mesh gone: back to the unit box.
    DestroySingleObject(Get<MeshFilter>(boxObject).GetSharedMesh());
    // The box still holds the 2 x 3 x 4 fit here, so this reset must replace the old values even
    // with no mesh to measure.
    ResetAndPostLoad(box);
    EXPECT_FLOAT_EQ(box.GetSize().x, 1.0f);
    EXPECT_FLOAT_EQ(box.GetCenter().y, 0.0f);

    GameObject& meshObject = WithMesh(Vector3f(0, 0, 0), Vector3f(1, 0, 1), "MeshCollider");
    MeshCollider& meshCollider = Get<MeshCollider>(meshObject);
    // A filter on the same game object is not enough: the reference is taken at the reset, not
    // when the filter gets its mesh.
    EXPECT_EQ(meshCollider.GetSharedMesh(), nullptr);
    ResetAndPostLoad(meshCollider);
    EXPECT_EQ(meshCollider.GetSharedMesh(), Get<MeshFilter>(meshObject).GetSharedMesh());
    // Rules out that the equality above held because both sides were null.
    EXPECT_NE(meshCollider.GetSharedMesh(), nullptr);
}

TEST_F(ColliderTest, ResetFitsAnUprightCapsuleToFlatBounds)
{
    // Bounds wider along z than tall: the capsule stays upright and only the radius grows.
    GameObject& capsuleObject = WithMesh(Vector3f(-1, 0, -2), Vector3f(1, 1, 2), "CapsuleCollider");
    CapsuleCollider& capsule = Get<CapsuleCollider>(capsuleObject);
    ResetAndPostLoad(capsule);
    EXPECT_EQ(capsule.GetDirection(), 1);
    // Across the upright axis the half extents are 1 in x and 2 in z, and the larger one becomes
    // the radius. The height is the y extent, 1 - 0 = 1, although that is less than the diameter
    // of 4.
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(capsule.GetCenter().y, 0.5f);
}

TEST_F(ColliderTest, CapsuleKeepsItsSettingsThroughAWriteAndRead)
{
    CapsuleCollider* capsule = static_cast<CapsuleCollider*>(
        Object::CreateByClassID(CLASS_CapsuleCollider, 0, kMemBaseObject, CreateAndRegister));
    capsule->Reset();
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 1.0f);
    EXPECT_EQ(capsule->GetDirection(), 1);
    // Height and direction move away from the reset values of 1 just checked, so those defaults
    // cannot pass for values that were read.
    capsule->SetHeight(2.0f);
    capsule->SetRadius(0.25f);
    capsule->SetDirection(2);
    capsule->SetCenter(Vector3f(0, 1, 0));
    capsule->SetIsTrigger(true);

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*capsule, data));
    CapsuleCollider* copy = static_cast<CapsuleCollider*>(
        Object::CreateByClassID(CLASS_CapsuleCollider, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_FLOAT_EQ(copy->GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetRadius(), 0.25f);
    EXPECT_EQ(copy->GetDirection(), 2);
    EXPECT_FLOAT_EQ(copy->GetCenter().y, 1.0f);
    EXPECT_TRUE(copy->GetIsTrigger());
    EXPECT_TRUE(copy->GetEnabled());
}
} // namespace
