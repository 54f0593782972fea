#include "tools/SampleData/SampleWalker.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

Halvo::GameObject* CreateSampleWalker()
{
    Halvo::GameObject* gameObject = CreateGameObject(kSampleWalkerName, "Transform", "CharacterController", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    // Over the middle of the floor's collider (a unit box whose top is at 0.5), the capsule (height 2)
    // 0.3 above it: the first downward move lands it.
    if (Transform* transform = gameObject->GetTransformPtr())
        transform->SetPosition(Vector3f(0.0f, 1.8f, 0.0f));
    return gameObject;
}
