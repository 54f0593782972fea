// HalvoEngine.SkinnedMeshRenderer: the mesh, bones, root bone, quality, offscreen updates, local bounds
// and baking. `this` is converted first on every call; bone arrays cross as element count and first
// element, and set_bones takes only the stored instance ids.

#include <vector>

#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Fixes the target type of the conversion in one place. The natives below test the result for null
// before using it, and that test is what ends a call whose self did not convert.
SkinnedMeshRenderer* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<SkinnedMeshRenderer>(self);
}

ScriptingObjectWrapper* SkinnedMeshRenderer_get_sharedMesh(ScriptingObjectWrapper* self)
{
    SkinnedMeshRenderer* renderer = Self(self);
    return renderer != nullptr ? WrapObjectForScripts(renderer->GetMesh()) : nullptr;
}

void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectWrapper* self, ScriptingObjectWrapper* mesh)
{
    // The mesh goes through WrapperToObject, not the OrThrow form that BakeMesh uses, and the
    // result is not tested here: if it is null, SetMesh receives the null.
    if (SkinnedMeshRenderer* renderer = Self(self))
        renderer->SetMesh(WrapperToObject<Mesh>(mesh));
}

int SkinnedMeshRenderer_get_quality(ScriptingObjectWrapper* self)
{
    SkinnedMeshRenderer* renderer = Self(self);
    // The fallback 0 is also a legitimate quality value, so it does not mark a failed conversion
    // by itself.
    return renderer != nullptr ? renderer->GetQuality() : 0;
}

// Any integer is stored as it is; skinning treats values other than 0, 1, 2 and 4 as "skin nothing".
void SkinnedMeshRenderer_set_quality(ScriptingObjectWrapper* self, int quality)
{
    if (SkinnedMeshRenderer* renderer = Self(self))
        renderer->SetQuality(quality);
}

ScriptingBool SkinnedMeshRenderer_get_updateWhenOffscreen(ScriptingObjectWrapper* self)
{
    SkinnedMeshRenderer* renderer = Self(self);
    // The && yields a C++ bool that converts implicitly to ScriptingBool, so the script sees 0 or
    // 1, and 0 when self did not convert.
    return renderer != nullptr && renderer->GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_set_updateWhenOffscreen(ScriptingObjectWrapper* self, ScriptingBool update)
{
    if (SkinnedMeshRenderer* renderer = Self(self))
        renderer->SetUpdateWhenOffscreen(update != 0);
}

// The bounds are copied into the caller's storage only for a converted self; otherwise that
// storage stays as it was.
void SkinnedMeshRenderer_INTERNAL_get_localBounds(ScriptingObjectWrapper* self, AABB* out)
{
    if (SkinnedMeshRenderer* renderer = Self(self))
        *out = renderer->GetLocalAABB();
}

void SkinnedMeshRenderer_INTERNAL_set_localBounds(ScriptingObjectWrapper* self, const AABB* value)
{
    if (SkinnedMeshRenderer* renderer = Self(self))
        renderer->SetLocalAABB(*value);
}

ScriptingObjectWrapper* SkinnedMeshRenderer_get_rootBone(ScriptingObjectWrapper* self)
{
    SkinnedMeshRenderer* renderer = Self(self);
    // The root bone is held as a PPtr, so Get() has to resolve it to an object before it can be
    // wrapped.
    return renderer != nullptr ? WrapObjectForScripts(renderer->GetRootBone().Get()) : nullptr;
}

void SkinnedMeshRenderer_set_rootBone(ScriptingObjectWrapper* self, ScriptingObjectWrapper* root)
{
    // Here the wrapper is converted to a Transform first and the PPtr is built from that object,
    // unlike set_bones, which builds its references from ids.
    if (SkinnedMeshRenderer* renderer = Self(self))
        renderer->SetRootBone(PPtr<Transform>(WrapperToObject<Transform>(root)));
}

// Builds a new managed array with one slot per stored bone, in stored order. Unresolved bones keep
// their slot, so index i in the script still matches bone i of the renderer.
MonoArray* SkinnedMeshRenderer_get_bones(ScriptingObjectWrapper* self)
{
    SkinnedMeshRenderer* renderer = Self(self);
    if (renderer == nullptr)
        return nullptr;
    std::vector<Object*> bones;
    // The final length is known, so one reservation avoids regrowth during the loop.
    bones.reserve(renderer->GetBones().size());
    for (const PPtr<Transform>& bone : renderer->GetBones())
        bones.push_back(bone.Get()); // a bone that no longer resolves reads as null
    // The class looked up from CLASS_Transform sets the element type of the array, so the script
    // gets an array of Transform rather than of a general object type.
    return CreateScriptingObjectArray(ClassIDToScriptingClass(CLASS_Transform), bones.data(), bones.size());
}

// Replaces the whole bone list. Slots are kept even when null: elements with ids 12, none and 30
// give a list of three references built from 12, 0 and 30.
void SkinnedMeshRenderer_set_bones(ScriptingObjectWrapper* self, MonoArray* bones)
{
    SkinnedMeshRenderer* renderer = Self(self);
    if (renderer == nullptr)
        return;
    std::vector<PPtr<Transform>> list;
    // A null array counts as length 0, so it is treated just like an empty one and its size is
    // never asked for.
    const size_t count = bones != nullptr ? GetScriptingArraySize(bones) : 0;
    if (count != 0)
    {
        // The loop reads ids straight from the array's storage. It neither resolves an element nor
        // checks that it is a Transform.
        ScriptingObjectWrapper** elements = GetScriptingArrayStart<ScriptingObjectWrapper*>(bones);
        list.reserve(count);
        for (size_t i = 0; i < count; ++i)
            list.push_back(PPtr<Transform>(elements[i] != nullptr ? GetInstanceIDFromScriptingWrapper(elements[i]) : 0));
    }
    // This stands outside the count test on purpose of effect: a null or empty array still reaches
    // SetBones with an empty list, which replaces the old bones.
    renderer->SetBones(list);
}

void SkinnedMeshRenderer_BakeMesh(ScriptingObjectWrapper* self, ScriptingObjectWrapper* mesh)
{
    // The renderer is converted and tested before the mesh, so a bad self ends the call without
    // the mesh being looked at.
    SkinnedMeshRenderer* renderer = Self(self);
    if (renderer == nullptr)
        return;
    // Baking writes into this mesh, so a target is required: the throwing conversion is used, and
    // a null result ends the call before BakeMesh.
    Mesh* target = WrapperToObjectOrThrow<Mesh>(mesh);
    if (target != nullptr)
        renderer->BakeMesh(target);
}

// The class prefix and the member are joined as adjacent string literals at compile time, so
// member must be a literal and not a variable.
#define SKIN_CALL(member, function)                                                                          \
    {                                                                                                        \
        "HalvoEngine.SkinnedMeshRenderer::" member, reinterpret_cast<const void*>(&function)                 \
    }

const InternalCallEntry kSkinnedMeshRendererInternalCalls[] = {
    SKIN_CALL("get_sharedMesh", SkinnedMeshRenderer_get_sharedMesh),
    SKIN_CALL("set_sharedMesh", SkinnedMeshRenderer_set_sharedMesh),
    SKIN_CALL("get_quality", SkinnedMeshRenderer_get_quality),
    SKIN_CALL("set_quality", SkinnedMeshRenderer_set_quality),
    SKIN_CALL("get_updateWhenOffscreen", SkinnedMeshRenderer_get_updateWhenOffscreen),
    SKIN_CALL("set_updateWhenOffscreen", SkinnedMeshRenderer_set_updateWhenOffscreen),
    SKIN_CALL("INTERNAL_get_localBounds", SkinnedMeshRenderer_INTERNAL_get_localBounds),
    SKIN_CALL("INTERNAL_set_localBounds", SkinnedMeshRenderer_INTERNAL_set_localBounds),
    SKIN_CALL("get_rootBone", SkinnedMeshRenderer_get_rootBone),
    SKIN_CALL("set_rootBone", SkinnedMeshRenderer_set_rootBone),
    SKIN_CALL("get_bones", SkinnedMeshRenderer_get_bones),
    SKIN_CALL("set_bones", SkinnedMeshRenderer_set_bones),
    SKIN_CALL("BakeMesh", SkinnedMeshRenderer_BakeMesh),
};
#undef SKIN_CALL
// Adding or removing an entry stops the build until this number is changed too. Only the count is
// checked, not whether a name is paired with the right function.
static_assert(sizeof(kSkinnedMeshRendererInternalCalls) / sizeof(kSkinnedMeshRendererInternalCalls[0]) == 13,
              "every SkinnedMeshRenderer call");
} // namespace

InternalCallGroup GetSkinnedMeshRendererInternalCalls()
{
    return {kSkinnedMeshRendererInternalCalls,
            sizeof(kSkinnedMeshRendererInternalCalls) / sizeof(kSkinnedMeshRendererInternalCalls[0])};
}
