#pragma once
// What the forward loop's shadow steps and the per-camera light culling share: the camera's shadow
// culling data, the shadow-distance range test, the fade vectors, the shadow keywords, the device check
// for shadow support, the cascade upload, and two light-volume helpers (spot corners, screen rectangle).
// Main thread only; the culling data may be read by a job while the main thread waits for it.

#include <cstdint>

#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"
#include "core-math/Rect.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"

class AABB;
class Camera;
class Light;
class RenderTexture;

enum ShadowType
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2
};

enum
{
    kShadowCullLayerCount = 32,
    kMaxShadowCascades = 4
};

// Filled once per camera render by SetupShadowCullData; the cascade fields are written by the shadow
// map code and stay zero until then.
struct ShadowCullData
{
    const Camera* camera;
    Matrix4x4f clipToWorld;
    Matrix4x4f worldToClip;
    Vector3f position;
    Vector3f viewDirection;
    float viewportWidth;
    float viewportHeight;
    float layerCullDistances[kShadowCullLayerCount];
    bool layerCullSpherical;
    float farPlaneBase;
    // Left, right, bottom, top, near, far.
    Plane cameraCullPlanes[kPlaneFrustumCount];
    Plane shadowCullPlanes[kPlaneFrustumCount];
    Vector3f fadeSphereCenter;
    float fadeSphereRadius;
    float fadeSphereRadiusSq;
    bool useFadeSphere;
    float shadowDistance;
    float cameraNear;
    float cameraFar;
    float shadowDistanceFraction;
    int32_t cascadeCount;
    float splitDistances[kMaxShadowCascades + 1];
    float splitFractions[kMaxShadowCascades + 1];
    Vector4f splitSpheres[kMaxShadowCascades];
    int32_t resolutionShift;

    // Every field zero or identity, camera null, radius 1e15.
    ShadowCullData();
};

// Fills d for the camera culling from position. An oblique or custom projection is replaced by the
// camera's plain projection for its near and far clip.
void SetupShadowCullData(const Camera& camera, const Vector3f& position, ShadowCullData& d);

// Whether bounds can receive or cast shadows seen from the camera: inside the fade sphere when one is in
// use, else not wholly behind the shadow-distance far plane.
bool IsObjectWithinShadowRange(const ShadowCullData& d, const AABB& bounds);

// min(camera far clip, the quality level's shadowDistance).
float CalculateShadowDistance(const Camera& camera);

// clamp(1 - fieldOfView / 180, 0, 1) * 0.4.
float ShadowSphereOffsetFactor(const Camera& camera);

// With the stable-fit projection: the sphere ahead of the camera that shadows fade in, and true.
// With close fit: false, centre and radius untouched.
bool GetShadowFadeSphere(const Camera& camera, Vector3f& inOutCenter, float& inOutRadius);

// The shadow data vector (1 - strength, far / S, 1 / (0.2 S), offset) and the fade centre with its type
// (1 for a sphere, 0 for the plane distance). Always true.
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outShadowData,
                              Vector4f& outFadeCenterAndType);

// The apex (translation of lightToWorld) and the four far corners of the spot cone's pyramid.
void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f outCorners[5]);
// The same from the range and spot cotangent.
void CalculateSpotLightCorners(float range, float spotCotangent, const Matrix4x4f& lightToWorld,
                               Vector3f outCorners[5]);

// The light's influence on screen as a viewport rectangle (0 to 1); (0, 0, 1, 1) for a directional light.
// A volume wholly behind the near plane gives a rectangle of non-positive size.
void CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light,
                              const Matrix4x4f& lightToWorld, Rectf& outRect);
// The same from the light's type, range and spot cotangent.
void CalculateLightScreenRect(const Matrix4x4f& worldToClip, int lightType, float range, float spotCotangent,
                              const Matrix4x4f& lightToWorld, Rectf& outRect);

// "SHADOWS_OFF" on, every other shadow keyword off.
void SetNoShadowsKeywords();
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadows);

// Render textures, shader level 20, depth render textures, cube render targets and some non-power-of-two
// support.
bool CheckPlatformSupportsShadows();

// Cascade matrices 1 to 3, the split distances as near and far vectors, the split spheres and their
// squared radii into the current device's built-in values (matrix 0 is the caller's).
void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                   const float splitDistances[kMaxShadowCascades + 1],
                                   const Vector4f splitSpheres[kMaxShadowCascades]);

// The property id of "_ShadowProjectionParams", looked up with the shadow keywords.
int GetShadowProjectionParamsPropertyID();

// Blurs the screen-space shadow texture into a new temporary texture of screen size and gives the source
// back to the pool. Without either blur shader the source comes back unblurred.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, int shadowType, float farPlane, float softness,
                                   float softnessFade);
// Destroys the blur materials BlurScreenShadowMap made; the next blur makes them again.
void CleanupShadowBlurMaterials();
