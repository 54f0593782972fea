#pragma once
// Test classes and a fixture for the persistent manager: a small asset class (an int and a pointer),
// a probe class whose read asks the manager for file locations, files written with the serialized-file
// writer into a temporary folder or memory, and a fresh manager per test.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Runtime/Utilities/TempFolder.h"

// 12 bytes of data: m_Value, then m_Ref as file id and path id.
class LoadedAsset : public Object
{
public:
    explicit LoadedAsset(MemoryLabel label);
    ~LoadedAsset() override;
    int GetClassID() const override { return CLASS_Texture2D; }
    static int GetClassIDStatic() { return CLASS_Texture2D; }
    void TransferRead(BinaryReadTransfer& transfer) override;
    void PostLoad(int mode) override;
    void PostLoadOnLoadingThread() override;

    int32_t m_Value = -1;
    PPtr<Object> m_Ref;
};

// Its read looks up, inside the read, the file location of the id in s_ProbeID.
class LocationProbe : public Object
{
public:
    explicit LocationProbe(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_TextAsset; }
    void TransferRead(BinaryReadTransfer& transfer) override;

    static InstanceID s_ProbeID;
    int32_t m_FileID = -1;
    int32_t m_PathID = -1;
};

struct AssetEvent
{
    InstanceID instanceID;
    int mode; // -1: PostLoadOnLoadingThread
    bool onMainThread;
};

// Shared by every thread the tests run.
struct AssetLog
{
    std::mutex mutex;
    std::vector<AssetEvent> events;
    std::set<LoadedAsset*> live;
    // Runs inside PostLoadOnLoadingThread when set.
    std::function<void(LoadedAsset&)> onLoadingThread;
    // Runs at the end of a main-thread PostLoad when set.
    std::function<void(LoadedAsset&)> onMainThreadPostLoad;
};
AssetLog& GetAssetLog();
std::vector<AssetEvent> AssetEvents();
// Instances of LoadedAsset alive now with the given instance id.
int LiveAssetsWithID(InstanceID id);

void EnsurePersistentManagerTestClasses();

struct AssetDescription
{
    int32_t pathID;
    int32_t value;
    int32_t refFileID;
    int32_t refPathID;
    int16_t classID = CLASS_Texture2D;
    uint16_t isDestroyed = 0;
};

std::vector<uint8_t> WriteAssetFile(const std::vector<AssetDescription>& objects,
                                    const std::vector<std::string>& externals = {});

class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file into the temporary folder; answers its path.
    std::string WriteFile(const std::string& name, const std::vector<AssetDescription>& objects,
                          const std::vector<std::string>& externals = {});
    // Opens the bytes as a memory file; they live until the test ends.
    bool LoadMemoryFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // Loads every object of the file on this thread into the thread-loaded list.
    dynamic_array<InstanceID> LoadAll(const std::string& path);
    LoadedAsset* Loaded(InstanceID id) { return static_cast<LoadedAsset*>(Object::FindLoadedObjectByID(id)); }

    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_MemoryFiles;
    std::vector<std::unique_ptr<uint8_t*>> m_MemoryBlocks;
};
