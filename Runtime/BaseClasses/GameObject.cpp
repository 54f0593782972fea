/*
 * Implements game objects and the components attached to them: transfer, activation through the
 * transform hierarchy, message sending and repair of damaged links. A game object lists its
 * components as pairs of class id and reference, while each component refers back to its owner;
 * attaching, removing and the repair passes keep both directions in step. After loading, PostLoad
 * drops entries of the wrong class, then rebuilds the message mask and the place in the active
 * lists. Activation recomputes cached states down the hierarchy, deactivates components during
 * that walk and queues those to wake until it has ended.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <cstring>
#include <map>

#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Halvo
{
namespace
{
const char* const kGameObjectFile = "Runtime/BaseClasses/GameObject";

void LogGameObjectError(const std::string& message, int line, InstanceID instanceID)
{
    LogMessageString(message, 0, kGameObjectFile, line, kLogModeError, instanceID);
}

// Set through SetAddComponentFunction. While it is null, repairs create components with
// ProduceComponentForRepair.
AddComponentFunction gAddComponentFunction = nullptr;

// The game object of the transform's parent, or null.
GameObject* ParentGameObject(GameObject& gameObject)
{
    // Null for a missing transform, a missing parent or a parent transform without a game object;
    // the walk in IsActive then treats the level as the top.
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// Maps a component's instance id to the first problem recorded for it.
typedef std::map<InstanceID, std::string, std::less<InstanceID>,
                 STLAllocator<std::pair<const InstanceID, std::string>>>
    InvalidComponentMap;

InvalidComponentMap& GetInvalidComponentMap()
{
    // Created on first use and kept for the life of the process.
    static InvalidComponentMap* map = HALVO_NEW(InvalidComponentMap, kMemBaseObject)(
        std::less<InstanceID>(), STLAllocator<std::pair<const InstanceID, std::string>>(kMemBaseObject));
    return *map;
}

// The observer of "OnDestroyedComponent" that keeps the invalid-component list free of dead ids.
void RemoveDestroyedInvalidComponent(Object* target, void* receiver)
{
    (void)receiver;
    // The notification comes from the component's destructor, while its Object part still exists,
    // so the instance id can still be read here.
    if (target != nullptr)
        GetInvalidComponentMap().erase(target->GetInstanceID());
}

void AddInvalidComponent(Component& component, const char* text)
{
    InvalidComponentMap& map = GetInvalidComponentMap();
    const InstanceID id = component.GetInstanceID();
    // The first text stays, and leaving here also keeps a second observer from being added for the
    // same component.
    if (map.find(id) != map.end())
        return;
    map[id] = text;
    NotificationManager* notifications = GetNotificationManager();
    if (notifications != nullptr)
        notifications->AddObserver(kDestroyedComponent, &RemoveDestroyedInvalidComponent, &map, &component);
}

// The component behind an entry, or null when the object there is not of the asked class: a stored class
// id read from a file may lie, and callers cast what they get to that class.
Component* ComponentOfClass(GameObject::ComponentPair& pair, int classID)
{
    Object* object = pair.component.Get();
    if (object == nullptr || !Object::IsDerivedFrom(object->GetClassID(), classID))
        return nullptr;
    // The class id has passed, but the C++ type decides whether the object really is a component,
    // so the answer can still be null.
    return DynamicObjectCast<Component>(object);
}

// "Transform", or "class id 9999" for an id no class has.
std::string DescribeClassID(int classID)
{
    const std::string& name = Object::ClassIDToString(classID);
    return name.empty() ? "class id " + std::to_string(classID) : name;
}

// The fallback of AddComponentForRepair: creates an object by class id and attaches it, or answers
// null when the class does not give a component.
Component* ProduceComponentForRepair(GameObject& gameObject, int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
    Component* component = DynamicObjectCast<Component>(object);
    if (component == nullptr)
    {
        // An object that is not a component would be left without an owner, so it is destroyed
        // again.
        DestroySingleObject(object);
        return nullptr;
    }
    // Reset comes before attaching, because AttachComponent runs PostLoad and announces the
    // component at once; both should meet the default values.
    component->Reset();
    gameObject.AttachComponent(*component);
    return component;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Object references in the four visitors.

void TransferObjectReference(BinaryWriteTransfer& transfer, DirectObjectRef& reference, const char*,
                             const char*, int)
{
    // Takes only the id, so an unresolved reference is written without loading its object.
    transfer.TransferPPtrInstanceID(reference.GetInstanceID());
}

void TransferObjectReference(BinaryReadTransfer& transfer, DirectObjectRef& reference, const char*,
                             const char*, int)
{
    InstanceID id = 0;
    transfer.TransferPPtrInstanceID(id);
    // Stored unresolved: the object is looked up at the first Get, so reading does not depend on
    // the order in which objects are loaded.
    reference.SetInstanceID(id);
}

void TransferObjectReference(PPtrRemapTransfer& transfer, DirectObjectRef& reference, const char*,
                             const char*, int metaFlags)
{
    // The visitor works on a temporary PPtr built from the id. The result goes back only in a
    // write-back transfer; storing it in other cases would needlessly turn a resolved pointer into
    // an id again.
    PPtr<Object> pointer(reference.GetInstanceID());
    const uint32_t flags = static_cast<uint32_t>(metaFlags);
    if (flags != 0)
        transfer.PushMetaFlag(flags);
    transfer.TransferPPtr(pointer);
    // Same test as for the push, so that pushes and pops stay balanced.
    if (flags != 0)
        transfer.PopMetaFlag();
    if (transfer.IsWriteBack())
        reference.SetInstanceID(pointer.GetInstanceID());
}

void TransferObjectReference(TypeTreeTransfer& transfer, DirectObjectRef& reference, const char* name,
                             const char* typeName, int metaFlags)
{
    transfer.BeginTransfer(name, typeName, &reference, static_cast<uint32_t>(metaFlags));
    // Only the shape of the data matters to the type tree, so an empty pointer is visited in place
    // of the real one.
    PPtr<Object> pointer;
    transfer.TransferPPtr(pointer);
    transfer.EndTransfer();
}

// ---------------------------------------------------------------------------------------------------
// Component

Component::Component(MemoryLabel label) : EditorExtension(label) {}

// Announces the end of the component to its observers; the list of invalid components relies on
// this to drop the entry. The notification manager may be absent, and then nothing is posted.
Component::~Component()
{
    NotificationManager* notifications = GetNotificationManager();
    if (notifications != nullptr)
        notifications->PostNotification(kDestroyedComponent, this);
}

void Component::PostLoad(int) {}

void Component::CheckConsistency()
{
    RepairGameObjectLink();
    // Behaviours leave before the last check, so one without a game object is not recorded as
    // invalid. The link repair above has already run for them too.
    if (Object::IsDerivedFrom(GetClassID(), CLASS_Behaviour))
        return;
    if (m_GameObject.IsNull())
        AddInvalidComponent(*this, "GameObject pointer is invalid");
}

// Brings the component's side in line with the owner's list. Without a valid game object the
// reference is cleared; when the owner already lists the component nothing changes; otherwise it
// is attached, except for a second transform, which is detached instead.
void Component::RepairGameObjectLink()
{
    GameObject* gameObject = GetGameObjectPtr();
    // A reference to something other than a game object reads as none; kept, it would outlive its target.
    if (gameObject == nullptr)
        m_GameObject = nullptr;
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1)
        return;
    // A second transform would go as a plain component while its children still point at it.
    if (GetClassID() == CLASS_Transform && gameObject->FindComponentOfExactClass(CLASS_Transform) != nullptr)
    {
        LogGameObjectError("CheckConsistency: GameObject already has a Transform. Detaching this one.",
                           __LINE__, gameObject->GetInstanceID());
        m_GameObject = nullptr;
        return;
    }
    LogGameObjectError(std::string("CheckConsistency: GameObject does not reference component ") +
                           GetClassName() + ". Fixing.",
                       __LINE__, gameObject->GetInstanceID());
    gameObject->AttachComponent(*this);
}

// A component goes by the name of its game object, and by its class name while it is detached.
const char* Component::GetName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        return gameObject->GetName();
    return GetClassName().c_str();
}

// Renames the whole game object, so the other components on it change their names as well. Ignored
// while detached.
void Component::SetName(const char* name)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetName(name);
}

int Component::GetClassID() const
{
    return CLASS_Component;
}

void Component::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Component::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Component::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Component::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// The default adds no bits to the mask that the game object gathers from its components.
uint32_t Component::GetSupportedMessagesMask()
{
    return 0;
}

void Component::SupportedMessagesDidChange(uint32_t) {}

void Component::WillDestroyComponent() {}

void Component::Deactivate(int) {}

GameObject* Component::GetGameObjectPtr() const
{
    // A reference to anything but a game object (damaged data) counts as detached.
    Object* object = m_GameObject.Get();
    if (object == nullptr)
        return nullptr;
    // The class id has to match exactly; the static_cast below rests on this check, not on the C++
    // type.
    if (object->GetClassID() != CLASS_GameObject)
        return nullptr;
    return static_cast<GameObject*>(object);
}

// Changes only the component's side of the link. The caller has to keep the game object's
// component list in step.
void Component::SetGameObjectInternal(GameObject* gameObject)
{
    m_GameObject = gameObject;
}

bool Component::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// A message sent to one component reaches all handlers on the same game object, including its own.
// While detached the message is dropped.
void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SendMessageToComponents(message, data);
}

// ---------------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemoryLabel label)
    : EditorExtension(label), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_ActiveCache(kActiveCacheUnknown), m_IsDestroying(false), m_IsActivating(false),
      m_SupportedMessages(0), m_Name(STLAllocator<char>(kMemSTL)), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // The node is a member of the game object, so it must leave the active list before its memory
    // goes away; otherwise the neighbours would keep pointing at it.
    m_ActiveListNode.RemoveFromList();
}

void GameObject::PostLoad(int)
{
    // A loaded list is first used here: entries that lie about their class go before anything sends to them.
    RemoveComponentsOfWrongClass();
    // The mask is gathered from the entries that remain, so it has to follow the removal.
    RecomputeMessageMask();
    UpdateActiveListMembership();
}

// Of the game object's own fields only layer and tag return to 0; the name, the active flag and
// the component list keep their values.
void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

const char* GameObject::GetName() const
{
    return m_Name.c_str();
}

void GameObject::SetName(const char* name)
{
    // Null is taken as an empty name. The comparison below skips the assignment when nothing
    // changes, which also covers being handed the pointer from GetName.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.assign(name);
}

int GameObject::GetClassID() const
{
    return CLASS_GameObject;
}

// Components carry the hide flags of their game object: passed on here to those already listed,
// and in AttachComponent to those that arrive later.
void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Object* component = m_Component[i].component.Get();
        if (component != nullptr)
            component->SetHideFlags(flags);
    }
}

void GameObject::TransferWrite(BinaryWriteTransfer& transfer)
{
    EditorExtension::Transfer(transfer);
    // A copy through memory leaves the component list out. TransferRead makes the same test; if
    // the two differed, every field after the list would be read from the wrong place.
    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
    {
        // The list is a 32-bit count followed by a class id and a reference for each component, 12
        // bytes an entry: two components take 4 + 2 * 12 = 28 bytes.
        const int32_t count = BinaryWriteTransfer::WriteCount(m_Component.size());
        transfer.TransferBasicData(count);
        for (int32_t i = 0; i < count; ++i)
        {
            ComponentPair& pair = m_Component[static_cast<size_t>(i)];
            transfer.TransferBasicData(pair.classID);
            TransferObjectReference(transfer, pair.component, "second", "PPtr<Component>", 0);
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name", 1);
    // The name has a variable length, so the stream is aligned again before the tag.
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

void GameObject::TransferRead(BinaryReadTransfer& transfer)
{
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
    {
        // Each entry takes 12 bytes: the count is checked against what is really left.
        const size_t count = transfer.ReadCount(12);
        // Sized in one step to the checked count, then filled in place. The references hold plain
        // ids until something asks for the component.
        m_Component.resize_initialized(count, ComponentPair());
        for (size_t i = 0; i < count; ++i)
        {
            ComponentPair& pair = m_Component[i];
            transfer.TransferBasicData(pair.classID);
            TransferObjectReference(transfer, pair.component, "second", "PPtr<Component>", 0);
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // The cached state came from the old flag and parents. Dropping it makes the next IsActive
    // work it out from the loaded data.
    m_ActiveCache = kActiveCacheUnknown;
}

void GameObject::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    EditorExtension::Transfer(transfer);
    // Matches reading and writing: a copy through memory carries no component references, so there
    // are none to remap.
    if ((transfer.GetFlags() & kCopyThroughMemory) != 0)
        return;
    // The same flags that the type tree gives to m_Component, here covering each reference in the
    // list.
    transfer.PushMetaFlag(0x10041);
    for (size_t i = 0; i < m_Component.size(); ++i)
        TransferObjectReference(transfer, m_Component[i].component, "second", "PPtr<Component>", 0);
    transfer.PopMetaFlag();
}

// Describes by hand the layout that TransferWrite produces. A field that is added, moved or
// removed has to change in this method, in TransferWrite and in TransferRead together.
void GameObject::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(4);
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
    {
        transfer.BeginTransfer("m_Component", "vector", &m_Component, 0x10041);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        transfer.BeginTransfer("data", "pair", nullptr, 0);
        // One sample pair describes the element type, so the description is the same for an empty
        // list and a full one.
        int32_t classID = 0;
        transfer.Transfer(classID, "first");
        DirectObjectRef component;
        TransferObjectReference(transfer, component, "second", "PPtr<Component>", 0);
        transfer.EndTransfer();
        transfer.EndVariableSizeTransfer();
        transfer.EndTransfer();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    transfer.EndTransfer();
}

void GameObject::AttachComponent(Component& component)
{
    // There is no search for an existing entry: the caller must know that the component is not
    // listed yet, as RepairGameObjectLink checks, or it would be listed twice.
    ComponentPair pair;
    pair.classID = component.GetClassID();
    pair.component = &component;
    m_Component.push_back(pair);
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
    // By now the entry, the hide flags and the back link are in place, so a component that looks
    // for its game object or its siblings during PostLoad finds them. The mode is 8, as in
    // UpdateActivation, when the game object is active, and 0 otherwise.
    component.PostLoad(IsActive() ? 8 : 0);

    // The new component is already in the list, so it can receive this message about itself too.
    // The mask is rebuilt last, to include its bits.
    MessageData data(CLASS_Component, reinterpret_cast<intptr_t>(&component), 0);
    SendMessageToComponents(kDidAddComponent, data);
    RecomputeMessageMask();
}

// Takes the component off the list without destroying it. An index out of range is ignored.
void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    // The object is fetched before the entry is erased, as its back link is cleared afterwards. An
    // entry that does not resolve to a component is simply dropped.
    Object* object = m_Component[static_cast<size_t>(index)].component.Get();
    m_Component.erase(m_Component.begin() + index);
    Component* component = DynamicObjectCast<Component>(object);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    RecomputeMessageMask();
}

// Compares resolved pointers, so unresolved entries passed on the way are resolved too. Answers -1
// when the component is not listed.
int GameObject::GetComponentIndex(const Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component.Get() == component)
            return static_cast<int>(i);
    }
    return -1;
}

// Null has two meanings: the index is out of range, or the entry there does not lead to a
// component.
Component* GameObject::GetComponentAtIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return nullptr;
    return DynamicObjectCast<Component>(m_Component[static_cast<size_t>(index)].component.Get());
}

Component* GameObject::FindComponentOfExactClass(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // The stored class id is compared first, so entries of other classes are not resolved, and
        // so not loaded, just to be passed over.
        if (m_Component[i].classID != classID)
            continue;
        Component* component = ComponentOfClass(m_Component[i], classID);
        if (component != nullptr)
            return component;
    }
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int classID)
{
    // A matching entry whose object is missing or of another class does not end the search; a
    // later entry may still answer.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!Object::IsDerivedFrom(m_Component[i].classID, classID))
            continue;
        Component* component = ComponentOfClass(m_Component[i], classID);
        if (component != nullptr)
            return component;
    }
    return nullptr;
}

// Goes by the stored class ids and resolves nothing, so an entry counts even when its component
// cannot be found. The count can therefore be larger than what the lookups would return.
int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFrom(m_Component[i].classID, classID))
            ++count;
    }
    return count;
}

Transform* GameObject::GetTransformPtr()
{
    // Searched anew on each call; nothing is cached, so the answer follows changes to the list.
    return DynamicObjectCast<Transform>(FindComponentOfExactClass(CLASS_Transform));
}

void GameObject::SetLayer(uint32_t layer)
{
    // The parameter is unsigned, so -1 passed as a layer arrives as 4294967295 and is refused by
    // the same test as 32.
    if (layer >= static_cast<uint32_t>(kLayerCount))
    {
        LogGameObjectError(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]", __LINE__,
            0);
        return;
    }
    m_Layer = layer;
    MessageData data;
    // Sent even when the layer is the same as before, so handlers can't take the message as proof
    // of a change.
    SendMessageToComponents(kLayersChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    // The tag is stored in 16 bits: a larger number would wrap into another tag.
    if (tag > static_cast<uint32_t>(kMaxTag))
    {
        LogGameObjectError(
            FormatString("Tag number %u can not be stored on a game object. The tag needs to be "
                         "in the range [0...%d]",
                         tag, static_cast<int>(kMaxTag)),
            __LINE__, GetInstanceID());
        return;
    }
    m_Tag = static_cast<uint16_t>(tag);
    // The active lists are split by whether the tag is 0: going from 0 to 5 moves an active game
    // object from the untagged to the tagged list.
    UpdateActiveListMembership();
    MessageData data;
    // A tag change goes out under the same message as a layer change, so handlers of that message
    // hear of both.
    SendMessageToComponents(kLayersChanged, data);
}

bool GameObject::SetTagByName(const char* name)
{
    // Null is looked up like an empty name. A name without a tag answers false and leaves the
    // current tag alone.
    const uint32_t tag = NameToTag(name != nullptr ? std::string(name) : std::string());
    if (tag == kUndefinedTag)
        return false;
    // A number SetTag cannot store is refused (and logged) there.
    SetTag(tag);
    return tag <= static_cast<uint32_t>(kMaxTag);
}

bool GameObject::IsActive()
{
    if (m_ActiveCache != kActiveCacheUnknown)
        return m_ActiveCache != 0;
    // Up the chain in a loop, so a deep hierarchy cannot overflow the stack. Each level stores its own
    // flag before its parent is asked, so a damaged hierarchy with a cycle ends too; the answer found
    // at the top is then stored in every level passed.
    bool active = true;
    int levels = 0;
    for (GameObject* level = this;;)
    {
        if (level->m_ActiveCache != kActiveCacheUnknown)
        {
            active = level->m_ActiveCache != 0;
            break;
        }
        // Persistent objects and prefab assets count as inactive whatever their flag says, and so
        // do the game objects below them.
        const bool self = level->m_IsActive && !level->IsPersistent() && !level->IsPrefabAsset();
        level->m_ActiveCache = self ? 1 : 0;
        ++levels;
        if (!self)
        {
            active = false;
            break;
        }
        GameObject* parent = ParentGameObject(*level);
        if (parent == nullptr)
            break;
        level = parent;
    }
    // The second pass writes the final answer into the levels evaluated above. For a flagged child
    // under an unflagged parent, the first pass stores 1 and then 0 and counts 2 levels; this loop
    // then turns the child's 1 into 0. A level whose cache was already known is not counted, as it
    // needs no change.
    GameObject* level = this;
    for (int i = 0; i < levels && level != nullptr; ++i)
    {
        level->m_ActiveCache = active ? 1 : 0;
        level = ParentGameObject(*level);
    }
    return active;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    // Under an inactive parent only the flag changes: the recomputed state stays inactive, and the
    // flag takes effect once the parent becomes active.
    m_IsActive = true;
    UpdateActivation(0);
}

void GameObject::Deactivate(int mode)
{
    if (IsActive())
    {
        m_IsActive = false;
        UpdateActivation(mode);
        return;
    }
    // The game object was inactive already, by its own flag or through a parent. Clearing the flag
    // changes no state, so no component has to be told; it only keeps the object inactive when a
    // parent is activated.
    m_IsActive = false;
}

void GameObject::SetActive(bool state)
{
    if (state)
        Activate();
    else
        Deactivate(0);
}

void GameObject::SetActiveRecursively(bool state)
{
    if (IsPrefabAsset())
    {
        LogGameObjectError(std::string("Prefab GameObject's can not be made active! (") + GetName() + ")",
                           __LINE__, GetInstanceID());
        return;
    }
    // The flags of the whole hierarchy are set before the one activation walk, so that walk
    // already sees their final values.
    SetActiveFlagRecursively(state);
    UpdateActivation(0);
}

// Writes the flags only. Cached states and components are untouched until the caller runs
// UpdateActivation.
void GameObject::SetActiveFlagRecursively(bool state)
{
    Transform* transform = GetTransformPtr();
    if (transform != nullptr)
        SetActiveFlagOfDescendants(*transform, state);
    m_IsActive = state;
}

void GameObject::SetActiveFlagOfDescendants(Transform& transform, bool state)
{
    // The order of the walk does not matter, since it only writes flags. The game object of the
    // starting transform is left to the caller.
    HierarchyWalkStack<Transform*> walk(kMemBaseObject);
    walk.push(&transform);
    while (!walk.empty())
    {
        Transform* level = walk.top();
        walk.pop();
        for (int i = 0; i < level->GetChildrenCount(); ++i)
        {
            Transform* child = level->GetChild(i);
            if (child == nullptr)
                continue;
            GameObject* childObject = child->GetGameObjectPtr();
            if (childObject != nullptr)
                childObject->m_IsActive = state;
            // Pushed even when the child has no game object, so that the levels below it are still
            // reached.
            walk.push(child);
        }
    }
}

// Deactivation happens during the walk, while waking waits for the queue. When the first component
// wakes, the walk has ended and the states it visited are up to date.
void GameObject::UpdateActivation(int mode)
{
    AwakeQueue queue;
    ActivateChildrenFirst(mode, queue);
    queue.PostLoadInScriptOrder(8);
}

void GameObject::UpdateActivationIfKnown()
{
    // With an unknown cache there is no earlier state to correct: the next IsActive works it out
    // anyway.
    if (m_ActiveCache != kActiveCacheUnknown)
        UpdateActivation(0);
}

void GameObject::ActivateChildrenFirst(int mode, AwakeQueue& queue)
{
    // One entry per game object being walked; the walk is a loop so a deep hierarchy cannot overflow
    // the stack. Children are finished (their components woken or deactivated) before their parent.
    struct Entry
    {
        GameObject* gameObject;
        Transform* transform;
        // Index of the next child to enter when the walk comes back to this level.
        int nextChild;
        // Whether the state differs from the cached one, or none was cached. Without a change the
        // components and the active list are left alone.
        bool changed;
        bool active;
    };
    HierarchyWalkStack<Entry> walk(kMemBaseObject);

    // A parent is entered before its children, so its cache is fresh when they call IsActive, and
    // their search upwards can stop at it.
    auto enter = [&walk](GameObject& gameObject)
    {
        // Refuses a game object whose walk is still under way. This catches deactivation code that
        // changes the same object again, and also ends the walk in a hierarchy with a cycle.
        if (gameObject.m_IsActivating)
        {
            LogGameObjectError("GameObject is already being activated or deactivated.", __LINE__,
                               gameObject.GetInstanceID());
            return;
        }
        gameObject.m_IsActivating = true;
        bool changed;
        if (gameObject.m_ActiveCache == kActiveCacheUnknown)
        {
            // No known state means that the components may not have been brought in line yet, so
            // this counts as a change whatever the answer is.
            changed = true;
            gameObject.IsActive();
        }
        else
        {
            const uint8_t old = gameObject.m_ActiveCache;
            // Cleared first, because IsActive would otherwise return the old answer. If old was 1
            // and a parent has just gone inactive, the new value is 0 and the entry counts as
            // changed.
            gameObject.m_ActiveCache = kActiveCacheUnknown;
            gameObject.IsActive();
            changed = old != gameObject.m_ActiveCache;
        }
        walk.push(
            Entry{&gameObject, gameObject.GetTransformPtr(), 0, changed, gameObject.m_ActiveCache != 0});
    };

    // Runs once all children are done: components are queued or deactivated, then the active list
    // is brought in line.
    auto leave = [mode, &queue](const Entry& entry)
    {
        GameObject& gameObject = *entry.gameObject;
        if (entry.changed)
        {
            ComponentList& components = gameObject.m_Component;
            // Deactivation code may change the list: it is re-read on every step.
            for (size_t i = 0; i < components.size(); ++i)
            {
                Component* component = DynamicObjectCast<Component>(components[i].component.Get());
                if (component == nullptr)
                    continue;
                if (entry.active)
                {
                    // The back link is set again, so that a component woken later from the queue
                    // finds its game object.
                    component->SetGameObjectInternal(&gameObject);
                    queue.Add(*component);
                }
                else
                    component->Deactivate(mode);
            }
            if (entry.active)
                gameObject.UpdateActiveListMembership();
            else
                gameObject.m_ActiveListNode.RemoveFromList();
        }
        // Cleared only after the deactivation code has run, so that enter can refuse a nested
        // change made by that code.
        gameObject.m_IsActivating = false;
    };

    enter(*this);
    while (!walk.empty())
    {
        Entry& entry = walk.top();
        if (entry.transform != nullptr && entry.nextChild < entry.transform->GetChildrenCount())
        {
            // The child index moves on before enter pushes a new entry, and the reference to the
            // top is not used after that push, so it does not matter whether the push moves the
            // stack's storage.
            Transform* child = entry.transform->GetChild(entry.nextChild++);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                enter(*childObject);
            continue;
        }
        // Copied, since the entry is gone after the pop and leave still needs it.
        const Entry done = entry;
        walk.pop();
        leave(done);
    }
}

void GameObject::UpdateActiveListMembership()
{
    // Removed in either case: an inactive game object belongs in neither list, and an active one
    // may have to change lists. One that stays in its list still moves to the end of the walk
    // order.
    m_ActiveListNode.RemoveFromList();
    if (!IsActive())
        return;
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    // Walks go from the back, so the front is the end of the walk order.
    if (m_Tag != 0)
        lists.tagged.PushFront(m_ActiveListNode);
    else
        lists.untagged.PushFront(m_ActiveListNode);
}

void GameObject::RecomputeMessageMask()
{
    const uint32_t old = m_SupportedMessages;
    // Cleared up front, so a game object in destruction ends with an empty mask and its components
    // are not told.
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        if (component != nullptr)
            mask |= component->GetSupportedMessagesMask();
    }
    m_SupportedMessages = mask;
    // Components are told only when the combined bits change: adding one that supports 0x2 to a
    // mask of 0x3 leaves 0x3 and stops here.
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        if (component != nullptr)
            component->SupportedMessagesDidChange(mask);
    }
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that a mask rebuild caused by their teardown stops
    // early instead of asking them all again.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        if (component != nullptr)
            component->WillDestroyComponent();
    }
}

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = GetMessageHandler();
    const int messageIndex = message.messageIndex;
    // Handlers may add or remove components: the list is re-read after each call.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // The handler is picked by the stored class id, without resolving the entry, so components
        // that don't handle the message are not loaded for it. That is why the stored id must fit
        // the object: the handler works on it as that class.
        const int classID = m_Component[i].classID;
        if (!handler.HasMessageCallback(classID, messageIndex))
            continue;
        Object* component = m_Component[i].component.Get();
        if (component != nullptr)
            handler.CallHandler(classID, component, messageIndex, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler.HasMessageCallback(classID, message.messageIndex))
            continue;
        Object* component = m_Component[i].component.Get();
        // A registered callback alone is not enough; the handler is also asked about this very
        // component. The first yes ends the search.
        if (component != nullptr && handler.WillHandleMessage(classID, component, message))
            return true;
    }
    return false;
}

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    // Steps 1 to 3 are done there. They come first so that the search for a transform sees only
    // the entries that stay.
    RepairComponentLinks();

    // 4. Every scene node carries a transform.
    bool hasTransform = false;
    // The stored class ids are enough here, as the repair has just set them to those of the
    // components.
    for (size_t i = 0; i < m_Component.size(); ++i)
        hasTransform = hasTransform || m_Component[i].classID == CLASS_Transform;
    if (!hasTransform)
    {
        LogGameObjectError("Transform component could not be found on game object. Adding one!", __LINE__,
                           GetInstanceID());
        AddComponentForRepair(*this, CLASS_Transform);
    }

    // 5.
    RecomputeMessageMask();
}

// Used after loading through RepairLinksAfterLoad and by CheckConsistency. The passes build on
// each other: unavailable entries go first, the rest is resolved, then duplicates, wrong classes,
// back references and extra transforms are settled on real objects.
void GameObject::RepairComponentLinks()
{
    const InstanceID selfID = GetInstanceID();

    // 1. Entries whose component can be had neither from memory nor from a file.
    for (size_t i = 0; i < m_Component.size();)
    {
        // The id is read without resolving. An id of 0 is an empty reference, and its entry is
        // removed as well.
        const InstanceID id = m_Component[i].component.GetInstanceID();
        const bool available = id != 0 && (Object::FindLoadedObjectByID(id) != nullptr ||
                                           IsObjectAvailableFromPersistentManager(id));
        if (available)
        {
            ++i;
            continue;
        }
        LogGameObjectError(std::string("Component ") + Object::ClassIDToString(m_Component[i].classID) +
                               " could not be loaded when loading game object. Cleaning up!",
                           __LINE__, selfID);
        // The index stays where it is, since the next entry has moved into this place.
        m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
    }

    // 2. Resolve what is left.
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component.Get();

    // A component listed twice would be woken, messaged and destroyed twice: the first entry stays.
    for (size_t i = 1; i < m_Component.size();)
    {
        Object* component = m_Component[i].component.Get();
        bool listedBefore = false;
        // Entries that resolved to null are not compared, or several failed ones would pass for
        // duplicates of each other. They are left for the back-reference step to remove.
        for (size_t j = 0; j < i && !listedBefore && component != nullptr; ++j)
            listedBefore = m_Component[j].component.Get() == component;
        if (!listedBefore)
        {
            ++i;
            continue;
        }
        LogGameObjectError(std::string("Component (") + component->GetClassName() +
                               ") is listed twice on the game object. Removing the second entry!",
                           __LINE__, selfID);
        m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
    }

    // Entries whose object is not of the class they claim: sending and lookups cast by that claim.
    RemoveComponentsOfWrongClass();

    // 3. Back references.
    for (size_t i = 0; i < m_Component.size();)
    {
        // Anything but a component behind the entry (damaged data) counts as missing.
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        if (component == nullptr)
        {
            LogGameObjectError(std::string("Failed to load component (") +
                                   Object::ClassIDToString(m_Component[i].classID) + ")! Removing it!",
                               __LINE__, selfID);
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        // The stored class id picks the transform and the message handlers: it must be the component's.
        m_Component[i].classID = component->GetClassID();
        // Three cases follow. An owner equal to this needs nothing, no owner means that this game
        // object claims the component, and another owner keeps it while the entry here is removed.
        Object* owner = component->GetGameObjectRef().Get();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogGameObjectError(std::string("Component (") + component->GetClassName() +
                                   ") has a broken GameObject reference. Fixing!",
                               __LINE__, selfID);
            ++i;
            continue;
        }
        LogGameObjectError(std::string("Failed to load component (") + component->GetClassName() +
                               ")! Removing it!",
                           __LINE__, selfID);
        // The component's reference to its other owner is left as it is; only this list lets go of
        // it.
        component->SetHideFlags(13);
        m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
    }

    // One transform per game object: an extra one would be destroyed as a plain component while its
    // children still point at it. It is let go like a component of another game object.
    bool transformKept = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        const bool isTransform = component != nullptr && component->GetClassID() == CLASS_Transform;
        // The first transform in list order stays, and each further one is let go.
        if (isTransform && transformKept)
        {
            LogGameObjectError("Game object has more than one Transform. Removing the extra one!", __LINE__,
                               selfID);
            // Detached as well as unlisted, so that RepairGameObjectLink finds no owner and does
            // not bring it back.
            component->SetGameObjectInternal(nullptr);
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        transformKept = transformKept || isTransform;
        ++i;
    }
}

void GameObject::RemoveComponentsOfWrongClass()
{
    for (size_t i = 0; i < m_Component.size();)
    {
        const int classID = m_Component[i].classID;
        // Anything but a component counts as missing: lookups and sending pass it over, and the repair
        // after loading removes it as a component that failed to load.
        Component* component = DynamicObjectCast<Component>(m_Component[i].component.Get());
        // A derived class fits its entry: one listed as CLASS_Component holds any class registered
        // below it, while one listed as CLASS_Transform holds only a transform or something
        // derived from it.
        if (component == nullptr || Object::IsDerivedFrom(component->GetClassID(), classID))
        {
            ++i;
            continue;
        }
        LogGameObjectError(std::string("Component (") + DescribeClassID(component->GetClassID()) +
                               ") is listed as " + DescribeClassID(classID) + " on game object '" +
                               GetName() + "'. Removing it!",
                           __LINE__, GetInstanceID());
        // The component itself is not destroyed; it only loses its place in the list.
        m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(i));
        // Detached, so that its own repair does not attach it again behind the list's back.
        if (component->GetGameObjectRef().Get() == this)
            component->SetGameObjectInternal(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    // Never destroyed, so game objects torn down during process exit can still unlink their nodes.
    static ActiveGameObjectLists* lists = HALVO_NEW(ActiveGameObjectLists, kMemBaseObject)();
    return *lists;
}

// Null puts AddComponentForRepair back on its own fallback.
void SetAddComponentFunction(AddComponentFunction function)
{
    gAddComponentFunction = function;
}

AddComponentFunction GetAddComponentFunction()
{
    return gAddComponentFunction;
}

Component* AddComponentForRepair(GameObject& gameObject, int classID)
{
    // The answer of an installed function is final: when it returns null, the fallback is not
    // tried.
    if (gAddComponentFunction != nullptr)
        return gAddComponentFunction(gameObject, classID);
    return ProduceComponentForRepair(gameObject, classID);
}

size_t GetInvalidComponentCount()
{
    return GetInvalidComponentMap().size();
}

// Null when nothing is recorded for the id. The text belongs to the map entry, so the pointer must
// not be kept past the destruction of the component, which erases that entry.
const char* FindInvalidComponentText(InstanceID instanceID)
{
    InvalidComponentMap& map = GetInvalidComponentMap();
    InvalidComponentMap::const_iterator it = map.find(instanceID);
    return it != map.end() ? it->second.c_str() : nullptr;
}

} // namespace Halvo

// Repairs links only: unlike CheckConsistency it adds no missing transform and records no invalid
// component. Objects of other types are left alone.
void RepairLinksAfterLoad(Object& object)
{
    // By the C++ type, not the class id: a class registered under another class's id must not be
    // taken for a game object or a component.
    if (GameObject* gameObject = dynamic_cast<GameObject*>(&object))
        gameObject->RepairComponentLinks();
    else if (Component* component = dynamic_cast<Component*>(&object))
        component->RepairGameObjectLink();
}

void RegisterClass_Component()
{
    // On an empty registry this leads down to Object, as registering EditorExtension adds its own
    // missing base.
    if (Object::ClassIDToRecord(CLASS_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    Object::RegisterClass(CLASS_Component, CLASS_EditorExtension, "Component",
                          static_cast<int>(sizeof(Component)), &ProduceObject<Component>, false);
}

void RegisterClass_GameObject()
{
    if (Object::ClassIDToRecord(CLASS_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    // Registered with the C++ size (larger than 80 on 64-bit: pointer-sized references and list links).
    Object::RegisterClass(CLASS_GameObject, CLASS_EditorExtension, "GameObject",
                          static_cast<int>(sizeof(GameObject)), &ProduceObject<GameObject>, false);
}
