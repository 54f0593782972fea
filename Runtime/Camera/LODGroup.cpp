/*
 * Ties a group's claim on its renderers to its record in the LOD group manager. Loading on an
 * active game object registers the group: the manager hands out an index through SetLODGroupIndex,
 * then the renderers are claimed and their scene nodes marked. Deactivation and destruction undo
 * this in reverse, renderers first. m_LODGroupIndex carries the state: -1 is unregistered, 0 is
 * registered without a record, 1 and up names a record. Transform messages refresh the record
 * without registering again.
 */
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

// Null when there is no scene or the renderer's handle is outside its node list; callers then skip
// the marking, so a renderer can be claimed without having a node.
SceneNode* NodeOf(const Renderer& renderer)
{
    HalvoScene* scene = GetSceneRendererList();
    const SceneHandle handle = renderer.GetSceneHandle();
    if (scene == nullptr || handle < 0 || handle >= scene->GetNodeCount())
        return nullptr;
    return &scene->GetNode(handle);
}

Transform* TransformOf(const Halvo::Component& component)
{
    Halvo::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
}
} // namespace

// Index -1 makes Unregister a no-op, so a group that was never loaded can be destroyed without
// touching the manager.
LODGroup::LODGroup(MemoryLabel label)
    : Component(label), m_LocalReferencePoint(0, 0, 0), m_Size(1.0f), m_LODGroupIndex(-1), m_Enabled(true),
      m_ScreenRelativeTransitionHeight(0.0f)
{
}

LODGroup::~LODGroup()
{
    Unregister();
}

int LODGroup::GetClassID() const
{
    return CLASS_LODGroup;
}

void LODGroup::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void LODGroup::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void LODGroup::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void LODGroup::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// Resets the serialized settings only: the index and the claimed renderers stay until the next
// Unregister, which works from m_CachedRenderers and not from the LOD list emptied here.
void LODGroup::Reset()
{
    Component::Reset();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

// With a world size of 1 these heights give switch heights of about 1.67, 3.33 and 10 in the
// manager.
void LODGroup::ApplyReset()
{
    Component::ApplyReset();
    m_LODs.clear();
    m_LODs.push_back(LOD(0.6f));
    m_LODs.push_back(LOD(0.3f));
    m_LODs.push_back(LOD(0.1f));
}

void LODGroup::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::PostLoad(int mode)
{
    Component::PostLoad(mode);
    // Loading may have replaced the LOD list, so the claims of the previous registration are
    // dropped before new ones are made.
    Unregister();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    // Registered once: a second pass would only re-check the same renderers and warn about them again.
    if (gameObject != nullptr && gameObject->IsActive())
        Register();
}

void LODGroup::Deactivate(int mode)
{
    Component::Deactivate(mode);
    Unregister();
}

float LODGroup::GetWorldSize() const
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->GetWorldScaleLossy();
    // Absolute values keep mirrored objects at their real size: scale (-3, 1, 2) with m_Size 2
    // gives 6, where the signed maximum would give 4.
    return m_Size * std::max(std::abs(scale.x), std::max(std::abs(scale.y), std::abs(scale.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->TransformPointUpHierarchy(m_LocalReferencePoint) : m_LocalReferencePoint;
}

void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
    {
        const float transition = m_ScreenRelativeTransitionHeight;
        // The same test as the manager's fade width calculation, so the warning appears just when
        // the fade is dropped: heights 0.3 and 0.3 warn, 0.6 and 0.3 do not.
        if (transition > 0.00001f && !m_LODs.empty() && !(m_LODs[0].screenRelativeHeight > transition))
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "LODGroup '%s': LOD 0's screen relative height %g is not above the transition height "
                          "%g; its LODs switch without cross-fading.",
                          GetName(), static_cast<double>(m_LODs[0].screenRelativeHeight),
                          static_cast<double>(transition));
            LogMessage(message, 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        }
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSize());
    }
    else
        m_LODGroupIndex = 0;
    // Comes after the index is settled, because the claim copies m_LODGroupIndex into each scene
    // node.
    RegisterCachedRenderers();
}

void LODGroup::Unregister()
{
    if (m_LODGroupIndex == -1)
        return;
    // Goes before the record is removed: RemoveLODGroup calls SetLODGroupIndex(-1), which would
    // otherwise write -1 into the nodes of renderers still claimed.
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(*this);
    // Also covers index 0 and a manager already destroyed, where no RemoveLODGroup call resets the
    // index.
    m_LODGroupIndex = -1;
}

// Walks the LODs from most to least detailed. The first listing of a renderer claims it and sets
// its mask; later listings in this group add their bits, so one listed in LOD 0 and LOD 2 ends
// with mask 5. A renderer held by another group is left as it is, with a warning.
void LODGroup::RegisterCachedRenderers()
{
    for (size_t i = 0; i < m_LODs.size() && i < kMaximumLODLevels; ++i)
    {
        const uint32_t bit = 1u << i;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                m_CachedRenderers.push_back(renderer);
                if (SceneNode* node = NodeOf(*renderer))
                {
                    node->lodGroup = m_LODGroupIndex;
                    node->lodIndexMask = bit;
                }
            }
            else if (owner != this)
            {
                char message[1024];
                std::snprintf(message, sizeof(message),
                              "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                              renderer->GetName(), GetName(), owner->GetName());
                LogMessage(message, 0, __FILE__, __LINE__, kLogModeWarning, renderer->GetInstanceID());
            }
            else if (SceneNode* node = NodeOf(*renderer))
                node->lodIndexMask |= bit;
        }
    }
}

// Follows the raw pointers in m_CachedRenderers, so a renderer must leave through
// RemoveCachedRenderer before it is destroyed.
void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(*renderer))
        {
            node->lodGroup = 0;
            node->lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

// The manager calls this when it adds or removes the group, and when another group's removal moves
// this one's record. The LOD masks in the nodes do not depend on the index and stay.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
    {
        if (SceneNode* node = NodeOf(*renderer))
            node->lodGroup = index;
    }
}

// Computed from the LOD lists by instance ID, so it needs neither a scene node nor a resolved
// pointer. It ignores who claimed the renderer: one listed in LOD 1 and 2 gets mask 6 even if
// another group owns it.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const
{
    index = m_LODGroupIndex;
    mask = 0;
    const InstanceID id = renderer.GetInstanceID();
    for (size_t i = 0; i < m_LODs.size() && i < kMaximumLODLevels; ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << i;
        }
    }
}

// Fills the gap with the last entry, so the order of the list is not kept. An unknown renderer is
// ignored, and neither the renderer nor its node is touched.
void LODGroup::RemoveCachedRenderer(Renderer* renderer)
{
    std::vector<Renderer*>::iterator found = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), renderer);
    if (found == m_CachedRenderers.end())
        return;
    *found = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::OnTransformChanged(int flags)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex == -1 || manager == nullptr)
        return;
    // Switch heights and fade width depend on world size, so a scale change recomputes them; a
    // plain move leaves them valid.
    if ((flags & kScaleChanged) != 0)
        manager->UpdateLODGroup(m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSize());
    else
        manager->SetWorldReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

void LODGroup::InitializeClass()
{
    CreateLODGroupManager();
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex >= 0)
        RegisterMessageCallback(CLASS_LODGroup, kTransformChanged, &OnTransformChangedMessage, ParameterTypeInt);
}

// A group that unregisters after this finds no manager and only releases its renderers and resets
// its index.
void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void RegisterClass_LODGroup()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_LODGroup, CLASS_Component, "LODGroup", static_cast<int>(sizeof(LODGroup)),
                          &ProduceObject<LODGroup>, false);
}
