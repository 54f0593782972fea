/*
 * Checks quaternion conversions and rotations against results reached another way: the entry
 * formulas, products of single-axis matrices, or known turns of simple vectors. AxisRotation
 * supplies those independent matrices, built from an axis and angle without a quaternion in the
 * test. Since q and -q describe the same rotation, several tests compare through
 * ExpectSameRotation or by rotating a vector, and exact equality is kept for fixed results such as
 * fallbacks. Degenerate input is covered too: Euler poles, parallel or tiny directions and
 * opposite vectors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "tests/core-math/MathTestUtilities.h"

namespace
{
// Axis 0, 1 or 2 means x, y or z. Only one component of v is set, so this relies on a default
// Vector3f being zero to give a unit axis.
Matrix3x3f AxisRotation(int axis, float angle)
{
    Vector3f v;
    v[axis] = 1.0f;
    Matrix3x3f m;
    m.SetAxisAngle(v, angle);
    return m;
}
} // namespace

TEST(Quaternion, ToMatrixColumnsFollowTheFormulaWithoutNormalising)
{
    // A deliberately non-unit quaternion: R(q) is applied as is.
    const Quaternionf q(0.5f, -1.0f, 2.0f, 1.5f);
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Index i runs down the columns, so entries 0 to 2 are column 0. Here q has squared length 7.5
    // and entry 0 is 1 - 2 * (1 + 4) = -9, a value no pure rotation could hold, so a hidden
    // normalisation would show.
    const float expected[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                               2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                               2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m[i], expected[i]) << i;

    // The 4x4 overload must overwrite the translation and the bottom row as well as the rotation
    // part, whatever m4 held before.
    Matrix4x4f m4 = GeneralMatrix();
    QuaternionToMatrix(q, m4);
    EXPECT_EQ(Matrix3x3f(m4).GetColumn(1), m.GetColumn(1));
    EXPECT_EQ(m4.GetPosition(), Vector3f::zero());
    EXPECT_EQ(m4.Get(3, 0), 0.0f);
    EXPECT_EQ(m4.Get(3, 3), 1.0f);

    const Vector3f v(0.3f, -2.0f, 1.25f);
    // RotateVectorByQuat must apply the same unnormalised formula, or the two results would differ
    // by far more than the tolerance.
    ExpectNear(m.MultiplyVector3(v), RotateVectorByQuat(q, v), 1e-4f);
}

TEST(Quaternion, EulerAppliesZThenXThenY)
{
    const Vector3f euler(0.4f, -1.3f, 2.2f);
    // With column vectors the rightmost factor acts first, so this product turns about z, then x,
    // then y.
    const Matrix3x3f expected =
        AxisRotation(1, euler.y) * AxisRotation(0, euler.x) * AxisRotation(2, euler.z);
    Matrix3x3f actual;
    QuaternionToMatrix(EulerToQuaternion(euler), actual);
    ExpectNear(expected, actual);

    // A quarter turn about y takes +z to +x; about x takes +y to +z.
    ExpectNear(Vector3f(1, 0, 0),
               RotateVectorByQuat(EulerToQuaternion(Vector3f(0, kPI / 2, 0)), Vector3f(0, 0, 1)));
    ExpectNear(Vector3f(0, 0, 1),
               RotateVectorByQuat(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)), Vector3f(0, 1, 0)));
    // The product applies the right quaternion first.
    const Quaternionf qx = EulerToQuaternion(Vector3f(0.7f, 0, 0));
    const Quaternionf qy = EulerToQuaternion(Vector3f(0, 0.9f, 0));
    const Vector3f v(1, 2, 3);
    ExpectNear(RotateVectorByQuat(qy, RotateVectorByQuat(qx, v)), RotateVectorByQuat(qy * qx, v));
}

TEST(Quaternion, EulerRoundTripsIntoTheWrappedRange)
{
    // Keeps |sin x| near 0.9985, short of the poles at x = ±π/2, where y and z can no longer be
    // told apart and no round trip is possible.
    const float limit = std::asin(0.999f) - 0.01f;
    const float xs[] = {0.0f, 0.5f, -0.5f, limit, -limit, 1e-3f};
    const float yzs[] = {0.0f, 1.0f, -1.0f, 3.0f, -3.0f, kPI, -2.5f};
    for (float x : xs)
        for (float y : yzs)
            for (float z : yzs)
            {
                const Vector3f back = QuaternionToEuler(EulerToQuaternion(Vector3f(x, y, z)));
                const float expected[3] = {x, y, z};
                for (int i = 0; i < 3; ++i)
                {
                    // The accepted range is one full turn shifted down by 0.0001, since 6.2830853
                    // is 2π - 0.0001. An input of -1 therefore comes back as about 5.283, and the
                    // remainder below brings the difference back to 0.
                    EXPECT_GE(back[i], -0.0001f);
                    EXPECT_LE(back[i], 6.2830853f);
                    // Compare on the circle: the wrapped angle may differ by a full turn.
                    const float difference = std::remainder(back[i] - expected[i], kTwoPI);
                    EXPECT_NEAR(difference, 0.0f, 2e-4f)
                        << "(" << x << ", " << y << ", " << z << ") axis " << i;
                }
            }
}

TEST(Quaternion, MatrixToEulerPolesAndWrapping)
{
    // Starting from 9s shows that the zeros checked below were really written.
    Vector3f euler(9, 9, 9);
    EXPECT_TRUE(MatrixToEuler(Matrix3x3f(), euler));
    EXPECT_EQ(euler, Vector3f::zero());

    // x = π/2 makes R12 = -1.
    Matrix3x3f down = AxisRotation(0, kPI / 2) * AxisRotation(2, 0.3f);
    // Pins the entry to exactly -1 so that the pole case does not depend on rounding in the
    // product.
    down.Get(1, 2) = -1.0f;
    // At a pole, y and z turn about the same axis, so only their combination is defined. The
    // function reports this with false but still fills in the angles, with z set to 0 even though
    // the matrix was built with a z turn of 0.3.
    EXPECT_FALSE(MatrixToEuler(down, euler));
    EXPECT_FLOAT_EQ(euler.x, kPI / 2);
    EXPECT_EQ(euler.z, 0.0f);

    Matrix3x3f up = AxisRotation(0, -kPI / 2);
    EXPECT_FALSE(MatrixToEuler(up, euler));
    // This is -π/2 wrapped up by a full turn, 3π/2, so wrapping applies at the poles too.
    EXPECT_FLOAT_EQ(euler.x, 4.712389f);
    EXPECT_EQ(euler.z, 0.0f);

    // Angles just below zero stay as they are, so rounding noise does not jump to nearly 2π:
    // -0.00005 is kept, while -0.001 becomes about 6.2822.
    struct Case
    {
        float angle;
        float expected;
    } cases[] = {
        {-0.00005f, -0.00005f}, {-0.001f, kTwoPI - 0.001f}, {0.5f, 0.5f}, {-kPI / 2, kTwoPI - kPI / 2}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(MatrixToEuler(AxisRotation(1, c.angle), euler));
        EXPECT_NEAR(euler.y, c.expected, 2e-6f) << c.angle;
        ASSERT_TRUE(MatrixToEuler(AxisRotation(2, c.angle), euler));
        EXPECT_NEAR(euler.z, c.expected, 2e-6f) << c.angle;
    }
}

TEST(Quaternion, MatrixToQuaternionOnEveryBranch)
{
    // Positive trace, then each diagonal element leading a negative trace.
    const Quaternionf cases[] = {
        EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)),
        AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.0f),
        AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.0f),
        AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.0f),
        AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 1)), kPI),
    };
    // The trace is 1 + 2cos(angle), so 3 radians gives about -0.98 and the turn's own axis has the
    // largest diagonal entry. The half turn about (1, 1, 1) makes all three diagonal entries -1/3,
    // a tie that must still resolve.
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        // The sign is lost in the matrix, so back may be -q.
        ExpectSameRotation(q, back);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }

    // A uniformly scaled rotation still gives a unit quaternion.
    Matrix3x3f scaled;
    QuaternionToMatrix(cases[0], scaled);
    scaled.Scale(Vector3f(2, 2, 2));
    Quaternionf back;
    MatrixToQuaternion(scaled, back);
    EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
}

TEST(Quaternion, LookRotation)
{
    // A non-default starting value proves that a failed call resets the matrix instead of leaving
    // it alone.
    Matrix3x3f m = AxisRotation(0, 1.0f);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f(0, 1, 0), &m));
    ExpectNear(Matrix3x3f(), m, 0.0f);
    m = AxisRotation(0, 1.0f);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &m));
    ExpectNear(Matrix3x3f(), m, 0.0f);
    // A forward vector this short counts as having no direction, just like zero.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 1e-6f), Vector3f(0, 1, 0), &m));

    const Vector3f forward(1, 0, 1);
    // Neither input is unit length, so the function has to normalise both. The columns are right,
    // up and forward, with right = up × forward: (0, 1, 0) × (1, 0, 1) = (1, 0, -1).
    ASSERT_TRUE(LookRotationToMatrix(forward, Vector3f(0, 3, 0), &m));
    ExpectNear(Normalize(forward), m.GetColumn(2));
    ExpectNear(Vector3f(0, 1, 0), m.GetColumn(1));
    ExpectNear(Normalize(Vector3f(1, 0, -1)), m.GetColumn(0));

    Quaternionf q(1, 2, 3, 4);
    // Unlike the matrix form, the quaternion form leaves its output untouched on failure.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, -1, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    ASSERT_TRUE(LookRotationToQuaternion(forward, Vector3f(0, 1, 0), q));
    ExpectNear(Normalize(forward), RotateVectorByQuat(q, Vector3f(0, 0, 1)));
}

TEST(Quaternion, FromToRotation)
{
    // Opposite vectors have a zero cross product, so it gives no axis and some perpendicular one
    // must be found. The skew case covers a direction that lies along no coordinate axis.
    struct Case
    {
        const char* name;
        Vector3f from, to;
    } cases[] = {{"general", Vector3f(1, 0, 0), Vector3f(0, 3, 4)},
                 {"unnormalised", Vector3f(0, 0, 5), Vector3f(1, 1, 0)},
                 {"opposite x", Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
                 {"opposite y", Vector3f(0, 2, 0), Vector3f(0, -1, 0)},
                 {"opposite skew", Vector3f(1, 2, 3), Vector3f(-1, -2, -3)},
                 {"nearly equal", Vector3f(1, 0, 0), Vector3f(1, 1e-4f, 0)}};
    for (const Case& c : cases)
    {
        const Quaternionf q = FromToQuaternion(c.from, c.to);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f) << c.name;
        ExpectNear(Normalize(c.to), RotateVectorByQuat(q, Normalize(c.from)), 2e-4f);
    }

    // Opposite vectors turn by π: w is 0.
    EXPECT_NEAR(FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 0, -1)).w, 0.0f, 1e-6f);
    EXPECT_EQ(FromToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0)), Quaternionf::identity());
    // A zero or tiny vector on either side has no direction to turn from or to, so the result is
    // exactly the identity.
    EXPECT_EQ(FromToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1e-6f, 0)), Quaternionf::identity());
}

TEST(Quaternion, SlerpEndpointsAndMidpoint)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    const Quaternionf far = AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0f);
    const Quaternionf near = EulerToQuaternion(Vector3f(0.12f, 0.21f, 0.3f));
    // The three ends cover a wide arc, a nearly equal pair and an end whose dot product with a is
    // negative.
    for (const Quaternionf& b : {far, near, -far})
    {
        // Slerp takes the shorter arc by flipping the end's sign when the dot product is negative,
        // so at t = 1 it returns -b, the same rotation as b.
        const Quaternionf sign = Dot(a, b) < 0.0f ? -b : b;
        EXPECT_TRUE(CompareApproximately(Slerp(a, b, 0.0f), a, 1e-5f));
        EXPECT_TRUE(CompareApproximately(Slerp(a, b, 1.0f), sign, 1e-5f));
    }

    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 2);
    ExpectSameRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 4),
                       Slerp(Quaternionf::identity(), quarter, 0.5f));
    // The negated end point takes the short way too.
    ExpectSameRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 4),
                       Slerp(Quaternionf::identity(), -quarter, 0.5f));
}

TEST(Quaternion, AxisAngleRoundTrip)
{
    Vector3f axis;
    float angle;
    QuaternionToAxisAngle(AxisAngleToQuaternion(Normalize(Vector3f(1, -2, 2)), 1.2f), axis, angle);
    ExpectNear(Normalize(Vector3f(1, -2, 2)), axis);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    // The identity has no axis of its own, so x with angle 0 is the agreed answer.
    QuaternionToAxisAngle(Quaternionf::identity(), axis, angle);
    EXPECT_EQ(axis, Vector3f(1, 0, 0));
    EXPECT_EQ(angle, 0.0f);
}
