/*
 * Supplies arithmetic on four floats in which w counts like the other components: sums, scaling,
 * dot product, length and comparison all include it. A Vector3f enters through the constructor
 * that takes w separately and leaves through xyz. Nothing here divides, so a caller who needs a
 * normalised or projected vector has to do that step itself.
 */
#pragma once
// Vector of four floats (x, y, z, w in memory order); a plain value, all zeros by default.

#include <cmath>

#include "core-math/Vector3.h"

class Vector4f
{
public:
    // The four floats must stay adjacent and in this order, because GetPtr and operator[] address
    // them as an array starting at x.
    float x, y, z, w;

    Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    explicit Vector4f(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    void SetZero() { x = y = z = w = 0.0f; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must lie in 0 to 3; there is no range check.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    // Drops w without dividing by it, so (2, 4, 6, 2) gives (2, 4, 6).
    Vector3f xyz() const { return Vector3f(x, y, z); }

    // Exact comparison; a NaN in one component makes the vectors unequal.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
    Vector4f& operator+=(const Vector4f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }

    // Persistent fields are the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "Vector4f"; }
    // The order of the calls matches the memory order that the flag above promises.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}
inline Vector4f operator*(float s, const Vector4f& v)
{
    return v * s;
}
inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Vector4f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector4f& v)
{
    return std::sqrt(Dot(v, v));
}
// t is not clamped: 0 gives from, and a component going from 2 to 6 is 3 at t = 0.25 and 8 at t =
// 1.5.
inline Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t)
{
    return from + (to - from) * t;
}
// epsilon bounds the distance over all four components together, not each one alone; a NaN makes
// the result false.
inline bool CompareApproximately(const Vector4f& a, const Vector4f& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
