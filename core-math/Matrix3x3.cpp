/*
 * Builds, combines and inverts 3x3 matrices and converts them to and from Euler angles and
 * quaternions. Elements are addressed as Get(row, column) and vectors are taken as columns, so a *
 * b applies b first. SetAxisAngle and EulerToMatrix go through a quaternion, Invert through a 4x4
 * matrix. MatrixToEuler and MatrixToQuaternion expect a pure rotation, without scale.
 */
#include "core-math/Matrix3x3.h"

#include <cmath>

#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

Matrix3x3f::Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
{
    Get(0, 0) = m00;
    Get(0, 1) = m01;
    Get(0, 2) = m02;
    Get(1, 0) = m10;
    Get(1, 1) = m11;
    Get(1, 2) = m12;
    Get(2, 0) = m20;
    Get(2, 1) = m21;
    Get(2, 2) = m22;
}

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& element : m_Data)
        element = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& scale)
{
    for (int row = 0; row < 3; ++row)
    {
        // Multiplies whole columns, which equals this * diag(scale): the scale acts on a vector
        // before the old matrix does.
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // A separate result keeps a and b intact while they are still being read.
    Matrix3x3f result;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column);
    return result;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Visits only the pairs above the diagonal; going over all nine elements would swap each pair
    // twice and change nothing.
    for (int row = 0; row < 3; ++row)
        for (int column = row + 1; column < 3; ++column)
        {
            const float swap = Get(row, column);
            Get(row, column) = Get(column, row);
            Get(column, row) = swap;
        }
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f embedded(*this);
    const bool success = InvertMatrix4x4Full(embedded.m_Data, embedded.m_Data);
    // A failed inversion left the zero matrix, which is what this matrix becomes.
    *this = Matrix3x3f(embedded);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // Rotation of one unit vector onto another without trigonometry (Möller and Hughes); the kernel
    // works on rows.
    const double kEpsilon = 0.000001;
    // For unit inputs e is the cosine of the angle and v the axis scaled by its sine; other
    // lengths break the thresholds and the formula below.
    const Vector3f v = Cross(from, to);
    const float e = Dot(from, to);
    float m[3][3];
    if (static_cast<double>(e) > 1.0 - kEpsilon)
    {
        SetIdentity();
        return *this;
    }
    if (static_cast<double>(e) < -1.0 + kEpsilon)
    {
        // Nearly opposite: turn half way round an axis perpendicular to from. The basis (from, up, left)
        // maps to (-from, up, -left).
        Vector3f left(0.0f, from.z, -from.y);
        // left is from × the x axis, which vanishes when from lies along x, so the y axis takes
        // over. From (1, 0, 0) this gives left (0, 0, 1), up (0, 1, 0) and the matrix diag(-1, 1,
        // -1).
        if (static_cast<double>(from.y * from.y + from.z * from.z) < kEpsilon)
            left = Vector3f(-from.z, 0.0f, from.x);
        left /= std::sqrt(Dot(left, left));
        const Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = -from[r] * from[c] + up[r] * up[c] - left[r] * left[c];
    }
    else
    {
        // The branch above keeps 1 + e from reaching 0. Turning x onto y has e = 0, v = (0, 0, 1)
        // and h = 1, so the first column becomes (0, 1, 0).
        const float h = 1.0f / (1.0f + e);
        const float hvx = h * v.x;
        const float hvz = h * v.z;
        const float hvxy = hvx * v.y;
        const float hvxz = hvx * v.z;
        const float hvyz = hvz * v.y;
        m[0][0] = e + hvx * v.x;
        m[0][1] = hvxy - v.z;
        m[0][2] = hvxz + v.y;
        m[1][0] = hvxy + v.z;
        m[1][1] = e + h * v.y * v.y;
        m[1][2] = hvyz - v.x;
        m[2][0] = hvxz - v.y;
        m[2][1] = hvyz + v.x;
        m[2][2] = e + hvz * v.z;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = m[r][c];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    QuaternionToMatrix(AxisAngleToQuaternion(axis, angle), *this);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = (*rows[row])[column];
    return *this;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    const Vector3f z = forward / forwardLength;
    const Vector3f xUnnormalized = Cross(up, z);
    const float xLength = Magnitude(xUnnormalized);
    // Reached when up is zero or parallel to forward, as no sideways axis exists then.
    if (xLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    const Vector3f x = xUnnormalized / xLength;
    // Rebuilding y from z and x means up need not be perpendicular to forward.
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;
    out->SetColumn(0, x);
    out->SetColumn(1, y);
    out->SetColumn(2, z);
    return true;
}

namespace
{
float WrapAngle(float angle)
{
    // Negative angles move up a turn, so -1.5707964 becomes 4.712389, while noise just below 0
    // stays instead of jumping to nearly a full turn.
    if (angle < -0.0001f)
        return angle + 6.2831855f;
    if (angle > 6.2830853f)
        return angle - 6.2831855f;
    return angle;
}
} // namespace

bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler)
{
    const float r12 = matrix.Get(1, 2);
    if (r12 < 0.999f && r12 > -0.999f)
    {
        // Reads the angles of Ry * Rx * Rz, where r12 is -sin x and the other four elements share
        // the factor cos x, which is positive here and drops out of atan2.
        euler.x = WrapAngle(std::asin(-r12));
        euler.y = WrapAngle(std::atan2(matrix.Get(0, 2), matrix.Get(2, 2)));
        euler.z = WrapAngle(std::atan2(matrix.Get(1, 0), matrix.Get(1, 1)));
        return true;
    }
    if (r12 <= -0.999f)
    {
        // Near this pole y and z turn about the same axis and only y - z can be read, so z is set
        // to 0 and y takes it all; at the other pole it is y + z.
        euler.x = kPI * 0.5f;
        euler.y = WrapAngle(std::atan2(matrix.Get(0, 1), matrix.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    if (r12 >= 0.999f)
    {
        euler.x = 4.712389f;
        euler.y = WrapAngle(std::atan2(-matrix.Get(0, 1), matrix.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    // NaN elements: no angles can be read.
    euler = Vector3f::zero();
    return false;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation the trace is 4w² - 1, so s is 2w and f is 1 / (4w). The identity has
        // trace 3, s 2 and w 1.
        const float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        const float f = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Start from the largest diagonal element so the square root stays well away from 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        // s is twice the size of component i: diag(-1, 1, -1) picks i = 1 and s = sqrt(4) = 2, so
        // y is 1 and the rest 0.
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from q.x needs x, y and z to lie next to each other in that order.
        float* axes = &q.x;
        axes[i] = s * 0.5f;
        const float f = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        axes[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        axes[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    // Takes out the length error left by rounding or by a matrix that is not quite orthonormal.
    q = q / Magnitude(q);
}

void EulerToMatrix(const Vector3f& euler, Matrix3x3f& matrix)
{
    QuaternionToMatrix(EulerToQuaternion(euler), matrix);
}
