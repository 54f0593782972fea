/*
 * Checks the overlap tests between boxes, spheres, segments and planes, mostly at the exact
 * distance where the answer flips. Boxes are given as centre and half-size, and a plane's inside
 * is where normal · point + distance is not negative. The plane-based tests share one set of six
 * planes around the box [-1, 1]^3 and reject a shape once it lies wholly behind a tested plane.
 * Touching counts as a hit there and in the plain box test, but not in the strict box test or the
 * box-sphere test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core-math/AABB.h"
#include "core-math/Intersection.h"
#include "core-math/Plane.h"
#include "tests/LogCapture.h"
#include "tests/core-math/MathTestUtilities.h"

namespace
{
// The six inward planes of the box [-1, 1]^3.
void UnitCubePlanes(Plane planes[6])
{
    // The order matters to the mask tests, where bit i stands for planes[i]. For the point (5, 0,
    // 0), planes[0] gives 5 + 1 = 6, inside, and planes[1] gives -5 + 1 = -4, outside.
    planes[0] = Plane(1, 0, 0, 1);
    planes[1] = Plane(-1, 0, 0, 1);
    planes[2] = Plane(0, 1, 0, 1);
    planes[3] = Plane(0, -1, 0, 1);
    planes[4] = Plane(0, 0, 1, 1);
    planes[5] = Plane(0, 0, -1, 1);
}
} // namespace

TEST(Intersection, BoxBoxTouchingCountsOnlyWhenNotStrict)
{
    // Spans -1 to 1 on each axis. A box at x = 2 with half-size 1 starts at x = 1, so the centre
    // distance 2 equals the sum of the half-sizes and the boxes share a face.
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        AABB b;
        bool intersects;
        bool strict;
    };
    // A NaN centre has to count as apart in both variants. A test written as "reject if the
    // distance is greater" would let it through, since comparisons with NaN are false.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), true, true},          // overlapping
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), true, false},         // touching at a face
        {AABB(Vector3f(0, -3, 0), Vector3f(1, 2, 1)), true, false},        // touching below
        {AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), true, false},         // touching at a corner
        {AABB(Vector3f(2.001f, 0, 0), Vector3f(1, 1, 1)), false, false},   // apart on x only
        {AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true}, // inside
        {AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.intersects) << c.b.m_Center.x << " " << c.b.m_Center.y;
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(IntersectAABBAABB(c.b, a), c.intersects);
        EXPECT_EQ(IntersectAABBAABBStrict(a, c.b), c.strict) << c.b.m_Center.x << " " << c.b.m_Center.y;
    }
}

TEST(Intersection, BoxAgainstPlanesRejectsOnlyWhollyOutside)
{
    Plane planes[6];
    UnitCubePlanes(planes);
    struct Case
    {
        Vector3f center;
        bool visible;
    };
    // With half-size 0.5, the centre x = 1.5 gives -1.5 + 1 + 0.5 = 0 against planes[1], which
    // still passes. At x = 1.6 the sum is -0.1 and the box is rejected.
    const Case cases[] = {
        {Vector3f(0, 0, 0), true},     {Vector3f(1.2f, 0, 0), true}, // straddling a plane is inside
        {Vector3f(1.5f, 0, 0), true},                                // touching from outside
        {Vector3f(1.6f, 0, 0), false}, {Vector3f(0, -3, 0), false},  {Vector3f(0, 0, 1.51f), false},
    };
    for (const Case& c : cases)
    {
        const AABB box(c.center, Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(IntersectAABBPlanes(box, planes, 6), c.visible) << c.center.x << " " << c.center.y;
        EXPECT_EQ(IntersectAABBFrustum(box, planes), c.visible);
        // All six bits set is the same test.
        EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, 0x3Fu), c.visible);
        // No planes: everything is visible.
        EXPECT_TRUE(IntersectAABBPlanes(box, planes, 0));
    }
}

TEST(Intersection, PlaneMaskSelectsPlanes)
{
    Plane planes[6];
    UnitCubePlanes(planes);
    const AABB outsideRight(Vector3f(5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));   // outside plane 1 only
    const AABB outsideBottom(Vector3f(0, -5, 0), Vector3f(0.5f, 0.5f, 0.5f)); // outside plane 2 only
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideRight, planes, 0u));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideBottom, planes, 0u));
    // Bit 2 selects planes[2], which the right-hand box satisfies with 0 + 1 = 1 although it is
    // outside planes[1]. A plane left out of the mask has no say.
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideRight, planes, 4u));
    EXPECT_FALSE(IntersectAABBPlanesMasked(outsideBottom, planes, 4u));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideRight, planes, 1u));
    EXPECT_FALSE(IntersectAABBPlanesMasked(outsideRight, planes, 2u));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outsideBottom, planes, 0x3Bu)); // every plane but 2
}

TEST(Intersection, PlaneMaskBit31IsRefusedNotWalked)
{
    // Only one plane exists: the sanitizer would catch a walk to a 32nd one.
    const Plane plane(1, 0, 0, 1);
    const AABB outside(Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    // Has to exist before the two calls, since it counts the assertion each of them must raise.
    LogCapture capture;
    // Bit 31 is dropped and the rest of the mask still counts. Bit 0 selects the one plane, where
    // -5 + 1 + 1 = -3 puts the box outside. The next call has no bits left to test, so the box
    // passes.
    EXPECT_FALSE(IntersectAABBPlanesMasked(outside, &plane, 0x80000001u));
    EXPECT_TRUE(IntersectAABBPlanesMasked(outside, &plane, 0x80000000u));
    EXPECT_EQ(capture.CountMessages("Assertion failed"), 2u);
}

TEST(Intersection, Spheres)
{
    Plane planes[6];
    UnitCubePlanes(planes);
    EXPECT_TRUE(IntersectSphereFrustum(Vector3f(0, 0, 0), 0.1f, planes));
    // planes[5] gives -3 + 1 = -2 for the centre, and adding the radius 2 makes 0, which passes.
    // With radius 1.9 the sum is -0.1.
    EXPECT_TRUE(IntersectSphereFrustum(Vector3f(0, 0, 3), 2.0f, planes)); // touches the z = 1 plane
    EXPECT_FALSE(IntersectSphereFrustum(Vector3f(0, 0, 3), 1.9f, planes));
    EXPECT_TRUE(IntersectSpherePlanes(Vector3f(0, 0, 30), 1.0f, planes, 4)); // z planes not tested

    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBSphere(box, Vector3f(0.5f, 0, 0), 0.01f));
    // The nearest point of the box is (1, 0, 0), at distance 2. Radius 2.01 reaches past it, while
    // radius 2 merely meets it.
    EXPECT_TRUE(IntersectAABBSphere(box, Vector3f(3, 0, 0), 2.01f));
    EXPECT_FALSE(IntersectAABBSphere(box, Vector3f(3, 0, 0), 2.0f)); // touching does not count
}

TEST(Intersection, SegmentPlane)
{
    // The position along the segment must lie in 0 to 1, the end included. From y = 0 to 4 the
    // plane is met at 2 / 4 = 0.5; from 0 to 1 it would be 2, and from 3 to 4 it would be -1. A
    // segment with no change in y counts as a miss even inside the plane.
    const Plane plane(0, 1, 0, -2); // y = 2
    struct Case
    {
        Vector3f p0, p1;
        bool hits;
        Vector3f point;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(4, 4, 0), true, Vector3f(2, 2, 0)},
        {Vector3f(1, 5, 1), Vector3f(1, 2, 1), true, Vector3f(1, 2, 1)}, // ends on the plane
        {Vector3f(0, 2, 0), Vector3f(5, 2, 5), false, Vector3f()},       // lies in the plane
        {Vector3f(0, 3, 0), Vector3f(5, 3, 5), false, Vector3f()},       // parallel above it
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), false, Vector3f()},       // stops short
        {Vector3f(0, 3, 0), Vector3f(0, 4, 0), false, Vector3f()},       // points away
    };
    for (const Case& c : cases)
    {
        // Starts off the expected points, so a hit that leaves the output unwritten fails the
        // comparison.
        Vector3f point(-7, -7, -7);
        EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, plane, point), c.hits);
        if (c.hits)
            ExpectNear(c.point, point);
    }
}
