/*
 * Builds one of five game objects from a row of kPrimitives, chosen by the PrimitiveType value.
 * The row gives the object's name, its collider class and its mesh, and says how the collider is
 * adjusted once the mesh is in place. Components are looked up after creation; one that is not
 * found skips its own step without stopping the others.
 */
#include "Runtime/Misc/Primitives.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum ColliderSetup
{
    // The collider keeps the values it was created with.
    kSetupNone,
    kSetupCapsuleHeight,
    kSetupResetAfterMesh,
};

struct PrimitiveDescription
{
    const char* name;
    const char* colliderClass;
    const char* mesh;
    ColliderSetup setup;
};

// Rows must stay in the order of PrimitiveType: type 2 picks "Cylinder", which has its own mesh
// but shares the capsule's collider class and height.
const PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kSetupNone},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kSetupCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kSetupCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kSetupResetAfterMesh},
    {"Plane", "MeshCollider", "New-Plane.fbx", kSetupResetAfterMesh},
};

// Taken from the table, so a new row widens the accepted range by itself.
const int kPrimitiveCount = static_cast<int>(sizeof(kPrimitives) / sizeof(kPrimitives[0]));
const float kPrimitiveCapsuleHeight = 2.0f;
} // namespace

Halvo::GameObject* CreatePrimitive(int type)
{
    if (type < 0 || type >= kPrimitiveCount)
    {
        LogMessageString("CreatePrimitive: unknown primitive type " + std::to_string(type) + ".", 0,
                         "Runtime/Misc/Primitives", __LINE__, kLogModeError);
        return nullptr;
    }
    const PrimitiveDescription& primitive = kPrimitives[type];
    Halvo::GameObject* gameObject =
        CreateGameObject(primitive.name, "MeshFilter", primitive.colliderClass, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;

    // The filter gets its mesh before the collider is set up, so the collider can fit itself to it.
    if (MeshFilter* filter =
            DynamicObjectCast<MeshFilter>(gameObject->FindComponentDerivedFrom(CLASS_MeshFilter)))
    {
        Object* resource = ResourceManager::GetResource(GetResourceManager(), CLASS_Mesh, primitive.mesh);
        filter->SetSharedMesh(PPtr<Mesh>(DynamicObjectCast<Mesh>(resource)));
    }

    // Looked up by the base class, so one search serves the sphere, capsule, box and mesh
    // colliders.
    Halvo::Component* collider = gameObject->FindComponentDerivedFrom(CLASS_Collider);
    if (collider != nullptr && primitive.setup == kSetupCapsuleHeight)
    {
        if (CapsuleCollider* capsule = DynamicObjectCast<CapsuleCollider>(collider))
            capsule->SetHeight(kPrimitiveCapsuleHeight);
    }
    else if (collider != nullptr && primitive.setup == kSetupResetAfterMesh)
    {
        ResetAndPostLoad(*collider);
    }

    if (Renderer* renderer =
            DynamicObjectCast<Renderer>(gameObject->FindComponentDerivedFrom(CLASS_Renderer)))
    {
        Object* material =
            ResourceManager::GetResource(GetResourceManager(), CLASS_Material, "Default-Diffuse.mat");
        // Slot 0 must exist before a material goes into it; a renderer that already has slots
        // keeps its count.
        if (renderer->GetMaterialCount() < 1)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(DynamicObjectCast<Halvo::Material>(material)), 0);
    }
    return gameObject;
}
