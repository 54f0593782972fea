#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/AABB.h"
#include "core-math/FrustumGeometry.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"
#include "tests/LogCapture.h"
#include "tests/core-math/MathTestUtilities.h"

namespace
{
const char* const kOverflowText = "Clipped polygon does not fit its buffer; the polygon is left out.";

// Corners of the box in frustum corner order.
void BoxCorners(const Vector3f& min, const Vector3f& max, Vector3f corners[8])
{
    MinMaxBox(min, max).GetCorners(corners);
}

void ExpectSphereHolds(const Vector3f& center, float radius, const Vector3f* points, int count)
{
    for (int i = 0; i < count; ++i)
        EXPECT_LE(Magnitude(points[i] - center), radius * 1.0001f + 1e-5f) << "point " << i;
}
} // namespace

TEST(FrustumGeometry, CornersOfInverseOrthographicAreTheBoxInLoopOrder)
{
    Matrix4x4f projection, inverse;
    projection.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f corners[8];
    CalculateFrustumCorners(inverse, corners);
    // Clip z -1 is the near plane at eye z -near.
    const Vector3f expected[8] = {Vector3f(-2, -1, -0.5f), Vector3f(4, -1, -0.5f), Vector3f(4, 3, -0.5f),
                                  Vector3f(-2, 3, -0.5f),  Vector3f(-2, -1, -10),  Vector3f(4, -1, -10),
                                  Vector3f(4, 3, -10),     Vector3f(-2, 3, -10)};
    for (int i = 0; i < 8; ++i)
        ExpectNear(expected[i], corners[i], 1e-4f);
}

TEST(FrustumGeometry, CornersOfInversePerspectiveDivideByW)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f corners[8];
    CalculateFrustumCorners(inverse, corners);
    ExpectNear(Vector3f(-2, -1, -1), corners[0], 1e-4f);
    ExpectNear(Vector3f(2, 1, -1), corners[2], 1e-4f);
    ExpectNear(Vector3f(200, -100, -100), corners[5], 0.05f);
    ExpectNear(Vector3f(-200, 100, -100), corners[7], 0.05f);

    // A w of 0 gives the origin, not a division by zero.
    Matrix4x4f zero;
    zero.SetZero();
    CalculateFrustumCorners(zero, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], Vector3f(0, 0, 0));
}

TEST(FrustumGeometry, InterpolateSlicesEachSideEdge)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, 0), Vector3f(1, 1, 8), corners);
    Vector3f slice[8];
    InterpolateFrustumCorners(corners, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(Vector3f(corners[i].x, corners[i].y, 2), slice[i]);
        ExpectNear(Vector3f(corners[i].x, corners[i].y, 4), slice[i + 4]);
    }
    // In place works too.
    InterpolateFrustumCorners(corners, 0.0f, 0.5f, corners);
    ExpectNear(Vector3f(1, 1, 0), corners[2]);
    ExpectNear(Vector3f(1, 1, 4), corners[6]);
}

TEST(FrustumGeometry, BoundingSphereUsesFarDiagonalWhenItHoldsTheNearCorners)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f corners[8];
    CalculateFrustumCorners(inverse, corners);
    Vector3f center;
    float radius = 0.0f;
    BoundingSphereOfFrustumCorners(corners, center, radius);
    ExpectNear((corners[5] + corners[7]) * 0.5f, center, 1e-3f);
    EXPECT_NEAR(Magnitude(corners[5] - corners[7]) * 0.5f, radius, 1e-3f);
    ExpectSphereHolds(center, radius, corners, 8);
}

TEST(FrustumGeometry, BoundingSphereFallsBackToTheCircumsphere)
{
    // For a cube neither diagonal holds the other pair; corners 0, 3, 5, 7 lie on the sphere of radius
    // sqrt(3) around the centre.
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    Vector3f center;
    float radius = 0.0f;
    BoundingSphereOfFrustumCorners(corners, center, radius);
    ExpectNear(Vector3f(0, 0, 0), center, 1e-5f);
    EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-5f);

    // A flat frustum has no circumsphere: the sphere still holds every corner and is finite.
    const Vector3f flat[8] = {Vector3f(-2, -2, 0), Vector3f(2, -2, 0), Vector3f(2, 2, 0), Vector3f(-2, 2, 0),
                              Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    BoundingSphereOfFrustumCorners(flat, center, radius);
    EXPECT_TRUE(IsFinite(center));
    EXPECT_TRUE(IsFinite(radius));
    ExpectSphereHolds(center, radius, flat, 8);
}

TEST(FrustumGeometry, CircumsphereOf4Points)
{
    const Vector3f onSphere[4] = {Vector3f(3, 2, 3), Vector3f(1, 4, 3), Vector3f(1, 2, 5),
                                  Vector3f(-1, 2, 3)};
    Vector3f center;
    float radius = 0.0f;
    EXPECT_TRUE(CircumsphereOf4Points(onSphere, center, radius));
    ExpectNear(Vector3f(1, 2, 3), center, 1e-4f);
    EXPECT_NEAR(2.0f, radius, 1e-4f);

    const Vector3f coplanar[4] = {Vector3f(0, 0, 1), Vector3f(4, 0, 1), Vector3f(0, 2, 1), Vector3f(4, 2, 1)};
    EXPECT_FALSE(CircumsphereOf4Points(coplanar, center, radius));
    ExpectNear(Vector3f(2, 1, 1), center);
    EXPECT_NEAR(std::sqrt(5.0f), radius, 1e-5f);
    ExpectSphereHolds(center, radius, coplanar, 4);
}

TEST(FrustumGeometry, ClipPolygonByPlane)
{
    const Plane keepLeft(-1, 0, 0, 1); // x <= 1
    const Vector3f inside[3] = {Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0)};
    const Vector3f outside[3] = {Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(2, 1, 0)};
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    Vector3f out[8];
    Vector3f planePoints[8];

    uint8_t count = 99;
    uint8_t planeCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(3, inside, keepLeft, count, out, 8, planeCount, planePoints, 8));
    ASSERT_EQ(count, 3);
    // Every edge emits its end: the result starts with the second vertex.
    EXPECT_EQ(out[0], inside[1]);
    EXPECT_EQ(out[1], inside[2]);
    EXPECT_EQ(out[2], inside[0]);
    EXPECT_EQ(planeCount, 0);

    count = 99;
    EXPECT_FALSE(ClipPolygonByPlane(3, outside, keepLeft, count, out, 8, planeCount, planePoints, 8));
    EXPECT_EQ(count, 0);
    count = 99;
    EXPECT_FALSE(ClipPolygonByPlane(2, inside, keepLeft, count, out, 8, planeCount, planePoints, 8));
    EXPECT_EQ(count, 0);

    // Crossing points go to the output and are appended after the plane points already there.
    planeCount = 1;
    EXPECT_TRUE(ClipPolygonByPlane(4, square, keepLeft, count, out, 8, planeCount, planePoints, 8));
    const Vector3f expected[4] = {Vector3f(1, 0, 0), Vector3f(1, 2, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 0)};
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        ExpectNear(expected[i], out[i]);
    ASSERT_EQ(planeCount, 3);
    ExpectNear(Vector3f(1, 0, 0), planePoints[1]);
    ExpectNear(Vector3f(1, 2, 0), planePoints[2]);
}

TEST(FrustumGeometry, ClipPolygonRefusesWhatDoesNotFit)
{
    const Plane keepLeft(-1, 0, 0, 1);
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    // One slot past each capacity is a guard that must stay untouched.
    Vector3f out[4];
    Vector3f planePoints[3];
    const Vector3f guard(-9, -9, -9);
    struct Case
    {
        int outCapacity;
        int planeCapacity;
    };
    const Case cases[] = {{3, 3}, {4, 2}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        out[3] = guard;
        planePoints[2] = guard;
        uint8_t count = 7;
        uint8_t planeCount = 1;
        EXPECT_FALSE(ClipPolygonByPlane(4, square, keepLeft, count, out, c.outCapacity, planeCount,
                                        planePoints, c.planeCapacity));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(planeCount, 1);
        EXPECT_TRUE(capture.HasMessage(kOverflowText));
        if (c.outCapacity == 3)
        {
            EXPECT_EQ(out[3], guard);
        }
        if (c.planeCapacity == 2)
        {
            EXPECT_EQ(planePoints[2], guard);
        }
    }
}

TEST(FrustumGeometry, ProjectedPolygonBoundsWidenAndClampXY)
{
    const Plane keepFront(0, 0, -1, -1); // z <= -1
    // A quad in front of the plane reaching past x -1, and a triangle behind it that is clipped away.
    const Vector3f vertices[7] = {Vector3f(-3, -0.25f, -2),  Vector3f(0.5f, -0.25f, -2),
                                  Vector3f(0.5f, 0.25f, -2), Vector3f(-3, 0.25f, -2),
                                  Vector3f(5, 5, 0),         Vector3f(6, 5, 0),
                                  Vector3f(5, 6, 0)};
    const uint8_t counts[2] = {4, 3};
    // The box is widened, not reset: its z of 5 stays.
    MinMaxBox box(Vector3f(0, 0, 5), Vector3f(0, 0, 5));
    CalculateProjectedPolygonBounds(vertices, counts, 2, keepFront, Matrix4x4f::identity(), box);
    ExpectNear(Vector3f(-1, -0.25f, -2), box.m_Min);
    ExpectNear(Vector3f(0.5f, 0.25f, 5), box.m_Max);

    // Through a perspective projection x and y are divided by w = -z.
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 0.5f, 10.0f);
    const Vector3f quad[4] = {Vector3f(-1, -1, -2), Vector3f(1, -1, -2), Vector3f(1, 1, -2),
                              Vector3f(-1, 1, -2)};
    const uint8_t quadCount = 4;
    MinMaxBox projected;
    CalculateProjectedPolygonBounds(quad, &quadCount, 1, keepFront, perspective, projected);
    EXPECT_NEAR(-0.5f, projected.m_Min.x, 1e-5f);
    EXPECT_NEAR(0.5f, projected.m_Max.y, 1e-5f);
}

TEST(FrustumGeometry, ProjectedPolygonBoundsLeaveOutWhatExceedsTheBuffers)
{
    const Plane inFront(0, 0, 1, 100); // z >= -100
    struct Case
    {
        int polygonCount;
        int verticesPerPolygon;
        // Polygons below firstClippedAway lie at x >= 0, those up to firstLeftOut behind the plane (no
        // clipped vertices), the rest at x -0.9, where they would show in the minimum if they were used.
        int firstClippedAway;
        int firstLeftOut;
        const char* message;
    };
    const Case cases[] = {
        {70, 3, 10, 64,
         "CalculateProjectedPolygonBounds takes at most 64 polygons; 70 given, the rest are left out."},
        {40, 4, 32, 32, kOverflowText}, // 32 quads fill the 128 clipped vertices
    };
    for (const Case& c : cases)
    {
        std::vector<Vector3f> vertices;
        std::vector<uint8_t> counts;
        for (int p = 0; p < c.polygonCount; ++p)
        {
            float x = 0.01f * static_cast<float>(p % 8);
            float z = 0.0f;
            if (p >= c.firstLeftOut)
                x = -0.9f;
            else if (p >= c.firstClippedAway)
                z = -200.0f;
            for (int v = 0; v < c.verticesPerPolygon; ++v)
                vertices.push_back(
                    Vector3f(x + 0.01f * static_cast<float>(v), 0.01f * static_cast<float>(v % 2), z));
            counts.push_back(static_cast<uint8_t>(c.verticesPerPolygon));
        }
        LogCapture capture;
        MinMaxBox box;
        CalculateProjectedPolygonBounds(vertices.data(), counts.data(), c.polygonCount, inFront,
                                        Matrix4x4f::identity(), box);
        EXPECT_TRUE(capture.HasMessage(c.message)) << c.polygonCount;
        EXPECT_FALSE(box.IsEmpty());
        EXPECT_GE(box.m_Min.x, 0.0f);
        EXPECT_GE(box.m_Min.z, 0.0f);
    }
}

TEST(FrustumGeometry, HullInsideTheBoxIsExtrudedToItsFarSide)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxBox box(Vector3f(-2, -2, -2), Vector3f(2, 2, 2));
    dynamic_array<Vector3f> out;
    out.push_back(Vector3f(7, 7, 7));
    ClipHullByBoxAlongDirection(corners, Vector3f(0, 0, 1), box, out);

    // Six quads untouched by clipping: 24 vertices, each followed by its exit point at z -2.
    ASSERT_EQ(out.size(), 1u + 48u);
    EXPECT_EQ(out[0], Vector3f(7, 7, 7));
    // Each of the six passes starts a polygon one vertex later: the first face now starts at corner 2.
    EXPECT_EQ(out[1], corners[2]);
    for (size_t i = 1; i < out.size(); i += 2)
        ExpectNear(Vector3f(out[i].x, out[i].y, -2), out[i + 1]);
}

TEST(FrustumGeometry, HullCutByTheBoxIsClosedAndStaysInside)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    dynamic_array<Vector3f> out;

    // Missing the box entirely adds nothing.
    ClipHullByBoxAlongDirection(corners, Vector3f(1, 0, 0), MinMaxBox(Vector3f(5, 5, 5), Vector3f(6, 6, 6)),
                                out);
    EXPECT_TRUE(out.empty());

    // Cut at x 0: four halved side faces, the x +1 face and the closing cap of eight crossing points.
    ClipHullByBoxAlongDirection(corners, Vector3f(1, 0, 0), MinMaxBox(Vector3f(0, -5, -5), Vector3f(5, 5, 5)),
                                out);
    ASSERT_EQ(out.size(), 2u * (4 * 4 + 4 + 8));
    for (size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_GE(out[i].x, -1e-5f);
        EXPECT_LE(out[i].x, 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(out[i].y), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(out[i].z), 1.0f + 1e-5f);
        // Stretched against the direction until it leaves through x 0.
        ExpectNear(Vector3f(0, out[i].y, out[i].z), out[i + 1]);
    }

    // The last cut (z <= max) is not closed: four halved side faces and the z -1 face only.
    out.clear();
    ClipHullByBoxAlongDirection(corners, Vector3f(0, 0, -1),
                                MinMaxBox(Vector3f(-5, -5, -5), Vector3f(5, 5, 0)), out);
    ASSERT_EQ(out.size(), 2u * (4 * 4 + 4));
    for (size_t i = 0; i < out.size(); i += 2)
        ExpectNear(Vector3f(out[i].x, out[i].y, 0), out[i + 1]);

    // A slanted direction leaves through whichever side comes first.
    out.clear();
    ClipHullByBoxAlongDirection(corners, Vector3f(0, 1, 1),
                                MinMaxBox(Vector3f(-2, -2, -1.5f), Vector3f(2, 2, 2)), out);
    ASSERT_EQ(out.size(), 48u);
    EXPECT_EQ(out[0], corners[2]); // (1, 1, -1): z reaches -1.5 before y reaches -2
    ExpectNear(Vector3f(1, 0.5f, -1.5f), out[1]);
}

TEST(FrustumGeometry, TwistedHullsStayInsideTheBoxAndTheBuffers)
{
    // Random corners make twisted, non-convex faces whose cuts cross many times; the sanitizer watches the
    // stack buffers and every point must still lie in the box.
    uint32_t state = 12345u;
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 4.0f - 2.0f;
    };
    const MinMaxBox box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    LogCapture capture;
    for (int trial = 0; trial < 500; ++trial)
    {
        Vector3f corners[8];
        for (Vector3f& c : corners)
            c = Vector3f(next(), next(), next());
        const Vector3f direction(next(), next(), next());
        dynamic_array<Vector3f> out;
        ClipHullByBoxAlongDirection(corners, direction, box, out);
        for (const Vector3f& p : out)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                ASSERT_GE(p[axis], -1.001f) << "trial " << trial;
                ASSERT_LE(p[axis], 1.001f) << "trial " << trial;
            }
        }
    }
}
