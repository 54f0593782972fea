/*
 * Gives the objects of the sample level their colliders and the crate its rigid body. Each
 * function works on game objects that already exist: it adds components by name, adjusts sizes,
 * the kinematic flag or the mesh where the defaults do not do, and logs and returns false when a
 * part is missing. A failure undoes nothing, so components added before it stay on their objects.
 */
#include "tools/SampleData/SamplePhysics.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

bool AddSampleColliders(const std::vector<Halvo::GameObject*>& gameObjects)
{
    int added = 0;
    for (Halvo::GameObject* gameObject : gameObjects)
    {
        // Null entries are allowed and skipped.
        if (gameObject == nullptr)
            continue;
        const std::string name = gameObject->GetName();
        if (name != kSampleCubeName && name != kSampleFloorName)
            continue;
        std::string error;
        Halvo::Component* collider = AddComponentByName(*gameObject, "BoxCollider", &error);
        if (collider == nullptr)
        {
            ErrorString("The sample " + name + " gets no box collider: " + error);
            return false;
        }
        // The floor's box covers the whole plane and reaches a little below it, so that bodies land on it.
        if (name == kSampleFloorName)
        {
            // With the thickness of 0.2 the centre lies at y = -0.1, so the box spans -0.2 to 0
            // and its top is level with the plane.
            BoxCollider* box = static_cast<BoxCollider*>(collider);
            box->SetSize(Vector3f(kSampleFloorSize, kSampleFloorThickness, kSampleFloorSize));
            box->SetCenter(Vector3f(0.0f, -0.5f * kSampleFloorThickness, 0.0f));
        }
        ++added;
    }
    // One box for the cube and one for the floor make two; a level lacking either ends below that.
    if (added != 2)
        ErrorString("The sample level lacks its cube or its floor");
    return added == 2;
}

bool AddSampleCrateBody(Halvo::GameObject& crate)
{
    for (const char* component : {"BoxCollider", "Rigidbody"})
    {
        std::string error;
        if (AddComponentByName(crate, component, &error) == nullptr)
        {
            ErrorString(std::string("The sample crate gets no ") + component + ": " + error);
            return false;
        }
    }
    // Stored kinematic: it stays up until its script lets it go.
    if (Rigidbody* body = static_cast<Rigidbody*>(crate.FindComponentDerivedFrom(CLASS_Rigidbody)))
        body->SetIsKinematic(true);
    return true;
}

bool AddSampleMeshCollider(Halvo::GameObject* quad)
{
    std::string error;
    // Without a quad nothing is added and the error text stays empty, so the message then ends
    // after its colon.
    MeshCollider* collider =
        quad != nullptr ? DynamicObjectCast<MeshCollider>(AddComponentByName(*quad, "MeshCollider", &error)) : nullptr;
    MeshFilter* filter = quad != nullptr ? quad->QueryComponentExactType<MeshFilter>() : nullptr;
    if (collider == nullptr || filter == nullptr)
    {
        ErrorString("The sample quad gets no mesh collider: " + error);
        return false;
    }
    // Added before it joined the object, the collider found no filter to take the mesh from.
    collider->SetSharedMesh(filter->GetSharedMeshReference());
    return true;
}
