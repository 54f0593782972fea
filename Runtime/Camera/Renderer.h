#pragma once
// The base of every component that draws: its materials, lightmap and shadow settings, and its node in the
// renderer scene. A renderer is in the scene while it is enabled, renderable and on an active game object;
// joining waits on a pending list that the frame processes before culling, and transform changes only mark
// the renderer dirty. Abstract; mesh renderers and the other kinds derive. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Halvo
{
class Material;
}
class LODGroup;

class Renderer : public Halvo::Component, public BaseRenderer
{
public:
    Renderer(MemoryLabel label, uint8_t rendererType = kRendererMesh);
    // Leaves the scene and the pending list.
    ~Renderer() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Re-applies the enabled state against the game object's; queues the scene update when active.
    void PostLoad(int mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    // The game object left the active hierarchy: out of the scene at once.
    void Deactivate(int mode) override;
    // The component check, then the subset table brought in step with the materials.
    void CheckConsistency() override;
    // A new renderer has one (empty) material slot, so it draws with the default material until given one.
    void ApplyReset() override;

    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // The material at index; an empty reference outside the list.
    PPtr<Halvo::Material> GetMaterial(int index) const override;
    // Stores the material at index; the list does not grow: an index outside it is refused (logged).
    void SetMaterial(PPtr<Halvo::Material> material, int index);
    // Resizes the list (new entries empty), then the subset table and bounds follow; the same count does
    // nothing. A negative or absurd count is refused (logged).
    void SetMaterialCount(int count);
    // The renderer's own copy of material index (the built-in default for an empty slot); the list grows
    // to hold it when the copy is new. Null only when no material could be made.
    Halvo::Material* GetInstantiatedMaterial(int index, bool allowOutsidePlayMode);
    const std::vector<PPtr<Halvo::Material>>& GetMaterials() const { return m_Materials; }
    int GetSubsetIndex(int index) const override;

    // Static batching: the submesh of the combined mesh each material draws; empty when not batched.
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetSubsetIndices(const std::vector<uint32_t>& indices);
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    // The renderer stops being statically batched.
    void ClearSubsetIndices();
    // A non-empty table shorter or longer than the materials is resized to them, new entries i → i.
    void ValidateSubsetIndices();
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root);

    // Native listeners, called with (user data, renderer, kind): 0 became visible, 1 became invisible,
    // 2 destroyed. The newest runs first.
    void AddEvent(EventCallback callback, void* userData);
    void RemoveEvent(EventCallback callback, void* userData);

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Subclasses compute m_TransformInfo.localAABB; a plain renderer has an empty box.
    virtual void UpdateLocalAABB();
    // Brings the scene node in line with the renderer's state.
    virtual void UpdateRenderer();

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    void SetRenderable(bool renderable);
    bool IsRenderable() const { return m_Renderable; }
    bool ShouldBeInScene() const;
    bool GetIsVisible() const { return m_IsVisible; }

    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    // Only the scene calls it, when it moves the node.
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    void RemoveFromScene();
    // The LOD group that claimed the renderer; its scene node carries the group's index and mask.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // The node's layer follows the game object's.
    void UpdateSceneNodeLayer();

    void SetTransformDirty();
    void SetBoundsDirty();
    void SetPendingUpdate(bool add);
    bool IsPendingUpdate() const { return m_PendingUpdateNode.IsInList(); }
    // Registers, refreshes or removes every queued renderer (once per frame, before culling).
    static void UpdatePendingRenderers();

    // The Renderer of a scene renderer, null for other kinds.
    static Renderer* FromBaseRenderer(BaseRenderer* renderer);

    // The transform the renderer is drawn with: its own, or for a statically batched renderer the batch
    // root, the hidden identity transform when the root is unset or gone. Null only without either.
    Transform* GetRenderTransform() const;
    // The hidden identity transform of batched renderers without a root: made at graphics start-up
    // (again on demand), destroyed at shutdown.
    static void CreateIdentityTransform();
    static void DestroyIdentityTransform();
    static Transform* GetIdentityTransform();

    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    // The light-probe cell the last lookup ended in (-1 none), where the next lookup starts; not saved.
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }
    // Where the renderer samples light probes: its anchor's position when the anchor resolves, else the
    // centre of worldBounds; the origin when that centre is not finite.
    Vector3f GetLightProbeInterpolationPosition(const AABB& worldBounds) const;
    // The same with the renderer's own world box when the caller has none at hand.
    Vector3f GetLightProbePosition(const AABB* visibleBounds);

    // Component fields, then the fields in their saved order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Message handlers of the class; registered before the handler table is built.
    static void InitializeClass();

    static int GetClassIDStatic() { return CLASS_Renderer; }
    static const char* GetClassStringStatic() { return "Renderer"; }

protected:
    SceneHandle m_SceneHandle;
    ListNode<Renderer> m_PendingUpdateNode;
    std::vector<PPtr<Halvo::Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    bool m_Enabled;
    bool m_Renderable;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex;
    LODGroup* m_LODGroup;
    EventCallbackNode* m_Events;

    void InvokeEvents(int kind);

private:
    void UpdateSceneNode();
};

template <class TransferFunction> inline void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

// Abstract: its factory yields no object. Registers Component (and its bases) first when missing.
void RegisterClass_Renderer();
