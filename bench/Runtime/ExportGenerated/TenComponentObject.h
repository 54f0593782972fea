#pragma once
// The object the component-lookup benches search: a transform and nine components, the searched class
// (BoxCollider) last, so a lookup walks the whole list.

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace TenComponentObject
{
inline Halvo::GameObject* Make()
{
    Halvo::GameObject* object = CreateGameObject("Bench", "Transform", nullptr);
    const int classes[] = {CLASS_Camera,         CLASS_MeshFilter,      CLASS_MeshRenderer,
                           CLASS_SphereCollider, CLASS_CapsuleCollider, CLASS_MeshCollider,
                           CLASS_SphereCollider, CLASS_CapsuleCollider, CLASS_BoxCollider};
    for (int classID : classes)
    {
        std::string error;
        ProduceComponent(*object, classID, nullptr, &error);
    }
    return object;
}
} // namespace TenComponentObject
