#pragma once
// The renderer of a mesh deformed by a skeleton (class 137). Renderers a camera saw join s_SkinList; once
// a frame, before drawing, UpdateAllSkinnedMeshes prepares one job each (bone matrices on the main thread)
// and the device runs them between BeginSkinning and EndSkinning, writing stream 0 of the renderer's own
// vertex buffer (mode 2). A renderer that became visible since, or whose mesh changed, skins at draw. The
// bounds follow the bones (updateWhenOffscreen) or come from m_AABB in the root bone's space. Main thread
// only; the jobs read the mesh and write only their own vertex buffer.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/AABB.h"

class Mesh;
class Transform;
class VBO;
struct SkinJob;

class SkinnedMeshRenderer : public Renderer
{
public:
    explicit SkinnedMeshRenderer(MemoryLabel label);
    // Deletes the vertex buffer and leaves the skin list and the mesh's user list.
    ~SkinnedMeshRenderer() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // The renderer-disabled slot: out of the skin list.
    void Deactivate(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssignments& channels) override;

    virtual void HandleBecameVisible();
    virtual void HandleBecameInvisible();

    // --- script-facing state
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    // Brings the transform info up to date first.
    AABB GetLocalAABB();
    void SetLocalAABB(const AABB& box);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // The root bone, else the renderer's own transform.
    Transform* GetActualRootBone() const;
    // Writes the current pose into target: vertices relative to the renderer's transform without scale.
    void BakeMesh(Mesh* target);

    // --- the skinning pipeline
    // renderPass true: skins every listed renderer once; false prepares nothing and only empties
    // s_LastUpdated.
    static void UpdateAllSkinnedMeshes(bool renderPass);
    // Nothing in this engine skins into CPU memory, so there is nothing to copy.
    static void CopySkinnedVerticesToVBOs() {}
    static size_t GetSkinListSize();
    static const std::vector<SkinnedMeshRenderer*>& GetLastUpdated();
    bool PrepareSkinJob(SkinJob& job, uint32_t channelMask, bool bake);
    bool SkinImmediately(uint32_t channelMask);
    bool CalculateBoundsFromBones(const Matrix4x4f* matrices, MinMaxBox& box);
    bool CalculateRootLocalBounds(MinMaxBox& box);
    bool IsInSkinList() const { return m_SkinListNode.IsInList(); }
    bool GetDirtyAABB() const { return m_DirtyAABB; }
    VBO* GetSkinVBO() const { return m_VBO; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();
    static int GetClassIDStatic() { return CLASS_SkinnedMeshRenderer; }
    static const char* GetClassStringStatic() { return "SkinnedMeshRenderer"; }

    // Message handlers.
    static void MeshWasDeleted(Object* receiver, int, MessageData&);
    static void MeshWasModified(Object* receiver, int, MessageData&);

private:
    void UpdateCachedMesh();
    void SyncSkinListMembership(bool active);
    bool IsGameObjectActive() const;
    int GetBonesPerVertex() const;
    bool GetBoneWorldMatrices(Matrix4x4f* out, int n) const;
    bool GetBoneMatricesRelativeTo(const Matrix4x4f& m, Matrix4x4f* out, int n) const;
    bool CalculateSkinMatrices(const Matrix4x4f& m, float* out, int n) const;
    void QueueSkinJob(SkinJob& job, int mode);
    // False (logged once per mesh) when the skin stream is not one the skinning can read.
    bool CheckSkinStream(Mesh& mesh);

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    int m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_VisibleForSkinning;
    VBO* m_VBO;
    uint32_t m_ChannelMask;
    bool m_MeshChanged;
    bool m_NeedsSkinning;
    // The mesh whose unreadable skin stream was last reported (one message per mesh).
    int m_ReportedStreamMesh;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_SkinListNode;
};

template <class TransferFunction> inline void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
}

// Registers Renderer (and its bases) first when they are missing.
void RegisterClass_SkinnedMeshRenderer();
