#pragma once
// The scene's lights and its main directional light, and per camera the lights that survive culling.
// Lights link themselves in through their LinkedListElement base when they join the managers; the list
// keeps the order they joined in and is walked oldest first. The main light is rated incrementally by
// the lights' own calls. Per camera, FindActiveLights fills the active list the per-object light setup
// (ForwardLightSetup.h) reads, and EndCameraLights clears it. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/AABB.h"

class Light;
struct ShadowCullData;

// One light that survived the camera's culling, in list order.
struct ActiveLight
{
    Light* light;
    bool withinShadowDistance;
    // The light's influence reaches the screen.
    bool visible;
    // Nearest view depth of the light's influence; minus infinity for directional lights.
    float viewDepth;
    // World bounds of the light's influence; infinite for directional lights.
    AABB bounds;
};

typedef dynamic_array<ActiveLight> ActiveLights;

class LightManager
{
public:
    LightManager();
    // Unlinks every light still listed.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the light (which must not be listed yet) and rates it.
    void AddLight(Light* light);
    // Unlinks the light; when it was the main light the main light is rated again from the whole list.
    void RemoveLight(Light* light);
    // Re-rates one light after a change: it may become the main light, or stop being it.
    void UpdateMainLight(Light* light);
    // Clears the main light and rates every listed light from the oldest.
    void RecalculateMainLight();
    // Nothing depends on a light's transform here yet.
    void LightTransformChanged(Light* light);

    // Culls the listed lights for one camera into the active list. Always culls at once: with asJob only
    // the job flag is set, since nothing would read a list culled on a job. A main light that is no longer
    // listed (destroyed without leaving the managers) is rated again first.
    void FindActiveLights(const ShadowCullData& cullData, bool asJob);
    // Ends the camera: clears the active list and the three culling flags.
    void EndCameraLights();

    const ActiveLights& GetActiveLights() const { return m_ActiveLights; }
    // Null when no listed light qualifies.
    Light* GetMainLight() const { return m_MainLight; }
    float GetMainLightScore() const { return m_MainLightScore; }
    bool IsCullingStarted() const { return m_CullingStarted != 0; }
    bool IsCullingJob() const { return m_CullingJob != 0; }
    bool IsCullingDone() const { return m_CullingDone != 0; }

    // The listed lights, oldest first; the lights stay owned by their game objects.
    template <class Func> void ForEachLight(Func func) const
    {
        for (LinkedListElement* element = m_Lights.prev; element != &m_Lights; element = element->prev)
            func(*ToLight(element));
    }
    int GetLightCount() const { return static_cast<int>(m_Lights.Size()); }

    // The main-light rating: intensity times the colour's luminance (times 16 with shadows) for a
    // directional light that may be drawn per pixel and is not baked only; 0 for every other light.
    static float RateMainLight(const Light& light);

private:
    static Light* ToLight(LinkedListElement* element);

    LinkedList m_Lights;
    ActiveLights m_ActiveLights;
    Light* m_MainLight;
    float m_MainLightScore;
    uint8_t m_CullingStarted;
    uint8_t m_CullingJob;
    uint8_t m_CullingDone;
};

// The global manager; made on first use when start-up has not made it yet.
LightManager& GetLightManager();
// Null before CreateLightManager (or a first GetLightManager) and after DestroyLightManager.
LightManager* GetLightManagerPtr();
// A second create keeps the manager it has.
void CreateLightManager();
void DestroyLightManager();
