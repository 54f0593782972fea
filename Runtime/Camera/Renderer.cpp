/*
 * Keeps a drawing component's place in the renderer scene in step with its state, and derives the
 * matrix and boxes it is drawn and culled with. Joining is deferred: SetRenderable and PostLoad
 * queue the renderer on one shared pending list, and UpdatePendingRenderers drains it through
 * UpdateRenderer, which adds the renderer and fills its node. Leaving happens at once through
 * RemoveFromScene. Transform and bounds changes only set flags and mark the node. The scene handle
 * ties the two sides together, so node access first checks the handle and that a scene exists.
 */
#include "Runtime/Camera/Renderer.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/FloatConversion.h"

namespace
{
const char* const kRendererFile = "Runtime/Camera/Renderer";
// More materials than any renderer draws with; keeps a wild index from growing the list without bound.
const int kMaximumMaterialCount = 4096;

// Held as an id rather than a pointer: GetIdentityTransform looks the object up on each call, and
// 0 means none has been made.
InstanceID gIdentityTransformID = 0;
const int kIdentityTransformHideFlags = 13;

enum
{
    kEventBecameVisible = 0,
    kEventBecameInvisible = 1,
    kEventDestroyed = 2,
};

// Built on first use, so it does not depend on the order of static initialisation. The linked
// nodes are members of the renderers themselves, so a renderer must unlink its node before it
// dies.
LinkedList& GetPendingRenderers()
{
    static LinkedList list;
    return list;
}

// The cast relies on this handler being registered for CLASS_Renderer, which makes the receiver a
// Renderer.
void OnTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->SetTransformDirty();
}

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->UpdateSceneNodeLayer();
}
} // namespace

// A new renderer is enabled and renderable yet outside the scene; the handle stays invalid until a
// pending update finds it on an active game object. The pending node gets this pointer so that
// draining the list can find its way back to the renderer.
Renderer::Renderer(MemoryLabel label, uint8_t rendererType)
    : Component(label), BaseRenderer(rendererType), m_SceneHandle(kInvalidSceneHandle), m_PendingUpdateNode(this),
      m_Enabled(true), m_Renderable(true), m_UseLightProbes(false), m_LastLightProbeTetIndex(-1),
      m_LODGroup(nullptr), m_Events(nullptr)
{
}

Renderer::~Renderer()
{
    // Normally the game object's deactivation took the renderer out already; a renderer destroyed
    // without it must not leave the scene pointing at freed memory. No messages from a destructor.
    HalvoScene* scene = GetSceneRendererList();
    // The slot is cleared only when the handle is still in range and the node still names this
    // renderer; clearing it unchecked could wipe the pointer of another renderer's node.
    if (m_SceneHandle != kInvalidSceneHandle && scene != nullptr && scene->RemoveRenderer(m_SceneHandle) != nullptr &&
        m_SceneHandle < scene->GetNodeCount() && scene->GetNode(m_SceneHandle).renderer == this)
        scene->GetNode(m_SceneHandle).renderer = nullptr;
    m_SceneHandle = kInvalidSceneHandle;
    // Listeners are told before the chain is freed, because the call walks that chain. The derived
    // parts are already destroyed here, so a listener can use the object only as a plain Renderer.
    InvokeEvents(kEventDestroyed);
    if (m_Events != nullptr)
        GetEventManager().FreeEventChain(m_Events);
    m_Events = nullptr;
    m_PendingUpdateNode.RemoveFromList();
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveCachedRenderer(this);
}

int Renderer::GetClassID() const
{
    return CLASS_Renderer;
}

void Renderer::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Renderer::PostLoad(int mode)
{
    Component::PostLoad(mode);
    m_TransformDirty = true;
    m_BoundsDirty = true;
    if ((mode & 1) == 0)
        SetRenderable(m_Renderable);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    // This has the last word over what SetRenderable queued. On an active game object even a
    // disabled renderer, or one already in the scene, is queued; UpdateRenderer then decides
    // whether it joins, is refreshed or leaves.
    SetPendingUpdate(gameObject != nullptr && gameObject->IsActive());
}

void Renderer::Deactivate(int mode)
{
    Component::Deactivate(mode);
    RemoveFromScene();
    SetPendingUpdate(false);
}

// The mask is only passed to the base; the node's flag is read back from the game object. A
// renderer outside the scene needs nothing here, since UpdateSceneNode sets the same flag when it
// joins.
void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    Component::SupportedMessagesDidChange(mask);
    HalvoScene* scene = GetSceneRendererList();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (!IsInScene() || scene == nullptr || gameObject == nullptr)
        return;
    scene->GetNode(m_SceneHandle).needsCullCallback =
        (gameObject->GetSupportedMessagesMask() & kSupportsWillRenderObject) != 0;
}

PPtr<Halvo::Material> Renderer::GetMaterial(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return PPtr<Halvo::Material>();
    return m_Materials[static_cast<size_t>(index)];
}

void Renderer::SetMaterial(PPtr<Halvo::Material> material, int index)
{
    // The list is sized by SetMaterialCount; storing past it would write outside the list.
    if (index < 0 || index >= GetMaterialCount())
    {
        LogMessage("Material index out of range.", 0, kRendererFile, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Materials[static_cast<size_t>(index)] = material;
}

void Renderer::SetMaterialCount(int count)
{
    if (count == GetMaterialCount())
        return;
    if (count < 0 || count > kMaximumMaterialCount)
    {
        LogMessage("Material count out of range.", 0, kRendererFile, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Materials.resize(static_cast<size_t>(count));
    // Must follow the resize, because the table is measured against the new length of the material
    // list.
    ValidateSubsetIndices();
    SetBoundsDirty();
}

Halvo::Material* Renderer::GetInstantiatedMaterial(int index, bool allowOutsidePlayMode)
{
    if (index < 0 || index >= kMaximumMaterialCount)
        return nullptr;
    Halvo::Material* material = index < GetMaterialCount() ? m_Materials[static_cast<size_t>(index)].Get() : nullptr;
    Halvo::Material* copy = Halvo::Material::GetInstantiatedMaterial(material, this, allowOutsidePlayMode);
    if (copy != nullptr && copy != material)
    {
        // Growing fills the gap with empty slots: index 3 on a list of one gives four slots, with
        // 1 and 2 empty. The limit tested at the top keeps index + 1 within what SetMaterialCount
        // accepts, so the store below lands inside the list.
        if (GetMaterialCount() < index + 1)
            SetMaterialCount(index + 1);
        m_Materials[static_cast<size_t>(index)] = PPtr<Halvo::Material>(copy);
    }
    return copy;
}

void Renderer::SetSubsetIndices(const std::vector<uint32_t>& indices)
{
    m_SubsetIndices = indices;
    ValidateSubsetIndices();
    // A non-empty table makes GetRenderTransform switch from the renderer's own transform to the
    // batch root, so the matrix goes stale along with the box.
    SetTransformDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    SetBoundsDirty();
}

// With four materials a table of {4, 5} becomes {4, 5, 2, 3}; with one material it becomes {4}.
// With no materials it becomes empty, and the renderer then no longer counts as batched.
void Renderer::ValidateSubsetIndices()
{
    const size_t count = m_Materials.size();
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == count)
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(count);
    for (size_t i = old; i < count; ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    SetBoundsDirty();
}

void Renderer::SetStaticBatchRoot(PPtr<Transform> root)
{
    m_StaticBatchRoot = root;
    SetTransformDirty();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    ValidateSubsetIndices();
}

void Renderer::ApplyReset()
{
    Component::ApplyReset();
    SetMaterialCount(1);
}

// Adding or removing a listener can change the head of the chain, so the returned pointer must
// replace the stored one.
void Renderer::AddEvent(EventCallback callback, void* userData)
{
    m_Events = GetEventManager().AddEvent(callback, userData, m_Events);
}

void Renderer::RemoveEvent(EventCallback callback, void* userData)
{
    m_Events = GetEventManager().RemoveEvent(m_Events, callback, userData);
}

void Renderer::InvokeEvents(int kind)
{
    if (m_Events != nullptr)
        GetEventManager().InvokeEvent(m_Events, this, kind);
}

// An index the table does not cover comes back unchanged: with {4, 5}, index 1 gives 5 and index 2
// gives 2.
int Renderer::GetSubsetIndex(int index) const
{
    if (m_SubsetIndices.empty() || index < 0 || static_cast<size_t>(index) >= m_SubsetIndices.size())
        return index;
    return static_cast<int>(m_SubsetIndices[static_cast<size_t>(index)]);
}

// The flag is set first, so listeners that ask GetIsVisible get the new state. Native listeners
// run before the message here and after it in RendererBecameInvisible.
void Renderer::RendererBecameVisible()
{
    m_IsVisible = true;
    InvokeEvents(kEventBecameVisible);
    MessageData data;
    SendMessage(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    m_IsVisible = false;
    MessageData data;
    SendMessage(kBecameInvisible, data);
    InvokeEvents(kEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

Transform* Renderer::GetRenderTransform() const
{
    // The subset table alone decides whether the renderer is batched; a batch root set without a
    // table has no effect here.
    if (m_SubsetIndices.empty())
    {
        Halvo::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
    }
    // A batched renderer's vertices already lie in the root's space.
    if (m_StaticBatchRoot.GetInstanceID() != 0)
        if (Transform* root = m_StaticBatchRoot.Get())
            return root;
    return GetIdentityTransform();
}

void Renderer::CreateIdentityTransform()
{
    // Does nothing while the transform exists, so it can be called on demand; when the stored id
    // no longer resolves, a new transform is made.
    if (GetIdentityTransform() != nullptr)
        return;
    Object* transform = Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister);
    if (transform == nullptr)
        return;
    transform->SetHideFlags(kIdentityTransformHideFlags);
    transform->Reset();
    transform->ApplyReset();
    gIdentityTransformID = transform->GetInstanceID();
}

void Renderer::DestroyIdentityTransform()
{
    DeleteObjectNow(GetIdentityTransform());
    gIdentityTransformID = 0;
}

Transform* Renderer::GetIdentityTransform()
{
    if (gIdentityTransformID == 0)
        return nullptr;
    return DynamicObjectCast<Transform>(Object::FindLoadedObjectByID(gIdentityTransformID));
}

void Renderer::UpdateLocalAABB()
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    m_TransformInfo.localAABB = AABB(zero, zero);
}

// Works in two passes. The first takes the full matrix after a transform change and builds the
// world box from it. The second, for a non-zero transform type, replaces that matrix and, when bit
// 1 of the type is set, moves the scale into the local box. The world box has to be built before
// the second pass overwrites the matrix.
void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        else
        {
            m_TransformInfo.worldMatrix.SetIdentity();
            m_TransformInfo.transformType = 0;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    if (m_TransformInfo.transformType != 0 && transform != nullptr)
    {
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        const int type =
            transform->GetLocalToWorldMatrixAndScale(m_TransformInfo.worldMatrix, scaleMatrix, uniformScale);
        // A uniform scale of 2 gives 0.5; a scale of 0 gives 1 instead of dividing by zero.
        m_TransformInfo.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
        // The local box is recomputed before it is scaled, because it may still hold the scaled
        // box of an earlier call. Without that, a half-size of 1 under a scale of 3 would become 3
        // and then 9.
        if ((type & 2) != 0)
        {
            // Drawn with an unscaled matrix over bounds that carry the scale.
            UpdateLocalAABB();
            AABB scaled;
            TransformAABB(m_TransformInfo.localAABB, scaleMatrix, scaled);
            m_TransformInfo.localAABB = scaled;
        }
    }
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged value back makes SetRenderable test membership again with the new
    // enabled state.
    SetRenderable(m_Renderable);
}

bool Renderer::ShouldBeInScene() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_Renderable && gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    const bool want = ShouldBeInScene();
    // Only a mismatch needs work. A renderer that is queued but not yet in the scene stays queued
    // when it is switched off here; UpdateRenderer tests it again and does not add it.
    if (want == IsInScene())
        return;
    if (want)
        SetPendingUpdate(true);
    else
    {
        // Listeners of a visible renderer hear kind 1 twice: once from leaving the scene, once here.
        RemoveFromScene();
        SetPendingUpdate(false);
        InvokeEvents(kEventBecameInvisible);
    }
}

void Renderer::SetPendingUpdate(bool add)
{
    // Keeps a node that is already linked from being pushed a second time.
    if (add == IsPendingUpdate())
        return;
    if (add)
        GetPendingRenderers().PushFront(m_PendingUpdateNode);
    else
        m_PendingUpdateNode.RemoveFromList();
}

void Renderer::UpdatePendingRenderers()
{
    LinkedList& list = GetPendingRenderers();
    // The front is read afresh on each turn and unlinked before its update runs, so an update may
    // queue or destroy other renderers. Whatever is queued meanwhile is handled in the same drain,
    // newest first; an update that always queued its own renderer again would never let the loop
    // end.
    while (!list.empty())
    {
        ListNode<Renderer>* node = static_cast<ListNode<Renderer>*>(list.front());
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    // The state may have changed between queuing and now, so it is tested again before anything is
    // added.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    HalvoScene* scene = GetSceneRendererList();
    if (scene == nullptr)
        return;
    if (m_SceneHandle == kInvalidSceneHandle)
        m_SceneHandle = scene->AddRenderer(*this);
    UpdateSceneNode();
}

void Renderer::UpdateSceneNode()
{
    HalvoScene* scene = GetSceneRendererList();
    if (!IsInScene() || scene == nullptr)
        return;
    AABB box;
    GetWorldAABB(box);
    scene->SetBounds(m_SceneHandle, box);
    SceneNode& node = scene->GetNode(m_SceneHandle);
    // The box stored just above is current, so the node's dirty mark can go.
    node.dirtyAABB = false;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    node.needsCullCallback =
        gameObject != nullptr && (gameObject->GetSupportedMessagesMask() & kSupportsWillRenderObject) != 0;
    node.layer = GetLayer();
    // Without a LOD group both values stay 0, which also clears what an earlier group left in the
    // node.
    int lodGroup = 0;
    uint32_t lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, lodGroup, lodMask);
    node.lodGroup = lodGroup;
    node.lodIndexMask = lodMask;
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    // Visibility is noted before the removal and reported only after the handle is invalid. A
    // handler that asks IsInScene then gets false, and one that calls back into this method
    // returns at the top.
    const bool wasVisible = m_IsVisible;
    if (HalvoScene* scene = GetSceneRendererList())
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneNodeLayer()
{
    HalvoScene* scene = GetSceneRendererList();
    if (IsInScene() && scene != nullptr)
        scene->GetNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::SetTransformDirty()
{
    m_TransformDirty = true;
    SetBoundsDirty();
}

// Outside the scene only the flag is set; the node gets its box from UpdateSceneNode when the
// renderer joins.
void Renderer::SetBoundsDirty()
{
    m_BoundsDirty = true;
    HalvoScene* scene = GetSceneRendererList();
    if (IsInScene() && scene != nullptr)
        scene->SetRendererBoundsDirty(m_SceneHandle);
}

Renderer* Renderer::FromBaseRenderer(BaseRenderer* renderer)
{
    // Intermediate renderers are not Renderer objects, so the downcast would be invalid for them;
    // the type has to be tested first.
    if (renderer == nullptr || renderer->GetRendererType() == kRendererIntermediate)
        return nullptr;
    return static_cast<Renderer*>(renderer);
}

void Renderer::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_Renderer, kTransformChanged, &OnTransformChanged, ParameterTypeInt);
    RegisterMessageCallback(CLASS_Renderer, kLayersChanged, &OnLayersChanged, 0);
}

void RegisterClass_Renderer()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Renderer, CLASS_Component, "Renderer", static_cast<int>(sizeof(Renderer)),
                          &ProduceAbstractObject, true);
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB& worldBounds) const
{
    if (Transform* anchor = m_LightProbeAnchor.Get())
        return anchor->GetPosition();
    const Vector3f& center = worldBounds.GetCenter();
    return IsFinite(center) ? center : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Renderer::GetLightProbePosition(const AABB* visibleBounds)
{
    if (m_LightProbeAnchor.GetInstanceID() != 0)
        if (Transform* anchor = m_LightProbeAnchor.Get())
            return anchor->GetPosition();
    if (visibleBounds != nullptr)
        return visibleBounds->GetCenter();
    AABB box;
    GetWorldAABB(box);
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    // The extent is tested too: a box with a finite centre but an infinite extent still yields the
    // origin.
    if (!IsFinite(c) || !IsFinite(e))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return c;
}
