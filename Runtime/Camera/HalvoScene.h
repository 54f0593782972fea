#pragma once
// The scene of renderers: one node per drawable renderer with its world box in a packed array beside the
// nodes, so culling walks boxes without touching renderers. The scene also carries visibility from frame
// to frame (BecameVisible / BecameInvisible) and defers removals asked for while it is locked by culling
// callbacks. One global instance, made by the SceneSettings class hook. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/AABB.h"

class BaseRenderer;
class IntermediateRenderer;
struct CullingParameters;
struct OcclusionQuery;
struct OcclusionTome;

// What the scene needs of an animation that is animated only while some camera sees it.
class VisibilityAnimated
{
public:
    virtual ~VisibilityAnimated() {}
    virtual void SetVisible(bool visible) = 0;
    // The animated object's world box; false when it has none (then it is not made visible).
    virtual bool GetWorldBounds(AABB& box) const = 0;
    virtual int GetLayer() const = 0;
};

// Embedded in such an animation; it leaves the list by RemoveFromList (or its destructor).
struct AnimationVisibilityNode
{
    explicit AnimationVisibilityNode(VisibilityAnimated& animation) : owner(animation), link(this), seen(false) {}

    VisibilityAnimated& owner;
    ListNode<AnimationVisibilityNode> link;
    // Seen by a camera since the previous camera's cull began.
    bool seen;
};

typedef dynamic_array<IntermediateRenderer*> IntermediateRendererList;

// Called for each node that passed the scene's tests; false refuses it.
typedef bool (*SceneNodeCallback)(void* userData, const SceneNode& node, const AABB& box);

class HalvoScene
{
public:
    enum
    {
        kVisibleNow = 1,
        kVisiblePreviousFrame = 2,
        kBecameVisibleSent = 4,
    };

    HalvoScene();
    ~HalvoScene();

    // The node's handle, or -1 while the scene is locked.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The renderer of the removed (or, while locked, pending) node; null with "Invalid SceneHandle" logged
    // for a handle outside the nodes.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void SetRendererBoundsDirty(SceneHandle handle);

    // Nodes must not move while the count is above 0.
    void Lock(bool raise) { m_LockCount += raise ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }

    // Once per frame before drawing: BecameInvisible for renderers seen only in the previous frame, then
    // every state moves on a frame.
    void BeginFrameVisibility();
    // Around each on-screen camera. BeginCameraCull builds the occlusion state when it is out of date and
    // makes the animations no camera saw since the previous camera invisible.
    void BeginCameraCull();
    void FlushPendingRemovals();

    // Links the node (seen cleared); it is settled at every camera cull from then on.
    void AddAnimationVisibilityNode(AnimationVisibilityNode& node);
    size_t GetAnimationVisibilityCount() const { return m_AnimationVisibility.Size(); }

    // The level's occlusion data changed: the current occlusion state goes at once, and the next
    // BeginCameraCull builds it again from the scene settings.
    void SetOcclusionDirty();
    bool IsOcclusionDirty() const { return m_OcclusionNeedsInit; }
    // The tome the occlusion state was built from; null without one.
    OcclusionTome* GetOcclusionData() const { return m_OcclusionData; }
    bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }
    // Nodes below this count are the occlusion data's static objects.
    int GetOcclusionObjectCount() const { return m_OcclusionObjectCount; }

    // Passes every node and intermediate renderer that survives the tests to the callback, then sends
    // BecameVisible to the renderers seen for the first time this frame.
    void CullScene(CullingParameters& parameters, SceneNodeCallback callback, void* userData,
                   IntermediateRendererList* cameraRenderers);

    // Drawn by every camera; the scene owns them until ClearIntermediateRenderers (end of frame).
    void AddIntermediateRenderer(IntermediateRenderer& renderer);
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers();

    // Moves every node with an occlusion index to that index (with its box and state), telling moved
    // renderers their handles. Indices out of range or given twice are refused (logged): every occlusion
    // index becomes -1 and false is returned, so the scene culls without occlusion.
    bool PermuteToOcclusionIndices();

    // Every visibility state to 0 (the last step of a culler flush-all).
    void ResetVisibilityStates();

    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    // Direct access by handle; the renderer writes its layer, LOD and callback fields through it.
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[static_cast<size_t>(handle)]; }
    const AABB& GetBounds(SceneHandle handle) const { return m_Bounds[static_cast<size_t>(handle)]; }
    void SetBounds(SceneHandle handle, const AABB& box) { m_Bounds[static_cast<size_t>(handle)] = box; }
    uint8_t GetVisibilityState(SceneHandle handle) const { return m_VisibilityStates[static_cast<size_t>(handle)]; }
    const AABB* GetBoundsArray() const { return m_Bounds.data(); }
    // The occlusion query's view cell; 1 without occlusion data.
    int GetViewCell() const { return m_ViewCell; }

private:
    void InitializeOcclusion();
    // Forgets the query, the gate states and the tome, puts every occlusion index back to -1 and removes
    // the placeholders.
    void DropOcclusionState();
    void SettleAnimationVisibility();
    void CullAnimations(const CullingParameters& parameters);
    void RefreshDirtyBounds();
    void RemoveNodeNow(SceneHandle handle);
    void SwapNodes(size_t a, size_t b);
    void SendBecameVisible();
    // Indices of the nodes passing the frustum and node tests, then the callback; returns the count left.
    size_t CullNodes(CullingParameters& parameters, SceneNodeCallback callback, void* userData, int* indices);
    void CullIntermediateRenderers(IntermediateRendererList& renderers, CullingParameters& parameters,
                                   SceneNodeCallback callback, void* userData);

    IntermediateRendererList m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemoval;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_VisibilityStates;
    dynamic_array<int> m_DirtyBounds;
    LinkedList m_AnimationVisibility;
    OcclusionQuery* m_OcclusionQuery;
    uint8_t* m_PortalStates;
    OcclusionTome* m_OcclusionData;
    int32_t m_ViewCell;
    int32_t m_LockCount;
    int32_t m_OcclusionObjectCount;
    bool m_OcclusionNeedsInit;
};

// The global scene, null before the SceneSettings class hook made it.
HalvoScene* GetSceneRendererList();
// Installs the global scene (the class hooks; tests use it for a scene of their own). Null clears.
void SetSceneRendererList(HalvoScene* scene);

// The box test: the occlusion results' answer when a query left some, else the parameters' planes.
bool IsBoxVisible(const AABB& box, const CullingParameters& parameters);
// The node test: layer in the culling mask, a renderer, no removal pending, a selected LOD level, and
// within the layer's cull distance.
bool IsNodeVisible(const SceneNode& node, const AABB& box, const CullingParameters& parameters);
// False when the layer's cull distance culls the box.
bool PassesLayerDistance(int layer, const AABB& box, const CullingParameters& parameters);
