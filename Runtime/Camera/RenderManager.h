#pragma once
// The render manager: a global game manager (manager-table slot 6) that draws every enabled camera each
// frame. Cameras sit in two lists ordered by depth, by instance id: those drawing into a render texture
// (drawn first) and those drawing to the screen. Edits asked for while a list is being walked wait until
// the pass ends. It also keeps the window rectangle, the current camera and its integer viewport, the
// camera renderables the render loops call at their render queues, and the behaviours with
// OnRenderObject. Main thread only.

#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector4.h"

class Behaviour;
class Camera;

// Something a render loop draws when its render queue reaches the renderable's key.
class CameraRenderable
{
public:
    virtual ~CameraRenderable() {}
    virtual void RenderNow() = 0;
};

// Calls a behaviour's OnRenderObject; installed by the scripting side.
typedef void (*RenderObjectCallback)(Behaviour& behaviour);
void SetRenderObjectCallback(RenderObjectCallback callback);
RenderObjectCallback GetRenderObjectCallback();

class RenderManager : public GlobalGameManager
{
public:
    typedef std::vector<InstanceID> CameraList;
    typedef std::multimap<int, CameraRenderable*> Renderables;

    explicit RenderManager(MemoryLabel label);
    ~RenderManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Stores the window and lets automatic-aspect on-screen cameras follow it.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }

    // The current camera's pixel rectangle rounded to integers (set by camera setup).
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    // Puts the camera in its list by depth, after cameras of equal depth; a listed camera moves.
    // Deferred to the end of the pass while cameras are drawn.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // Culls and draws every off-screen camera; the current viewport is left as it was found.
    void RenderOffscreenCameras();
    // Culls and draws every on-screen camera, with the scene told about each.
    void DrawCameras();

    // Null when none; left at the last camera drawn.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // The on-screen cameras in list order, then the off-screen ones.
    CameraList GetCameras() const;
    bool IsInsideCameraLoop() const { return m_InsideRenderLoop; }

    // After every renderable already under the same queue.
    void AddCameraRenderable(CameraRenderable& renderable, int queue);
    // Every entry of the renderable, whatever its queue.
    void RemoveCameraRenderable(CameraRenderable& renderable);
    const Renderables& GetCameraRenderables() const { return m_Renderables; }

    // Behaviours link their node at the front; the node's data is the behaviour.
    LinkedList& GetRenderObjectBehaviours() { return m_RenderObjectBehaviours; }
    // OnRenderObject of every listed behaviour, the one linked first first; safe against unlinking.
    void InvokeOnRenderObject();

    // Finishes pending renderer work (particles, then every renderer's pending update).
    static void UpdateAllRenderers();

    // No fields of its own.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_RenderManager; }
    static const char* GetClassStringStatic() { return "RenderManager"; }

private:
    void ApplyPendingChanges();
    void CullAndRender(Camera& camera);

    Camera* m_CurrentCamera;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderLoop;
    Rectf m_WindowRect;
    RectInt m_CurrentViewport;
    Renderables m_Renderables;
    LinkedList m_RenderObjectBehaviours;
};

template <class TransferFunction> inline void RenderManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 6, null when the slot is empty.
RenderManager* GetRenderManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_RenderManager();

// Hands the object's world matrix and transform type (TransformType bits) to the current device; nothing
// without a device. Render loops, shadows and batching call it once per drawn object.
void SetObjectMatrixOnDevice(const Matrix4x4f& matrix, int transformType);

class LightmapSettings;

// Sets the lightmap keywords, textures and scale-offset of lightmap index for the next draw; true when
// the index names a lightmap (its main texture set). Missing indirect or third lightmaps sample black.
bool SetupLightmapShaderState(const LightmapSettings& settings, int lightmapIndex, const Vector4f& scaleOffset,
                              bool setMatrix);

// The current quality level's softVegetation flag; false without quality settings.
bool IsSoftVegetationEnabled();
