/*
 * Finds objects by resource path and loads what they depend on. Transfer fills the path container
 * and the dependency list from stored data; FindResourceOfClass then walks the entries of a path,
 * picks the first object that fits and passes its id to PreloadDependencies. That walk finds
 * entries by binary search, so the dependency list must stay sorted by instance id, which Transfer
 * and AddDependency both see to. GetResource is separate from all this: it searches the built-in
 * table it is given and uses none of the manager's members.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kResourceManagerFile = "Runtime/Misc/ResourceManager";

// One container entry as stored: "first" the path, "second" the object.
struct ResourceContainerPair
{
    ResourceManager::ResourcePath first;
    PPtr<Object> second;

    ResourceContainerPair() : first(STLAllocator<char>(kMemResource)) {}

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        // Strings do not align themselves.
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

// The container's stored form: a "map" holding an array of pairs. The multimap is copied in and out,
// so every visitor sees the entries in the container's order and reads keep duplicates.
struct ResourceContainerField
{
    typedef std::vector<ResourceContainerPair, STLAllocator<ResourceContainerPair>> Pairs;

    ResourceContainerField() : pairs(STLAllocator<ResourceContainerPair>(kMemResource)) {}

    Pairs pairs;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs);
    }
};

// Compares the ids of the owning objects and ignores their dependencies, so a key with only
// m_Object set is enough for a search.
bool DependencyLess(const ResourceManager_Dependency& lhs, const ResourceManager_Dependency& rhs)
{
    return lhs.m_Object.GetInstanceID() < rhs.m_Object.GetInstanceID();
}

// Converts character by character, so "Props/Rock" becomes "props/rock". The result uses temporary
// memory and is meant as a short-lived search key.
ResourceManager::ResourcePath LowerCasePath(const std::string& path)
{
    ResourceManager::ResourcePath lower{STLAllocator<char>(kMemResourceTemp)};
    lower.resize(path.size());
    for (size_t i = 0; i < path.size(); ++i)
        lower[i] = ToLowerChar(path[i]);
    return lower;
}

// Id 0 stands for no object and is answered without a look-up.
Object* ResolveObject(InstanceID instanceID)
{
    return instanceID != 0 ? Object::FindObjectByID(instanceID) : nullptr;
}
} // namespace

ResourceManager::ResourceManager(MemoryLabel label)
    : GlobalGameManager(label),
      m_Container(std::less<ResourcePath>(), STLAllocator<ContainerEntry>(kMemResource)),
      m_DependentAssets(STLAllocator<ResourceManager_Dependency>(kMemResource))
{
}

int ResourceManager::GetClassID() const
{
    return CLASS_ResourceManager;
}

bool ResourceManager::IsLeafForGarbageCollection() const
{
    return true;
}

// One body serves all four visitors. The pointer remap neither reads nor writes, so it passes both
// tests: the entries are copied out, their ids are changed, and they are copied back.
template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);

    ResourceContainerField container;
    if (!TransferFunction::IsReading())
    {
        container.pairs.resize(m_Container.size());
        size_t i = 0;
        for (Container::const_iterator it = m_Container.begin(); it != m_Container.end(); ++it, ++i)
        {
            container.pairs[i].first = it->first;
            container.pairs[i].second = it->second;
        }
    }
    transfer.Transfer(container, "m_Container");
    // Reads fill the container; the pointer remap may have changed the ids.
    if (!TransferFunction::IsWriting())
    {
        // Without the clear, a remap would insert each entry a second time beside the old one.
        m_Container.clear();
        for (const ResourceContainerPair& pair : container.pairs)
            m_Container.insert(ContainerEntry(pair.first, pair.second));
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // The look-ups binary-search by instance id; ids change on reads and remaps.
    if (!TransferFunction::IsWriting())
        SortDependentAssets();
}

void ResourceManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ResourceManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ResourceManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void ResourceManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

Object* ResourceManager::GetResource(BuiltinResourceTable& table, int classID, const char* name)
{
    // The comparisons and the log message below need a real string.
    if (name == nullptr)
        name = "";
    // Before graphics start-up only the two shaders the start-up itself needs may be asked for.
    if (!table.initialised && std::strcmp(name, "Internal-Halo.shader") != 0 &&
        std::strcmp(name, "Internal-GUITexture.shader") != 0)
        return nullptr;

    BuiltinResource key;
    key.name = name;
    key.classID = classID;
    key.localIdentifier = 0;
    key.instanceID = 0;
    BuiltinResourceTable::Resources::const_iterator found =
        std::lower_bound(table.resources.begin(), table.resources.end(), key);
    // The search gives the first row not ordered before the key, which may be a different row or
    // the end, so name and class are checked again. The table must already be sorted for this to
    // work.
    if (found != table.resources.end() && std::strcmp(found->name, name) == 0 && found->classID == classID)
    {
        Object* object = ResolveObject(found->instanceID);
        // Checks the object itself as well as its row, because GetBuiltinResource casts the result
        // with static_cast.
        if (object != nullptr && Object::IsDerivedFrom(object->GetClassID(), classID))
            return object;
    }
    LogMessageString(std::string("The resource ") + name + " could not be loaded from the resource file!", 0,
                     kResourceManagerFile, __LINE__, kLogModeError);
    return nullptr;
}

// The iterators point into the container, not at the temporary key, so they outlive it.
ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(LowerCasePath(path));
}

// Stores the path as given. Callers must pass it in lower case, since look-ups lower-case only
// their own argument.
void ResourceManager::AddResource(const std::string& path, Object* object)
{
    m_Container.insert(ContainerEntry(
        ResourcePath(path.c_str(), path.size(), STLAllocator<char>(kMemResource)), PPtr<Object>(object)));
}

// Inserts behind entries with the same id, so FindDependency keeps returning the one added first.
// The insertion can move entries, which invalidates pointers FindDependency gave out earlier.
void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    m_DependentAssets.insert(
        std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), dependency, &DependencyLess),
        dependency);
}

void ResourceManager::SortDependentAssets()
{
    // A stable sort keeps entries with equal ids in stored order, so the first stored is the one
    // found.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyLess);
}

const ResourceManager_Dependency* ResourceManager::FindDependency(InstanceID instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    DependentAssets::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &DependencyLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

// If A lists B and C, and B lists A, the walk loads B, enters its list, meets A again without
// re-entering it, returns and loads C. An id without an entry loads nothing.
void ResourceManager::PreloadDependencies(InstanceID instanceID)
{
    // Depth first in list order, with an explicit stack so that long chains from data cannot exhaust
    // the thread's stack.
    struct Frame
    {
        // Points into m_DependentAssets, so that list must not change during the walk.
        const ResourceManager_Dependency* entry;
        size_t next;
    };
    std::set<InstanceID, std::less<InstanceID>, STLAllocator<InstanceID>> visited{
        std::less<InstanceID>(), STLAllocator<InstanceID>(kMemResourceTemp)};
    std::vector<Frame, STLAllocator<Frame>> stack{STLAllocator<Frame>(kMemResourceTemp)};

    const ResourceManager_Dependency* root = FindDependency(instanceID);
    if (root == nullptr)
        return;
    visited.insert(instanceID);
    stack.push_back({root, 0});
    while (!stack.empty())
    {
        // The push_back at the end of the loop may move the frames, so this reference must not be
        // used after it.
        Frame& frame = stack.back();
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The index advances before any push, so the frame resumes at its next dependency once the
        // deeper one is popped.
        const InstanceID dependency = frame.entry->m_Dependencies[frame.next++].GetInstanceID();
        if (dependency == 0)
            continue;
        // Loading comes before the visited and entry tests, so objects without a dependency list
        // of their own are loaded too.
        if (Object::FindLoadedObjectByID(dependency) == nullptr)
            ReadObjectFromPersistentManager(dependency);
        if (visited.count(dependency) != 0)
            continue;
        const ResourceManager_Dependency* entry = FindDependency(dependency);
        if (entry == nullptr)
            continue;
        // Marked when pushed, so an id is entered at most once and a cycle cannot grow the stack.
        visited.insert(dependency);
        stack.push_back({entry, 0});
    }
}

Object* ResourceManager::FindResourceOfClass(const std::string& path, int classID)
{
    const Range range = GetPathRange(path);
    for (Container::const_iterator it = range.first; it != range.second; ++it)
    {
        Object* object = ResolveObject(it->second.GetInstanceID());
        // An entry whose object cannot be found does not end the search; a later one under the
        // same path may fit.
        if (object == nullptr)
            continue;
        Object* answer = nullptr;
        // The object itself is tried before its components, so asking for the game object class
        // gives the game object.
        if (Object::IsDerivedFrom(object->GetClassID(), classID))
            answer = object;
        else if (Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(object))
            answer = gameObject->FindComponentDerivedFrom(classID);
        if (answer == nullptr)
            continue;
        // Uses the id of the answer, which for a component is the component's own id and not its
        // game object's.
        PreloadDependencies(answer->GetInstanceID());
        return answer;
    }
    return nullptr;
}

void RegisterClass_ResourceManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_ResourceManager, CLASS_GlobalGameManager, "ResourceManager",
                          static_cast<int>(sizeof(ResourceManager)), &ProduceObject<ResourceManager>, false);
}
