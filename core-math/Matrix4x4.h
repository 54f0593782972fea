#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index 4c + r; translation in indices 12,
// 13 and 14; a plain value. Vectors are columns multiplied on the right, points as (p, 1) and directions
// as (v, 0); A·B applies B first. Projections follow the OpenGL clip conventions (clip z in [-1, 1]).

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core-math/Vector3.h"

class Matrix3x3f;
class Quaternionf;

class Matrix4x4f
{
public:
    float m_Data[16];

    // The identity.
    Matrix4x4f() { SetIdentity(); }
    // 16 floats in memory (column-major) order.
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }

    // Rows 0 to 2 of M·(v, 1).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    void MultiplyPoint3(const Vector3f& v, Vector3f& output) const { output = MultiplyPoint3(v); }
    // Rows 0 to 2 of M·(v, 0).
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    void MultiplyVector3(const Vector3f& v, Vector3f& output) const { output = MultiplyVector3(v); }
    // M·(v, 1) divided by its w; false (output zero) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& output) const;
    // The inverse of MultiplyPoint3 for a rigid matrix (rotation and translation only).
    Vector3f InverseMultiplyPoint3Affine(const Vector3f& v) const;
    // The inverse of MultiplyVector3 for a rotation.
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const;

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Diagonal (x, y, z, 1).
    Matrix4x4f& SetScale(const Vector3f& scale);
    // The identity with v in indices 12 to 14.
    Matrix4x4f& SetTranslate(const Vector3f& v);
    // Upper-left 3x3 from m, the rest identity.
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    // Upper 3x3 R(rotation), translation position, last row (0, 0, 0, 1).
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    // As SetTR with column c of the 3x3 multiplied by scale component c.
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // Rows 0, 1, 2 of the upper 3x3 are a, b, c; no translation.
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Columns 0, 1, 2 are x, y, z, column 3 is the position.
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                    const Vector3f& z);
    // this = this·diag(v, 1).
    Matrix4x4f& Scale(const Vector3f& v);
    // this = this·T(v).
    Matrix4x4f& Translate(const Vector3f& v);
    // this = this·other; other may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& Transpose();
    // Full cofactor expansion in double.
    double GetDeterminant() const;
    // Inverts in place through InvertMatrix4x4Full; on failure the matrix becomes zero and false is returned.
    bool Invert_Full();
    bool IsIdentity(float epsilon = 0.00001f) const;

    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Each point p becomes rows 0 to 2 of M·(p, 1); strides are in bytes, source and destination may be
    // the same array.
    void TransformPoints3x4(const Vector3f* source, size_t sourceStride, Vector3f* destination,
                            size_t destinationStride, size_t count) const;
    void TransformPoints3x4(const Vector3f* source, Vector3f* destination, size_t count) const;
    // The same with the upper-left 3x3 only (no translation).
    void TransformPoints3x3(const Vector3f* source, size_t sourceStride, Vector3f* destination,
                            size_t destinationStride, size_t count) const;
    void TransformPoints3x3(const Vector3f* source, Vector3f* destination, size_t count) const;

    static const Matrix4x4f& identity();

    // Persistent fields are row by row, the memory column-major: binary reads copy the 16 floats whole and
    // transpose them on the way into memory.
    static constexpr bool kSerializedAsPlainBytes = true;
    // serialized may be the memory of values itself (the conversion then happens in place).
    static void FromSerializedBytes(const void* serialized, Matrix4x4f* values, size_t count);

    // Fields e00 ... e33 row by row (eRC is row R, column C): the transpose of the memory order.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }
};

// out = a·b (the column-major product); out may not be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out = a·b for affine matrices: rows 0 to 2 from rows 0 to 2 of both, out row 3 = (0, 0, 0, 1); out may
// not be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// Gauss-Jordan with partial pivoting. False with destination the zero matrix when the matrix is singular.
// Source and destination may be the same.
bool InvertMatrix4x4Full(const float* source, float* destination);
bool InvertMatrix4x4Full(const Matrix4x4f& source, Matrix4x4f& destination);
// Treats source as affine (last row 0, 0, 0, 1). False with destination the zero matrix when the upper
// 3x3 determinant squared is below 1e-25. Source and destination may be the same.
bool InvertAffineMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);

// True when every element differs by less than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);

// Bits 0-1 the scale kind, bit 2 an odd number of negative scale axes; a bit set, so any combination
// is a valid value.
enum TransformType : uint32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4
};
// Scale class of the upper 3x3 from its column lengths; uniformScale is the scale for class 1, else 1.
TransformType ClassifyMatrixScale(const Matrix4x4f& matrix, float& uniformScale, float tolerance);
