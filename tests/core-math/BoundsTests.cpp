/*
 * Tests the two box types, one stored as centre and extents and the other as minimum and maximum
 * corners. Most cases share one box with a corner at the origin and different sizes on each axis,
 * so mixed-up axes change the result. Containment, corner order, growth and closest points are
 * compared with hand-worked values; the transforms are also compared with one another. The last
 * test covers empty boxes and their union.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core-math/AABB.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "tests/core-math/MathTestUtilities.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// Centre (1, 2, 3), extents (1, 2, 3): spans x [0, 2], y [0, 4], z [0, 6].
AABB TestBox()
{
    return AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
}
} // namespace

TEST(AABB, ContainsIsBoundaryInclusive)
{
    struct Case
    {
        Vector3f point;
        bool inside;
    };
    // Points exactly on a face, edge or corner count as inside; a step of 0.0001 beyond a face is
    // already outside.
    const Case cases[] = {
        {Vector3f(1, 2, 3), true},         {Vector3f(2, 2, 3), true},        {Vector3f(1, 0, 3), true},
        {Vector3f(1, 2, 6), true},         {Vector3f(0, 4, 0), true},        {Vector3f(2.0001f, 2, 3), false},
        {Vector3f(1, -0.0001f, 3), false}, {Vector3f(1, 2, 6.0001f), false},
    };
    const AABB box = TestBox();
    for (const Case& c : cases)
        EXPECT_EQ(box.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST(AABB, CornersFollowTheirOrders)
{
    Vector3f corners[8];
    TestBox().GetCorners(corners);
    // The bits of the corner number choose the maximum: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 is binary 101, hence (2, 0, 6).
    const Vector3f boxOrder[8] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0), Vector3f(2, 4, 0),
                                  Vector3f(0, 0, 6), Vector3f(2, 0, 6), Vector3f(0, 4, 6), Vector3f(2, 4, 6)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], boxOrder[i]) << "AABB corner " << i;

    MinMaxBox(TestBox()).GetCorners(corners);
    // Goes round the rectangle at minimum z, then round the one at maximum z, so corners 2 and 3
    // are swapped compared with the order above, as are 6 and 7.
    const Vector3f loopOrder[8] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 4, 0),
                                   Vector3f(0, 4, 0), Vector3f(0, 0, 6), Vector3f(2, 0, 6),
                                   Vector3f(2, 4, 6), Vector3f(0, 4, 6)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], loopOrder[i]) << "MinMaxBox corner " << i;
}

TEST(AABB, EncapsulateGrowsJustEnough)
{
    AABB box = TestBox();
    // A point already inside must leave the box exactly as it was.
    box.Encapsulate(Vector3f(1, 1, 1));
    EXPECT_EQ(box, TestBox());

    // Only the minimum x and maximum z move, to -2 and 8; y 2 already lies within [0, 4].
    box.Encapsulate(Vector3f(-2, 2, 8));
    EXPECT_EQ(box.GetMin(), Vector3f(-2, 0, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(2, 4, 8));
    EXPECT_TRUE(box.Contains(Vector3f(-2, 2, 8)));
}

TEST(AABB, ClosestPointAndSquaredDistance)
{
    struct Case
    {
        Vector3f point;
        Vector3f closest;
        float sqrDistance;
    };
    const Case cases[] = {
        {Vector3f(0.5f, 1, 5), Vector3f(0.5f, 1, 5), 0.0f}, // inside: the point itself
        {Vector3f(2, 4, 6), Vector3f(2, 4, 6), 0.0f},       // on a corner
        {Vector3f(5, 1, 1), Vector3f(2, 1, 1), 9.0f},       // off one face
        {Vector3f(-1, -2, 8), Vector3f(0, 0, 6), 9.0f},     // off a corner: 1 + 4 + 4
    };
    for (const Case& c : cases)
    {
        Vector3f closest;
        // No squared distance is negative, so a result that was never written cannot pass.
        float sqrDistance = -1.0f;
        ClosestPointToAABB(c.point, TestBox(), closest, sqrDistance);
        EXPECT_EQ(closest, c.closest);
        EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.point, TestBox()), c.sqrDistance);
    }
}

TEST(AABB, TransformsAgreeAndInvert)
{
    // The axis is normalized first, because an axis of another length would not give a unit
    // rotation.
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 0.5f)), 0.7f);
    const Vector3f position(3, -1, 2);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    const AABB box = TestBox();

    AABB byMatrix, byCorners, byPositionRotation;
    TransformAABB(box, matrix, byMatrix);
    TransformAABBByCorners(box, matrix, byCorners);
    TransformAABBByPositionRotation(box, position, rotation, byPositionRotation);
    ExpectNear(byMatrix.m_Center, matrix.MultiplyPoint3(box.m_Center));
    // For an affine matrix the corners give the same box as the absolute matrix.
    ExpectNear(byMatrix.m_Center, byCorners.m_Center, 1e-4f);
    ExpectNear(byMatrix.m_Extent, byCorners.m_Extent, 1e-4f);
    ExpectNear(byMatrix.m_Center, byPositionRotation.m_Center, 1e-4f);
    ExpectNear(byMatrix.m_Extent, byPositionRotation.m_Extent, 1e-4f);

    // The inverse brings the centre back; the rotated box only grows.
    AABB back;
    // Each transform wraps the turned box in a new axis-aligned one, so going there and back keeps
    // the centre but may enlarge the extents. The small allowance is for rounding.
    InverseTransformAABB(byPositionRotation, position, rotation, back);
    ExpectNear(box.m_Center, back.m_Center, 1e-4f);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GE(back.m_Extent[axis], box.m_Extent[axis] - 1e-4f);

    // A quarter turn about z swaps the x and y extents exactly.
    AABB turned;
    // The turn takes (x, y) to (-y, x), so the centre (1, 2, 3) moves to (-2, 1, 3), while extents
    // stay positive and become (2, 1, 3).
    TransformAABBByPositionRotation(box, Vector3f(0, 0, 0),
                                    AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), turned);
    ExpectNear(Vector3f(-2, 1, 3), turned.m_Center);
    ExpectNear(Vector3f(2, 1, 3), turned.m_Extent);
}

TEST(MinMaxBox, EmptinessAndCombining)
{
    const MinMaxBox empty;
    const MinMaxBox a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxBox b(Vector3f(-1, 0.5f, 2), Vector3f(0.5f, 3, 4));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(a.IsEmpty());
    // Only the whole infinite corner counts as empty.
    EXPECT_FALSE(MinMaxBox(Vector3f(kInf, 0, kInf), Vector3f(1, 1, 1)).IsEmpty());
    // One corner is enough: a maximum wholly at minus infinity makes the box empty although its
    // minimum is finite.
    EXPECT_TRUE(MinMaxBox(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)).IsEmpty());

    struct Case
    {
        MinMaxBox a, b;
        Vector3f min, max;
    };
    // An empty box leaves the other operand unchanged in either position. For a and b the smaller
    // minimum and larger maximum are taken per axis, such as min x -1 from b and max x 1 from a.
    const Case cases[] = {
        {empty, empty, empty.m_Min, empty.m_Max},
        {empty, a, a.m_Min, a.m_Max},
        {a, empty, a.m_Min, a.m_Max},
        {a, b, Vector3f(-1, 0, 0), Vector3f(1, 3, 4)},
    };
    for (const Case& c : cases)
    {
        // Starts with a box at 9 to show that the output is overwritten; merging into it would
        // leave a maximum of 9.
        MinMaxBox out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
        CombineBoxes(c.a, c.b, out);
        EXPECT_EQ(out.m_Min, c.min);
        EXPECT_EQ(out.m_Max, c.max);
    }
}
