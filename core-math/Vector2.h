/*
 * Supplies the arithmetic on pairs of floats that Rectf, among others, builds on. Compound
 * operators change the vector in place, while the free functions return a new one. The length
 * functions rest on Dot, and of the two normalising functions only NormalizeSafe handles a vector
 * too short to divide by. Equality is exact; CompareApproximately is the form with a tolerance.
 */
#pragma once
// Vector of two floats (x, y in memory order); a plain value.

#include <cmath>

#include "core-math/FloatConversion.h"

class Vector2f
{
public:
    // y must directly follow x, because GetPtr and operator[] reach it as the next float after x.
    float x, y;

    Vector2f() : x(0.0f), y(0.0f) {}
    Vector2f(float inX, float inY) : x(inX), y(inY) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must be 0 or 1; there is no range check.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison: 0 equals -0, and a vector holding a NaN is unequal even to itself.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // s must not be 0, or the components become infinite or NaN.
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    static Vector2f zero() { return Vector2f(0.0f, 0.0f); }

    // Persistent fields are the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "Vector2f"; }
    // Visits the fields in declaration order, which has to stay in step with the plain-bytes flag
    // above.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator*(float s, const Vector2f& v)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator/(const Vector2f& v, float s)
{
    return Vector2f(v.x / s, v.y / s);
}
inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}
// The zero vector divides 0 by 0 and gives NaNs.
inline Vector2f Normalize(const Vector2f& v)
{
    return v / Magnitude(v);
}
// The normalised vector, or defaultV when the length is below 1e-5.
inline Vector2f NormalizeSafe(const Vector2f& v, const Vector2f& defaultV = Vector2f::zero())
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : defaultV;
}
// t is not clamped, so values outside [0, 1] extrapolate: from (0, 0) to (4, 2) with t = 1.5 gives
// (6, 3).
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t)
{
    return from + (to - from) * t;
}
// Compares squared distances, which saves the square root. Vectors (3, 4) apart have 25 on the
// left and so match from epsilon 5 upwards.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
