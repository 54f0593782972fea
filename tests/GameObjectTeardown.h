#pragma once
// The end of a fixture that built game objects by hand: each one is deactivated first (so its components
// hear it leave the scene), then its components come off and are destroyed, then the object itself.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

inline void DestroyTestGameObjects(const std::vector<Halvo::GameObject*>& gameObjects)
{
    for (Halvo::GameObject* gameObject : gameObjects)
    {
        gameObject->Deactivate(0);
        while (gameObject->GetComponentCount() > 0)
        {
            Halvo::Component* component = gameObject->GetComponentAtIndex(0);
            gameObject->RemoveComponentAtIndex(0);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
}
