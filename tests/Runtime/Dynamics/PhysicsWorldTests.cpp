// The manager over the kit: settings through the kit, materials, collider shapes and ray queries.

#include <cfloat>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/Ray.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Dynamics/PhysicsWorldFixture.h"

namespace
{
using Halvo::GameObject;

// The game object must already hold a T or a class derived from it, since the lookup result is
// dereferenced at once.
template <class T> T& ColliderOf(GameObject& gameObject)
{
    return *static_cast<T*>(gameObject.FindComponentDerivedFrom(T::GetClassIDStatic()));
}

// Writes the manager, lets the edit change it, reads it back into the same object.
template <class Edit> void RoundTrip(PhysicsManager& manager, Edit edit)
{
    // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
    // Editing raw bytes lets a test feed in values as a damaged or old file would hold them.
    dynamic_array<uint8_t> data(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(manager, data));
    edit(data);
    ASSERT_TRUE(ReadObjectFromVector(manager, data));
}

// Offsets of the tuning floats in the manager's data: gravity (12), material (8), then five floats.
const size_t kBounceOffset = 20;
// Five floats of 4 bytes follow offset 20, so the iteration count sits at 20 + 20 = 40.
const size_t kIterationsOffset = 40;
// The count at 40 ends at 44, where the one-byte flag for rays hitting triggers is stored. Padding
// brings the matrix count to 48, and its entries start at 52.
const size_t kMatrixCountOffset = 48;

void PutFloat(dynamic_array<uint8_t>& data, size_t offset, float value)
{
    // Copying bytes avoids a float access through a byte pointer, which would break the aliasing
    // rules.
    std::memcpy(data.data() + offset, &value, 4);
}

void PutInt(dynamic_array<uint8_t>& data, size_t offset, int value)
{
    std::memcpy(data.data() + offset, &value, 4);
}

using PhysicsSettingsTest = PhysicsWorldTest;

TEST_F(PhysicsSettingsTest, TuningValuesGoThroughTheKitConverted)
{
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    ASSERT_NE(sdk, nullptr);
    EXPECT_FLOAT_EQ(sdk->getParameter(1), 0.01f);
    EXPECT_FLOAT_EQ(sdk->getParameter(8), 1.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(73), 0.01f);
    // The stored threshold is positive but the kit holds it negated: 2 becomes -2. Writing the
    // manager out again must undo the sign, which the read of the same offset below confirms.
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) { PutFloat(data, kBounceOffset, 2.0f); });
    EXPECT_FLOAT_EQ(sdk->getParameter(4), -2.0f);
    dynamic_array<uint8_t> written(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*m_Physics, written));
    float bounce = 0;
    std::memcpy(&bounce, written.data() + kBounceOffset, 4);
    EXPECT_FLOAT_EQ(bounce, 2.0f);
    // Sleep speeds are kept squared in the kit and come back as their roots.
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) { PutFloat(data, kBounceOffset + 4, 0.5f); });
    // The value sits one float after the bounce threshold, at offset 24, and 0.5 squared is 0.25.
    EXPECT_FLOAT_EQ(sdk->getParameter(2), 0.25f);
}

TEST_F(PhysicsSettingsTest, SolverIterationsAreClamped)
{
    // The accepted range is 1 to 100. Zero and negative counts rise to 1, 500 falls to 100, and 7
    // passes unchanged.
    const struct
    {
        int stored;
        int loaded;
    } cases[] = {{0, 1}, {500, 100}, {7, 7}, {-3, 1}};
    for (const auto& c : cases)
    {
        RoundTrip(*m_Physics, [&](dynamic_array<uint8_t>& data) { PutInt(data, kIterationsOffset, c.stored); });
        EXPECT_EQ(m_Physics->GetSolverIterationCount(), c.loaded) << c.stored;
    }
}

TEST_F(PhysicsSettingsTest, NonFiniteTuningValuesAreRefusedAndTheDefaultKept)
{
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    // Reading the parameter first ties the check to whatever the kit held before, so it does not
    // depend on a particular default.
    const float before = sdk->getParameter(4);
    LogCapture log;
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) {
        PutFloat(data, kBounceOffset, std::nanf(""));
        // Offset 0 is the x component of gravity. Both bad values go in with one read, so refusing
        // one must not stop the other from being checked and reported.
        PutFloat(data, 0, INFINITY);
    });
    EXPECT_FLOAT_EQ(sdk->getParameter(4), before);
    EXPECT_FLOAT_EQ(m_Physics->GetGravity().x, 0.0f);
    EXPECT_TRUE(log.HasMessage("m_BounceThreshold is not a finite number"));
    EXPECT_TRUE(log.HasMessage("m_Gravity is not a finite number"));
}

TEST_F(PhysicsSettingsTest, AShortLayerMatrixIsPaddedToThirtyTwoEntries)
{
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) {
        // Four entries only: layer 0 collides with nothing, layers 1-3 with everything.
        PutInt(data, kMatrixCountOffset, 4);
        // The first entry follows the 4-byte count. As the mask of layer 0, a value of 0 clears
        // its pairing with all 32 layers.
        PutInt(data, kMatrixCountOffset + 4, 0);
        // Cuts the data to 48 + 4 + 16 = 68 bytes, just enough for the count and four 4-byte
        // entries, so the stream agrees with the smaller count.
        data.resize_uninitialized(kMatrixCountOffset + 4 + 16);
    });
    ASSERT_EQ(m_Physics->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(m_Physics->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
    // PostLoad runs before the scene's flags are checked. Layer 5 got a padded entry with all bits
    // set, yet the pair 0 and 5 stays off because of layer 0's zero entry. The pair 7 and 5 comes
    // from padding alone and collides.
    m_Physics->PostLoad(0);
    EXPECT_FALSE(GetPhysicsScene()->getGroupCollisionFlag(0, 5));
    EXPECT_TRUE(GetPhysicsScene()->getGroupCollisionFlag(7, 5));
}

TEST_F(PhysicsSettingsTest, GravityReachesTheScene)
{
    m_Physics->SetGravity(Vector3f(0, -3, 0));
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getGravity().y, -3.0f);
    // One bad component refuses the whole vector: y would be 0 if the other components were taken,
    // but it stays at -3.
    m_Physics->SetGravity(Vector3f(NAN, 0, 0));
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getGravity().y, -3.0f);
}

TEST_F(PhysicsSettingsTest, TheSceneHasTheDefaultAndTwoExtraMaterialsAndTheReportFlags)
{
    physkit::Scene* scene = GetPhysicsScene();
    // Index 0 is the default material, the one a collider without a material uses. Its values here
    // are the ones in force before a test sets another default.
    const physkit::MaterialDesc& defaults = scene->getMaterialFromIndex(0)->getDesc();
    EXPECT_FLOAT_EQ(defaults.dynamicFriction, 0.6f);
    EXPECT_FLOAT_EQ(defaults.staticFriction, 0.6f);
    EXPECT_FLOAT_EQ(defaults.restitution, 0.0f);
    EXPECT_NE(scene->getMaterialFromIndex(1), nullptr);
    EXPECT_EQ(scene->getMaterialFromIndex(2)->getFlags(), 16u);
    EXPECT_EQ(scene->getActorGroupPairFlags(0, 0), 0u);
    EXPECT_EQ(scene->getActorGroupPairFlags(0, 1), 6u);
    // 14 is 6 with one more bit, 8, so this pair keeps the flags of the pair above and adds one.
    EXPECT_EQ(scene->getActorGroupPairFlags(1, 2), 14u);
}

class PhysicsNoKitTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        // The failure switch and the log capture must both be in place before the base SetUp,
        // which starts the kit and reports that it could not.
        physkit::SetCreateSdkFailsForTests(true);
        m_Log = new LogCapture();
        PhysicsWorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world comes down while the kit is still switched off, matching the state it was
        // built in. The switch is then cleared, so that later tests get a working kit.
        PhysicsWorldTest::TearDown();
        physkit::SetCreateSdkFailsForTests(false);
        delete m_Log;
    }
    LogCapture* m_Log = nullptr;
};

TEST_F(PhysicsNoKitTest, WithoutTheKitEveryHookDoesNothingAndTheFieldsStillLoad)
{
    EXPECT_TRUE(m_Log->HasMessage("Couldn't load physics"));
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    // The game object and its collider are still made; the missing part is the kit shape, so
    // GetShape has to be checked for null by its callers.
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 5));
    EXPECT_EQ(ColliderOf<BoxCollider>(box).GetShape(), nullptr);
    m_Physics->SimulateFixedStep();
    m_Physics->RefreshScene();
    m_Physics->InterpolateBodies();
    m_Physics->RecreateScene();
    RaycastHitRecord hit = {};
    EXPECT_FALSE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, -1, hit));
    EXPECT_FALSE(m_Physics->RaycastAny(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, -1));
    EXPECT_TRUE(m_Physics->OverlapSphere(Vector3f(0, 0, 5), 1.0f, -1).empty());
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) { PutInt(data, kIterationsOffset, 500); });
    // The stored 500 is not taken over here: the count reads 6, where a manager with a running kit
    // would clamp to 100.
    EXPECT_EQ(m_Physics->GetSolverIterationCount(), 6);
    // Gravity is kept in the manager as well, so it can be set and read back with no scene to
    // receive it.
    m_Physics->SetGravity(Vector3f(0, -1, 0));
    EXPECT_FLOAT_EQ(m_Physics->GetGravity().y, -1.0f);
}

using PhysicMaterialTest = PhysicsWorldTest;

// Gives back a material that PostLoad has not yet seen. Tests set its fields first and then call
// PostLoad, which brings the kit material up to date. The fixture's second sweep deletes it.
PhysicMaterial& MakeMaterial()
{
    return *static_cast<PhysicMaterial*>(
        Object::CreateByClassID(CLASS_PhysicMaterial, 0, kMemBaseObject, CreateAndRegister));
}

TEST_F(PhysicMaterialTest, BouncinessIsClampedForTheKitOnly)
{
    // The kit receives a value held between 0 and 1, while the material keeps what was set: 1.5
    // reads back as 1.5 but the kit sees 1.0. Writing the clamped value back would change the
    // user's data.
    const struct
    {
        float stored;
        float kit;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& c : cases)
    {
        PhysicMaterial& material = MakeMaterial();
        material.SetBounciness(c.stored);
        material.PostLoad(0);
        ASSERT_NE(material.GetKitMaterial(), nullptr);
        EXPECT_FLOAT_EQ(material.GetKitMaterial()->getDesc().restitution, c.kit);
        EXPECT_FLOAT_EQ(material.GetBounciness(), c.stored);
        // The scene's default and two extra materials occupy indices 0 to 2, so the first one free
        // for an asset is 3.
        EXPECT_GE(material.GetMaterialIndex(), 3);
    }
}

TEST_F(PhysicMaterialTest, AnisotropyFollowsTheFrictionDirection)
{
    PhysicMaterial& material = MakeMaterial();
    // A direction of length 0.05 counts as none and leaves the material isotropic.
    material.SetFrictionDirection2(Vector3f(0, 0.05f, 0));
    material.PostLoad(0);
    EXPECT_EQ(material.GetKitMaterial()->getFlags() & physkit::kMaterialAnisotropic, 0u);
    material.SetFrictionDirection2(Vector3f(0, 2, 0));
    material.PostLoad(0);
    EXPECT_NE(material.GetKitMaterial()->getFlags() & physkit::kMaterialAnisotropic, 0u);
    // The direction is normalised on its way to the kit: (0, 2, 0) arrives with a y of 1.
    EXPECT_FLOAT_EQ(material.GetKitMaterial()->getDesc().dirOfAnisotropy.y, 1.0f);
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialIsCopiedIntoKitMaterialZero)
{
    PhysicMaterial& material = MakeMaterial();
    material.SetDynamicFriction(0.9f);
    material.PostLoad(0);
    // The values are copied, so the material now exists twice in the kit: at its own index and at
    // index 0. Both have to follow later edits.
    m_Physics->SetDefaultMaterial(&material);
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->getDesc().dynamicFriction, 0.9f);
    // Editing and loading the default again updates material 0.
    material.SetDynamicFriction(0.2f);
    material.PostLoad(0);
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->getDesc().dynamicFriction, 0.2f);
    // A collider naming it uses its own index; one naming none uses 0.
    GameObject& named = Make("Named", "BoxCollider", Vector3f(0, 0, 0));
    ColliderOf<BoxCollider>(named).SetMaterial(&material);
    EXPECT_EQ(ColliderOf<BoxCollider>(named).GetShape()->getMaterial(), material.GetMaterialIndex());
    GameObject& plain = Make("Plain", "BoxCollider", Vector3f(5, 0, 0));
    EXPECT_EQ(ColliderOf<BoxCollider>(plain).GetShape()->getMaterial(), 0);
    // An empty pointer does not leave the last copy behind; friction returns from 0.2 to the
    // built-in 0.6.
    m_Physics->SetDefaultMaterial(PPtr<PhysicMaterial>());
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->getDesc().dynamicFriction, 0.6f);
}

TEST_F(PhysicMaterialTest, TheOldBouncinessNameIsRegistered)
{
    EXPECT_TRUE(IsAllowedNameConversion("PhysicMaterial", "bouncyness", "bounciness"));
}

using ColliderShapeTest = PhysicsWorldTest;

TEST_F(ColliderShapeTest, WorldDimensionsFollowTheScale)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 0));
    box.GetTransformPtr()->SetLocalScale(Vector3f(1, -1, 0.5f));
    // The kit stores half sizes, and the sign of the scale is dropped: 2 * 1 / 2 = 1, 4 * 1 / 2 =
    // 2 and 6 * 0.5 / 2 = 1.5. The size is set after the scale, so the shape must combine both.
    ColliderOf<BoxCollider>(box).SetSize(Vector3f(2, 4, 6));
    const Vector3f half = ColliderOf<BoxCollider>(box).GetShape()->getDimensions();
    EXPECT_FLOAT_EQ(half.x, 1.0f);
    EXPECT_FLOAT_EQ(half.y, 2.0f);
    EXPECT_FLOAT_EQ(half.z, 1.5f);

    GameObject& sphere = Make("Sphere", "SphereCollider", Vector3f(10, 0, 0));
    sphere.GetTransformPtr()->SetLocalScale(Vector3f(1, 3, 2));
    // A sphere cannot stretch, so the largest scale component applies: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(ColliderOf<SphereCollider>(sphere).GetShape()->getRadius(), 1.5f);

    GameObject& capsule = Make("Capsule", "CapsuleCollider", Vector3f(20, 0, 0));
    CapsuleCollider& c = ColliderOf<CapsuleCollider>(capsule);
    EXPECT_FLOAT_EQ(c.GetShape()->getRadius(), 0.5f);
    // The default capsule has no straight part left between its caps, so the height rests on the
    // floor of 1e-5 instead of reaching zero.
    EXPECT_FLOAT_EQ(c.GetShape()->getHeight(), 1e-5f);
    c.SetDirection(0);
    capsule.GetTransformPtr()->SetLocalScale(Vector3f(2, 1, 1));
    // A scale of 2 on x alone doubles the radius, from 0.5 to 1.0. The caps still use up the full
    // height, so the straight part stays at the floor.
    EXPECT_FLOAT_EQ(c.GetShape()->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(c.GetShape()->getHeight(), 1e-5f);
    // A zero scale keeps radii at the floor.
    sphere.GetTransformPtr()->SetLocalScale(Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(ColliderOf<SphereCollider>(sphere).GetShape()->getRadius(), 1e-5f);
}

TEST_F(ColliderShapeTest, IllegalSizesMakeNoShapeWithTheMessage)
{
    LogCapture log;
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 0));
    BoxCollider& collider = ColliderOf<BoxCollider>(box);
    collider.SetSize(Vector3f(NAN, 1, 1));
    // Create is called outright, so the result does not depend on whether the setter rebuilds the
    // shape. The refusal has to leave the collider without a shape and not with the earlier one.
    collider.Create(nullptr);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(log.HasMessage(
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it."));
    GameObject& sphere = Make("Sphere", "SphereCollider", Vector3f(0, 0, 0));
    ColliderOf<SphereCollider>(sphere).SetRadius(NAN);
    ColliderOf<SphereCollider>(sphere).Create(nullptr);
    EXPECT_EQ(ColliderOf<SphereCollider>(sphere).GetShape(), nullptr);
}

TEST_F(ColliderShapeTest, PosesFollowTheTransformAndTheCentre)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(1, 2, 3));
    BoxCollider& collider = ColliderOf<BoxCollider>(box);
    collider.SetCenter(Vector3f(0, 1, 0));
    // The centre is an offset on top of the transform: 2 + 1 = 3. After the move below it is 0 + 1
    // = 1, so the offset survives a change of position.
    EXPECT_FLOAT_EQ(collider.GetShape()->getGlobalPose().position.y, 3.0f);
    box.GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    EXPECT_FLOAT_EQ(collider.GetShape()->getGlobalPose().position.x, 5.0f);
    EXPECT_FLOAT_EQ(collider.GetShape()->getGlobalPose().position.y, 1.0f);
    const AABB bounds = collider.GetBounds();
    EXPECT_NEAR(bounds.GetCenter().x, 5.0f, 1e-4f);
    // A default box is one unit wide, so half of it is 0.5. The bounds are compared with a
    // tolerance, unlike the exact pose.
    EXPECT_NEAR(bounds.GetExtent().x, 0.5f, 1e-3f);
}

TEST_F(ColliderShapeTest, DisablingOrDeactivatingReleasesTheShape)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 0));
    BoxCollider& collider = ColliderOf<BoxCollider>(box);
    // A lone collider brings one actor of its own into the scene, and that actor must go together
    // with the shape.
    EXPECT_EQ(GetPhysicsScene()->getNbActors(), 1);
    collider.SetEnabled(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbActors(), 0);
    collider.SetEnabled(true);
    // The shape is made again on enabling and on activation, so a shape pointer must not be kept
    // across either; the test asks the collider anew each time.
    EXPECT_NE(collider.GetShape(), nullptr);
    box.SetActive(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    box.SetActive(true);
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(ColliderShapeTest, LayerChangesMoveTheShapesGroup)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 0));
    // The layer number is used unchanged as the kit group, which is what the collision matrix and
    // the ray masks select by.
    box.SetLayer(9);
    EXPECT_EQ(ColliderOf<BoxCollider>(box).GetShape()->getGroup(), 9);
}

TEST_F(ColliderShapeTest, TheBoxSkeletonHasTheCornerOrderAndTriangles)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 0));
    BoxCollider& collider = ColliderOf<BoxCollider>(box);
    collider.SetSize(Vector3f(2, 4, 6));
    // Size (2, 4, 6) has half sizes 1, 2 and 3; the factor 0.5 shrinks them to 0.5, 1 and 1.5.
    physkit::CCDSkeleton* skeleton = collider.CreateCCDSkeleton(0.5f);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->vertices.size(), 8u);
    // The index encodes the corner: bit 2 selects negative x, bit 1 positive y and bit 0 positive
    // z. Corner 5 is binary 101, which gives (-0.5, -1, 1.5).
    const Vector3f expected[8] = {{0.5f, -1, -1.5f}, {0.5f, -1, 1.5f}, {0.5f, 1, -1.5f}, {0.5f, 1, 1.5f},
                                  {-0.5f, -1, -1.5f}, {-0.5f, -1, 1.5f}, {-0.5f, 1, -1.5f}, {-0.5f, 1, 1.5f}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(skeleton->vertices[i], expected[i]) << i;
    // Two triangles per face make 12 triangles and 36 indices, with the faces in the order +x, +y,
    // +z, -x, -y, -z. The indices rely on the corner order above, so neither list can change
    // alone.
    const std::vector<uint32_t> triangles = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                             4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    EXPECT_EQ(skeleton->triangles, triangles);
    // CreateCCDSkeleton does not attach the skeleton to the shape here, so the test releases it
    // through the kit itself.
    GetPhysicsKitSdk()->releaseCCDSkeleton(*skeleton);
}

using PhysicsRayTest = PhysicsWorldTest;

TEST_F(PhysicsRayTest, ClosestHitNamesTheColliderAndMeasuresAlongTheRay)
{
    GameObject& near = Make("Near", "BoxCollider", Vector3f(0, 0, 4.5f));
    Make("Far", "BoxCollider", Vector3f(0, 0, 9));
    RaycastHitRecord hit = {};
    // The near box's front face lies at 4.5 - 0.5 = 4, within a length of 5 but beyond the 3.9
    // tried below. The mask -5 has all bits set except bit 2.
    ASSERT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 5.0f, -5, hit));
    EXPECT_EQ(hit.collider, &ColliderOf<BoxCollider>(near));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 3.9f, -5, hit));
    EXPECT_TRUE(m_Physics->RaycastAny(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 5.0f, -5));
}

TEST_F(PhysicsRayTest, AnInfiniteDistanceReachesAFarShape)
{
    Make("Far", "SphereCollider", Vector3f(1e6f, 0, 0));
    RaycastHitRecord hit = {};
    EXPECT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), INFINITY, -1, hit));
    // Floats near one million are 0.0625 apart, so the tolerance is wide compared with the other
    // distance checks.
    EXPECT_NEAR(hit.distance, 1e6f - 0.5f, 1.0f);
}

TEST_F(PhysicsRayTest, TheDefaultMaskSkipsLayerTwoWhichTheOverlapFinds)
{
    GameObject& ignored = Make("Ignored", "BoxCollider", Vector3f(0, 0, 5));
    ignored.SetLayer(2);
    RaycastHitRecord hit = {};
    // Bit 2 is the one missing from -5, and the box is on layer 2, so even an endless ray passes
    // through it.
    EXPECT_FALSE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), INFINITY, -5, hit));
    // The result is a reference to a list held elsewhere, so it is read in full before the next
    // overlap call.
    const std::vector<Collider*>& found = m_Physics->OverlapSphere(Vector3f(0, 0, 5), 0.1f, -1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &ColliderOf<BoxCollider>(ignored));
    EXPECT_TRUE(m_Physics->OverlapSphere(Vector3f(0, 10, 5), 0.1f, -1).empty());
}

TEST_F(PhysicsRayTest, TriggersHideFromRaysWhenTheSettingSaysSo)
{
    // Byte 44 is the flag just after the iteration count; clearing it hides triggers from rays.
    RoundTrip(*m_Physics, [](dynamic_array<uint8_t>& data) { data[44] = 0; });
    ASSERT_FALSE(m_Physics->GetRaycastsHitTriggers());
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 5));
    BoxCollider& collider = ColliderOf<BoxCollider>(box);
    RaycastHitRecord hit = {};
    collider.SetIsTrigger(true);
    EXPECT_FALSE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, -1, hit));
    // The same collider is switched back, so the second ray shows that the trigger flag caused the
    // miss and not the position or the mask.
    collider.SetIsTrigger(false);
    EXPECT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, -1, hit));
}

TEST_F(PhysicsRayTest, ColliderRaycastTestsItsOwnShapeOnly)
{
    Make("Near", "BoxCollider", Vector3f(0, 0, 3));
    GameObject& far = Make("Far", "BoxCollider", Vector3f(0, 0, 9));
    RaycastHitRecord hit = {};
    ASSERT_TRUE(ColliderOf<BoxCollider>(far).Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), INFINITY, hit));
    EXPECT_EQ(hit.collider, &ColliderOf<BoxCollider>(far));
    // The near box would stop a scene ray at 2.5. The collider's own query ignores it and reports
    // the far box's front face, 9 - 0.5 = 8.5.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

TEST_F(PhysicsRayTest, RaysSeeMovedCollidersAfterARefresh)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 5));
    box.GetTransformPtr()->SetPosition(Vector3f(0, 0, 20));
    // The refresh comes between the move and the query so that the scene's ray structures take in
    // the new pose; the front face is then at 20 - 0.5 = 19.5.
    m_Physics->RefreshScene();
    RaycastHitRecord hit = {};
    ASSERT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, -1, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

TEST_F(PhysicsRayTest, TheSceneIsRebuiltOnlyWhenEmptyAndKeepsItsMaterials)
{
    PhysicMaterial& material = MakeMaterial();
    material.SetBounciness(0.7f);
    material.PostLoad(0);
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 5));
    physkit::Scene* before = GetPhysicsScene();
    // With the box still in the scene the call must leave everything alone, so the scene pointer
    // stays the same.
    m_Physics->RecreateScene();
    EXPECT_EQ(GetPhysicsScene(), before);
    DestroyObjectChecked(&box);
    m_Physics->RecreateScene();
    // The kit material is fetched again because a rebuilt scene holds new kit objects under the
    // same indices. The scene pointers are not compared this time, as a new scene could land at
    // the old address.
    ASSERT_NE(material.GetKitMaterial(), nullptr);
    EXPECT_FLOAT_EQ(material.GetKitMaterial()->getDesc().restitution, 0.7f);
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(material.GetMaterialIndex()), material.GetKitMaterial());
}

TEST_F(PhysicsRayTest, TransformMessagesToCollidersCanBeSwitchedOff)
{
    GameObject& box = Make("Box", "BoxCollider", Vector3f(0, 0, 5));
    m_Physics->SetTransformMessageEnabled(false);
    box.GetTransformPtr()->SetPosition(Vector3f(0, 0, 20));
    // A move made while messages are off is lost, not queued: switching them on again leaves the
    // shape at 5 until the next move brings it to 30.
    m_Physics->SetTransformMessageEnabled(true);
    EXPECT_NEAR(ColliderOf<BoxCollider>(box).GetShape()->getGlobalPose().position.z, 5.0f, 1e-4f);
    box.GetTransformPtr()->SetPosition(Vector3f(0, 0, 30));
    EXPECT_NEAR(ColliderOf<BoxCollider>(box).GetShape()->getGlobalPose().position.z, 30.0f, 1e-4f);
}
} // namespace
