/*
 * Frees loaded objects that nothing in use refers to, as a mark and sweep over everything in
 * memory. Marks live in each object's temporary flags: a first pass follows persistent pointers
 * from the roots, then a managed collection shows which wrappers are still held, and a second pass
 * can add the objects behind those. The sweep runs under the persistent manager's lock and the
 * object mutex, taking unused game objects first, then scripts, then other objects. Script code
 * can run between the steps, so lists that outlive a step hold instance ids, which are looked up
 * again before use.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <cstdint>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Marks in the temporary bits of the hide-flag word (0x10, 0x20, 0x40 of the whole word).
const uint32_t kQueued = 0x10u >> Object::kTemporaryFlagsShift;
// Set once the object's references have been visited or need no visit. Queued without used means
// the object is still waiting on the stack, and the sweep tests this bit alone.
const uint32_t kUsed = 0x20u >> Object::kTemporaryFlagsShift;
// Set on a script component whose managed wrapper did not survive the collection.
const uint32_t kInstanceLost = 0x40u >> Object::kTemporaryFlagsShift;
const uint32_t kQueuedAndUsed = kQueued | kUsed;

const int kHideFlagDontUnload = 4;
const uint32_t kGarbageCollectTransferFlags = 0x2002000u;

void CollectManagedGarbageDefault() {}
bool CanBeDeletedDefault(Object&)
{
    return true;
}
void RebuildMonoInstanceDefault(Object&) {}

// The entries are never null, because the setter puts these defaults in place of null hooks. Calls
// through the table therefore need no check.
GarbageCollectScriptingHooks gHooks = {&CollectManagedGarbageDefault, &CanBeDeletedDefault,
                                       &RebuildMonoInstanceDefault};
bool gScriptingHooksInstalled = false;

inline bool HasFlag(const Object& object, uint32_t flag)
{
    return (object.GetTemporaryFlags() & flag) != 0;
}

inline void AddFlags(Object& object, uint32_t flags)
{
    // Setting replaces the whole temporary field, so the old bits are merged in. A lost-instance
    // mark thus survives a later queued mark.
    object.SetTemporaryFlags(object.GetTemporaryFlags() | flags);
}

inline bool IsScriptComponent(const Object& object)
{
    return Object::IsDerivedFrom(object.GetClassID(), CLASS_MonoBehaviour);
}

inline bool IsNeverUnloaded(const Object& object)
{
    return (object.GetHideFlags() & kHideFlagDontUnload) != 0;
}

// Follows persistent pointers from the roots; every reached object ends with the used mark.
class GarbageCollector : public GenerateIDFunctor
{
public:
    GarbageCollector() : m_Stack(kMemDynamicArray), m_Current(nullptr) {}

    // Only objects in memory are reached: the collection never loads anything.
    InstanceID MapInstanceID(InstanceID id, uint32_t) override
    {
        // Zero is the null reference. Every path returns the id unchanged, so the remapping
        // transfer serves purely as a visitor and leaves the object's references as they were.
        if (id == 0)
            return id;
        Object* object = Object::FindLoadedObjectByID(id);
        // The queued test ends cycles: if A refers to B and B back to A, visiting B finds A
        // already queued and does not push it again.
        if (object != nullptr && !HasFlag(*object, kQueued))
            Mark(*object);
        return id;
    }

    // Leaves need no visit: they are used at once.
    void Mark(Object& object)
    {
        if (object.IsLeafForGarbageCollection())
            AddFlags(object, kQueuedAndUsed);
        else
        {
            // Marked when pushed, not when popped, so an object reached from several places enters
            // the stack once.
            AddFlags(object, kQueued);
            m_Stack.push_back(&object);
        }
    }

    void Propagate()
    {
        // An explicit stack replaces recursion, so long reference chains do not deepen the call
        // stack. Visiting an object calls MapInstanceID for its references, which may push more
        // work before the next round.
        PPtrRemapTransfer transfer(*this, kGarbageCollectTransferFlags, false);
        while (!m_Stack.empty())
        {
            Object* object = m_Stack.back();
            m_Stack.pop_back();
            if (object == nullptr)
                continue;
            m_Current = object;
            object->TransferRemapPPtrs(transfer);
            AddFlags(*object, kQueuedAndUsed);
        }
        m_Current = nullptr;
    }

    // A scene game object is used with all of its components; its transform's links to the rest of the
    // hierarchy need no visit because every scene game object is a root of its own.
    void MarkRootsAndPropagate(const dynamic_array<Object*>& roots)
    {
        for (Object* root : roots)
        {
            GameObject* gameObject = DynamicObjectCast<GameObject>(root);
            // A persistent game object among the roots takes the other branch and has its
            // references visited like any other object.
            if (gameObject != nullptr && !gameObject->IsPersistent())
            {
                AddFlags(*gameObject, kQueuedAndUsed);
                GameObject::ComponentList& components = gameObject->GetComponentList();
                for (size_t i = 0; i < components.size(); ++i)
                {
                    Object* component = LoadedComponent(components[i].component);
                    if (component == nullptr || HasFlag(*component, kQueued))
                        continue;
                    // The transform gets both marks without being pushed, so its parent and child
                    // links are never followed from here.
                    if (components[i].classID == CLASS_Transform)
                        AddFlags(*component, kQueuedAndUsed);
                    else
                        Mark(*component);
                }
            }
            else if (root != nullptr && !HasFlag(*root, kQueued))
                Mark(*root);
        }
        // Runs only after every root is marked, so references between scene objects find them
        // already queued. With an empty root list it still works off whatever Mark has pushed
        // since the last call.
        Propagate();
    }

    // The object whose references are being visited; null outside a propagation.
    Object* GetCurrentObject() const { return m_Current; }

private:
    static Object* LoadedComponent(DirectObjectRef& reference)
    {
        // An unresolved reference is looked up among loaded objects only. A component that is not
        // in memory gives null and the caller skips it.
        if (reference.IsResolved())
            return reference.Get();
        return Object::FindLoadedObjectByID(reference.GetInstanceID());
    }

    dynamic_array<Object*> m_Stack;
    Object* m_Current;
};

// The persistent manager's lock comes before the object mutex wherever both are held.
class DeletionLock
{
public:
    // The manager is remembered so that the destructor unlocks the same one that was locked.
    // Without a manager only the object mutex is taken.
    DeletionLock() : m_Manager(GetPersistentManagerPtr())
    {
        if (m_Manager != nullptr)
            m_Manager->Lock();
        LockObjectMutex();
    }
    ~DeletionLock()
    {
        UnlockObjectMutex();
        if (m_Manager != nullptr)
            m_Manager->Unlock();
    }
    // A copy would release both locks a second time.
    DeletionLock(const DeletionLock&) = delete;
    DeletionLock& operator=(const DeletionLock&) = delete;

private:
    PersistentManager* m_Manager;
};
} // namespace

void SetGarbageCollectScriptingHooks(const GarbageCollectScriptingHooks& hooks)
{
    gHooks.collectManagedGarbage =
        hooks.collectManagedGarbage != nullptr ? hooks.collectManagedGarbage : &CollectManagedGarbageDefault;
    gHooks.canBeDeleted = hooks.canBeDeleted != nullptr ? hooks.canBeDeleted : &CanBeDeletedDefault;
    gHooks.rebuildMonoInstance =
        hooks.rebuildMonoInstance != nullptr ? hooks.rebuildMonoInstance : &RebuildMonoInstanceDefault;
    // Only the collection hook decides whether hooks count as installed. A table that sets just
    // canBeDeleted is used but still reported as not installed.
    gScriptingHooksInstalled = hooks.collectManagedGarbage != nullptr;
}

bool AreGarbageCollectScriptingHooksInstalled()
{
    return gScriptingHooksInstalled;
}

GarbageCollectScriptingHooks GetGarbageCollectScriptingHooks()
{
    return gHooks;
}

void GarbageCollectSharedAssets(bool includeManagedReferences)
{
    const uint64_t startTicks = mach_absolute_time();
    const int liveAtStart = static_cast<int>(Object::GetLoadedObjectCount());

    // Ids rather than pointers wherever script code runs in between: what no longer resolves is skipped.
    dynamic_array<Object*> objects(kMemDynamicArray);
    dynamic_array<InstanceID> withWrapper(kMemDynamicArray);
    dynamic_array<Object*> roots(kMemDynamicArray);
    dynamic_array<InstanceID> gameObjects(kMemDynamicArray);
    dynamic_array<InstanceID> unusedScripts(kMemDynamicArray);
    dynamic_array<InstanceID> lostInstances(kMemDynamicArray);
    dynamic_array<InstanceID> unused(kMemDynamicArray);

    Object::FindObjectsOfType(CLASS_Object, &objects, false);
    for (Object* object : objects)
    {
        // Marks are not cleared at the end of a run, so leftovers from the previous one must go
        // before anything is marked.
        object->SetTemporaryFlags(0);
        if (object->GetCachedScriptingObject() != nullptr)
            withWrapper.push_back(object->GetInstanceID());
        if (object->GetClassID() == CLASS_AssetBundle)
            roots.push_back(object);
        else if (DynamicObjectCast<GameObject>(object) != nullptr)
        {
            gameObjects.push_back(object->GetInstanceID());
            if (!object->IsPersistent() || IsNeverUnloaded(*object))
                roots.push_back(object);
        }
        else if (IsNeverUnloaded(*object))
            roots.push_back(object);
    }
    // An object can enter the roots twice, for instance a manager that also has the don't-unload
    // flag. The queued test drops the repeat.
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
    {
        Object* manager = GetManagerTable().managers[slot];
        if (manager != nullptr)
            roots.push_back(manager);
    }

    GarbageCollector collector;
    collector.MarkRootsAndPropagate(roots);
    roots.clear();

    // Wrappers only exist with a managed runtime: one that never installed its side would have every
    // script object kept or deleted without a word.
    if (!withWrapper.empty() && !gScriptingHooksInstalled)
        LogMessage(
            "Unloading unused assets with managed objects alive but no scripting hooks installed "
            "(SetGarbageCollectScriptingHooks): no managed collection runs and script objects are not told.",
            0, __FILE__, __LINE__, kLogModeError, 0);

    if (withWrapper.empty())
        gHooks.collectManagedGarbage();
    else
    {
        dynamic_array<InstanceID> weakened(kMemDynamicArray);
        for (InstanceID id : withWrapper)
        {
            Object* object = Object::FindLoadedObjectByID(id);
            // A used script component keeps its strong wrapper, so the collection cannot take its
            // managed state. Everything else is weakened, used or not, to learn whether managed
            // code still holds it.
            if (object == nullptr || (IsScriptComponent(*object) && HasFlag(*object, kUsed)))
                continue;
            object->WeakenScriptingObject();
            weakened.push_back(id);
        }
        gHooks.collectManagedGarbage();
        for (InstanceID id : weakened)
        {
            Object* object = Object::FindLoadedObjectByID(id);
            if (object == nullptr)
                continue;
            const bool survived = object->RestoreScriptingObject();
            // A surviving wrapper means managed code still refers to the object. Without
            // includeManagedReferences that does not count, and the object stays unmarked unless a
            // root reached it.
            if (survived && includeManagedReferences && !HasFlag(*object, kQueued))
                collector.Mark(*object);
            if (IsScriptComponent(*object) && object->GetCachedScriptingObject() == nullptr)
                AddFlags(*object, kInstanceLost);
        }
    }
    // The roots are empty by now: this call only visits what the surviving wrappers queued, so
    // that assets they refer to are kept as well.
    collector.MarkRootsAndPropagate(roots);

    int liveBeforeClosingFiles = 0;
    {
        DeletionLock lock;

        for (InstanceID id : gameObjects)
        {
            GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindLoadedObjectByIDLocked(id));
            if (gameObject != nullptr && !HasFlag(*gameObject, kUsed))
                DestroyGameObjectAndLoadedComponents(*gameObject);
        }

        // The first list may hold dangling pointers after the managed collection and the game
        // object deletions, so it is gathered afresh. The loop below only sorts ids into lists,
        // since deleting during it would invalidate the pointers still to come.
        objects.clear();
        Object::FindObjectsOfType(CLASS_Object, &objects, false);
        for (Object* object : objects)
        {
            if (IsScriptComponent(*object))
            {
                Component& component = static_cast<Component&>(*object);
                GameObject* gameObject = component.GetGameObjectPtr();
                // An unused script without a game object is a candidate for deletion. One that has
                // a game object is left alone unless its instance was lost.
                if (gameObject == nullptr && !HasFlag(component, kUsed))
                    unusedScripts.push_back(component.GetInstanceID());
                else if (HasFlag(component, kInstanceLost))
                {
                    if (gameObject != nullptr)
                        gHooks.rebuildMonoInstance(component);
                    lostInstances.push_back(component.GetInstanceID());
                }
            }
            else if (!HasFlag(*object, kUsed))
            {
                if (DynamicObjectCast<GameObject>(object) != nullptr)
                    LogMessage("Marking game object for unloading BUG", 0, __FILE__, __LINE__, kLogModeError,
                               object->GetInstanceID());
                else
                    unused.push_back(object->GetInstanceID());
            }
        }

        for (InstanceID id : unusedScripts)
        {
            Object* object = Object::FindLoadedObjectByIDLocked(id);
            // The hook can veto: a script it refuses stays loaded although nothing reaches it.
            if (object != nullptr && gHooks.canBeDeleted(*object))
                DeleteObjectNow(object);
        }

        for (InstanceID id : lostInstances)
        {
            Component* component = DynamicObjectCast<Component>(Object::FindObjectByID(id));
            if (component == nullptr)
                continue;
            // With a game object, the component already has its rebuilt instance from the loop
            // above, and its data is now read from disk again. Without one it is deleted.
            if (component->GetGameObjectPtr() != nullptr)
            {
                PersistentManager* manager = GetPersistentManagerPtr();
                if (manager != nullptr)
                    manager->ReloadObjectFromDisk(component);
            }
            else
                DeleteObjectNow(component);
        }

        for (InstanceID id : unused)
        {
            Object* object = Object::FindLoadedObjectByIDLocked(id);
            // Earlier deletions may have taken the object along, so the id can fail to resolve.
            // The don't-unload flag is tested again because it may have been set after the roots
            // were gathered.
            if (object != nullptr && !HasFlag(*object, kUsed) && !IsNeverUnloaded(*object))
                DeleteObjectNow(object);
        }

        // Taken before the streams are closed, so the reported number covers only the sweep. It is
        // a net figure: 1000 objects at the start and 900 here print as 100, even if some were
        // created in between.
        liveBeforeClosingFiles = static_cast<int>(Object::GetLoadedObjectCount());
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager != nullptr)
            manager->UnloadUnusedStreams();
    }
    const int liveAtEnd = static_cast<int>(Object::GetLoadedObjectCount());

    // Nanoseconds to milliseconds: 2500000 gives 2.5.
    const double milliseconds =
        static_cast<double>(TimeToNanoseconds(mach_absolute_time() - startTicks)) / 1000000.0;
    ConsolePrintf(
        "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation took "
        "%f ms.\n",
        liveAtStart - liveBeforeClosingFiles, liveAtEnd, milliseconds);
}
