/*
 * Calls the script class MathCalls with native math values and compares what comes back with
 * literals or with the engine's own functions. Arguments go in by address and results are unboxed
 * into the native type, so a difference in layout between the managed and native structs shows up
 * as a wrong value. Most comparisons are to the byte, which also separates -0 from 0 and demands
 * the same order of float operations on both sides. Tests that check the log clear it first.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/Scripting/ScriptingUtility.h"
#include "core-math/AABB.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
// The alias adds no state; it gives these tests a suite name of their own on the shared fixture.
typedef XformBindingTest MathBindingsTest;

// Copies the bytes, as reading a float through an integer pointer would break the aliasing rules.
// Comparing bits tells 0.0f (0x00000000) from -0.0f (0x80000000), which == takes as equal.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(MathBindingsTest, GroupsHaveTheirCalls)
{
    EXPECT_EQ(6u, CountNatives("HalvoEngine.Quaternion::"));
    EXPECT_EQ(1u, CountNatives("HalvoEngine.Bounds::"));
    EXPECT_EQ(2u, CountNatives("HalvoEngine.Matrix4x4::"));
    EXPECT_EQ(3u, CountNatives("HalvoEngine.Gizmos::"));
}

// The 16-byte results of the quaternion calls, to the bit.
TEST_F(MathBindingsTest, QuaternionResults)
{
    // The inverse only negates x, y and z, so a zero turns into -0. It does not divide by the
    // length: w = 2 stays 2, where a true inverse would give 0.5.
    const struct
    {
        Quaternionf in;
        Quaternionf out;
    } inverses[] = {{Quaternionf(0, 0, 0, 1), Quaternionf(-0.0f, -0.0f, -0.0f, 1)},
                    {Quaternionf(0, 0, 0, 2), Quaternionf(-0.0f, -0.0f, -0.0f, 2)},
                    {Quaternionf(1, -2, 3, 4), Quaternionf(-1, 2, -3, 4)}};
    for (const auto& c : inverses)
    {
        Quaternionf in = c.in;
        EXPECT_TRUE(SameBytes(c.out, Value<Quaternionf>(Call("MathCalls", "Inverse", {&in})))) << c.in.w;
    }

    // The axis is normalised first: (0, 0, 2) at 90 degrees gives the sine and cosine of 45
    // degrees, both 0.70710677. A zero axis, or one as short as 0.000001, has no usable direction
    // and gives the identity whatever the angle.
    const struct
    {
        float degrees;
        Vector3f axis;
        Quaternionf expected;
    } angleAxis[] = {{90.0f, Vector3f(0, 0, 2), Quaternionf(0, 0, 0.70710677f, 0.70710677f)},
                     {90.0f, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)},
                     {45.0f, Vector3f(0, 0, 0.000001f), Quaternionf(0, 0, 0, 1)}};
    for (const auto& c : angleAxis)
    {
        float degrees = c.degrees;
        Vector3f axis = c.axis;
        const Quaternionf q = Value<Quaternionf>(Call("MathCalls", "AngleAxis", {&degrees, &axis}));
        // Compared one component at a time, so a failure names the component and shows its bits.
        EXPECT_EQ(Bits(c.expected.x), Bits(q.x));
        EXPECT_EQ(Bits(c.expected.y), Bits(q.y));
        EXPECT_EQ(Bits(c.expected.z), Bits(q.z));
        EXPECT_EQ(Bits(c.expected.w), Bits(q.w));
    }

    // Euler angles both ways: the engine's own conversions, the managed side's degree factors.
    Vector3f degrees(10, 20, 30);
    const Quaternionf fromEuler = Value<Quaternionf>(Call("MathCalls", "Euler", {&degrees}));
    // 0.017453292 is pi / 180 and 57.29578 is 180 / pi, as floats. The byte comparison holds only
    // while the managed side multiplies by these same values, before the native conversion here
    // and after it for EulerAngles.
    EXPECT_TRUE(SameBytes(EulerToQuaternion(degrees * 0.017453292f), fromEuler));
    // About 0.707 long, so the expected value passes through NormalizeSafe: EulerAngles accepts a
    // quaternion that is not of unit length.
    Quaternionf unnormalised(0, 0, 0.5f, 0.5f);
    EXPECT_TRUE(SameBytes(QuaternionToEuler(NormalizeSafe(unnormalised)) * 57.29578f,
                          Value<Vector3f>(Call("MathCalls", "EulerAngles", {&unnormalised}))));
    // A zero quaternion cannot be normalised and is read as the identity.
    Quaternionf zero(0, 0, 0, 0);
    EXPECT_TRUE(SameBytes(QuaternionToEuler(Quaternionf(0, 0, 0, 1)) * 57.29578f,
                          Value<Vector3f>(Call("MathCalls", "EulerAngles", {&zero}))));

    // A zero target has no direction, so the result is the identity. The second target has length
    // 3, which shows that the vectors need not be of unit length.
    Vector3f from(1, 0, 0), to(0, 0, 0);
    EXPECT_TRUE(SameBytes(Quaternionf(0, 0, 0, 1), Value<Quaternionf>(Call("MathCalls", "FromToRotation", {&from, &to}))));
    to = Vector3f(0, 3, 0);
    EXPECT_TRUE(SameBytes(FromToQuaternion(from, to), Value<Quaternionf>(Call("MathCalls", "FromToRotation", {&from, &to}))));
}

TEST_F(MathBindingsTest, LookRotation)
{
    Vector3f up(0, 1, 0);
    Vector3f forward(1, 0, 1);
    Quaternionf expected;
    // expected is only meaningful when the conversion succeeds, hence the ASSERT before it is
    // used.
    ASSERT_TRUE(LookRotationToQuaternion(forward, up, expected));
    ClearLogged();
    EXPECT_TRUE(SameBytes(expected, Value<Quaternionf>(Call("MathCalls", "LookRotation", {&forward, &up}))));
    EXPECT_TRUE(Logged().empty());

    // Parallel to up: the shortest turn from (0, 0, 1) onto it.
    forward = Vector3f(0, 2, 0);
    const Quaternionf turned = Value<Quaternionf>(Call("MathCalls", "LookRotation", {&forward, &up}));
    // Checks the effect of the turn and not its components: forward must land on the requested
    // direction, within a tolerance because of rounding.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), RotateVectorByQuat(turned, Vector3f(0, 0, 1))));
    EXPECT_TRUE(Logged().empty());

    // Zero: a plain log entry, not an error, and the identity.
    forward = Vector3f(0, 0, 0);
    EXPECT_TRUE(SameBytes(Quaternionf(0, 0, 0, 1), Value<Quaternionf>(Call("MathCalls", "LookRotation", {&forward, &up}))));
    // The log was cleared at the top and found empty after both earlier calls, so this one entry
    // belongs to the zero vector.
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Look rotation viewing vector is zero", Logged()[0].message);
    EXPECT_EQ(4, Logged()[0].mode);
}

// The 64-byte results, to the bit; a singular matrix inverts to sixteen zeros.
TEST_F(MathBindingsTest, MatrixResults)
{
    // The scale's product is 2 * 0.5 * -1 = -1, so the matrix mirrors but can still be inverted
    // below. The quaternion is normalised once and the same bytes go to both sides.
    Vector3f t(1, -2, 3), s(2, 0.5f, -1);
    Quaternionf r = NormalizeSafe(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    Matrix4x4f trs;
    trs.SetTRS(t, r, s);
    EXPECT_TRUE(SameBytes(trs, Value<Matrix4x4f>(Call("MathCalls", "TRS", {&t, &r, &s}))));

    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(trs, inverse));
    EXPECT_TRUE(SameBytes(inverse, Value<Matrix4x4f>(Call("MathCalls", "InverseMatrix", {&trs}))));

    // One zero row is enough to make the matrix singular while the other entries stay nonzero, so
    // the zero result cannot come from zero input alone.
    Matrix4x4f zeroRow = trs;
    for (int column = 0; column < 4; ++column)
        zeroRow.Get(1, column) = 0.0f;
    Matrix4x4f zeroMatrix;
    for (float& element : zeroMatrix.m_Data)
        element = 0.0f;
    for (Matrix4x4f* singular : {&zeroRow, &zeroMatrix})
    {
        const Matrix4x4f result = Value<Matrix4x4f>(Call("MathCalls", "InverseMatrix", {singular}));
        // A float comparison, so -0 would pass here, unlike in the byte checks above.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(0.0f, result.m_Data[i]) << i;
    }

    // The managed point transform over the same bytes: a bottom row of (0, 0, 0, 2) halves the point.
    Matrix4x4f halving = Matrix4x4f::identity();
    halving.Get(3, 3) = 2.0f;
    Vector3f point(4, 6, 8);
    // The transformed point has w = 2, and MultiplyPoint divides by it: (4, 6, 8) becomes (2, 3,
    // 4).
    EXPECT_EQ(Vector3f(2, 3, 4), Value<Vector3f>(Call("MathCalls", "MultiplyPoint", {&halving, &point})));
}

TEST_F(MathBindingsTest, BoundsContainTheirFaces)
{
    // Centre 0 and half-size 1, so the box runs from -1 to 1 on each axis with its faces included:
    // 1 is inside and 1.001 is not. Being outside on one axis is enough.
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        Vector3f point;
        bool inside;
    } cases[] = {{Vector3f(1, 1, 1), true},      {Vector3f(-1, 0, 0), true},   {Vector3f(0, 0, 0), true},
                 {Vector3f(1.001f, 0, 0), false}, {Vector3f(0, -1.5f, 0), false}, {Vector3f(0, 0, 2), false}};
    for (const auto& c : cases)
    {
        Vector3f point = c.point;
        EXPECT_EQ(c.inside, *static_cast<MonoBoolean*>(mono_object_unbox(Call("MathCalls", "Contains", {&box, &point}))) != 0)
            << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST_F(MathBindingsTest, ManagedValueTypeRules)
{
    // Labels for the results of ValueTypeRules, matched by position, so a rule must be added at
    // the same place on both sides. The matrix rules follow from a single index of row + column *
    // 4: (4, 0) is slot 4, which is m01, while (0, 4) is slot 16, past the last one.
    const char* const rules[] = {"a vector shorter than 1e-5 normalises to zero",
                                 "a vector of 2e-5 normalises to unit length",
                                 "== holds below a squared difference of 1e-10",
                                 "== fails above it",
                                 "an infinite vector is neither == nor != itself, yet Equals it",
                                 "the vector indexer refuses 3",
                                 "the vector indexer refuses -1",
                                 "the matrix indexer (4, 0) reads m01",
                                 "the matrix indexer refuses (0, 4)",
                                 "Lerp clamps its fraction",
                                 "Equals takes -0 for 0",
                                 "Vector3 to Vector2 and back drops z",
                                 "Euler(0, 90, 0) turns forward onto right",
                                 "Angle of a rotation with itself is 0",
                                 "Bounds contain their corners",
                                 "a ray's direction is normalised"};
    MonoArray* held = reinterpret_cast<MonoArray*>(Call("MathCalls", "ValueTypeRules", {}));
    ASSERT_NE(nullptr, held);
    // Stops the test on a length mismatch, since the loop indexes rules by the managed array's
    // length.
    ASSERT_EQ(sizeof(rules) / sizeof(rules[0]), GetScriptingArraySize(held));
    for (uintptr_t i = 0; i < GetScriptingArraySize(held); ++i)
        EXPECT_NE(0, GetScriptingArrayStart<MonoBoolean>(held)[i]) << rules[i];
}

TEST_F(MathBindingsTest, GizmosDoNothing)
{
    // Drops anything logged earlier, so the check below covers the gizmo calls alone.
    ClearLogged();
    Call("MathCalls", "DrawGizmos", {});
    EXPECT_TRUE(Logged().empty());
}
} // namespace
