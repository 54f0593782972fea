/*
 * Decides overlap by comparing distances with the reach of the shapes, returning at the first axis
 * or plane that separates them. The frustum tests pass kPlaneFrustumCount to the counted tests, so
 * their array must hold that many planes. Passing every plane does not prove overlap: a box beyond
 * a frustum corner can still pass.
 */
#include "core-math/Intersection.h"

#include "Runtime/Utilities/LogAssert.h"
#include "core-math/AABB.h"
#include "core-math/Plane.h"

bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

namespace
{
inline bool AABBOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    // Half the box's width along the normal: for normal (1, 0, 0), distance 0, extent x 2 and
    // centre x -3 the sum is -3 + 0 + 2 = -1, so the box is outside.
    const float r =
        std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return Dot(n, box.m_Center) + plane.distance + r < 0.0f;
}
} // namespace

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (AABBOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* frustum)
{
    return IntersectAABBPlanes(box, frustum, kPlaneFrustumCount);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    // Bit 31 would make the bit walk below wrap around and read a 32nd plane nobody passed.
    HalvoAssert((planeMask & 0x80000000u) == 0);
    planeMask &= 0x7FFFFFFFu;
    uint32_t bit = 1;
    // Stops after the highest set bit: mask 5 tests planes 0 and 2, and mask 0 reads none and
    // gives true.
    for (int i = 0; bit <= planeMask; ++i, bit <<= 1)
    {
        if ((planeMask & bit) != 0 && AABBOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (Dot(planes[i].normal, center) + planes[i].distance + radius < 0.0f)
            return false;
    }
    return true;
}

bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane* frustum)
{
    return IntersectSpherePlanes(center, radius, frustum, kPlaneFrustumCount);
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    return SqrDistancePointAABB(center, box) < radius * radius;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f d = p1 - p0;
    const float den = Dot(plane.normal, d);
    if (std::fabs(den) < 1e-6f)
        return false;
    // Solves Dot(normal, p0 + t * d) + distance = 0. From y 0 to y 4 against normal (0, 1, 0) and
    // distance -2, t is 2 / 4 = 0.5.
    const float t = (-Dot(plane.normal, p0) - plane.distance) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + t * d;
    return true;
}
