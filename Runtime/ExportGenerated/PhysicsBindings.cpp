// HalvoEngine.Physics and HalvoEngine.Collider: the scene's closest-hit ray query and the body a collider
// belongs to, over the physics manager.

#include <cfloat>
#include <cmath>
#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "core-math/Ray.h"

namespace
{
// The managed record's value fields, in its order; the collider reference follows at the offset the
// runtime gives.
struct RaycastHitValues
{
    Vector3f point;
    Vector3f normal;
    int faceIndex;
    float distance;
    Vector2f barycentric;
};

// Offset of the collider field inside the managed record (value data, no object header); -1 when the
// engine assembly has no such record.
int ColliderFieldOffset()
{
    static int offset = -1;
    if (offset >= 0)
        return offset;
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    MonoClass* record = image != nullptr ? mono_class_from_name(image, "HalvoEngine", "RaycastHit") : nullptr;
    MonoClassField* field = record != nullptr ? mono_class_get_field_from_name(record, "m_Collider") : nullptr;
    if (field != nullptr)
        offset = static_cast<int>(mono_field_get_offset(field)) - static_cast<int>(sizeof(MonoObject));
    return offset;
}

void StoreCollider(void* record, MonoObject* collider)
{
    const int offset = ColliderFieldOffset();
    if (offset < static_cast<int>(sizeof(RaycastHitValues)))
        return;
    // The record may live in the managed heap (a field, an array element): store through the barrier.
    mono_gc_wbarrier_generic_store(static_cast<char*>(record) + offset, collider);
}

ScriptingBool Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* record,
                                                     float distance, int layerMask)
{
    StoreCollider(record, nullptr);
    const float length = Magnitude(*direction);
    if (!(length > 1e-05f))
        return BoolToScriptingBool(false);
    const Ray ray(*origin, *direction / length);
    if (std::isinf(distance) && distance > 0.0f)
        distance = FLT_MAX;

    PhysicsManager* physics = GetPhysicsManagerPtr();
    RaycastHitRecord hit = {};
    if (physics == nullptr || !physics->RaycastClosest(ray, distance, layerMask, hit))
        return BoolToScriptingBool(false);
    RaycastHitValues values = {hit.point, hit.normal, hit.faceIndex, hit.distance, hit.barycentric};
    std::memcpy(record, &values, sizeof(values));
    StoreCollider(record, reinterpret_cast<MonoObject*>(WrapObjectForScripts(hit.collider)));
    return BoolToScriptingBool(true);
}

ScriptingObjectWrapper* Collider_get_attachedRigidbody(ScriptingObjectWrapper* self)
{
    Collider* collider = SelfToObjectOrThrow<Collider>(self);
    PhysicsManager* physics = GetPhysicsManagerPtr();
    if (collider == nullptr || physics == nullptr)
        return nullptr;
    return WrapObjectForScripts(physics->GetAttachedBody(*collider));
}

const InternalCallEntry kPhysicsInternalCalls[] = {
    {"HalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast",
     reinterpret_cast<const void*>(&Physics_INTERNAL_CALL_Internal_Raycast)},
    {"HalvoEngine.Collider::get_attachedRigidbody", reinterpret_cast<const void*>(&Collider_get_attachedRigidbody)},
};
} // namespace

InternalCallGroup GetPhysicsInternalCalls()
{
    return {kPhysicsInternalCalls, sizeof(kPhysicsInternalCalls) / sizeof(kPhysicsInternalCalls[0])};
}
