/*
 * Draws cameras from two lists of instance ids kept in depth order, and sets the lightmap state
 * that draws depend on. Outside a walk, adding or removing a camera edits its list at once. During
 * a walk the request goes into a pending list, which ApplyPendingChanges replays through the same
 * two methods after m_InsideRenderLoop is cleared. Ids are resolved to pointers at each use, so a
 * destroyed camera yields null and is skipped. The free functions at the end work on the graphics
 * device and global shader keywords, and use no manager state.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/RenderViewHooks.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/MissingSeamLog.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// One slot for the whole program: installing another callback replaces the former one, and null
// uninstalls it.
RenderObjectCallback gRenderObjectCallback = nullptr;

// Not loaded yet: the persistent manager loads it; an id that resolves to nothing is none.
Camera* ResolveCamera(InstanceID id)
{
    if (id == 0)
        return nullptr;
    return PPtr<Camera>(id).Get();
}

// std::remove only moves the kept ids forward; the erase then cuts the leftover tail. An id that
// is not listed leaves the list as it was.
void EraseAll(RenderManager::CameraList& list, InstanceID id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

bool IsCameraEnabled(const Camera& camera)
{
    return camera.GetEnabled();
}
} // namespace

void SetRenderObjectCallback(RenderObjectCallback callback)
{
    gRenderObjectCallback = callback;
}

RenderObjectCallback GetRenderObjectCallback()
{
    return gRenderObjectCallback;
}

// The 128 by 128 window and viewport hold until SetWindowRect and SetCurrentViewport supply real
// ones.
RenderManager::RenderManager(MemoryLabel label)
    : GlobalGameManager(label), m_CurrentCamera(nullptr), m_InsideRenderLoop(false),
      m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f), m_CurrentViewport(0, 0, 128, 128)
{
}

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

// A copy, so later edits do not disturb a caller walking it. During a walk it still holds cameras
// waiting for removal and lacks those waiting to be added, unless they were listed before.
RenderManager::CameraList RenderManager::GetCameras() const
{
    CameraList all = m_Cameras;
    all.insert(all.end(), m_OffscreenCameras.begin(), m_OffscreenCameras.end());
    return all;
}

// Target texture and depth are read only here, so a change to either moves the camera only when it
// is added again.
void RenderManager::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    if (m_InsideRenderLoop)
    {
        // The last request wins: an add cancels a waiting removal, and RemoveCamera cancels a
        // waiting add, so an id never waits in both lists.
        EraseAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    // Erasing the id everywhere first keeps it listed once, even when it was added twice or its
    // target texture now selects the other list.
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    EraseAll(m_Cameras, id);
    EraseAll(m_OffscreenCameras, id);

    CameraList& list = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    CameraList::iterator position = list.end();
    // Stops at the first strictly greater depth, so equal depths keep their order of adding: with
    // depths 0, 1, 1, 2 listed, a new 1 goes just before the 2. Ids that no longer resolve are
    // passed over, and without a greater depth the camera goes last.
    for (CameraList::iterator it = list.begin(); it != list.end(); ++it)
    {
        Camera* listed = ResolveCamera(*it);
        if (listed != nullptr && listed->GetDepth() > depth)
        {
            position = it;
            break;
        }
    }
    list.insert(position, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    if (m_InsideRenderLoop)
        m_CamerasToRemove.push_back(id);
    else
    {
        EraseAll(m_Cameras, id);
        EraseAll(m_OffscreenCameras, id);
    }
    // Keeps m_CurrentCamera, a raw pointer, from staying on a camera removed outside a walk: the
    // first on-screen camera replaces it, or null when there is none.
    if (m_CurrentCamera == &camera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : ResolveCamera(m_Cameras.front());
}

// Must run with m_InsideRenderLoop false; otherwise AddCamera and RemoveCamera would only queue
// the requests again.
void RenderManager::ApplyPendingChanges()
{
    // The pending ids are swapped into a local list because RemoveCamera erases from both pending
    // lists, which would invalidate the iterators of a loop over the member. AddCamera does the
    // same, hence the second swap below.
    CameraList toRemove;
    toRemove.swap(m_CamerasToRemove);
    for (InstanceID id : toRemove)
    {
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(*camera);
        else
        {
            // A destroyed camera still leaves the lists.
            EraseAll(m_Cameras, id);
            EraseAll(m_OffscreenCameras, id);
        }
    }
    CameraList toAdd;
    toAdd.swap(m_CamerasToAdd);
    for (InstanceID id : toAdd)
    {
        // A camera destroyed while its add was waiting is dropped here.
        if (Camera* camera = ResolveCamera(id))
            AddCamera(*camera);
    }
}

// A disabled camera stays listed and is skipped, so enabling it again needs no new place in the
// order.
void RenderManager::CullAndRender(Camera& camera)
{
    if (!IsCameraEnabled(camera))
        return;
    camera.Cull();
    // A script callback of the cull may have disabled it.
    if (IsCameraEnabled(camera))
        camera.Render();
}

void RenderManager::DrawCameras()
{
    TraceServiceCall("RenderManager::DrawCameras");
    m_InsideRenderLoop = true;
    HalvoScene* scene = GetSceneRendererList();
    // Edits wait for the end of the pass, so the list does not change under the walk.
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        // The camera is resolved when its turn comes, so one destroyed while an earlier camera was
        // drawn comes out as null. The scene calls around it still run, keeping each begin paired
        // with a flush.
        Camera* camera = ResolveCamera(m_Cameras[i]);
        if (scene != nullptr)
            scene->BeginCameraCull();
        // Set before culling, so code called from the cull or the draw can ask for the camera
        // being handled.
        m_CurrentCamera = camera;
        if (camera != nullptr)
            CullAndRender(*camera);
        // Follows the draw, so renderers whose removal was put off during this camera are gone
        // before the next camera culls.
        if (scene != nullptr)
            scene->FlushPendingRemovals();
    }
    // The flag has to drop first, or the replayed edits would go back into the pending lists.
    m_InsideRenderLoop = false;
    ApplyPendingChanges();
}

void RenderManager::RenderOffscreenCameras()
{
    TraceServiceCall("RenderManager::RenderOffscreenCameras");
    m_InsideRenderLoop = true;
    // Camera setup overwrites the viewport, so the value from before the walk is kept here and put
    // back after the last camera.
    const RectInt viewport = m_CurrentViewport;
    for (size_t i = 0; i < m_OffscreenCameras.size(); ++i)
    {
        // An id of 0 makes the current camera none, as one that no longer resolves does.
        Camera* camera = ResolveCamera(m_OffscreenCameras[i]);
        m_CurrentCamera = camera;
        if (camera != nullptr)
            CullAndRender(*camera);
    }
    SetCurrentViewport(viewport);
    m_InsideRenderLoop = false;
    ApplyPendingChanges();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so an aspect computed from GetWindowRect sees the new
    // size. Off-screen cameras are not told, as they draw into a texture and not the window.
    m_WindowRect = rect;
    for (InstanceID id : m_Cameras)
    {
        if (Camera* camera = ResolveCamera(id))
            camera->ResetAspectIfAutomatic();
    }
}

void RenderManager::AddCameraRenderable(CameraRenderable& renderable, int queue)
{
    // A multimap inserts after equal keys.
    m_Renderables.insert(std::make_pair(queue, &renderable));
}

// The map holds plain pointers and owns nothing, so a renderable has to be taken out before it is
// destroyed.
void RenderManager::RemoveCameraRenderable(CameraRenderable& renderable)
{
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        // erase returns the next entry; incrementing the erased iterator instead would be
        // undefined.
        if (it->second == &renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::InvokeOnRenderObject()
{
    if (m_RenderObjectBehaviours.empty())
        return;
    if (gRenderObjectCallback == nullptr)
        LogMissingSeamOnce("RenderObjectCallback", "behaviours' OnRenderObject is not called");
    // The detached nodes go back one by one before their call, so a behaviour may unlink any of them.
    LinkedList pending;
    // Taking from the back and pushing to the front keeps the order: with A linked first, C B A
    // becomes C B A in pending. The loop ends only because PushFront takes the node out of its old
    // list.
    while (LinkedListElement* node = m_RenderObjectBehaviours.back())
        pending.PushFront(*node);
    while (LinkedListElement* node = pending.back())
    {
        // Relinked before the call, so the behaviour is already back in the main list if it
        // unlinks or destroys itself. One linked during a call joins the main list, not pending,
        // and is first called on the next invocation.
        m_RenderObjectBehaviours.PushFront(*node);
        Behaviour* behaviour = static_cast<ListNode<Behaviour>*>(node)->GetData();
        if (gRenderObjectCallback != nullptr && behaviour != nullptr)
            gRenderObjectCallback(*behaviour);
    }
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
    // The base class is registered before this one because RegisterClass names it as the parent.
    InstallRenderViewHooks();
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_RenderManager, CLASS_GlobalGameManager, "RenderManager",
                          static_cast<int>(sizeof(RenderManager)), &ProduceObject<RenderManager>, false);
}

void SetObjectMatrixOnDevice(const Matrix4x4f& matrix, int transformType)
{
    if (GfxDevice* device = GetGraphicsDevice())
        device->SetWorldMatrixAndType(matrix, static_cast<TransformType>(transformType));
}

namespace
{
struct LightmapKeywords
{
    int on, off, dirOn, dirOff;
};

const LightmapKeywords& GetLightmapKeywords()
{
    // The registry gives these names fixed indices, so they stay valid across its clean-ups.
    static const LightmapKeywords keywords = {ShaderKeyword::Create("LIGHTMAP_ON"), ShaderKeyword::Create("LIGHTMAP_OFF"),
                                              ShaderKeyword::Create("DIRLIGHTMAP_ON"),
                                              ShaderKeyword::Create("DIRLIGHTMAP_OFF")};
    return keywords;
}

void SetBuiltinTexture(BuiltinShaderParamValues& values, int param, TextureID id)
{
    BuiltinTextureValue& value = values.GetWritableTextureParam(param);
    value.textureID = id;
    value.dimension = kTexDim2D;
}
} // namespace

// Each keyword is set together with its opposite, so exactly one of each on/off pair is enabled
// and nothing is left over from the previous object.
bool SetupLightmapShaderState(const LightmapSettings& settings, int lightmapIndex, const Vector4f& scaleOffset,
                              bool setMatrix)
{
    const LightmapKeywords& keywords = GetLightmapKeywords();
    // The ids the settings keep beside their list: no reference is resolved per draw.
    const LightmapTextureIDs* ids = settings.GetLightmapTextureIDs();
    const bool inRange = lightmapIndex >= 0 && lightmapIndex < settings.GetLightmapTextureIDCount();
    const TextureID mainID = inRange ? ids[lightmapIndex].lightmap : 0;
    // Covers an index outside the list as well as an entry without a main texture: with 3 entries,
    // both -1 and 3 end here. Textures and scale-offset keep their old values.
    if (mainID == 0)
    {
        Glazework::EnableGlobalKeyword(keywords.off);
        Glazework::DisableGlobalKeyword(keywords.on);
        Glazework::EnableGlobalKeyword(keywords.dirOff);
        Glazework::DisableGlobalKeyword(keywords.dirOn);
        return false;
    }

    Glazework::EnableGlobalKeyword(keywords.on);
    Glazework::DisableGlobalKeyword(keywords.off);
    if (settings.GetLightmapsMode() == LightmapSettings::kDirectionalLightmapsMode)
    {
        Glazework::EnableGlobalKeyword(keywords.dirOn);
        Glazework::DisableGlobalKeyword(keywords.dirOff);
    }
    else
    {
        Glazework::EnableGlobalKeyword(keywords.dirOff);
        Glazework::DisableGlobalKeyword(keywords.dirOn);
    }

    // Indexing again is valid here, since a nonzero mainID proves the index was in range.
    TextureID indirectID = ids[lightmapIndex].indirect;
    TextureID thirdID = ids[lightmapIndex].third;
    if (indirectID == 0)
        indirectID = GetBuiltinBlackTextureID();
    if (thirdID == 0)
        thirdID = GetBuiltinBlackTextureID();

    GfxDevice* device = GetGraphicsDevice();
    // Still true without a device: the result tells whether the index names a lightmap, not
    // whether values were uploaded.
    if (device == nullptr)
        return true;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    SetBuiltinTexture(values, kShaderTexHalvoLightmap, mainID);
    SetBuiltinTexture(values, kShaderTexHalvoLightmapInd, indirectID);
    SetBuiltinTexture(values, kShaderTexHalvoLightmapThird, thirdID);
    values.SetVectorParam(kShaderVecLightmapST, scaleOffset);
    // The same transform as the vector, in matrix form: scale on the diagonal, offset in the last
    // column. A scaleOffset of (0.5, 0.5, 0.25, 0) takes the coordinate (1, 1) to (0.75, 0.5).
    if (setMatrix)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = scaleOffset.x;
        matrix.Get(1, 1) = scaleOffset.y;
        matrix.Get(0, 3) = scaleOffset.z;
        matrix.Get(1, 3) = scaleOffset.w;
        values.SetMatrixParam(kShaderMatLightmapMatrix, matrix);
    }
    return true;
}

bool IsSoftVegetationEnabled()
{
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}
