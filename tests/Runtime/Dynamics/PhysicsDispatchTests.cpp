// Trigger, collision and joint-break messages after the fixed step, over dynamic kit actors made here.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Runtime/Dynamics/PhysicsWorldFixture.h"

namespace
{
using Halvo::GameObject;

// Adds moving actors to the physics world fixture. A test places recorders on game objects, swaps
// a collider's own shape for one on a dynamic actor with MakeMoving, steps the world and compares
// the recorded messages.
class PhysicsDispatchTest : public PhysicsWorldTest
{
protected:
    // A collider without a static actor whose shape sits on a dynamic kit actor instead; the actor's
    // user data stands for its rigid body.
    physkit::Actor* MakeMoving(GameObject& gameObject, const Vector3f& position, Halvo::Component* body, int group)
    {
        Collider* collider = static_cast<Collider*>(gameObject.FindComponentDerivedFrom(CLASS_Collider));
        // Drops what the collider built for itself, so that the sphere below does not coexist with
        // a static shape of the same collider.
        collider->Cleanup();
        physkit::ShapeDesc shape;
        // The moving shape is a sphere of radius 0.5 whatever the collider's class, and the
        // overlap distances in the tests rely on that.
        shape.type = physkit::kShapeSphere;
        shape.radius = 0.5f;
        // Leads from the kit shape back to its collider; TearDown reads it again, so the collider
        // must live until then.
        shape.userData = collider;
        physkit::ActorDesc desc;
        desc.dynamic = true;
        desc.globalPose.position = position;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.userData = body;
        desc.group = group;
        physkit::Actor* actor = GetPhysicsScene()->createActor(desc);
        m_Moving.push_back(actor);
        // Only an actor with a body hands its shape to the collider. With a null body the two are
        // linked through the shape's user data alone.
        if (body != nullptr)
            collider->AdoptBodyShape(actor->getShapes()[0]);
        return actor;
    }
    void TearDown() override
    {
        for (physkit::Actor* actor : m_Moving)
        {
            for (int i = actor->getNbShapes(); i-- > 0;)
            {
                Collider* collider = static_cast<Collider*>(actor->getShapes()[i]->userData);
                // Detaches just those colliders that still hold this very shape, before the actor
                // is released and the pointer would dangle.
                if (collider->GetShape() == actor->getShapes()[i])
                    collider->AdoptBodyShape(nullptr);
            }
            GetPhysicsScene()->releaseActor(*actor);
        }
        // The base class comes last, because the loop above still needs the scene and the
        // colliders.
        PhysicsWorldTest::TearDown();
    }
    // Keeps the order of the log, so comparing the result with a list checks sequence and number
    // of messages together.
    std::vector<std::string> Messages(const char* receiver) const
    {
        std::vector<std::string> out;
        for (const PhysicsMessage& m : PhysicsMessageRecorder::Log())
            if (m.receiver == receiver)
                out.push_back(m.message);
        return out;
    }
    // Actors made by MakeMoving, to be released in TearDown; a test must not release them itself.
    std::vector<physkit::Actor*> m_Moving;
};

TEST_F(PhysicsDispatchTest, TriggersComeBeforeContactsWithinAStep)
{
    GameObject& zone = Make("Zone", "BoxCollider", Vector3f(0, 0, 0));
    static_cast<BoxCollider*>(zone.FindComponentDerivedFrom(CLASS_Collider))->SetIsTrigger(true);
    AddRecorder(zone, 0);
    GameObject& floor = Make("Floor", "BoxCollider", Vector3f(10, 0, 0));
    AddRecorder(floor, Halvo::Component::kSupportsCollisionEnterExit);
    GameObject& ball = Make("Ball", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(ball, 0);
    GameObject& rock = Make("Rock", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(rock, 0);
    // Without gravity the overlaps are decided by the start positions and not by falling.
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    MakeMoving(ball, Vector3f(0, 0, 0), nullptr, 0);
    // The unit box reaches up to y = 0.5 and the sphere down to 0.95 - 0.5 = 0.45, so they overlap
    // by 0.05 from the start.
    MakeMoving(rock, Vector3f(10, 0.95f, 0), nullptr, 0);
    Step(1);
    const std::vector<PhysicsMessage>& log = PhysicsMessageRecorder::Log();
    ASSERT_FALSE(log.empty());
    // log.size() is no valid index and stands for no contact found yet. The loop keeps the last
    // trigger enter but the first collision enter, which is the strictest pair to compare.
    size_t lastTrigger = 0, firstContact = log.size();
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i].message == "OnTriggerEnter")
            lastTrigger = i;
        if (log[i].message == "OnCollisionEnter" && firstContact == log.size())
            firstContact = i;
    }
    EXPECT_LT(lastTrigger, firstContact);
    // Needed beside the check above: in a log of two messages without a contact, 1 < 2 would pass.
    EXPECT_NE(firstContact, log.size());
}

TEST_F(PhysicsDispatchTest, AColliderWithoutABodyOnATriggersOtherSideReceivesOnce)
{
    GameObject& zone = Make("Zone", "BoxCollider", Vector3f(0, 0, 0));
    Collider* trigger = static_cast<Collider*>(zone.FindComponentDerivedFrom(CLASS_Collider));
    static_cast<BoxCollider*>(trigger)->SetIsTrigger(true);
    AddRecorder(zone, 0);
    GameObject& ball = Make("Ball", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(ball, 0);
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    MakeMoving(ball, Vector3f(0, 0, 0), nullptr, 0);
    // The first step gives the enter and the second the stay; a message delivered twice would
    // lengthen the lists below.
    Step(2);
    EXPECT_EQ(Messages("Zone"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    EXPECT_EQ(Messages("Ball"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    for (const PhysicsMessage& m : PhysicsMessageRecorder::Log())
    {
        if (m.receiver == "Ball")
        {
            // The receiver is told about the other side, so the ball must see the zone's collider
            // and not its own.
            EXPECT_EQ(m.collider, trigger);
        }
    }
}

TEST_F(PhysicsDispatchTest, AChildTriggersBodyGetsTheMessagesOnItsOwnGameObject)
{
    GameObject& zone = Make("Zone", "BoxCollider", Vector3f(0, 0, 0));
    static_cast<BoxCollider*>(zone.FindComponentDerivedFrom(CLASS_Collider))->SetIsTrigger(true);
    GameObject& child = Make("Child", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(child, 0);
    // The owner's own sphere is 50 units away from the zone, so a trigger message it receives can
    // only stem from the child's shape.
    GameObject& owner = Make("Owner", "SphereCollider", Vector3f(50, 0, 0));
    PhysicsMessageRecorder& body = AddRecorder(owner, 0);
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    // The actor carries the child's shape, but its user data names the recorder on the owner,
    // which plays the rigid body here.
    MakeMoving(child, Vector3f(0, 0, 0), &body, 0);
    Step(1);
    // Rule 2 goes to the body; the child is no trigger, so rule 3 leaves it out.
    EXPECT_EQ(Messages("Owner"), (std::vector<std::string>{"OnTriggerEnter"}));
    EXPECT_TRUE(Messages("Child").empty());
}

TEST_F(PhysicsDispatchTest, AWallWithoutScriptsHitByAnEnterOnlyBodyReportsEnterAndExitNeverStay)
{
    Make("Wall", "BoxCollider", Vector3f(0, 0, 0));
    GameObject& ball = Make("Ball", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(ball, Halvo::Component::kSupportsCollisionEnterExit);
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    physkit::Actor* actor = MakeMoving(ball, Vector3f(0, 0.95f, 0), nullptr, 1);
    // The contact lasts for several steps, enough for stay messages to show up if they were sent
    // to a recorder that asked for enter and exit only.
    Step(5);
    // Lifts the ball from 0.95 to 30, far clear of the wall, so the following steps have to report
    // the exit.
    actor->setGlobalPose({Vector3f(0, 30, 0), Quaternionf()});
    Step(2);
    EXPECT_EQ(Messages("Ball"), (std::vector<std::string>{"OnCollisionEnter", "OnCollisionExit"}));
}

TEST_F(PhysicsDispatchTest, TheSecondSideSeesTheFirstSidesColliderAndTheNormalNegated)
{
    GameObject& a = Make("A", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(a, Halvo::Component::kSupportsCollisionStay);
    GameObject& b = Make("B", "SphereCollider", Vector3f(0, 0, 0));
    AddRecorder(b, Halvo::Component::kSupportsCollisionStay);
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    MakeMoving(a, Vector3f(0, 0, 0), nullptr, 2);
    // The radii add up to 1.0 and the centers are 0.9 apart, so the spheres overlap by 0.1 and the
    // contact normal lies along x.
    MakeMoving(b, Vector3f(0.9f, 0, 0), nullptr, 2);
    Step(1);
    // Both will point into the recorder's log, so no further step may run while they are in use.
    const PhysicsMessage* toA = nullptr;
    const PhysicsMessage* toB = nullptr;
    for (const PhysicsMessage& m : PhysicsMessageRecorder::Log())
    {
        if (m.message == "OnCollisionEnter")
            (m.receiver == "A" ? toA : toB) = &m;
    }
    ASSERT_NE(toA, nullptr);
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(toA->collider, b.FindComponentDerivedFrom(CLASS_Collider));
    EXPECT_EQ(toB->collider, a.FindComponentDerivedFrom(CLASS_Collider));
    EXPECT_NEAR(toA->normal.x, -toB->normal.x, 1e-5f);
    // The sign depends on which sphere is taken as the first side, so just the size of x is
    // checked.
    EXPECT_GT(std::fabs(toA->normal.x), 0.9f);
}

TEST_F(PhysicsDispatchTest, ADestroyInsideOnCollisionEnterIsDeferred)
{
    Make("Floor", "BoxCollider", Vector3f(0, 0, 0));
    GameObject& ball = Make("Ball", "SphereCollider", Vector3f(0, 0, 0));
    PhysicsMessageRecorder& recorder = AddRecorder(ball, Halvo::Component::kSupportsCollisionEnterExit);
    recorder.m_DestroyOnEnter = true;
    // The ID is kept because a lookup by ID can tell whether the object still exists without
    // touching it.
    const InstanceID id = ball.GetInstanceID();
    m_Physics->SetGravity(Vector3f(0, 0, 0));
    MakeMoving(ball, Vector3f(0, 0.95f, 0), nullptr, 1);
    Step(1);
    ASSERT_EQ(Messages("Ball"), (std::vector<std::string>{"OnCollisionEnter"}));
    // The step forbade immediate destruction: the game object is still there after the dispatch.
    EXPECT_NE(Object::FindLoadedObjectByID(id), nullptr);
    // The ban must end with the step, or later immediate destruction would stay blocked.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
}

TEST_F(PhysicsDispatchTest, JointBreaksDestroyTheJointAndTellOnlyActiveGameObjects)
{
    GameObject& active = Make("Active", "SphereCollider", Vector3f(0, 0, 0));
    // The recorders stand in for joint components: their IDs are what the broken joint entries
    // refer to.
    PhysicsMessageRecorder& activeJoint = AddRecorder(active, 0);
    GameObject& sleeping = Make("Inactive", "SphereCollider", Vector3f(5, 0, 0));
    PhysicsMessageRecorder& inactiveJoint = AddRecorder(sleeping, 0);
    sleeping.SetActive(false);
    // The IDs are read before the step, since the step destroys both components and their
    // references are dead afterwards.
    const InstanceID activeID = activeJoint.GetInstanceID();
    const InstanceID inactiveID = inactiveJoint.GetInstanceID();

    // A kit joint whose user data names the fake joint component breaks on the first step.
    physkit::Actor* weight = MakeMoving(active, Vector3f(0, 20, 0), nullptr, 0);
    // The null second actor leaves the weight tied to no other actor, and the anchor sits 0.5
    // above its center. Gravity is not zeroed in this test, unlike in the others.
    physkit::Joint* joint = GetPhysicsScene()->createJoint(weight, nullptr, Vector3f(0, 20.5f, 0), 0.001f);
    // The pointer field holds the instance ID as a number, not an address, so it must be cast back
    // and never dereferenced.
    joint->userData = reinterpret_cast<void*>(static_cast<intptr_t>(activeID));
    // This break is queued by hand and has no kit joint behind it, which puts the inactive game
    // object through the same handling.
    m_Physics->GetBrokenJoints().push_back({5.0f, inactiveID});
    Step(1);
    EXPECT_EQ(Messages("Active"), (std::vector<std::string>{"OnJointBreak"}));
    EXPECT_TRUE(Messages("Inactive").empty());
    // Being inactive suppresses the message but not the destruction of the joint component.
    EXPECT_EQ(Object::FindLoadedObjectByID(inactiveID), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbJoints(), 0);
}
} // namespace
