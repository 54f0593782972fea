#include "tools/SampleData/SamplePhysics.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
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
