#pragma once
// Quaternion of four floats (x, y, z, w; w is the scalar part), a plain value. q stands for the rotation
// R(q) of QuaternionToMatrix, applied without normalising q. Euler angles are radians applied z, then x,
// then y.

#include <cmath>

#include "core-math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

class Quaternionf
{
public:
    float x, y, z, w;

    // The identity rotation.
    Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit Quaternionf(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    // All four components 0 (not a rotation; the start of accumulations).
    void SetZero() { x = y = z = w = 0.0f; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    // this = this·q (Hamilton product: q applies first).
    Quaternionf& operator*=(const Quaternionf& q);
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
    static Quaternionf zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

    // Persistent fields are the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Hamilton product a·b: the rotation b followed by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return q * s;
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
// The normalised quaternion, or the identity when the length is below 1e-5.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length > 0.00001f ? q / length : Quaternionf::identity();
}
inline bool IsFinite(const Quaternionf& q)
{
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// The inverse rotation of a unit quaternion (its conjugate).
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
// Same rotation (q and -q are the same rotation).
inline bool CompareRotationApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001f)
{
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}

// R(q)·v, with R(q) exactly as QuaternionToMatrix builds it.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// R(q); the 4x4 form has no translation and last row (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);

// qy·qx·qz of the angles in radians.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles in radians wrapped into [-0.0001, 2π - 0.0001], through QuaternionToMatrix and MatrixToEuler.
Vector3f QuaternionToEuler(const Quaternionf& q);

// The rotation that takes the direction of from to that of to; either vector shorter than 1e-5 gives
// the identity.
void FromToQuaternion(const Vector3f& from, const Vector3f& to, Quaternionf& out);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// The rotation whose z axis is forward and whose y axis lies in the plane of forward and up. False, with
// out untouched, when forward is too short or parallel to up.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

void Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& out);
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// Component-wise blend along the shorter arc, normalised.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);

// Rotation of angle radians about a unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);
// The unit axis and angle in radians of a unit quaternion; the identity gives axis (1, 0, 0), angle 0.
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle);
