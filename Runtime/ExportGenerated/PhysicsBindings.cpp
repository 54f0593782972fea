// HalvoEngine.Physics, Collider, BoxCollider and CapsuleCollider: the scene's ray and sphere queries,
// gravity, and the colliders' settings over the physics manager; and the managed Collision of the
// collision messages.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/CollisionConversion.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "core-math/Ray.h"

namespace
{
// The managed record's value fields, in its order; the collider reference follows at the offset the
// runtime gives.
struct RaycastHitValues
{
    // FillHit copies this struct over the start of the managed record in one block, so the order
    // and size of the fields must match the managed side. Its size also serves StoreCollider as
    // the lowest offset at which the collider reference may lie.
    Vector3f point;
    Vector3f normal;
    int faceIndex;
    float distance;
    Vector2f barycentric;
};

MonoClass* EngineClass(const char* name)
{
    // Gives null when there is no manager, no engine image or no such class; ValueFieldOffset
    // accepts that null and turns it into -1.
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    return image != nullptr ? mono_class_from_name(image, "HalvoEngine", name) : nullptr;
}

// Offset of a field inside a value type's data (no object header); -1 when missing.
int ValueFieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field == nullptr)
        return -1;
    // Mono counts field offsets from the start of a boxed object, even for value types, so the
    // header has to come off. With a 16-byte header, a reported offset of 56 means 40 bytes into
    // the bare data.
    return static_cast<int>(mono_field_get_offset(field)) - static_cast<int>(sizeof(MonoObject));
}

int ColliderFieldOffset()
{
    // Kept after the first successful lookup, since the queries need it on each call. A failed
    // lookup leaves -1 in place, so the next call tries again.
    static int offset = -1;
    if (offset < 0)
        offset = ValueFieldOffset(EngineClass("RaycastHit"), "m_Collider");
    return offset;
}

void StoreCollider(void* record, MonoObject* collider)
{
    const int offset = ColliderFieldOffset();
    // The cast to int matters: compared with an unsigned size, -1 would turn into a huge number
    // and pass. As written, a missing field and an offset inside the value fields are both
    // refused, so the reference can't overwrite the hit's numbers.
    if (offset < static_cast<int>(sizeof(RaycastHitValues)))
        return;
    // The record may live in the managed heap (a field, an array element): store through the barrier.
    mono_gc_wbarrier_generic_store(static_cast<char*>(record) + offset, collider);
}

void FillHit(void* record, const RaycastHitRecord& hit, MonoObject* collider)
{
    RaycastHitValues values = {hit.point, hit.normal, hit.faceIndex, hit.distance, hit.barycentric};
    // The values hold no managed references, so a plain copy will do; the collider goes in
    // separately through the write barrier.
    std::memcpy(record, &values, sizeof(values));
    StoreCollider(record, collider);
}

// Steps 2 and 3 of the scene queries: false for a direction of length 1e-5 or less.
bool MakeUnitRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    // The test below is written as a negated "greater than" so that a NaN length is refused too,
    // since any comparison with NaN is false.
    const float length = Magnitude(direction);
    if (!(length > 1e-05f))
        return false;
    // With a unit direction, distances along the ray are plain lengths: a direction of (0, 0, 2)
    // becomes (0, 0, 1), and a distance of 10 still means 10 units, not 20.
    ray = Ray(origin, direction / length);
    return true;
}

float SentDistance(float distance)
{
    // Only positive infinity is replaced, by the largest finite float. Negative infinity, NaN and
    // finite values pass through unchanged.
    return std::isinf(distance) && distance > 0.0f ? FLT_MAX : distance;
}

ScriptingBool Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* record,
                                                     float distance, int layerMask)
{
    // Cleared before anything can fail, so a miss or a refused direction doesn't leave a collider
    // from an earlier query in the record. The point, normal and other values are not reset on a
    // miss.
    StoreCollider(record, nullptr);
    Ray ray;
    if (!MakeUnitRay(*origin, *direction, ray))
        return BoolToScriptingBool(false);
    PhysicsManager* physics = GetPhysicsManagerPtr();
    RaycastHitRecord hit = {};
    // A missing physics manager counts as a miss. The collider is wrapped and the record filled
    // only after a hit.
    if (physics == nullptr || !physics->RaycastClosest(ray, SentDistance(distance), layerMask, hit))
        return BoolToScriptingBool(false);
    FillHit(record, hit, reinterpret_cast<MonoObject*>(WrapObjectForScripts(hit.collider)));
    return BoolToScriptingBool(true);
}

ScriptingBool Physics_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction,
                                                         float distance, int layerMask)
{
    // Answers only yes or no, so there is no record to clear and no collider to wrap; the
    // direction and distance get the same treatment as in the full query.
    Ray ray;
    if (!MakeUnitRay(*origin, *direction, ray))
        return BoolToScriptingBool(false);
    PhysicsManager* physics = GetPhysicsManagerPtr();
    return BoolToScriptingBool(physics != nullptr && physics->RaycastAny(ray, SentDistance(distance), layerMask));
}

MonoArray* Physics_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
{
    // The colliders are gathered again as Object pointers because an array of Collider pointers
    // can't be passed as an array of Object pointers. Without a manager the list stays empty and
    // an array of length 0 is requested.
    std::vector<Object*> objects;
    PhysicsManager* physics = GetPhysicsManagerPtr();
    if (physics != nullptr)
        for (Collider* collider : physics->OverlapSphere(*position, radius, layerMask))
            objects.push_back(collider);
    // The element class is Collider whatever kinds of collider were found, so box and capsule hits
    // share one array.
    return CreateScriptingObjectArray(ClassIDToScriptingClass(CLASS_Collider), objects.data(), objects.size());
}

void Physics_INTERNAL_get_gravity(Vector3f* out)
{
    // The result is written in both cases, so the caller's vector is never left unset; without a
    // manager it reads as zero gravity.
    PhysicsManager* physics = GetPhysicsManagerPtr();
    *out = physics != nullptr ? physics->GetGravity() : Vector3f(0, 0, 0);
}

void Physics_INTERNAL_set_gravity(const Vector3f* value)
{
    if (PhysicsManager* physics = GetPhysicsManagerPtr())
        physics->SetGravity(*value);
}

ScriptingObjectWrapper* Collider_get_attachedRigidbody(ScriptingObjectWrapper* self)
{
    Collider* collider = SelfToObjectOrThrow<Collider>(self);
    if (collider == nullptr)
        return nullptr;
    return WrapObjectForScripts(collider->GetAttachedRigidbody());
}

ScriptingBool Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObjectWrapper* self, const Ray* ray, void* record,
                                                      float distance)
{
    // `this` is converted before the record is touched, so a failed conversion leaves the caller's
    // record as it was, old collider included.
    Collider* collider = SelfToObjectOrThrow<Collider>(self);
    if (collider == nullptr)
        return BoolToScriptingBool(false);
    StoreCollider(record, nullptr);
    RaycastHitRecord hit = {};
    // The ray is handed on as it came: unlike the scene queries, this path neither normalises the
    // direction nor refuses a very short one. Only the distance is adjusted.
    if (!collider->Raycast(*ray, SentDistance(distance), hit))
        return BoolToScriptingBool(false);
    // The very wrapper the call came with, not a second one.
    FillHit(record, hit, reinterpret_cast<MonoObject*>(self));
    return BoolToScriptingBool(true);
}

void Collider_INTERNAL_get_bounds(ScriptingObjectWrapper* self, AABB* out)
{
    // When the conversion fails nothing is written, so the caller's box keeps its former contents;
    // the box collider's size getter behaves the same way.
    if (Collider* collider = SelfToObjectOrThrow<Collider>(self))
        *out = collider->GetBounds();
}

void Collider_set_isTrigger(ScriptingObjectWrapper* self, ScriptingBool value)
{
    if (Collider* collider = SelfToObjectOrThrow<Collider>(self))
        collider->SetIsTrigger(value != 0);
}

ScriptingBool Collider_get_enabled(ScriptingObjectWrapper* self)
{
    Collider* collider = SelfToObjectOrThrow<Collider>(self);
    // A failed conversion reads as disabled.
    return collider != nullptr && collider->GetEnabled() ? 1 : 0;
}

void Collider_set_enabled(ScriptingObjectWrapper* self, ScriptingBool value)
{
    if (Collider* collider = SelfToObjectOrThrow<Collider>(self))
        collider->SetEnabled(value != 0);
}

void BoxCollider_INTERNAL_get_size(ScriptingObjectWrapper* self, Vector3f* out)
{
    if (BoxCollider* box = SelfToObjectOrThrow<BoxCollider>(self))
        *out = box->GetSize();
}

void BoxCollider_INTERNAL_set_size(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (BoxCollider* box = SelfToObjectOrThrow<BoxCollider>(self))
        box->SetSize(*value);
}

void BoxCollider_INTERNAL_set_center(ScriptingObjectWrapper* self, const Vector3f* value)
{
    if (BoxCollider* box = SelfToObjectOrThrow<BoxCollider>(self))
        box->SetCenter(*value);
}

float CapsuleCollider_get_radius(ScriptingObjectWrapper* self)
{
    CapsuleCollider* capsule = SelfToObjectOrThrow<CapsuleCollider>(self);
    // The radius, like the height below, reads as 0 when `this` can't be converted.
    return capsule != nullptr ? capsule->GetRadius() : 0.0f;
}

void CapsuleCollider_set_radius(ScriptingObjectWrapper* self, float value)
{
    if (CapsuleCollider* capsule = SelfToObjectOrThrow<CapsuleCollider>(self))
        capsule->SetRadius(value);
}

float CapsuleCollider_get_height(ScriptingObjectWrapper* self)
{
    CapsuleCollider* capsule = SelfToObjectOrThrow<CapsuleCollider>(self);
    return capsule != nullptr ? capsule->GetHeight() : 0.0f;
}

void CapsuleCollider_set_height(ScriptingObjectWrapper* self, float value)
{
    if (CapsuleCollider* capsule = SelfToObjectOrThrow<CapsuleCollider>(self))
        capsule->SetHeight(value);
}

#define HALVO_ICALL(name, function) {name, reinterpret_cast<const void*>(&function)}
// Each name has to match the managed method's full name, and the cast hides the function's
// signature from the compiler. A change to either side needs the same change on the other.
const InternalCallEntry kPhysicsInternalCalls[] = {
    HALVO_ICALL("HalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_INTERNAL_CALL_Internal_Raycast),
    HALVO_ICALL("HalvoEngine.Collider::get_attachedRigidbody", Collider_get_attachedRigidbody),
    HALVO_ICALL("HalvoEngine.Physics::INTERNAL_get_gravity", Physics_INTERNAL_get_gravity),
    HALVO_ICALL("HalvoEngine.Physics::INTERNAL_set_gravity", Physics_INTERNAL_set_gravity),
    HALVO_ICALL("HalvoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", Physics_INTERNAL_CALL_Internal_RaycastTest),
    HALVO_ICALL("HalvoEngine.Physics::INTERNAL_CALL_OverlapSphere", Physics_INTERNAL_CALL_OverlapSphere),
    HALVO_ICALL("HalvoEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_INTERNAL_CALL_Internal_Raycast),
    HALVO_ICALL("HalvoEngine.Collider::INTERNAL_get_bounds", Collider_INTERNAL_get_bounds),
    HALVO_ICALL("HalvoEngine.Collider::set_isTrigger", Collider_set_isTrigger),
    HALVO_ICALL("HalvoEngine.Collider::get_enabled", Collider_get_enabled),
    HALVO_ICALL("HalvoEngine.Collider::set_enabled", Collider_set_enabled),
    HALVO_ICALL("HalvoEngine.BoxCollider::INTERNAL_get_size", BoxCollider_INTERNAL_get_size),
    HALVO_ICALL("HalvoEngine.BoxCollider::INTERNAL_set_size", BoxCollider_INTERNAL_set_size),
    HALVO_ICALL("HalvoEngine.BoxCollider::INTERNAL_set_center", BoxCollider_INTERNAL_set_center),
    HALVO_ICALL("HalvoEngine.CapsuleCollider::get_radius", CapsuleCollider_get_radius),
    HALVO_ICALL("HalvoEngine.CapsuleCollider::set_radius", CapsuleCollider_set_radius),
    HALVO_ICALL("HalvoEngine.CapsuleCollider::get_height", CapsuleCollider_get_height),
    HALVO_ICALL("HalvoEngine.CapsuleCollider::set_height", CapsuleCollider_set_height),
};
#undef HALVO_ICALL
} // namespace

// Builds the managed object for one collision and fills it field by field. Null comes back when
// the manager, either managed class or the new object is missing; a missing field alone is just
// skipped.
MonoObject* ConvertCollisionToManaged(const Collision& collision)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    // mono_object_new allocates zeroed memory and runs no constructor, so a field that is not set
    // below stays zero or null.
    MonoObject* managed = mono_object_new(domain, common.collision);
    if (managed == nullptr)
        return nullptr;
    // Held in a local because mono_field_set_value takes the address of the data for a value-type
    // field. For reference fields it takes the object itself, which is why the wrappers below are
    // passed directly.
    const Vector3f velocity = collision.GetRelativeVelocity();
    MonoClassField* velocityField = mono_class_get_field_from_name(common.collision, "m_RelativeVelocity");
    MonoClassField* bodyField = mono_class_get_field_from_name(common.collision, "m_Rigidbody");
    MonoClassField* colliderField = mono_class_get_field_from_name(common.collision, "m_Collider");
    MonoClassField* contactsField = mono_class_get_field_from_name(common.collision, "m_Contacts");
    if (velocityField != nullptr)
        mono_field_set_value(managed, velocityField, const_cast<Vector3f*>(&velocity));
    if (bodyField != nullptr)
        mono_field_set_value(managed, bodyField, WrapObjectForScripts(collision.GetOtherRigidbody()));
    if (colliderField != nullptr)
        mono_field_set_value(managed, colliderField, WrapObjectForScripts(collision.GetOtherCollider()));

    // The offsets are the same for all contacts, so they are looked up once, before the loop. If
    // one is missing, the loop is skipped and the script gets an array of the right length with
    // zeroed elements.
    const int pointOffset = ValueFieldOffset(common.contactPoint, "m_Point");
    const int normalOffset = ValueFieldOffset(common.contactPoint, "m_Normal");
    const int thisOffset = ValueFieldOffset(common.contactPoint, "m_ThisCollider");
    const int otherOffset = ValueFieldOffset(common.contactPoint, "m_OtherCollider");
    MonoArray* contacts = mono_array_new(domain, common.contactPoint, collision.points.size());
    // The stride comes from the runtime, as it includes any padding and the size of the two
    // references. At 40 bytes per element, for instance, contact 2 would start 80 bytes into the
    // array data.
    const int elementSize = mono_class_array_element_size(common.contactPoint);
    if (contacts != nullptr && pointOffset >= 0 && normalOffset >= 0 && thisOffset >= 0 && otherOffset >= 0)
    {
        for (size_t i = 0; i < collision.points.size(); ++i)
        {
            const ContactPointRecord& point = collision.points[i];
            char* element = mono_array_addr_with_size(contacts, elementSize, i);
            // The normal and both colliders are asked of the collision, not read from the point
            // record, so they are what this Collision reports for the point; only the position is
            // copied straight from the record.
            const Vector3f normal = collision.GetPointNormal(point);
            std::memcpy(element + pointOffset, &point.point, sizeof(Vector3f));
            std::memcpy(element + normalOffset, &normal, sizeof(Vector3f));
            // The array lives in the managed heap, so references must be stored through the
            // barrier. With a plain write, a generational collector could miss a young wrapper
            // that only this element refers to.
            mono_gc_wbarrier_generic_store(element + thisOffset,
                                           reinterpret_cast<MonoObject*>(
                                               WrapObjectForScripts(collision.GetPointCollider(point))));
            mono_gc_wbarrier_generic_store(element + otherOffset,
                                           reinterpret_cast<MonoObject*>(
                                               WrapObjectForScripts(collision.GetPointOtherCollider(point))));
        }
    }
    // Set last, once the elements are filled; being a reference field, it takes the array itself.
    // If the array could not be allocated, the field is set to null.
    if (contactsField != nullptr)
        mono_field_set_value(managed, contactsField, contacts);
    return managed;
}

// The rigid body's calls (RigidbodyBindings.cpp) belong to this group too.
InternalCallGroup GetRigidbodyInternalCalls();

InternalCallGroup GetPhysicsInternalCalls()
{
    // The group's further classes keep their natives in files of their own.
    static const std::vector<InternalCallEntry> entries = []
    {
        // Runs once, on the first call, and starts with this file's own table; later calls reuse
        // the finished list.
        std::vector<InternalCallEntry> all(std::begin(kPhysicsInternalCalls), std::end(kPhysicsInternalCalls));
        // A class group kept in another file joins by adding its getter here; its entries follow
        // those already in the list.
        for (InternalCallGroup (*part)() : {&GetRigidbodyInternalCalls, &GetMeshColliderInternalCalls,
                                             &GetCharacterControllerInternalCalls})
        {
            const InternalCallGroup group = part();
            // The entries are copied, but the names inside them are still pointers, so each part's
            // name strings must live as long as this list.
            all.insert(all.end(), group.entries, group.entries + group.count);
        }
        return all;
    }();
    // The caller gets a pointer into the static vector. It stays valid because the vector is const
    // and is never resized after it is built.
    return {entries.data(), entries.size()};
}
