// HalvoEngine.Renderer and HalvoEngine.MeshFilter: a renderer's enabled and visible state, its box as
// drawn, its materials (shared ones as they are, the others as the renderer's own copies) and a filter's
// mesh. `this` is converted first; a null material array is refused with the runtime's null error.

#include "Runtime/Camera/ObjectBounds.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

using Halvo::Material;

namespace
{
// The Renderer calls all convert `this` here. The result can be null, so each caller tests it
// before touching the renderer and otherwise returns a neutral answer or does nothing.
Renderer* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<Renderer>(self);
}

MeshFilter* Filter(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<MeshFilter>(self);
}

uint32_t Renderer_get_enabled(ScriptingObjectWrapper* self)
{
    Renderer* renderer = Self(self);
    // The && binds tighter than the ?:, so a null renderer and a disabled one both answer 0.
    return renderer != nullptr && renderer->GetEnabled() ? 1 : 0;
}

void Renderer_set_enabled(ScriptingObjectWrapper* self, uint32_t enabled)
{
    // Just the low 16 bits count as the flag: 0x00010000 disables the renderer, while 0x00000001
    // and 0x00010001 enable it. Comparing the whole word would let stray upper bits turn a false
    // into a true.
    if (Renderer* renderer = Self(self))
        renderer->SetEnabled((enabled & 0xFFFF) != 0);
}

uint32_t Renderer_get_isVisible(ScriptingObjectWrapper* self)
{
    Renderer* renderer = Self(self);
    return renderer != nullptr && renderer->GetIsVisible() ? 1 : 0;
}

// The box is computed from the game object, not from the renderer itself. It starts with both
// vectors zero, so a missing renderer or a renderer without a game object still returns defined
// values.
AABB Renderer_get_bounds(ScriptingObjectWrapper* self)
{
    AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = Self(self);
    Halvo::GameObject* gameObject = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
    if (gameObject != nullptr)
        CalculateWorldBounds(*gameObject, box);
    return box;
}

ScriptingObjectWrapper* Renderer_get_material(ScriptingObjectWrapper* self)
{
    Renderer* renderer = Self(self);
    // Slot 0 goes through the same instantiating call that the materials getter makes for each
    // slot; the shared getter reads the slot's reference instead.
    return renderer != nullptr ? WrapObjectForScripts(renderer->GetInstantiatedMaterial(0, false)) : nullptr;
}

void Renderer_set_sharedMaterial(ScriptingObjectWrapper* self, ScriptingObjectWrapper* material)
{
    Renderer* renderer = Self(self);
    if (renderer == nullptr)
        return;
    const int count = renderer->GetMaterialCount();
    // Makes sure slot 0 exists before it is written, without dropping other slots: a count of 0
    // becomes 1, and a count of 3 stays 3.
    renderer->SetMaterialCount(count <= 1 ? 1 : count);
    PPtr<Material> reference;
    // The slot is given the wrapper's instance ID, so the material is not resolved to a pointer
    // here.
    reference.SetInstanceID(GetInstanceIDFromScriptingWrapper(material));
    renderer->SetMaterial(reference, 0);
}

ScriptingObjectWrapper* Renderer_get_sharedMaterial(ScriptingObjectWrapper* self)
{
    Renderer* renderer = Self(self);
    // The count is tested first because a renderer with no materials has no slot 0 to read.
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    return WrapObjectForScripts(renderer->GetMaterial(0).Get());
}

MonoArray* Renderer_get_materials(ScriptingObjectWrapper* self)
{
    Renderer* renderer = Self(self);
    MonoClass* materialClass = ClassIDToScriptingClass(CLASS_Material);
    if (renderer == nullptr || materialClass == nullptr)
        return nullptr;
    const int count = renderer->GetMaterialCount();
    MonoArray* result = CreateScriptingArray(materialClass, static_cast<uintptr_t>(count));
    // Testing the array in the loop condition means that a failed allocation returns null without
    // instantiating any material. Otherwise element i holds the wrapper for slot i.
    for (int i = 0; i < count && result != nullptr; ++i)
        SetScriptingArrayObjectElement(
            result, static_cast<uintptr_t>(i),
            reinterpret_cast<MonoObject*>(WrapObjectForScripts(renderer->GetInstantiatedMaterial(i, false))));
    return result;
}

void Renderer_set_materials(ScriptingObjectWrapper* self, MonoArray* materials)
{
    Renderer* renderer = Self(self);
    if (renderer == nullptr)
        return;
    if (materials == nullptr)
    {
        ThrowScriptNullArgument("material array is null");
        // Leaves before the null array reaches the size query below.
        return;
    }
    const uintptr_t count = GetScriptingArraySize(materials);
    renderer->SetMaterialCount(static_cast<int>(count));
    // The new count is read back, and nothing is written unless the renderer took it exactly, so
    // the loop cannot index a slot that does not exist. An empty array passes with 0 and leaves no
    // slots to fill.
    if (renderer->GetMaterialCount() != static_cast<int>(count))
        return;
    for (uintptr_t i = 0; i < count; ++i)
    {
        ScriptingObjectWrapper* element =
            reinterpret_cast<ScriptingObjectWrapper*>(GetScriptingArrayObjectElement(materials, i));
        Material* material = WrapperToObject<Material>(element);
        // A null element, or one whose wrapper has no material, stores an empty reference instead
        // of being skipped, which keeps positions aligned: {A, null, B} fills slot 0 with A,
        // empties slot 1 and puts B in slot 2.
        renderer->SetMaterial(material != nullptr ? PPtr<Material>(material) : PPtr<Material>(),
                              static_cast<int>(i));
    }
}

ScriptingObjectWrapper* MeshFilter_get_sharedMesh(ScriptingObjectWrapper* self)
{
    MeshFilter* filter = Filter(self);
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return nullptr;
    // Asked every frame by scripts that check their filter still shows their mesh, which has its wrapper
    // by then: that one is the answer, without the wrapper hook.
    if (ScriptingObjectWrapper* wrapper = mesh->GetCachedScriptingObject())
        return wrapper;
    // Reached when the mesh has no cached wrapper yet.
    return WrapObjectForScripts(mesh);
}

void MeshFilter_set_sharedMesh(ScriptingObjectWrapper* self, ScriptingObjectWrapper* mesh)
{
    MeshFilter* filter = Filter(self);
    if (filter == nullptr)
        return;
    // Assigned by instance ID, as in the shared material setter, without resolving the mesh to a
    // pointer.
    PPtr<Mesh> reference;
    reference.SetInstanceID(GetInstanceIDFromScriptingWrapper(mesh));
    filter->SetSharedMesh(reference);
}

ScriptingObjectWrapper* MeshFilter_get_mesh(ScriptingObjectWrapper* self)
{
    MeshFilter* filter = Filter(self);
    // Asks the filter for its instantiated mesh, where the shared getter asks for the shared one;
    // a null filter answers null.
    return filter != nullptr ? WrapObjectForScripts(filter->GetInstantiatedMesh()) : nullptr;
}

void MeshFilter_set_mesh(ScriptingObjectWrapper* self, ScriptingObjectWrapper* mesh)
{
    MeshFilter* filter = Filter(self);
    // Unlike the shared setter, this one resolves the wrapper to a mesh pointer and hands it to
    // SetMesh.
    if (filter != nullptr)
        filter->SetMesh(WrapperToObject<Mesh>(mesh));
}

#define RENDERER_CALL(name, function)                                                                        \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&function)                                                       \
    }

// Fifteen names map to thirteen functions: set_material and set_sharedMaterial run the same code,
// and so do set_materials and set_sharedMaterials. A change to either function therefore alters
// both script properties. The macro's cast also hides signatures from the compiler, so they must
// be matched to the managed side by hand.
const InternalCallEntry kRendererInternalCalls[] = {
    RENDERER_CALL("HalvoEngine.Renderer::get_enabled", Renderer_get_enabled),
    RENDERER_CALL("HalvoEngine.Renderer::set_enabled", Renderer_set_enabled),
    RENDERER_CALL("HalvoEngine.Renderer::get_isVisible", Renderer_get_isVisible),
    RENDERER_CALL("HalvoEngine.Renderer::get_bounds", Renderer_get_bounds),
    RENDERER_CALL("HalvoEngine.Renderer::get_material", Renderer_get_material),
    RENDERER_CALL("HalvoEngine.Renderer::set_material", Renderer_set_sharedMaterial),
    RENDERER_CALL("HalvoEngine.Renderer::get_sharedMaterial", Renderer_get_sharedMaterial),
    RENDERER_CALL("HalvoEngine.Renderer::set_sharedMaterial", Renderer_set_sharedMaterial),
    RENDERER_CALL("HalvoEngine.Renderer::get_materials", Renderer_get_materials),
    RENDERER_CALL("HalvoEngine.Renderer::set_materials", Renderer_set_materials),
    RENDERER_CALL("HalvoEngine.Renderer::set_sharedMaterials", Renderer_set_materials),
    RENDERER_CALL("HalvoEngine.MeshFilter::get_sharedMesh", MeshFilter_get_sharedMesh),
    RENDERER_CALL("HalvoEngine.MeshFilter::set_sharedMesh", MeshFilter_set_sharedMesh),
    RENDERER_CALL("HalvoEngine.MeshFilter::get_mesh", MeshFilter_get_mesh),
    RENDERER_CALL("HalvoEngine.MeshFilter::set_mesh", MeshFilter_set_mesh),
};
#undef RENDERER_CALL
// Adding or removing a row stops the build until this number is updated too.
static_assert(sizeof(kRendererInternalCalls) / sizeof(kRendererInternalCalls[0]) == 15,
              "eleven Renderer calls and four MeshFilter calls");
} // namespace

InternalCallGroup GetRendererInternalCalls()
{
    // The group points into the table, which has static storage, so the pointer stays valid after
    // the return.
    return {kRendererInternalCalls, sizeof(kRendererInternalCalls) / sizeof(kRendererInternalCalls[0])};
}
