#pragma once
// The renderer of a game object's mesh filter: the Renderer part and the mesh the filter pushed. For each
// material i it draws the submesh GetSubsetIndex(i), clamped to the last. Non-uniformly scaled objects
// draw a run-time copy of the mesh with the scale baked in; statically batched renderers draw ranges of
// one combined mesh in one call; small meshes sharing a pass are merged on the CPU into one dynamic
// batch. The renderer is on its mesh's user list and hears its change messages directly. Main thread
// only.

#include "Runtime/Camera/Renderer.h"
#include "core-math/Matrix4x4.h"

class Mesh;
class VBO;
struct BatchInstanceData;
struct SubMesh;

class MeshRenderer : public Renderer
{
public:
    explicit MeshRenderer(MemoryLabel label);
    // Frees the scaled copy and leaves the mesh's user list.
    ~MeshRenderer() override;

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void PostLoad(int mode) override;
    // Leaves the scene; the scaled copy is freed and rebuilt on demand.
    void Deactivate(int mode) override;

    // The Renderer fields only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
    }

    // Draws one subset with the channels and the world matrix the caller set on the device.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;
    // 0 unless statically batched, else the combined mesh's instance id (the batching key).
    int GetStaticBatchIndex() const override;
    // A run of queued draws of mesh renderers: static runs of one combined mesh and dynamic batches of
    // small meshes in one call each, the rest one by one.
    static void RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssignments& channels);
    // The mesh's box, the combined mesh's submesh boxes when statically batched, empty without a mesh.
    void UpdateLocalAABB() override;

    // The mesh filter of the game object hands its mesh on.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The resolved mesh, null when unset or gone.
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh that is drawn: the scaled copy for a non-uniformly scaled renderer, else the mesh.
    Mesh* GetMeshToRender();
    // Kept for the callers of the former name: the resolved mesh.
    Mesh* GetMeshForBounds() const { return m_CachedMesh; }
    // The run-time copy, null while none exists.
    Mesh* GetScaledMesh() const { return m_ScaledMesh; }
    void UpdateCachedMesh();
    void FreeScaledMesh();

    // The message handlers.
    void OnTransformChanged(int changeMask);
    void OnDidModifyMeshBounds();
    void OnDidModifyMeshDelete();
    void OnDidModifyMesh();

    // Message handlers of the class; registered before the handler table is built.
    static void InitializeClass();

    static int GetClassIDStatic() { return CLASS_MeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }

private:
    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_Mesh;
    // The scaled copy (owned) and the scale it was made with.
    Mesh* m_ScaledMesh;
    Matrix4x4f m_ScaledMeshMatrix;
    bool m_CheckScale;
    bool m_ScaledMeshDirty;
};

// Small enough to be transformed on the CPU into a dynamic batch: an uncompressed mesh with indices, at
// most 300 vertices and at most 900 vertex components over the channels in the mask.
bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
// The submesh at min(index, count - 1); the mesh must have submeshes.
const SubMesh& GetClampedSubMesh(const Mesh& mesh, int index);
// Draws the clamped submesh from the buffer; nothing without submeshes.
void DrawMeshSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssignments& channels, int subsetIndex);

// Whether the build allows dynamic batches; the build settings above the renderers install it when their
// class registers. Without it no dynamic batch is built.
typedef bool (*DynamicBatchingQuery)();
void SetDynamicBatchingQuery(DynamicBatchingQuery query);
DynamicBatchingQuery GetDynamicBatchingQuery();

// Registers Renderer (and its bases) first when they are missing.
void RegisterClass_MeshRenderer();
