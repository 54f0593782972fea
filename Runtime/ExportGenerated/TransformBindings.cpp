// HalvoEngine.Transform: placement in local and world space, the hierarchy, conversions, look-at and
// rotation about an axis. Each native converts `this`, then reads the transform's local fields or calls
// one operation of Transform, which notifies the hierarchy itself.

#include <cmath>

#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "core-math/Matrix3x3.h"

namespace
{
// Compared with a squared length, so the real cutoff is about 0.00316, the square root of 1e-5.
const float kMinimumAxisSqrLength = 1e-5f;
// Compared with a plain length, so although the number equals the one above, it stands for a far
// shorter vector.
const float kMinimumLookLength = 1e-5f;

// Fixes the target type of the conversion for the natives below, which test the result for null
// before using it.
Transform* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<Transform>(self);
}

// q = (u sin(angle / 2), cos(angle / 2)) of the normalised axis; false for an axis too short to turn about.
bool AxisTurn(const Vector3f& axis, float angle, Quaternionf& turn)
{
    // Must come before Normalize, which would divide by a length near zero. On false, turn is left
    // as the caller had it, so callers must not use it.
    if (SqrMagnitude(axis) <= kMinimumAxisSqrLength)
        return false;
    const Vector3f u = Normalize(axis);
    const float halfSin = std::sin(angle * 0.5f);
    // The angle is in radians, as std::sin takes it. For axis (0, 2, 0) and angle pi, u is (0, 1,
    // 0) and halfSin is 1, so the turn is (0, 1, 0, 0) up to rounding: half a revolution about Y.
    turn = Quaternionf(u.x * halfSin, u.y * halfSin, u.z * halfSin, std::cos(angle * 0.5f));
    return true;
}

// Local values, as stored.

void Transform_INTERNAL_get_localPosition(ScriptingObjectWrapper* self, Vector3f* value)
{
    // The value is written only for a converted self, so otherwise the caller's storage is
    // unchanged. The other getters that fill a pointer work the same way.
    if (Transform* transform = Self(self))
        *value = transform->GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalPosition(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObjectWrapper* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObjectWrapper* self, const Quaternionf* value)
{
    // The quaternion is passed on as given; unlike the rotate natives below, this one does not
    // normalise it first.
    if (Transform* transform = Self(self))
        transform->SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObjectWrapper* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalScale(*value);
}

void Transform_INTERNAL_get_localEulerAngles(ScriptingObjectWrapper* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalEulerAngles();
}

void Transform_INTERNAL_set_localEulerAngles(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalEulerAngles(*value);
}

// World values.

void Transform_INTERNAL_get_position(ScriptingObjectWrapper* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetPosition();
}

void Transform_INTERNAL_set_position(ScriptingObjectWrapper* self, const Vector3f* value)
{
    // The script's value is in world space, so it goes through SetPosition and is not written to
    // the local field.
    if (Transform* transform = Self(self))
        transform->SetPosition(*value);
}

void Transform_INTERNAL_get_rotation(ScriptingObjectWrapper* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetRotation();
}

void Transform_INTERNAL_set_rotation(ScriptingObjectWrapper* self, const Quaternionf* value)
{
    if (Transform* transform = Self(self))
        transform->SetRotation(*value);
}

// Three numbers cannot hold the shear that a rotated child gets under an unevenly scaled parent,
// so the result can be an approximation. The table offers no matching setter.
void Transform_INTERNAL_get_lossyScale(ScriptingObjectWrapper* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetWorldScaleLossy();
}

void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectWrapper* self, Matrix4x4f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalToWorldMatrix();
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectWrapper* self, Matrix4x4f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetWorldToLocalMatrix();
}

// Conversions: the result returned by value.

Vector3f Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Transform* transform = Self(self);
    // Conversions return by value, so a failed self must still produce something: the zero vector,
    // which may also be a genuine result.
    return transform != nullptr ? transform->TransformPointUpHierarchy(*point) : Vector3f(0, 0, 0);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformPoint(*point) : Vector3f(0, 0, 0);
}

Vector3f Transform_INTERNAL_CALL_TransformDirection(ScriptingObjectWrapper* self, const Vector3f* direction)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->TransformDirection(*direction) : Vector3f(0, 0, 0);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectWrapper* self,
                                                           const Vector3f* direction)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformDirection(*direction) : Vector3f(0, 0, 0);
}

// Rotation about an axis and look-at.

// The axis lies in the parent's space, the space the local rotation is expressed in: the turn comes
// first in the product (q ⊗ p).
void Transform_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectWrapper* self, const Vector3f* axis, float angle)
{
    Transform* transform = Self(self);
    Quaternionf turn;
    // The null test comes first so that a failed self ends the call there. A too-short axis also
    // returns, leaving the rotation exactly as it was.
    if (transform == nullptr || !AxisTurn(*axis, angle, turn))
        return;
    // Each product adds a little rounding error, and scripts may turn a transform every frame.
    // Normalising before storing keeps the quaternion from drifting away from unit length.
    transform->SetLocalRotation(NormalizeSafe(turn * transform->GetLocalRotation()));
}

// The world axis brought into the transform's own space turns it from the inside (p ⊗ q).
void Transform_INTERNAL_CALL_RotateAround(ScriptingObjectWrapper* self, const Vector3f* axis, float angle)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    Quaternionf turn;
    // The axis needs the transform to be converted first, which is why the null test stands apart
    // here. The length test then applies to the converted axis.
    if (!AxisTurn(transform->InverseTransformDirection(*axis), angle, turn))
        return;
    // With world rotation R and world turn W, W R equals R (R⁻¹ W R). R is the parent's rotation
    // times the local one, so multiplying the local rotation on the right by the inner turn gives
    // the world turn without touching the parent.
    transform->SetLocalRotation(NormalizeSafe(transform->GetLocalRotation() * turn));
}

// Builds a world rotation from the direction to the target and the up vector. If those two give no
// rotation, it falls back to the turn that carries the Z axis onto the direction, and if the
// target is practically at the transform it changes nothing.
void Transform_INTERNAL_CALL_LookAt(ScriptingObjectWrapper* self, const Vector3f* target, const Vector3f* up)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    // Both points are in world space, so the direction is too; this is why the result is stored
    // with SetRotation and not as a local rotation.
    const Vector3f direction = *target - transform->GetPosition();
    Quaternionf rotation(0, 0, 0, 1);
    if (!LookRotationToQuaternion(direction, *up, rotation))
    {
        const float length = Magnitude(direction);
        // Keeps the division below away from zero and leaves the old rotation in place, since a
        // target at the transform's own position gives no direction to face.
        if (length <= kMinimumLookLength)
            return;
        Matrix3x3f turn;
        // The fallback ignores up. For a target 5 units straight above, direction is (0, 5, 0),
        // which divided by 5 gives (0, 1, 0), and the matrix turns (0, 0, 1) onto it. The roll
        // about that direction is therefore not steered by the caller.
        turn.SetFromToRotation(Vector3f(0, 0, 1), direction / length);
        MatrixToQuaternion(turn, rotation);
    }
    transform->SetRotation(rotation);
}

// Hierarchy.

ScriptingObjectWrapper* Transform_get_parent(ScriptingObjectWrapper* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? WrapObjectForScripts(transform->GetParent()) : nullptr;
}

void Transform_set_parent(ScriptingObjectWrapper* self, ScriptingObjectWrapper* parent)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    // Refusals are logged by SetParent; nothing is raised.
    transform->SetParent(WrapperToObject<Transform>(parent));
}

ScriptingObjectWrapper* Transform_get_root(ScriptingObjectWrapper* self)
{
    Transform* transform = Self(self);
    // GetRoot returns a reference, so there is always a root to wrap and only self needs a test.
    return transform != nullptr ? WrapObjectForScripts(&transform->GetRoot()) : nullptr;
}

int Transform_get_childCount(ScriptingObjectWrapper* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->GetChildrenCount() : 0;
}

ScriptingObjectWrapper* Transform_GetChild(ScriptingObjectWrapper* self, int index)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return nullptr;
    // Checked here so that GetChild sees only valid indices: with three children 0 to 2 pass,
    // while -1 and 3 raise.
    if (index < 0 || index >= transform->GetChildrenCount())
    {
        ThrowScriptEngineError("Transform child out of bounds");
        return nullptr;
    }
    return WrapObjectForScripts(transform->GetChild(index));
}

// Always the first remaining child; a child SetParent refuses is stepped over so the loop ends.
void Transform_DetachChildren(ScriptingObjectWrapper* self)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    // A reference to the live list, not a copy, so its size shrinks as children leave and the loop
    // below can see whether a detach worked.
    Transform::TransformList& children = transform->GetChildrenInternal();
    size_t refused = 0;
    // Every pass either shrinks the list or raises refused, so the loop ends. With children A, B
    // and C where B refuses: A leaves, B stays and refused becomes 1, then index 1 is C, which
    // leaves. The size is now 1, not above refused, and the loop stops.
    while (children.size() > refused)
    {
        const size_t before = children.size();
        Transform* child = transform->GetChild(static_cast<int>(refused));
        if (child != nullptr)
            child->SetParent(nullptr);
        // Judged by the list's size and not by a result from SetParent, so a null child, which is
        // never detached, is stepped over as well.
        if (children.size() >= before)
            ++refused;
    }
}

ScriptingObjectWrapper* Transform_Find(ScriptingObjectWrapper* self, MonoString* name)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return nullptr;
    // The string needs a name of its own because c_str() points into it and must stay valid
    // throughout the search.
    const std::string path = ScriptingStringArg{name}.ToUTF8();
    return WrapObjectForScripts(transform->FindRelativeTransformWithPath(path.c_str()));
}

ScriptingBool Transform_IsChildOf(ScriptingObjectWrapper* self, ScriptingObjectWrapper* parent)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return 0;
    // Unlike set_parent, this uses the throwing conversion, and a null result returns false,
    // because the test below takes a reference and needs a real transform.
    Transform* other = WrapperToObjectOrThrow<Transform>(parent);
    if (other == nullptr)
        return 0;
    return BoolToScriptingBool(transform->IsChildOrSameTransform(*other));
}

// The class prefix is joined to the name as adjacent literals, and the cast drops the function's
// signature, so a mismatch with the managed declaration is not caught by the compiler.
#define TRANSFORM_CALL(name, function)                                                                    \
    {                                                                                                       \
        "HalvoEngine.Transform::" name, reinterpret_cast<const void*>(&function)                          \
    }

// The child count is listed under two names, get_childCount and GetChildCount, bound to one
// function; a change to that function affects both.
const InternalCallEntry kTransformInternalCalls[] = {
    TRANSFORM_CALL("INTERNAL_get_localPosition", Transform_INTERNAL_get_localPosition),
    TRANSFORM_CALL("INTERNAL_set_localPosition", Transform_INTERNAL_set_localPosition),
    TRANSFORM_CALL("INTERNAL_get_localRotation", Transform_INTERNAL_get_localRotation),
    TRANSFORM_CALL("INTERNAL_set_localRotation", Transform_INTERNAL_set_localRotation),
    TRANSFORM_CALL("INTERNAL_get_localScale", Transform_INTERNAL_get_localScale),
    TRANSFORM_CALL("INTERNAL_set_localScale", Transform_INTERNAL_set_localScale),
    TRANSFORM_CALL("INTERNAL_get_localEulerAngles", Transform_INTERNAL_get_localEulerAngles),
    TRANSFORM_CALL("INTERNAL_set_localEulerAngles", Transform_INTERNAL_set_localEulerAngles),
    TRANSFORM_CALL("INTERNAL_get_position", Transform_INTERNAL_get_position),
    TRANSFORM_CALL("INTERNAL_set_position", Transform_INTERNAL_set_position),
    TRANSFORM_CALL("INTERNAL_get_rotation", Transform_INTERNAL_get_rotation),
    TRANSFORM_CALL("INTERNAL_set_rotation", Transform_INTERNAL_set_rotation),
    TRANSFORM_CALL("INTERNAL_get_lossyScale", Transform_INTERNAL_get_lossyScale),
    TRANSFORM_CALL("INTERNAL_get_localToWorldMatrix", Transform_INTERNAL_get_localToWorldMatrix),
    TRANSFORM_CALL("INTERNAL_get_worldToLocalMatrix", Transform_INTERNAL_get_worldToLocalMatrix),
    TRANSFORM_CALL("INTERNAL_CALL_TransformPoint", Transform_INTERNAL_CALL_TransformPoint),
    TRANSFORM_CALL("INTERNAL_CALL_InverseTransformPoint", Transform_INTERNAL_CALL_InverseTransformPoint),
    TRANSFORM_CALL("INTERNAL_CALL_TransformDirection", Transform_INTERNAL_CALL_TransformDirection),
    TRANSFORM_CALL("INTERNAL_CALL_InverseTransformDirection", Transform_INTERNAL_CALL_InverseTransformDirection),
    TRANSFORM_CALL("INTERNAL_CALL_RotateAroundLocal", Transform_INTERNAL_CALL_RotateAroundLocal),
    TRANSFORM_CALL("INTERNAL_CALL_RotateAround", Transform_INTERNAL_CALL_RotateAround),
    TRANSFORM_CALL("INTERNAL_CALL_LookAt", Transform_INTERNAL_CALL_LookAt),
    TRANSFORM_CALL("get_parent", Transform_get_parent),
    TRANSFORM_CALL("set_parent", Transform_set_parent),
    TRANSFORM_CALL("get_root", Transform_get_root),
    TRANSFORM_CALL("get_childCount", Transform_get_childCount),
    TRANSFORM_CALL("GetChildCount", Transform_get_childCount),
    TRANSFORM_CALL("GetChild", Transform_GetChild),
    TRANSFORM_CALL("DetachChildren", Transform_DetachChildren),
    TRANSFORM_CALL("Find", Transform_Find),
    TRANSFORM_CALL("IsChildOf", Transform_IsChildOf),
};
#undef TRANSFORM_CALL
} // namespace

InternalCallGroup GetTransformInternalCalls()
{
    // The length is derived from the array, so entries can be added or removed above without a
    // count to maintain.
    return {kTransformInternalCalls, sizeof(kTransformInternalCalls) / sizeof(kTransformInternalCalls[0])};
}
