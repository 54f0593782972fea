/*
 * Supplies the asset classes, file builder and fixture behind the persistent manager tests.
 * Descriptions become serialized file bytes, which the manager loads from disk or from memory into
 * LoadedAsset and LocationProbe objects. Each LoadedAsset records its creation, load callbacks and
 * destruction in one log guarded by a mutex, since loading may happen off the main thread.
 * TearDown destroys the manager, then the remaining objects, and resets the shared state for the
 * next test.
 */
#include "tests/Runtime/Serialize/PersistentManagerTestSupport.h"

#include <cstring>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

InstanceID LocationProbe::s_ProbeID = 0;

AssetLog& GetAssetLog()
{
    static AssetLog log;
    return log;
}

// Returns a copy made under the lock, so a test can walk the events while other threads append
// more.
std::vector<AssetEvent> AssetEvents()
{
    AssetLog& log = GetAssetLog();
    std::lock_guard<std::mutex> guard(log.mutex);
    return log.events;
}

// Counts instead of stopping at the first match, so two live objects with the same id show up as
// 2.
int LiveAssetsWithID(InstanceID id)
{
    AssetLog& log = GetAssetLog();
    std::lock_guard<std::mutex> guard(log.mutex);
    int count = 0;
    for (LoadedAsset* asset : log.live)
        count += asset->GetInstanceID() == id ? 1 : 0;
    return count;
}

LoadedAsset::LoadedAsset(MemoryLabel label) : Object(label)
{
    AssetLog& log = GetAssetLog();
    std::lock_guard<std::mutex> guard(log.mutex);
    log.live.insert(this);
}

LoadedAsset::~LoadedAsset()
{
    AssetLog& log = GetAssetLog();
    std::lock_guard<std::mutex> guard(log.mutex);
    log.live.erase(this);
}

void LoadedAsset::TransferRead(BinaryReadTransfer& transfer)
{
    // The order must match the bytes WriteAssetFile appends: the value, then the file id and path
    // id of the reference.
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
}

void LoadedAsset::PostLoad(int mode)
{
    AssetLog& log = GetAssetLog();
    std::function<void(LoadedAsset&)> hook;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        log.events.push_back({GetInstanceID(), mode, IsCurrentThread(Thread::mainThreadId)});
        if (IsCurrentThread(Thread::mainThreadId))
            hook = log.onMainThreadPostLoad;
    }
    // Called on a copy after the lock is released, because a hook that reads the log or deletes an
    // asset locks the same mutex again.
    if (hook)
        hook(*this);
}

void LoadedAsset::PostLoadOnLoadingThread()
{
    AssetLog& log = GetAssetLog();
    std::function<void(LoadedAsset&)> hook;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        // The -1 stands where PostLoad records its mode, as this callback receives none.
        log.events.push_back({GetInstanceID(), -1, IsCurrentThread(Thread::mainThreadId)});
        // Taken on whichever thread runs this, unlike the hook in PostLoad, which is limited to
        // the main thread.
        hook = log.onLoadingThread;
    }
    if (hook)
        hook(*this);
}

// Reads nothing from the stream. It uses the load itself as the moment to ask where s_ProbeID is
// stored, and keeps the answer for the test to inspect.
void LocationProbe::TransferRead(BinaryReadTransfer&)
{
    InstanceIDToFileLocation(s_ProbeID, m_FileID, m_PathID);
}

namespace
{
void RegisterLoadedAssetClasses()
{
    Object::RegisterClass(CLASS_Texture, CLASS_Object, "Texture", sizeof(Object), &ProduceAbstractObject,
                          true);
    Object::RegisterClass(CLASS_Texture2D, CLASS_Texture, "Texture2D", sizeof(LoadedAsset),
                          &ProduceObject<LoadedAsset>, false);
    Object::RegisterClass(CLASS_TextAsset, CLASS_Object, "TextAsset", sizeof(LocationProbe),
                          &ProduceObject<LocationProbe>, false);
}
} // namespace

void EnsurePersistentManagerTestClasses()
{
    RegisterTestClasses({&RegisterClass_Object, &RegisterLoadedAssetClasses});
}

namespace
{
void AppendLE32(std::vector<uint8_t>& bytes, int32_t value)
{
    uint8_t raw[4];
    // Keeps the host's byte order; on a little-endian host the value 1 becomes 01 00 00 00.
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}
} // namespace

std::vector<uint8_t> WriteAssetFile(const std::vector<AssetDescription>& objects,
                                    const std::vector<std::string>& externals)
{
    SerializedFileDescription description;
    for (const AssetDescription& asset : objects)
    {
        SerializedObjectDescription object;
        object.pathID = asset.pathID;
        object.classID = asset.classID;
        object.typeID = asset.classID;
        object.isDestroyed = asset.isDestroyed;
        // Only this class gets a payload, 12 bytes long. Other objects stay empty, which suits
        // LocationProbe because it reads no data.
        if (asset.classID == CLASS_Texture2D)
        {
            AppendLE32(object.data, asset.value);
            AppendLE32(object.data, asset.refFileID);
            AppendLE32(object.data, asset.refPathID);
        }
        description.objects.push_back(object);
    }
    for (const std::string& name : externals)
    {
        SerializedExternalDescription external;
        external.pathName = name;
        description.externals.push_back(external);
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteSerializedFile(description, bytes));
    return bytes;
}

void PersistentManagerTest::SetUp()
{
    EnsurePersistentManagerTestClasses();
    ASSERT_FALSE(m_Folder.Path().empty());
    m_Manager.reset(new PathNamePersistentManager(2));
}

void PersistentManagerTest::TearDown()
{
    // The manager goes first, so the next two checks can confirm that no global pointer to it
    // remains.
    m_Manager.reset();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPersistentManagerInterface(), nullptr);

    AssetLog& log = GetAssetLog();
    std::set<LoadedAsset*> live;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        // Deleting an asset erases it from log.live under this same mutex, so the loop below walks
        // a copy with the lock released.
        live = log.live;
        log.events.clear();
        log.onLoadingThread = nullptr;
        log.onMainThreadPostLoad = nullptr;
    }
    LockObjectMutex();
    for (LoadedAsset* asset : live)
        DeleteObjectNow(asset);
    dynamic_array<Object*> probes;
    // Probes do not enter themselves in the log, so they are looked up by class and gathered
    // before any is deleted.
    Object::FindObjectsOfType(CLASS_TextAsset, &probes, false);
    for (Object* probe : probes)
        DeleteObjectNow(probe);
    UnlockObjectMutex();
    LocationProbe::s_ProbeID = 0;
    SetMachTickSourceOverride(nullptr);
    ResetTimeSinceStartup();
}

std::string PersistentManagerTest::WriteFile(const std::string& name,
                                             const std::vector<AssetDescription>& objects,
                                             const std::vector<std::string>& externals)
{
    const std::vector<uint8_t> bytes = WriteAssetFile(objects, externals);
    const std::string path = m_Folder / name;
    EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    return path;
}

bool PersistentManagerTest::LoadMemoryFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Each file and each block pointer has its own heap allocation owned by the fixture, so
    // addresses given to the manager stay valid when later calls make these lists grow.
    m_MemoryFiles.emplace_back(new std::vector<uint8_t>(bytes));
    m_MemoryBlocks.emplace_back(new uint8_t*(m_MemoryFiles.back()->data()));
    return m_Manager->LoadFromMemory(name, m_MemoryBlocks.back().get(), 0, bytes.size());
}

dynamic_array<InstanceID> PersistentManagerTest::LoadAll(const std::string& path)
{
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> ids;
    // A failed load marks the test as failed but does not stop it; the caller still gets whatever
    // ids were filled in.
    EXPECT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, -1, false, nullptr), 0);
    return ids;
}
