#pragma once
// Overlap tests between boxes, spheres, planes and segments, for culling and scripts. Stateless; plane
// arrays are read, never kept. A box or sphere is rejected only when it lies wholly outside some plane.

#include <cmath>
#include <cstdint>

#include "core-math/AABB.h"

class Plane;
class Vector3f;

// Touching boxes intersect. Inline: the light culling of every drawn object asks it per light.
inline bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}
// Touching boxes do not intersect.
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);

// False when the box is wholly outside one of the count planes; count 0 gives true.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane* frustum);
// Tests plane i only when bit i of planeMask is set; bits 0 to 30 select planes, bit 31 is ignored (and
// asserted), so planes must hold an entry for every set bit.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t planeMask);

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int count);
bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane* frustum);
// True when the box is nearer to the centre than radius.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);

// The point where the segment p0-p1 crosses the plane; false for a segment parallel to (or in) the plane
// or one that ends before reaching it.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);
