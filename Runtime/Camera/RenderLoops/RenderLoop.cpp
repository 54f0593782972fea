/*
 * Renders what one camera sees. DoRenderLoop has the context copy the camera's state, culls the
 * lights, turns the visible renderers into records per material slot, split by render queue, and
 * draws the two lists with the forward or vertex-lit loop; the skybox and the opaque image effects
 * run between them. The order is fixed: light culling and record building read what Prepare
 * stored, and the drawing reads both results. Records point into the visible list, which must stay
 * unchanged until the drawing ends. DrawVisibleWithSolidColor is a separate path that draws the
 * camera's visible list in one colour, without records or lights.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstring>

#include "External/glazework/Library/Pass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/SolidColorProgram.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace
{
const char* const kRenderLoopFile = "Runtime/Camera/RenderLoops/RenderLoop.cpp";

uint8_t gCombinerReuse = 0;

// A zero scale leaves the inverse scale with every exponent bit set.
bool HasZeroScale(float invScale)
{
    // The mask covers the eight exponent bits of a float: 1/0 gives infinity, 0x7F800000, which
    // matches, as NaN does, while 1.0 is 0x3F800000 and does not. The sign bit is left out, so
    // negative infinity matches too.
    uint32_t bits;
    std::memcpy(&bits, &invScale, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}
} // namespace

// The camera is borrowed and must outlive the context; the two loops are owned and freed by the
// destructor. The shadow culling pointer stays null until the first Prepare.
RenderLoopContext::RenderLoopContext(Camera& camera)
    : m_Camera(&camera), m_ShadowCullDataPtr(nullptr), m_ViewMatrix(), m_RenderRect(),
      m_CameraPosition(0.0f, 0.0f, 0.0f), m_SortByViewDepth(false), m_SkipCameraRenderables(false), m_FirstQueue(0),
      m_LastQueue(kRenderLoopOpaqueEnd), m_Self(this), m_OpaqueObjects(kMemDynamicArray),
      m_TransparentObjects(kMemDynamicArray), m_ForwardLoop(new ForwardRenderLoop()), m_VertexLitLoop(new VertexLitRenderLoop()),
      m_TemporaryCount(0)
{
    for (RenderTexture*& texture : m_Temporaries)
        texture = nullptr;
}

RenderLoopContext::~RenderLoopContext()
{
    delete m_ForwardLoop;
    delete m_VertexLitLoop;
}

RenderLoopContext* RenderLoopContext::Create(Camera& camera)
{
    return new RenderLoopContext(camera);
}

void RenderLoopContext::Destroy(RenderLoopContext* context)
{
    delete context;
}

void RenderLoopContext::Prepare(bool skipCameraRenderables)
{
    Camera& camera = *m_Camera;
    m_ViewMatrix = camera.GetWorldToCameraMatrix();
    m_CameraPosition = camera.GetPosition();
    m_RenderRect = camera.GetRenderRectangle();
    const int sortMode = camera.GetTransparencySortMode();
    // Mode 2 sorts by depth along the view and mode 1 by distance from the camera; any other value
    // takes depth for an orthographic camera and distance for a perspective one.
    m_SortByViewDepth = sortMode == 2 ? true : sortMode == 1 ? false : camera.IsOrthographic();
    m_SkipCameraRenderables = skipCameraRenderables;
    SetupShadowCullData(camera, m_CameraPosition, m_ShadowCullData);
    m_ShadowCullDataPtr = &m_ShadowCullData;
    m_OpaqueObjects.resize_uninitialized(0);
    m_TransparentObjects.resize_uninitialized(0);
    // The count is dropped without releasing anything, so the last render's temporaries must have
    // gone through ReleaseTemporaries before.
    m_TemporaryCount = 0;
}

void RenderLoopContext::BuildRecords(const VisibleRendererList& visible)
{
    const Matrix4x4f& view = m_ViewMatrix;
    // Neighbours mostly share a material; its queue and shader do not change during the walk, and neither
    // does what its id resolves to, so a repeated id skips the object lookup.
    InstanceID lastMaterialID = 0;
    Halvo::Material* lastResolved = nullptr;
    Halvo::Material* lastMaterial = nullptr;
    int lastQueue = 0;
    Shader* lastShader = nullptr;
    const size_t visibleCount = visible.size();
    for (size_t v = 0; v < visibleCount; ++v)
    {
        // Renderers lie apart in memory: ask for one a few records ahead while this one is worked on.
        if (v + 8 < visibleCount)
            __builtin_prefetch(visible[v + 8].renderer);
        const VisibleRendererRecord& record = visible[v];
        if (HasZeroScale(record.transformInfo.invScale))
            continue;
        BaseRenderer* renderer = record.renderer;
        if (renderer == nullptr)
            continue;
        const Vector3f c = record.transformInfo.worldAABB.GetCenter();
        // Camera-space z of the bounds centre, from the third row of the view matrix; it is
        // negative in front of the camera. Either sort key falls with distance: a centre 5 units
        // straight ahead gets -5 by depth or -25 by squared distance, and a sorting offset of 2
        // makes that -7 or -27, as if further away.
        const float z = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        float sortDistance = m_SortByViewDepth ? z : -SqrMagnitude(c - m_CameraPosition);
        sortDistance -= renderer->GetSortingOffset();
        const int count = renderer->GetMaterialCount();
        const int32_t staticBatchIndex = renderer->GetStaticBatchIndex();
        const int lightmapIndex = renderer->GetLightmapIndex();
        for (int slot = 0; slot < count; ++slot)
        {
            const PPtr<Halvo::Material> slotMaterial = renderer->GetMaterial(slot);
            const InstanceID materialID = slotMaterial.GetInstanceID();
            if (materialID == 0 || materialID != lastMaterialID)
            {
                lastMaterialID = materialID;
                lastResolved = slotMaterial;
            }
            Halvo::Material* material = lastResolved;
            // A slot without a material takes the default one; where there is no default either,
            // the slot yields no record.
            if (material == nullptr)
                material = Halvo::Material::GetDefault();
            if (material == nullptr)
                continue;
            // Compared after the fallback, so neighbours that share the default material share its
            // queue and shader as well. The first usable slot always enters here, as lastMaterial
            // starts null and material cannot be null.
            if (material != lastMaterial)
            {
                lastMaterial = material;
                lastQueue = material->GetActualRenderQueue();
                lastShader = material->GetShader();
            }
            const int queue = lastQueue;
            RenderObjectRecord& out =
                queue <= kRenderLoopQueueSplit ? m_OpaqueObjects.push_back() : m_TransparentObjects.push_back();
            out.material = material;
            out.queueIndex = static_cast<int16_t>(queue);
            out.subsetIndex = static_cast<int16_t>(renderer->GetSubsetIndex(slot));
            out.sourceMaterialIndex = static_cast<uint16_t>(slot);
            out.lightmapIndex = static_cast<uint16_t>(lightmapIndex < 0 ? BaseRenderer::kNoLightmap : lightmapIndex);
            out.staticBatchIndex = staticBatchIndex;
            out.sortDistance = sortDistance;
            out.viewDepth = -z;
            out.visibleRecord = &record;
            out.shader = lastShader;
        }
    }
}

void RenderLoopContext::PrepareImageEffectTargets(bool needsOpaqueTarget, bool hdr)
{
    ++m_Prepared;
    m_ImageFilters.Prepare(needsOpaqueTarget, hdr);
}

void RenderLoopContext::ApplyImageEffects(RenderTexture* target, bool opaqueStage)
{
    // The counters let the camera's tests see the stages run.
    if (opaqueStage)
        ++m_OpaqueStages;
    else
        ++m_FinalStages;
    Camera& camera = *m_Camera;
    // As the camera's setup of this render decided them.
    const bool needs = camera.GetImageEffectTargetThisFrame();
    // Straight means that the camera drew directly into its target, so the filters have no source
    // yet; the pixels of its rectangle are copied into their texture first.
    const bool straight = m_ImageFilters.HasAnyFilters() && camera.GetStraightToTargetThisFrame();
    if (straight)
    {
        RenderTexture* grab =
            opaqueStage ? m_ImageFilters.GetFirstTexture() : m_ImageFilters.GetSourceTexture(needs, true);
        if (grab != nullptr)
        {
            const RectInt rect = RoundRectToInt(camera.GetPixelRect(false));
            grab->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            grab->SetTexelSizeUpright(true);
        }
    }
    m_ImageFilters.DoImageFilters(target, needs, opaqueStage, straight, camera.GetHDRThisFrame());
    // Without filter textures the camera keeps drawing where it did.
    if (opaqueStage && !straight)
        if (RenderTexture* next = m_ImageFilters.GetSourceTexture(needs, straight))
            camera.SetCurrentTargetTexture(next);
}

bool RenderLoopContext::AddTemporary(RenderTexture* texture)
{
    // On false the context has not taken the texture, and releasing it stays with the caller.
    if (texture == nullptr || m_TemporaryCount >= kRenderLoopMaxTemporaries)
        return false;
    m_Temporaries[m_TemporaryCount++] = texture;
    return true;
}

// Without a buffer manager the textures are just forgotten. The grab textures are released even
// when no temporary was added.
void RenderLoopContext::ReleaseTemporaries()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (int i = 0; i < m_TemporaryCount; ++i)
    {
        if (manager != nullptr && m_Temporaries[i] != nullptr)
            manager->ReleaseTemporaryBuffer(m_Temporaries[i]);
        m_Temporaries[i] = nullptr;
    }
    m_TemporaryCount = 0;
    Glazework::ReleaseGrabTextures();
}

void DoRenderLoop(RenderLoopContext& context, int renderingPath, const VisibleRendererList& visible,
                  bool skipCameraRenderables)
{
    CameraRenderCallback callback = GetCameraRenderCallback();
    // A callback replaces the whole render: nothing is prepared, culled or drawn here, and the
    // image effects are not run.
    if (callback != nullptr)
    {
        callback(context.GetCamera());
        return;
    }
    GfxDevice* device = GetGraphicsDevice();
    // Saved here and put back at the end, so a change made while drawing does not outlast this
    // camera.
    const int deviceFlagD = device != nullptr ? device->GetDeviceFlagD() : 0;
    context.Prepare(skipCameraRenderables);
    LightManager* lights = GetLightManagerPtr();
    if (lights != nullptr)
        lights->FindActiveLights(context.m_ShadowCullData, renderingPath == kRenderingPathPrepass);

    context.BuildRecords(visible);

    context.m_FirstQueue = 0;
    context.m_LastQueue = kRenderLoopOpaqueEnd;
    const int linear = GetActiveColorSpace() == kLinearColorSpace ? 1 : 0;
    if (device != nullptr)
    {
        // Pre-pass draws no opaque records, just logs the error; its transparent ones still go
        // through the forward loop below. Values other than forward and pre-pass use the
        // vertex-lit loop here.
        if (renderingPath == kRenderingPathForward)
            context.GetForwardLoop().PerformRendering(context, context.m_OpaqueObjects, true, false, nullptr,
                                                      linear != 0);
        else if (renderingPath == kRenderingPathPrepass)
            LogMessageString("Pre-pass rendering loop should never happen on this platform!", 0, kRenderLoopFile,
                             __LINE__, kLogModeError, 0);
        else
            context.GetVertexLitLoop().PerformRendering(context, context.m_OpaqueObjects, true, linear != 0);
        // The flag is on for the skybox alone, and just in linear colour space. The sky comes
        // after the opaque objects and before the transparent ones, which can then blend over it.
        device->SetDeviceFlagC(linear);
        context.GetCamera().RenderSkybox();
        device->SetDeviceFlagC(0);
    }
    // Run before the transparent objects, so these effects do not touch them. It may also switch
    // the camera to another target texture before the transparent half starts.
    context.ApplyImageEffects(context.GetCamera().GetTargetTexture(), true);

    context.m_FirstQueue = kRenderLoopOpaqueEnd;
    context.m_LastQueue = kRenderLoopTransparentEnd;
    if (device != nullptr)
    {
        if (renderingPath == kRenderingPathVertexLit)
            context.GetVertexLitLoop().PerformRendering(context, context.m_TransparentObjects, false, linear != 0);
        else
            context.GetForwardLoop().PerformRendering(context, context.m_TransparentObjects, false, false, nullptr,
                                                      linear != 0);
    }

    // Not before the second loop is done, since the per-object light setup reads the active list.
    if (lights != nullptr)
        lights->EndCameraLights();
    if (device != nullptr)
        device->SetDeviceFlagD(deviceFlagD);
}

void SetCombinerReuse()
{
    gCombinerReuse = 1;
}

void ClearCombinerReuse()
{
    gCombinerReuse = 0;
}

bool IsCombinerReuse()
{
    return gCombinerReuse != 0;
}

namespace
{
// The colour of every mesh the flat-colour drawing shows.
const ColorRGBAf kStandInMeshColor(1.0f, 1.0f, 1.0f, 1.0f);

// Borrowed: replacing it frees nothing, and its owner has to set null here before destroying it.
SolidColorProgram* gSolidColorProgram = nullptr;

// One mesh's submeshes through its own vertex buffer, positions only.
void DrawMeshTriangles(GfxDevice& device, Mesh& mesh, const Matrix4x4f& localToWorld, int transformType)
{
    // Asks for positions alone. A mesh without vertices or buffer is skipped before the world
    // matrix is touched.
    VBO* vbo = mesh.GetSharedVBO(1u << kShaderChannelVertex);
    if (vbo == nullptr || mesh.GetVertexCount() == 0)
        return;
    device.SetWorldMatrixAndType(localToWorld, static_cast<TransformType>(transformType));
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (const SubMesh& submesh : mesh.GetSubMeshes())
        if (submesh.indexCount != 0)
            vbo->DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                         submesh.vertexCount);
}
} // namespace

// The visible list in its order, opaque and depth tested, culling nothing.
void DrawVisibleWithSolidColor(Camera& camera)
{
    GfxDevice* device = GetGraphicsDevice();
    const VisibleRendererList& visible = camera.GetVisibleRenderers();
    if (device == nullptr || gSolidColorProgram == nullptr || visible.empty())
        return;

    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));
    if (!gSolidColorProgram->Bind(kStandInMeshColor))
        return;
    // These indices stay set on the device until they are reset after the loop, so the loop skips
    // entries with continue and must not return early.
    device->SetBuiltinParamIndices(1, &gSolidColorProgram->GetBuiltinIndices());
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (const VisibleRendererRecord& record : visible)
    {
        BaseRenderer* base = record.renderer;
        if (base == nullptr)
            continue;
        // Null for a base renderer that is no Renderer: there is no transform to ask, so the
        // matrix stored in its visible record is used and it draws itself.
        Renderer* renderer = Renderer::FromBaseRenderer(base);
        if (renderer == nullptr)
        {
            device->SetWorldMatrixAndType(record.transformInfo.worldMatrix,
                                          static_cast<TransformType>(record.transformInfo.transformType));
            base->Render(0, channels);
            continue;
        }
        MeshRenderer* meshRenderer = DynamicObjectCast<MeshRenderer>(static_cast<Object*>(renderer));
        // Renderers of other kinds end up with a null mesh and are left out.
        Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetMeshForBounds() : nullptr;
        Transform* transform = renderer->GetRenderTransform();
        if (mesh == nullptr || transform == nullptr)
            continue;
        // The mesh is drawn as stored, so it takes the full matrix, non-uniform scale included.
        Matrix4x4f localToWorld;
        const int transformType = transform->GetLocalToWorldMatrix(localToWorld);
        DrawMeshTriangles(*device, *mesh, localToWorld, transformType);
    }
    device->SetBuiltinParamIndices(1, nullptr);
}

void SetSolidColorProgram(SolidColorProgram* program)
{
    gSolidColorProgram = program;
}

SolidColorProgram* GetSolidColorProgram()
{
    return gSolidColorProgram;
}

ColorRGBAf GetStandInMeshColor()
{
    return kStandInMeshColor;
}
