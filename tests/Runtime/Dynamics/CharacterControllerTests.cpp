// The character controller component over the kit: moves, flags, hits and their dispatch, velocity, root
// motion, teleports, fitting and the stored form.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RootMotionData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/Ray.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

using Halvo::GameObject;

namespace
{
// Copies of a hit's values, taken while it is being dispatched, so the log can be read after the
// move without the record.
struct SeenHit
{
    Collider* collider;
    Vector3f normal;
    Vector3f point;
};

// Takes "OnControllerColliderHit"; may deactivate its game object from the first one.
class HitRecorder : public Halvo::Component
{
public:
    explicit HitRecorder(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const int kClassID = 204;
    // One log shared by all recorders. SetUp empties it, and a test empties it again when its
    // preparatory moves have already reported hits.
    static std::vector<SeenHit>& Log()
    {
        static std::vector<SeenHit> log;
        return log;
    }
    bool m_DeactivateOnHit = false;
};

// The message itself carries only its type and a data value of 0; the hit is fetched from the
// controller, which exposes it during the dispatch. A null hit ends the function before anything
// is logged.
void RecordHit(Object* receiver, int, MessageData& data)
{
    HitRecorder* recorder = static_cast<HitRecorder*>(receiver);
    const ControllerColliderHitRecord* hit = CharacterController::GetDispatchingHit();
    EXPECT_EQ(data.type, ParameterTypeControllerColliderHit);
    EXPECT_EQ(data.data, 0);
    ASSERT_NE(hit, nullptr);
    HitRecorder::Log().push_back({hit->collider, hit->normal, hit->point});
    // Runs after the hit is logged, so the hit that triggers the deactivation still counts. It
    // takes place inside the controller's Move, which has to cope with losing its kit controller
    // there.
    if (recorder->m_DeactivateOnHit)
        recorder->GetGameObjectPtr()->Deactivate(1);
}

Object* ProduceRecorder(MemoryLabel label, ObjectCreationMode)
{
    return new HitRecorder(label);
}

void RegisterRecorder()
{
    Object::RegisterClass(HitRecorder::kClassID, CLASS_Component, "HitRecorder", sizeof(HitRecorder),
                          &ProduceRecorder, false);
}

// Registers the classes once per process, however many tests run. The classes come first, then the
// message table and the class initialisation; the recorder's callback is added before
// BuildMessageHandlers runs.
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_Mesh, &RegisterClass_MeshFilter, &RegisterClass_BoxCollider,
                         &RegisterClass_CharacterController, &RegisterClass_PhysicsManager, &RegisterClass_TimeManager,
                         &RegisterRecorder});
    GetMessageHandler().BuildMessageTable();
    Collider::InitializeClass();
    CharacterController::InitializeClass();
    RegisterMessageCallback(HitRecorder::kClassID, kControllerColliderHit, &RecordHit, ParameterTypeControllerColliderHit);
    BuildMessageHandlers();
}

// Gives each test a fresh physics world with a floor, a time manager and a physics manager. Tests
// build a controller through MakeController, move it, and then compare its flags, velocity and
// transform with the kit controller and the shared hit log.
class CharacterControllerTest : public testing::Test
{
protected:
    // Physics is initialised before the manager that uses it, and both managers are in the table
    // before PostLoad. The floor comes last because its collider needs the finished world.
    void SetUp() override
    {
        EnsureClasses();
        HitRecorder::Log().clear();
        InitializePhysics();
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
        SetManagerInTable(ManagerTable::kTimeManager, m_Time);
        m_Physics = static_cast<PhysicsManager*>(
            Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
        SetManagerInTable(ManagerTable::kPhysicsManager, m_Physics);
        m_Physics->PostLoad(0);
        // Frames of 0.25 s: the inverse delta is 4.
        m_Time->SetTime(0.0);
        m_Time->SetTime(0.25);
        // The floor's top at y = 0.
        m_Floor = &MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
    }

    // Takes things down in dependency order: game objects with their components, then loose
    // objects such as meshes, then physics, and the two managers last, after their table slots are
    // cleared.
    void TearDown() override
    {
        // Clears the ban in case a failed test left it on, since everything below destroys objects
        // at once.
        SetDestroyImmediateForbidden(false);
        dynamic_array<Object*> gameObjects(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
        // Ids are collected instead of pointers because destroying one game object can take others
        // with it. Looking each id up again skips those already gone.
        std::vector<InstanceID> ids;
        for (Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        for (InstanceID id : ids)
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id)))
                DestroyGameObjectAndLoadedComponents(*gameObject);
        dynamic_array<Object*> rest(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_Object, &rest, false);
        for (Object* object : rest)
            if (object != m_Physics && object != m_Time)
                DeleteObjectNow(object);
        CleanupPhysics();
        SetManagerInTable(ManagerTable::kPhysicsManager, nullptr);
        SetManagerInTable(ManagerTable::kTimeManager, nullptr);
        DeleteObjectNow(m_Physics);
        DeleteObjectNow(m_Time);
    }

    // Position is the box's centre and size its full edge lengths: the floor at y -0.5 with height
    // 1 has its top at 0.
    GameObject& MakeBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        GameObject* gameObject = CreateGameObject(name, "BoxCollider", nullptr);
        gameObject->GetTransformPtr()->SetPosition(position);
        static_cast<BoxCollider*>(gameObject->FindComponentOfExactClass(CLASS_BoxCollider))->SetSize(size);
        return *gameObject;
    }

    // A controller of the reset size (radius 0.3, height 2, skin 0.08) whose transform stands at position.
    CharacterController& MakeController(const Vector3f& position, bool recorder = true)
    {
        GameObject* gameObject = CreateGameObject("Walker", "Transform", nullptr);
        gameObject->GetTransformPtr()->SetPosition(position);
        if (recorder)
        {
            Object* component = Object::CreateByClassID(HitRecorder::kClassID, 0, kMemBaseObject, CreateAndRegister);
            gameObject->AttachComponent(*static_cast<Halvo::Component*>(component));
        }
        CharacterController* controller = static_cast<CharacterController*>(
            Object::CreateByClassID(CLASS_CharacterController, 0, kMemBaseObject, CreateAndRegister));
        // Reset runs while the controller has no game object, which leaves the radius at 0.3.
        // ResetAndPostLoad on an attached controller gives 0.5 instead, so moving this line below
        // AttachComponent could change the sizes the tests count on.
        controller->Reset();
        gameObject->AttachComponent(*controller);
        controller->PostLoad(8);
        // Done once all components are on the object, so that the mask takes in the recorder.
        gameObject->RecomputeMessageMask();
        EXPECT_NE(controller->GetKitController(), nullptr);
        return *controller;
    }

    // For controllers made with recorder left true; the others have no such component.
    static HitRecorder* RecorderOf(CharacterController& controller)
    {
        return static_cast<HitRecorder*>(controller.GetGameObjectPtr()->FindComponentOfExactClass(HitRecorder::kClassID));
    }
    static Vector3f PositionOf(Halvo::Component& component)
    {
        return component.GetGameObjectPtr()->GetTransformPtr()->GetPosition();
    }
    static Collider* ColliderOf(GameObject& gameObject)
    {
        return static_cast<Collider*>(gameObject.FindComponentDerivedFrom(CLASS_Collider));
    }

    // Standing on the floor: the centre 1 + skin above it.
    const float kStandingY = 1.08f;
    // Both managers are deleted by TearDown itself, which leaves them out of its sweep over the
    // remaining objects.
    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
    GameObject* m_Floor = nullptr;
};

TEST_F(CharacterControllerTest, TheKitSlopeLimitIsTheCosineAndZeroFromNinetyDegrees)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    // From 90 degrees on the limit stays at 0 rather than following the cosine below it: 135 would
    // otherwise give -0.707, and 400 would wrap round to 0.766.
    const struct
    {
        float degrees;
        float kit;
    } rows[] = {{0, 1.0f}, {45, 0.70710677f}, {60, 0.5f}, {89, 0.017452406f}, {90, 0.0f}, {135, 0.0f}, {400, 0.0f}};
    for (const auto& row : rows)
    {
        controller.SetSlopeLimit(row.degrees);
        EXPECT_NEAR(controller.GetKitSlopeLimit(), row.kit, 1e-6f) << row.degrees;
        // Builds the kit controller anew, so the next check reads the limit it is created with and
        // not only the component's own conversion.
        controller.Create(nullptr);
        EXPECT_NEAR(controller.GetKitController()->getSlopeLimit(), row.kit, 1e-6f) << row.degrees;
    }
}

TEST_F(CharacterControllerTest, LandingSetsBelowAndGroundedWithTheVelocityOfTheAchievedMove)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    EXPECT_FALSE(controller.IsGrounded());
    // The bit 4 stands for a contact below. Only 1.92 of the 5 units asked for are covered before
    // the floor stops the capsule.
    EXPECT_EQ(controller.Move(Vector3f(0, -5, 0)), 4);
    EXPECT_TRUE(controller.IsGrounded());
    EXPECT_EQ(controller.GetCollisionFlags(), 4);
    EXPECT_NEAR(PositionOf(controller).y, kStandingY, 0.005f);
    // Achieved, not asked: (1.08 - 3) per 0.25 s.
    EXPECT_NEAR(controller.GetVelocity().y, (kStandingY - 3.0f) * 4.0f, 0.02f);
    // The kit controller did not hear its own transform move (it would have cleared nothing, but a
    // second teleport would land it back where it was).
    EXPECT_NEAR(controller.GetKitController()->getPosition().y, PositionOf(controller).y, 1e-4);
    // Off the ground again.
    EXPECT_EQ(controller.Move(Vector3f(0, 1, 0)), 0);
    EXPECT_FALSE(controller.IsGrounded());
    // Nothing blocks the way up, so the full unit in 0.25 s makes 4.
    EXPECT_NEAR(controller.GetVelocity().y, 4.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, AWallSetsSidesAndEachTouchedShapeIsReportedOnce)
{
    GameObject& wall = MakeBox("Wall", Vector3f(3, 2, 0), Vector3f(1, 4, 10));
    CharacterController& controller = MakeController(Vector3f(0, 1.2f, 0));
    // Settles the capsule from 1.2 onto the floor at 1.08. That landing reports a hit of its own,
    // which is why the log is cleared afterwards.
    controller.Move(Vector3f(0, -1, 0));
    HitRecorder::Log().clear();
    // Pushes into the wall, slightly down and along it at once, so that one move touches both
    // shapes.
    const int flags = controller.Move(Vector3f(5, -0.1f, 0.5f));
    EXPECT_EQ(flags, 1 | 4);
    EXPECT_FALSE((flags & 2) != 0);
    // The wall's near face is at 3 - 0.5 = 2.5, and the capsule stops its radius 0.3 plus skin
    // 0.08 short of it, at 2.12.
    EXPECT_NEAR(PositionOf(controller).x, 2.5f - 0.38f, 0.01f);
    // The part of the move along the wall is kept in full: the capsule slides instead of stopping.
    EXPECT_NEAR(PositionOf(controller).z, 0.5f, 0.01f);
    // One entry per shape, however often the move touches it, with the wall before the floor.
    ASSERT_EQ(HitRecorder::Log().size(), 2u);
    EXPECT_EQ(HitRecorder::Log()[0].collider, ColliderOf(wall));
    // The normal points away from the wall, back towards the controller.
    EXPECT_NEAR(HitRecorder::Log()[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(HitRecorder::Log()[0].point.x, 2.5f, 0.01f);
    EXPECT_EQ(HitRecorder::Log()[1].collider, ColliderOf(*m_Floor));
}

TEST_F(CharacterControllerTest, WithoutAHandlerNoHitIsRecorded)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0), false);
    // The contact still counts for the flags although no component takes the hit message.
    EXPECT_EQ(controller.Move(Vector3f(0, -5, 0)), 4);
    EXPECT_TRUE(HitRecorder::Log().empty());
}

TEST_F(CharacterControllerTest, AHandlerThatDeactivatesTheObjectStopsTheDispatch)
{
    MakeBox("Wall", Vector3f(3, 2, 0), Vector3f(1, 4, 10));
    CharacterController& controller = MakeController(Vector3f(0, 1.2f, 0));
    controller.Move(Vector3f(0, -1, 0));
    // The state after the settling move, which the interrupted move must leave in place.
    const Vector3f before = PositionOf(controller);
    const Vector3f velocityBefore = controller.GetVelocity();
    HitRecorder::Log().clear();
    RecorderOf(controller)->m_DeactivateOnHit = true;
    // Two shapes are touched (wall, floor); the first handler releases the kit controller.
    EXPECT_EQ(controller.Move(Vector3f(5, -0.1f, 0)), 1 | 4);
    // The wall's hit arrives and the floor's does not, as the object is inactive by then.
    EXPECT_EQ(HitRecorder::Log().size(), 1u);
    EXPECT_EQ(controller.GetKitController(), nullptr);
    // Flags, velocity and transform stay as the last completed move left them.
    EXPECT_EQ(controller.GetCollisionFlags(), 4);
    EXPECT_EQ(controller.GetVelocity(), velocityBefore);
    EXPECT_EQ(PositionOf(controller), before);
    // Stopping the dispatch early must not leave the ban on immediate destruction behind.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    // Without a kit controller a move answers 0; reactivated it has one again.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0);
    controller.GetGameObjectPtr()->Activate();
    EXPECT_NE(controller.GetKitController(), nullptr);
}

TEST_F(CharacterControllerTest, RootMotionFallsByGravityAndLandingResetsTheFallSpeed)
{
    CharacterController& controller = MakeController(Vector3f(0, 2.5f, 0));
    // One radian about the y axis.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f);
    // In order: the step, the rotation, the gravity weight, and the flag that the controller sets
    // once it has applied the motion.
    RootMotionData motion = {Vector3f(0.1f, 0.5f, 0), turn, 1.0f, false};
    MessageData data;
    data.SetPointer(&motion, ParameterTypeAnimatorMoveBuiltin);
    // The message carries a pointer to motion, so the controller's answer comes back through
    // didApply.
    controller.GetGameObjectPtr()->SendMessageToComponents(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    // Weight 1: y is the fall alone, 0.25 * (0.25 * -9.81); x and z as given.
    EXPECT_NEAR(controller.GetFallSpeed(), -9.81f * 0.25f, 1e-4f);
    EXPECT_NEAR(PositionOf(controller).y, 2.5f - 0.25f * 0.25f * 9.81f, 1e-3f);
    EXPECT_NEAR(PositionOf(controller).x, 0.1f, 1e-4f);
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(Dot(controller.GetGameObjectPtr()->GetTransformPtr()->GetRotation(), turn)), 1.0f, 1e-5f);
    // The next frame (y 2.5 - 0.61 - 1.23) lands: the fall speed goes back to 0, so the one after starts
    // at one gravity step again and lands at once.
    motion.didApply = false;
    controller.ApplyRootMotion(motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_TRUE(controller.IsGrounded());
    EXPECT_EQ(controller.GetFallSpeed(), 0.0f);
    EXPECT_NEAR(PositionOf(controller).y, kStandingY, 0.01f);
    // Back in the air, so that the next call shows the speed building up from 0 again: one gravity
    // step, not the three that would have added up without a landing.
    controller.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 2.5f, 0));
    controller.ApplyRootMotion(motion);
    EXPECT_NEAR(controller.GetFallSpeed(), -9.81f * 0.25f, 1e-4f);
}

TEST_F(CharacterControllerTest, RootMotionClampsTheGravityWeight)
{
    const struct
    {
        // Blends the animated y step with the fall: y = (1 - w) * 0.5 + w * -0.613, with w held
        // between 0 and 1. For 0.5 that is 0.25 - 0.30656 = -0.05656; -3 acts like 0, and 4 like
        // 1.
        float weight;
        float expectedY; // the first step's y from 5, with the fall step -0.613
    } rows[] = {{0.0f, 0.5f}, {-3.0f, 0.5f}, {0.5f, 0.25f - 0.30656f}, {1.0f, -0.61312f}, {4.0f, -0.61312f}};
    for (const auto& row : rows)
    {
        CharacterController& controller = MakeController(Vector3f(0, 5, 0));
        RootMotionData motion = {Vector3f(0, 0.5f, 0), Quaternionf(0, 0, 0, 1), row.weight, false};
        controller.ApplyRootMotion(motion);
        EXPECT_NEAR(PositionOf(controller).y - 5.0f, row.expectedY, 1e-3f) << row.weight;
        EXPECT_TRUE(motion.didApply);
        // Each row starts at the same spot, so the previous capsule has to be gone before the next
        // is made.
        DestroyGameObjectAndLoadedComponents(*controller.GetGameObjectPtr());
    }
}

TEST_F(CharacterControllerTest, TeleportsMoveTheKitControllerAndClearTheFallSpeed)
{
    CharacterController& controller = MakeController(Vector3f(0, 5, 0));
    controller.SetCenter(Vector3f(0, 1, 0));
    RootMotionData motion = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 1.0f, false};
    // Builds up a fall speed first; without it the check after the teleport would pass on a
    // controller that clears nothing.
    controller.ApplyRootMotion(motion);
    ASSERT_LT(controller.GetFallSpeed(), 0.0f);
    controller.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(7, 9, 0));
    EXPECT_EQ(controller.GetFallSpeed(), 0.0f);
    EXPECT_NEAR(controller.GetKitController()->getPosition().x, 7.0, 1e-5);
    // The kit's position is the capsule's centre: the transform's 9 plus the centre offset of 1.
    EXPECT_NEAR(controller.GetKitController()->getPosition().y, 10.0, 1e-5);
    // A move keeps the centre's offset: the transform stands 1 below the capsule's centre.
    controller.Move(Vector3f(0, -20, 0));
    // The capsule's centre rests at 1.08, which puts the transform at 0.08.
    EXPECT_NEAR(PositionOf(controller).y, kStandingY - 1.0f, 0.01f);
    // Scale reaches the kit's dimensions and the bounds.
    controller.GetGameObjectPtr()->GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_NEAR(controller.GetKitController()->getRadius(), 0.6f, 1e-5f);
    // The kit's height leaves out the two round caps: 2 * 2 = 4 in total, less twice the scaled
    // radius 0.6, gives 2.8.
    EXPECT_NEAR(controller.GetKitController()->getHeight(), 4.0f - 1.2f, 1e-5f);
    EXPECT_NEAR(controller.GetBounds().GetExtent().y, 0.6f, 1e-5f);
}

TEST_F(CharacterControllerTest, RaysMeetTheControllersShapeOnItsLayer)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    controller.GetGameObjectPtr()->SetLayer(5);
    RaycastHitRecord hit = {};
    // The mask holds layer 5 alone, so the ray can only meet the controller.
    ASSERT_TRUE(m_Physics->RaycastClosest(Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), 100.0f, 1 << 5, hit));
    EXPECT_EQ(hit.collider, &controller);
    // The ray stops at the radius, 0.3, without the skin that moves add.
    EXPECT_NEAR(hit.point.x, -0.3f, 1e-3f);
    EXPECT_EQ(controller.GetAttachedRigidbody(), nullptr);
    // Layers the matrix keeps apart do not block the move.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // Row 5 loses bit 0, the layer the floor is on, so the two no longer collide.
    matrix[5] &= ~1u;
    m_Physics->SetLayerCollisionMatrix(matrix);
    // The capsule goes straight through the floor: no flags, and the full move from 3 to -2.
    EXPECT_EQ(controller.Move(Vector3f(0, -5, 0)), 0);
    EXPECT_NEAR(PositionOf(controller).y, -2.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, ANonFiniteMoveIsRefusedWithAnError)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    LogCapture log;
    // One bad component is enough: the whole move is refused, 0 is returned and the transform
    // stays put.
    EXPECT_EQ(controller.Move(Vector3f(NAN, 0, 0)), 0);
    EXPECT_TRUE(log.HasMessage("Invalid parameter because it was infinity or nan."));
    EXPECT_EQ(PositionOf(controller), Vector3f(0, 3, 0));
}

TEST_F(CharacterControllerTest, ResetFitsTheCapsuleToTheBounds)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    // Two opposite corners are enough here, as only the mesh's bounds matter and no triangles are
    // needed.
    const Vector3f corners[] = {Vector3f(-1, -1, -0.5f), Vector3f(1, 2, 0.5f)};
    mesh->SetVertices(corners, 2);
    GameObject* gameObject = CreateGameObject("Fitted", "MeshFilter", nullptr);
    static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(CLASS_MeshFilter))->SetSharedMesh(mesh);
    CharacterController* fitted = static_cast<CharacterController*>(
        Object::CreateByClassID(CLASS_CharacterController, 0, kMemBaseObject, CreateAndRegister));
    gameObject->AttachComponent(*fitted);
    ResetAndPostLoad(*fitted);
    // Centre (0, 0.5, 0), extents (1, 1.5, 0.5): radius max(1, 0.5), height 2 * 2.
    EXPECT_FLOAT_EQ(fitted->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(fitted->GetHeight(), 4.0f);
    EXPECT_EQ(fitted->GetCenter(), Vector3f(0, 0, 0));

    CharacterController& plain = MakeController(Vector3f(0, 3, 0));
    EXPECT_FLOAT_EQ(plain.GetRadius(), 0.3f);
    // With no mesh to fit to, this reset yields radius 0.5 and height 2, and the new radius also
    // reaches the kit controller.
    ResetAndPostLoad(plain);
    EXPECT_FLOAT_EQ(plain.GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(plain.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(plain.GetKitController()->getRadius(), 0.5f);
}

TEST_F(CharacterControllerTest, StoredFormHoldsTheComponentAndItsOwnFieldsAtVersionTwo)
{
    CharacterController& source = MakeController(Vector3f(0, 3, 0));
    // Height, radius and skin differ from the reset sizes of 2, 0.3 and 0.08, so a field that
    // falls back to its reset value after loading shows up.
    source.SetHeight(3.0f);
    source.SetRadius(0.4f);
    source.SetSlopeLimit(30.0f);
    source.SetStepOffset(0.2f);
    source.SetSkinWidth(0.05f);
    source.SetMinMoveDistance(0.01f);
    source.SetCenter(Vector3f(0, 1.5f, 0));
    dynamic_array<uint8_t> data(kMemTempOverflow);
    ASSERT_TRUE(WriteObjectToVector(source, data));
    // The copy is neither reset nor attached to a game object, so its values can only come from
    // the stored data or its constructor.
    CharacterController* copy = static_cast<CharacterController*>(
        Object::CreateByClassID(CLASS_CharacterController, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_FLOAT_EQ(copy->GetHeight(), 3.0f);
    EXPECT_FLOAT_EQ(copy->GetRadius(), 0.4f);
    EXPECT_FLOAT_EQ(copy->GetSlopeLimit(), 30.0f);
    EXPECT_FLOAT_EQ(copy->GetStepOffset(), 0.2f);
    EXPECT_FLOAT_EQ(copy->GetSkinWidth(), 0.05f);
    EXPECT_FLOAT_EQ(copy->GetMinMoveDistance(), 0.01f);
    EXPECT_EQ(copy->GetCenter(), Vector3f(0, 1.5f, 0));

    TypeTree tree;
    GenerateTypeTree(source, tree);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // Compares the complete list in order, so adding, renaming or moving a stored field fails
    // here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset",
                                               "m_SkinWidth", "m_MinMoveDistance", "m_Center"}));
    // These five fields carry the flag bit 2048, while the minimum move distance must not.
    for (const char* field : {"m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset", "m_SkinWidth"})
        EXPECT_EQ(tree.FindChildByPath(field)->m_MetaFlag & 2048u, 2048u) << field;
    EXPECT_EQ(tree.FindChildByPath("m_MinMoveDistance")->m_MetaFlag & 2048u, 0u);
    EXPECT_EQ(tree.FindChildByPath("m_Center")->m_Type, "Vector3f");
    EXPECT_EQ(tree.FindChildByPath("m_Center")->m_MetaFlag & 0x200000u, 0x200000u);
}
} // namespace
