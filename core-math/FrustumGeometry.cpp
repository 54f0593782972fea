/*
 * Computes frustum corners, slices and bounding spheres, and clips polygons and hulls against
 * planes. ClipPolygonByPlane is the shared step: CalculateProjectedPolygonBounds clips each
 * polygon once and projects what remains, while ClipHullByBoxAlongDirection runs six clips in a
 * row and closes the first five cuts with the crossing points they produced. The clipping callers
 * work in fixed-size stack buffers, and a polygon that does not fit is logged and left out.
 * Nothing is kept between calls.
 */
#include "core-math/FrustumGeometry.h"

#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/AABB.h"
#include "core-math/Intersection.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"

namespace
{
// Rows 0 to 2 of m·(v, 1) divided by row 3; (0, 0, 0) when w is about 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
    // Tests the magnitude, so a point with negative w is still divided and comes out with its
    // signs flipped.
    if (std::fabs(w) > 1e-7f)
        return Vector3f(x / w, y / w, z / w);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// The sphere around the mean of the points that holds all of them.
void EnclosingSphereAroundMean(const Vector3f* points, int count, Vector3f& outCenter, float& outRadius)
{
    // The count must be above 0, as it divides the sum. The sphere holds all the points but is not
    // always the smallest one that does.
    Vector3f center(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
        center += points[i];
    center /= static_cast<float>(count);
    float sqrRadius = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = SqrMagnitude(points[i] - center);
        if (d > sqrRadius)
            sqrRadius = d;
    }
    outCenter = center;
    outRadius = std::sqrt(sqrRadius);
}

float Determinant4(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return static_cast<float>(m.GetDeterminant());
}
} // namespace

void CalculateFrustumCorners(const Matrix4x4f& clipToSpace, Vector3f outCorners[8])
{
    // Each face is walked as (-1, -1), (1, -1), (1, 1), (-1, 1), with z = -1 first. Corners i and
    // i + 4 therefore lie on the same side edge, which InterpolateFrustumCorners relies on.
    static const float kX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static const float kY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int face = 0; face < 2; ++face)
    {
        const float z = face == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i)
            outCorners[face * 4 + i] = ProjectPoint(clipToSpace, Vector3f(kX[i], kY[i], z));
    }
}

void InterpolateFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                               Vector3f outCorners[8])
{
    // Read everything first so corners and outCorners may be the same array.
    Vector3f in[8];
    for (int i = 0; i < 8; ++i)
        in[i] = corners[i];
    for (int i = 0; i < 4; ++i)
    {
        // Moves linearly along the edge from corner i to corner i + 4: with ends at depth 0 and
        // 100, a fraction of 0.25 lands at 25. Fractions are not clamped, so values outside 0..1
        // leave the original frustum.
        outCorners[i] = in[i] * (1.0f - nearFraction) + in[i + 4] * nearFraction;
        outCorners[i + 4] = in[i] * (1.0f - farFraction) + in[i + 4] * farFraction;
    }
}

void BoundingSphereOfFrustumCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    // Four corners stand for all eight when the frustum is symmetric about its axis. A centre
    // equally far from 0 and 3, and from 5 and 7, then lies on the axis, so the sphere through
    // these four passes through the others too. Corner 5 lies off the side face that holds 0, 3
    // and 7, so the four are not coplanar unless the frustum is flat.
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};

    // The far diagonal, then the near one, when its sphere already holds the other pair.
    for (int pass = 0; pass < 2; ++pass)
    {
        // a and b are the ends of the diameter being tried; c and d are the other two points,
        // which must lie within its sphere.
        const Vector3f& a = pass == 0 ? p[2] : p[0];
        const Vector3f& b = pass == 0 ? p[3] : p[1];
        const Vector3f& c = pass == 0 ? p[0] : p[2];
        const Vector3f& d = pass == 0 ? p[1] : p[3];
        const Vector3f center = (a + b) * 0.5f;
        const float sqrRadius = SqrMagnitude(a - center);
        if (SqrMagnitude(c - center) <= sqrRadius && SqrMagnitude(d - center) <= sqrRadius)
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }

    // On failure the call has already written a sphere around the four points; it is replaced by
    // one around all eight corners.
    if (!CircumsphereOf4Points(p, outCenter, outRadius))
        EnclosingSphereAroundMean(corners, 8, outCenter, outRadius);
}

bool CircumsphereOf4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // s holds squared lengths. Expanding |p - centre|² = r² gives |p|² = 2·centre·p + k with k =
    // r² - |centre|², which is linear in the centre and k.
    float x[4], y[4], z[4], s[4];
    for (int i = 0; i < 4; ++i)
    {
        x[i] = points[i].x;
        y[i] = points[i].y;
        z[i] = points[i].z;
        s[i] = SqrMagnitude(points[i]);
    }
    // Cramer's rule on s = 2·centre·p + k, one row per point.
    float ma[4][4], mx[4][4], my[4][4], mz[4][4], mc[4][4];
    for (int i = 0; i < 4; ++i)
    {
        // a is the coefficient row; dx, dy and dz have s in place of one coordinate, so each
        // determinant over a's is twice a centre coordinate, hence the 0.5 below.
        const float a[4] = {x[i], y[i], z[i], 1.0f};
        const float dx[4] = {s[i], y[i], z[i], 1.0f};
        const float dy[4] = {x[i], s[i], z[i], 1.0f};
        const float dz[4] = {x[i], y[i], s[i], 1.0f};
        // s stands in front here instead of in the last column. Moving it there takes three column
        // swaps and flips the sign, so k = -c / a.
        const float c[4] = {s[i], x[i], y[i], z[i]};
        for (int k = 0; k < 4; ++k)
        {
            ma[i][k] = a[k];
            mx[i][k] = dx[k];
            my[i][k] = dy[k];
            mz[i][k] = dz[k];
            mc[i][k] = c[k];
        }
    }
    const float a = Determinant4(ma);
    const float dx = Determinant4(mx);
    const float dy = Determinant4(my);
    const float dz = Determinant4(mz);
    const float c = Determinant4(mc);

    Vector3f center;
    float radius = 0.0f;
    if (a != 0.0f)
    {
        center = Vector3f(static_cast<float>(0.5 * static_cast<double>(dx) / static_cast<double>(a)),
                          static_cast<float>(0.5 * static_cast<double>(dy) / static_cast<double>(a)),
                          static_cast<float>(0.5 * static_cast<double>(dz) / static_cast<double>(a)));
        // r² = |centre|² + k. For (1, 0, 0), (-1, 0, 0), (0, 1, 0) and (0, 0, 1) each s is 1, the
        // centre is the origin, k is 1 and the radius is 1.
        radius = std::sqrt(SqrMagnitude(center) - c / a);
    }
    // The finite checks catch a determinant so small that the division overflows, and a square
    // root of a negative number. The outputs are filled even when the result is false.
    if (a == 0.0f || !IsFinite(center) || !IsFinite(radius))
    {
        // Coplanar points: no sphere passes through all four.
        EnclosingSphereAroundMean(points, 4, outCenter, outRadius);
        return false;
    }
    outCenter = center;
    outRadius = radius;
    return true;
}

namespace
{
const char* const kClipPolygonOverflow = "Clipped polygon does not fit its buffer; the polygon is left out.";

int ClampCapacity(int capacity)
{
    // Counts are handed back as uint8_t, so no more than 255 entries can be used. A negative
    // capacity becomes 0, and the first vertex emitted then overflows.
    return capacity < 0 ? 0 : (capacity > 255 ? 255 : capacity);
}
} // namespace

// Walks the edges and keeps the side where the distance is 0 or more. outVertexCount is reset, but
// planePointCount is read and added to, so the caller must set it to 0 before the first polygon of
// a cut. A square with one corner outside gives 5 vertices and 2 plane points. The result is false
// for fewer than 3 vertices, for a polygon wholly outside and on overflow.
bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane,
                        uint8_t& outVertexCount, Vector3f* outVertices, int outCapacity,
                        uint8_t& planePointCount, Vector3f* planePoints, int planePointCapacity)
{
    outVertexCount = 0;
    if (vertexCount <= 2)
        return false;

    const int vertexRoom = ClampCapacity(outCapacity);
    const int planeRoom = ClampCapacity(planePointCapacity);
    // Remembered so that an overflow can take back this polygon's plane points and keep those of
    // earlier polygons.
    const int firstPlanePoint = planePointCount;
    int outCount = 0;
    int planeCount = planePointCount;
    bool overflow = false;

    auto emit = [&](const Vector3f& v)
    {
        if (outCount >= vertexRoom)
            overflow = true;
        else
            outVertices[outCount++] = v;
    };
    auto emitCrossing = [&](const Vector3f& from, const Vector3f& to)
    {
        Vector3f crossing;
        if (!IntersectSegmentPlane(from, to, plane, crossing))
            return;
        // A crossing is both a vertex of the clipped polygon and a point on the cut; running out
        // of room in either array drops the whole polygon.
        emit(crossing);
        if (planeCount >= planeRoom)
            overflow = true;
        else
            planePoints[planeCount++] = crossing;
    };

    for (int j = 0; j < vertexCount && !overflow; ++j)
    {
        const Vector3f& start = vertices[j];
        // The modulo joins the last vertex to the first to close the polygon. Each edge emits its
        // end but never its start, so a kept vertex comes out once.
        const Vector3f& end = vertices[(j + 1) % vertexCount];
        // A vertex exactly on the plane counts as inside.
        const bool startOutside = plane.GetDistanceToPoint(start) < 0.0f;
        const bool endOutside = plane.GetDistanceToPoint(end) < 0.0f;
        if (!startOutside && !endOutside)
            emit(end);
        else if (!startOutside && endOutside)
            emitCrossing(start, end);
        else if (startOutside && !endOutside)
        {
            emitCrossing(start, end);
            emit(end);
        }
    }

    if (overflow)
    {
        ErrorString(kClipPolygonOverflow);
        planePointCount = static_cast<uint8_t>(firstPlanePoint);
        return false;
    }
    outVertexCount = static_cast<uint8_t>(outCount);
    planePointCount = static_cast<uint8_t>(planeCount);
    return outCount != 0;
}

// The polygons lie back to back in vertices. The box is grown, not reset, so the caller chooses
// whether it starts empty or with earlier bounds.
void CalculateProjectedPolygonBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                     const Plane& plane, const Matrix4x4f& projection, MinMaxBox& box)
{
    if (polygonCount > kProjectedBoundsMaxPolygons)
    {
        ErrorString("CalculateProjectedPolygonBounds takes at most " +
                    std::to_string(kProjectedBoundsMaxPolygons) + " polygons; " +
                    std::to_string(polygonCount) + " given, the rest are left out.");
        polygonCount = kProjectedBoundsMaxPolygons;
    }

    Vector3f clipped[kProjectedBoundsMaxVertices];
    // Needed only as an output for ClipPolygonByPlane; the points are not read here, but they add
    // up over all polygons and must fit.
    Vector3f planePoints[kProjectedBoundsMaxPlanePoints];
    int clippedCount = 0;
    uint8_t planePointCount = 0;
    const Vector3f* polygon = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        uint8_t count = 0;
        ClipPolygonByPlane(vertexCounts[i], polygon, plane, count, clipped + clippedCount,
                           kProjectedBoundsMaxVertices - clippedCount, planePointCount, planePoints,
                           kProjectedBoundsMaxPlanePoints);
        // A polygon that was cut away or dropped leaves count at 0, so the return value need not
        // be tested. The read pointer moves on by the source count either way.
        clippedCount += count;
        polygon += vertexCounts[i];
    }

    for (int i = 0; i < clippedCount; ++i)
        box.Encapsulate(ProjectPoint(projection, clipped[i]));

    // Only x and y are limited to the -1..1 range; z keeps its projected bounds. A box that is
    // still empty passes through unchanged, because +infinity is not below -1 and -infinity is not
    // above 1.
    if (box.m_Min.x < -1.0f)
        box.m_Min.x = -1.0f;
    if (box.m_Min.y < -1.0f)
        box.m_Min.y = -1.0f;
    if (box.m_Max.x > 1.0f)
        box.m_Max.x = 1.0f;
    if (box.m_Max.y > 1.0f)
        box.m_Max.y = 1.0f;
}

namespace
{
// Polygons stored back to back with their vertex counts.
struct PolygonBuffer
{
    Vector3f vertices[kClipHullMaxVertices];
    uint8_t counts[kClipHullMaxPolygons];
    int vertexCount;
    int polygonCount;

    // Must run before the first use, as the counters have no initial value. Old vertices stay in
    // the array but no longer count.
    void Clear()
    {
        vertexCount = 0;
        polygonCount = 0;
    }
    // False (logged) when the polygon does not fit.
    bool Add(const Vector3f* points, int count)
    {
        // All limits are checked before anything is copied, so a refused polygon leaves the buffer
        // as it was.
        if (polygonCount >= kClipHullMaxPolygons || vertexCount + count > kClipHullMaxVertices || count > 255)
        {
            ErrorString(kClipPolygonOverflow);
            return false;
        }
        for (int i = 0; i < count; ++i)
            vertices[vertexCount + i] = points[i];
        vertexCount += count;
        counts[polygonCount++] = static_cast<uint8_t>(count);
        return true;
    }
};

// Narrows [tMin, tMax] of q - t·dir to the slab low <= coordinate <= high of one axis; false once empty.
bool ClipRayToSlabSide(float q, float d, float bound, bool isLowSide, float& tMin, float& tMax)
{
    // The ray runs along the slab, so t has no effect: either q is already on the right side of
    // the bound or no t helps. This also avoids dividing by about 0.
    if (std::fabs(d) <= 1e-10f)
        return isLowSide ? q >= bound : q <= bound;
    // The coordinate q - t·d meets bound at t = (q - bound) / d; it decreases with t when d > 0.
    const float t = (q - bound) / d;
    // With q = 3 and d = 1 the coordinate falls, so low bound 0 gives the upper limit t = 3 and
    // high bound 5 the lower limit t = -2. With d = -1 the roles swap.
    const bool boundIsUpperLimit = isLowSide == (d > 0.0f);
    if (boundIsUpperLimit)
    {
        if (t < tMax)
            tMax = t;
    }
    else if (t > tMin)
        tMin = t;
    return tMin <= tMax;
}
} // namespace

// Clips the hull to the box, then appends each remaining vertex and, where it exists, the point at
// which the ray from it against the direction leaves the box. Existing contents of out are kept.
// The corners must be ordered as CalculateFrustumCorners writes them.
void ClipHullByBoxAlongDirection(const Vector3f corners[8], const Vector3f& direction, const MinMaxBox& box,
                                 dynamic_array<Vector3f>& out)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    // The normals point into the box, so the inside has a distance of 0 or more: with lo.y = 2, y
    // = 5 gives 3 and is kept, y = 1 gives -1 and is cut.
    const Plane planes[6] = {Plane(0.0f, 1.0f, 0.0f, -lo.y), Plane(0.0f, -1.0f, 0.0f, hi.y),
                             Plane(1.0f, 0.0f, 0.0f, -lo.x), Plane(-1.0f, 0.0f, 0.0f, hi.x),
                             Plane(0.0f, 0.0f, 1.0f, -lo.z), Plane(0.0f, 0.0f, -1.0f, hi.z)};

    // Two buffers of about 3 KB each; the clipping passes ping-pong between them.
    PolygonBuffer buffers[2];
    buffers[0].Clear();
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f quad[4] = {corners[kFaces[f][0]], corners[kFaces[f][1]], corners[kFaces[f][2]],
                                  corners[kFaces[f][3]]};
        buffers[0].Add(quad, 4);
    }

    Vector3f planePoints[kClipHullMaxPlanePoints];
    int current = 0;
    for (int pass = 0; pass < 6; ++pass)
    {
        const PolygonBuffer& source = buffers[current];
        PolygonBuffer& target = buffers[1 - current];
        target.Clear();
        // Starts at 0 for each plane and grows over all polygons of the pass, so the closing
        // polygon is made from this cut alone. An edge shared by two faces adds its crossing
        // twice.
        uint8_t planePointCount = 0;
        const Vector3f* polygon = source.vertices;
        for (int i = 0; i < source.polygonCount; ++i)
        {
            uint8_t count = 0;
            const int room = kClipHullMaxVertices - target.vertexCount;
            if (target.polygonCount < kClipHullMaxPolygons)
            {
                if (ClipPolygonByPlane(source.counts[i], polygon, planes[pass], count,
                                       target.vertices + target.vertexCount, room, planePointCount,
                                       planePoints, kClipHullMaxPlanePoints))
                {
                    target.vertexCount += count;
                    target.counts[target.polygonCount++] = count;
                }
            }
            else
                ErrorString(kClipPolygonOverflow);
            // Advances by the source count even when the polygon was dropped, or the following
            // ones would be read from the wrong place.
            polygon += source.counts[i];
        }
        // Close the cut with the crossing points; the last cut is not needed, only its vertices are.
        if (pass < 5 && planePointCount > 0)
            target.Add(planePoints, planePointCount);
        current = 1 - current;
    }

    const PolygonBuffer& result = buffers[current];
    if (result.polygonCount == 0)
        return;

    // Room for the most that can be added: each vertex gives itself and at most one extruded
    // point.
    out.reserve(out.size() + 2 * static_cast<size_t>(result.vertexCount));
    for (int i = 0; i < result.vertexCount; ++i)
    {
        const Vector3f& q = result.vertices[i];
        out.push_back(q);
        // Starting at 0 limits the search to points against the direction from q, and the large
        // tMax stands for no limit yet. The checks stop at the first axis that leaves no range.
        float tMin = 0.0f;
        float tMax = 1e30f;
        if (ClipRayToSlabSide(q.z, direction.z, lo.z, true, tMin, tMax) &&
            ClipRayToSlabSide(q.z, direction.z, hi.z, false, tMin, tMax) &&
            ClipRayToSlabSide(q.y, direction.y, lo.y, true, tMin, tMax) &&
            ClipRayToSlabSide(q.y, direction.y, hi.y, false, tMin, tMax) &&
            ClipRayToSlabSide(q.x, direction.x, lo.x, true, tMin, tMax) &&
            ClipRayToSlabSide(q.x, direction.x, hi.x, false, tMin, tMax))
        {
            // tMax is where the ray leaves the box. With q.y = 3, direction (0, -1, 0) and a box
            // from y = 0 to 10, the high side gives t = (3 - 10) / -1 = 7 and the point lands at y
            // = 10.
            out.push_back(q - tMax * direction);
        }
    }
}
