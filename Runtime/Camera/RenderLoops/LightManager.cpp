/*
 * Rates the scene's directional lights to find the main one and works out, per camera, which
 * lights matter and how near they come. Adding, changing or removing a light keeps the main light
 * and its score current, walking the whole list just when the holder may have lost its place.
 * FindActiveLights then measures the listed lights against one camera's culling data, fills the
 * active list and writes a screen rectangle into the lights themselves. Its result stands for that
 * one camera until EndCameraLights or the next FindActiveLights.
 */
#include "Runtime/Camera/RenderLoops/LightManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows.h"
#include "core-math/Intersection.h"

namespace
{
LightManager* s_LightManager = nullptr;

const float kMinCulledIntensity = 0.01f;
const float kMinScreenRectSize = 0.00001f;

float Luminance(const ColorRGBAf& color)
{
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}

// Signed depth along the view direction, negative behind the camera: from (0, 0, 5) looking along
// (0, 0, 1), the point (3, 0, 12) has depth 12 - 5 = 7.
float ViewDepth(const ShadowCullData& cullData, const Vector3f& point)
{
    return Dot(cullData.viewDirection, point) - Dot(cullData.viewDirection, cullData.position);
}

AABB InfiniteBounds()
{
    const float infinity = std::numeric_limits<float>::infinity();
    return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
}
} // namespace

LightManager::LightManager()
    : m_ActiveLights(kMemRenderer), m_MainLight(nullptr), m_MainLightScore(0.0f), m_CullingStarted(0),
      m_CullingJob(0), m_CullingDone(0)
{
}

LightManager::~LightManager() = default;

Light* LightManager::ToLight(LinkedListElement* element)
{
    return static_cast<Light*>(element);
}

float LightManager::RateMainLight(const Light& light)
{
    if (light.GetType() != Light::kLightDirectional || light.GetRenderMode() == Light::kRenderNotImportant)
        return 0.0f;
    if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == Light::kLightmappingBakedOnly)
        return 0.0f;
    // Zero means unfit, as the callers require a score above it. White has luminance 1, so a white
    // light of intensity 1 with shadows scores 16 and beats one of intensity 10 without.
    float score = light.GetIntensity() * Luminance(light.GetColor());
    if (light.GetShadowType() != kShadowNone)
        score *= 16.0f;
    return score;
}

void LightManager::AddLight(Light* light)
{
    // Newest at the list head's front: walks from the back meet the oldest light first.
    m_Lights.PushFront(*light);
    UpdateMainLight(light);
}

void LightManager::RemoveLight(Light* light)
{
    // Unlinked first, so that the new rating cannot choose this light again.
    light->RemoveFromList();
    if (light == m_MainLight)
        RecalculateMainLight();
}

void LightManager::UpdateMainLight(Light* light)
{
    const float score = RateMainLight(*light);
    // A main light that lost score may now rank below a light that was passed over earlier, so the
    // whole list is compared: if it falls from 16 to 1, another with 10 takes over. A gain needs
    // no walk; the test below just stores the higher score.
    if (light == m_MainLight && score < m_MainLightScore)
    {
        RecalculateMainLight();
        return;
    }
    if (score > 0.0f && (m_MainLight == nullptr || score > m_MainLightScore))
    {
        m_MainLight = light;
        m_MainLightScore = score;
    }
}

void LightManager::RecalculateMainLight()
{
    m_MainLight = nullptr;
    m_MainLightScore = 0.0f;
    for (LinkedListElement* element = m_Lights.prev; element != &m_Lights; element = element->prev)
    {
        Light* light = ToLight(element);
        const float score = RateMainLight(*light);
        // Strictly greater, so of several lights with equal scores the oldest wins.
        if (score > 0.0f && (m_MainLight == nullptr || score > m_MainLightScore))
        {
            m_MainLight = light;
            m_MainLightScore = score;
        }
    }
}

void LightManager::LightTransformChanged(Light*) {}

void LightManager::FindActiveLights(const ShadowCullData& cullData, bool asJob)
{
    m_CullingStarted = 1;
    m_CullingJob = asJob ? 1 : 0;
    m_ActiveLights.clear();

    // A light destroyed without leaving the managers unlinks itself silently; a main light that is no
    // longer listed must not reach the per-object setup. Addresses are compared, nothing is read.
    if (m_MainLight != nullptr)
    {
        bool listed = false;
        for (LinkedListElement* element = m_Lights.prev; element != &m_Lights && !listed; element = element->prev)
            listed = ToLight(element) == m_MainLight;
        if (!listed)
            RecalculateMainLight();
    }

    const float farClip = cullData.camera != nullptr ? cullData.camera->GetFar() : cullData.cameraFar;
    // The culling data holds CalculateShadowDistance of its camera.
    const float shadowDistance = cullData.shadowDistance;

    for (LinkedListElement* element = m_Lights.prev; element != &m_Lights; element = element->prev)
    {
        Light* light = ToLight(element);
        const int type = light->GetType();
        if (type == Light::kLightArea)
            continue;
        if (light->GetActuallyLightmapped() && light->GetLightmappingMode() == Light::kLightmappingBakedOnly)
            continue;
        if (light->GetCullingMask() == 0 || light->GetIntensity() < kMinCulledIntensity)
            continue;

        ActiveLight active;
        active.light = light;
        if (type == Light::kLightDirectional)
        {
            light->SetScreenRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
            active.withinShadowDistance = true;
            active.visible = true;
            active.viewDepth = -std::numeric_limits<float>::infinity();
            active.bounds = InfiniteBounds();
            m_ActiveLights.push_back(active);
            continue;
        }

        const Vector3f& position = light->GetWorldPosition();
        float reach = light->GetRange();
        // A spot light's far rim lies further from its tip than its range: with range 10 and a
        // half angle of 60 degrees the cosine is 0.5 and the reach 20.
        if (type == Light::kLightSpot)
            reach *= light->GetInvCosHalfSpotAngle();
        const float depth = ViewDepth(cullData, position);
        bool visible = IntersectSpherePlanes(position, reach, cullData.cameraCullPlanes, kPlaneFrustumCount);

        Matrix4x4f lightToWorld = light->GetWorldToLocalMatrix();
        lightToWorld.Invert_Full();

        float nearest;
        if (type == Light::kLightSpot)
        {
            Vector3f corners[5];
            CalculateSpotLightCorners(*light, lightToWorld, corners);
            float cornerDepth = ViewDepth(cullData, corners[0]);
            MinMaxBox box(corners[0], corners[0]);
            for (int i = 1; i < 5; ++i)
            {
                cornerDepth = std::min(cornerDepth, ViewDepth(cullData, corners[i]));
                box.Encapsulate(corners[i]);
            }
            // Both terms bound the cone's depth from below and the larger is the tighter: a spot
            // at depth 20 with reach 10 that points away from the camera gets max(10, 20) = 20.
            nearest = std::max(depth - reach, cornerDepth);
            if (nearest > farClip)
                visible = false;
            active.bounds = AABB(box);
        }
        else
        {
            active.bounds = AABB(position, Vector3f(reach, reach, reach));
            nearest = depth - reach;
        }

        // A shadow distance of 0 must admit no light, yet a light around the camera has a negative
        // nearest depth and would pass the first test alone.
        bool withinShadowDistance = nearest < shadowDistance && shadowDistance > 0.0f;
        if (withinShadowDistance && cullData.useFadeSphere)
        {
            // Two spheres touch when their centres are no further apart than the sum of their
            // radii, 40 for a reach of 10 and a fade radius of 30; comparing squares saves the
            // root.
            const float sphereReach = reach + cullData.fadeSphereRadius;
            withinShadowDistance = SqrMagnitude(position - cullData.fadeSphereCenter) <= sphereReach * sphereReach &&
                                   IsObjectWithinShadowRange(cullData, active.bounds);
        }
        if (light->GetActuallyLightmapped() && light->GetLightmappingMode() == Light::kLightmappingAuto &&
            !withinShadowDistance)
            visible = false;

        // The empty rectangle is written for invisible lights as well, replacing what an earlier
        // camera left on the light.
        Rectf rect(0.0f, 0.0f, 0.0f, 0.0f);
        if (visible)
        {
            CalculateLightScreenRect(cullData.worldToClip, *light, lightToWorld, rect);
            if (rect.width <= kMinScreenRectSize || rect.height <= kMinScreenRectSize)
            {
                visible = false;
                rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
        light->SetScreenRect(rect);

        active.withinShadowDistance = withinShadowDistance;
        active.visible = visible;
        active.viewDepth = nearest;
        // Invisible lights are appended too, so readers of the list have to check the visible
        // flag.
        m_ActiveLights.push_back(active);
    }
    m_CullingDone = 1;
}

void LightManager::EndCameraLights()
{
    m_ActiveLights.clear();
    m_CullingStarted = 0;
    m_CullingJob = 0;
    m_CullingDone = 0;
}

LightManager& GetLightManager()
{
    if (s_LightManager == nullptr)
        CreateLightManager();
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = HALVO_NEW(LightManager, kMemRenderer)();
}

void DestroyLightManager()
{
    LightManager* manager = s_LightManager;
    // The global is cleared before the destructor runs, so GetLightManagerPtr already answers null
    // by then.
    s_LightManager = nullptr;
    HALVO_DELETE(manager, kMemRenderer);
}
