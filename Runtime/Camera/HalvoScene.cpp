/*
 * Decides which renderers a camera draws. Three parallel arrays hold a node, a world box and a
 * visibility byte per slot, and a renderer's handle is its slot index, so adding, removing and
 * swapping must change all three together. A cull refreshes dirty boxes, narrows a list of indices
 * by box, node and callback tests, marks the survivors and then tells the newly seen ones.
 * Occlusion data names objects by index, so building its state sorts those nodes to the front,
 * where their slots stay fixed until the state is dropped. Removals queued under the lock wait for
 * FlushPendingRemovals.
 */
#include "Runtime/Camera/HalvoScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Intersection.h"

namespace
{
const char* const kSceneFile = "Runtime/Camera/HalvoScene";
HalvoScene* gScene = nullptr;

// Index lists below this size live on the stack.
const size_t kStackIndexBytes = 2000;
// The packed boxes against the cull planes, with the planes' absolute normals worked out once per cull:
// the same test as IntersectAABBPlanes, kept inline for the walk over every node.
struct PlaneSet
{
    Plane planes[CullingParameters::kMaxPlanes];
    Vector3f absNormals[CullingParameters::kMaxPlanes];
    int count;

    // A negative plane count becomes 0 and one above kMaxPlanes is cut to it, so the copies stay
    // inside the arrays. With no planes, Intersects passes every box.
    explicit PlaneSet(const CullingParameters& p)
    {
        count = p.cullPlaneCount < 0 ? 0 : std::min<int>(p.cullPlaneCount, CullingParameters::kMaxPlanes);
        for (int i = 0; i < count; ++i)
        {
            planes[i] = p.cullPlanes[i];
            const Vector3f& n = planes[i].normal;
            absNormals[i] = Vector3f(std::abs(n.x), std::abs(n.y), std::abs(n.z));
        }
    }

    // Adds the centre's signed distance to the box's reach along the normal; a negative sum puts
    // the whole box behind that plane. For normal (1,0,0), distance 0 and centre x -3, an extent
    // of 2 gives -1 and rejects, while 4 gives 1 and passes. A box outside the volume still passes
    // when no single plane has it fully behind, so the answer errs towards visible.
    bool Intersects(const AABB& box) const
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& n = planes[i].normal;
            const Vector3f& a = absNormals[i];
            if (n.x * c.x + n.y * c.y + n.z * c.z + planes[i].distance + a.x * e.x + a.y * e.y + a.z * e.z < 0.0f)
                return false;
        }
        return true;
    }
};

// Planes run left, right, bottom, top, near, far.
const int kFarPlaneIndex = 5;
} // namespace

HalvoScene* GetSceneRendererList()
{
    return gScene;
}

void SetSceneRendererList(HalvoScene* scene)
{
    gScene = scene;
}

HalvoScene::HalvoScene()
    : m_IntermediateRenderers(kMemDynamicArray), m_PendingRemoval(kMemDynamicArray), m_Nodes(kMemDynamicArray),
      m_Bounds(kMemDynamicArray), m_VisibilityStates(kMemDynamicArray), m_DirtyBounds(kMemDynamicArray),
      m_OcclusionQuery(nullptr), m_PortalStates(nullptr), m_OcclusionData(nullptr), m_ViewCell(1), m_LockCount(0),
      m_OcclusionObjectCount(0), m_OcclusionNeedsInit(false)
{
}

HalvoScene::~HalvoScene()
{
    ClearIntermediateRenderers();
    // The query goes before the gate states, because InitializeOcclusion handed it a pointer to
    // them.
    GetOcclusionKit().DestroyQuery(m_OcclusionQuery);
    if (m_PortalStates != nullptr)
        HALVO_FREE(kMemRenderer, m_PortalStates);
}

// Appends to all three arrays, so the new handle is the last index. It is not written into the
// renderer here; the caller has to pass it on, and later removals or swaps may give the renderer
// another. While locked nothing is added, since growing the arrays could move them under a running
// walk.
SceneHandle HalvoScene::AddRenderer(BaseRenderer& renderer)
{
    if (IsLocked())
        return kInvalidSceneHandle;
    AABB box;
    renderer.GetWorldAABB(box);
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(box);
    m_VisibilityStates.push_back(0);
    return static_cast<SceneHandle>(m_Nodes.size() - 1);
}

BaseRenderer* HalvoScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        LogMessage("Invalid SceneHandle", 0, kSceneFile, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
    BaseRenderer* renderer = node.renderer;
    if (IsLocked())
    {
        // Culling callbacks are walking the arrays: the node stays until the camera is done.
        if (!node.pendingRemoval)
            m_PendingRemoval.push_back(handle);
        // The flag keeps a handle from being queued twice; a second entry would make the flush
        // remove whichever node had since moved into the slot. It also makes IsNodeVisible refuse
        // the node from now on.
        node.pendingRemoval = true;
        return renderer;
    }
    RemoveNodeNow(handle);
    return renderer;
}

// Fills the hole with the last node so the arrays stay packed. Without occlusion data, removing
// handle 3 of 10 moves node 9 to slot 3, tells its renderer the new handle and leaves 9 nodes. Any
// other copy of handle 9 is stale afterwards.
void HalvoScene::RemoveNodeNow(SceneHandle handle)
{
    const size_t index = static_cast<size_t>(handle);
    if (handle < m_OcclusionObjectCount)
    {
        // A static object of the occlusion data keeps its place: the data names nodes by index.
        m_Nodes[index].renderer = nullptr;
        m_Nodes[index].dirtyAABB = false;
        m_VisibilityStates[index] = 0;
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (index != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[index] = m_Nodes[last];
        m_Bounds[index] = m_Bounds[last];
        m_VisibilityStates[index] = m_VisibilityStates[last] != 0 ? 1 : 0;
        // The dirty list may still name the node by its old slot, which is now past the end, so it
        // is queued again under its new handle.
        if (m_Nodes[index].dirtyAABB)
            m_DirtyBounds.push_back(handle);
        if (Renderer* moved = Renderer::FromBaseRenderer(m_Nodes[index].renderer))
            moved->SetSceneHandle(handle);
    }
    else if (index != last)
    {
        // A placeholder at the end cannot take the hole; the node becomes one itself.
        m_Nodes[index] = SceneNode();
        m_VisibilityStates[index] = 0;
        return;
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityStates.pop_back();
}

// Only queues the work; the box is read in RefreshDirtyBounds. The flag lets a renderer that moves
// many times between culls appear once in the list.
void HalvoScene::SetRendererBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
        return;
    SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
    if (node.dirtyAABB)
        return;
    node.dirtyAABB = true;
    m_DirtyBounds.push_back(handle);
}

// Removals can leave handles here that lie past the end or name a node that is no longer dirty,
// hence the range and flag checks.
void HalvoScene::RefreshDirtyBounds()
{
    for (int handle : m_DirtyBounds)
    {
        if (handle < 0 || handle >= GetNodeCount())
            continue;
        SceneNode& node = m_Nodes[static_cast<size_t>(handle)];
        if (!node.dirtyAABB)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[static_cast<size_t>(handle)]);
        node.dirtyAABB = false;
    }
    m_DirtyBounds.clear();
}

void HalvoScene::BeginFrameVisibility()
{
    // OnBecameInvisible may remove renderers: the size is read on every step.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Compares the exact value: 2 alone means seen in the previous frame and not since. A
        // newly seen renderer holds 1, then 5 once its message is sent, and the shift below makes
        // that 2. If the next frame sees it again it becomes 3 and shifts to 2 silently; if not,
        // it is still 2 here, gets its message and drops to 0.
        if (m_VisibilityStates[i] == kVisiblePreviousFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
    for (size_t i = 0; i < m_VisibilityStates.size(); ++i)
        m_VisibilityStates[i] = (m_VisibilityStates[i] & kVisibleNow) != 0 ? kVisiblePreviousFrame : 0;
}

void HalvoScene::ResetVisibilityStates()
{
    for (uint8_t& state : m_VisibilityStates)
        state = 0;
}

void HalvoScene::BeginCameraCull()
{
    if (m_OcclusionNeedsInit)
    {
        // Cleared before the build, so data that cannot be used is not tried again at each camera;
        // SetOcclusionDirty asks for another attempt.
        m_OcclusionNeedsInit = false;
        InitializeOcclusion();
    }
    // Judges what was seen up to now, so it has to run before this camera's CullAnimations sets
    // new seen flags.
    SettleAnimationVisibility();
}

void HalvoScene::AddAnimationVisibilityNode(AnimationVisibilityNode& node)
{
    node.seen = false;
    m_AnimationVisibility.PushFront(node.link);
}

void HalvoScene::SettleAnimationVisibility()
{
    // Detached first, each node back before its call, so an animation may unlink itself or another.
    LinkedList pending;
    pending.Swap(m_AnimationVisibility);
    while (LinkedListElement* element = pending.back())
    {
        // Taking from the back and pushing to the front keeps the list's order. The loop relies on
        // PushFront unlinking the element from pending, as nothing else here shortens that list.
        m_AnimationVisibility.PushFront(*element);
        AnimationVisibilityNode* node = static_cast<ListNode<AnimationVisibilityNode>*>(element)->GetData();
        if (!node->seen)
            node->owner.SetVisible(false);
        node->seen = false;
    }
}

// Marks the animations this camera sees by layer, box and layer distance. One already seen since
// the last settling is skipped, so its SetVisible(true) is not repeated; the matching
// SetVisible(false) comes from SettleAnimationVisibility.
void HalvoScene::CullAnimations(const CullingParameters& parameters)
{
    LinkedList pending;
    pending.Swap(m_AnimationVisibility);
    while (LinkedListElement* element = pending.back())
    {
        m_AnimationVisibility.PushFront(*element);
        AnimationVisibilityNode* node = static_cast<ListNode<AnimationVisibilityNode>*>(element)->GetData();
        const int layer = node->owner.GetLayer();
        if (node->seen || (parameters.cullingMask & (1u << (layer & 31))) == 0)
            continue;
        AABB box;
        if (!node->owner.GetWorldBounds(box))
            continue;
        if (IsBoxVisible(box, parameters) && PassesLayerDistance(layer, box, parameters))
        {
            node->seen = true;
            node->owner.SetVisible(true);
        }
    }
}

void HalvoScene::SetOcclusionDirty()
{
    DropOcclusionState();
    m_OcclusionNeedsInit = true;
}

void HalvoScene::DropOcclusionState()
{
    GetOcclusionKit().DestroyQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    if (m_PortalStates != nullptr)
        HALVO_FREE(kMemRenderer, m_PortalStates);
    m_PortalStates = nullptr;
    m_OcclusionData = nullptr;
    m_ViewCell = 1;
    // Has to be 0 before the placeholders go: RemoveNodeNow empties a slot below this count but
    // keeps it in the arrays.
    m_OcclusionObjectCount = 0;
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Highest first, so only renderers ever move into a hole.
    for (size_t i = m_Nodes.size(); i-- > 0;)
    {
        if (m_Nodes[i].renderer == nullptr && i < m_Nodes.size())
            RemoveNodeNow(static_cast<SceneHandle>(i));
    }
}

// Gives each object of the data one node: the renderer its user id leads to, or an empty
// placeholder. With 3 objects of which object 1 has no renderer, indices 0, 1 and 2 are still all
// taken, so after the permutation slots 0 to 2 hold them in order and an object's index is also
// its handle.
void HalvoScene::InitializeOcclusion()
{
    RefreshDirtyBounds();
    DropOcclusionState();
    SceneSettings* settings = GetSceneSettings<SceneSettings>();
    OcclusionTome* tome = settings != nullptr ? settings->GetTome() : nullptr;
    if (tome == nullptr)
        return;
    OcclusionKit& kit = GetOcclusionKit();
    m_ViewCell = static_cast<int32_t>(settings->GetQueryMode());
    const std::vector<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    const int objectCount = std::max(kit.GetObjectCount(tome), 0);
    for (int i = 0; i < objectCount; ++i)
    {
        // The user id is an index into the settings' object list. A negative or too large id, an
        // object that is not loaded and one that is not a Renderer all end as placeholders.
        const int userID = kit.GetObjectUserID(tome, i);
        Renderer* renderer = nullptr;
        if (userID >= 0 && static_cast<size_t>(userID) < objects.size())
            renderer = DynamicObjectCast<Renderer>(Object::FindLoadedObjectByID(objects[userID].GetInstanceID()));
        const SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // A renderer named twice keeps its first object; the others become placeholders.
        if (handle >= 0 && handle < GetNodeCount() && m_Nodes[static_cast<size_t>(handle)].occlusionIndex == -1)
        {
            m_Nodes[static_cast<size_t>(handle)].occlusionIndex = i;
            continue;
        }
        SceneNode placeholder;
        placeholder.occlusionIndex = i;
        m_Nodes.push_back(placeholder);
        m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        m_VisibilityStates.push_back(0);
    }
    if (!PermuteToOcclusionIndices())
    {
        // The indices are already back at -1; this also removes the placeholders just appended and
        // resets the view cell.
        DropOcclusionState();
        return;
    }
    m_OcclusionData = tome;
    // Set after the permutation has succeeded, because from here on RemoveNodeNow pins the slots
    // below this count and CullNodes takes them for the query's objects.
    m_OcclusionObjectCount = objectCount;
    m_OcclusionQuery = kit.CreateQuery(tome);
    if (m_OcclusionQuery != nullptr && kit.HasGates(tome) && !settings->GetPVSPortalsArray().empty())
    {
        const size_t bytes = kit.GetPortalStateSize(tome);
        if (bytes > 0)
        {
            // Portals never resolve to objects here, so every gate stays in its zero state.
            m_PortalStates = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemRenderer, bytes, 16));
            std::memset(m_PortalStates, 0, bytes);
            kit.SetPortalStates(m_OcclusionQuery, m_PortalStates);
        }
    }
}

// Call it with the lock released: it moves nodes at once and does not look at the lock count. With
// 10 nodes and handles 4 and 9 pending, 9 is popped first and then node 8 moves into slot 4. In
// the other order node 9 would move into slot 4, and its queued handle would be out of range and
// skipped.
void HalvoScene::FlushPendingRemovals()
{
    if (m_PendingRemoval.empty())
        return;
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    // Highest first: removing a node moves only the last one, which is never a later removal.
    for (size_t i = m_PendingRemoval.size(); i-- > 0;)
    {
        const int handle = m_PendingRemoval[i];
        if (handle >= 0 && handle < GetNodeCount())
            RemoveNodeNow(handle);
    }
    m_PendingRemoval.clear();
}

void HalvoScene::SendBecameVisible()
{
    // The lock makes a removal from a callback wait and an addition fail, so the count taken here
    // holds through the loop.
    Lock(true);
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Other values with the visible bit are passed over: 3 was also visible in the previous
        // frame, and 5 got its message from an earlier camera this frame.
        if (m_VisibilityStates[i] != kVisibleNow)
            continue;
        m_VisibilityStates[i] |= kBecameVisibleSent;
        if (m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameVisible();
    }
    Lock(false);
}

bool PassesLayerDistance(int layer, const AABB& box, const CullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[layer & 31];
    // The spherical mode measures to the box's centre alone, so a large box goes when its centre
    // is out of range even if its near side is not. Squares are compared to avoid a root: offset
    // (3,4,0) gives 25 and just passes a distance of 5. A distance of 0 means no limit here.
    if (parameters.layerCull == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return true;
        const Vector3f offset = box.GetCenter() - parameters.lodReferencePosition;
        return SqrMagnitude(offset) <= distance * distance;
    }
    if (parameters.layerCull == kLayerCullPlanar)
    {
        // The far plane's normal with the layer's distance: the box must reach in front of it.
        const Plane& farPlane = parameters.cullPlanes[kFarPlaneIndex];
        const Vector3f& n = farPlane.normal;
        const Vector3f& c = box.GetCenter();
        const Vector3f& e = box.GetExtent();
        const float reach = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
        return Dot(n, c) + distance + reach >= 0.0f;
    }
    return true;
}

bool IsBoxVisible(const AABB& box, const CullingParameters& parameters)
{
    if (parameters.occlusionResults != nullptr)
        return GetOcclusionKit().IsBoxVisible(parameters.occlusionResults, box);
    return IntersectAABBPlanes(box, parameters.cullPlanes, parameters.cullPlaneCount);
}

bool IsNodeVisible(const SceneNode& node, const AABB& box, const CullingParameters& parameters)
{
    if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr ||
        node.pendingRemoval)
        return false;
    // A mask of 0 skips the LOD test. Otherwise one shared bit is enough: node mask 2 passes
    // against a group mask of 6 and is refused against 4. Without masks, or with a group index out
    // of range, the node is refused rather than drawn at every level.
    if (node.lodIndexMask != 0)
    {
        const int groups = GetLODGroupManager().GetLODGroupCount();
        if (parameters.lodMasks == nullptr || node.lodGroup < 0 || node.lodGroup >= std::max(groups, 1))
            return false;
        if ((parameters.lodMasks[node.lodGroup] & node.lodIndexMask) == 0)
            return false;
    }
    return PassesLayerDistance(node.layer, box, parameters);
}

// Filters one index list in place: box test, node test, callback. Each later pass writes at or
// before the place it reads, so no unread index is lost. The buffer needs one int per node, or two
// when the occlusion branch runs. The arrays must not change size meanwhile, because the count and
// the bounds pointer are taken once.
size_t HalvoScene::CullNodes(CullingParameters& parameters, SceneNodeCallback callback, void* userData,
                             int* indices)
{
    const size_t count = m_Nodes.size();
    const AABB* bounds = m_Bounds.data();
    const PlaneSet planes(parameters);
    size_t kept = 0;
    if (m_OcclusionQuery != nullptr && parameters.useOcclusionCulling)
    {
        // The query lists visible static objects into the second half of the index space.
        OcclusionKit& kit = GetOcclusionKit();
        int* staticIndices = indices + count;
        const size_t resultsSize = kit.GetResultsSize(m_OcclusionData);
        void* results = resultsSize > 0 ? HALVO_MALLOC_ALIGNED(kMemDefaultTemp, resultsSize, 16) : nullptr;
        size_t listed = 0;
        const bool final =
            kit.QueryVisibleObjects(m_OcclusionQuery, parameters, m_ViewCell, results, staticIndices, listed);
        // Kept in the parameters so IsBoxVisible can use it for the remaining nodes, the
        // animations and the intermediate renderers of this cull; CullScene frees it. A results
        // size of 0 leaves null, and the planes are tested instead.
        parameters.occlusionResults = results;
        const size_t staticCount = static_cast<size_t>(m_OcclusionObjectCount);
        // With the list cut to staticCount, the static part keeps at most that many entries and
        // the loop over the rest adds at most count - staticCount, so the kept indices never reach
        // the second half.
        listed = std::min(listed, staticCount);
        for (size_t k = 0; k < listed; ++k)
        {
            const int i = staticIndices[k];
            // The kit's answer is outside input too: an index past the static objects is skipped.
            if (i < 0 || static_cast<size_t>(i) >= staticCount)
                continue;
            // Unless the query calls its list final, the planes still have to confirm the box.
            if (final || planes.Intersects(bounds[i]))
                indices[kept++] = i;
        }
        for (size_t i = staticCount; i < count; ++i)
        {
            if (IsBoxVisible(bounds[i], parameters))
                indices[kept++] = static_cast<int>(i);
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (planes.Intersects(bounds[i]))
                indices[kept++] = static_cast<int>(i);
        }
    }
    size_t visible = 0;
    for (size_t k = 0; k < kept; ++k)
    {
        const int i = indices[k];
        if (IsNodeVisible(m_Nodes[static_cast<size_t>(i)], bounds[i], parameters))
            indices[visible++] = i;
    }
    size_t accepted = 0;
    for (size_t k = 0; k < visible; ++k)
    {
        const int i = indices[k];
        if (callback(userData, m_Nodes[static_cast<size_t>(i)], bounds[i]))
            indices[accepted++] = i;
    }
    // Nodes the callback refused are not marked, so they count as unseen for the visibility
    // messages.
    for (size_t k = 0; k < accepted; ++k)
        m_VisibilityStates[static_cast<size_t>(indices[k])] |= kVisibleNow;
    return accepted;
}

// These renderers have no slot in the arrays: their box is asked for at each cull, they get no
// visibility state, and the callback's answer is ignored.
void HalvoScene::CullIntermediateRenderers(IntermediateRendererList& renderers, CullingParameters& parameters,
                                           SceneNodeCallback callback, void* userData)
{
    for (IntermediateRenderer* renderer : renderers)
    {
        if (renderer == nullptr)
            continue;
        AABB box;
        renderer->GetWorldAABB(box);
        if (!IsBoxVisible(box, parameters))
            continue;
        if (IsNodeVisible(renderer->GetSceneNode(), box, parameters))
            callback(userData, renderer->GetSceneNode(), box);
    }
}

void HalvoScene::CullScene(CullingParameters& parameters, SceneNodeCallback callback, void* userData,
                           IntermediateRendererList* cameraRenderers)
{
    // LOD selection comes before the node tests, because IsNodeVisible refuses a node with a LOD
    // mask while lodMasks is null.
    GetLODGroupManager().SelectLODs(parameters);

    RefreshDirtyBounds();
    // With an occlusion query a second list of the same size takes the query's answer.
    const bool occlusion = m_OcclusionQuery != nullptr && parameters.useOcclusionCulling;
    const size_t bytes = m_Nodes.size() * sizeof(int) * (occlusion ? 2 : 1);
    // With 4-byte ints, 496 nodes take 1984 bytes and 1984 + 15 is below 2000, so they fit the
    // stack; 497 do not. With an occlusion query the limit is 248 nodes.
    if (bytes + 15 < kStackIndexBytes)
    {
        alignas(16) int stackIndices[kStackIndexBytes / sizeof(int)];
        CullNodes(parameters, callback, userData, stackIndices);
    }
    else
    {
        int* indices = static_cast<int*>(HALVO_MALLOC_ALIGNED(kMemDefaultTemp, bytes, 16));
        CullNodes(parameters, callback, userData, indices);
        HALVO_FREE(kMemDefaultTemp, indices);
    }
    // This and the intermediate renderers read the occlusion results in their box tests, so both
    // must come before the release below.
    CullAnimations(parameters);

    CullIntermediateRenderers(m_IntermediateRenderers, parameters, callback, userData);
    if (cameraRenderers != nullptr)
        CullIntermediateRenderers(*cameraRenderers, parameters, callback, userData);

    parameters.lodMasks = nullptr;
    if (parameters.occlusionResults != nullptr)
        HALVO_FREE(kMemDefaultTemp, parameters.occlusionResults);
    // Cleared so that a later box test with the same parameters uses the planes instead of freed
    // memory.
    parameters.occlusionResults = nullptr;
    SendBecameVisible();
}

// The occlusion index travels inside the node, so slot a shows a new index after the swap; the
// loop in PermuteToOcclusionIndices depends on that.
void HalvoScene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_VisibilityStates[a], m_VisibilityStates[b]);
    if (Renderer* renderer = Renderer::FromBaseRenderer(m_Nodes[a].renderer))
        renderer->SetSceneHandle(static_cast<SceneHandle>(a));
    if (Renderer* renderer = Renderer::FromBaseRenderer(m_Nodes[b].renderer))
        renderer->SetSceneHandle(static_cast<SceneHandle>(b));
}

bool HalvoScene::PermuteToOcclusionIndices()
{
    // Dirty handles would name the wrong nodes after the swaps.
    RefreshDirtyBounds();
    const size_t count = m_Nodes.size();
    // The indices come from level data: a duplicate or one past the nodes would make the swaps below
    // run forever or write outside the arrays.
    dynamic_array<uint8_t> taken(count, 0, kMemDefaultTemp);
    bool valid = true;
    for (const SceneNode& node : m_Nodes)
    {
        const int index = node.occlusionIndex;
        if (index == -1)
            continue;
        if (index < 0 || static_cast<size_t>(index) >= count || taken[static_cast<size_t>(index)] != 0)
        {
            valid = false;
            break;
        }
        taken[static_cast<size_t>(index)] = 1;
    }
    if (!valid)
    {
        LogMessage("Occlusion data does not match the scene's renderers; culling without occlusion", 0,
                   kSceneFile, __LINE__, kLogModeError, 0);
        for (SceneNode& node : m_Nodes)
            node.occlusionIndex = -1;
        return false;
    }
    // For nodes with indices 2, -1, 0, slot 0 swaps with slot 2, which gives 0, -1, 2 and needs no
    // more swaps. Nodes with -1 end up wherever the swaps leave them.
    for (size_t i = 0; i < count; ++i)
    {
        // Each swap puts one node at its final place, so this ends after at most count swaps.
        while (m_Nodes[i].occlusionIndex != -1 && static_cast<size_t>(m_Nodes[i].occlusionIndex) != i)
            SwapNodes(i, static_cast<size_t>(m_Nodes[i].occlusionIndex));
    }
    return true;
}

// The renderer must have been allocated under kMemRenderer, since DeleteIntermediateRenderers
// frees it with that label.
void HalvoScene::AddIntermediateRenderer(IntermediateRenderer& renderer)
{
    m_IntermediateRenderers.push_back(&renderer);
}

void HalvoScene::ClearIntermediateRenderers()
{
    DeleteIntermediateRenderers(m_IntermediateRenderers, 0);
}

// Entries before first stay alive and in the list. A first at or past the size changes nothing,
// and null entries are allowed.
void DeleteIntermediateRenderers(IntermediateRendererList& renderers, size_t first)
{
    for (size_t i = first; i < renderers.size(); ++i)
    {
        if (renderers[i] != nullptr)
            HALVO_DELETE(renderers[i], kMemRenderer);
    }
    if (renderers.size() > first)
        renderers.resize_uninitialized(first);
}
