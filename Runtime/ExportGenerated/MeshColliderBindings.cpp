// HalvoEngine.MeshCollider: the collider's mesh reference and its convex switch. Part of the physics
// class group (GetPhysicsInternalCalls).

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
ScriptingObjectWrapper* MeshCollider_get_sharedMesh(ScriptingObjectWrapper* self)
{
    MeshCollider* collider = SelfToObjectOrThrow<MeshCollider>(self);
    // Resolved through the id map, else loaded; none for id 0.
    return collider != nullptr ? WrapObjectForScripts(collider->GetSharedMesh()) : nullptr;
}

void MeshCollider_set_sharedMesh(ScriptingObjectWrapper* self, ScriptingObjectWrapper* mesh)
{
    MeshCollider* collider = SelfToObjectOrThrow<MeshCollider>(self);
    if (collider == nullptr)
        return;
    // The wrapper's id is taken as it is: a destroyed mesh leaves a reference that resolves to none.
    PPtr<Mesh> reference;
    reference.SetInstanceID(GetInstanceIDFromScriptingWrapper(mesh));
    collider->SetSharedMesh(reference);
}

void MeshCollider_set_convex(ScriptingObjectWrapper* self, ScriptingBool convex)
{
    if (MeshCollider* collider = SelfToObjectOrThrow<MeshCollider>(self))
        collider->SetConvex(convex != 0);
}

#define HALVO_ICALL(name, function) {name, reinterpret_cast<const void*>(&function)}
const InternalCallEntry kMeshColliderInternalCalls[] = {
    HALVO_ICALL("HalvoEngine.MeshCollider::get_sharedMesh", MeshCollider_get_sharedMesh),
    HALVO_ICALL("HalvoEngine.MeshCollider::set_sharedMesh", MeshCollider_set_sharedMesh),
    HALVO_ICALL("HalvoEngine.MeshCollider::set_convex", MeshCollider_set_convex),
};
#undef HALVO_ICALL
} // namespace

InternalCallGroup GetMeshColliderInternalCalls()
{
    return {kMeshColliderInternalCalls, sizeof(kMeshColliderInternalCalls) / sizeof(kMeshColliderInternalCalls[0])};
}
