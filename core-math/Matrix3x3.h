#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index 3c + r; a plain value. Vectors are
// columns multiplied on the right.

#include "core-math/Vector3.h"

class Matrix4x4f;
class Quaternionf;

class Matrix3x3f
{
public:
    float m_Data[9];

    // The identity.
    Matrix3x3f() { SetIdentity(); }
    // Elements row by row (mRC is row R, column C).
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
               float m22);
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int column) const { return Vector3f(Get(0, column), Get(1, column), Get(2, column)); }
    void SetColumn(int column, const Vector3f& v)
    {
        Get(0, column) = v.x;
        Get(1, column) = v.y;
        Get(2, column) = v.z;
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Transposed matrix times v (the inverse for rotations).
    Vector3f InverseMultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Diagonal (x, y, z).
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Multiplies columns 0, 1, 2 by scale.x, y, z (this = this·diag(scale)).
    Matrix3x3f& Scale(const Vector3f& scale);
    // this = this·other.
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
    Matrix3x3f& operator*=(const Matrix3x3f& other) { return MultiplyInPlace(other); }
    Matrix3x3f& Transpose();
    float GetDeterminant() const;
    // Inverts through InvertMatrix4x4Full; on failure the matrix becomes all zeros and false is returned.
    bool Invert();
    // Invert, then transpose (the normal matrix).
    bool InvertTranspose();
    // Rotation taking unit vector from to unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    // Rotation of angle radians about a unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rows 0, 1, 2 are a, b and c.
    Matrix3x3f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
};

// this·other as a new matrix.
Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// Columns x, y, z of a rotation whose z axis is forward. False with out the identity when forward is
// shorter than 1e-5 or parallel to up; false with out untouched when the basis is not orthonormal.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out);
// Euler angles (radians, z then x then y) of a rotation matrix, each wrapped into [-0.0001, 2π - 0.0001].
// False at the poles (|R12| >= 0.999), where z is set to 0.
bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler);
// The unit quaternion of a rotation matrix.
void MatrixToQuaternion(const Matrix3x3f& matrix, Quaternionf& q);
// The rotation matrix of Euler angles in radians (Ry·Rx·Rz).
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& matrix);
