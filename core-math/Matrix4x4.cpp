/*
 * Builds, multiplies, inverts and applies column-major 4x4 matrices. Several builders first write
 * a base (zero, identity or a rotation) and then overwrite parts of it, so the order of their
 * steps matters. Full products and transposes go through float kernels, while the two inverses are
 * worked out here, one by elimination and one by cofactors. Both inverses copy their source before
 * writing and so can run in place; the product functions need a separate output. Serialized
 * matrices arrive row by row and are transposed in pairs when the CPU has AVX, otherwise one at a
 * time.
 */
#include "core-math/Matrix4x4.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/MatrixKernels.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Quaternion.h"

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    SetFromMatrix3x3(m);
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& output) const
{
    // Row 3 of M·(v, 1). For an affine matrix this is 1 and the division changes nothing.
    const float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    // Only an exact zero is refused. A tiny w passes and gives very large coordinates, and a
    // negative w (a point behind a perspective camera) also returns true.
    if (w == 0.0f)
    {
        output = Vector3f::zero();
        return false;
    }
    output = MultiplyPoint3(v) / w;
    return true;
}

Vector3f Matrix4x4f::InverseMultiplyPoint3Affine(const Vector3f& v) const
{
    // Undoes the steps in reverse: the translation was added last, so it comes off before the
    // rotation is undone.
    return InverseMultiplyVector3Affine(v - GetPosition());
}

Vector3f Matrix4x4f::InverseMultiplyVector3Affine(const Vector3f& v) const
{
    // Dot products with the three columns, which is the transposed 3x3 times v. This equals the
    // inverse only for orthonormal columns: an axis of length 2 would return its component
    // multiplied by 4 after a round trip.
    return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                    m_Data[4] * v.x + m_Data[5] * v.y + m_Data[6] * v.z,
                    m_Data[8] * v.x + m_Data[9] * v.y + m_Data[10] * v.z);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& element : m_Data)
        element = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    SetPosition(v);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    // Supplies the zero translation and the last row, which the 3x3 copy below does not touch.
    SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    // Written after the conversion, so whatever that left in indices 12 to 14 is replaced.
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    // Scaling columns gives R·S, so a point is scaled along its own axes before it is rotated. The
    // translation is set afterwards and stays unscaled.
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of R·p + t is R⁻¹·p - R⁻¹·t. The conjugate stands for R⁻¹, which holds for unit
    // quaternions only.
    QuaternionToMatrix(Conjugate(rotation), *this);
    // Reads the inverse rotation just stored in the 3x3, so it has to follow the conversion.
    SetPosition(MultiplyVector3(-position));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = (*rows[row])[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    // All 16 elements are written below, so no reset is needed first.
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    // Row 3 is scaled too, which keeps the product exact for projection matrices. Column 3, the
    // translation, is unchanged.
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= v.x;
        Get(row, 1) *= v.y;
        Get(row, 2) *= v.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // Only column 3 changes, and it is built from columns 0 to 2, so the rows can be updated in
    // place in any order. With an x scale of 2 and position x of 5, translating by (3, 0, 0) gives
    // 2·3 + 5 = 11.
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // The kernel's output may not overlap its inputs, so the product is built apart and copied
    // back. This also makes m *= m work.
    float product[16];
    MultiplyMatrices4x4(m_Data, other.m_Data, product);
    std::memcpy(m_Data, product, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    TransposeMatrix4x4(m_Data, m_Data);
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // A product of two floats is exact in double, so rounding starts only at the subtractions and
    // sums.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = static_cast<double>(Get(row, column));

    // 2x2 minors of the lower two rows, then the cofactor expansion along the upper two.
    const double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double c0 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double c1 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    const double c2 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
    const double c3 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double c4 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
    const double c5 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
    // Each upper minor is paired with the lower minor of the two remaining columns, and the sign
    // is the parity of that column order. c1 uses columns 0 and 2, s4 columns 1 and 3; the order
    // 0, 2, 1, 3 is one swap, hence the minus.
    return c0 * s5 - c1 * s4 + c2 * s3 + c3 * s2 - c4 * s1 + c5 * s0;
}

bool Matrix4x4f::Invert_Full()
{
    // Source and destination can be the same array because the elimination works on its own copy.
    return InvertMatrix4x4Full(m_Data, m_Data);
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    return CompareApproximately(*this, Matrix4x4f::identity(), epsilon);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the field of view, turned from degrees to radians: 90 gives 45 degrees, about 0.785,
    // and so a cotangent of 1.
    const float halfAngle = fovy * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow SetPerspectiveCotan, which stores the undivided cotangent here. With 90
    // degrees and an aspect of 2, x is scaled by 0.5 and y by 1.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // Negative when zFar is beyond zNear; the two must differ, as both depth terms divide by it.
    // For near 1 and far 3, index 10 is -2 and index 14 is -3: z = -1 gives -1/1 = -1, and z = -3
    // gives 3/3 = 1.
    const float depth = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / depth;
    m_Data[14] = 2.0f * zNear * zFar / depth;
    // Makes clip w equal to -z, so the view looks down negative z. Index 15 stays 0 from SetZero.
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    // Each axis gets a scale and an offset that take its bounds to -1 and 1: left 0 and right 4
    // give 0.5·x - 1. Opposite bounds must differ, or the divisions are by zero.
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(bottom + top) / (top - bottom);
    // The minus turns distances along negative z into increasing depth: near 1 and far 3 give -z -
    // 2, so z = -1 maps to -1 and z = -3 to 1.
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

namespace
{
const Vector3f& PointAt(const Vector3f* base, size_t stride, size_t index)
{
    // The stride counts bytes, not vectors, so points can sit inside larger records: with a stride
    // of 24, index 2 is at byte 48.
    return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const uint8_t*>(base) + stride * index);
}

Vector3f& PointAt(Vector3f* base, size_t stride, size_t index)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<uint8_t*>(base) + stride * index);
}
} // namespace

void Matrix4x4f::TransformPoints3x4(const Vector3f* source, size_t sourceStride, Vector3f* destination,
                                    size_t destinationStride, size_t count) const
{
    // MultiplyPoint3 returns a finished vector before the store, so a point can be overwritten by
    // its own result. A destination that runs ahead of the source in the same memory would
    // overwrite points not yet read.
    for (size_t i = 0; i < count; ++i)
        PointAt(destination, destinationStride, i) = MultiplyPoint3(PointAt(source, sourceStride, i));
}

void Matrix4x4f::TransformPoints3x4(const Vector3f* source, Vector3f* destination, size_t count) const
{
    TransformPoints3x4(source, sizeof(Vector3f), destination, sizeof(Vector3f), count);
}

void Matrix4x4f::TransformPoints3x3(const Vector3f* source, size_t sourceStride, Vector3f* destination,
                                    size_t destinationStride, size_t count) const
{
    // For directions: the translation is left out, and results are not normalized, so scale in the
    // matrix changes their length.
    for (size_t i = 0; i < count; ++i)
        PointAt(destination, destinationStride, i) = MultiplyVector3(PointAt(source, sourceStride, i));
}

void Matrix4x4f::TransformPoints3x3(const Vector3f* source, Vector3f* destination, size_t count) const
{
    TransformPoints3x3(source, sizeof(Vector3f), destination, sizeof(Vector3f), count);
}

const Matrix4x4f& Matrix4x4f::identity()
{
    // Built on the first call, so other static initializers can use it whatever their order.
    static const Matrix4x4f kIdentity;
    return kIdentity;
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Row 3 of both inputs is taken as (0, 0, 0, 1) and not read. Elements of out are stored while
    // a and b are still being read, which is why out has to be separate.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            float sum = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                        a.Get(row, 2) * b.Get(2, column);
            // The implied 1 at the bottom of b's last column brings in a's translation; the
            // implied 0 of the other columns drops it.
            if (column == 3)
                sum += a.Get(row, 3);
            out.Get(row, column) = sum;
        }
        out.Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(&a, &b, &result);
    return result;
}

bool InvertMatrix4x4Full(const float* source, float* destination)
{
    // Rows of [M | I].
    float rowData[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Turns the column-major input into rows. Everything is copied before destination is
            // written, which allows an in-place inverse.
            rowData[row][column] = source[column * 4 + row];
            rowData[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    // Swaps exchange these pointers rather than eight floats, so all later steps must go through
    // rows, not rowData.
    float* rows[4] = {rowData[0], rowData[1], rowData[2], rowData[3]};

    for (int step = 0; step < 4; ++step)
    {
        // One pass from the bottom brings the largest pivot candidate up; a row moves only when strictly
        // greater, so equal candidates keep their order.
        for (int row = 3; row > step; --row)
            if (std::fabs(rows[row][step]) > std::fabs(rows[row - 1][step]))
            {
                // With 1, 5, 3, 4 in the first column, the pass swaps 4 above 3, leaves 5, then
                // swaps 5 above 1, giving 5, 1, 4, 3.
                float* swap = rows[row];
                rows[row] = rows[row - 1];
                rows[row - 1] = swap;
            }
        const float pivot = rows[step][step];
        // The pivot is the largest magnitude left in its column, so zero means the whole remainder
        // is zero and the matrix is singular. The test is exact: a nearly singular matrix still
        // succeeds, with very large elements.
        if (pivot == 0.0f)
        {
            for (int i = 0; i < 16; ++i)
                destination[i] = 0.0f;
            return false;
        }
        for (int row = step + 1; row < 4; ++row)
        {
            // At most 1 in magnitude because of the pivoting, which limits the growth of rounding
            // errors.
            const float factor = rows[row][step] / pivot;
            if (factor == 0.0f)
                continue;
            // Columns left of step are already zero in both rows. Running to 8 applies the same
            // operation to the right half.
            for (int column = step; column < 8; ++column)
                rows[row][column] -= factor * rows[step][column];
        }
    }

    // Back substitution on the upper triangle.
    for (int step = 3; step >= 0; --step)
    {
        // The forward pass has returned on any zero pivot, so this division has a nonzero divisor.
        const float inversePivot = 1.0f / rows[step][step];
        for (int column = 4; column < 8; ++column)
            rows[step][column] *= inversePivot;
        for (int row = step - 1; row >= 0; --row)
        {
            // The left half is not updated in this phase; its entries above the diagonal are still
            // the right factors, since clearing one column does not alter the columns to its left.
            const float factor = rows[row][step];
            if (factor == 0.0f)
                continue;
            for (int column = 4; column < 8; ++column)
                rows[row][column] -= factor * rows[step][column];
        }
    }

    // The row swaps already acted on the right half as well, so the result needs no reordering.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination[column * 4 + row] = rows[row][column + 4];
    return true;
}

bool InvertMatrix4x4Full(const Matrix4x4f& source, Matrix4x4f& destination)
{
    return InvertMatrix4x4Full(source.m_Data, destination.m_Data);
}

bool InvertAffineMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    // Later reads use this copy, so writing destination cannot disturb them when it is also the
    // source.
    const Matrix4x4f m = source;
    // The six signed terms of the upper 3x3 determinant.
    const float products[6] = {
        m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2),  m.Get(0, 1) * m.Get(1, 2) * m.Get(2, 0),
        m.Get(0, 2) * m.Get(1, 0) * m.Get(2, 1),  -m.Get(0, 2) * m.Get(1, 1) * m.Get(2, 0),
        -m.Get(0, 1) * m.Get(1, 0) * m.Get(2, 2), -m.Get(0, 0) * m.Get(1, 2) * m.Get(2, 1)};
    // Summing the signs apart keeps the cancellation to one subtraction.
    float positive = 0.0f, negative = 0.0f;
    for (float product : products)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    }
    const float determinant = positive + negative;
    // Squaring covers mirrored matrices, whose determinant is negative. The limit is about 3.2e-13
    // in magnitude: a uniform scale of 0.0001 gives 1e-12 and passes, 0.00005 gives 1.25e-13 and
    // fails.
    if (determinant * determinant < 1e-25f)
    {
        destination.SetZero();
        return false;
    }

    const float inverseDeterminant = 1.0f / determinant;
    destination.SetIdentity();
    // Transposed cofactors over the determinant: element (r, c) of the inverse comes from the
    // minor that leaves out row c and column r.
    destination.Get(0, 0) = (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) * inverseDeterminant;
    destination.Get(1, 0) = -(m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) * inverseDeterminant;
    destination.Get(2, 0) = (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0)) * inverseDeterminant;
    destination.Get(0, 1) = -(m.Get(0, 1) * m.Get(2, 2) - m.Get(0, 2) * m.Get(2, 1)) * inverseDeterminant;
    destination.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(0, 2) * m.Get(2, 0)) * inverseDeterminant;
    destination.Get(2, 1) = -(m.Get(0, 0) * m.Get(2, 1) - m.Get(0, 1) * m.Get(2, 0)) * inverseDeterminant;
    destination.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(0, 2) * m.Get(1, 1)) * inverseDeterminant;
    destination.Get(1, 2) = -(m.Get(0, 0) * m.Get(1, 2) - m.Get(0, 2) * m.Get(1, 0)) * inverseDeterminant;
    destination.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0)) * inverseDeterminant;
    // Needs all nine elements above, as it sends the old position through the new inverse 3x3. A
    // scale of 2 with position x of 6 inverts to a scale of 0.5 and position -3.
    destination.SetPosition(-destination.MultiplyVector3(m.GetPosition()));
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated comparison makes a NaN difference count as unequal, so NaN elements, or equal
    // infinities, return false.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

TransformType ClassifyMatrixScale(const Matrix4x4f& matrix, float& uniformScale, float tolerance)
{
    // Lengths carry no sign, so a mirrored axis looks like a plain one and
    // kOddNegativeScaleTransform is not returned from here.
    const float lengths[3] = {Magnitude(matrix.GetAxisX()), Magnitude(matrix.GetAxisY()),
                              Magnitude(matrix.GetAxisZ())};
    float lo = lengths[0], hi = lengths[0];
    for (float length : lengths)
    {
        lo = length < lo ? length : lo;
        hi = length > hi ? length : hi;
    }
    uniformScale = 1.0f;
    const double t = static_cast<double>(tolerance);
    // Checked before the ratio, so lengths near 1 count as unscaled. With a tolerance of 0.01,
    // lengths from 0.995 to 1.005 end here.
    if (static_cast<double>(lo) >= 1.0 - t && static_cast<double>(hi) <= 1.0 + t)
        return kNoScaleTransform;
    // Guards the division below; a collapsed axis counts as non-uniform even when all three are
    // zero.
    if (lo == 0.0f)
        return kNonUniformScaleTransform;
    if (static_cast<double>(hi) / static_cast<double>(lo) < 1.0 + t)
    {
        // The shortest length stands for all three. At a tolerance of 0.01, lengths 2 and 2.01
        // have ratio 1.005 and report 2, while 2 and 2.1 are non-uniform.
        uniformScale = lo;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

namespace
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Two matrices at a time, one in each half of the 256-bit registers: the transpose then costs half the
// shuffles per matrix, which is what bounds the plain version. Each matrix's four columns then go out as
// two 256-bit stores instead of four 128-bit ones.
__attribute__((target("avx"))) void TransposeFromRowsAVX(const float* rows, float* columns, size_t count)
{
    size_t i = 0;
    for (; i + 2 <= count; i += 2, rows += 32, columns += 32)
    {
        // The low half holds a row of the first matrix, the high half the same row of the second.
        // All 32 floats are loaded before the first store, which is what permits in-place use.
        __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rows)), _mm_loadu_ps(rows + 16), 1);
        __m256 r1 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rows + 4)), _mm_loadu_ps(rows + 20), 1);
        __m256 r2 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rows + 8)), _mm_loadu_ps(rows + 24), 1);
        __m256 r3 =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rows + 12)), _mm_loadu_ps(rows + 28), 1);
        // Within each half, the unpacks interleave rows 0 with 1 and 2 with 3, and the shuffles
        // join those pairs into columns: r0 ends as column 0, r1 as column 1, and so on.
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
        const __m256 t1 = _mm256_unpacklo_ps(r2, r3);
        const __m256 t2 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
        r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
        // 0x20 joins the low halves, the first matrix; 0x31 below joins the high halves, the
        // second.
        _mm256_storeu_ps(columns, _mm256_permute2f128_ps(r0, r1, 0x20));
        _mm256_storeu_ps(columns + 8, _mm256_permute2f128_ps(r2, r3, 0x20));
        _mm256_storeu_ps(columns + 16, _mm256_permute2f128_ps(r0, r1, 0x31));
        _mm256_storeu_ps(columns + 24, _mm256_permute2f128_ps(r2, r3, 0x31));
    }
    // An odd count leaves one matrix, and both pointers already stand on it: for a count of 3, the
    // loop ran once and moved them 32 floats.
    if (i < count)
        TransposeMatrix4x4(rows, columns);
}

bool HasAVX()
{
    // The CPU is queried once and the answer kept. Running the AVX routine without this check
    // would fault on a processor that lacks those instructions.
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif
} // namespace

void Matrix4x4f::FromSerializedBytes(const void* serialized, Matrix4x4f* values, size_t count)
{
    // The bytes are read directly as floats, so they need float alignment and the machine's own
    // byte order.
    const float* rows = static_cast<const float*>(serialized);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (count >= 2 && HasAVX())
    {
        // Treats the array as one run of floats, which relies on a matrix being exactly 16 floats
        // with no padding.
        TransposeFromRowsAVX(rows, values[0].m_Data, count);
        return;
    }
#endif
    // Also covers counts of 0 and 1. Each matrix is transposed within its own 16 floats, so
    // in-place conversion does not touch its neighbors.
    for (size_t i = 0; i < count; ++i)
        TransposeMatrix4x4(rows + i * 16, values[i].m_Data);
}
