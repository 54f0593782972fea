#pragma once
// The render manager: a global game manager (manager-table slot 6) holding the window rectangle and the
// list of enabled cameras (by instance id, in the order they were enabled). Drawing the cameras is the
// least of a render loop: each camera's Render in list order, off-screen cameras first. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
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

    // Instance ids of the enabled cameras; valid until the list changes.
    const std::vector<InstanceID>& GetCameras() const { return m_Cameras; }
    // Adding a camera that is listed already, or removing one that is not, changes nothing.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The cameras that render into a target of their own.
    void RenderOffscreenCameras();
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

    Rectf m_WindowRect;
    std::vector<InstanceID> m_Cameras;
};

template <class TransferFunction> inline void RenderManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 6, null when the slot is empty.
RenderManager* GetRenderManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_RenderManager();
