#pragma once
// A half line: an origin and a unit direction; a plain value.

#include "core-math/Vector3.h"

class Ray
{
public:
    Vector3f origin;
    Vector3f direction;

    Ray() : origin(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 1.0f) {}
    Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}
    Vector3f GetPoint(float distance) const { return origin + direction * distance; }
};
