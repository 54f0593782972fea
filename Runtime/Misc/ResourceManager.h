#pragma once
// Assets found by name. ResourceManager is the global game manager of manager-table slot 14, loaded
// from the global settings: its container maps lower-case resource paths to objects (several objects
// may share a path) and its dependency list names, per object, the objects that must be loaded with
// it; the scripts' resource loading goes through it. ResourceManager::GetResource looks up the
// engine's built-in assets in the built-in resource table (BuiltinResourceTable.h).
//
// Threading: main thread; the persistent manager's own lock covers id mapping and loading. Returned
// objects stay valid until they are destroyed or unloaded.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Serialize/PersistentPointer.h"

struct ResourceManager_Dependency
{
    typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object>>> Dependencies;

    ResourceManager_Dependency() : m_Dependencies(STLAllocator<PPtr<Object>>(kMemResource)) {}

    PPtr<Object> m_Object;
    Dependencies m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> ResourcePath;
    typedef std::pair<const ResourcePath, PPtr<Object>> ContainerEntry;
    typedef std::multimap<ResourcePath, PPtr<Object>, std::less<ResourcePath>, STLAllocator<ContainerEntry>>
        Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<ResourceManager_Dependency, STLAllocator<ResourceManager_Dependency>> DependentAssets;

    explicit ResourceManager(MemoryLabel label);

    int GetClassID() const override;
    // Its references are followed by the roots of the unused-asset collection, not through it.
    bool IsLeafForGarbageCollection() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The built-in asset of the class (or a class derived from it) under the name; null, with
    // "The resource <name> could not be loaded from the resource file!" logged, when the table has no
    // such row or the object is missing or of another class. Before the table is initialised every
    // name but the two the start-up asks for answers null at once.
    static Object* GetResource(BuiltinResourceTable& table, int classID, const char* name);

    // The container entries whose key equals the lower-cased path; valid until the container changes.
    Range GetPathRange(const std::string& path) const;

    // Loads every object the instance id depends on, transitively, each once; cycles end.
    void PreloadDependencies(InstanceID instanceID);

    // The first object under the path that is of the class (or derived from it), or a game object's
    // first component of that class; its dependencies are preloaded. Null when nothing fits.
    Object* FindResourceOfClass(const std::string& path, int classID);

    // Duplicate paths are kept, in insertion order.
    void AddResource(const std::string& path, Object* object);
    // Keeps the list sorted by the instance id of m_Object.
    void AddDependency(const ResourceManager_Dependency& dependency);
    const Container& GetContainer() const { return m_Container; }
    const DependentAssets& GetDependentAssets() const { return m_DependentAssets; }

    // m_Container ("map" of "pair" records) then m_DependentAssets, after GlobalGameManager's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_ResourceManager; }
    static const char* GetClassStringStatic() { return "ResourceManager"; }

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependency(InstanceID instanceID) const;

    Container m_Container;
    DependentAssets m_DependentAssets;
};

// The built-in asset of class T under the name, through ResourceManager::GetResource.
template <class T> inline T* GetBuiltinResource(const char* name)
{
    return static_cast<T*>(ResourceManager::GetResource(GetResourceManager(), T::GetClassIDStatic(), name));
}

void RegisterClass_ResourceManager();
