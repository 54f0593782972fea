#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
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
}

void RenderManager::RenderCameras(bool offScreen)
{
    // A camera's Render may enable or disable cameras: walk a copy.
    const std::vector<InstanceID> cameras = m_Cameras;
    for (InstanceID id : cameras)
    {
        Camera* camera = DynamicObjectCast<Camera>(Object::FindLoadedObjectByID(id));
        if (camera != nullptr && camera->IsOffScreen() == offScreen)
            camera->Render();
    }
}

void RenderManager::RenderOffscreenCameras()
{
    TraceServiceCall("RenderManager::RenderOffscreenCameras");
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
    Renderer::UpdatePendingRenderers();
}

RenderManager* GetRenderManagerPtr()
{
    return GetRenderManager<RenderManager>();
}

void RegisterClass_RenderManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_RenderManager, CLASS_GlobalGameManager, "RenderManager",
                          static_cast<int>(sizeof(RenderManager)), &ProduceObject<RenderManager>, false);
}
