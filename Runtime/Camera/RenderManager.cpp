#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRenderManagerFile = "Runtime/Camera/RenderManager";
bool gCullingPassRendering = false;
} // namespace

RenderManager::RenderManager(MemoryLabel label) : GlobalGameManager(label) {}

RenderManager::~RenderManager() = default;

int RenderManager::GetClassID() const
{
    return CLASS_RenderManager;
}

void RenderManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void RenderManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void RenderManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RenderManager::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    if (std::find(m_Cameras.begin(), m_Cameras.end(), id) == m_Cameras.end())
        m_Cameras.push_back(id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), id), m_Cameras.end());
    if (m_CurrentCamera == &camera)
        m_CurrentCamera = m_Cameras.empty()
                              ? nullptr
                              : DynamicObjectCast<Camera>(Object::FindLoadedObjectByID(m_Cameras.front()));
}

void RenderManager::RenderCameras(bool offScreen)
{
    // A camera's Render may enable or disable cameras: walk a copy.
    const std::vector<InstanceID> cameras = m_Cameras;
    for (InstanceID id : cameras)
    {
        Camera* camera = DynamicObjectCast<Camera>(Object::FindLoadedObjectByID(id));
        if (camera == nullptr || (camera->GetTargetTexture() != nullptr) != offScreen)
            continue;
        SetCurrentCamera(camera);
        if (!camera->GetEnabled())
            continue;
        camera->Cull();
        if (camera->GetEnabled())
            camera->Render();
    }
}

void RenderManager::RenderOffScreenCameras()
{
    TraceServiceCall("RenderManager::RenderOffScreenCameras");
    RenderCameras(true);
}

void RenderManager::DrawCameras()
{
    TraceServiceCall("RenderManager::DrawCameras");
    RenderCameras(false);
}

void RenderManager::UpdateAllRenderers()
{
    TraceServiceCall("RenderManager::UpdateAllRenderers");
}

RenderManager* GetRenderManagerPtr()
{
    return GetRenderManager<RenderManager>();
}

void RollOverSceneVisibility()
{
    TraceServiceCall("RollOverSceneVisibility");
}

void DestroyIntermediateRenderers()
{
    TraceServiceCall("DestroyIntermediateRenderers");
}

void FlushCullers()
{
    TraceServiceCall("FlushCullers");
    if (gCullingPassRendering)
        LogMessage(
            "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of "
            "a Render call?",
            0, kRenderManagerFile, __LINE__, kLogModeError, 0);
}

void SetCullingPassRendering(bool rendering)
{
    gCullingPassRendering = rendering;
}

void RegisterClass_RenderManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_RenderManager, CLASS_GlobalGameManager, "RenderManager",
                          static_cast<int>(sizeof(RenderManager)), &ProduceObject<RenderManager>, false);
}
