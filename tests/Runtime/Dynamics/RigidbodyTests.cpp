// Rigid bodies in the physics world: their actors, mass, forces, constraints, transforms, interpolation,
// root motion and the colliders that join them.

#include <cmath>
#include <cstring>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RootMotionData.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Dynamics/PhysicsWorldFixture.h"

namespace
{
using Halvo::GameObject;

// The game object must already carry a T, since the lookup result is dereferenced as it comes.
// Callers here ask for colliders that Make has just put on the object.
template <class T> T& Of(GameObject& gameObject)
{
    return *static_cast<T*>(gameObject.FindComponentDerivedFrom(T::GetClassIDStatic()));
}

// Builds bodies and floors on top of the base fixture's world. A body gets its collider and pose
// first and the Rigidbody component last, so each test starts with an actor that already stands at
// the requested place.
class RigidbodyTest : public PhysicsWorldTest
{
protected:
    // A body on a new game object at the position, with a unit box collider unless shapeless.
    Rigidbody& MakeBody(const char* name, const Vector3f& position, bool withBox = true)
    {
        // Both branches name an existing object, so the reference binds to it and nothing is
        // copied. The shapeless branch takes no position, which is why the pose is set separately
        // below.
        GameObject& gameObject =
            withBox ? Make(name, "BoxCollider", position) : *CreateGameObject(name, "Transform", nullptr);
        // This has to come before the Rigidbody is added, so that the new body takes its starting
        // pose from the transform.
        gameObject.GetTransformPtr()->SetPosition(position);
        std::string error;
        Rigidbody* body = static_cast<Rigidbody*>(AddComponentByName(gameObject, "Rigidbody", &error));
        // EXPECT rather than ASSERT, because gtest's fatal macros return void and this function
        // returns a reference.
        EXPECT_NE(body, nullptr) << error;
        return *body;
    }
    GameObject& MakeFloor()
    {
        GameObject& floor = Make("Floor", "BoxCollider", Vector3f(0, 0, 0));
        // The box is centred on the origin, so its top face lies at y = 0.5 and a unit box rests
        // on it with its centre at y = 1.0. The resting tests below rely on that height.
        Of<BoxCollider>(floor).SetSize(Vector3f(20, 1, 20));
        return floor;
    }
    // For bodies that have an actor. After CleanupPhysics GetKitActor returns null, so that test
    // compares the pointer itself.
    static physkit::Actor& ActorOf(Rigidbody& body) { return *body.GetKitActor(); }
    float Dt() const { return m_Time->GetFixedDeltaTime(); }
};

// ---- Bodies ----

TEST_F(RigidbodyTest, AKinematicBodyTakesNoForceOfAnyKind)
{
    struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each gets its
        // body as an argument, so every case can run on a fresh one.
        void (*push)(Rigidbody&);
    } cases[] = {
        {"AddForce", [](Rigidbody& b) { b.AddForce(Vector3f(100, 0, 0), 1); }},
        {"AddRelativeForce", [](Rigidbody& b) { b.AddRelativeForce(Vector3f(100, 0, 0), 1); }},
        {"AddForceAtPosition", [](Rigidbody& b) { b.AddForceAtPosition(Vector3f(100, 0, 0), Vector3f(0, 9, 0), 1); }},
        {"AddExplosionForce", [](Rigidbody& b) { b.AddExplosionForce(100, Vector3f(0, 9, 1), 0, 0, 1); }},
    };
    for (const auto& c : cases)
    {
        Rigidbody& body = MakeBody(c.what, Vector3f(0, 10, 0));
        body.SetIsKinematic(true);
        c.push(body);
        // A force held back for the next step would show up here as velocity or movement. The
        // comparisons below are exact because gravity must not act either.
        Step(2);
        EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0)) << c.what;
        EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0, 0, 0)) << c.what;
        EXPECT_EQ(body.GetPosition(), Vector3f(0, 10, 0)) << c.what;
    }
}

TEST_F(RigidbodyTest, ForceModesReachTheKitAsGiven)
{
    // Without gravity, one step: a force of 10 on mass 2 over dt, an impulse, a velocity change, an
    // acceleration; an unknown mode is a force.
    struct
    {
        int mode;
        float expected; // per unit of dt where the mode integrates over the step
        // True where the gain depends on the step length. Mode 0 gives 10 / 2 * dt and mode 3
        // gives 10 * dt, while modes 1 and 2 give 10 / 2 = 5 and a plain 10.
        bool overStep;
    } cases[] = {{0, 5.0f, true}, {1, 5.0f, false}, {2, 10.0f, false}, {3, 10.0f, true}, {9, 5.0f, true}};
    for (const auto& c : cases)
    {
        Rigidbody& body = MakeBody("Pushed", Vector3f(0, 50, 0));
        body.SetUseGravity(false);
        body.SetMass(2.0f);
        body.AddForce(Vector3f(10, 0, 0), c.mode);
        Step(1);
        const float want = c.overStep ? c.expected * Dt() : c.expected;
        EXPECT_NEAR(body.GetVelocity().x, want, 1e-4f) << "mode " << c.mode;
        // The next case starts at the same spot, and a box left there would overlap it and could
        // disturb the measured velocity.
        DestroyGameObjectAndLoadedComponents(*body.GetGameObjectPtr());
    }
}

TEST_F(RigidbodyTest, ConstraintsKeepOnlyTheSixFrozenAxes)
{
    Rigidbody& body = MakeBody("Frozen", Vector3f(0, 10, 0));
    body.SetConstraints(255);
    // 255 has bits 0 to 7 set; the setter keeps bits 1 to 6, which add up to 126, and drops bits 0
    // and 7.
    EXPECT_EQ(body.GetConstraints(), 126);
    // Comparing the whole low byte also shows that the two dropped bits did not reach the actor by
    // another way.
    EXPECT_EQ(ActorOf(body).getBodyFlags() & 0xFF, 126u);
    Step(5);
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 10, 0));
    // Bit 0 is the kit's gravity flag: the setter never takes it.
    body.SetConstraints(1);
    // 1 & 126 is 0, so this call also releases the six axes frozen above. The fall checked at the
    // end needs both that release and working gravity.
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_FALSE(ActorOf(body).readBodyFlag(physkit::kBodyDisableGravity));
    EXPECT_FALSE(ActorOf(body).readBodyFlag(physkit::kBodyKinematic));
    Step(5);
    EXPECT_LT(body.GetPosition().y, 10.0f);
}

TEST_F(RigidbodyTest, MassFollowsTheSolidShapesUntilTheCentreIsSet)
{
    // Every shape a trigger: the stored mass, centre 0, unit inertia.
    Rigidbody& triggered = MakeBody("Triggered", Vector3f(0, 10, 0));
    Of<BoxCollider>(*triggered.GetGameObjectPtr()).SetIsTrigger(true);
    // The mass is set after the collider became a trigger, so the distribution is worked out with
    // no solid shape left.
    triggered.SetMass(3.0f);
    EXPECT_FLOAT_EQ(triggered.GetMass(), 3.0f);
    EXPECT_EQ(ActorOf(triggered).getCMassLocalPose().position, Vector3f(0, 0, 0));
    EXPECT_EQ(ActorOf(triggered).getMassSpaceInertiaTensor(), Vector3f(1, 1, 1));

    // A solid box off the body's origin moves the centre there; a cube of mass m has inertia m/6.
    Rigidbody& body = MakeBody("Weighed", Vector3f(5, 10, 0));
    Of<BoxCollider>(*body.GetGameObjectPtr()).SetCenter(Vector3f(0, 0, 2));
    // For the unit cube the inertia is 6 / 6 = 1 about each axis, taken at the shifted centre and
    // not at the body's origin.
    body.SetMass(6.0f);
    EXPECT_NEAR(ActorOf(body).getCMassLocalPose().position.z, 2.0f, 1e-5f);
    EXPECT_NEAR(ActorOf(body).getMassSpaceInertiaTensor().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body.GetPosition().x, 5.0f, 1e-5f) << "the actor frame stays where the transform put it";

    // Setting the centre by hand ends the automatic distribution, so later mass changes leave both
    // centre and inertia as they are.
    body.SetCenterOfMass(Vector3f(0, 1, 0));
    EXPECT_FALSE(body.HasAutomaticMassDistribution());
    body.SetMass(12.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 12.0f);
    EXPECT_EQ(ActorOf(body).getCMassLocalPose().position, Vector3f(0, 1, 0));
    // Still the value from mass 6. A recalculation for mass 12 would have given 12 / 6 = 2.
    EXPECT_NEAR(ActorOf(body).getMassSpaceInertiaTensor().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ExplosionsFollowTheClosestPointOfTheBounds)
{
    // Radius 0: the full force at any distance, along the line from the explosion.
    Rigidbody& far = MakeBody("Far", Vector3f(100, 50, 0));
    far.SetUseGravity(false);
    // Mode 2 changes the velocity at once and regardless of mass, so the result can be read
    // without a step. The explosion is about 100 units away, and radius 0 still leaves the full 4.
    far.AddExplosionForce(4.0f, Vector3f(0, 50, 0), 0.0f, 0.0f, 2);
    EXPECT_NEAR(far.GetVelocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(far.GetVelocity().y, 0.0f, 1e-4f);

    // Inside the bounds with no upwards modifier: distance 0, straight up, applied at the explosion point
    // (off the centre, so the body also turns).
    Rigidbody& inside = MakeBody("Inside", Vector3f(0, 50, 0));
    inside.SetUseGravity(false);
    // The unit box spans x from -0.5 to 0.5, so 0.25 lies inside it. Pushing upwards at a point
    // 0.25 to the side of the centre turns the body about z.
    inside.AddExplosionForce(3.0f, Vector3f(0.25f, 50, 0), 10.0f, 0.0f, 2);
    EXPECT_NEAR(inside.GetVelocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(inside.GetVelocity().y, 3.0f, 1e-4f);
    EXPECT_GT(std::fabs(inside.GetAngularVelocity().z), 0.1f);

    // Half the radius away: half the force.
    Rigidbody& half = MakeBody("Half", Vector3f(0, 80, 0));
    half.SetUseGravity(false);
    // The closest point is the face at z = 0.5, which is 5 from the explosion. With radius 10 that
    // leaves 1 - 5 / 10 = 0.5 of the force, so 2 becomes 1, pointing towards negative z.
    half.AddExplosionForce(2.0f, Vector3f(0, 80, 5.5f), 10.0f, 0.0f, 2);
    EXPECT_NEAR(half.GetVelocity().z, -1.0f, 1e-4f);

    // Without shapes the centre of mass stands in for the bounds.
    Rigidbody& point = MakeBody("Point", Vector3f(0, 20, 10), false);
    float d2 = 0.0f;
    EXPECT_EQ(point.ClosestPointOnBounds(Vector3f(0, 20, 13), d2), Vector3f(0, 20, 10));
    // The out parameter is the squared distance: 13 - 10 = 3, and 3 * 3 = 9.
    EXPECT_FLOAT_EQ(d2, 9.0f);
}

TEST_F(RigidbodyTest, ContinuousModesRebuildTheShapesOnlyWhenTheyChange)
{
    Rigidbody& body = MakeBody("Fast", Vector3f(0, 10, 0));
    BoxCollider& box = Of<BoxCollider>(*body.GetGameObjectPtr());
    // Kept only to compare addresses. A rebuild replaces the shape, so the later checks ask the
    // collider for it again instead of using this pointer.
    physkit::Shape* before = box.GetShape();
    body.SetCollisionDetectionMode(0);
    EXPECT_EQ(box.GetShape(), before) << "the applied mode rebuilds nothing";
    body.SetCollisionDetectionMode(1);
    ASSERT_NE(box.GetShape(), nullptr);
    ASSERT_NE(box.GetShape()->getCCDSkeleton(), nullptr);
    // A unit box has corners 0.5 from its centre, and the half-size skeleton brings them to 0.25.
    EXPECT_EQ(box.GetShape()->getCCDSkeleton()->vertices[0].x, 0.25f) << "the skeleton at half the size";
    EXPECT_FALSE(box.GetShape()->getFlag(physkit::kShapeDynamicDynamicCCD));
    body.SetCollisionDetectionMode(2);
    EXPECT_TRUE(box.GetShape()->getFlag(physkit::kShapeDynamicDynamicCCD));
    // Two rebuilds later there is still one shape, so each rebuild took the old shape off the
    // actor.
    EXPECT_EQ(ActorOf(body).getNbShapes(), 1);
}

TEST_F(RigidbodyTest, TheReportGroupFollowsTheGameObjectsCollisionHandlers)
{
    const struct
    {
        uint32_t mask;
        // Stay outranks enter and exit: a mask with both gives group 2, not 1.
        int group;
    } cases[] = {{0, 0}, {Halvo::Component::kSupportsCollisionEnterExit, 1},
                 {Halvo::Component::kSupportsCollisionStay | Halvo::Component::kSupportsCollisionEnterExit, 2}};
    for (const auto& c : cases)
    {
        Rigidbody& body = MakeBody("Reported", Vector3f(0, 10, 0));
        // The recorder joins after the body exists, so the group has to be updated when a
        // component is added, not just when the actor is created.
        AddRecorder(*body.GetGameObjectPtr(), c.mask);
        EXPECT_EQ(ActorOf(body).getGroup(), c.group) << c.mask;
        DestroyGameObjectAndLoadedComponents(*body.GetGameObjectPtr());
    }
}

TEST_F(RigidbodyTest, ResetRestoresTheDefaultsOnTheActor)
{
    Rigidbody& body = MakeBody("Reset", Vector3f(0, 10, 0));
    body.SetMass(5.0f);
    body.SetDrag(0.5f);
    body.SetConstraints(126);
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    body.SetCollisionDetectionMode(1);
    // Every setting up to here differs from its default, so a field that Reset missed would fail
    // one of the checks below.
    body.SetInterpolation(2);
    body.Reset();
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(ActorOf(body).getLinearDamping(), 0.0f);
    EXPECT_NEAR(ActorOf(body).getAngularDamping(), 0.05f, 1e-7f);
    // Zero in the low byte covers the constraints, the gravity switch and the kinematic flag
    // together.
    EXPECT_EQ(ActorOf(body).getBodyFlags() & 0xFF, 0u);
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_EQ(body.GetCollisionDetectionMode(), 0);
    EXPECT_EQ(body.GetInterpolationMode(), 0);
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
}

TEST_F(RigidbodyTest, AStoredMassAtOrBelowTheFloorIsRaised)
{
    // NaN is the awkward value: it compares false with everything, so a plain "at or below the
    // floor" test would let it through.
    for (float stored : {0.0f, -2.0f, std::nanf("")})
    {
        Rigidbody& body = MakeBody("Stored", Vector3f(0, 10, 0), false);
        // A marker that is easy to find among the serialized bytes. The bad value has to be
        // patched into the data because SetMass refuses NaN.
        const float sentinel = 1234.5f;
        body.SetMass(sentinel);
        dynamic_array<uint8_t> data(kMemDynamicArray);
        ASSERT_TRUE(WriteObjectToVector(body, data));
        size_t offset = 0;
        // Moves one byte at a time, so the search assumes nothing about where the mass sits or how
        // it is aligned.
        while (offset + 4 <= data.size() && std::memcmp(data.data() + offset, &sentinel, 4) != 0)
            ++offset;
        // If nothing matched, the loop ends with offset + 4 past the size and this stops the test
        // before the write below.
        ASSERT_LT(offset + 4, data.size());
        std::memcpy(data.data() + offset, &stored, 4);
        ASSERT_TRUE(ReadObjectFromVector(body, data));
        body.CheckConsistency();
        EXPECT_EQ(body.GetStoredMass(), 1e-7f) << stored;
    }
}

TEST_F(RigidbodyTest, ScriptValuesThatAreNotFiniteAreRefused)
{
    LogCapture log;
    Rigidbody& body = MakeBody("Guarded", Vector3f(0, 10, 0));
    const float nan = std::nanf("");
    body.SetVelocity(Vector3f(nan, 0, 0));
    body.AddForce(Vector3f(0, INFINITY, 0), 0);
    body.MovePosition(Vector3f(0, nan, 0));
    body.MoveRotation(Quaternionf(nan, 0, 0, 1));
    body.SetMass(nan);
    // Here the radius is the bad argument while force and position are finite, so each argument
    // has to be checked.
    body.AddExplosionForce(1.0f, Vector3f(0, 0, 0), nan, 0.0f, 0);
    // One message for each of the six calls above.
    EXPECT_EQ(log.CountMessages("is not finite and was ignored"), 6u);
    Step(1);
    EXPECT_TRUE(IsFinite(body.GetPosition()));
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
}

TEST_F(RigidbodyTest, MoveRotationNormalisesItsQuaternion)
{
    Rigidbody& body = MakeBody("Turned", Vector3f(0, 10, 0));
    // A zero quaternion has no length to divide by, so the identity takes its place.
    body.MoveRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(body.GetRotation(), Quaternionf(0, 0, 0, 1));
    body.MoveRotation(Quaternionf(0, 2, 0, 2));
    const Quaternionf q = body.GetRotation();
    // (0, 2, 0, 2) has length sqrt(8), so both parts become 2 / sqrt(8), about 0.7071. The
    // absolute value is taken because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.y), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-5f);
}

TEST_F(RigidbodyTest, WithoutTheKitABodyHasNoActorAndAnswersDefaults)
{
    // The kit has to go before the body is made, so that the body is created without an actor.
    CleanupPhysics();
    Rigidbody& body = MakeBody("NoKit", Vector3f(1, 2, 3), false);
    EXPECT_EQ(body.GetKitActor(), nullptr);
    body.AddForce(Vector3f(1, 0, 0), 0);
    body.AddExplosionForce(1, Vector3f(0, 0, 0), 1, 0, 0);
    body.SetVelocity(Vector3f(1, 0, 0));
    body.MovePosition(Vector3f(0, 0, 0));
    body.SetConstraints(255);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));
    // Without an actor the pose is read from the transform, and the MovePosition above did not
    // touch it.
    EXPECT_EQ(body.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_TRUE(body.GetIsKinematic());
    // Constraints and the kinematic setting live on the component too, and the mask to 126 applies
    // without an actor.
    EXPECT_EQ(body.GetConstraints(), 126);
    EXPECT_FALSE(body.IsSleeping());
    InitializePhysics();
}

// ---- Transforms, scenes and depth ----

TEST_F(RigidbodyTest, MovingTheTransformTeleportsAnAwakeBodyButTheWriteBackIsIgnored)
{
    Rigidbody& body = MakeBody("Teleported", Vector3f(0, 10, 0));
    // Interpolation is switched on for its record, whose skip flag shows whether a transform
    // change was taken for a move.
    body.SetInterpolation(1);
    ASSERT_NE(body.GetInterpolationRecord(), nullptr);
    Step(1);
    EXPECT_FALSE(body.GetInterpolationRecord()->skip) << "the write-back does not count as a move";
    body.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(3, 20, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(3, 20, 0));
    EXPECT_TRUE(body.GetInterpolationRecord()->skip);
    Step(1);
    EXPECT_LT(body.GetPosition().y, 20.0f);
    EXPECT_EQ(body.GetGameObjectPtr()->GetTransformPtr()->GetPosition(), body.GetPosition());
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformUntilMoved)
{
    Rigidbody& body = MakeBody("Driven", Vector3f(0, 10, 0));
    body.SetIsKinematic(true);
    Transform& transform = *body.GetGameObjectPtr()->GetTransformPtr();
    transform.SetPosition(Vector3f(1, 10, 0));
    EXPECT_TRUE(body.PoseFollowsTransform());
    Step(1);
    EXPECT_EQ(body.GetPosition(), Vector3f(1, 10, 0));
    // The transform is left alone: set it silently elsewhere and it stays.
    transform.SetPositionAndRotationSilently(Vector3f(7, 7, 7), Quaternionf(0, 0, 0, 1));
    Step(1);
    EXPECT_EQ(transform.GetPosition(), Vector3f(7, 7, 7));
    // An explicit move takes over from the transform, and from the next step the pose is written
    // back to it again.
    body.MovePosition(Vector3f(2, 10, 0));
    EXPECT_FALSE(body.PoseFollowsTransform());
    Step(1);
    EXPECT_EQ(body.GetPosition(), Vector3f(2, 10, 0));
    EXPECT_EQ(transform.GetPosition(), Vector3f(2, 10, 0));
    EXPECT_TRUE(body.GetIsKinematic());
}

TEST_F(RigidbodyTest, DeactivationParksTheActorWithItsState)
{
    Rigidbody& body = MakeBody("Parked", Vector3f(0, 10, 0));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1, 2, 3));
    // The body is not kinematic at this point, and repeating that state must not clear the
    // velocity just set.
    body.SetIsKinematic(false);
    GameObject& gameObject = *body.GetGameObjectPtr();
    gameObject.SetActive(false);
    ASSERT_NE(body.GetKitActor(), nullptr);
    EXPECT_FALSE(body.IsInMainScene());
    EXPECT_FALSE(body.IsInDepthList());
    EXPECT_EQ(&ActorOf(body).getScene(), GetInactivePhysicsScene());
    EXPECT_EQ(ActorOf(body).getNbShapes(), 0);
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 2, 3));
    // The parked actor sits in the inactive scene, so stepping the world leaves its velocity
    // alone.
    Step(3);
    gameObject.SetActive(true);
    EXPECT_TRUE(body.IsInMainScene());
    EXPECT_TRUE(body.IsInDepthList());
    EXPECT_EQ(ActorOf(body).getNbShapes(), 1);
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 2, 3));
    EXPECT_TRUE(ActorOf(body).readBodyFlag(physkit::kBodyDisableGravity));
}

TEST_F(RigidbodyTest, BodiesJoinTheDepthListOfTheirHierarchyDepth)
{
    GameObject* parent = CreateGameObject("Top", "Transform", nullptr);
    // Top has depth 0, so after 64 links parent is the object at depth 64, one past the last list.
    for (int depth = 1; depth <= 64; ++depth)
    {
        GameObject* child = CreateGameObject("Link", "Transform", nullptr);
        child->GetTransformPtr()->SetParent(parent->GetTransformPtr());
        parent = child;
    }
    MakeBody("Shallow", Vector3f(0, 0, 0), false);
    EXPECT_FALSE(m_Physics->GetDepthList(0).empty());
    LogCapture log;
    std::string error;
    ASSERT_NE(AddComponentByName(*parent, "Rigidbody", &error), nullptr);
    EXPECT_TRUE(log.HasMessage("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    // Depth 64 goes into the last list, index 63, after the warning.
    EXPECT_FALSE(m_Physics->GetDepthList(63).empty());
}

// ---- Interpolation ----

TEST_F(RigidbodyTest, InterpolationClampsAndExtrapolationDoesNot)
{
    Rigidbody& smooth = MakeBody("Smooth", Vector3f(0, 10, 0));
    smooth.SetInterpolation(1);
    Rigidbody& ahead = MakeBody("Ahead", Vector3f(5, 10, 0));
    ahead.SetInterpolation(2);
    Step(3);
    // The last fixed step stands at 0; the frame is 2.5 steps later.
    const double frame = 2.5 * Dt();
    m_Time->SetTime(frame);
    m_Physics->InterpolateBodies();
    EXPECT_EQ(smooth.GetGameObjectPtr()->GetTransformPtr()->GetPosition(), smooth.GetPosition());
    // Mode 2 carries on at the current velocity for the whole 2.5 steps. Mode 1 would have to go
    // beyond its newest pose, so it stops there.
    const Vector3f expected = ahead.GetPosition() + ahead.GetVelocity() * static_cast<float>(frame);
    const Vector3f got = ahead.GetGameObjectPtr()->GetTransformPtr()->GetPosition();
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_LT(got.y, ahead.GetPosition().y);
    // The body's own transform messages are off meanwhile: the actor did not move.
    EXPECT_NE(ahead.GetPosition().y, got.y);
}

// ---- Behaviour ----

TEST_F(RigidbodyTest, ADroppedBoxComesToRestOnTheFloor)
{
    MakeFloor();
    Rigidbody& crate = MakeBody("Crate", Vector3f(0, 3.5f, 0));
    Step(100);
    EXPECT_NEAR(crate.GetPosition().y, 1.0f, 0.01f);
    EXPECT_NEAR(crate.GetGameObjectPtr()->GetTransformPtr()->GetPosition().y, 1.0f, 0.01f);
    // Resting bodies fall asleep after their wake counter.
    Step(100);
    EXPECT_TRUE(crate.IsSleeping());
}

TEST_F(RigidbodyTest, AForceWakesABodyAsleepOnTheFloorInEveryMode)
{
    MakeFloor();
    for (int mode = 0; mode < 4; ++mode)
    {
        Rigidbody& crate = MakeBody("Sleeper", Vector3f(0, 1.0f, 0));
        Step(60);
        ASSERT_TRUE(crate.IsSleeping()) << "mode " << mode;
        // Upwards, more than gravity in every mode for a unit mass.
        crate.AddForce(Vector3f(0, 50, 0), mode);
        // Checked before the step: the call itself has to wake the body, as a sleeping one would
        // not pick up the force.
        EXPECT_FALSE(crate.IsSleeping()) << "mode " << mode;
        Step(1);
        EXPECT_GT(crate.GetVelocity().y, 0.5f) << "mode " << mode;
        EXPECT_GT(crate.GetPosition().y, 1.0f) << "mode " << mode;
        DestroyGameObjectAndLoadedComponents(*crate.GetGameObjectPtr());
    }
}

TEST_F(RigidbodyTest, AHeldBoxLetGoFallsOntoAThinFloor)
{
    GameObject& floor = Make("Floor", "BoxCollider", Vector3f(0, 0, 0));
    Of<BoxCollider>(floor).SetSize(Vector3f(10, 0.2f, 10));
    // Moving the 0.2 thick box down by 0.1 puts its top at y = 0, so the crate comes to rest with
    // its centre at 0.5.
    Of<BoxCollider>(floor).SetCenter(Vector3f(0, -0.1f, 0));
    Rigidbody& crate = MakeBody("Crate", Vector3f(0.3f, 5.0f, -4.2f));
    crate.SetIsKinematic(true);
    crate.SetPoseFromTransform();
    Step(3);
    crate.SetIsKinematic(false);
    Step(150);
    EXPECT_NEAR(crate.GetPosition().y, 0.5f, 0.01f);
}

TEST_F(RigidbodyTest, AChildColliderJoinsItsParentsBodyAndMovesWithItsParent)
{
    Rigidbody& first = MakeBody("First", Vector3f(0, 10, 0));
    Rigidbody& second = MakeBody("Second", Vector3f(10, 10, 0));
    GameObject& child = Make("Child", "SphereCollider", Vector3f(0, 12, 0));
    child.GetTransformPtr()->SetParent(first.GetGameObjectPtr()->GetTransformPtr());
    SphereCollider& sphere = Of<SphereCollider>(child);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &first);
    EXPECT_EQ(ActorOf(first).getNbShapes(), 2);
    child.GetTransformPtr()->SetParent(second.GetGameObjectPtr()->GetTransformPtr());
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &second);
    EXPECT_EQ(ActorOf(first).getNbShapes(), 1);
    EXPECT_EQ(ActorOf(second).getNbShapes(), 2);
    // Reparenting keeps the world position, so the sphere at x = 0 lies at 0 - 10 = -10 in the
    // frame of the second body.
    EXPECT_NEAR(sphere.GetShape()->getLocalPose().position.x, -10.0f, 1e-4f);
    // Detached from every body, the collider gets a static actor of its own.
    child.GetTransformPtr()->SetParent(nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_FALSE(sphere.GetShape()->getActor().isDynamic());
}

TEST_F(RigidbodyTest, AddingABodyTakesOverTheCollidersBelowIt)
{
    GameObject& parent = Make("Holder", "BoxCollider", Vector3f(0, 10, 0));
    GameObject& child = Make("Held", "BoxCollider", Vector3f(0, 12, 0));
    child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
    // Parenting alone joins nothing: without a body above it, the child keeps a static actor.
    EXPECT_FALSE(Of<BoxCollider>(child).GetShape()->getActor().isDynamic());
    std::string error;
    Rigidbody* body = static_cast<Rigidbody*>(AddComponentByName(parent, "Rigidbody", &error));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ActorOf(*body).getNbShapes(), 2);
    EXPECT_EQ(Of<BoxCollider>(child).GetAttachedRigidbody(), body);
    // Removing the body parks its actor first: the colliders go back to static actors of their own.
    DestroyObjectChecked(body);
    for (GameObject* gameObject : {&parent, &child})
    {
        ASSERT_NE(Of<BoxCollider>(*gameObject).GetShape(), nullptr);
        EXPECT_FALSE(Of<BoxCollider>(*gameObject).GetShape()->getActor().isDynamic());
    }
}

// ---- Root motion ----

TEST_F(RigidbodyTest, RootMotionKeepsTheGroundMotionAndBlendsTheFall)
{
    m_Time->SetTime(0.0);
    // The second call gives a frame delta above zero, which the inverse needs. The expected values
    // use the inverse as read.
    m_Time->SetTime(0.5);
    const float inverse = m_Time->GetInvDeltaTime();
    ASSERT_GT(inverse, 0.0f);
    Rigidbody& body = MakeBody("Walker", Vector3f(0, 10, 0));
    body.SetVelocity(Vector3f(0, -4, 0));
    RootMotionData motion = {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0.25f, false};
    // The message carries the address of the local record, so the body can set didApply where the
    // test sees it.
    MessageData data(ParameterTypeAnimatorMoveBuiltin, reinterpret_cast<intptr_t>(&motion), 0);
    body.GetGameObjectPtr()->SendMessageToComponents(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    const Vector3f v = body.GetVelocity();
    EXPECT_NEAR(v.x, 1.0f * inverse, 1e-4f);
    EXPECT_NEAR(v.z, 3.0f * inverse, 1e-4f);
    // The weight 0.25 goes to the current fall and 0.75 to the animated motion: -1 + 1.5 *
    // inverse.
    EXPECT_NEAR(v.y, 0.25f * -4.0f + 0.75f * 2.0f * inverse, 1e-4f);
    // A consumed record is left alone; a weight past 1 is not clamped.
    body.SetVelocity(Vector3f(0, -4, 0));
    body.GetGameObjectPtr()->SendMessageToComponents(kAnimatorMoveBuiltin, data);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, -4, 0));
    RootMotionData strong = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f, false};
    body.ApplyRootMotion(strong);
    // With weight 2 the fall counts double, 2 * -4 = -8, and the animated share of 1 - 2 = -1
    // multiplies a motion of 0.
    EXPECT_NEAR(body.GetVelocity().y, -8.0f, 1e-4f);
}
} // namespace
