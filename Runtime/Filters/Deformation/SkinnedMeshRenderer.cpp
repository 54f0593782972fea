/*
 * Deforms a mesh by its bones into a vertex buffer kept by the renderer, and draws it. Visible,
 * enabled renderers sit in a shared list; UpdateAllSkinnedMeshes prepares their jobs first and
 * then queues them between BeginSkinning and EndSkinning. Render draws the buffer, skinning on the
 * spot when it is missing, lost or out of date. Vertices land in the root bone's space without its
 * scale, and UpdateTransformInfo supplies the matching world matrix and bounds. Messages from the
 * mesh keep the cached pointer and the upload flag current. BakeMesh shares the preparation but
 * writes into another mesh.
 */
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/VertexKernels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/Quaternion.h"

namespace
{
const char* const kSkinnedFile = "Runtime/Filters/Deformation/SkinnedMeshFilter";
const uint32_t kSkinStreamChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// The list head is a function-local static, so it is built on first use and does not depend on the
// initialisation order of other files.
LinkedList& SkinList()
{
    static LinkedList list;
    return list;
}

// Holds plain pointers to the renderers prepared in the latest update. The destructor erases its
// own entry, so the list does not outlive what it points at.
std::vector<SkinnedMeshRenderer*>& LastUpdated()
{
    static std::vector<SkinnedMeshRenderer*> list;
    return list;
}

// InitializeClass registers this under CLASS_SkinnedMeshRenderer, which is what makes the
// unchecked cast of the receiver valid.
void OnBecameVisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->HandleBecameVisible();
}

void OnBecameInvisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->HandleBecameInvisible();
}

// The bind-pose test, with negative indices refused too: they would index before the matrices.
bool BonesMatchMesh(Mesh& mesh, size_t boneCount)
{
    // With three bones the mesh needs three bind poses and indices within 0 to 2; an index of 3
    // would read past the matrices and is refused.
    return mesh.GetBindPoses().size() == boneCount && mesh.GetMinBoneIndex() >= 0 &&
           static_cast<size_t>(mesh.GetMaxBoneIndex()) < boneCount;
}

void LogBindPoseMismatch(int instanceID)
{
    LogMessage("Number of bind poses doesn't match number of bones in skinned mesh.", 0, kSkinnedFile, __LINE__,
               kLogModeError, instanceID);
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label)
    : Renderer(label, kRendererSkinnedMesh), m_CachedMesh(nullptr), m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_Quality(0), m_UpdateWhenOffscreen(false), m_DirtyAABB(true), m_VisibleForSkinning(false), m_VBO(nullptr),
      m_ChannelMask(0), m_MeshChanged(false), m_NeedsSkinning(false), m_ReportedStreamMesh(0),
      m_MeshUserNode(this), m_SkinListNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (m_VBO != nullptr)
    {
        if (GfxDevice* device = GetGraphicsDevice())
            device->DeleteVBO(m_VBO);
        else
            delete m_VBO; // its device is gone and has unlinked it already
        m_VBO = nullptr;
    }
    // Both nodes live inside this object, so they must leave the skin list and the mesh's user
    // list before the memory goes, or those lists would link into freed storage.
    m_SkinListNode.RemoveFromList();
    m_MeshUserNode.RemoveFromList();
    std::vector<SkinnedMeshRenderer*>& last = LastUpdated();
    last.erase(std::remove(last.begin(), last.end(), this), last.end());
}

int SkinnedMeshRenderer::GetClassID() const
{
    return CLASS_SkinnedMeshRenderer;
}

void SkinnedMeshRenderer::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SkinnedMeshRenderer::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SkinnedMeshRenderer::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void SkinnedMeshRenderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

void SkinnedMeshRenderer::Reset()
{
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool SkinnedMeshRenderer::IsGameObjectActive() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void SkinnedMeshRenderer::PostLoad(int mode)
{
    Renderer::PostLoad(mode);
    // The mesh reference may have changed with the loaded data, so the cached pointer and the
    // mesh's user list are brought in line before list membership is worked out.
    UpdateCachedMesh();
    SyncSkinListMembership(IsGameObjectActive());
    SetTransformDirty();
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    Renderer::Deactivate(mode);
    // Passes false outright instead of asking the game object, so the renderer leaves the list
    // whatever the object still reports during deactivation.
    SyncSkinListMembership(false);
}

// Brings list membership in line with three conditions: visible, enabled and active. It changes
// the list only on a difference, so callers may repeat it freely, and they should call it after
// changing any of the three.
void SkinnedMeshRenderer::SyncSkinListMembership(bool active)
{
    const bool member = m_VisibleForSkinning && m_Enabled && active;
    if (member && !m_SkinListNode.IsInList())
        SkinList().PushFront(m_SkinListNode); // walks run from the back: the newest member comes last
    else if (!member && m_SkinListNode.IsInList())
        m_SkinListNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // Comparing pointers makes repeated calls cheap and avoids needless uploads. On a real change
    // the old mesh's user list is left before the new one is joined, so messages come from one
    // mesh at a time.
    if (mesh == m_CachedMesh)
        return;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    SetBoundsDirty();
    m_TransformDirty = true;
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Get();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    // Off-screen updating needs bounds that follow the bones, so an active object is queued for
    // updates at once. The dirty mark makes GetLocalAABB recompute with the new setting.
    SetPendingUpdate(IsGameObjectActive());
    SetBoundsDirty();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
    m_AABB = box;
    // An explicitly set box is kept: with the flag cleared, UpdateTransformInfo no longer replaces
    // it with one computed from the bones.
    m_DirtyAABB = false;
}

AABB SkinnedMeshRenderer::GetLocalAABB()
{
    // Bounds are refreshed lazily. The flags are cleared after UpdateTransformInfo, so the next
    // read without a change costs no bone work.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    // Without a root bone the renderer's own transform is the reference space. BakeMesh relies on
    // this fallback to bake relative to the renderer.
    if (Transform* root = m_RootBone.Get())
        return root;
    return GetRenderTransform();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A quality of 0 defers to the current quality setting, or to a default-constructed one when
    // there is no settings manager. Any other value is used as the bone count itself.
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().blendWeights : QualitySetting().blendWeights;
}

// --- bone matrices

bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int n) const
{
    // A missing bone gets the identity so that its slot is still defined. The result is false only
    // when no bone resolved, which includes n of 0; one live bone out of ten is enough for true.
    bool any = false;
    for (int i = 0; i < n; ++i)
    {
        if (Transform* bone = m_Bones[static_cast<size_t>(i)].Get())
        {
            bone->GetLocalToWorldMatrix(out[i]);
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    return any;
}

bool SkinnedMeshRenderer::GetBoneMatricesRelativeTo(const Matrix4x4f& m, Matrix4x4f* out, int n) const
{
    if (!GetBoneWorldMatrices(out, n))
        return false;
    for (int i = 0; i < n; ++i)
        MultiplyMatrices4x4(&m, &out[i], &out[i]);
    return true;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& m, float* out, int n) const
{
    std::vector<Matrix4x4f> world(static_cast<size_t>(n));
    if (!GetBoneWorldMatrices(world.data(), n))
        return false;
    // Combines m, the bone's world matrix and its bind pose for each bone. Reading element 0
    // requires at least one bone, which the test above ensures, and as many bind poses as bones,
    // which PrepareSkinJob checks beforehand.
    MultiplyMatrixArrayWithBase4x4(m.GetPtr(), world[0].GetPtr(), m_CachedMesh->GetBindPoses()[0].GetPtr(), out,
                                   static_cast<size_t>(n));
    return true;
}

// --- jobs

bool SkinnedMeshRenderer::CheckSkinStream(Mesh& mesh)
{
    // Skinning reads raw floats at fixed places, so the layout is proved first: positions at
    // offset 0 of stream 0, and normals and tangents within the stride. With a tangent at offset
    // 24, its 16 bytes end at 40, so a stride of 40 passes and 36 fails.
    const VertexData& data = mesh.GetVertexData();
    const StreamInfo& stream = data.GetStream(0);
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    bool ok = position.IsValid() && position.stream == 0 && position.offset == 0 &&
              position.format == kChannelFormatFloat && position.dimension == 3 && data.GetDataPtr() != nullptr;
    if (normal.IsValid())
        ok = ok && normal.stream == 0 && normal.format == kChannelFormatFloat && normal.dimension == 3 &&
             normal.offset + 12 <= stream.stride;
    if (tangent.IsValid())
        ok = ok && tangent.stream == 0 && tangent.format == kChannelFormatFloat && tangent.dimension == 4 &&
             tangent.offset + 16 <= stream.stride;
    // The product is taken in 64 bits so a large mesh cannot wrap past the size test. A stride of
    // 40 with 100 vertices needs 4000 bytes after the stream's offset.
    ok = ok && stream.stride >= 12 &&
         stream.offset + static_cast<uint64_t>(stream.stride) * data.GetVertexCount() <= data.GetDataSize();
    // Remembers the last mesh reported, so a bad mesh logs once and not on every frame, while a
    // switch to another bad mesh logs again.
    if (!ok && m_ReportedStreamMesh != mesh.GetInstanceID())
    {
        m_ReportedStreamMesh = mesh.GetInstanceID();
        LogMessageString(FormatString("Skinned mesh '%s' keeps its positions, normals or tangents in a layout "
                                      "skinning cannot read (full-precision floats in stream 0); it is not "
                                      "skinned.",
                                      mesh.GetName()),
                         0, kSkinnedFile, __LINE__, kLogModeError, GetInstanceID());
    }
    return ok;
}

// Fills a job from the current bones and mesh and gets the vertex buffer ready. On true the caller
// owns the job's bone matrices and must queue or release the job; on false nothing is left to
// release. With bake set, an existing usable buffer is left alone and none is created for the bake
// itself.
bool SkinnedMeshRenderer::PrepareSkinJob(SkinJob& job, uint32_t channelMask, bool bake)
{
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSkin().empty())
        return false;
    const int n = static_cast<int>(m_Bones.size());
    if (!BonesMatchMesh(*mesh, m_Bones.size()))
    {
        LogBindPoseMismatch(GetInstanceID());
        return false;
    }
    if (!CheckSkinStream(*mesh))
        return false;
    Transform* root = GetActualRootBone();
    // The root's scale is left out here because UpdateTransformInfo draws with a matrix of
    // position and rotation only. Both must agree, or the scale would be lost or applied twice.
    const Matrix4x4f m = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f();

    AllocateSkinJobBoneMatrices(job, n);
    job.boneCount = n;
    job.bonesPerVertex = GetBonesPerVertex();
    job.vertexCount = static_cast<int>(mesh->GetVertexCount());
    job.influences = mesh->GetBoneInfluences(job.bonesPerVertex);
    // The matrices are already allocated at this point, so this failure has to release them. The
    // earlier exits come before the allocation.
    if (n == 0 || !CalculateSkinMatrices(m, job.boneMatrices, n))
    {
        ReleaseSkinJob(job);
        return false;
    }

    GfxDevice* device = GetGraphicsDevice();
    bool created = false;
    // A buffer whose stream 0 is in no-access mode cannot take skinned vertices, so it is dropped
    // and a dynamic one is made below, even during a bake.
    if (m_VBO != nullptr && m_VBO->GetVertexStreamMode(0) == VBO::kStreamModeNoAccess)
    {
        if (device != nullptr)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        created = true;
    }
    bool fill = !bake;
    if (m_VBO == nullptr && (!bake || created) && device != nullptr)
    {
        m_VBO = device->CreateVBO();
        if (m_VBO != nullptr)
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        // A new buffer is empty, so the flag forces a full upload before anything is skinned into
        // it.
        m_MeshChanged = true;
        fill = true;
    }
    // Without a buffer nothing can be filled, and this keeps the upload test below from
    // dereferencing null.
    if (m_VBO == nullptr)
        fill = false;

    mesh->EnsureColors(channelMask);
    // Channels the buffer does not hold yet (colours just added, say) need a new upload.
    if (mesh->GetAvailableChannels() != m_ChannelMask)
        m_MeshChanged = true;
    m_ChannelMask = mesh->GetAvailableChannels();

    // Fetched only after EnsureColors, so the pointer, offset and stride describe the vertex data
    // as it stands once colours were added.
    const VertexData& data = mesh->GetVertexData();
    const StreamInfo& stream = data.GetStream(0);
    job.inVertices = data.GetDataPtr() + stream.offset;
    job.inStride = stream.stride;
    job.outStride = stream.stride;
    // This only reports the extra channels; the job is still built and goes ahead.
    if ((stream.channelMask & ~kSkinStreamChannels) != 0)
        LogMessageString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                                      "channelMask was %x",
                                      stream.channelMask),
                         0, kSkinnedFile, __LINE__, kLogModeError);

    if (fill && (m_MeshChanged || m_VBO->IsVertexBufferLost()))
    {
        // Uploads the unskinned mesh, which also supplies indices and the channels skinning does
        // not write. The flag is cleared only here, so a bake that skips the upload leaves it
        // pending for the next draw.
        mesh->UploadToVBO(m_ChannelMask, *m_VBO);
        m_MeshChanged = false;
    }
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    job.skinNormals = normal.IsValid();
    job.normalOffset = normal.offset;
    job.skinTangents = tangent.IsValid();
    job.tangentOffset = tangent.offset;
    job.copyOffset = 0;
    job.copySize = 0;
    // Left null for the device path, where the job goes out together with the vertex buffer;
    // BakeMesh sets its own destination.
    job.outVertices = nullptr;
    return true;
}

// Expects a job that PrepareSkinJob accepted, which also means the cached mesh is not null. The
// job is handed to the device, or released here when there is none, so callers must not release it
// again.
void SkinnedMeshRenderer::QueueSkinJob(SkinJob& job, int mode)
{
    m_CachedMesh->SetDeviceMarker(static_cast<uint32_t>(mode));
    if (GfxDevice* device = GetGraphicsDevice())
        device->SkinMesh(job, m_VBO);
    else
        ReleaseSkinJob(job);
}

bool SkinnedMeshRenderer::SkinImmediately(uint32_t channelMask)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return false;
    const int mode = device->GetSkinningMode();
    // BeginSkinning announces one job before it is known whether preparation succeeds, so
    // EndSkinning below runs on both outcomes to keep the pair balanced.
    device->BeginSkinning(1);
    SkinJob job;
    ClearSkinJob(job);
    const bool ok = PrepareSkinJob(job, channelMask, false);
    if (ok)
        QueueSkinJob(job, mode);
    device->EndSkinning();
    device->IsThreadedSkinning();
    return ok;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool renderPass)
{
    if (renderPass)
        TraceServiceCall("SkinnedMeshRenderer::UpdateAllSkinnedMeshes");
    std::vector<SkinnedMeshRenderer*>& last = LastUpdated();
    // Swapping with an empty vector also frees the old storage. It happens before the early
    // return, so a call outside a render pass still empties the list.
    std::vector<SkinnedMeshRenderer*>().swap(last);
    last.reserve(8);
    GfxDevice* device = GetGraphicsDevice();
    LinkedList& list = SkinList();
    if (!renderPass || device == nullptr || list.empty())
        return;
    std::vector<SkinJob> jobs(list.Size());
    size_t prepared = 0;
    for (LinkedListElement* element = list.prev; element != &list; element = element->prev)
    {
        SkinnedMeshRenderer* renderer = static_cast<ListNode<SkinnedMeshRenderer>*>(element)->GetData();
        SkinJob& job = jobs[prepared];
        ClearSkinJob(job);
        // A refused renderer leaves its slot to the next one, so jobs and the updated list stay
        // parallel. If the second of three is refused, jobs 0 and 1 belong to the first and third
        // renderers.
        if (renderer->PrepareSkinJob(job, renderer->m_ChannelMask, false))
        {
            last.push_back(renderer);
            ++prepared;
        }
    }
    if (prepared == 0)
        return;
    const int mode = device->GetSkinningMode();
    // BeginSkinning takes the exact number of jobs, which is why all are prepared in one loop and
    // queued in a second.
    device->BeginSkinning(static_cast<int>(prepared));
    for (size_t j = 0; j < prepared; ++j)
        last[j]->QueueSkinJob(jobs[j], mode);
    device->EndSkinning();
    device->IsThreadedSkinning();
}

size_t SkinnedMeshRenderer::GetSkinListSize()
{
    return SkinList().Size();
}

const std::vector<SkinnedMeshRenderer*>& SkinnedMeshRenderer::GetLastUpdated()
{
    return LastUpdated();
}

// --- drawing

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty())
    {
        LogMessage("SkinnedMeshRenderer requires a mesh with skinning information.", 0, kSkinnedFile, __LINE__,
                   kLogModeError, GetInstanceID());
        return;
    }
    const uint32_t mask = channels.GetSourceMap();
    // Covers draws that no list update has prepared, such as the first one after becoming visible.
    // A failed skinning draws nothing, so stale vertices are not shown.
    if (m_NeedsSkinning || m_MeshChanged || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        if (!SkinImmediately(mask))
            return;
    }
    // Tested again because skinning can succeed without a buffer when the device could not create
    // one.
    if (m_VBO == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    // Subsets past the submeshes draw the last one, as the mesh renderer does.
    const int last = mesh->GetSubMeshCount() - 1;
    // With two submeshes, subset 5 draws submesh 1 and subset -1 draws submesh 0.
    const SubMesh& submesh = mesh->GetSubMesh(subsetIndex < 0 ? 0 : std::min(subsetIndex, last));
    if (submesh.indexCount == 0)
        return;
    m_VBO->DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                   submesh.vertexCount);
}

// --- bounds

bool SkinnedMeshRenderer::CalculateBoundsFromBones(const Matrix4x4f* matrices, MinMaxBox& box)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const dynamic_array<MinMaxBox>& bones = mesh->GetPerBoneBounds();
    // The per-bone boxes are paired with the matrices by index, so the counts have to match and
    // the vertex indices have to stay inside them.
    if (bones.size() != m_Bones.size() || mesh->GetMinBoneIndex() < 0 ||
        static_cast<size_t>(mesh->GetMaxBoneIndex()) >= m_Bones.size())
        return false;
    box.Init();
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // A bone that moves no vertices has an empty box and must not stretch the result. When all
        // are skipped the method still returns true with an empty box, so callers test for that as
        // well.
        if (bones[i].IsEmpty())
            continue;
        AABB transformed;
        TransformAABB(AABB(bones[i]), matrices[i], transformed);
        box.Encapsulate(transformed.GetMin());
        box.Encapsulate(transformed.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(MinMaxBox& box)
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return false;
    const int n = static_cast<int>(m_Bones.size());
    std::vector<Matrix4x4f> matrices(static_cast<size_t>(n));
    // Uses the root's full inverse, scale included, because m_AABB is kept in the root's real
    // local space; skinning uses the version without scale. The order of the tests ensures the
    // matrices are filled before the bounds read them.
    return n > 0 && GetBoneMatricesRelativeTo(root->GetWorldToLocalMatrix(), matrices.data(), n) &&
           CalculateBoundsFromBones(matrices.data(), box);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity();
    int type = 0;
    if (root != nullptr)
        type = root->GetPositionAndRotationWithTransformType(position, rotation);
    m_TransformInfo.transformType = type & 4;
    m_TransformInfo.worldMatrix.SetTR(position, rotation);
    if (GetBonesPerVertex() != 1)
        m_TransformInfo.transformType |= 2; // blended normals are not unit length: the device renormalises
    m_TransformInfo.invScale = 1.0f;

    // Takes the bounds straight from the current bone positions and leaves m_AABB untouched. If
    // the bones give no usable box, control falls through to the stored one.
    if (m_UpdateWhenOffscreen)
    {
        const int n = static_cast<int>(m_Bones.size());
        std::vector<Matrix4x4f> world(static_cast<size_t>(n));
        MinMaxBox box;
        if (n > 0 && GetBoneWorldMatrices(world.data(), n) && CalculateBoundsFromBones(world.data(), box) &&
            !box.IsEmpty())
        {
            m_TransformInfo.worldAABB = AABB(box);
            InverseTransformAABB(m_TransformInfo.worldAABB, position, rotation, m_TransformInfo.localAABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        MinMaxBox box;
        // An empty box (every bone box skipped) counts as not computed, so no infinite bounds reach culling.
        if (CalculateRootLocalBounds(box) && !box.IsEmpty())
        {
            m_AABB = AABB(box);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    // With type 0, position and rotation describe the root fully, so the stored box already lies
    // in the space of worldMatrix.
    if (type == 0 || root == nullptr)
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
    else
    {
        Matrix4x4f full;
        root->GetLocalToWorldMatrix(full);
        TransformAABB(m_AABB, full, m_TransformInfo.worldAABB);
        Matrix4x4f inverseTR;
        // This is the inverse of the position and rotation matrix; multiplied with the full matrix
        // it leaves only what those two do not cover. For a root at x = 10 with scale 2 and no
        // rotation, full maps x to 2x + 10 and local maps it to 2x, so a half-width of 1 becomes
        // 2.
        inverseTR.SetTR(RotateVectorByQuat(Inverse(rotation), -position), Inverse(rotation));
        Matrix4x4f local;
        MultiplyMatrices4x4(&inverseTR, &full, &local);
        TransformAABB(m_AABB, local, m_TransformInfo.localAABB);
    }
}

// --- life

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsGameObjectActive();
    // Bones can move without this renderer's own transform changing, so with a root bone or
    // off-screen updating it marks itself dirty and asks for another update each time.
    if (m_Enabled && active && (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        SetPendingUpdate(true);
        SetTransformDirty();
    }
    SyncSkinListMembership(active);
    Renderer::UpdateRenderer();
}

void SkinnedMeshRenderer::HandleBecameVisible()
{
    m_VisibleForSkinning = true;
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        m_TransformDirty = true;
    SyncSkinListMembership(IsGameObjectActive());
    // Joining the list may come too late for this frame's batch, so the flag makes Render skin
    // before the first draw. PrepareSkinJob clears it.
    m_NeedsSkinning = true;
}

void SkinnedMeshRenderer::HandleBecameInvisible()
{
    m_VisibleForSkinning = false;
    SyncSkinListMembership(IsGameObjectActive());
}

void SkinnedMeshRenderer::MeshWasDeleted(Object* receiver, int, MessageData&)
{
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(receiver);
    // Only the cached pointer is cleared, not m_Mesh. If that reference later resolves to a mesh
    // again, UpdateCachedMesh sees a difference and attaches to it.
    renderer->m_CachedMesh = nullptr;
    renderer->m_MeshUserNode.RemoveFromList();
}

void SkinnedMeshRenderer::MeshWasModified(Object* receiver, int, MessageData&)
{
    // Just sets a flag; the upload waits for the next PrepareSkinJob, so several changes in one
    // frame cost one upload.
    static_cast<SkinnedMeshRenderer*>(receiver)->m_MeshChanged = true;
}

// --- baking

void SkinnedMeshRenderer::BakeMesh(Mesh* target)
{
    Mesh* source = m_CachedMesh;
    // Source and target must differ, because the target is resized and overwritten while the job
    // still reads the source's vertices.
    if (source == nullptr || target == nullptr || target == source)
        return;
    const PPtr<Transform> savedRoot = m_RootBone;
    // Cleared for the length of the bake so that GetActualRootBone falls back to the renderer's
    // transform. Both exits after this point must put the saved root back.
    m_RootBone = PPtr<Transform>();
    SkinJob job;
    ClearSkinJob(job);
    if (!PrepareSkinJob(job, source->GetAvailableChannels(), true))
    {
        m_RootBone = savedRoot;
        return;
    }
    target->ReleaseDeviceMarker();
    // The baked vertices are already deformed, so the target keeps no bone weights.
    target->SetBoneWeights(nullptr, 0);
    VertexStreamsLayout streams;
    VertexChannelsLayout formats;
    source->GetVertexData().GetStreamsLayout(streams);
    source->GetVertexData().GetChannelsLayout(formats);
    const uint32_t channels = source->GetAvailableChannels();
    // The target takes over the source's stream and channel layout, because the job writes with
    // the source's stride and offsets.
    target->ResizeVertices(static_cast<uint32_t>(job.vertexCount), channels, streams, formats);
    const VertexData& out = target->GetVertexData();
    job.outVertices = out.GetDataPtr() != nullptr ? out.GetDataPtr() + out.GetStream(0).offset : nullptr;
    if (out.GetStream(0).stride == static_cast<uint32_t>(job.outStride))
        RunSkinJob(job);
    ReleaseSkinJob(job);

    const VertexData& in = source->GetVertexData();
    // Stream 0 was written by the job, so only the channels outside it are copied. If the mesh has
    // channel bits 1111 and stream 0 holds 0111, the mask leaves 1000.
    CopyChannels(static_cast<uint32_t>(job.vertexCount), channels & ~in.GetStream(0).channelMask, in, 
                 const_cast<VertexData&>(out));
    target->SetSubMeshCount(static_cast<uint32_t>(source->GetSubMeshCount()));
    Mesh::TemporaryIndexContainer indices;
    for (int s = 0; s < source->GetSubMeshCount(); ++s)
    {
        indices.clear();
        source->GetIndices(indices, static_cast<uint32_t>(s));
        target->SetIndices(indices.data(), indices.size(), static_cast<uint32_t>(s), source->GetSubMesh(s).topology,
                           0);
    }
    target->SetChannelsDirty(channels, true);

    Transform* root = GetActualRootBone();
    const int n = static_cast<int>(m_Bones.size());
    std::vector<Matrix4x4f> matrices(static_cast<size_t>(n));
    MinMaxBox box;
    if (root != nullptr && n > 0 &&
        GetBoneMatricesRelativeTo(root->GetWorldToLocalMatrixNoScale(), matrices.data(), n) &&
        CalculateBoundsFromBones(matrices.data(), box) && !box.IsEmpty())
        target->SetBounds(AABB(box));
    m_RootBone = savedRoot;
}

// --- class

void SkinnedMeshRenderer::InitializeClass()
{
    // Lets data stored under the first field name be read into the second, so renaming a field
    // here needs a matching entry.
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    // Tools that start the classes without a message table send no messages.
    if (kBecameVisible.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_SkinnedMeshRenderer, kBecameVisible, &OnBecameVisible, 0);
    RegisterMessageCallback(CLASS_SkinnedMeshRenderer, kBecameInvisible, &OnBecameInvisible, 0);
    RegisterMessageCallback(CLASS_SkinnedMeshRenderer, kDidModifyMeshDelete, &MeshWasDeleted, 0);
    RegisterMessageCallback(CLASS_SkinnedMeshRenderer, kDidModifyMesh, &MeshWasModified, 0);
}

void SkinnedMeshRenderer::CleanupClass() {}

void RegisterClass_SkinnedMeshRenderer()
{
    // The base class must have its record before this class names it as parent. The test avoids
    // registering it twice.
    if (Object::ClassIDToRecord(CLASS_Renderer) == nullptr)
        RegisterClass_Renderer();
    Object::RegisterClass(CLASS_SkinnedMeshRenderer, CLASS_Renderer, "SkinnedMeshRenderer",
                          static_cast<int>(sizeof(SkinnedMeshRenderer)), &ProduceObject<SkinnedMeshRenderer>, false);
}
