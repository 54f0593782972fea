#pragma once
// A camera's culler: walks the renderer scene with the camera's culling parameters and fills the camera's
// visible list, sending OnWillRenderObject to listening renderers before their transform info is copied.
// Every culler is in one global set so a level change can flush them all. Also the rendering depth: the
// count of camera cull and render steps under way. Main thread only.

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/HalvoScene.h"

struct CullingParameters;

struct VisibleRendererRecord
{
    RendererTransformInfo transformInfo;
    BaseRenderer* renderer;
    // The LOD fade of the renderer's group.
    float lodFade;
};

typedef std::vector<VisibleRendererRecord> VisibleRendererList;

class Culler
{
public:
    Culler();
    // Flushes and leaves the global set.
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Fills output (the camera's visible list; kept until the next cull or flush) with the visible
    // renderers. A cull started while this culler is culling logs and adds nothing.
    void Cull(CullingParameters& parameters, IntermediateRendererList* cameraRenderers, VisibleRendererList& output);
    // Empties the output; logs when a camera is still being culled or drawn.
    void Flush();
    // Every culler, then the scene's visibility is rolled over and reset (before a level is unloaded).
    static void FlushAll();

    bool IsBusy() const { return m_Busy; }

private:
    static bool NodeCallback(void* userData, const SceneNode& node, const AABB& box);

    VisibleRendererList* m_Output;
    std::vector<BaseRenderer*> m_RenderCallbackRenderers;
    bool m_Busy;
};

// Raised on entry to every camera cull and render step, lowered on exit.
void RaiseRenderingDepth();
void LowerRenderingDepth();
int GetRenderingDepth();
