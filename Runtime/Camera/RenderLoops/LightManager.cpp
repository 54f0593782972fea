#include "Runtime/Camera/RenderLoops/LightManager.h"

namespace
{
LightManager* s_LightManager = nullptr;
}

LightManager::LightManager()
    : m_MainLight(nullptr), m_MainLightScore(0.0f), m_CullingStarted(0), m_CullingJob(0), m_CullingDone(0)
{
}

LightManager::~LightManager() = default;

Light* LightManager::ToLight(LinkedListElement*)
{
    return nullptr;
}

float LightManager::RateMainLight(const Light&)
{
    return 0.0f;
}

void LightManager::AddLight(Light*) {}

void LightManager::RemoveLight(Light*) {}

void LightManager::UpdateMainLight(Light*) {}

void LightManager::RecalculateMainLight()
{
    m_MainLight = nullptr;
    m_MainLightScore = 0.0f;
}

void LightManager::LightTransformChanged(Light*) {}

void LightManager::FindActiveLights(const ShadowCullData&, bool asJob)
{
    m_CullingStarted = 1;
    m_CullingJob = asJob ? 1 : 0;
    m_ActiveLights.clear();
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
    HALVO_DELETE(s_LightManager, kMemRenderer);
    s_LightManager = nullptr;
}
