#pragma once
// The end of a fixture that built game objects by hand: all are deactivated first (so their components
// hear them leave the scene, while every parent and child still exists), then each one's components come
// off and are destroyed, then the object itself.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

inline void DestroyTestGameObjects(const std::vector<Halvo::GameObject*>& gameObjects)
{
    for (Halvo::GameObject* gameObject : gameObjects)
        gameObject->Deactivate(0);
    for (Halvo::GameObject* gameObject : gameObjects)
    {
        while (gameObject->GetComponentCount() > 0)
        {
            Halvo::Component* component = gameObject->GetComponentAtIndex(0);
            gameObject->RemoveComponentAtIndex(0);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
}
