// The kit's queries: rays by group mask, shape rays, box and sphere overlaps, bounds.

#include <cfloat>
#include <vector>

#include "tests/External/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
using PhysicsKitQueryTest = PhysicsKitFixture;

// The near box's face is at z 5 - 0.5 = 4.5, which gives the distance and point, and the normal
// faces back along the ray. A mask selects groups by bit, so group 2 is reached with 1u << 2.
TEST_F(PhysicsKitQueryTest, ClosestHitFindsTheNearerShapeOfTheMask)
{
    physkit::Actor* near = Make(Box(Vector3f(0.5f, 0.5f, 0.5f), 1), Vector3f(0, 0, 5), false);
    physkit::Actor* far = Make(Box(Vector3f(0.5f, 0.5f, 0.5f), 2), Vector3f(0, 0, 10), false);
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, near->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The near box is in group 1, so this mask lets the ray pass through it to the box behind.
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 1u << 2, hit));
    EXPECT_EQ(hit.shape, far->getShapes()[0]);
    // A length of 4 ends before the face at 4.5, so a full mask still finds nothing.
    EXPECT_FALSE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 4.0f, 0xFFFFFFFFu, hit));
    EXPECT_FALSE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 1u << 3, hit));
    EXPECT_TRUE(scene->raycastAnyShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 1u << 2));
    EXPECT_FALSE(scene->raycastAnyShape(Vector3f(0, 0, 0), Vector3f(0, 0, -1), 100.0f, 0xFFFFFFFFu));
}

// FLT_MAX stands for an unlimited ray. Squaring it, or scaling it by more than 1, overflows to
// infinity, so the length has to be handled without such a step.
TEST_F(PhysicsKitQueryTest, TheLargestFiniteDistanceReachesAFarShape)
{
    Make(Sphere(1.0f), Vector3f(1e6f, 0, 0), false);
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(1, 0, 0), FLT_MAX, 0xFFFFFFFFu, hit));
    // The near surface is at 999999. The tolerance is wide because neighbouring floats are 0.0625
    // apart at this size.
    EXPECT_NEAR(hit.distance, 1e6f - 1.0f, 1.0f);
    EXPECT_TRUE(scene->raycastAnyShape(Vector3f(0, 0, 0), Vector3f(1, 0, 0), FLT_MAX, 0xFFFFFFFFu));
}

TEST_F(PhysicsKitQueryTest, RaycastingDisabledShapesAreSkippedAndTheirNeighboursFound)
{
    physkit::Actor* hidden = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 5), false);
    physkit::Actor* behind = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 8), false);
    // The flag belongs to the shape, so the ray must go on to the next box instead of ending in a
    // miss. Clearing it below brings the nearer box back with no step in between.
    hidden->getShapes()[0]->setFlag(physkit::kShapeDisableRaycasting, true);
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, behind->getShapes()[0]);
    hidden->getShapes()[0]->setFlag(physkit::kShapeDisableRaycasting, false);
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, hidden->getShapes()[0]);
}

TEST_F(PhysicsKitQueryTest, RaysSeeAShapeMovedWithoutAStep)
{
    physkit::Actor* box = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 5), false);
    // No simulate call follows, so the queries have to read the new pose at once: the old place on
    // the z axis is empty and the x axis now meets the box.
    box->getShapes()[0]->setGlobalPose({Vector3f(20, 0, 0), Quaternionf()});
    physkit::RaycastHit hit;
    EXPECT_FALSE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, 0xFFFFFFFFu, hit));
}

TEST_F(PhysicsKitQueryTest, ACompoundChildAnswersForItsOwnGroup)
{
    physkit::ShapeDesc shapes[2] = {Sphere(0.5f, 1), Sphere(0.5f, 2)};
    // Local offsets add to the actor's pose, so the second sphere is centred at z 5 + 3 = 8 and
    // its near surface is at 7.5. The first sphere is closer on the same ray but belongs to group
    // 1, which the mask leaves out.
    shapes[1].localPose.position = Vector3f(0, 0, 3);
    physkit::ActorDesc desc;
    desc.dynamic = true;
    desc.globalPose.position = Vector3f(0, 0, 5);
    desc.shapes = shapes;
    desc.shapeCount = 2;
    physkit::Actor* body = scene->createActor(desc);
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, 1u << 2, hit));
    EXPECT_EQ(hit.shape, body->getShapes()[1]);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-2f);
}

TEST_F(PhysicsKitQueryTest, ShapeRayTestsOnlyThatShape)
{
    physkit::Actor* a = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 5), false);
    physkit::Actor* b = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 10), false);
    physkit::RaycastHit hit;
    // The first box stands in front on this very ray, yet the answer is 9.5, the second box's own
    // face, because no other shape is considered.
    ASSERT_TRUE(b->getShapes()[0]->raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(a->getShapes()[0]->raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 4.0f, hit));
    EXPECT_TRUE(a->getShapes()[0]->raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), FLT_MAX, hit));
}

TEST_F(PhysicsKitQueryTest, BoxOverlapHonoursTypeMaskAndLimit)
{
    // The boxes sit at x 0, 2, 4, 6 and 8, so they span -0.5 to 8.5 and lie inside the query box
    // of -1 to 9. The dynamic sphere at x 1 makes six shapes.
    for (int i = 0; i < 5; ++i)
        Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(static_cast<float>(i) * 2.0f, 0, 0), false);
    Make(Sphere(0.5f, 4), Vector3f(1, 0, 0), true);
    physkit::Shape* shapes[16];
    EXPECT_EQ(scene->overlapAABBShapes(Vector3f(-1, -1, -1), Vector3f(9, 1, 1), physkit::kAllShapes, 16, shapes,
                                       0xFFFFFFFFu),
              6);
    EXPECT_EQ(scene->overlapAABBShapes(Vector3f(-1, -1, -1), Vector3f(9, 1, 1), physkit::kStaticShapes, 16, shapes,
                                       0xFFFFFFFFu),
              5);
    // Six shapes match but there is room for three: the result is the number delivered, not the
    // number of matches, so a full array may mean that more exist.
    EXPECT_EQ(scene->overlapAABBShapes(Vector3f(-1, -1, -1), Vector3f(9, 1, 1), physkit::kAllShapes, 3, shapes,
                                       0xFFFFFFFFu),
              3);
    EXPECT_EQ(scene->overlapAABBShapes(Vector3f(-1, -1, -1), Vector3f(9, 1, 1), physkit::kAllShapes, 16, shapes,
                                       1u << 4),
              1);
    // An empty mask selects no group, not even the default group 0, whose bit is 1.
    EXPECT_EQ(scene->overlapAABBShapes(Vector3f(-1, -1, -1), Vector3f(9, 1, 1), physkit::kAllShapes, 16, shapes, 0), 0);
}

TEST_F(PhysicsKitQueryTest, SphereOverlapIsExactBeyondTheBounds)
{
    physkit::Actor* box = Make(Box(Vector3f(1, 1, 1)), Vector3f(0, 0, 0), false);
    physkit::Shape* shape = box->getShapes()[0];
    // Near the box's corner: inside the bounds of the sphere but not touching.
    EXPECT_FALSE(shape->checkOverlapSphere(Vector3f(1.6f, 1.6f, 1.6f), 1.0f));
    EXPECT_TRUE(shape->checkOverlapSphere(Vector3f(1.5f, 0, 0), 0.6f));
    std::vector<physkit::Shape*> found;
    // The scene's query returns the box that checkOverlapSphere has just refused for the same
    // sphere. The gap is 0.6 on each axis, about 1.04 in all against a radius of 1, while the
    // bounds do overlap. A caller that needs real contact has to check each result with the shape.
    scene->overlapSphereShapes(Vector3f(1.6f, 1.6f, 1.6f), 1.0f, physkit::kAllShapes, 0xFFFFFFFFu, found);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(PhysicsKitQueryTest, WorldBoundsFollowPoseAndSize)
{
    physkit::Actor* box = Make(Box(Vector3f(1, 2, 3)), Vector3f(10, 0, 0), false);
    Vector3f lo, hi;
    box->getShapes()[0]->getWorldBounds(lo, hi);
    EXPECT_NEAR(lo.x, 9.0f, 1e-3f);
    EXPECT_NEAR(hi.z, 3.0f, 1e-3f);
    // Dimensions are half extents: the low side moves to 10 - 2 = 8, where a full width of 2 would
    // have left it at 9. The bounds are read again without a step.
    box->getShapes()[0]->setDimensions(Vector3f(2, 2, 2));
    box->getShapes()[0]->getWorldBounds(lo, hi);
    EXPECT_NEAR(lo.x, 8.0f, 1e-3f);
    EXPECT_EQ(box->getShapes()[0]->getDimensions().x, 2.0f);
}
} // namespace
