// The kit's capsule controllers: sliding, steps, slopes, skin, minimum distance, flags, hits, position.

#include <cmath>
#include <vector>

#include "tests/External/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
struct CountingAllocator : public physkit::ControllerAllocator
{
    void* malloc(size_t size) override
    {
        ++live;
        return std::malloc(size);
    }
    void* realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void free(void* block) override
    {
        --live;
        std::free(block);
    }
    int live = 0;
};

struct RecordingReport : public physkit::ControllerHitReport
{
    int onShapeHit(const physkit::ControllerShapeHit& hit) override
    {
        shapes.push_back(hit);
        return physkit::kControllerActionNone;
    }
    int onControllerHit(const physkit::ControllersHit& hit) override
    {
        controllers.push_back(hit);
        return physkit::kControllerActionNone;
    }
    std::vector<physkit::ControllerShapeHit> shapes;
    std::vector<physkit::ControllersHit> controllers;
};

// A capsule of radius 0.3 and full height 2 with the engine's default skin, step and 45 degree limit.
class PhysicsKitControllerTest : public PhysicsKitFixture
{
protected:
    void SetUp() override
    {
        PhysicsKitFixture::SetUp();
        manager = physkit::CreateControllerManager(allocator);
        // The floor's top at y = 0.
        floor = Make(Box(Vector3f(20, 0.5f, 20)), Vector3f(0, -0.5f, 0), false);
    }
    void TearDown() override
    {
        physkit::ReleaseControllerManager(manager);
        EXPECT_EQ(allocator.live, 0);
        PhysicsKitFixture::TearDown();
    }

    physkit::Controller* MakeController(const Vector3f& position, float slopeLimit = 0.70710677f)
    {
        physkit::CapsuleControllerDesc desc;
        desc.position = physkit::ExtendedVec3(position.x, position.y, position.z);
        desc.radius = 0.3f;
        desc.height = 1.4f;
        desc.skinWidth = 0.08f;
        desc.stepOffset = 0.3f;
        desc.slopeLimit = slopeLimit;
        desc.callback = &report;
        physkit::Controller* controller = manager->createController(*scene, desc);
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    // The capsule's centre standing on a surface at height y.
    static double Standing(double y) { return y + 0.08 + 0.3 + 0.7; }
    // Grounds the controller with one fall.
    static void Land(physkit::Controller& c) { c.move(Vector3f(0, -3, 0), 0xFFFFFFFFu, 0.0f); }

    CountingAllocator allocator;
    RecordingReport report;
    physkit::ControllerManager* manager = nullptr;
    physkit::Actor* floor = nullptr;
};

TEST_F(PhysicsKitControllerTest, FallingLandsOnTheSkinAboveTheFloorWithFlagBelow)
{
    physkit::Controller* c = MakeController(Vector3f(0, 3, 0));
    EXPECT_EQ(c->move(Vector3f(0, -5, 0), 0xFFFFFFFFu, 0.0f), physkit::kControllerCollisionDown);
    EXPECT_NEAR(c->getPosition().y, Standing(0), 0.005);
    ASSERT_EQ(report.shapes.size(), 1u);
    EXPECT_EQ(report.shapes[0].shape, floor->getShapes()[0]);
    EXPECT_NEAR(report.shapes[0].worldNormal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(report.shapes[0].worldPos.y, 0.0, 0.01);
    EXPECT_NEAR(report.shapes[0].dir.y, -1.0f, 1e-5f);
    EXPECT_NEAR(report.shapes[0].length, 3 - Standing(0), 0.005);
    // The actor's shape follows: a ray from above meets its top cap, the skin above the floor.
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, c->getActor()->getShapes()[0]);
    EXPECT_NEAR(hit.point.y, 2.08f, 0.01f);
    // Walking on: the step goes up and comes down again onto the floor, which is touched only when the
    // move goes down.
    EXPECT_EQ(c->move(Vector3f(1, 0, 0), 0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_EQ(c->move(Vector3f(1, -0.01f, 0), 0xFFFFFFFFu, 0.0f), physkit::kControllerCollisionDown);
    EXPECT_NEAR(c->getPosition().x, 2.0, 1e-4);
    EXPECT_NEAR(c->getPosition().y, Standing(0), 0.005);
}

TEST_F(PhysicsKitControllerTest, AWallStopsAndSlidesWithFlagSides)
{
    physkit::Actor* wall = Make(Box(Vector3f(0.5f, 2, 5)), Vector3f(2.5f, 2, 0), false);
    physkit::Controller* c = MakeController(Vector3f(0, 1.2f, 0));
    Land(*c);
    report.shapes.clear();
    // Into the wall and along it: x stops at the skin, z goes on.
    const uint32_t flags = c->move(Vector3f(4, -0.1f, 1), 0xFFFFFFFFu, 0.0f);
    EXPECT_EQ(flags, uint32_t(physkit::kControllerCollisionSides | physkit::kControllerCollisionDown));
    EXPECT_NEAR(c->getPosition().x, 2.0 - 0.38, 0.005);
    EXPECT_NEAR(c->getPosition().z, 1.0, 0.01);
    EXPECT_NEAR(c->getPosition().y, Standing(0), 0.005);
    // Each touched shape once: the wall, then the floor.
    ASSERT_EQ(report.shapes.size(), 2u);
    EXPECT_EQ(report.shapes[0].shape, wall->getShapes()[0]);
    EXPECT_NEAR(report.shapes[0].worldNormal.x, -1.0f, 1e-3f);
    EXPECT_EQ(report.shapes[1].shape, floor->getShapes()[0]);
    // Straight into it again: nothing moves that way.
    report.shapes.clear();
    EXPECT_EQ(c->move(Vector3f(1, 0, 0), 0xFFFFFFFFu, 0.0f) & physkit::kControllerCollisionSides,
              uint32_t(physkit::kControllerCollisionSides));
    EXPECT_NEAR(c->getPosition().x, 2.0 - 0.38, 0.005);
    // Up and down along it: the wall beside does not count above or below.
    EXPECT_EQ(c->move(Vector3f(0, 1, 0), 0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_NEAR(c->getPosition().y, Standing(0) + 1, 0.005);
    EXPECT_EQ(c->move(Vector3f(0, -2, 0), 0xFFFFFFFFu, 0.0f), uint32_t(physkit::kControllerCollisionDown));
}

TEST_F(PhysicsKitControllerTest, ALedgeOverheadStopsARiseWhenItReachesOverTheCapsule)
{
    // A ledge 0.5 above the capsule's top (its skin included), its edge at `edge` from the capsule's axis:
    // within the radius of 0.38 the rounded top meets the edge, past it the rise goes by.
    struct
    {
        float edge;
        bool met;
    } cases[] = {{0.2f, true}, {0.37f, true}, {0.39f, false}, {0.6f, false}};
    for (const auto& c : cases)
    {
        physkit::Controller* controller = MakeController(Vector3f(0, 1.2f, 0));
        Land(*controller);
        const double start = controller->getPosition().y;
        const float top = static_cast<float>(start) + 0.7f + 0.38f;
        physkit::Actor* ledge = Make(Box(Vector3f(1.5f, 0.25f, 2)), Vector3f(c.edge + 1.5f, top + 0.75f, 0), false);
        const uint32_t flags = controller->move(Vector3f(0, 1, 0), 0xFFFFFFFFu, 0.0f);
        const double rise = controller->getPosition().y - start;
        if (c.met)
        {
            // The cap meets the edge, which Bullet rounds by the box's margin of 0.04, and backs off 1 mm.
            const double inner = c.edge + 0.04;
            const double want = 0.5 + 0.38 + 0.04 - std::sqrt(0.42 * 0.42 - inner * inner) - 0.001;
            EXPECT_EQ(flags, uint32_t(physkit::kControllerCollisionUp)) << "edge " << c.edge;
            EXPECT_NEAR(rise, want, 0.005) << "edge " << c.edge;
        }
        else
        {
            EXPECT_EQ(flags, 0u) << "edge " << c.edge;
            EXPECT_NEAR(rise, 1.0, 1e-4) << "edge " << c.edge;
        }
        scene->releaseActor(*ledge);
        manager->releaseController(*controller);
    }
}

TEST_F(PhysicsKitControllerTest, StepsUpToTheOffsetAreClimbed)
{
    struct Row
    {
        float stepHeight;
        bool climbed;
    };
    const Row rows[] = {{0.2f, true}, {0.28f, true}, {0.45f, false}, {1.0f, false}};
    for (const Row& row : rows)
    {
        physkit::Actor* step = Make(Box(Vector3f(1, row.stepHeight * 0.5f, 2)), Vector3f(2, row.stepHeight * 0.5f, 0), false);
        physkit::Controller* c = MakeController(Vector3f(0, 1.2f, 0));
        Land(*c);
        const uint32_t flags = c->move(Vector3f(1.5f, -0.1f, 0), 0xFFFFFFFFu, 0.0f);
        if (row.climbed)
        {
            EXPECT_NEAR(c->getPosition().x, 1.5, 0.01) << row.stepHeight;
            EXPECT_NEAR(c->getPosition().y, Standing(row.stepHeight), 0.01) << row.stepHeight;
        }
        else
        {
            EXPECT_NEAR(c->getPosition().x, 1.0 - 0.38, 0.01) << row.stepHeight;
            EXPECT_NEAR(c->getPosition().y, Standing(0), 0.01) << row.stepHeight;
            EXPECT_NE(flags & physkit::kControllerCollisionSides, 0u) << row.stepHeight;
        }
        manager->releaseController(*c);
        scene->releaseActor(*step);
    }
}

// Frame-sized moves reach a step's edge with the capsule's round bottom: the edge of a step no higher than
// the offset is stood on and walked over, a higher one still stops the capsule, and walking off the far
// side comes down again.
TEST_F(PhysicsKitControllerTest, StepsAreClimbedInSmallMovesToo)
{
    struct Row
    {
        float stepHeight;
        bool climbed;
    };
    const Row rows[] = {{0.1f, true}, {0.2f, true}, {0.28f, true}, {0.45f, false}};
    for (const Row& row : rows)
    {
        physkit::Actor* step = Make(Box(Vector3f(1, row.stepHeight * 0.5f, 2)), Vector3f(2, row.stepHeight * 0.5f, 0), false);
        physkit::Controller* c = MakeController(Vector3f(0, 1.2f, 0));
        Land(*c);
        for (int i = 0; i < 30; ++i)
            c->move(Vector3f(0.05f, -0.05f, 0), 0xFFFFFFFFu, 0.0f);
        if (row.climbed)
        {
            EXPECT_NEAR(c->getPosition().x, 1.5, 0.01) << row.stepHeight;
            EXPECT_NEAR(c->getPosition().y, Standing(row.stepHeight), 0.01) << row.stepHeight;
            for (int i = 0; i < 40; ++i)
                c->move(Vector3f(0.05f, -0.05f, 0), 0xFFFFFFFFu, 0.0f);
            EXPECT_NEAR(c->getPosition().x, 3.5, 0.01) << row.stepHeight;
            EXPECT_NEAR(c->getPosition().y, Standing(0), 0.01) << row.stepHeight;
        }
        else
        {
            EXPECT_NEAR(c->getPosition().x, 1.0 - 0.38, 0.01) << row.stepHeight;
            EXPECT_NEAR(c->getPosition().y, Standing(0), 0.01) << row.stepHeight;
        }
        manager->releaseController(*c);
        scene->releaseActor(*step);
    }
}

TEST_F(PhysicsKitControllerTest, SlopesPastTheLimitAreNotWalkedUp)
{
    struct Row
    {
        float degrees;
        float slopeLimit;
        bool climbs;
    };
    // A ramp rising along +x from x = 1; the limit is a cosine (0: none).
    const Row rows[] = {{30, 0.70710677f, true}, {60, 0.70710677f, false}, {60, 0.0f, true}, {60, 0.3f, true}};
    for (const Row& row : rows)
    {
        const float a = row.degrees * 3.14159265f / 180.0f;
        physkit::ShapeDesc ramp = Box(Vector3f(4, 0.5f, 4));
        ramp.localPose.rotation = Quaternionf(0, 0, std::sin(a * 0.5f), std::cos(a * 0.5f));
        // The ramp's top face passes through (1, 0, z).
        const Vector3f up(-std::sin(a), std::cos(a), 0);
        physkit::Actor* actor = Make(ramp, Vector3f(1, 0, 0) - up * 0.5f + Vector3f(std::cos(a), std::sin(a), 0) * 4.0f, false);
        physkit::Controller* c = MakeController(Vector3f(0, 1.2f, 0), row.slopeLimit);
        Land(*c);
        const double startY = c->getPosition().y;
        for (int i = 0; i < 20; ++i)
            c->move(Vector3f(0.1f, -0.05f, 0), 0xFFFFFFFFu, 0.0f);
        const double rise = c->getPosition().y - startY;
        if (row.climbs)
            EXPECT_GT(rise, 0.5) << row.degrees << " " << row.slopeLimit;
        else
            EXPECT_LT(rise, 0.35) << row.degrees << " " << row.slopeLimit;
        manager->releaseController(*c);
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitControllerTest, MovesShorterThanTheMinimumDistanceAreNotCarriedOut)
{
    physkit::Controller* c = MakeController(Vector3f(0, 3, 0));
    EXPECT_EQ(c->move(Vector3f(0.01f, 0, 0), 0xFFFFFFFFu, 0.05f), 0u);
    EXPECT_DOUBLE_EQ(c->getPosition().x, 0.0);
    c->move(Vector3f(0.1f, 0, 0), 0xFFFFFFFFu, 0.05f);
    EXPECT_NEAR(c->getPosition().x, 0.1, 1e-6);
    // Non-finite displacements move nothing.
    EXPECT_EQ(c->move(Vector3f(NAN, 0, 0), 0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_NEAR(c->getPosition().x, 0.1, 1e-6);
}

TEST_F(PhysicsKitControllerTest, TriggersAndInactiveGroupsArePassedThrough)
{
    physkit::ShapeDesc trigger = Box(Vector3f(0.5f, 2, 2));
    trigger.flags = physkit::kShapeTrigger;
    Make(trigger, Vector3f(1.5f, 1, 0), false);
    Make(Box(Vector3f(0.5f, 2, 2), 5), Vector3f(3.5f, 1, 0), false);
    physkit::Controller* c = MakeController(Vector3f(0, 1.2f, 0));
    Land(*c);
    report.shapes.clear();
    // Group 5 is not active: both boxes are passed.
    EXPECT_EQ(c->move(Vector3f(6, -0.01f, 0), 1u, 0.0f), uint32_t(physkit::kControllerCollisionDown));
    EXPECT_NEAR(c->getPosition().x, 6.0, 1e-4);
    ASSERT_EQ(report.shapes.size(), 1u);
    EXPECT_EQ(report.shapes[0].shape, floor->getShapes()[0]);
    // Back with group 5 active: the solid box stops it.
    c->move(Vector3f(-6, 0, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(c->getPosition().x, 4.0 + 0.38, 0.005);
}

TEST_F(PhysicsKitControllerTest, ControllersBlockEachOtherAndAreReportedApart)
{
    physkit::Controller* a = MakeController(Vector3f(0, 1.2f, 0));
    physkit::Controller* b = MakeController(Vector3f(2, 1.2f, 0));
    Land(*a);
    Land(*b);
    report.shapes.clear();
    a->move(Vector3f(3, 0, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(a->getPosition().x, 2.0 - 0.6 - 0.08, 0.01);
    ASSERT_EQ(report.controllers.size(), 1u);
    EXPECT_EQ(report.controllers[0].controller, a);
    EXPECT_EQ(report.controllers[0].other, b);
    for (const physkit::ControllerShapeHit& hit : report.shapes)
        EXPECT_NE(&hit.shape->getActor(), b->getActor());
    // A controller without collision is passed through and moves through everything.
    b->setCollision(false);
    a->move(Vector3f(3, 0, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(a->getPosition().x, 4.32, 0.01);
    b->move(Vector3f(0, -5, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(b->getPosition().y, Standing(0) - 5, 0.005);
}

TEST_F(PhysicsKitControllerTest, AnOverlappingCapsuleIsPushedOut)
{
    physkit::Controller* c = MakeController(Vector3f(0, 0.8f, 0));
    c->move(Vector3f(0, -0.01f, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(c->getPosition().y, Standing(0), 0.01);
}

TEST_F(PhysicsKitControllerTest, ThePositionKeepsDoublePrecision)
{
    physkit::Controller* c = MakeController(Vector3f(0, 50, 0));
    ASSERT_TRUE(c->setPosition(physkit::ExtendedVec3(100000.0, 50.0, 0.0)));
    for (int i = 0; i < 10; ++i)
        c->move(Vector3f(0.001f, 0, 0), 0xFFFFFFFFu, 0.0f);
    EXPECT_NEAR(c->getPosition().x, 100000.01, 1e-6);
    EXPECT_FALSE(c->setPosition(physkit::ExtendedVec3(NAN, 0, 0)));
    EXPECT_NEAR(c->getFilteredPosition().x, 100000.01, 1e-6);
}

TEST_F(PhysicsKitControllerTest, DescriptorsAndDimensionsAreChecked)
{
    physkit::CapsuleControllerDesc desc;
    EXPECT_TRUE(desc.IsValid());
    physkit::CapsuleControllerDesc bad[6];
    bad[0].radius = 0.0f;
    bad[1].height = NAN;
    bad[2].slopeLimit = 1.5f;
    bad[3].skinWidth = -1.0f;
    bad[4].upDirection = 0;
    bad[5].position.x = INFINITY;
    for (const physkit::CapsuleControllerDesc& d : bad)
        EXPECT_EQ(manager->createController(*scene, d), nullptr);
    EXPECT_EQ(manager->getNbControllers(), 0);
    EXPECT_EQ(scene->getNbActors(), 1);

    physkit::Controller* c = manager->createController(*scene, desc);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(manager->findController(c->getActor()), c);
    EXPECT_EQ(c->getActor()->userData, nullptr);
    EXPECT_TRUE(c->setRadius(0.25f));
    EXPECT_FALSE(c->setRadius(-1.0f));
    EXPECT_FALSE(c->setHeight(NAN));
    EXPECT_FLOAT_EQ(c->getRadius(), 0.25f);
    EXPECT_FLOAT_EQ(c->getActor()->getShapes()[0]->getRadius(), 0.25f);
    EXPECT_EQ(allocator.live, 1);
    manager->releaseController(*c);
    EXPECT_EQ(allocator.live, 0);
    EXPECT_EQ(scene->getNbActors(), 1);
}
} // namespace

namespace
{
// A floor of no thickness (a plane's fitted box) holds the controller as a thick one does.
TEST_F(PhysicsKitControllerTest, AFlatFloorIsLandedOn)
{
    scene->releaseActor(*floor);
    floor = Make(Box(Vector3f(5, 0, 5)), Vector3f(0, 0, 0), false);
    physkit::Controller* c = MakeController(Vector3f(3, 1.3f, 2));
    EXPECT_EQ(c->move(Vector3f(0, -1, 0), 0xFFFFFFFFu, 0.0f), uint32_t(physkit::kControllerCollisionDown));
    EXPECT_NEAR(c->getPosition().y, Standing(0), 0.005);
}
} // namespace
