// HalvoEngine.Rigidbody: the body's velocities, mass, gravity, kinematic switch, constraints, forces and
// moves, part of the physics group. Non-finite values are refused by the body itself with an error.

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// The vector arrives by pointer and is dereferenced only once self has converted to a body, so a
// failed conversion leaves the value unread and changes nothing. The other setters in this group
// that take a vector or quaternion by pointer keep the same order.
void Rigidbody_INTERNAL_set_velocity(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetVelocity(*value);
}

void Rigidbody_INTERNAL_set_angularVelocity(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetAngularVelocity(*value);
}

// The scalar crosses by value and is not range-checked here, so a zero or negative mass reaches
// SetMass exactly as the script gave it.
void Rigidbody_set_mass(ScriptingObjectWrapper* self, float value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetMass(value);
}

void Rigidbody_set_useGravity(ScriptingObjectWrapper* self, ScriptingBool value)
{
    // Comparing with 0 folds the script's boolean into a C++ bool: 1 and any other nonzero value
    // both switch gravity on.
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetUseGravity(value != 0);
}

ScriptingBool Rigidbody_get_isKinematic(ScriptingObjectWrapper* self)
{
    Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self);
    // The null test has to stand first: && stops there after a failed conversion, and the script
    // reads false without the body being touched.
    return BoolToScriptingBool(body != nullptr && body->GetIsKinematic());
}

void Rigidbody_set_isKinematic(ScriptingObjectWrapper* self, ScriptingBool value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetIsKinematic(value != 0);
}

// The integer is handed on unmasked and unchecked, so the meaning of its bits rests with
// SetConstraints.
void Rigidbody_set_constraints(ScriptingObjectWrapper* self, int value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetConstraints(value);
}

int Rigidbody_get_constraints(ScriptingObjectWrapper* self)
{
    Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self);
    // A failed conversion also answers 0, so native code that calls this cannot tell that case
    // from a body whose constraints are 0.
    return body != nullptr ? body->GetConstraints() : 0;
}

// The mode stays a plain int all the way to the body; neither this native nor the two other force
// calls reject an unknown value.
void Rigidbody_INTERNAL_CALL_AddForce(ScriptingObjectWrapper* self, const Vector3f* force, int mode)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->AddForce(*force, mode);
}

void Rigidbody_INTERNAL_CALL_AddRelativeForce(ScriptingObjectWrapper* self, const Vector3f* force, int mode)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->AddRelativeForce(*force, mode);
}

// Only the position crosses by pointer; the force, radius and upwards modifier are plain floats.
// Three floats in one list are easy to swap without a compile error, so keep their order in step
// with the managed declaration.
void Rigidbody_INTERNAL_CALL_AddExplosionForce(ScriptingObjectWrapper* self, float force, const Vector3f* position,
                                               float radius, float upwardsModifier, int mode)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}

void Rigidbody_INTERNAL_set_centerOfMass(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->SetCenterOfMass(*value);
}

// Nothing is written to out when self does not convert, so the caller's storage keeps whatever it
// held before.
void Rigidbody_INTERNAL_get_position(ScriptingObjectWrapper* self, Vector3f* out)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        *out = body->GetPosition();
}

void Rigidbody_INTERNAL_CALL_MovePosition(ScriptingObjectWrapper* self, const Vector3f* position)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->MovePosition(*position);
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObjectWrapper* self, const Quaternionf* rotation)
{
    if (Rigidbody* body = SelfToObjectOrThrow<Rigidbody>(self))
        body->MoveRotation(*rotation);
}

// The cast to const void* drops the function's signature, so the compiler cannot notice a native
// whose parameters differ from its managed declaration. Change both sides together.
#define HALVO_ICALL(name, function) {name, reinterpret_cast<const void*>(&function)}
// The natives have internal linkage, so this table is their way out of the file: a function left
// out of it cannot be reached by name.
const InternalCallEntry kRigidbodyInternalCalls[] = {
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody_INTERNAL_set_velocity),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_set_angularVelocity", Rigidbody_INTERNAL_set_angularVelocity),
    HALVO_ICALL("HalvoEngine.Rigidbody::set_mass", Rigidbody_set_mass),
    HALVO_ICALL("HalvoEngine.Rigidbody::set_useGravity", Rigidbody_set_useGravity),
    HALVO_ICALL("HalvoEngine.Rigidbody::get_isKinematic", Rigidbody_get_isKinematic),
    HALVO_ICALL("HalvoEngine.Rigidbody::set_isKinematic", Rigidbody_set_isKinematic),
    HALVO_ICALL("HalvoEngine.Rigidbody::set_constraints", Rigidbody_set_constraints),
    HALVO_ICALL("HalvoEngine.Rigidbody::get_constraints", Rigidbody_get_constraints),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_CALL_AddForce", Rigidbody_INTERNAL_CALL_AddForce),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", Rigidbody_INTERNAL_CALL_AddRelativeForce),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", Rigidbody_INTERNAL_CALL_AddExplosionForce),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_set_centerOfMass", Rigidbody_INTERNAL_set_centerOfMass),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_get_position", Rigidbody_INTERNAL_get_position),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody_INTERNAL_CALL_MovePosition),
    HALVO_ICALL("HalvoEngine.Rigidbody::INTERNAL_CALL_MoveRotation", Rigidbody_INTERNAL_CALL_MoveRotation),
};
#undef HALVO_ICALL
} // namespace

InternalCallGroup GetRigidbodyInternalCalls()
{
    // The count comes from the array's own size, so a new entry is included without another edit.
    // This works only while kRigidbodyInternalCalls is a true array; on a pointer the division
    // would give a wrong count.
    return {kRigidbodyInternalCalls, sizeof(kRigidbodyInternalCalls) / sizeof(kRigidbodyInternalCalls[0])};
}
