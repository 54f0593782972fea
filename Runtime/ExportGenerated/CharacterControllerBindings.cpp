// HalvoEngine.CharacterController: Move, isGrounded and velocity over the controller component; and the
// managed ControllerColliderHit that "OnControllerColliderHit" hands scripts.

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/ExportGenerated/ControllerColliderHitConversion.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"

namespace
{
// The vector arrives as a pointer and is read without a check, so the managed side has to pass the
// address of a real Vector3f. The controller's result goes back to the script unchanged.
int CharacterController_INTERNAL_CALL_Move(ScriptingObjectWrapper* self, const Vector3f* motion)
{
    CharacterController* controller = SelfToObjectOrThrow<CharacterController>(self);
    // Without a controller, motion is not read and the script gets 0.
    if (controller == nullptr)
        return 0;
    return controller->Move(*motion);
}

ScriptingBool CharacterController_get_isGrounded(ScriptingObjectWrapper* self)
{
    CharacterController* controller = SelfToObjectOrThrow<CharacterController>(self);
    // The null test comes first and short-circuits, so a missing controller reads as not grounded
    // instead of being dereferenced.
    return BoolToScriptingBool(controller != nullptr && controller->IsGrounded());
}

void CharacterController_INTERNAL_get_velocity(ScriptingObjectWrapper* self, Vector3f* out)
{
    // When the conversion yields no controller, out is not written and the caller's vector keeps
    // what it held.
    if (CharacterController* controller = SelfToObjectOrThrow<CharacterController>(self))
        *out = controller->GetVelocity();
}

// Follows Mono's rule for mono_field_set_value: for a reference field, value is the object pointer
// itself; for a value type, it is the address of the data to copy.
void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    // A name the class lacks is skipped silently, so a renamed managed field would just keep its
    // zero default.
    if (field != nullptr)
        mono_field_set_value(object, field, value);
}

void* ConvertControllerColliderHit(const ControllerColliderHitRecord& hit)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoClass* klass = manager->GetCommonClasses().controllerColliderHit;
    if (klass == nullptr)
        return nullptr;
    // mono_object_new returns zeroed memory and runs no constructor, so the object holds only what
    // the SetField calls below put in it.
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    if (managed == nullptr)
        return nullptr;
    // The record is const and SetField takes a plain void*, hence the local copies. Mono copies
    // the values during each call, so the locals need not outlive this function.
    Vector3f point = hit.point, normal = hit.normal, direction = hit.moveDirection;
    float length = hit.moveLength;
    int push = 0;
    // The two wrappers are references and are passed as they are; the fields after them are values
    // and are passed by address.
    SetField(managed, klass, "m_Controller", WrapObjectForScripts(hit.controller));
    SetField(managed, klass, "m_Collider", WrapObjectForScripts(hit.collider));
    SetField(managed, klass, "m_Point", &point);
    SetField(managed, klass, "m_Normal", &normal);
    SetField(managed, klass, "m_MoveDirection", &direction);
    SetField(managed, klass, "m_MoveLength", &length);
    SetField(managed, klass, "m_Push", &push);
    return managed;
}

#define HALVO_ICALL(name, function) {name, reinterpret_cast<const void*>(&function)}
const InternalCallEntry kCharacterControllerInternalCalls[] = {
    HALVO_ICALL("HalvoEngine.CharacterController::INTERNAL_CALL_Move", CharacterController_INTERNAL_CALL_Move),
    HALVO_ICALL("HalvoEngine.CharacterController::get_isGrounded", CharacterController_get_isGrounded),
    HALVO_ICALL("HalvoEngine.CharacterController::INTERNAL_get_velocity", CharacterController_INTERNAL_get_velocity),
};
#undef HALVO_ICALL
} // namespace

void InstallControllerColliderHitConversion()
{
    SetControllerColliderHitConverter(&ConvertControllerColliderHit);
}

InternalCallGroup GetCharacterControllerInternalCalls()
{
    // The group points into the static table, and the count is taken from the array type, so a new
    // row needs no other change.
    return {kCharacterControllerInternalCalls,
            sizeof(kCharacterControllerInternalCalls) / sizeof(kCharacterControllerInternalCalls[0])};
}
