#pragma once
// Axis-aligned boxes in two forms: AABB (centre and half sizes, what bounds are stored as) and MinMaxBox
// (corners, what accumulating code grows from empty). Plain values; every function here is stateless.

#include <limits>

#include "core-math/Vector3.h"

class Matrix4x4f;
class Quaternionf;
class MinMaxBox;

class AABB
{
public:
    Vector3f m_Center;
    // Half sizes; a valid box has no negative component.
    Vector3f m_Extent;

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxBox& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f& GetCenter() { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corner k has +extent on x for bit 0 of k, on y for bit 1, on z for bit 2.
    void GetCorners(Vector3f outCorners[8]) const;
    // Boundary inclusive.
    bool Contains(const Vector3f& point) const;
    // Grows the box just enough to hold the point.
    void Encapsulate(const Vector3f& point);

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    // Centre then extent, the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

class MinMaxBox
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // The empty box.
    MinMaxBox() { Init(); }
    MinMaxBox(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxBox(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    // Makes the box empty: minimum +infinity, maximum -infinity.
    void Init()
    {
        const float inf = std::numeric_limits<float>::infinity();
        m_Min = Vector3f(inf, inf, inf);
        m_Max = Vector3f(-inf, -inf, -inf);
    }
    // Empty when the minimum is exactly (+inf, +inf, +inf) or the maximum exactly (-inf, -inf, -inf).
    bool IsEmpty() const;
    bool IsValid() const { return !IsEmpty(); }

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = min(m_Min, point);
        m_Max = max(m_Max, point);
    }
    // Indices 0 to 3 run around the low-z face as (low x, low y), (high x, low y), (high x, high y),
    // (low x, high y); 4 to 7 repeat that around the high-z face.
    void GetCorners(Vector3f outCorners[8]) const;
};

inline AABB::AABB(const MinMaxBox& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// The point of the box nearest to point and its squared distance; a point inside gives itself and 0.
void ClosestPointToAABB(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);

// The box around the transformed box: centre through rows 0 to 2 of the matrix, extents through the
// absolute upper 3x3. Perspective is ignored.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& outBox);
// The box around the eight transformed corners (rows 0 to 2, no perspective division).
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& outBox);
// As TransformAABB with the rotation and then the translation.
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& outBox);
// The inverse of TransformAABBByPositionRotation (up to the growth of rotated boxes).
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                          AABB& outBox);

// The box around both; an empty box adds nothing, two empty boxes give the empty box.
void CombineBoxes(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& outBox);
