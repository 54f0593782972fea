#pragma once
// The identity of objects that come from files: (file index, path id) to instance id and back. Ids are
// positive and even, handed out from a counter; a preallocated range gives the objects of one file
// consecutive ids without entering them in the maps. Owned by the persistent manager and used only under
// its mutex; no lock of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/MemoryPool.h"

// Map nodes come from one pool; a node type larger than the pool's blocks (or an array request) falls
// back to labelled memory, decided by the type alone so deallocation always takes the same road.
template <class T> class RemapperPoolAllocator
{
public:
    typedef T value_type;
    template <class U> struct rebind
    {
        typedef RemapperPoolAllocator<U> other;
    };

    explicit RemapperPoolAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template <class U>
    RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) noexcept : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t count)
    {
        // The pool grows as needed (an exhausted memory manager ends the process), so it never answers null.
        if (UsesPool(count))
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(AllocateAlignedWithLabel(count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16,
                                                        kMemPoolAlloc, kAllocateOptionNone, __FILE__,
                                                        __LINE__));
    }
    void deallocate(T* block, size_t count)
    {
        if (UsesPool(count))
            m_Pool->Deallocate(block);
        else
            FreeWithLabel(block, kMemPoolAlloc);
    }

    MemoryPool* GetPool() const { return m_Pool; }
    template <class U> bool operator==(const RemapperPoolAllocator<U>& other) const
    {
        return m_Pool == other.GetPool();
    }
    template <class U> bool operator!=(const RemapperPoolAllocator<U>& other) const
    {
        return m_Pool != other.GetPool();
    }

private:
    bool UsesPool(size_t count) const
    {
        return count == 1 && m_Pool != nullptr && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 16;
    }
    MemoryPool* m_Pool;
};

struct FileLocation
{
    int fileIndex;
    int32_t pathID;
};

class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1, and (error logged) when the id range is used up. The preallocated file's path
    // ids inside the range answer the range's id without touching the maps.
    InstanceID GetOrCreateInstanceID(int fileIndex, int32_t pathID);
    // False, with (-1, 0), for an id of no file.
    bool InstanceIDToFileLocation(InstanceID id, int& fileIndex, int32_t& pathID) const;
    // Ids in the preallocated range are not in the maps and stay.
    void Remove(InstanceID id);

    // Reserves first = counter + 2 up to first + 2 * largestPathID for fileIndex and moves the counter
    // there. Refused (error logged, nothing changed) for a negative path id, a second range, or a range
    // that would leave the positive 32-bit ids.
    bool PreallocateIDs(int fileIndex, int32_t largestPathID, InstanceID& firstID);
    void ClearPreallocatedIDs();
    bool IsPreallocatedID(InstanceID id) const;
    bool HasPreallocatedRange() const { return m_PreallocatedFileIndex != -1; }

    InstanceID GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Raises the counter to at least minimum (an even value); never lowers it.
    void RaiseHighestInstanceID(InstanceID minimum);
    size_t GetMappedCount() const { return m_InstanceIDToLocation.size(); }
    // For the memory checks of tests.
    const MemoryPool& GetPool() const { return m_Pool; }

private:
    typedef std::pair<int, int32_t> Location;
    typedef std::pair<const Location, InstanceID> LocationEntry;
    typedef std::pair<const InstanceID, Location> IDEntry;
    typedef std::map<Location, InstanceID, std::less<Location>, RemapperPoolAllocator<LocationEntry>>
        LocationToIDMap;
    typedef std::map<InstanceID, Location, std::less<InstanceID>, RemapperPoolAllocator<IDEntry>>
        IDToLocationMap;

    MemoryPool m_Pool;
    LocationToIDMap m_LocationToInstanceID;
    IDToLocationMap m_InstanceIDToLocation;
    InstanceID m_HighestInstanceID;
    InstanceID m_PreallocatedFirstID;
    InstanceID m_PreallocatedLastID;
    int m_PreallocatedFileIndex;
};
