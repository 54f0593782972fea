#pragma once
// Plane as a normal and a distance, four floats in that order; a plain value. A point p lies on the inner
// side when Dot(normal, p) + distance >= 0. Plane sets (a camera frustum is six) are contiguous arrays.

#include "core-math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane() : normal(0.0f, 0.0f, 0.0f), distance(0.0f) {}
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    void Set(const Vector3f& inNormal, float inDistance)
    {
        normal = inNormal;
        distance = inDistance;
    }
    const Vector3f& GetNormal() const { return normal; }
    // Signed distance when the normal has unit length; positive on the inner side.
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    bool GetSide(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }
};

// The frustum planes the culling tests take.
enum
{
    kPlaneFrustumCount = 6
};
