// The kit's simulation side: start-up, parameters, stepping, groups, materials and reports.

#include <cmath>
#include <vector>

#include "tests/External/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
using physkit::Actor;
using physkit::Shape;

// What the tests compare after stepping, copied out of the pair during the callback. The actor
// pointers still refer to the scene's own objects.
struct RecordedContact
{
    Actor* actors[2];
    uint32_t events;
    int points;
};

struct ContactRecorder : public physkit::ContactReport
{
    void onContactNotify(const physkit::ContactPair& pair, uint32_t events) override
    {
        contacts.push_back({{pair.actors[0], pair.actors[1]}, events, pair.pointCount});
        // An end report carries no points, so the normal of the last real contact is kept. The
        // force is overwritten by every report.
        if (pair.pointCount > 0)
            lastNormal = pair.points[0].normal;
        lastForce = pair.sumNormalForce;
    }
    std::vector<RecordedContact> contacts;
    Vector3f lastNormal;
    Vector3f lastForce;
};

struct TriggerRecorder : public physkit::TriggerReport
{
    void onTrigger(Shape& trigger, Shape& other, int status) override { events.push_back({&trigger, &other, status}); }
    struct Event
    {
        Shape* trigger;
        Shape* other;
        int status;
    };
    std::vector<Event> events;
};

struct JointRecorder : public physkit::JointReport
{
    bool onJointBreak(float impulse, physkit::Joint& joint) override
    {
        breaks.push_back(impulse);
        userData = joint.userData;
        // Returning true lets the scene release the joint, so its userData is copied out first and
        // the joint itself is not kept.
        return true;
    }
    std::vector<float> breaks;
    void* userData = nullptr;
};

using PhysicsKitTest = PhysicsKitFixture;

// Uses no fixture, since the fixture's SetUp needs a kit that can be created.
TEST(PhysicsKitStartTest, TheTestSwitchMakesCreationFail)
{
    physkit::SetCreateSdkFailsForTests(true);
    EXPECT_EQ(physkit::CreateSdk(), nullptr);
    // The switch outlives this test and would make later ones fail in SetUp. The check above does
    // not end the test when it fails, so this line is still reached.
    physkit::SetCreateSdkFailsForTests(false);
    physkit::Sdk* sdk = physkit::CreateSdk();
    ASSERT_NE(sdk, nullptr);
    physkit::ReleaseSdk(sdk);
}

TEST_F(PhysicsKitTest, NumberedParametersAreStoredAndKeepTheirDefaults)
{
    // The defaults are read before anything is set, on the kit that SetUp has just made.
    EXPECT_FLOAT_EQ(sdk->getParameter(4), -2.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(7), 7.0f);
    sdk->setParameter(2, 0.25f);
    sdk->setParameter(98, 0.0f);
    sdk->setParameter(73, 0.01f);
    EXPECT_FLOAT_EQ(sdk->getParameter(2), 0.25f);
    EXPECT_FLOAT_EQ(sdk->getParameter(73), 0.01f);
    // A number that was never set and has no default reads as zero.
    EXPECT_FLOAT_EQ(sdk->getParameter(12345), 0.0f);
}

TEST_F(PhysicsKitTest, SimulateStepsExactlyTheTimeGiven)
{
    Actor* ball = Make(Sphere(0.5f), Vector3f(0, 100, 0), true);
    ASSERT_NE(ball, nullptr);
    scene->simulate(0.05f);
    scene->fetchResults();
    // One step of 0.05 s, not three of 1/60.
    EXPECT_NEAR(ball->getLinearVelocity().y, -9.81f * 0.05f, 1e-4f);
    // A step of no length must leave the speed at 0.05 * 9.81 = 0.4905 downwards.
    scene->simulate(0.0f);
    EXPECT_NEAR(ball->getLinearVelocity().y, -9.81f * 0.05f, 1e-4f);
}

TEST_F(PhysicsKitTest, AngularSpeedIsCappedByParameterSeven)
{
    Actor* ball = Make(Sphere(0.5f), Vector3f(0, 100, 0), true);
    // The limit is changed after the ball was made, so it has to reach actors that already exist.
    // The default of 7 would leave the spin above the 3 allowed here.
    sdk->setParameter(7, 3.0f);
    ball->setAngularVelocity(Vector3f(0, 50, 0));
    Step(1);
    EXPECT_LE(Magnitude(ball->getAngularVelocity()), 3.0f + 1e-3f);
}

TEST_F(PhysicsKitTest, ADroppedBoxComesToRestOnAStaticBox)
{
    Make(Box(Vector3f(5, 0.5f, 5)), Vector3f(0, 0, 0), false);
    Actor* box = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 3, 0), true);
    // The box falls 2 m in about 0.64 s, which leaves more than a second to settle. It rests at
    // the floor's top of 0.5 plus its own half height of 0.5.
    Step(100); // 2 s of fixed steps
    // Resting contact: the box's bottom within 1 cm of the floor's top.
    EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.01f);
    EXPECT_LT(Magnitude(box->getLinearVelocity()), 0.05f);
}

TEST_F(PhysicsKitTest, GroupsThatDoNotCollideFallThrough)
{
    Make(Box(Vector3f(5, 0.5f, 5), 3), Vector3f(0, 0, 0), false);
    Actor* box = Make(Box(Vector3f(0.5f, 0.5f, 0.5f), 4), Vector3f(0, 2, 0), true);
    scene->setGroupCollisionFlag(3, 4, false);
    // The flag is set for 3 and 4 and read as 4 and 3: the order of the groups must not matter.
    EXPECT_FALSE(scene->getGroupCollisionFlag(4, 3));
    // One second of free fall is about 5 m, so the box ends near y -3. Held by the floor it would
    // stay at 1.
    Step(50);
    EXPECT_LT(box->getGlobalPosition().y, 0.0f);
}

TEST_F(PhysicsKitTest, ContactsStartTouchAndEndMaskedByThePairFlags)
{
    ContactRecorder recorder;
    scene->setUserContactReport(&recorder);
    // The flags are bits: 2 for start, 4 for end and 8 for touch, so 6 asks for start and end, and
    // 14 for all three. These are the actors' groups, set with setGroup, not the shapes' collision
    // groups.
    scene->setActorGroupPairFlags(0, 1, 6);
    scene->setActorGroupPairFlags(0, 2, 14);
    Actor* floor = Make(Box(Vector3f(5, 0.5f, 5)), Vector3f(0, 0, 0), false);
    Actor* box = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 1.2f, 0), true);

    // Group 0 with 0: nothing is reported.
    Step(30);
    EXPECT_TRUE(recorder.contacts.empty());

    // Start and end only: one start while resting, one end when lifted away.
    box->setGlobalPose({Vector3f(0, 20, 0), Quaternionf()});
    // This step ends the old contact while the pair is still silent. The group changes only
    // afterwards, so the next landing counts as a new start.
    Step(1);
    box->setGroup(1);
    box->setGlobalPose({Vector3f(0, 1.0f, 0), Quaternionf()});
    box->setLinearVelocity(Vector3f(0, 0, 0));
    Step(30);
    box->setGlobalPose({Vector3f(0, 20, 0), Quaternionf()});
    box->setLinearVelocity(Vector3f(0, 0, 0));
    Step(1);
    // Thirty steps of resting add no reports, because the touch bit is not among the flags of this
    // pair.
    ASSERT_EQ(recorder.contacts.size(), 2u);
    EXPECT_EQ(recorder.contacts[0].events, 2u);
    EXPECT_GT(recorder.contacts[0].points, 0);
    EXPECT_EQ(recorder.contacts[1].events, 4u);
    EXPECT_EQ(recorder.contacts[1].points, 0);

    // With touch: start and touch first, touch every step after.
    recorder.contacts.clear();
    // The box is in the air at this point, so the contact begins under the new flags: 2 + 8 = 10
    // in the first step, then 8 in each of the other two.
    box->setGroup(2);
    box->setGlobalPose({Vector3f(0, 1.0f, 0), Quaternionf()});
    Step(3);
    ASSERT_EQ(recorder.contacts.size(), 3u);
    EXPECT_EQ(recorder.contacts[0].events, 10u);
    EXPECT_EQ(recorder.contacts[1].events, 8u);
    // The order of the actors in a pair is not fixed, so the test accepts both and turns the
    // expected sign to match.
    const bool boxFirst = recorder.contacts[2].actors[0] == box;
    EXPECT_TRUE(boxFirst || recorder.contacts[2].actors[0] == floor);
    // The normal points from the second actor to the first; the floor pushes the box up.
    EXPECT_NEAR(recorder.lastNormal.y, boxFirst ? 1.0f : -1.0f, 1e-3f);
    EXPECT_GT(recorder.lastForce.y * (boxFirst ? 1.0f : -1.0f), 0.0f);
}

TEST_F(PhysicsKitTest, TriggersReportEnterStayAndLeave)
{
    TriggerRecorder recorder;
    scene->setUserTriggerReport(&recorder);
    physkit::ShapeDesc zone = Box(Vector3f(1, 1, 1));
    zone.flags = physkit::kShapeTrigger;
    Actor* trigger = Make(zone, Vector3f(0, 0, 0), false);
    Actor* ball = Make(Sphere(0.25f), Vector3f(0, 0, 0), true);
    // Without gravity the ball stays in the zone for both steps, which gives one enter and one
    // stay. It also means that only a push could move the ball from y 10 later.
    scene->setGravity(Vector3f(0, 0, 0));
    Step(2);
    ball->setGlobalPose({Vector3f(0, 10, 0), Quaternionf()});
    Step(1);
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].status, physkit::kTriggerEnter);
    EXPECT_EQ(recorder.events[1].status, physkit::kTriggerStay);
    EXPECT_EQ(recorder.events[2].status, physkit::kTriggerLeave);
    EXPECT_EQ(recorder.events[0].trigger, trigger->getShapes()[0]);
    EXPECT_EQ(recorder.events[0].other, ball->getShapes()[0]);
    // A trigger does not push.
    EXPECT_NEAR(ball->getGlobalPosition().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsKitTest, ATriggerChildOfADynamicActorFollowsIt)
{
    TriggerRecorder recorder;
    scene->setUserTriggerReport(&recorder);
    scene->setGravity(Vector3f(0, 0, 0));
    physkit::ShapeDesc shapes[2] = {Sphere(0.5f), Sphere(0.5f)};
    shapes[1].flags = physkit::kShapeTrigger;
    shapes[1].localPose.position = Vector3f(3, 0, 0);
    physkit::ActorDesc desc;
    desc.dynamic = true;
    desc.shapes = shapes;
    desc.shapeCount = 2;
    Actor* body = scene->createActor(desc);
    ASSERT_NE(body, nullptr);
    Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(13, 0, 0), false);
    // The trigger child lands at 10 + 3 = 13, on the static box. The solid sphere at 10 ends at
    // 10.5, short of the box's side at 12.5, so the single event can only come from the child.
    body->setGlobalPose({Vector3f(10, 0, 0), Quaternionf()});
    Step(1);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].trigger, body->getShapes()[1]);
    EXPECT_NEAR(body->getShapes()[1]->getGlobalPose().position.x, 13.0f, 1e-4f);
}

TEST_F(PhysicsKitTest, ReleasingAShapeDropsItsPairsWithoutAReport)
{
    TriggerRecorder recorder;
    scene->setUserTriggerReport(&recorder);
    scene->setGravity(Vector3f(0, 0, 0));
    physkit::ShapeDesc zone = Box(Vector3f(1, 1, 1));
    zone.flags = physkit::kShapeTrigger;
    Actor* trigger = Make(zone, Vector3f(0, 0, 0), false);
    Make(Sphere(0.25f), Vector3f(0, 0, 0), true);
    Step(1);
    ASSERT_EQ(recorder.events.size(), 1u);
    scene->releaseActor(*trigger);
    // Neither step may report a leave for the released trigger. The recorded event still holds
    // that shape's pointer, so only the count is compared.
    Step(2);
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(PhysicsKitTest, MaterialsByIndexCombineWithTheLargerMode)
{
    ASSERT_NE(scene->getMaterialFromIndex(0), nullptr);
    physkit::MaterialDesc bouncy;
    bouncy.restitution = 1.0f;
    bouncy.restitutionCombineMode = 3; // maximum
    physkit::Material* material = scene->createMaterial(bouncy);
    // Index 0 is taken by the default material, which exists before any is created.
    EXPECT_EQ(material->getIndex(), 1);
    sdk->setParameter(4, -0.5f);

    Make(Box(Vector3f(5, 0.5f, 5)), Vector3f(0, 0, 0), false);
    physkit::ShapeDesc ballShape = Sphere(0.5f);
    ballShape.materialIndex = material->getIndex();
    Actor* ball = Make(ballShape, Vector3f(0, 3, 0), true);
    float highest = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 150; ++i)
    {
        Step(1);
        if (ball->getLinearVelocity().y > 0.5f)
            bounced = true;
        // Heights count only after the ball has been seen rising, otherwise the starting height of
        // 3 would pass as the bounce.
        if (bounced)
            highest = std::max(highest, ball->getGlobalPosition().y);
    }
    // Maximum of 1 and the default's 0: the ball comes back up most of the way.
    EXPECT_GT(highest, 2.0f);

    // Average instead: half the bounce.
    physkit::MaterialDesc average = bouncy;
    average.restitutionCombineMode = 0;
    // Changes the material in place under the same index, so the ball picks up the new mode
    // without being made again.
    material->loadFromDesc(average);
    ball->setGlobalPose({Vector3f(0, 3, 0), Quaternionf()});
    ball->setLinearVelocity(Vector3f(0, 0, 0));
    highest = 0.0f;
    bounced = false;
    for (int i = 0; i < 150; ++i)
    {
        Step(1);
        if (ball->getLinearVelocity().y > 0.5f)
            bounced = true;
        if (bounced)
            highest = std::max(highest, ball->getGlobalPosition().y);
    }
    // The average of 1 and 0 is 0.5, which halves the speed and so quarters the height: a drop of
    // 2 m returns 0.5 m above the rest height of 1, about 1.5.
    EXPECT_LT(highest, 1.6f);
}

TEST_F(PhysicsKitTest, AJointBreaksPastItsThresholdAndIsReleasedWhenTheReportSaysSo)
{
    JointRecorder recorder;
    scene->setUserNotify(&recorder);
    Actor* weight = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 5, 0), true);
    weight->updateMassFromShapes(0.0f, 100.0f);
    // With no second actor the joint holds the box to a fixed point in the world, here the middle
    // of its top face.
    physkit::Joint* weak = scene->createJoint(weight, nullptr, Vector3f(0, 5.5f, 0), 1.0f);
    ASSERT_NE(weak, nullptr);
    int marker = 0;
    weak->userData = &marker;
    EXPECT_EQ(scene->getNbJoints(), 1);
    Step(3);
    // Three steps give one report, since the joint is gone after the first break.
    ASSERT_EQ(recorder.breaks.size(), 1u);
    EXPECT_GE(recorder.breaks[0], 1.0f);
    EXPECT_EQ(recorder.userData, &marker);
    EXPECT_EQ(scene->getNbJoints(), 0);

    Actor* held = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(10, 5, 0), true);
    scene->createJoint(held, nullptr, Vector3f(10, 5.5f, 0), 1e9f);
    Step(10);
    EXPECT_EQ(recorder.breaks.size(), 1u);
    // In these 0.2 s a free box would fall about 0.2 m, twice the tolerance, so this shows that
    // the joint really holds.
    EXPECT_NEAR(held->getGlobalPosition().y, 5.0f, 0.1f);
}

TEST_F(PhysicsKitTest, InvalidDescriptorsMakeNoShape)
{
    const float nan = std::nanf("");
    // NaN needs its own cases because every ordered comparison with it is false, so a plain test
    // for negative sizes lets it through. Group 32 is one past the last bit of a 32-bit mask.
    physkit::ShapeDesc bad[] = {Box(Vector3f(nan, 1, 1)), Box(Vector3f(-1, 1, 1)), Sphere(0.0f), Sphere(nan),
                                Box(Vector3f(1, 1, 1), 32)};
    for (const physkit::ShapeDesc& desc : bad)
        EXPECT_EQ(Make(desc, Vector3f(0, 0, 0), false), nullptr);
    // A flat box is fine.
    EXPECT_NE(Make(Box(Vector3f(0, 1, 1)), Vector3f(0, 0, 0), false), nullptr);
    // Only the flat box counts: the five refused descriptors must leave no actor behind. A zero
    // half extent is accepted, while a zero radius is not.
    EXPECT_EQ(scene->getNbActors(), 1);
}

TEST_F(PhysicsKitTest, CCDSkeletonsKeepTheirListsAndRefuseBadIndices)
{
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const uint32_t good[3] = {0, 1, 2};
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    const uint32_t bad[3] = {0, 1, 3};
    physkit::CCDSkeleton* skeleton = sdk->createCCDSkeleton(vertices, 3, good, 1);
    ASSERT_NE(skeleton, nullptr);
    // The list holds indices, three for each triangle, not triangles.
    EXPECT_EQ(skeleton->triangles.size(), 3u);
    EXPECT_EQ(sdk->createCCDSkeleton(vertices, 3, bad, 1), nullptr);
    // The refused skeleton must not be counted.
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 1);
    sdk->releaseCCDSkeleton(*skeleton);
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 0);
}
} // namespace
