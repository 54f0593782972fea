#pragma once
// The render manager: a global game manager (manager-table slot 6) holding the window rectangle and the
// list of enabled cameras (by instance id, in the order they were enabled). Drawing the cameras is the
// least of a render loop: each camera's Render in list order, off-screen cameras first. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "core-math/Rect.h"

class Camera;

class RenderManager : public GlobalGameManager
{
public:
    explicit RenderManager(MemoryLabel label);
    ~RenderManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The window in pixels (x, y, width, height), as the screen set it.
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }
    const Rectf& GetWindowRect() const { return m_WindowRect; }

    // The camera being culled or drawn; left at the last camera drawn. Null when none.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    // The current camera's pixel rectangle rounded to integers.
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    // Instance ids of the enabled cameras; valid until the list changes.
    const std::vector<InstanceID>& GetCameras() const { return m_Cameras; }
    // Adding a camera that is listed already, or removing one that is not, changes nothing.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The cameras that render into a target of their own.
    void RenderOffScreenCameras();
    // The other cameras, in list order. Cameras destroyed since are skipped.
    void DrawCameras();

    // Finishes pending renderer work (particles, then every renderer's pending update).
    static void UpdateAllRenderers();

    // No fields of its own.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_RenderManager; }
    static const char* GetClassStringStatic() { return "RenderManager"; }

private:
    void RenderCameras(bool offScreen);

    Camera* m_CurrentCamera = nullptr;
    Rectf m_WindowRect;
    RectInt m_CurrentViewport = RectInt(0, 0, 128, 128);
    std::vector<InstanceID> m_Cameras;
};

template <class TransferFunction> inline void RenderManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 6, null when the slot is empty.
RenderManager* GetRenderManagerPtr();

// Start of a frame: tells renderers that turned invisible, then moves every visibility state on a frame.
void RollOverSceneVisibility();
// End of a frame: destroys the renderers made by immediate mesh drawing during it.
void DestroyIntermediateRenderers();
// Before the old scene is destroyed. Logs when a culling pass is still rendering.
void FlushCullers();
// Marks a culling pass as rendering (set by the render loop; tests use it to reach the log).
void SetCullingPassRendering(bool rendering);

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_RenderManager();
