/*
 * Draws a mesh for a game object, one at a time through Render or in runs through RenderMultiple,
 * which merges neighbouring items into static or dynamic batches. UpdateCachedMesh resolves the
 * mesh reference into a raw pointer and joins that mesh's user list; the mesh messages then mark
 * what went stale, and drop the pointer when the mesh is deleted. GetMeshToRender acts on those
 * marks at draw time and may swap in a private copy with the scale baked into it. Items that fit
 * no batch fall back to single draws.
 */
#include "Runtime/Camera/MeshRenderer.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
const int kScaledMeshHideFlags = 13;
const float kScaleEpsilon = 0.00001f;
// A dynamic run stops before its vertices reach 65536, so a 16-bit index can address each of them.
const uint32_t kMaxDynamicBatchVertices = 65536;
const uint32_t kMaxDynamicBatchIndices = 32000;
const uint32_t kMaxDynamicBatchMeshVertices = 300;
// Vertices times channels in the shader's mask: four channels allow 225 vertices, while with three
// or fewer the limit of 300 above decides.
const uint32_t kMaxDynamicBatchMeshComponents = 900;
// The bit in the change mask that makes OnTransformChanged ask for a new scale check.
const int kTransformChangedScale = 8;
DynamicBatchingQuery gDynamicBatchingQuery = nullptr;

int CountBits(uint32_t mask)
{
    int count = 0;
    // mask & (mask - 1) clears the lowest set bit, so the loop runs once per set bit: binary 1011,
    // 1010, 1000, 0 gives 3.
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// The item's mesh renderer (runs hold only mesh renderers) and its drawn mesh with submeshes, else null.
Mesh* ItemMesh(const BatchInstanceData& item, MeshRenderer*& renderer)
{
    renderer = static_cast<MeshRenderer*>(Renderer::FromBaseRenderer(item.renderer));
    if (renderer == nullptr)
        return nullptr;
    Mesh* mesh = renderer->GetMeshToRender();
    return mesh != nullptr && mesh->GetSubMeshCount() > 0 ? mesh : nullptr;
}

// A strip is counted with three indices more than its own, so 10 count as 13, while a triangle
// list of 10 stays 10. The run limits in RenderMultiple compare these padded counts.
uint32_t RunIndexCount(const SubMesh& submesh)
{
    return submesh.indexCount + (submesh.topology == kPrimitiveTriangleStrip ? 3u : 0u);
}

void DrawSingles(const BatchInstanceData* items, size_t first, size_t end, const ChannelAssignments& channels,
                 float invScale)
{
    GfxDevice* device = GetGraphicsDevice();
    const uint32_t mask = channels.GetSourceMap();
    for (size_t i = first; i < end; ++i)
    {
        MeshRenderer* renderer = nullptr;
        Mesh* mesh = ItemMesh(items[i], renderer);
        if (mesh == nullptr)
            continue;
        VBO* vbo = mesh->GetSharedVBO(mask);
        if (vbo == nullptr)
            continue;
        // The dynamic path passes 1.0 to this same call, so each single draw passes the scale that
        // RenderMultiple read before its first batch.
        if (device != nullptr)
            device->ResetTransformStateA(invScale);
        SetObjectMatrixOnDevice(items[i].xform, items[i].xformType);
        DrawMeshSubMesh(*vbo, *mesh, channels, items[i].subsetIndex);
    }
}

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    // The cast holds because InitializeClass registers these handlers for the mesh renderer class.
    // The message carries the change mask as an int.
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void OnDidModifyMeshBoundsMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMeshBounds();
}

void OnDidModifyMeshDeleteMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMeshDelete();
}

void OnDidModifyMeshMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnDidModifyMesh();
}

// Reached through the hook that RegisterClass_MeshRenderer sets. A game object without a mesh
// renderer is left alone, and onlyWhenDifferent skips the call when the references already match.
void GiveMeshToRenderer(Halvo::GameObject& gameObject, PPtr<Mesh> mesh, bool onlyWhenDifferent)
{
    MeshRenderer* renderer = gameObject.QueryComponentExactType<MeshRenderer>();
    if (renderer == nullptr)
        return;
    if (onlyWhenDifferent && renderer->GetSharedMesh() == mesh)
        return;
    renderer->SetSharedMesh(mesh);
}
} // namespace

// m_CheckScale starts true, so the first GetMeshToRender with a mesh outside a static batch looks
// at the transform's scale.
MeshRenderer::MeshRenderer(MemoryLabel label)
    : Renderer(label, kRendererMesh), m_MeshUserNode(this), m_CachedMesh(nullptr), m_ScaledMesh(nullptr),
      m_CheckScale(true), m_ScaledMeshDirty(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // The node is a member of this object, so it must leave the mesh's list before its memory
    // goes.
    m_MeshUserNode.RemoveFromList();
}

int MeshRenderer::GetClassID() const
{
    return CLASS_MeshRenderer;
}

void MeshRenderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void MeshRenderer::PostLoad(int mode)
{
    Renderer::PostLoad(mode);
    // Brings m_CachedMesh in line with m_Mesh once the base class has done its part, as
    // SetSharedMesh does for a mesh set from code.
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int mode)
{
    Renderer::Deactivate(mode);
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.GetInstanceID() != 0 ? m_Mesh.Get() : nullptr;
    // Setting the same mesh again stops here and keeps the static-batch subsets and the scaled
    // copy. A first mesh, set while nothing is cached, keeps the subsets too, because only a
    // replaced mesh clears them below.
    if (mesh == m_CachedMesh)
        return;
    // A renderer whose mesh is replaced stops being statically batched.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CheckScale = true;
    m_ScaledMeshDirty = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    SetBoundsDirty();
    // The node sits in one list at a time, so it leaves the old mesh's list before it joins the
    // new one.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    Mesh* copy = m_ScaledMesh;
    // The member is cleared before the destroy call, so code reached from that call cannot find
    // the dying copy through it.
    m_ScaledMesh = nullptr;
    DestroySingleObject(copy);
}

// Returns the mesh to draw, or null without one. The scale is examined only while m_CheckScale is
// set; otherwise the result of the last check stands. A renderer in a static batch gets no new
// scaled copy here, because it draws from a combined mesh.
Mesh* MeshRenderer::GetMeshToRender()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_CheckScale || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh : m_CachedMesh;
    m_CheckScale = false;
    Transform* transform = GetRenderTransform();
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int type = transform != nullptr ? transform->GetLocalToWorldMatrixAndScale(world, scale, uniformScale) : 0;
    // The type bit of value 2 asks for a copy with the scale baked in. Without it, or without
    // vertex data to read, the original is drawn and a leftover copy is freed.
    if ((type & 2) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_ScaledMeshDirty = false;
        return m_CachedMesh;
    }
    // The copy is kept when each of the 16 matrix entries is within 0.00001 of the one it was
    // built with: 2.0 to 2.000001 keeps it, 2.0 to 2.1 rebuilds it. A changed source mesh sets
    // m_ScaledMeshDirty, which skips this test.
    if (m_ScaledMesh != nullptr && !m_ScaledMeshDirty)
    {
        bool same = true;
        for (int i = 0; i < 16 && same; ++i)
            same = std::fabs(m_ScaledMeshMatrix[i] - scale[i]) < kScaleEpsilon;
        if (same)
            return m_ScaledMesh;
    }
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh =
            static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
        // Without a copy the unscaled mesh is drawn. m_CheckScale is already false, so no new try
        // is made until it is set again.
        if (m_ScaledMesh == nullptr)
            return m_CachedMesh;
        m_ScaledMesh->Reset();
        m_ScaledMesh->PostLoad(4);
        m_ScaledMesh->SetHideFlags(kScaledMeshHideFlags);
    }
    // The flag and matrix describe the copy filled just below; the next check compares against
    // them.
    m_ScaledMeshDirty = false;
    m_ScaledMeshMatrix = scale;
    m_ScaledMesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh;
}

// Renderers that draw from the same combined mesh get the same key, its instance id. 0 means no
// static batch, and RenderMultiple chooses the kind of batch by it.
int MeshRenderer::GetStaticBatchIndex() const
{
    if (!IsPartOfStaticBatch() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& box = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        Renderer::UpdateLocalAABB();
        return;
    }
    if (!IsPartOfStaticBatch())
    {
        box = m_CachedMesh->GetLocalAABB();
        return;
    }
    // The combined mesh can hold other renderers' geometry, so the box is built from just the
    // submeshes this renderer's materials draw.
    const int submeshes = m_CachedMesh->GetSubMeshCount();
    if (submeshes == 0)
    {
        Renderer::UpdateLocalAABB();
        return;
    }
    // Subsets past the combined mesh's submeshes read the last one, as drawing does.
    const int materials = GetMaterialCount();
    if (materials <= 1)
    {
        box = GetClampedSubMesh(*m_CachedMesh, GetSubsetIndex(0)).localAABB;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first submesh replaces both corners. Boxes centred at 0
    // and 4 with extent 1 span -1 to 5, giving centre 2 and extent 3.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int i = 0; i < materials; ++i)
    {
        const AABB& sub = GetClampedSubMesh(*m_CachedMesh, GetSubsetIndex(i)).localAABB;
        lo = min(lo, sub.GetCenter() - sub.GetExtent());
        hi = max(hi, sub.GetCenter() + sub.GetExtent());
    }
    box = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = GetMeshToRender();
    if (mesh == nullptr)
        return;
    // The render loops apply the property overrides with the pass (ApplyCustomProperties).
    VBO* vbo = mesh->GetSharedVBO(channels.GetSourceMap());
    if (vbo == nullptr)
        return;
    DrawMeshSubMesh(*vbo, *mesh, channels, subsetIndex);
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    // Moves and rotations leave the scaled copy usable, so only the scale bit asks for a new
    // check, while a change of either kind marks the transform dirty.
    if ((changeMask & kTransformChangedScale) != 0)
        m_CheckScale = true;
    SetTransformDirty();
}

// Unlike OnDidModifyMesh, this leaves the scaled copy as it is and marks only the transform data
// and bounds.
void MeshRenderer::OnDidModifyMeshBounds()
{
    m_TransformDirty = true;
    SetBoundsDirty();
}

void MeshRenderer::OnDidModifyMeshDelete()
{
    // GetMeshToRender returns null from here until a mesh is resolved again; m_Mesh itself keeps
    // its reference.
    m_CachedMesh = nullptr;
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::OnDidModifyMesh()
{
    // Both flags are needed: without m_CheckScale the next draw would return the old copy at once,
    // and without m_ScaledMeshDirty an unchanged scale would keep it.
    m_ScaledMeshDirty = true;
    m_CheckScale = true;
    m_TransformDirty = true;
    SetBoundsDirty();
}

// Cuts the items into runs from front to back. The first item of a run sets the terms, and end
// moves on while the following items match them. Items are not reordered, so only neighbours can
// share a batch. Those without a mesh, submeshes or vertex buffer are skipped.
void MeshRenderer::RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssignments& channels)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const uint32_t mask = channels.GetSourceMap();
    const float invScale = device->GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const bool dynamicBatching = gDynamicBatchingQuery != nullptr && gDynamicBatchingQuery();

    size_t i = 0;
    while (i < count)
    {
        MeshRenderer* renderer = nullptr;
        Mesh* mesh = ItemMesh(items[i], renderer);
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(mask) : nullptr;
        if (vbo == nullptr)
        {
            ++i;
            continue;
        }
        const uint32_t channelSet = mesh->GetChannelsInVBO() & mask;
        const int key = renderer->GetStaticBatchIndex();
        const SubMesh& sub = GetClampedSubMesh(*mesh, items[i].subsetIndex);
        const int topology = sub.topology;
        // The first strip of a static run counts one index extra and each later one three: strips
        // of 10, 10 and 10 add up to 11, 24 and 37. The dynamic branch starts its own count.
        uint32_t indices = sub.indexCount + (topology == kPrimitiveTriangleStrip ? 1u : 0u);
        size_t end = i + 1;

        if (key != 0)
        {
            while (end < count && items[end].xformType == items[i].xformType)
            {
                MeshRenderer* next = nullptr;
                Mesh* nextMesh = ItemMesh(items[end], next);
                if (nextMesh == nullptr || next->GetStaticBatchIndex() != key)
                    break;
                const SubMesh& nextSub = GetClampedSubMesh(*nextMesh, items[end].subsetIndex);
                // EndStaticBatching takes a single vertex buffer for the run, so each item must
                // use the very same buffer, not just an equal layout.
                if (nextSub.topology != topology || nextMesh->GetSharedVBO(mask) != vbo ||
                    (nextMesh->GetChannelsInVBO() & mask) != channelSet)
                    break;
                const uint32_t grown = indices + RunIndexCount(nextSub);
                if (grown > static_cast<uint32_t>(GfxDevice::GetStaticBatchIndexCapacity()))
                    break;
                indices = grown;
                ++end;
            }
            IndexBufferData indexData;
            mesh->GetIndexBufferData(indexData);
            // A run of one, or a mesh without index data, goes to DrawSingles below, which then
            // takes everything from i to end.
            if (end - i >= 2 && indexData.indices != nullptr)
            {
                device->BeginStaticBatching(channels, static_cast<GfxPrimitiveType>(topology));
                for (size_t k = i; k < end; ++k)
                {
                    MeshRenderer* r = nullptr;
                    Mesh* m = ItemMesh(items[k], r);
                    const SubMesh& s = GetClampedSubMesh(*m, items[k].subsetIndex);
                    device->StaticBatchMesh(s.firstVertex, s.vertexCount,
                                            static_cast<const uint16_t*>(indexData.indices), s.firstByte,
                                            s.indexCount);
                }
                // One matrix and one transform type, those of the first item, serve the whole run.
                device->EndStaticBatching(*vbo, items[i].xform, static_cast<TransformType>(items[i].xformType),
                                          static_cast<int>(mesh->GetChannelsInVBO()));
                // The devices of this engine skin on the main thread: marker 0.
                mesh->SetDeviceMarker(0);
                i = end;
                continue;
            }
        }
        else if (dynamicBatching && CanUseDynamicBatching(*mesh, mask, sub.vertexCount) &&
                 (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip) &&
                 indices < kMaxDynamicBatchIndices)
        {
            uint32_t vertices = sub.vertexCount;
            // Here the first strip is counted with three extra indices as well, like those that
            // follow.
            indices = RunIndexCount(sub);
            while (end < count && items[end].xformType == items[i].xformType)
            {
                MeshRenderer* next = nullptr;
                Mesh* nextMesh = ItemMesh(items[end], next);
                if (nextMesh == nullptr || next->IsPartOfStaticBatch())
                    break;
                const SubMesh& nextSub = GetClampedSubMesh(*nextMesh, items[end].subsetIndex);
                if (nextSub.topology != topology || !CanUseDynamicBatching(*nextMesh, mask, nextSub.vertexCount))
                    break;
                // Triangle lists of 300 vertices and 600 indices stop at 53 items: that makes
                // 31800 indices, and one more would pass 32000, while the vertices are only at
                // 15900.
                if (vertices + nextSub.vertexCount >= kMaxDynamicBatchVertices ||
                    indices + RunIndexCount(nextSub) > kMaxDynamicBatchIndices)
                    break;
                // The run is copied with one channel layout, so each mesh must offer the same
                // channels. Unlike in a static run, its vertex buffer may be a different one.
                if (nextMesh->GetSharedVBO(mask) == nullptr || (nextMesh->GetChannelsInVBO() & mask) != channelSet)
                    break;
                vertices += nextSub.vertexCount;
                indices += RunIndexCount(nextSub);
                ++end;
            }
            if (end - i >= 2)
            {
                // The device gets the run's totals before the copying starts, so the loop below
                // must go over exactly the items counted above.
                device->BeginDynamicBatching(channels, channelSet, vertices, indices,
                                             static_cast<GfxPrimitiveType>(topology));
                // ItemMesh gave a mesh for each of these items while the run grew, so its result
                // is used unchecked. Each item passes its own matrix, which lets meshes in
                // different places share the batch.
                for (size_t k = i; k < end; ++k)
                {
                    MeshRenderer* r = nullptr;
                    Mesh* m = ItemMesh(items[k], r);
                    const SubMesh& s = GetClampedSubMesh(*m, items[k].subsetIndex);
                    VertexBufferData vertexData;
                    m->GetVertexBufferData(vertexData, channelSet);
                    IndexBufferData indexData;
                    m->GetIndexBufferData(indexData);
                    m->SetDeviceMarker(0);
                    device->DynamicBatchMesh(items[k].xform, vertexData, s.firstVertex, s.vertexCount,
                                             static_cast<const uint16_t*>(indexData.indices), s.firstByte,
                                             s.indexCount);
                }
                // A uniform scale is baked into the vertices: the batch needs its normals renormalised.
                int type = items[i].xformType;
                // Type 1 becomes 2 and type 5 becomes 6; a type without the lowest bit stays as it
                // is. The run shares one xformType, so the first item's stands for all.
                if ((type & 1) != 0)
                    type = (type & ~3) | 2;
                device->ResetTransformStateA(1.0f);
                device->EndDynamicBatching(static_cast<TransformType>(type));
                i = end;
                continue;
            }
        }
        // Reached by whatever was not batched above. end is at least i + 1, so the outer loop
        // moves on each time.
        DrawSingles(items, i, end, channels, invScale);
        i = end;
    }
}

// Keeps dynamic batching to small meshes, since their vertices are copied for the batch. With five
// channels in the mask 180 vertices pass, but 181 make 905 components and fail. An empty index
// buffer is refused because the batch reads the mesh's indices too.
bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // The batch transform reads full floats: half-float streams stay out.
    return mesh.GetMeshCompression() == 0 && mesh.GetStreamCompression() == 0 && !mesh.GetIndexBuffer().empty() &&
           vertexCount <= kMaxDynamicBatchMeshVertices &&
           vertexCount * static_cast<uint32_t>(CountBits(channelMask)) <= kMaxDynamicBatchMeshComponents;
}

// Needs a mesh with at least one submesh, which callers check first, as the clamp has no valid
// index to give otherwise. With three submeshes, index 5 reads submesh 2 and index -2 reads
// submesh 0.
const SubMesh& GetClampedSubMesh(const Mesh& mesh, int index)
{
    const int last = mesh.GetSubMeshCount() - 1;
    return mesh.GetSubMesh(index < 0 ? 0 : (index > last ? last : index));
}

void DrawMeshSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssignments& channels, int subsetIndex)
{
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& submesh = GetClampedSubMesh(mesh, subsetIndex);
    if (submesh.indexCount == 0)
        return;
    vbo.DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                submesh.vertexCount);
}

void MeshRenderer::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    // Only the transform message is registered with an int parameter, its change mask; the mesh
    // handlers ignore their data.
    RegisterMessageCallback(CLASS_MeshRenderer, kTransformChanged, &OnTransformChangedMessage, ParameterTypeInt);
    RegisterMessageCallback(CLASS_MeshRenderer, kDidModifyMeshBounds, &OnDidModifyMeshBoundsMessage, 0);
    RegisterMessageCallback(CLASS_MeshRenderer, kDidModifyMeshDelete, &OnDidModifyMeshDeleteMessage, 0);
    RegisterMessageCallback(CLASS_MeshRenderer, kDidModifyMesh, &OnDidModifyMeshMessage, 0);
}

// RenderMultiple asks the query once per call, so a new one takes effect with the next call. Null
// turns dynamic batching off.
void SetDynamicBatchingQuery(DynamicBatchingQuery query)
{
    gDynamicBatchingQuery = query;
}

DynamicBatchingQuery GetDynamicBatchingQuery()
{
    return gDynamicBatchingQuery;
}

void RegisterClass_MeshRenderer()
{
    SetMeshFilterMeshChangedFunc(&GiveMeshToRenderer);
    // The base class is registered before the class that names it as its base, and only when
    // nothing has registered it yet.
    if (Object::ClassIDToRecord(CLASS_Renderer) == nullptr)
        RegisterClass_Renderer();
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Renderer, "MeshRenderer",
                          static_cast<int>(sizeof(MeshRenderer)), &ProduceObject<MeshRenderer>, false);
}
