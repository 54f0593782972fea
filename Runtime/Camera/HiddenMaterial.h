#pragma once
// The engine's own materials (halos, flares, the shadow blur): hidden, never saved and kept across level
// loads, held by instance id so a destroyed one is made again from its shader on the next use.

#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/Material.h"

class Shader;

// Hidden, not saved and not unloaded with the level.
const int kHiddenMaterialFlags = 13;

// The held material; when it is gone, one made from the shader findShader() gives, tried again on each
// call while there is none.
template <class FindShader>
Halvo::Material* GetOrMakeHiddenMaterial(PPtr<Halvo::Material>& held, FindShader findShader)
{
    if (Halvo::Material* material = held.Get())
        return material;
    if (Shader* shader = findShader())
        held = PPtr<Halvo::Material>(Halvo::Material::CreateMaterial(shader, kHiddenMaterialFlags));
    return held.Get();
}

// Destroys the held material, if it is still there, and forgets it.
inline void DestroyHiddenMaterial(PPtr<Halvo::Material>& held)
{
    if (Halvo::Material* material = held.Get())
        DestroySingleObject(material);
    held = PPtr<Halvo::Material>();
}
