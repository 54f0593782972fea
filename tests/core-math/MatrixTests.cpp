/*
 * Checks 3x3 and 4x4 matrices: storage layout, products, builders, inverses, classification,
 * projections and point transforms. Vectors are columns, so in a * b the matrix b acts first, and
 * the translation sits in elements 12 to 14. Fast paths are compared with a slower equivalent,
 * such as the reference product, the full inverse or the point-by-point methods. Affine routines
 * and full ones get different inputs, because the affine ones ignore the last row and the full
 * ones must honour it. Failed inversions must return false and leave zeros in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/MatrixKernels.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "tests/core-math/MathTestUtilities.h"

namespace
{
const Vector3f kPosition(1.0f, -2.0f, 3.5f);
// Uneven and mirrored, with determinant 2 * 0.5 * -3 = -3, so code that assumes a uniform or
// positive scale shows up.
const Vector3f kScale(2.0f, 0.5f, -3.0f);

Quaternionf SomeRotation()
{
    return EulerToQuaternion(Vector3f(0.3f, -1.1f, 2.0f));
}
} // namespace

// The storage index is column * 4 + row, or column * 3 + row for 3x3, so row 1, column 2 is
// element 9. The size checks rule out padding, which lets a matrix be handled as a plain float
// array.
TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationAt12)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(m[12], 7.0f);
    EXPECT_EQ(m[13], 8.0f);
    EXPECT_EQ(m[14], 9.0f);
    m.Get(1, 2) = 42.0f;
    EXPECT_EQ(m[4 * 2 + 1], 42.0f);
    EXPECT_EQ(sizeof(Matrix4x4f), 16 * sizeof(float));

    Matrix3x3f m3;
    m3.Get(2, 1) = 5.0f;
    EXPECT_EQ(m3[3 * 1 + 2], 5.0f);
    EXPECT_EQ(sizeof(Matrix3x3f), 9 * sizeof(float));
}

TEST(Matrix4x4, ProductAppliesTheRightMatrixFirst)
{
    Matrix4x4f translate, rotate;
    translate.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    // A quarter turn about z takes the x axis to the y axis.
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kPI * 0.5f), rotate);

    // T·R rotates first: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    ExpectNear(Vector3f(10.0f, 1.0f, 0.0f), (translate * rotate).MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f)));
    // R·T translates first: (11, 0, 0) -> (0, 11, 0).
    ExpectNear(Vector3f(0.0f, 11.0f, 0.0f), (rotate * translate).MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f)));
    // Directions ignore the translation.
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), (translate * rotate).MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f)));
}

TEST(Matrix4x4, KernelMatchesReferenceAndAllowsOutputAliasingTheRightOperand)
{
    const Matrix4x4f a = GeneralMatrix();
    Matrix4x4f b;
    b.SetTRS(kPosition, SomeRotation(), kScale);
    // Computed before the aliased call below, which overwrites its own right operand.
    const Matrix4x4f expected = ReferenceProduct(a, b);

    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    ExpectNear(expected, out, 1e-4f);

    Matrix4x4f aliased = b;
    // The output is the storage of the right operand, so each result column must be worked out
    // from the old column before that column is overwritten. The left operand is not covered by
    // this permission.
    MultiplyMatrices4x4(a.m_Data, aliased.m_Data, aliased.m_Data);
    ExpectNear(expected, aliased, 1e-4f);

    // operator*= goes through a temporary, so a matrix may be multiplied by itself.
    Matrix4x4f square = a;
    square *= square;
    ExpectNear(ReferenceProduct(a, a), square, 1e-4f);
}

TEST(Matrix4x4, AffineProductUsesTheUpperThreeRowsOnly)
{
    Matrix4x4f a, b;
    a.SetTRS(kPosition, SomeRotation(), kScale);
    b.SetTRS(Vector3f(-4.0f, 0.5f, 2.0f), EulerToQuaternion(Vector3f(1.0f, 0.2f, -0.4f)), Vector3f::one());
    // Junk in the last row of the inputs must not reach the result.
    a.Get(3, 0) = 9.0f;
    b.Get(3, 2) = -7.0f;
    // The expected result comes from copies with those elements cleared, as if the last rows were
    // 0, 0, 0, 1.
    Matrix4x4f cleanA = a, cleanB = b;
    cleanA.Get(3, 0) = 0.0f;
    cleanB.Get(3, 2) = 0.0f;

    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    ExpectNear(ReferenceProduct(cleanA, cleanB), out, 1e-4f);
    EXPECT_EQ(out.Get(3, 0), 0.0f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, TRSBuildersMatchTheirProducts)
{
    const Quaternionf q = SomeRotation();
    Matrix4x4f t, r, s;
    t.SetTranslate(kPosition);
    QuaternionToMatrix(q, r);
    s.SetScale(kScale);

    Matrix4x4f trs;
    trs.SetTRS(kPosition, q, kScale);
    ExpectNear(t * r * s, trs);

    Matrix4x4f tr;
    tr.SetTR(kPosition, q);
    ExpectNear(t * r, tr);

    Matrix4x4f inverse;
    inverse.SetTRInverse(kPosition, q);
    // The inverse of T·R is the transposed rotation applied after moving back by the position, so
    // no general inversion is needed.
    ExpectNear(Matrix4x4f::identity(), inverse * tr);

    // Scale and Translate post-multiply, over all four rows.
    Matrix4x4f general = GeneralMatrix();
    Matrix4x4f scaled = general;
    // Multiplies the first three columns by x, y and z of the scale. The last row takes part too:
    // element (3, 0) goes from 0.25 to 0.25 * 2 = 0.5.
    scaled.Scale(kScale);
    ExpectNear(ReferenceProduct(general, s), scaled);
    Matrix4x4f translated = general;
    // Changes just the last column. Its bottom element becomes 0.25 * 1 + -0.5 * -2 + 1 * 3.5 +
    // 1.5 = 6.25, which would stay 1.5 if the last row were taken as affine.
    translated.Translate(kPosition);
    ExpectNear(ReferenceProduct(general, t), translated);
}

TEST(Matrix4x4, BasisSetters)
{
    const Vector3f a(1.0f, 2.0f, 3.0f), b(4.0f, 5.0f, 6.0f), c(7.0f, 8.0f, 9.0f);
    Matrix4x4f rows;
    // The vectors become rows here, so element (0, 2) is a.z. SetPositionAndBasis below makes them
    // columns.
    rows.SetBasisTransposed(a, b, c);
    EXPECT_EQ(rows.Get(0, 2), 3.0f);
    EXPECT_EQ(rows.Get(2, 0), 7.0f);
    EXPECT_EQ(rows.GetPosition(), Vector3f::zero());

    Matrix4x4f columns;
    columns.SetPositionAndBasis(kPosition, a, b, c);
    EXPECT_EQ(columns.GetAxisX(), a);
    EXPECT_EQ(columns.GetAxisZ(), c);
    EXPECT_EQ(columns.GetPosition(), kPosition);
    EXPECT_EQ(columns.Get(3, 3), 1.0f);
    EXPECT_EQ(columns.Get(3, 1), 0.0f);

    Matrix4x4f transposed = columns;
    transposed.Transpose();
    EXPECT_EQ(transposed.Get(0, 3), columns.Get(3, 0));
    EXPECT_EQ(transposed.Get(3, 0), kPosition.x);
}

TEST(Matrix4x4, FullInverseOfGeneralMatrixInPlace)
{
    const Matrix4x4f m = GeneralMatrix();
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
    // The product is formed by the reference code, so a fault in the optimised multiply can't hide
    // one in the inverse.
    ExpectNear(Matrix4x4f::identity(), ReferenceProduct(m, inverse), 1e-5f);

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(inPlace.Invert_Full());
    ExpectNear(inverse, inPlace, 0.0f + 1e-6f);

    // A leading zero pivot needs the row exchange.
    const float permutation[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    Matrix4x4f swapped(permutation), swappedInverse;
    ASSERT_TRUE(InvertMatrix4x4Full(swapped, swappedInverse));
    ExpectNear(Matrix4x4f::identity(), swapped * swappedInverse);
}

TEST(Matrix4x4, SingularMatricesInvertToZeroAndFalse)
{
    // A zero column makes the determinant 0 wherever it stands. Varying its position makes
    // elimination run out of pivots at different steps.
    struct Case
    {
        const char* name;
        int zeroColumn;
        bool affine;
    } cases[] = {{"full, first column zero", 0, false},
                 {"full, third column zero", 2, false},
                 {"affine, first column zero", 0, true},
                 {"affine, second column zero", 1, true}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(kPosition, SomeRotation(), kScale);
        for (int row = 0; row < 4; ++row)
            m.Get(row, c.zeroColumn) = 0.0f;
        // Filled with non-zero values beforehand, so the zeros checked below must have been
        // written by the failing call.
        Matrix4x4f out = GeneralMatrix();
        const bool ok = c.affine ? InvertAffineMatrix4x4(m, out) : InvertMatrix4x4Full(m, out);
        EXPECT_FALSE(ok) << c.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f) << c.name << " element " << i;
    }

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1.0f, 0.0f, 2.0f));
    // Inverts in place, so on failure the input itself is replaced by zeros.
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);
}

TEST(Matrix4x4, AffineInverseMatchesFullInverse)
{
    Matrix4x4f m;
    // kScale gives a negative determinant, -3. The limit applies to its square, 9, so mirrored
    // matrices invert like others.
    m.SetTRS(kPosition, SomeRotation(), kScale);
    Matrix4x4f affine, full;
    ASSERT_TRUE(InvertAffineMatrix4x4(m, affine));
    ASSERT_TRUE(InvertMatrix4x4Full(m, full));
    ExpectNear(full, affine, 1e-5f);
    EXPECT_EQ(affine.Get(3, 3), 1.0f);

    // A tiny but regular scale (det² just above 1e-25) still inverts; smaller fails.
    Matrix4x4f small;
    // The translation is left at zero here, so the scale alone decides whether the limit is met.
    small.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f)); // det 1e-12, det² 1e-24
    EXPECT_TRUE(InvertAffineMatrix4x4(small, affine));
    small.SetScale(Vector3f(1e-5f, 1e-4f, 1e-4f)); // det² 1e-26
    EXPECT_FALSE(InvertAffineMatrix4x4(small, affine));
}

TEST(Matrix3x3, InverseAndInverseTranspose)
{
    Matrix4x4f trs;
    trs.SetTRS(kPosition, SomeRotation(), kScale);
    const Matrix3x3f m(trs);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    // A default-constructed Matrix3x3f is the identity.
    ExpectNear(Matrix3x3f(), m * inverse);

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    // Turns inverse into its transpose in place. The later inverse.Transpose() turns it back, so
    // product is multiplied by the plain inverse; the order of these steps matters.
    inverse.Transpose();
    ExpectNear(inverse, inverseTranspose);

    Matrix3x3f product = m;
    product.MultiplyInPlace(inverse.Transpose());
    ExpectNear(Matrix3x3f(), product);
}

TEST(Matrix4x4, DeterminantInDouble)
{
    Matrix4x4f m;
    m.SetTRS(kPosition, SomeRotation(), kScale);
    EXPECT_NEAR(m.GetDeterminant(), static_cast<double>(kScale.x * kScale.y * kScale.z), 1e-5);

    // A permutation with one swap has determinant -1; a matrix with two equal rows 0.
    const float permutation[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Matrix4x4f(permutation).GetDeterminant(), -1.0);
    // The entries are multiples of 0.25, so their products are exact in double and the terms
    // cancel to 0 without a tolerance.
    Matrix4x4f repeated = GeneralMatrix();
    for (int column = 0; column < 4; ++column)
        repeated.Get(2, column) = repeated.Get(0, column);
    EXPECT_EQ(repeated.GetDeterminant(), 0.0);
}

TEST(Matrix4x4, ClassifyMatrixScale)
{
    // The scale is judged by the lengths of the axes, so a mirrored -0.5 counts as 0.5 and a
    // rotation doesn't disturb it. In the cases without a uniform scale, 1 is expected as the
    // reported factor.
    struct Case
    {
        const char* name;
        Vector3f scale;
        TransformType expected;
        float expectedUniform;
    } cases[] = {{"rotation only", Vector3f(1.0f, 1.0f, 1.0f), kNoScaleTransform, 1.0f},
                 {"within tolerance", Vector3f(1.00001f, 0.99999f, 1.0f), kNoScaleTransform, 1.0f},
                 {"uniform 2", Vector3f(2.0f, 2.0f, 2.0f), kUniformScaleTransform, 2.0f},
                 {"mirrored uniform", Vector3f(-0.5f, 0.5f, 0.5f), kUniformScaleTransform, 0.5f},
                 {"non-uniform", Vector3f(1.0f, 2.0f, 1.0f), kNonUniformScaleTransform, 1.0f},
                 {"collapsed axis", Vector3f(0.0f, 2.0f, 2.0f), kNonUniformScaleTransform, 1.0f}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(kPosition, SomeRotation(), c.scale);
        // An impossible factor to start with, so a case that leaves it unwritten fails.
        float uniform = -1.0f;
        EXPECT_EQ(ClassifyMatrixScale(m, uniform, 0.0001f), c.expected) << c.name;
        EXPECT_NEAR(uniform, c.expectedUniform, 1e-5f) << c.name;
    }
}

TEST(Matrix4x4, CompareApproximatelyIsStrictPerElement)
{
    Matrix4x4f a, b;
    // Both matrices start as the identity, where element 7 is 0, so they differ by exactly 0.5 in
    // one place. A difference equal to the tolerance counts as unequal.
    b[7] = 0.5f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.5f));
    EXPECT_TRUE(CompareApproximately(a, b, 0.5001f));
    EXPECT_TRUE(a.IsIdentity());
    EXPECT_FALSE(b.IsIdentity());
}

TEST(Matrix4x4, ProjectionsFollowOpenGLClipSpace)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(perspective[5], 1.0f, 1e-6f); // cot(45°)
    EXPECT_NEAR(perspective[0], 0.5f, 1e-6f);
    // With -1 here and 0 in element 15, w becomes -z: the camera looks along negative z and w is
    // the distance in front of it.
    EXPECT_EQ(perspective[11], -1.0f);
    EXPECT_EQ(perspective[15], 0.0f);
    Vector3f clip;
    ASSERT_TRUE(perspective.PerspectiveMultiplyPoint3(Vector3f(0.0f, 0.0f, -1.0f), clip));
    EXPECT_NEAR(clip.z, -1.0f, 1e-5f);
    // For near 1 and far 101, clip z is -1.02 * z - 2.02, divided by w = -z. At z = -101 that is
    // 101 / 101 = 1, and at z = -1 it is -1 / 1 = -1.
    ASSERT_TRUE(perspective.PerspectiveMultiplyPoint3(Vector3f(0.0f, 0.0f, -101.0f), clip));
    EXPECT_NEAR(clip.z, 1.0f, 1e-5f);
    // The eye plane has w = 0.
    EXPECT_FALSE(perspective.PerspectiveMultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f), clip));

    Matrix4x4f cotan;
    // Takes the cotangent directly and has no aspect ratio, so x and y get the same factor.
    cotan.SetPerspectiveCotan(3.0f, 0.5f, 10.0f);
    EXPECT_EQ(cotan[0], 3.0f);
    EXPECT_EQ(cotan[5], 3.0f);
    EXPECT_FLOAT_EQ(cotan[14], 2.0f * 0.5f * 10.0f / (0.5f - 10.0f));

    Matrix4x4f ortho;
    // Near and far are distances, so the near corner has z = -0.5. For x the mapping is x / 4 -
    // 0.5, which takes -2 to -1 and 6 to 1.
    ortho.SetOrtho(-2.0f, 6.0f, 1.0f, 3.0f, 0.5f, 4.5f);
    ExpectNear(Vector3f(-1.0f, -1.0f, -1.0f), ortho.MultiplyPoint3(Vector3f(-2.0f, 1.0f, -0.5f)));
    ExpectNear(Vector3f(1.0f, 1.0f, 1.0f), ortho.MultiplyPoint3(Vector3f(6.0f, 3.0f, -4.5f)));
    // The last row stays 0, 0, 0, 1, so w is 1 and MultiplyPoint3 needs no division.
    EXPECT_EQ(ortho[15], 1.0f);
    EXPECT_EQ(ortho[3], 0.0f);
}

TEST(Matrix4x4, TransformPointsStridedAndContiguous)
{
    Matrix4x4f m;
    m.SetTRS(kPosition, SomeRotation(), kScale);
    // The extra fields after the position make the stride larger than the point, so code that
    // ignores the stride reads u and v as coordinates.
    struct Vertex
    {
        Vector3f position;
        float u, v;
    };
    Vertex vertices[3] = {{Vector3f(1, 2, 3), 7, 8}, {Vector3f(-1, 0, 4), 7, 8}, {Vector3f(0, 0, 0), 7, 8}};
    Vector3f points[3];
    // Strides are in bytes and may differ between input and output: whole vertices are stepped
    // over on one side, packed points on the other.
    m.TransformPoints3x4(&vertices[0].position, sizeof(Vertex), points, sizeof(Vector3f), 3);
    Vector3f directions[3];
    m.TransformPoints3x3(&vertices[0].position, sizeof(Vertex), directions, sizeof(Vector3f), 3);
    for (int i = 0; i < 3; ++i)
    {
        // Has to run before the in-place call below, which overwrites the original positions.
        ExpectNear(m.MultiplyPoint3(vertices[i].position), points[i]);
        ExpectNear(m.MultiplyVector3(vertices[i].position), directions[i]);
    }

    // In place over a strided array leaves the other fields alone.
    m.TransformPoints3x4(&vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 3);
    for (int i = 0; i < 3; ++i)
    {
        ExpectNear(points[i], vertices[i].position);
        EXPECT_EQ(vertices[i].u, 7.0f);
    }

    // Unit vectors pick out single columns of the matrix: the 3x3 form returns the scaled axes,
    // and the 3x4 form adds the translation.
    Vector3f contiguous[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    Vector3f out[2];
    m.TransformPoints3x3(contiguous, out, 2);
    ExpectNear(m.GetAxisX(), out[0]);
    ExpectNear(m.GetAxisY(), out[1]);
    m.TransformPoints3x4(contiguous, out, 2);
    ExpectNear(m.GetAxisX() + kPosition, out[0]);
}
