#pragma once
// The classes the camera benchmarks that build shaders, materials, cameras and lights register before
// they start, and their initializers.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

inline void RegisterCameraBenchClasses()
{
    RegisterMaximumClassID(221);
    const struct
    {
        int id;
        ClassCallbackFunction registerClass;
        ClassCallbackFunction initialize;
        ClassCallbackFunction cleanup;
    } classes[] = {
        {CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr},
        {CLASS_GameObject, &RegisterClass_GameObject, nullptr, nullptr},
        {CLASS_Component, &RegisterClass_Component, nullptr, nullptr},
        {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, &Behaviour::CleanupClass},
        {CLASS_Transform, &RegisterClass_Transform, nullptr, nullptr},
        {CLASS_Camera, &RegisterClass_Camera, &Camera::InitializeClass, nullptr},
        {CLASS_RenderManager, &RegisterClass_RenderManager, nullptr, nullptr},
        {CLASS_NamedObject, &RegisterClass_NamedObject, nullptr, nullptr},
        {CLASS_TextAsset, &RegisterClass_TextAsset, nullptr, nullptr},
        {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass, &Shader::CleanupClass},
        {CLASS_Material, &RegisterClass_Material, nullptr, nullptr},
        {CLASS_Light, &RegisterClass_Light, nullptr, nullptr},
    };
    for (const auto& c : classes)
        Object::RegisterClassCallbacks(c.id, c.registerClass, c.initialize, nullptr, c.cleanup);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
}
