#pragma once
// The one owner of everything loaded from serialized files. Files are numbered by file index (the
// subclass maps path names to indices), opened on first use and closed when no longer needed; the
// Remapper keeps every file object's instance id so persistent pointers of all files resolve to one
// object and unloaded objects can be read again by id. Objects read through the loading paths wait in a
// thread-loaded list until the main thread integrates them (registers them and calls PostLoad).
//
// Threading: the manager mutex guards the file tables, streams, remapper and active-file stack, and is
// held for a whole load; the integration mutex guards the thread-loaded list and is taken inside it,
// never around it; the object mutex is taken last. The per-frame integration only try-locks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Threads/EventSignal.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

class AwakeQueue;
class Remapper;
class SerializedFile;
struct SerializedFileExternal;

// The caller's progress record: output (may be null) = done x scale / total, or 1 when total is 0.
struct LoadProgress
{
    float* outputProgress;
    float scale;
    int totalItems;
    int currentItem;

    LoadProgress() : outputProgress(nullptr), scale(1.0f), totalItems(0), currentItem(0) {}
    LoadProgress(float* output, float progressScale, int total)
        : outputProgress(output), scale(progressScale), totalItems(total), currentItem(0)
    {
    }
    // done becomes min(done + count, total), then the output is written.
    void AddProgress(int count);
};

// One object read off the main thread's view. Owned by the manager's list from the start of its read
// until it is integrated or extracted; object and completed change only under the integration mutex.
struct ThreadedObjectRecord
{
    InstanceID instanceID;
    Object* object;
    bool completed;
};

class PersistentManager : public PersistentManagerInterface
{
public:
    enum
    {
        kFileCacheBlockSize = 7168,
    };

    // Registers the type renames, creates the remapper and becomes the global manager.
    explicit PersistentManager(int cacheBlockCount);
    // Closes every file; objects still waiting in the thread-loaded list are deleted.
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // File numbering, by the subclass. Indices never shrink or get reused; -1 for none.
    virtual int PathNameToFileIndex(const SerializedFileExternal& external, bool create) = 0;
    virtual int PathNameToFileIndexInternal(const std::string& pathName, bool create) = 0;
    // Empty for an index never handed out.
    virtual std::string FileIndexToPathName(int fileIndex) = 0;
    virtual std::string FileIndexToPathNameCopy(int fileIndex) = 0;

    void Lock();
    void Unlock();

    // An empty real path removes the mapping; an existing mapping of the name stays.
    void SetPathRemap(const std::string& pathName, const std::string& realPath);
    std::string GetRemappedPath(const std::string& pathName);

    // The open file of the index, opened on first use; null when it can't be opened. Valid until the
    // file is unloaded; use under Lock when other threads may unload files.
    SerializedFile* GetStream(int fileIndex);
    SerializedFile* GetSerializedFile(const std::string& pathName);
    // The blocks stay the caller's and must outlive the file.
    bool LoadFromMemory(const std::string& pathName, uint8_t** dataBlocks, size_t startOffset, size_t size);
    bool IsStreamLoaded(const std::string& pathName);
    bool IsMemoryStreamNameLoaded(const std::string& pathName);
    void UnloadStream(const std::string& pathName);
    void UnloadUnusedStreams();

    InstanceID GetInstanceIDFromPathAndFileID(const std::string& pathName, int32_t pathID);
    int GetClassIDFromPathAndFileID(const std::string& pathName, int32_t pathID);
    bool IsObjectAvailable(InstanceID instanceID) override;

    // In the context of the top of the active-file stack; no lock of their own (the reads and writes
    // that call them hold the manager mutex). An empty stack answers 0 and (0, 0).
    InstanceID FileLocationToInstanceID(int32_t fileID, int32_t pathID) override;
    void InstanceIDToFileLocation(InstanceID instanceID, int32_t& fileID, int32_t& pathID) override;

    // Any thread: reads the object into the thread-loaded list (not registered until integrated). An id
    // that waits in the list, or whose object is live (registered), answers that object and reads nothing;
    // a live object belongs to the main thread, which may destroy it (read it under the object lock).
    Object* LoadObjectByInstanceID(InstanceID instanceID);
    // count -1 loads every loadable object, filling pathIDs. 0 when done, 1 when the file can't be
    // opened or the ids can't be reserved. instanceIDs receives one id per path id (0 when skipped).
    int LoadFileCompletely(const std::string& pathName, dynamic_array<int32_t>& pathIDs,
                           dynamic_array<InstanceID>& instanceIDs, int count, bool preallocateIDs,
                           LoadProgress* progress);
    void LoadObjects(const InstanceID* instanceIDs, int count, LoadProgress* progress);
    // Main thread: read, registered and woken (PostLoad mode 1), or integrated when thread-loaded.
    Object* ReadAndActivateObject(InstanceID instanceID);
    bool ReloadObjectFromDisk(Object* object);
    // mode 1 also marks the entry destroyed in its file.
    void DetachObjectFromFile(InstanceID instanceID, int mode);
    void SetupInstanceIDCounters();

    // Thread-loaded objects.
    ThreadedObjectRecord* AddThreadedObjectRecord(InstanceID instanceID);
    // Ends a record's read: the object (may be null) is stored and the record may be integrated.
    void CompleteThreadedObjectRecord(ThreadedObjectRecord* record, Object* object);
    bool HasThreadedObjectsToIntegrate();
    bool IsThreadLoading(InstanceID instanceID);
    Object* FindThreadedObject(InstanceID instanceID);
    // Main thread, per frame; integrates at least one record while the loading thread waits.
    void IntegrateThreadedObjects(float timeLimit);
    // Loading thread: returns once the main thread integrated every record. It waits on an event that every
    // record leaving the list moves, and tells the integration listeners that it waits.
    void WaitForIntegration();
    // Signals moved whenever a loading thread starts to wait for integration or a read record completes,
    // so a main thread can wait for work instead of polling. Any thread; the signal must outlive its
    // registration.
    static void AddIntegrationListener(EventSignal* listener);
    static void RemoveIntegrationListener(EventSignal* listener);
    // True while a loading thread waits in WaitForIntegration.
    bool IsIntegrationRequested() const { return m_IntegrationFlag.load() != 0; }
    Object* ActivateThreadedObject(InstanceID instanceID);
    // Records still being read stay in the list.
    void ExtractThreadedObjects(AwakeQueue& queue);
    void IntegrateAllThreadedObjects();
    void SuppressLoadedOrQueuedIDs(InstanceID* instanceIDs, int count);

    // Only under Lock.
    Remapper& GetRemapper() { return *m_Remapper; }
    size_t GetStreamCount();
    size_t GetActiveFileDepth();

    // PersistentManagerInterface: main-thread and threaded reads.
    Object* ReadObject(int32_t instanceID) override;
    Object* ReadObjectThreaded(int32_t instanceID) override;
    void MakeObjectUnpersistent(int32_t instanceID) override;

protected:
    // Adds a closed stream slot and two empty file-id maps; answers the new file index.
    int AddStream();
    Mutex& GetManagerMutex() { return m_Mutex; }

private:
    typedef std::pair<int32_t, int32_t> IDPair;
    typedef std::vector<IDPair, STLAllocator<IDPair>> IDRemap;
    typedef std::pair<std::string, std::string> PathRemap;
    // The record first, so a record pointer handed out is the node's address.
    struct ThreadedObjectNode
    {
        ThreadedObjectRecord record;
        ThreadedObjectNode* previous;
        ThreadedObjectNode* next;
    };
    class ActiveFileScope;

    bool IsValidFileIndex(int fileIndex) const;
    void CloseStream(int fileIndex);
    void MapExternals(int fileIndex);
    SerializedFile* OpenStreamFromDisk(int fileIndex);
    // Reads (fileIndex, pathID) for the loading paths and files the record; null when nothing was read.
    Object* ReadThreadedObject(int fileIndex, int32_t pathID, InstanceID instanceID, bool isPersistent,
                               bool outOfTurn);
    void AddOutOfTurnID(InstanceID instanceID);
    bool IsOutOfTurn(InstanceID instanceID);
    void ClearOutOfTurnIDs();

    ThreadedObjectNode* FindNode(InstanceID instanceID) const;
    void Unlink(ThreadedObjectNode* node);
    void FreeNode(ThreadedObjectNode* node);
    // Registers the record's object and, with the integration mutex released, wakes it. The integration
    // mutex must be held on entry and is not held on return.
    // Answers the object, or null when there was none or its id was taken (the object is then deleted).
    Object* IntegrateOne(InstanceID instanceID, Object* object);
    // A record is done with (integrated and woken, or extracted).
    void EndIntegration();

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryFileNameMutex;

    std::vector<SerializedFile*, STLAllocator<SerializedFile*>> m_Streams;
    std::vector<IDRemap, STLAllocator<IDRemap>> m_LocalToGlobal;
    std::vector<IDRemap, STLAllocator<IDRemap>> m_GlobalToLocal;
    Remapper* m_Remapper;
    std::vector<PathRemap, STLAllocator<PathRemap>> m_PathRemap;
    int m_CacheBlockCount;
    std::deque<int, STLAllocator<int>> m_ActiveFiles;
    std::set<std::string, std::less<std::string>, STLAllocator<std::string>> m_MemoryFileNames;

    std::atomic<uint8_t> m_IntegrationFlag;
    // Moved when the last record to integrate is done with.
    EventSignal m_IntegratedEvent;
    // Records added and not yet done with: still in the list, or taken off it and still being registered and
    // woken (the list is empty before their integration is over). Read without the integration mutex, so a
    // waiting loading thread never keeps the main thread's integration from taking it.
    std::atomic<size_t> m_RecordsToIntegrate{0};
    MemoryPool m_ThreadedObjectPool;
    ThreadedObjectNode* m_ThreadedHead;
    ThreadedObjectNode* m_ThreadedTail;
    size_t m_ThreadedCount;
    std::set<InstanceID, std::less<InstanceID>, STLAllocator<InstanceID>> m_OutOfTurnIDs;
};

// The global manager; must exist (created at start-up).
PersistentManager& GetPersistentManager();
// Null before start-up created the manager and after it was destroyed.
PersistentManager* GetPersistentManagerPtr();
