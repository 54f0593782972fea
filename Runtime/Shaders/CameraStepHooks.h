#pragma once
// The steps a camera hands to the subsystems around it, kept below the cameras so the shader library and
// the shader assets can fill their entries when they start. Main thread only.

#include "core-math/Matrix4x4.h"

class Camera;
class RenderTexture;
class Shader;
struct CullingParameters;
namespace Halvo
{
class Material;
}

// The subsystems a camera hands work to that are not here yet; each entry may be null (skipped). Cull
// fills the camera's visible list; the others draw after the scene.
struct CameraStepHooks
{
    void (*cull)(Camera& camera, const CullingParameters& parameters);
    void (*renderFlares)(Camera& camera);
    void (*renderGUILayer)(Camera& camera);
    // The camera's skybox material (its Skybox component's, else the render settings'), or null.
    Halvo::Material* (*skyboxMaterial)(const Camera& camera);

    // The shader globals a camera sets, until the global keyword set and the global property sheet
    // exist: they take the names the shaders use ("SOFTPARTICLES_ON", "_Reflection",
    // "_CameraDepthTexture", "_CameraDepthNormalsTexture").
    void (*setShaderKeyword)(const char* keyword, bool enabled);
    void (*setGlobalMatrix)(const char* name, const Matrix4x4f& value);
    void (*setGlobalTexture)(const char* name, RenderTexture* texture);
    // The script mapper's shader of the name when this device supports it, else null.
    Shader* (*findShader)(const char* name);
};
// Copies the hooks; the default has none.
void SetCameraStepHooks(const CameraStepHooks& hooks);
const CameraStepHooks& GetCameraStepHooks();
