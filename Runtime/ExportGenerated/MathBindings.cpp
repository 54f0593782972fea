// The math value types' natives: HalvoEngine.Quaternion, Bounds and Matrix4x4, and the editor drawing of
// HalvoEngine.Gizmos, which has nothing to draw into in a player. Inputs arrive as pointers to the
// caller's values; results go back by value. Nothing is converted from wrappers and nothing raises.

#include <cmath>

#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/AABB.h"
#include "core-math/Color.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

namespace
{
const float kMinimumForwardLength = 1e-5f;
const float kMinimumAxisLength = 1e-6f;

// The conjugate: no division by the squared length, so a quaternion that is not unit keeps its w.
Quaternionf Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    return Quaternionf(-rotation->x, -rotation->y, -rotation->z, rotation->w);
}

Quaternionf Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

Vector3f Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    return QuaternionToEuler(NormalizeSafe(*rotation));
}

Quaternionf Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf result(0, 0, 0, 1);
    if (LookRotationToQuaternion(*forward, *up, result))
        return result;
    const float length = Magnitude(*forward);
    if (length > kMinimumForwardLength)
    {
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f(0, 0, 1), *forward / length);
        MatrixToQuaternion(turn, result);
        return result;
    }
    // A script's degenerate input, not an engine fault: a plain log entry.
    LogMessage("Look rotation viewing vector is zero", 0, __FILE__, __LINE__, kLogModeLog);
    return Quaternionf(0, 0, 0, 1);
}

Quaternionf Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    return FromToQuaternion(*from, *to);
}

Quaternionf Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    const float length = Magnitude(*axis);
    if (length <= kMinimumAxisLength)
        return Quaternionf(0, 0, 0, 1);
    // In this order and in single precision, so results match to the bit.
    const float half = angle / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float sinHalf = std::sin(half);
    return Quaternionf(axis->x * sinHalf / length, axis->y * sinHalf / length, axis->z * sinHalf / length,
                       std::cos(half));
}

ScriptingBool Bounds_INTERNAL_CALL_Internal_Contains(const AABB* bounds, const Vector3f* point)
{
    return BoolToScriptingBool(bounds->Contains(*point));
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

// A singular matrix comes back as sixteen zeros.
Matrix4x4f Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* matrix)
{
    Matrix4x4f result = *matrix;
    result.Invert_Full();
    return result;
}

void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_set_color(const ColorRGBAf*) {}

#define MATH_CALL(name, function)                                                                         \
    {                                                                                                       \
        "HalvoEngine." name, reinterpret_cast<const void*>(&function)                                     \
    }

const InternalCallEntry kMathInternalCalls[] = {
    MATH_CALL("Quaternion::INTERNAL_CALL_Inverse", Quaternion_INTERNAL_CALL_Inverse),
    MATH_CALL("Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_INTERNAL_CALL_Internal_FromEulerRad),
    MATH_CALL("Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_INTERNAL_CALL_Internal_ToEulerRad),
    MATH_CALL("Quaternion::INTERNAL_CALL_LookRotation", Quaternion_INTERNAL_CALL_LookRotation),
    MATH_CALL("Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_INTERNAL_CALL_FromToRotation),
    MATH_CALL("Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_INTERNAL_CALL_AngleAxis),
    MATH_CALL("Bounds::INTERNAL_CALL_Internal_Contains", Bounds_INTERNAL_CALL_Internal_Contains),
    MATH_CALL("Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_INTERNAL_CALL_TRS),
    MATH_CALL("Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_INTERNAL_CALL_Inverse),
    MATH_CALL("Gizmos::INTERNAL_CALL_DrawLine", Gizmos_INTERNAL_CALL_DrawLine),
    MATH_CALL("Gizmos::INTERNAL_CALL_DrawWireCube", Gizmos_INTERNAL_CALL_DrawWireCube),
    MATH_CALL("Gizmos::INTERNAL_set_color", Gizmos_INTERNAL_set_color),
};
#undef MATH_CALL
} // namespace

InternalCallGroup GetMathInternalCalls()
{
    return {kMathInternalCalls, sizeof(kMathInternalCalls) / sizeof(kMathInternalCalls[0])};
}
