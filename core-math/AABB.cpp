/*
 * Implements the box operations that are too long for the header: corner listing, growing, nearest
 * point, transforming and combining. Three of the transforms move the centre as a point and get
 * the new half sizes from RotatedExtent, while TransformAABBByCorners grows an empty MinMaxBox
 * over the eight moved corners. Results are computed before they are stored, so the transforms and
 * CombineBoxes accept an input box as their output.
 */
#include "core-math/AABB.h"

#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

void AABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int k = 0; k < 8; ++k)
    {
        // For k = 5 (binary 101) this gives high x, low y, high z.
        outCorners[k] = Vector3f((k & 1) ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x,
                                 (k & 2) ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y,
                                 (k & 4) ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z);
    }
}

bool AABB::Contains(const Vector3f& point) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < m_Center[axis] - m_Extent[axis] || point[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // Goes through the two corners, since centre and extent both change when one side moves. With
    // centre 0, extent 1 and a point at 3 on one axis, lo is -1 and hi is 3, so the centre becomes
    // 1 and the extent 2.
    const Vector3f lo = min(point, m_Center - m_Extent);
    const Vector3f hi = max(point, m_Center + m_Extent);
    m_Center = (lo + hi) * 0.5f;
    m_Extent = (hi - lo) * 0.5f;
}

bool MinMaxBox::IsEmpty() const
{
    const float inf = std::numeric_limits<float>::infinity();
    return m_Min == Vector3f(inf, inf, inf) || m_Max == Vector3f(-inf, -inf, -inf);
}

void MinMaxBox::GetCorners(Vector3f outCorners[8]) const
{
    for (int face = 0; face < 2; ++face)
    {
        const float z = face == 0 ? m_Min.z : m_Max.z;
        Vector3f* c = outCorners + face * 4;
        c[0] = Vector3f(m_Min.x, m_Min.y, z);
        c[1] = Vector3f(m_Max.x, m_Min.y, z);
        c[2] = Vector3f(m_Max.x, m_Max.y, z);
        c[3] = Vector3f(m_Min.x, m_Max.y, z);
    }
}

void ClosestPointToAABB(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    // Works relative to the centre and clamps each axis to the extent. With extent 1 and d = 3,
    // the overshoot 2 adds 4 to the sum and d becomes 1.
    Vector3f d = point - box.m_Center;
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = box.m_Extent[axis];
        if (d[axis] < -e)
        {
            const float delta = d[axis] + e;
            sum += delta * delta;
            d[axis] = -e;
        }
        else if (d[axis] > e)
        {
            const float delta = d[axis] - e;
            sum += delta * delta;
            d[axis] = e;
        }
    }
    // Returns the point itself rather than centre + d, which could differ from it by rounding.
    if (sum == 0.0f)
    {
        outPoint = point;
        outSqrDistance = 0.0f;
    }
    else
    {
        outPoint = box.m_Center + d;
        outSqrDistance = sum;
    }
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    Vector3f closest;
    float sqrDistance;
    ClosestPointToAABB(point, box, closest, sqrDistance);
    return sqrDistance;
}

namespace
{
// Extents of a box whose axes went through the linear part m (row r, column c).
template <class M> Vector3f RotatedExtent(const M& m, const Vector3f& e)
{
    Vector3f out;
    // The absolute values pick, for each output axis, the corner that reaches furthest along it. A
    // box with extents (1, 1, 0) turned 45 degrees about z gets about 0.707 + 0.707 = 1.414 on x
    // and y.
    for (int r = 0; r < 3; ++r)
        out[r] = std::fabs(m.Get(r, 0) * e.x) + std::fabs(m.Get(r, 1) * e.y) + std::fabs(m.Get(r, 2) * e.z);
    return out;
}
} // namespace

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& outBox)
{
    const Vector3f center = matrix.MultiplyPoint3(box.m_Center);
    outBox.m_Extent = RotatedExtent(matrix, box.m_Extent);
    outBox.m_Center = center;
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& outBox)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxBox bounds;
    for (int i = 0; i < 8; ++i)
        bounds.Encapsulate(matrix.MultiplyPoint3(corners[i]));
    outBox = AABB(bounds);
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& outBox)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    outBox.m_Extent = RotatedExtent(r, box.m_Extent);
    outBox.m_Center = center;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                          AABB& outBox)
{
    Matrix3x3f r;
    // The conjugate is the inverse only for a unit quaternion. The position is subtracted before
    // rotating, undoing the forward order of rotation and then translation.
    QuaternionToMatrix(Conjugate(rotation), r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    outBox.m_Extent = RotatedExtent(r, box.m_Extent);
    outBox.m_Center = center;
}

void CombineBoxes(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& outBox)
{
    MinMaxBox out;
    if (!a.IsEmpty())
        out = a;
    if (!b.IsEmpty())
    {
        // Both corners of b enter both bounds, so a b with swapped corners still counts: min 5 and
        // max 2 on an axis give 2 to 5. The box a is copied as it is.
        out.m_Min = min(min(out.m_Min, b.m_Max), b.m_Min);
        out.m_Max = max(max(out.m_Max, b.m_Min), b.m_Max);
    }
    outBox = out;
}
