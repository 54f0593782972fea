#include "tools/SampleData/SamplePhysics.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

bool AddSampleColliders(const std::vector<Halvo::GameObject*>& gameObjects)
{
    int added = 0;
    for (Halvo::GameObject* gameObject : gameObjects)
    {
        if (gameObject == nullptr)
            continue;
        const std::string name = gameObject->GetName();
        if (name != kSampleCubeName && name != kSampleFloorName)
            continue;
        std::string error;
        if (AddComponentByName(*gameObject, "BoxCollider", &error) == nullptr)
        {
            ErrorString("The sample " + name + " gets no box collider: " + error);
            return false;
        }
        ++added;
    }
    if (added != 2)
        ErrorString("The sample level lacks its cube or its floor");
    return added == 2;
}

bool AddSampleMeshCollider(Halvo::GameObject* quad)
{
    std::string error;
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
