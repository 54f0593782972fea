// Culling of Animation components: by the visibility events of the renderers below them, or by a box that
// the renderer scene tests against each camera. An invisible component leaves the manager's lists and
// catches up to the current time when it is seen again.

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Walks the hierarchy depth first, parent before children, and takes at most one renderer per game
// object. Storing the renderer and registering the event go together, so each entry in the list
// has a registration that ClearCullingRenderers can undo.
void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers, Animation& animation)
{
    if (Halvo::GameObject* gameObject = transform.GetGameObjectPtr())
    {
        if (Renderer* renderer = static_cast<Renderer*>(gameObject->FindComponentDerivedFrom(CLASS_Renderer)))
        {
            renderers.push_back(renderer);
            renderer->AddEvent(&Animation::OnRendererEvent, &animation);
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child, renderers, animation);
    }
}
} // namespace

// Does nothing if the node is already linked, and leaves it unlinked when there is no scene.
void Animation::LinkCullingNode()
{
    if (m_CullingNode.link.IsInList())
        return;
    if (HalvoScene* scene = GetSceneRendererList())
        scene->AddAnimationVisibilityNode(m_CullingNode);
}

// Undoes the old mode while m_CullingType still names it, then sets up the new one. Skipping the
// first half would leave renderer events or a scene link behind that still drive the visibility.
void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    if (m_CullingType == kCullingByRenderers)
        ClearCullingRenderers();
    else if (m_CullingType == kCullingByClipBounds || m_CullingType == kCullingByUserBounds)
        m_CullingNode.link.RemoveFromList();
    else if (m_CullingType == kCullingAlways)
        RemoveFromManager();
    m_CullingType = type;
    if (type == kCullingByClipBounds || type == kCullingByUserBounds)
    {
        // The box is computed before the node is linked, so the scene finds it ready.
        if (type == kCullingByClipBounds)
            m_ClipBounds = ComputeClipBounds();
        LinkCullingNode();
    }
    else if (type == kCullingByRenderers)
    {
        // Without animation states no renderer is watched yet.
        if (!m_AnimationStates.empty())
            AttachToRenderers();
    }
    else if (type == kCullingAlways && !m_ManagerNode.IsInList())
        AddToManager();
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsGameRunning())
        return;
    // Whether the component was linked must be read before AddToManager. Only a change from
    // unlinked to linked samples at once; a repeated call for a component already in the list does
    // not sample again.
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    if (m_ManagerNode.IsInList() && !wasLinked)
        UpdateAnimation(GetAnimationGlobalTime());
}

int Animation::GetLayer() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

AABB Animation::GetLocalBounds() const
{
    if (m_CullingType == kCullingByUserBounds)
        return m_UserAABB;
    if (m_CullingType == kCullingByClipBounds)
        return m_ClipBounds;
    return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The box is stored first because SetCullingType returns early when user bounds are already in
// force; then only the box changes.
void Animation::SetLocalBounds(const AABB& box)
{
    m_UserAABB = box;
    SetCullingType(kCullingByUserBounds);
}

// Returns false and leaves box untouched when there is no game object or transform.
bool Animation::GetWorldBounds(AABB& box) const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return false;
    TransformAABB(GetLocalBounds(), transform->GetLocalToWorldMatrix(), box);
    return true;
}

// Merges the clip boxes through their corners. Centres 0 and 3 with extent 1 on an axis give -1 to
// 4, so centre 1.5 and extent 2.5.
AABB Animation::ComputeClipBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Get();
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        const Vector3f low = bounds.GetCenter() - bounds.GetExtent();
        const Vector3f high = bounds.GetCenter() + bounds.GetExtent();
        minimum = Vector3f(std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z));
        maximum = Vector3f(std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z));
    }
    // No clip contributed. Going on would add infinity to minus infinity and give a NaN centre.
    if ((minimum.x == inf && minimum.y == inf && minimum.z == inf) ||
        (maximum.x == -inf && maximum.y == -inf && maximum.z == -inf))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Clears first, so attaching again does not register the same renderer twice.
void Animation::AttachToRenderers()
{
    ClearCullingRenderers();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (root != nullptr)
        CollectRenderers(*root, m_CullingRenderers, *this);
    UpdateVisibilityFromRenderers();
}

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// One visible renderer is enough; an empty list counts as invisible.
void Animation::UpdateVisibilityFromRenderers()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->GetIsVisible();
    SetVisible(visible);
}

void Animation::OnRendererEvent(void* userData, void* sender, int eventType)
{
    Animation* animation = static_cast<Animation*>(userData);
    switch (eventType)
    {
    case 0:
        animation->SetVisible(true);
        break;
    case 1:
        // One renderer going out of view does not decide the result, since another may still be
        // visible.
        animation->UpdateVisibilityFromRenderers();
        break;
    case 2:
    {
        // Drops the sender from the list by moving the last entry into its place, as order does
        // not matter here. This must come before the update, which calls each renderer still
        // listed.
        std::vector<Renderer*>& renderers = animation->m_CullingRenderers;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            if (static_cast<void*>(renderers[i]) == sender)
            {
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        }
        animation->UpdateVisibilityFromRenderers();
        break;
    }
    default:
        break;
    }
}
