/*
 * Collects the renderers a camera sees into a list owned by the caller, and keeps a global count
 * of cull and render steps in progress. A cull runs in three phases: the scene walk appends a
 * record per reported node, the listening renderers get their message, and then transform info is
 * copied into the records. Each culler remembers its last output list so that a flush can empty it
 * later, and a global set makes all living cullers reachable for a full flush.
 */
#include "Runtime/Camera/Culler.h"

#include <set>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCullerFile = "Runtime/Camera/Culler";
int gRenderingDepth = 0;

std::set<Culler*>& GetCullers()
{
    static std::set<Culler*> cullers;
    return cullers;
}

void LogFlushWhileRendering()
{
    LogMessage("Flushing Culler but we havent completed rendering. Are you setting material.shader inside of "
               "a Render call?",
               0, kCullerFile, __LINE__, kLogModeError, 0);
}
} // namespace

void RaiseRenderingDepth()
{
    ++gRenderingDepth;
}

void LowerRenderingDepth()
{
    // Nothing stops the count from going below zero or staying raised, so each raise needs one
    // matching call on every exit path.
    --gRenderingDepth;
}

int GetRenderingDepth()
{
    return gRenderingDepth;
}

Culler::Culler() : m_Output(nullptr), m_Busy(false)
{
    GetCullers().insert(this);
}

Culler::~Culler()
{
    // Writes through the remembered output list, so that list must still be alive when the culler
    // is destroyed.
    Flush();
    GetCullers().erase(this);
}

bool Culler::NodeCallback(void* userData, const SceneNode& node, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(userData);
    // A disabled node gets no callback, yet its record is still added below.
    if (node.needsCullCallback && !node.disable)
        culler.m_RenderCallbackRenderers.push_back(node.renderer);
    // The transform info is filled once the callbacks have run.
    VisibleRendererRecord record;
    record.transformInfo.worldMatrix.SetZero();
    record.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    record.transformInfo.localAABB = record.transformInfo.worldAABB;
    record.transformInfo.invScale = 0.0f;
    record.transformInfo.transformType = 0;
    record.renderer = node.renderer;
    record.lodFade = GetLODGroupManager().GetLODFade(node.lodGroup, node.lodIndexMask);
    culler.m_Output->push_back(record);
    return true;
}

void Culler::Cull(CullingParameters& parameters, IntermediateRendererList* cameraRenderers,
                  VisibleRendererList& output)
{
    RaiseRenderingDepth();
    // The nested call returns before touching the output or the busy flag, so the outer cull
    // carries on undisturbed. The depth is lowered here too, to stay balanced.
    if (m_Busy)
    {
        LogMessage("Recursive culling with the same camera is not possible", 0, kCullerFile, __LINE__,
                   kLogModeError, 0);
        LowerRenderingDepth();
        return;
    }
    m_Busy = true;
    // The list is appended to, not cleared, so the caller must pass it empty or old records
    // remain.
    m_Output = &output;
    m_RenderCallbackRenderers.clear();

    HalvoScene* scene = GetSceneRendererList();
    // An empty mask skips the walk, including the camera's own renderers; the later phases then
    // add nothing.
    if (parameters.cullingMask != 0 && scene != nullptr)
        scene->CullScene(parameters, &Culler::NodeCallback, this, cameraRenderers);

    if (scene != nullptr)
        scene->Lock(true);
    // A script may cull this camera again or remove renderers; the list is walked by index.
    for (size_t i = 0; i < m_RenderCallbackRenderers.size(); ++i)
    {
        Renderer* renderer = Renderer::FromBaseRenderer(m_RenderCallbackRenderers[i]);
        if (renderer == nullptr)
            continue;
        Halvo::GameObject* gameObject = renderer->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        gameObject->SendMessageToComponents(kWillRenderObject, data);
    }
    if (scene != nullptr)
        scene->Lock(false);

    for (VisibleRendererRecord& record : output)
    {
        // Copied only now so that a renderer moved by its callback is recorded at its new place.
        // The busy flag is still set, since a nested cull appending to this list would invalidate
        // the loop.
        record.renderer->UpdateTransformInfoIfDirty();
        record.transformInfo = record.renderer->GetTransformInfo();
    }
    m_Busy = false;
    LowerRenderingDepth();
}

void Culler::Flush()
{
    // The message does not prevent the clearing; records held by a render in progress are dropped
    // all the same.
    if (gRenderingDepth > 0 && m_Output != nullptr && !m_Output->empty())
        LogFlushWhileRendering();
    if (m_Output != nullptr)
        m_Output->clear();
}

void Culler::FlushAll()
{
    TraceServiceCall("Culler::FlushAll");
    // Logged even when all lists are empty. Each culler with records logs again: at depth 1 with
    // two filled cullers, three messages appear.
    if (gRenderingDepth > 0)
        LogFlushWhileRendering();
    for (Culler* culler : GetCullers())
        culler->Flush();
    if (HalvoScene* scene = GetSceneRendererList())
    {
        scene->BeginFrameVisibility();
        scene->ResetVisibilityStates();
    }
}
