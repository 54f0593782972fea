/*
 * Converts quaternions to and from other rotation forms and blends between them. One shared
 * routine expands a quaternion into matrix columns; Euler angles, from-to and look rotations are
 * read or built through a temporary Matrix3x3f. The blends negate one input when the dot product
 * is negative, which keeps them on the shorter arc.
 */
#include "core-math/Quaternion.h"

#include <cmath>

#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"

namespace
{
// Columns of R(q) into a column-major matrix with the given column stride.
void FillRotation(const Quaternionf& q, float* m, int stride)
{
    // Doubling first turns each product below into a term such as 2xy. A half turn about z, q =
    // (0, 0, 1, 0), gives zz = 2 and so the diagonal -1, -1, 1.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;
    m[stride + 0] = xy - wz;
    m[stride + 1] = 1.0f - (xx + zz);
    m[stride + 2] = yz + wx;
    m[2 * stride + 0] = xz + wy;
    m[2 * stride + 1] = yz - wx;
    m[2 * stride + 2] = 1.0f - (xx + yy);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    FillRotation(q, out.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    FillRotation(q, out.m_Data, 4);
    // FillRotation writes only rows 0 to 2 of the first three columns; without these lines the
    // other seven elements would keep whatever out held before.
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[12] = out.m_Data[13] = out.m_Data[14] = 0.0f;
    out.m_Data[15] = 1.0f;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    return qy * qx * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f matrix;
    QuaternionToMatrix(q, matrix);
    Vector3f euler;
    MatrixToEuler(matrix, euler);
    return euler;
}

void FromToQuaternion(const Vector3f& from, const Vector3f& to, Quaternionf& out)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
    {
        out = Quaternionf::identity();
        return;
    }
    Matrix3x3f matrix;
    matrix.SetFromToRotation(from / fromLength, to / toLength);
    MatrixToQuaternion(matrix, out);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Quaternionf q;
    FromToQuaternion(from, to, q);
    return q;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f matrix;
    if (!LookRotationToMatrix(forward, up, &matrix))
        return false;
    MatrixToQuaternion(matrix, out);
    return true;
}

void Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& out)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        target = -b;
        d = -d;
    }
    // For unit inputs d is the cosine of the angle between them, and acos(0.95) is about 0.318, so
    // sinAngle is at least about 0.31 in this branch. With d = 0 and t = 0.5 both weights are
    // 0.707.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        out = (a * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / sinAngle;
    }
    else
    {
        // Close rotations: a normalised linear blend avoids dividing by a tiny sine.
        const Quaternionf blended = a + (target - a) * t;
        out = blended / Magnitude(blended);
    }
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf q;
    Slerp(a, b, t, q);
    return q;
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // With unit inputs and t in [0, 1], the sign choice keeps the blend at least about 0.707 long,
    // far from the identity fallback.
    const Quaternionf target = Dot(a, b) < 0.0f ? -b : b;
    return NormalizeSafe(a + (target - a) * t);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    // The axis is not normalised here, so its length scales the vector part of the result.
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle)
{
    const Quaternionf n = NormalizeSafe(q);
    // The clamp guards against rounding: acos of a value just above 1 is NaN. A w of 0.7071 gives
    // 2 * 0.7854, a quarter turn.
    angle = 2.0f * std::acos(clamp(n.w, -1.0f, 1.0f));
    const float sinSquared = 1.0f - n.w * n.w;
    const float s = sinSquared > 0.0f ? std::sqrt(sinSquared) : 0.0f;
    // s is the sine of half the angle. It also vanishes for w near -1, where the angle comes out
    // near 2π and the axis is just as undetermined.
    if (s < 0.000001f)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    else
        axis = Vector3f(n.x / s, n.y / s, n.z / s);
}
