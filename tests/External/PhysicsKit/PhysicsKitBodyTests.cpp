// The kit's dynamic actors on their own: body descriptions, mass frames, flags, kinematic moves, sleep
// and the saved state.

#include <cmath>

#include "tests/External/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
using physkit::Actor;
using physkit::BodyDesc;

// Adds helpers for bodies without shapes, so that mass, forces and flags can be tested without
// contacts.
class PhysicsKitBodyTest : public PhysicsKitFixture
{
protected:
    // Uses the fixture's scene unless another is given. The description only points at body, often
    // a temporary, so createActor must take what it needs before it returns.
    Actor* MakeBody(const BodyDesc& body, const Vector3f& position, physkit::Scene* in = nullptr)
    {
        physkit::ActorDesc desc;
        desc.body = &body;
        desc.globalPose.position = position;
        return (in != nullptr ? in : scene)->createActor(desc);
    }
    // Easy numbers for the tests: an impulse p changes the speed by p / 2, and with unit inertia a
    // turning impulse equals the change in angular velocity. The default flags stay set.
    static BodyDesc Weightless()
    {
        BodyDesc body;
        body.mass = 2.0f;
        body.massSpaceInertia = Vector3f(1, 1, 1);
        body.flags |= physkit::kBodyDisableGravity;
        return body;
    }
};

TEST_F(PhysicsKitBodyTest, ABodyDescriptionGivesMassInertiaFlagsAndVelocities)
{
    BodyDesc body = Weightless();
    body.linearVelocity = Vector3f(1, 0, 0);
    // Cleared so that the distance below is exact.
    body.linearDamping = 0.0f;
    Actor* actor = MakeBody(body, Vector3f(0, 5, 0));
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->isDynamic());
    EXPECT_FLOAT_EQ(actor->getMass(), 2.0f);
    EXPECT_EQ(actor->getMassSpaceInertiaTensor(), Vector3f(1, 1, 1));
    EXPECT_EQ(actor->getBodyFlags(), static_cast<uint32_t>(physkit::kBodyDefaultFlags | physkit::kBodyDisableGravity));
    // 50 steps of 0.02 s are one second, so a speed of 1 covers a distance of 1.
    Step(50);
    // No gravity, no damping: a point mass keeps its velocity.
    EXPECT_NEAR(actor->getGlobalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(actor->getGlobalPosition().y, 5.0f, 1e-5f);
}

TEST_F(PhysicsKitBodyTest, ForceModesAndPlacesOfApplication)
{
    // Mass 2, one step of 0.02 s: force 10 gives 0.1, an impulse 5, a velocity change 10, an
    // acceleration 0.2; anything else is a force.
    struct
    {
        // Passed as plain numbers so that the list can include -4, which names no mode and has to
        // act as a force.
        int mode;
        float expected;
    } cases[] = {{0, 0.1f}, {1, 5.0f}, {2, 10.0f}, {3, 0.2f}, {-4, 0.1f}};
    for (const auto& c : cases)
    {
        Actor* actor = MakeBody(Weightless(), Vector3f(0, 0, 0));
        // A force gives 10 × 0.02 / 2 = 0.1 and an acceleration 10 × 0.02 = 0.2; an impulse is
        // divided by the mass alone, and a velocity change by nothing.
        actor->addForce(Vector3f(10, 0, 0), c.mode);
        Step(1);
        EXPECT_NEAR(actor->getLinearVelocity().x, c.expected, 1e-4f) << "mode " << c.mode;
        scene->releaseActor(*actor);
    }
    // Local forces turn with the body; a force off the centre turns it.
    Actor* turned = MakeBody(Weightless(), Vector3f(0, 0, 0));
    // This turn takes the local z axis to the world's x axis, where the velocity is expected.
    turned->setGlobalOrientation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f))); // +90 degrees about y
    turned->addLocalForce(Vector3f(0, 0, 1), physkit::kVelocityChange);
    // No step is needed: a velocity change shows at once, as does the impulse below.
    EXPECT_NEAR(turned->getLinearVelocity().x, 1.0f, 1e-5f);
    Actor* spun = MakeBody(Weightless(), Vector3f(10, 0, 0));
    // The point lies 1 to the right of the centre, so the impulse gives a speed of 1 / 2 and also
    // a turn about +z.
    spun->addForceAtPos(Vector3f(0, 1, 0), Vector3f(11, 0, 0), physkit::kImpulse);
    EXPECT_NEAR(spun->getLinearVelocity().y, 0.5f, 1e-5f);
    EXPECT_GT(spun->getAngularVelocity().z, 0.1f);
}

TEST_F(PhysicsKitBodyTest, FrozenAxesAndKinematicBodiesTakeNoMotion)
{
    BodyDesc falling;
    falling.mass = 1.0f;
    // Gravity stays on here, so the frozen y axis has to hold against it as well as against the
    // push.
    falling.flags |= physkit::kBodyFrozenPosY | physkit::kBodyFrozenRotZ;
    Actor* actor = MakeBody(falling, Vector3f(0, 5, 0));
    // Would move the body along x and y and turn it about z; only the motion along x is left free.
    actor->addForceAtPos(Vector3f(1, 1, 0), Vector3f(1, 5, 0), physkit::kImpulse);
    Step(10);
    EXPECT_FLOAT_EQ(actor->getGlobalPosition().y, 5.0f);
    EXPECT_GT(actor->getGlobalPosition().x, 0.1f);
    EXPECT_NEAR(actor->getAngularVelocity().z, 0.0f, 1e-6f);

    actor->raiseBodyFlag(physkit::kBodyKinematic);
    const Vector3f held = actor->getGlobalPosition();
    // A kinematic body ignores impulses, so the position has to stay exactly equal.
    actor->addForce(Vector3f(100, 0, 0), physkit::kImpulse);
    Step(5);
    EXPECT_EQ(actor->getGlobalPosition(), held);
    // A kinematic move lands exactly on its target in the next step, with the velocity of the move.
    actor->moveGlobalPosition(held + Vector3f(0.2f, 0, 0));
    EXPECT_EQ(actor->getGlobalPosition(), held) << "until the step";
    Step(1);
    EXPECT_NEAR(actor->getGlobalPosition().x, held.x + 0.2f, 1e-5f);
    // 0.2 in one step of 0.02 s is a speed of 10.
    EXPECT_NEAR(actor->getLinearVelocity().x, 10.0f, 1e-3f);
    EXPECT_FALSE(actor->isSleeping());
    actor->clearBodyFlag(physkit::kBodyKinematic);
    EXPECT_FALSE(actor->readBodyFlag(physkit::kBodyKinematic));
    // The body has its own mass back once it is no longer kinematic.
    EXPECT_FLOAT_EQ(actor->getMass(), 1.0f);
}

TEST_F(PhysicsKitBodyTest, AKinematicMovePushesWhatItMeets)
{
    BodyDesc pusher;
    pusher.mass = 1.0f;
    pusher.flags |= physkit::kBodyKinematic | physkit::kBodyDisableGravity;
    physkit::ShapeDesc box = Box(Vector3f(0.5f, 0.5f, 0.5f));
    physkit::ActorDesc desc;
    desc.body = &pusher;
    desc.shapes = &box;
    desc.shapeCount = 1;
    Actor* wall = scene->createActor(desc);
    Actor* ball = Make(Sphere(0.5f), Vector3f(1.2f, 0, 0), true);
    ball->raiseBodyFlag(physkit::kBodyDisableGravity);
    // The faces start 0.2 apart, so contact comes at the fourth move. At the end the box is at x =
    // 1 and its face at 1.5; the ball's centre must be past that.
    for (int i = 1; i <= 20; ++i)
    {
        wall->moveGlobalPosition(Vector3f(0.05f * i, 0, 0));
        Step(1);
    }
    EXPECT_GT(ball->getGlobalPosition().x, 1.5f);
}

TEST_F(PhysicsKitBodyTest, ABodyBornKinematicActsAsOneSwitchedAfterwards)
{
    // The same world twice: a pusher born kinematic in one, made kinematic after creation in the other.
    physkit::Scene* other = sdk->createScene(1.0f / 60.0f, 8);
    ASSERT_NE(other, nullptr);
    physkit::ShapeDesc box = Box(Vector3f(0.5f, 0.5f, 0.5f));
    physkit::ShapeDesc ball = Sphere(0.5f);
    physkit::ShapeDesc floor = Box(Vector3f(10, 0.5f, 10));
    // Index 0 is the body born kinematic, index 1 the one switched after creation.
    Actor* pushers[2];
    Actor* balls[2];
    physkit::Scene* scenes[2] = {scene, other};
    for (int i = 0; i < 2; ++i)
    {
        BodyDesc body;
        body.mass = 1.0f;
        // Only the first description carries the flag; everything else is the same in both scenes.
        if (i == 0)
            body.flags |= physkit::kBodyKinematic;
        physkit::ActorDesc desc;
        desc.body = &body;
        desc.shapes = &box;
        desc.shapeCount = 1;
        desc.globalPose.position = Vector3f(0, 0.5f, 0);
        pushers[i] = scenes[i]->createActor(desc);
        ASSERT_NE(pushers[i], nullptr);
        if (i == 1)
            pushers[i]->raiseBodyFlag(physkit::kBodyKinematic);
        // No body, so it is static. Its top is at y = 0, and the box and the ball rest on it with
        // their centres at 0.5.
        physkit::ActorDesc ground;
        ground.shapes = &floor;
        ground.shapeCount = 1;
        ground.globalPose.position = Vector3f(0, -0.5f, 0);
        ASSERT_NE(scenes[i]->createActor(ground), nullptr);
        physkit::ActorDesc rolling;
        rolling.dynamic = true;
        rolling.shapes = &ball;
        rolling.shapeCount = 1;
        rolling.globalPose.position = Vector3f(1.2f, 0.5f, 0);
        balls[i] = scenes[i]->createActor(rolling);
        ASSERT_NE(balls[i], nullptr);
    }
    // Steps both scenes in lockstep. Results are fetched before the next step begins, so positions
    // can be read between calls.
    auto stepBoth = [&](int steps) {
        for (int s = 0; s < steps; ++s)
            for (physkit::Scene* each : scenes)
            {
                each->simulate(0.02f);
                each->flushStream();
                each->fetchResults();
            }
    };
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(pushers[i]->readBodyFlag(physkit::kBodyKinematic));
        EXPECT_FALSE(pushers[i]->isSleeping());
        // Must have no effect on either body, which the exact comparison after five steps
        // confirms.
        pushers[i]->addForce(Vector3f(100, 0, 0), physkit::kImpulse);
    }
    stepBoth(5);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pushers[i]->getGlobalPosition(), Vector3f(0, 0.5f, 0)) << "scene " << i;
    for (int step = 1; step <= 20; ++step)
    {
        // The target is set anew before each step, as a kinematic move covers one step only.
        for (Actor* pusher : pushers)
            pusher->moveGlobalPosition(Vector3f(0.05f * step, 0.5f, 0));
        stepBoth(1);
    }
    EXPECT_GT(balls[0]->getGlobalPosition().x, 1.5f);
    // Compared exactly, not within a tolerance: both scenes go through the same steps, so any
    // difference means the two bodies are set up differently.
    EXPECT_EQ(balls[0]->getGlobalPosition(), balls[1]->getGlobalPosition());
    EXPECT_EQ(balls[0]->getLinearVelocity(), balls[1]->getLinearVelocity());
    // Let go, both fall back under gravity with their own mass, onto the floor.
    for (Actor* pusher : pushers)
    {
        // Lifted clear of the ball and the floor so that the fall is free.
        pusher->setGlobalPosition(Vector3f(-3, 3, 0));
        pusher->clearBodyFlag(physkit::kBodyKinematic);
        EXPECT_FLOAT_EQ(pusher->getMass(), 1.0f);
    }
    // 0.4 s of fall at ordinary gravity is roughly 0.8, enough to pass below 2.5 from a height of
    // 3.
    stepBoth(20);
    EXPECT_LT(pushers[0]->getGlobalPosition().y, 2.5f);
    EXPECT_EQ(pushers[0]->getGlobalPosition(), pushers[1]->getGlobalPosition());
    EXPECT_EQ(balls[0]->getGlobalPosition(), balls[1]->getGlobalPosition());
}

TEST_F(PhysicsKitBodyTest, MassFollowsTheSolidShapesByVolume)
{
    BodyDesc body;
    body.flags |= physkit::kBodyDisableGravity;
    Actor* actor = MakeBody(body, Vector3f(3, 0, 0));
    // A unit cube at x = -1 and a 2 x 1 x 1 box at x = 2: two thirds of the mass on the right.
    physkit::ShapeDesc left = Box(Vector3f(0.5f, 0.5f, 0.5f));
    left.localPose.position = Vector3f(-1, 0, 0);
    physkit::ShapeDesc right = Box(Vector3f(1.0f, 0.5f, 0.5f));
    right.localPose.position = Vector3f(2, 0, 0);
    // Far larger than the two boxes, so counting its volume would change the mass and the centre
    // noticeably.
    physkit::ShapeDesc trigger = Sphere(5.0f);
    trigger.flags = physkit::kShapeTrigger;
    actor->createShape(left);
    actor->createShape(right);
    actor->createShape(trigger);
    // The first argument is a density, the second a total mass; the one that is 0 is not used. The
    // volumes 1 and 2 share the mass of 3 as 1 and 2.
    actor->updateMassFromShapes(0.0f, 3.0f);
    EXPECT_FLOAT_EQ(actor->getMass(), 3.0f);
    // (1 × -1 + 2 × 2) / 3 = 1 in the actor's frame, and 3 + 1 = 4 in the world.
    EXPECT_NEAR(actor->getCMassLocalPose().position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 4.0f, 1e-5f);
    // The actor's own frame and its shapes stay where they were.
    EXPECT_NEAR(actor->getGlobalPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPose().position.x, 5.0f, 1e-5f);
    // Principal inertia: the long axis (x) turns most easily.
    const Vector3f inertia = actor->getMassSpaceInertiaTensor();
    // The order of the principal axes is left open, so the test looks for the smallest. About x
    // the boxes give 1/6 + 1/3 = 0.5.
    const float smallest = std::min(inertia.x, std::min(inertia.y, inertia.z));
    EXPECT_GT(smallest, 0.0f);
    EXPECT_LT(smallest, 0.6f);
    // Density: mass = density x volume.
    actor->updateMassFromShapes(2.0f, 0.0f);
    // Density 2 times volume 3; the trigger again adds nothing.
    EXPECT_NEAR(actor->getMass(), 6.0f, 1e-4f);
    // A push through the centre of mass does not turn the body.
    actor->addForceAtPos(Vector3f(0, 1, 0), actor->getCMassGlobalPosition(), physkit::kImpulse);
    EXPECT_NEAR(actor->getAngularVelocity().z, 0.0f, 1e-5f);
}

TEST_F(PhysicsKitBodyTest, BodiesSleepAfterTheWakeCounterAndWakeUp)
{
    BodyDesc body;
    body.mass = 1.0f;
    body.flags |= physkit::kBodyDisableGravity;
    Actor* actor = MakeBody(body, Vector3f(0, 0, 0));
    Step(19); // 0.38 s
    EXPECT_FALSE(actor->isSleeping());
    // 22 steps make 0.44 s, just past the counter of 0.4 s.
    Step(3);
    EXPECT_TRUE(actor->isSleeping());
    actor->wakeUp(physkit::kDefaultWakeCounter);
    EXPECT_FALSE(actor->isSleeping());
    // A body moving faster than its sleep speeds stays awake.
    actor->setLinearVelocity(Vector3f(1, 0, 0));
    // 0.8 s, twice the counter, so only the speed can be keeping the body awake.
    Step(40);
    EXPECT_FALSE(actor->isSleeping());
}

TEST_F(PhysicsKitBodyTest, AForceWakesTheBodyWithAFullWakeCounter)
{
    // After `rest` steps of 0.02 s at rest the body is asleep (22) or 0.1 s short of it (15). A force that
    // wakes restarts the 0.4 s counter, whether the body slept or not; one that does not wake leaves both.
    struct
    {
        // what names the case in failures, rest is the number of steps before the push, and wakes
        // tells whether the push should restart the counter.
        const char* what;
        int rest;
        void (*push)(Actor&);
        bool wakes;
    } cases[] = {
        {"asleep, central force", 22, [](Actor& a) { a.addForce(Vector3f(0, 0, 0)); }, true},
        {"asleep, force at a point", 22, [](Actor& a) { a.addForceAtPos(Vector3f(0, 0, 0), Vector3f(1, 0, 0)); }, true},
        {"asleep, no wake-up", 22, [](Actor& a) { a.addForce(Vector3f(0, 0, 0), physkit::kForce, false); }, false},
        {"nearly asleep, central force", 15, [](Actor& a) { a.addForce(Vector3f(0, 0, 0)); }, true},
        {"nearly asleep, impulse", 15, [](Actor& a) { a.addForce(Vector3f(0, 0, 0), physkit::kImpulse); }, true},
        {"nearly asleep, force at a point", 15,
         [](Actor& a) { a.addForceAtPos(Vector3f(0, 0, 0), Vector3f(1, 0, 0), physkit::kAcceleration); }, true},
        {"nearly asleep, no wake-up", 15, [](Actor& a) { a.addForce(Vector3f(0, 0, 0), physkit::kForce, false); },
         false},
    };
    for (const auto& c : cases)
    {
        // A new body for each case, so the counter starts full and nothing carries over.
        Actor* actor = MakeBody(Weightless(), Vector3f(0, 0, 0));
        Step(c.rest);
        const bool wasAsleep = actor->isSleeping();
        EXPECT_EQ(wasAsleep, c.rest >= 22) << c.what;
        c.push(*actor);
        // The forces are zero, so it is the call that wakes the body, not any motion. Without the
        // wake-up a sleeping body stays asleep.
        EXPECT_EQ(actor->isSleeping(), wasAsleep && !c.wakes) << c.what;
        Step(19);
        // 19 steps fall just short of a full counter. A body at 15 steps that was not woken has 34
        // behind it by now and must be asleep.
        EXPECT_EQ(actor->isSleeping(), !c.wakes) << c.what << ": 0.38 s after the push";
        Step(3);
        // Three more steps pass the 0.4 s, so a woken body does not stay awake for longer than one
        // counter.
        EXPECT_TRUE(actor->isSleeping()) << c.what << ": 0.44 s after the push";
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitBodyTest, ASavedBodyCarriesOnInAnotherScene)
{
    physkit::Scene* parked = sdk->createScene(1.0f / 60.0f, 8);
    BodyDesc body = Weightless();
    // Born kinematic and then released, so the saved flags must come from the body's present state
    // and not from its first description.
    body.flags |= physkit::kBodyFrozenRotX | physkit::kBodyKinematic;
    body.angularDamping = 0.3f;
    body.solverIterationCount = 9;
    Actor* actor = MakeBody(body, Vector3f(1, 2, 3));
    actor->clearBodyFlag(physkit::kBodyKinematic);
    actor->setLinearVelocity(Vector3f(0, 0, 4));
    // Moves the centre of mass away from the actor's origin, so a mix-up of the two frames would
    // shift the restored body.
    actor->setCMassOffsetLocalPosition(Vector3f(0, 0.5f, 0));
    BodyDesc saved;
    actor->saveBodyToDesc(saved);
    // The description holds no pose, so it is read separately, before the actor is released.
    const physkit::Pose pose = actor->getGlobalPose();
    scene->releaseActor(*actor);
    physkit::ActorDesc desc;
    desc.body = &saved;
    desc.globalPose = pose;
    Actor* moved = parked->createActor(desc);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getLinearVelocity(), Vector3f(0, 0, 4));
    // Compared with the saved flags as a whole, so a flag lost or added on the way shows up.
    EXPECT_EQ(moved->getBodyFlags(), saved.flags);
    EXPECT_TRUE(moved->readBodyFlag(physkit::kBodyFrozenRotX));
    EXPECT_FALSE(moved->readBodyFlag(physkit::kBodyKinematic));
    EXPECT_FLOAT_EQ(moved->getMass(), 2.0f);
    EXPECT_NEAR(moved->getAngularDamping(), 0.3f, 1e-6f);
    EXPECT_EQ(moved->getSolverIterationCount(), 9);
    EXPECT_NEAR(moved->getCMassLocalPose().position.y, 0.5f, 1e-6f);
    // The actor's origin is back at 2, not at 2.5 where the centre of mass lies.
    EXPECT_NEAR(moved->getGlobalPosition().y, 2.0f, 1e-5f);
}

TEST_F(PhysicsKitBodyTest, AddForceAnswersWhetherTheForceWasFinite)
{
    // The component reports a refused force from the answer; a kinematic body takes a finite one as
    // accepted and stays where it is.
    const float nan = std::nanf("");
    // accepted depends only on whether the force is finite; moves also needs a body that is not
    // kinematic.
    struct
    {
        bool kinematic;
        Vector3f force;
        bool accepted;
        bool moves;
    } cases[] = {
        {false, Vector3f(100, 0, 0), true, true},  {true, Vector3f(100, 0, 0), true, false},
        {false, Vector3f(0, nan, 0), false, false}, {true, Vector3f(0, 0, -INFINITY), false, false},
        {false, Vector3f(INFINITY, 0, 0), false, false},
    };
    for (const auto& c : cases)
    {
        Actor* actor = MakeBody(Weightless(), Vector3f(0, 0, 0));
        ASSERT_NE(actor, nullptr);
        if (c.kinematic)
            actor->raiseBodyFlag(physkit::kBodyKinematic);
        EXPECT_EQ(actor->addForce(c.force), c.accepted) << c.kinematic << " " << c.force.x;
        Step(1);
        // In the moving case the speed after one step is 100 × 0.02 / 2 = 1. A NaN position would
        // compare as false here, so finiteness has its own check below.
        EXPECT_EQ(actor->getGlobalPosition().x > 0.0f, c.moves) << c.kinematic << " " << c.force.x;
        EXPECT_TRUE(IsFinite(actor->getGlobalPosition()));
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitBodyTest, ANonFiniteValueNeverReachesBullet)
{
    Actor* actor = MakeBody(Weightless(), Vector3f(0, 0, 0));
    const float nan = std::nanf("");
    actor->addForce(Vector3f(nan, 0, 0));
    // The force is finite but its point is not; the whole call has to be dropped, or the body
    // would move along x.
    actor->addForceAtPos(Vector3f(1, 0, 0), Vector3f(0, INFINITY, 0));
    actor->setMass(nan);
    // Zero is finite but refused as well; Bullet treats a body of mass 0 as static.
    actor->setMass(0.0f);
    actor->setCMassOffsetLocalPosition(Vector3f(nan, 0, 0));
    actor->moveGlobalPosition(Vector3f(nan, 0, 0));
    Step(1);
    // Exactly the origin: none of the calls above left a force, an offset or a target behind for
    // the step.
    EXPECT_EQ(actor->getGlobalPosition(), Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(actor->getMass(), 2.0f);
}
} // namespace
