/*
 * Opens serialized files, translates between instance ids and places in those files, and loads
 * objects from them. A path name becomes a file index, which selects the same entry in m_Streams,
 * m_LocalToGlobal and m_GlobalToLocal; GetStream opens the file on demand and MapExternals fills
 * its tables. Reads push their file on m_ActiveFiles, and file ids are resolved against the top of
 * that stack. Loads either queue objects for later integration (ReadThreadedObject) or register
 * and finish them at once (ReadAndActivateObject). m_Mutex is taken before m_IntegrationMutex
 * where both are held.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kPersistentManagerSource = "Runtime/Serialize/PersistentManager";
const char* const kDefaultResourcesName = "library/halvo default resources";

PersistentManager* gPersistentManagerInstance = nullptr;

void LogManagerError(const std::string& message, int line, int instanceID = 0)
{
    LogMessageString(message, 0, kPersistentManagerSource, line, kLogModeError, instanceID);
}

bool IsDefaultResourcesName(const std::string& pathName)
{
    return StrICmp(pathName, kDefaultResourcesName) == 0;
}

// Binary search, so the entries must be sorted by key. On a miss the value is left as the caller
// set it.
template <class Remap> bool FindInRemap(const Remap& remap, int32_t key, int32_t& value)
{
    typename Remap::const_iterator it =
        std::lower_bound(remap.begin(), remap.end(), key,
                         [](const typename Remap::value_type& entry, int32_t k) { return entry.first < k; });
    if (it == remap.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

// Inserting at the lower bound keeps the order FindInRemap depends on. With keys 0 and 2 present,
// key 1 goes between them, while setting key 2 again only replaces its value.
template <class Remap> void SetInRemap(Remap& remap, int32_t key, int32_t value)
{
    typename Remap::iterator it =
        std::lower_bound(remap.begin(), remap.end(), key,
                         [](const typename Remap::value_type& entry, int32_t k) { return entry.first < k; });
    if (it != remap.end() && it->first == key)
        it->second = value;
    else
        remap.insert(it, std::make_pair(key, value));
}

// Orders the path remaps without regard to case. Searching and inserting must both use this order,
// or the binary search would miss entries.
struct PathRemapLess
{
    bool operator()(const std::pair<std::string, std::string>& entry, const std::string& name) const
    {
        return StrICmp(entry.first, name) < 0;
    }
};
} // namespace

// Counts finished items, never past totalItems, and publishes the scaled share: 3 of 4 items with
// a scale of 0.5 give 0.375. Negative counts are ignored, so progress doesn't run backwards.
void LoadProgress::AddProgress(int count)
{
    if (count < 0)
        return;
    // Added in 64 bits, so a large count cannot overflow before the clamp.
    const int64_t done = static_cast<int64_t>(currentItem) + count;
    currentItem = static_cast<int>(std::min<int64_t>(done, totalItems));
    if (outputProgress == nullptr)
        return;
    *outputProgress =
        totalItems == 0 ? 1.0f : static_cast<float>(currentItem) * scale / static_cast<float>(totalItems);
}

// Keeps a file on the active-file stack for the duration of one read.
class PersistentManager::ActiveFileScope
{
public:
    // The manager mutex must be held for as long as the scope lives, since the stack is shared and
    // no lock is taken here.
    ActiveFileScope(PersistentManager& manager, int fileIndex) : m_Manager(manager)
    {
        m_Manager.m_ActiveFiles.push_back(fileIndex);
    }
    // Nested reads end before the read that started them, so the entry removed is the one this
    // scope pushed, whichever way the block is left.
    ~ActiveFileScope() { m_Manager.m_ActiveFiles.pop_back(); }
    ActiveFileScope(const ActiveFileScope&) = delete;
    ActiveFileScope& operator=(const ActiveFileScope&) = delete;

private:
    PersistentManager& m_Manager;
};

// Sets up the tables and the remapper first and publishes the manager last, so code that reaches
// it through the global pointer or the interface finds a remapper in place. Building a second
// manager registers the default type renames again, which adds nothing.
PersistentManager::PersistentManager(int cacheBlockCount)
    : m_Streams(STLAllocator<SerializedFile*>(kMemSerialization)),
      m_LocalToGlobal(STLAllocator<IDRemap>(kMemSerialization)),
      m_GlobalToLocal(STLAllocator<IDRemap>(kMemSerialization)), m_Remapper(nullptr),
      m_PathRemap(STLAllocator<PathRemap>(kMemSerialization)), m_CacheBlockCount(cacheBlockCount),
      m_ActiveFiles(STLAllocator<int>(kMemSerialization)),
      m_MemoryFileNames(std::less<std::string>(), STLAllocator<std::string>(kMemSerialization)),
      m_IntegrationFlag(0),
      m_ThreadedObjectPool(false, "Remapper pool", sizeof(ThreadedObjectNode), 16384, kMemPoolAlloc),
      m_ThreadedHead(nullptr), m_ThreadedTail(nullptr), m_ThreadedCount(0),
      m_OutOfTurnIDs(std::less<InstanceID>(), STLAllocator<InstanceID>(kMemSerialization))
{
    RegisterDefaultTypeNameConversions();
    m_Remapper = HALVO_NEW(Remapper, kMemSerialization)();
    gPersistentManagerInstance = this;
    SetPersistentManagerInterface(this);
}

PersistentManager::~PersistentManager()
{
    // Slots are closed but not removed, so the loop's bound does not change.
    for (size_t i = 0; i < m_Streams.size(); ++i)
        CloseStream(static_cast<int>(i));
    HALVO_DELETE(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
    // A manager built later may have taken over the global pointer or the interface; each is
    // cleared only if it still refers to this one.
    if (gPersistentManagerInstance == this)
        gPersistentManagerInstance = nullptr;
    if (GetPersistentManagerInterface() == this)
        SetPersistentManagerInterface(nullptr);

    // Objects never integrated belong to no one else: they are not in the instance-id map.
    ThreadedObjectNode* node = m_ThreadedHead;
    while (node != nullptr)
    {
        // Read before FreeNode gives the node back to the pool.
        ThreadedObjectNode* next = node->next;
        if (node->record.object != nullptr)
        {
            LockObjectMutex();
            DeleteObjectNow(node->record.object);
            UnlockObjectMutex();
        }
        FreeNode(node);
        node = next;
    }
    m_ThreadedHead = m_ThreadedTail = nullptr;
    m_ThreadedCount = 0;
}

void PersistentManager::Lock()
{
    m_Mutex.Lock();
}

void PersistentManager::Unlock()
{
    m_Mutex.Unlock();
}

// Adds a closed slot and returns its index. The three tables must grow together, because one index
// is used for all of them. The caller holds the manager mutex; pointers and references into the
// tables may be invalid afterwards.
int PersistentManager::AddStream()
{
    m_Streams.push_back(nullptr);
    m_LocalToGlobal.push_back(IDRemap(STLAllocator<IDPair>(kMemSerialization)));
    m_GlobalToLocal.push_back(IDRemap(STLAllocator<IDPair>(kMemSerialization)));
    return static_cast<int>(m_Streams.size() - 1);
}

bool PersistentManager::IsValidFileIndex(int fileIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Streams.size();
}

size_t PersistentManager::GetStreamCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Streams.size();
}

size_t PersistentManager::GetActiveFileDepth()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ActiveFiles.size();
}

// Adds a remap, or removes it when realPath is empty. A name that already has a remap keeps it, so
// giving it another path takes a removal first.
void PersistentManager::SetPathRemap(const std::string& pathName, const std::string& realPath)
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<PathRemap, STLAllocator<PathRemap>>::iterator it =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, PathRemapLess());
    const bool found = it != m_PathRemap.end() && StrICmp(it->first, pathName) == 0;
    if (realPath.empty())
    {
        if (found)
            m_PathRemap.erase(it);
        return;
    }
    if (!found)
        m_PathRemap.insert(it, PathRemap(pathName, realPath));
}

// A name without a remap becomes an absolute path, so the result is never a lookup failure.
std::string PersistentManager::GetRemappedPath(const std::string& pathName)
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<PathRemap, STLAllocator<PathRemap>>::const_iterator it =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, PathRemapLess());
    if (it != m_PathRemap.end() && StrICmp(it->first, pathName) == 0)
        return it->second;
    return PathToAbsolutePath(pathName);
}

// Returns the open file or opens it now; null means a bad index or a file that could not be
// opened. The manager keeps ownership, and the pointer is good only until the slot is closed, so
// callers hold the mutex while using it. They often hold it already on entry, so it must allow
// locking again by the same thread.
SerializedFile* PersistentManager::GetStream(int fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!IsValidFileIndex(fileIndex))
        return nullptr;
    if (m_Streams[fileIndex] != nullptr)
        return m_Streams[fileIndex];
    return OpenStreamFromDisk(fileIndex);
}

SerializedFile* PersistentManager::OpenStreamFromDisk(int fileIndex)
{
    const std::string pathName = FileIndexToPathName(fileIndex);
    if (pathName.empty())
        return nullptr;
    const std::string realPath = GetRemappedPath(pathName);
    if (!IsFileCreated(realPath))
        return nullptr;
    // Decided by the name the file was asked for, not the real path, so a remap does not change
    // how the default resources are opened.
    const uint32_t options = IsDefaultResourcesName(pathName)
                                 ? static_cast<uint32_t>(SerializedFile::kOptionBuiltinResources)
                                 : 0u;

    ResourceImageGroup images;
    for (int type = 0; type < kResourceImageCount; ++type)
    {
        // Resource images are looked for beside the real file, under its full name plus a dot and
        // the type's extension. A missing one is simply left out of the group.
        const std::string imagePath = realPath + "." + GetResourceImageExtension(type);
        if (IsFileCreated(imagePath))
            images.m_Images[type] =
                HALVO_NEW(ResourceImage, kMemResource)(imagePath, type == kResourceImageStreaming);
    }

    SerializedFile* file = HALVO_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeFromFile(realPath, images, kFileCacheBlockSize, m_CacheBlockCount, options, 0))
    {
        // The reader said why; the slot stays closed so the next request tries again.
        HALVO_DELETE(file, kMemSerialization);
        return nullptr;
    }
    // Must be stored before MapExternals, which takes the file from its slot.
    m_Streams[fileIndex] = file;
    MapExternals(fileIndex);
    return file;
}

// Fills the tables between the file ids used inside this file and the manager's file indices. Id 0
// is the file itself and externals count from 1. For file 5 with externals at indices 7 and 9,
// local to global holds 0 to 5, 1 to 7 and 2 to 9, and the other table holds the reverse.
void PersistentManager::MapExternals(int fileIndex)
{
    // Creating an external's index grows the tables, so they are indexed afresh on every step.
    SerializedFile* file = m_Streams[fileIndex];
    const size_t count = file->GetExternalCount();
    // File ids are 32-bit signed numbers, so externals past that range get no entry.
    for (size_t k = 1; k <= count && k <= static_cast<size_t>(INT32_MAX); ++k)
    {
        const int globalIndex = PathNameToFileIndex(file->GetExternal(k - 1), true);
        if (!IsValidFileIndex(globalIndex))
            continue;
        // If two externals lead to the same index, the later id wins here, while both ids still
        // resolve in the other table.
        SetInRemap(m_GlobalToLocal[fileIndex], globalIndex, static_cast<int32_t>(k));
        SetInRemap(m_LocalToGlobal[fileIndex], static_cast<int32_t>(k), globalIndex);
    }
    // Written last, so a file that lists itself as an external still maps its own index to 0.
    SetInRemap(m_GlobalToLocal[fileIndex], fileIndex, 0);
    SetInRemap(m_LocalToGlobal[fileIndex], 0, fileIndex);
}

// Deletes the file and empties its tables, but keeps the slot, so the index stays valid and
// GetStream can open the file again. The tables are refilled at that point, as they describe the
// externals of the file that was open. Callers check first that the file is not being read.
void PersistentManager::CloseStream(int fileIndex)
{
    if (!IsValidFileIndex(fileIndex))
        return;
    HALVO_DELETE(m_Streams[fileIndex], kMemSerialization);
    m_Streams[fileIndex] = nullptr;
    m_LocalToGlobal[fileIndex].clear();
    m_GlobalToLocal[fileIndex].clear();
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& pathName)
{
    Mutex::AutoLock lock(m_Mutex);
    return GetStream(PathNameToFileIndexInternal(pathName, true));
}

// Opens a file from the caller's memory blocks under the given name. The earlier file of that name
// is closed before the new data is parsed, so when parsing fails the slot is left closed and false
// is returned.
bool PersistentManager::LoadFromMemory(const std::string& pathName, uint8_t** dataBlocks, size_t startOffset,
                                       size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = PathNameToFileIndexInternal(pathName, true);
    if (!IsValidFileIndex(fileIndex))
        return false;
    if (std::find(m_ActiveFiles.begin(), m_ActiveFiles.end(), fileIndex) != m_ActiveFiles.end())
    {
        LogManagerError("The serialized file '" + pathName + "' can't be replaced while it is being read.",
                        __LINE__);
        return false;
    }
    // A file already open under that name is replaced, not leaked.
    CloseStream(fileIndex);

    const uint32_t options =
        IsDefaultResourcesName(pathName)
            ? (SerializedFile::kOptionBuiltinResources | SerializedFile::kOptionReadFromFile)
            : SerializedFile::kOptionReadFromFile;
    SerializedFile* file = HALVO_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeFromMemory(pathName, dataBlocks, size, startOffset, options))
    {
        HALVO_DELETE(file, kMemSerialization);
        return false;
    }
    m_Streams[fileIndex] = file;
    MapExternals(fileIndex);
    Mutex::AutoLock nameLock(m_MemoryFileNameMutex);
    m_MemoryFileNames.insert(pathName);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& pathName)
{
    // Only asks: an unknown name gets no index and a closed file is not opened.
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = PathNameToFileIndexInternal(pathName, false);
    return IsValidFileIndex(fileIndex) && m_Streams[fileIndex] != nullptr;
}

bool PersistentManager::IsMemoryStreamNameLoaded(const std::string& pathName)
{
    // Takes the name mutex alone, so the answer does not have to wait for a load that holds the
    // manager mutex.
    Mutex::AutoLock nameLock(m_MemoryFileNameMutex);
    return m_MemoryFileNames.find(pathName) != m_MemoryFileNames.end();
}

void PersistentManager::UnloadStream(const std::string& pathName)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = PathNameToFileIndexInternal(pathName, false);
    if (!IsValidFileIndex(fileIndex))
        return;
    // Closing a file in the middle of its own read would pull the data from under the reader.
    if (std::find(m_ActiveFiles.begin(), m_ActiveFiles.end(), fileIndex) != m_ActiveFiles.end())
    {
        LogManagerError("The serialized file '" + pathName + "' can't be unloaded while it is being read.",
                        __LINE__);
        return;
    }
    CloseStream(fileIndex);
    Mutex::AutoLock nameLock(m_MemoryFileNameMutex);
    m_MemoryFileNames.erase(pathName);
}

// Closes files opened from disk that are not being read; GetStream opens them again when next
// needed. Memory files stay, because their data came from the caller and cannot be fetched again
// from the path.
void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i];
        if (file == nullptr)
            continue;
        const bool active =
            std::find(m_ActiveFiles.begin(), m_ActiveFiles.end(), static_cast<int>(i)) != m_ActiveFiles.end();
        if (file->IsMemoryFile() || active)
        {
            ++kept;
            continue;
        }
        CloseStream(static_cast<int>(i));
        ++closed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized "
                  "files: %d)\n",
                  closed, kept, 0);
}

// Needs only a file index, so the file is not opened and the id says nothing about whether the
// object exists.
InstanceID PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& pathName, int32_t pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->GetOrCreateInstanceID(PathNameToFileIndexInternal(pathName, true), pathID);
}

// Opens the file if needed. The result is -1 when the file can't be opened or doesn't hold the
// object.
int PersistentManager::GetClassIDFromPathAndFileID(const std::string& pathName, int32_t pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = GetStream(PathNameToFileIndexInternal(pathName, true));
    if (file == nullptr || !file->IsAvailable(pathID))
        return -1;
    return file->GetClassID(pathID);
}

// True for an object queued by a threaded load, or one stored in a file that opens and whose class
// is known and not abstract. Checking an id may therefore open its file.
bool PersistentManager::IsObjectAvailable(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    if (IsThreadLoading(instanceID))
        return true;
    int fileIndex;
    int32_t pathID;
    if (!m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, pathID))
        return false;
    SerializedFile* file = GetStream(fileIndex);
    if (file == nullptr || !file->IsAvailable(pathID))
        return false;
    const ClassRecord* record = Object::ClassIDToRecord(file->GetClassID(pathID));
    return record != nullptr && !record->isAbstract;
}

// Turns a reference stored in the file being read into an instance id. The file id only has
// meaning for the top of the active stack: if that file maps id 1 to index 7, the reference (1,
// 20) is object 20 of file 7. A path id of 0, an unmapped file id or no active read gives 0, the
// null reference.
InstanceID PersistentManager::FileLocationToInstanceID(int32_t fileID, int32_t pathID)
{
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    const int topIndex = m_ActiveFiles.back();
    if (!IsValidFileIndex(topIndex))
        return 0;
    int32_t fileIndex = topIndex;
    if (fileID != 0 &&
        (!FindInRemap(m_LocalToGlobal[topIndex], fileID, fileIndex) || !IsValidFileIndex(fileIndex)))
        return 0;
    return m_Remapper->GetOrCreateInstanceID(fileIndex, pathID);
}

// The reverse of FileLocationToInstanceID, again relative to the file on top of the active stack.
// Both results stay 0 unless the whole location is found. An object of the top file itself gets
// file id 0.
void PersistentManager::InstanceIDToFileLocation(InstanceID instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == 0 || m_ActiveFiles.empty())
        return;
    const int topIndex = m_ActiveFiles.back();
    int fileIndex;
    int32_t localPathID;
    if (!IsValidFileIndex(topIndex) ||
        !m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, localPathID))
        return;
    if (fileIndex == topIndex)
    {
        pathID = localPathID;
        return;
    }
    int32_t localFileID;
    if (FindInRemap(m_GlobalToLocal[topIndex], fileIndex, localFileID))
    {
        fileID = localFileID;
        pathID = localPathID;
        return;
    }
    // The top file has no id for the target's file yet, so the target becomes a new external and
    // both tables learn the id. Later references to the same file then find it in the lookup
    // above.
    SerializedFile* topFile = m_Streams[topIndex];
    if (topFile == nullptr || !IsValidFileIndex(fileIndex))
        return;
    SerializedFileExternal external;
    external.pathName = FileIndexToPathNameCopy(fileIndex);
    const int newFileID = topFile->AddExternalReference(external);
    if (newFileID <= 0)
        return;
    SetInRemap(m_GlobalToLocal[topIndex], fileIndex, newFileID);
    SetInRemap(m_LocalToGlobal[topIndex], newFileID, fileIndex);
    fileID = newFileID;
    pathID = localPathID;
}

// Reads one object for later integration. The record is added before the read, so a reference back
// to the same id finds it instead of starting a second read. With outOfTurn set, the id is also
// noted, so the bulk load in progress skips it when its turn comes. The caller holds the manager
// mutex.
Object* PersistentManager::ReadThreadedObject(int fileIndex, int32_t pathID, InstanceID instanceID,
                                              bool isPersistent, bool outOfTurn)
{
    SerializedFile* file = GetStream(fileIndex);
    if (file == nullptr)
        return nullptr;
    ThreadedObjectRecord* record = AddThreadedObjectRecord(instanceID);
    if (outOfTurn)
        AddOutOfTurnID(instanceID);
    Object* object = nullptr;
    {
        // Closed before PostLoadOnLoadingThread, so this file is no longer the one references
        // resolve against at that point.
        ActiveFileScope scope(*this, fileIndex);
        file->ReadObject(pathID, instanceID, CreateForLoadingThread, isPersistent, object);
    }
    {
        // Stored before the loading-thread wake-up, so nested lookups of the id find it.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        record->object = object;
    }
    if (object != nullptr)
        object->PostLoadOnLoadingThread();
    // Reached after a failed read too, with a null object.
    CompleteThreadedObjectRecord(record, object);
    return object;
}

// Loads an object that is needed ahead of its turn, such as one referenced by another. It tries
// the queue, then the live objects, then the file.
Object* PersistentManager::LoadObjectByInstanceID(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        ThreadedObjectNode* node = FindNode(instanceID);
        // The object may still be null here, when its own read has not finished. Returning that
        // null is what ends a cycle of objects that refer to each other.
        if (node != nullptr)
            return node->record.object;
        // A live object is never read again: its copy could not take the id and would be dropped at
        // integration. Looked up under the integration lock, so an object on its way from the list into
        // the map is found on one side or the other.
        Object* live = Object::FindLoadedObjectByIDLocked(instanceID);
        if (live != nullptr)
            return live;
    }
    int fileIndex;
    int32_t pathID;
    if (instanceID == 0 || !m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, pathID))
        return nullptr;
    return ReadThreadedObject(fileIndex, pathID, instanceID, !m_Remapper->IsPreallocatedID(instanceID), true);
}

// Loads count objects of one file, or all loadable ones when count is -1, and returns 0 on success
// or 1 on failure. Entry i of instanceIDs belongs to entry i of pathIDs. With preallocateIDs the
// objects get a reserved range of ids and are read as not persistent; otherwise they use their
// regular ids. A single object that fails to read does not make the call fail.
int PersistentManager::LoadFileCompletely(const std::string& pathName, dynamic_array<int32_t>& pathIDs,
                                          dynamic_array<InstanceID>& instanceIDs, int count,
                                          bool preallocateIDs, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = PathNameToFileIndexInternal(pathName, true);
    SerializedFile* file = GetStream(fileIndex);
    if (file == nullptr)
        return 1;

    if (count == -1)
    {
        pathIDs.clear();
        file->CollectLoadableObjects(pathIDs);
        count = static_cast<int>(pathIDs.size());
        // The number of items is known only now, so the total must be raised before the first
        // AddProgress, which clamps to it.
        if (progress != nullptr)
            progress->totalItems += count;
    }
    else if (count < 0 || static_cast<size_t>(count) > pathIDs.size())
    {
        LogManagerError(FormatString("Can't load %d objects of '%s': %d path ids were given.", count,
                                     pathName.c_str(), static_cast<int>(pathIDs.size())),
                        __LINE__);
        return 1;
    }
    instanceIDs.clear();
    instanceIDs.resize_initialized(static_cast<size_t>(count), 0);

    const bool preallocating = preallocateIDs && count > 0;
    if (preallocating)
    {
        const int32_t* first = pathIDs.data();
        // The reservation has to reach the largest path id, because an id is computed from the
        // path id and not from its position in the list.
        const int32_t largest = *std::max_element(first, first + count);
        const int32_t smallest = *std::min_element(first, first + count);
        InstanceID firstID = 0;
        // A negative path id would land below the range, on ids that belong to others.
        if (smallest < 0)
        {
            LogManagerError(FormatString("Can't reserve instance ids for the negative path id %d of '%s'.",
                                         smallest, pathName.c_str()),
                            __LINE__);
            return 1;
        }
        if (!m_Remapper->PreallocateIDs(fileIndex, largest, firstID))
            return 1;
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = firstID + 2 * pathIDs[i];
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(fileIndex, pathIDs[i]);
        SuppressLoadedOrQueuedIDs(instanceIDs.data(), count);
    }

    // Entries left by loads outside a bulk load would make this load skip objects no one has.
    ClearOutOfTurnIDs();
    for (int i = 0; i < count; ++i)
    {
        const InstanceID id = instanceIDs[i];
        // While A is being read it may pull in B, which is then noted as out of turn. Skipping B
        // here keeps it from being read twice. An id of 0 is skipped as well, and skipped entries
        // still count as progress.
        if (id != 0 && !IsOutOfTurn(id))
            ReadThreadedObject(fileIndex, pathIDs[i], id, !preallocating, false);
        if (progress != nullptr)
            progress->AddProgress(1);
    }
    ClearOutOfTurnIDs();
    // Only after the loop, since objects pulled in during it ask IsPreallocatedID to decide
    // whether they are persistent.
    if (preallocating)
        m_Remapper->ClearPreallocatedIDs();
    return 0;
}

// Loads objects by instance id from whichever files hold them. Ids without a file location are
// passed over, but count as progress.
void PersistentManager::LoadObjects(const InstanceID* instanceIDs, int count, LoadProgress* progress)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    // Works on a copy, because the caller's array is const and the suppression step is given a
    // writable one.
    dynamic_array<InstanceID> ids(kMemSerialization);
    ids.assign(instanceIDs, instanceIDs + count);
    SuppressLoadedOrQueuedIDs(ids.data(), count);
    ClearOutOfTurnIDs();
    for (int i = 0; i < count; ++i)
    {
        const InstanceID id = ids[i];
        int fileIndex;
        int32_t pathID;
        // An id listed twice is read once.
        if (id != 0 && !IsOutOfTurn(id) && !IsThreadLoading(id) &&
            m_Remapper->InstanceIDToFileLocation(id, fileIndex, pathID))
            ReadThreadedObject(fileIndex, pathID, id, true, false);
        if (progress != nullptr)
            progress->AddProgress(1);
    }
    ClearOutOfTurnIDs();
}

// Returns the object ready for use. One waiting in the queue is integrated, a live one is returned
// as it is, and any other is read, registered and finished here. Null means it has no location or
// could not be read.
Object* PersistentManager::ReadAndActivateObject(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Only the test is made under the integration lock; the activation waits until both
        // mutexes are released.
        bool queued;
        {
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            queued = FindNode(instanceID) != nullptr;
        }
        if (!queued)
        {
            object = Object::FindLoadedObjectByIDLocked(instanceID);
            if (object != nullptr)
                return object;
            int fileIndex;
            int32_t pathID;
            if (!m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, pathID))
                return nullptr;
            SerializedFile* file = GetStream(fileIndex);
            if (file == nullptr)
                return nullptr;
            // Destroyed before the manager lock declared further out, so the stack is popped while
            // the mutex is still held.
            ActiveFileScope scope(*this, fileIndex);
            file->ReadObject(pathID, instanceID, CreateAndRegister, !m_Remapper->IsPreallocatedID(instanceID),
                             object);
        }
    }
    if (object == nullptr)
    {
        // Thread-loaded: integrate it now (outside the manager mutex, as its PostLoad may load more).
        object = ActivateThreadedObject(instanceID);
        // Another thread may have integrated the object since the queue was checked, in which case
        // it is now among the live objects.
        return object != nullptr ? object : Object::FindLoadedObjectByIDLocked(instanceID);
    }
    // The manager mutex has been released here, so PostLoad can start further loads without
    // holding up other threads.
    RepairLinksAfterLoad(*object);
    object->PostLoad(1);
    return object;
}

// Reads the stored data into the existing object, so pointers to it stay valid, then repeats the
// steps that follow a load. It fails with a logged error when the id has no file location or the
// file no longer offers the object.
bool PersistentManager::ReloadObjectFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    const InstanceID instanceID = object->GetInstanceID();
    {
        Mutex::AutoLock lock(m_Mutex);
        int fileIndex;
        int32_t pathID;
        if (!m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, pathID))
        {
            LogManagerError("Trying to reload asset from disk that is not stored on disk", __LINE__,
                            instanceID);
            return false;
        }
        SerializedFile* file = GetStream(fileIndex);
        if (file == nullptr || !file->IsAvailable(pathID))
        {
            LogManagerError("Trying to reload asset but can't find object on disk", __LINE__, instanceID);
            return false;
        }
        ActiveFileScope scope(*this, fileIndex);
        // ReadObject takes the pointer by reference, so it gets a copy and the steps after the
        // read keep using the caller's object.
        Object* target = object;
        file->ReadObject(pathID, instanceID, CreateAndRegister, !m_Remapper->IsPreallocatedID(instanceID),
                         target);
    }
    RepairLinksAfterLoad(*object);
    object->PostLoad(1);
    return true;
}

// Breaks the link between an id and its place in a file. Mode 1 also marks the stored object as
// destroyed, which may open the file to do so. An object that isn't loaded is detached too, while
// a loaded one that isn't persistent is left alone.
void PersistentManager::DetachObjectFromFile(InstanceID instanceID, int mode)
{
    Object* object = Object::FindLoadedObjectByIDLocked(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_Mutex);
    if (mode == 1)
    {
        int fileIndex;
        int32_t pathID;
        if (m_Remapper->InstanceIDToFileLocation(instanceID, fileIndex, pathID))
        {
            SerializedFile* file = GetStream(fileIndex);
            if (file != nullptr)
                file->MarkObjectDestroyed(pathID);
        }
    }
    // Must follow the block above, which still needs the location that is removed here.
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::SetupInstanceIDCounters()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Remapper->RaiseHighestInstanceID(10000);
    }
    // Called after the manager mutex is released, as the block above ends its lock.
    Object::LowerInstanceIDCounter();
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    return ReadAndActivateObject(instanceID);
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    // Held over both the search and the load, so no other thread can start loading the same id
    // through the manager in between.
    Mutex::AutoLock lock(m_Mutex);
    // The main thread may have integrated it since the caller looked.
    Object* object = Object::FindLoadedObjectByIDLocked(instanceID);
    return object != nullptr ? object : LoadObjectByInstanceID(instanceID);
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID)
{
    // Mode 0 leaves the stored object in the file unmarked; only the id's link and the persistent
    // state go.
    DetachObjectFromFile(instanceID, 0);
}

// A manager must exist, since the pointer is dereferenced. Code that may run before it is built or
// after it is destroyed should use GetPersistentManagerPtr and test for null.
PersistentManager& GetPersistentManager()
{
    HalvoAssert(gPersistentManagerInstance != nullptr);
    return *gPersistentManagerInstance;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManagerInstance;
}
