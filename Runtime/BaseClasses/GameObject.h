#pragma once
// Game objects and components. A GameObject is the scene's node: it owns an ordered list of
// (class id, component) entries, a layer, a tag, a name and its own active flag, and caches whether it
// is active in the hierarchy (its transform parent's state included). A Component is anything attached
// to a game object and refers back to it. The transform hierarchy is Transform (Runtime/Graphics);
// messages to a game object's components go through MessageHandler (MessageHandler.h).
//
// Threading: main thread only. Loaded objects are checked and activated on the main thread after the
// loading thread has handed them over.
//
// Validity: component pointers answered by the lookups stay valid until the component is destroyed;
// a game object does not own its components' storage (the game-object utility destroys them first).

#include <cstdint>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/DirectObjectRef.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LinkedList.h"

class MessageIdentifier;
struct MessageData;
class AwakeQueue;
class Transform;

namespace Halvo
{
class GameObject;

// How a lazily resolved object reference appears to each visitor: as a persistent pointer of typeName
// (file id and path id in files, instance id and 0 in memory). Reading and write-back remapping store
// (id | 1) so the reference resolves on first use.
void TransferObjectReference(BinaryWriteTransfer& transfer, DirectObjectRef& reference, const char* name,
                             const char* typeName, int metaFlags);
void TransferObjectReference(BinaryReadTransfer& transfer, DirectObjectRef& reference, const char* name,
                             const char* typeName, int metaFlags);
void TransferObjectReference(PPtrRemapTransfer& transfer, DirectObjectRef& reference, const char* name,
                             const char* typeName, int metaFlags);
void TransferObjectReference(TypeTreeTransfer& transfer, DirectObjectRef& reference, const char* name,
                             const char* typeName, int metaFlags);

class Component : public EditorExtension
{
public:
    enum
    {
        // Supported-message bits; senders test them before sending.
        kSupportsCollisionStay = 1,
        kSupportsCollisionEnterExit = 2,
        kSupportsTransformChanged = 8,
        kSupportsWillRenderObject = 16,
        kSupportsAnimatorMove = 64,
        kSupportsAnimatorIK = 128,
    };

    explicit Component(MemoryLabel label);
    // Posts "OnDestroyedComponent" for this component to the notification manager.
    ~Component() override;

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    // The game object's name; the class name when detached. Valid until either changes.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;
    int GetClassID() const override;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "Component".
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // m_GameObject ("PPtr<GameObject>", meta flags 0x10041), skipped for copies through memory.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    virtual uint32_t GetSupportedMessagesMask();
    virtual void SupportedMessagesDidChange(uint32_t mask);
    virtual void WillDestroyComponent();
    // The component's game object left the active hierarchy; mode is the caller's deactivation code.
    virtual void Deactivate(int mode);

    // Null when detached.
    GameObject* GetGameObjectPtr() const;
    GameObject* GetGameObject() const { return GetGameObjectPtr(); }
    // Only the attach, remove and repair paths set it; null detaches.
    void SetGameObjectInternal(GameObject* gameObject);
    // The raw reference (for transfers and the consistency repair).
    DirectObjectRef& GetGameObjectRef() { return m_GameObject; }
    // The part of the consistency repair that pointers depend on: a game object that names this
    // component lists it (a second transform is detached instead), and anything else reads as none.
    void RepairGameObjectLink();
    // True when attached to a game object that is active in the hierarchy.
    bool IsActive() const;

    // Sends to all components of the game object; nothing when detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    static int GetClassIDStatic() { return CLASS_Component; }
    static const char* GetClassStringStatic() { return "Component"; }

private:
    mutable DirectObjectRef m_GameObject;
};

class GameObject : public EditorExtension
{
public:
    // One entry of the component list: the class id recorded at attach or load time and the component.
    struct ComponentPair
    {
        int32_t classID;
        DirectObjectRef component;
    };
    typedef dynamic_array<ComponentPair> ComponentList;
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> NameString;

    enum
    {
        kActiveCacheUnknown = 255,
        kLayerCount = 32,
    };

    explicit GameObject(MemoryLabel label);
    // Unlinks from its active list; the components are not destroyed here.
    ~GameObject() override;

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override;
    // Null counts as the empty name.
    void SetName(const char* name) override;
    int GetClassID() const override;
    void SetHideFlags(int flags) override;

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "GameObject", version 4.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The first three steps of the consistency repair (and no second transform): every entry names a
    // loadable component that names this game object. Nothing is added.
    void RepairComponentLinks();

    // Components.
    void AttachComponent(Component& component);
    // An index outside the list does nothing.
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Component* component);
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    // Resolves the entry; null when it does not resolve.
    Component* GetComponentAtIndex(int index);
    int GetComponentClassIDAtIndex(int index) const
    {
        return m_Component[static_cast<size_t>(index)].classID;
    }
    // The first entry of (or derived from) the class whose object really is of that class; entries whose
    // stored class id lies are passed over.
    Component* FindComponentOfExactClass(int classID);
    Component* FindComponentDerivedFrom(int classID);
    int CountDerivedComponents(int classID) const;
    template <class T> T* QueryComponentExactType()
    {
        return DynamicObjectCast<T>(FindComponentOfExactClass(T::GetClassIDStatic()));
    }
    // The game object's transform (exact class id 4), or null.
    Transform* GetTransformPtr();
    ComponentList& GetComponentList() { return m_Component; }

    // Layer, tag.
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(uint32_t layer);
    uint32_t GetTag() const { return m_Tag; }
    // A number above 65535 (kMaxTag) is refused with an error and changes nothing.
    void SetTag(uint32_t tag);
    // The scripts' tag assignment by name; false, with nothing changed, for a name that is not a
    // registered tag (the binding raises "Tag: %s is not defined!").
    bool SetTagByName(const char* name);

    // Activation.
    bool IsActive();
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(int mode);
    // The scripts' SetActive and set_active.
    void SetActive(bool state);
    void SetActiveRecursively(bool state);
    void SetActiveFlagRecursively(bool state);
    void UpdateActivation(int mode);
    void UpdateActivationIfKnown();
    void UpdateActiveListMembership();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    // 255 when not computed, else 0 or 1.
    int GetActiveCache() const { return m_ActiveCache; }
    ListNode<GameObject>& GetActiveListNode() { return m_ActiveListNode; }

    // Messages and destruction.
    void RecomputeMessageMask();
    uint32_t GetSupportedMessagesMask() const { return m_SupportedMessages; }
    void WillDestroyGameObject();
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // No static flag is kept.
    bool IsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetStatic(bool) {}

    static int GetClassIDStatic() { return CLASS_GameObject; }
    static const char* GetClassStringStatic() { return "GameObject"; }

private:
    // Children before their parent, through the transforms.
    static void SetActiveFlagOfDescendants(Transform& transform, bool state);
    void ActivateChildrenFirst(int mode, AwakeQueue& queue);
    // Drops (logged) every entry whose component's class is not the stored class id or derived from it,
    // and detaches such a component from this game object.
    void RemoveComponentsOfWrongClass();

    ComponentList m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    uint8_t m_ActiveCache;
    bool m_IsDestroying;
    bool m_IsActivating;
    uint32_t m_SupportedMessages;
    NameString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

template <class TransferFunction> inline void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
        TransferObjectReference(transfer, m_GameObject, "m_GameObject", "PPtr<GameObject>", 0x10041);
}

// The two global lists of game objects active in the hierarchy, created on first use; walks from the
// back meet them in the order they entered.
struct ActiveGameObjectLists
{
    LinkedList tagged;
    LinkedList untagged;
};
ActiveGameObjectLists& GetActiveGameObjectLists();

// Adds a component of a class id to a game object for the loading repairs; installed by the
// game-object utility. Without one, the component is produced through the class registry, reset and
// attached.
typedef Component* (*AddComponentFunction)(GameObject& gameObject, int classID);
void SetAddComponentFunction(AddComponentFunction function);
AddComponentFunction GetAddComponentFunction();
Component* AddComponentForRepair(GameObject& gameObject, int classID);

// Components whose game object reference was found broken after loading, by instance id, with the
// reason; read by nothing but diagnosis and tests. An entry leaves when its component is destroyed.
size_t GetInvalidComponentCount();
// Null when the id is not listed; valid until the entry leaves.
const char* FindInvalidComponentText(InstanceID instanceID);

} // namespace Halvo

using Halvo::Component;
using Halvo::GameObject;

void RegisterClass_Component();
void RegisterClass_GameObject();

// For an object just read from a file, before it is woken: the repairs of the links between game
// objects and components that destruction follows as pointers (RepairComponentLinks,
// RepairGameObjectLink). Transforms repair their hierarchy links when woken from a file.
void RepairLinksAfterLoad(Object& object);
