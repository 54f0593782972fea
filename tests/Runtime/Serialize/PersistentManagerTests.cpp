/*
 * Exercises the persistent manager from outside: files are written to a temporary folder or
 * registered from memory, then asked for by path, by path id or by instance id. Most tests follow
 * one loop, in which a path and path id become an instance id, the id loads the object, and the
 * stream is closed or the object detached to see which mappings remain. Ids from files are
 * positive and even, climbing from the remapper's highest id, while the runtime ids used here are
 * negative. Objects loaded through LoadFileCompletely must be integrated before they are looked
 * up. The last test covers LoadProgress alone and needs no manager.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/PersistentManagerTestSupport.h"

namespace
{
// Reads the base for new file ids: with 10000 here, the next ids handed out are 10002 and 10004.
InstanceID Counter(PersistentManager& manager)
{
    return manager.GetRemapper().GetHighestInstanceID();
}
} // namespace

TEST_F(PersistentManagerTest, ConstructionInstallsTheGlobalManager)
{
    EXPECT_EQ(GetPersistentManagerPtr(), m_Manager.get());
    EXPECT_EQ(&GetPersistentManager(), m_Manager.get());
    EXPECT_EQ(GetPersistentManagerInterface(), m_Manager.get());
    // The engine's type renames are known from then on.
    EXPECT_TRUE(IsAllowedTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture2D>"));
    EXPECT_TRUE(IsAllowedTypeNameConversion("Generic Mono", "GUIStyleState"));
}

// The first spelling is the one stored: index 0 answers "Assets/Level.assets" even after a lookup
// in other capitals.
TEST_F(PersistentManagerTest, PathNamesDifferingInASCIICaseShareOneIndex)
{
    EXPECT_EQ(m_Manager->PathNameToFileIndexInternal("Assets/Level.assets", true), 0);
    EXPECT_EQ(m_Manager->PathNameToFileIndexInternal("assets/LEVEL.ASSETS", true), 0);
    EXPECT_EQ(m_Manager->FileIndexToPathName(0), "Assets/Level.assets");
    EXPECT_EQ(m_Manager->FileIndexToPathNameCopy(0), "Assets/Level.assets");

    // Without create an unknown name is -1 and adds nothing.
    EXPECT_EQ(m_Manager->PathNameToFileIndexInternal("other", false), -1);
    // Two spellings and one failed lookup leave a single stream entry, so "Other" below takes
    // index 1.
    EXPECT_EQ(m_Manager->GetStreamCount(), 1u);
    SerializedFileExternal external;
    external.pathName = "Other";
    EXPECT_EQ(m_Manager->PathNameToFileIndex(external, true), 1);
    EXPECT_EQ(m_Manager->PathNameToFileIndexInternal("OTHER", false), 1);

    // Indices never handed out are refused before any table is touched.
    for (int index : {-1, 2, INT_MAX})
    {
        // Indices 0 and 1 exist by now, so 2 is the first one past the end; a bad index answers an
        // empty name and a null stream.
        EXPECT_EQ(m_Manager->FileIndexToPathName(index), "") << index;
        EXPECT_EQ(m_Manager->GetStream(index), nullptr) << index;
    }
}

TEST_F(PersistentManagerTest, PathRemapKeepsTheFirstMappingAndEmptyRemoves)
{
    const std::string real = WriteFile("real.assets", {{1, 5, 0, 0}});
    m_Manager->SetPathRemap("Library/Halvo Default Resources", real);
    // Same name in other capitals, so this counts as a second mapping and is ignored; the lookup
    // below still answers the real file.
    m_Manager->SetPathRemap("library/halvo default resources", m_Folder / "elsewhere");
    EXPECT_EQ(m_Manager->GetRemappedPath("LIBRARY/halvo default resources"), real);

    // The default resources are read with the built-in option.
    SerializedFile* file = m_Manager->GetSerializedFile("library/halvo default resources");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->GetOptions() & SerializedFile::kOptionBuiltinResources, 0u);

    // With the mapping gone, the lookup falls back to the absolute form of the name itself.
    m_Manager->SetPathRemap("library/halvo default resources", "");
    EXPECT_EQ(m_Manager->GetRemappedPath("library/halvo default resources"),
              PathToAbsolutePath("library/halvo default resources"));
}

TEST_F(PersistentManagerTest, FileObjectsGetIdsThatSurviveClosingTheirFile)
{
    const std::string path = WriteFile("a.assets", {{1, 10, 0, 0}, {2, 20, 0, 0}});
    // Sets the starting points for both kinds of id: file ids go up from 10000 and runtime ids go
    // down from -10000, so the two ranges can't meet.
    m_Manager->SetupInstanceIDCounters();
    EXPECT_EQ(Counter(*m_Manager), 10000);
    EXPECT_LE(Object::GetInstanceIDCounter(), -10000);

    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(path, 1), 10002);
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(path, 2), 10004);
    ASSERT_NE(m_Manager->GetSerializedFile(path), nullptr);
    // Closing the stream must not drop the id mapping, or ids already held by pointers would stop
    // matching their objects.
    m_Manager->UnloadStream(path);
    EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(path, 2), 10004);

    // The object is read again by id from the reopened file.
    LoadedAsset* asset = static_cast<LoadedAsset*>(Object::FindObjectByID(10004));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 20);
    EXPECT_TRUE(m_Manager->IsStreamLoaded(path));
    // The asset read from this file is still alive, yet the stream counts as unused: a loaded
    // object does not keep its file open.
    m_Manager->UnloadUnusedStreams();
    EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(path, 1), 10002);
}

// A pointer stores a file id and a path id. File id 0 means the file itself and n means its nth
// external, counted from 1.
TEST_F(PersistentManagerTest, PointersResolveThroughTheFilesExternals)
{
    const std::string other = WriteFile("other.assets", {{5, 50, 0, 0}});
    // Object 1 points into this file, 2 into external 1, 3 at file id 3 of a file with two externals.
    const std::string path =
        WriteFile("main.assets", {{1, 1, 0, 2}, {2, 2, 1, 5}, {3, 3, 3, 7}, {4, 4, 2, 0}},
                  {other, m_Folder / "missing.assets"});
    m_Manager->SetupInstanceIDCounters();
    LoadProgress progress;
    // Starts at -1 so that the final 1.0 can only come from the load writing through
    // outputProgress.
    float output = -1;
    progress.outputProgress = &output;
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> ids;
    // With a count of -1 and an empty path id list, the load takes every object in the file and
    // fills both lists, here with four entries.
    ASSERT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, -1, false, &progress), 0);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(progress.totalItems, 4);
    EXPECT_EQ(progress.currentItem, 4);
    EXPECT_FLOAT_EQ(output, 1.0f);
    // The loaded objects wait in the thread-loaded list until this call registers them; Loaded()
    // below can find them only afterwards.
    m_Manager->IntegrateAllThreadedObjects();

    const InstanceID self2 = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    const InstanceID other5 = m_Manager->GetInstanceIDFromPathAndFileID(other, 5);
    EXPECT_EQ(Loaded(ids[0])->m_Ref.GetInstanceID(), self2);
    EXPECT_EQ(Loaded(ids[1])->m_Ref.GetInstanceID(), other5);
    // File id 3 is past the two externals, so the pointer reads as null. The next one names a
    // valid external but has path id 0, which is null as well.
    EXPECT_EQ(Loaded(ids[2])->m_Ref.GetInstanceID(), 0);
    EXPECT_EQ(Loaded(ids[3])->m_Ref.GetInstanceID(), 0);
    // Dereferencing loads the other file's object.
    Object* target = Loaded(ids[1])->m_Ref.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(static_cast<LoadedAsset*>(target)->m_Value, 50);
    // Every read that put a file on the active stack has taken it off again, including the nested
    // one started by the dereference.
    EXPECT_EQ(m_Manager->GetActiveFileDepth(), 0u);
}

TEST_F(PersistentManagerTest, WrittenLocationsAppendExternalsToTheTopFile)
{
    const std::string b = WriteFile("b.assets", {{5, 0, 0, 0}});
    const std::string d = WriteFile("d.assets", {{9, 0, 0, 0}});
    const std::string a =
        WriteFile("a.assets", {{1, 0, 0, 0, CLASS_TextAsset}, {2, 0, 0, 0, CLASS_TextAsset}},
                  {b, m_Folder / "c.assets"});
    // Outside any read there is no file context.
    int32_t fileID = 9, pathID = 9;
    const InstanceID inB = m_Manager->GetInstanceIDFromPathAndFileID(b, 5);
    // Both outputs start at 9, so the zeros checked below show that they are written even when
    // there is no active file.
    m_Manager->InstanceIDToFileLocation(inB, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(m_Manager->FileLocationToInstanceID(0, 1), 0);

    struct Case
    {
        InstanceID id;
        int32_t fileID;
        int32_t pathID;
    };
    const InstanceID inD = m_Manager->GetInstanceIDFromPathAndFileID(d, 9);
    const InstanceID inA = m_Manager->GetInstanceIDFromPathAndFileID(a, 2);
    // a.assets lists b as external 1 and c as 2. An id in d is in neither, so d is appended as 3,
    // and asking again must reuse 3 instead of adding a fourth. An id in a itself gives file id 0;
    // the runtime id and the null id give 0 and 0.
    const Case cases[] = {
        {inB, 1, 5}, {inD, 3, 9}, {inD, 3, 9}, {inA, 0, 2}, {-24, 0, 0}, {0, 0, 0},
    };
    const InstanceID probeID = m_Manager->GetInstanceIDFromPathAndFileID(a, 1);
    for (const Case& c : cases)
    {
        // The read receives nothing but the transfer, so the id to look up is handed over in a
        // static, which must be set before the load.
        LocationProbe::s_ProbeID = c.id;
        // Each probe read runs with a.assets on top of the active-file stack.
        LocationProbe* probe = static_cast<LocationProbe*>(m_Manager->LoadObjectByInstanceID(probeID));
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->m_FileID, c.fileID) << c.id;
        EXPECT_EQ(probe->m_PathID, c.pathID) << c.id;
        // Takes the probe out of the thread-loaded list before it is deleted. It has to be gone
        // before the next round, so that the same id is read from the file again with a new
        // s_ProbeID.
        m_Manager->ActivateThreadedObject(probe->GetInstanceID());
        LockObjectMutex();
        DeleteObjectNow(probe);
        UnlockObjectMutex();
    }
    SerializedFile* file = m_Manager->GetSerializedFile(a);
    ASSERT_EQ(file->GetExternalCount(), 3u);
    // GetExternal counts from 0 while file ids count from 1, so file id 3 is entry 2.
    EXPECT_EQ(file->GetExternal(2).pathName, d);
}

TEST_F(PersistentManagerTest, UnloadUnusedStreamsKeepsMemoryFiles)
{
    const std::string one = WriteFile("one.assets", {{1, 1, 0, 0}});
    const std::string two = WriteFile("two.assets", {{1, 2, 0, 0}});
    ASSERT_TRUE(LoadMemoryFile("BuildPlayer-Level", WriteAssetFile({{1, 3, 0, 0}})));
    ASSERT_NE(m_Manager->GetSerializedFile(one), nullptr);
    ASSERT_NE(m_Manager->GetSerializedFile(two), nullptr);
    EXPECT_TRUE(m_Manager->IsMemoryStreamNameLoaded("BuildPlayer-Level"));

    // Capturing starts only after the files are open, since the whole console text is compared
    // below.
    LogCapture log;
    m_Manager->UnloadUnusedStreams();
    EXPECT_EQ(
        log.Console(),
        "Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
    EXPECT_FALSE(m_Manager->IsStreamLoaded(one));
    EXPECT_FALSE(m_Manager->IsStreamLoaded(two));
    // Two disk files close and the memory file stays, which is the "now loaded: 1" in the message.
    EXPECT_TRUE(m_Manager->IsStreamLoaded("BuildPlayer-Level"));

    // A memory file's object loads by id; unloading the stream forgets the name.
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID("BuildPlayer-Level", 1);
    LoadedAsset* asset = static_cast<LoadedAsset*>(Object::FindObjectByID(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 3);
    m_Manager->UnloadStream("BuildPlayer-Level");
    EXPECT_FALSE(m_Manager->IsMemoryStreamNameLoaded("BuildPlayer-Level"));
    EXPECT_FALSE(m_Manager->IsStreamLoaded("BuildPlayer-Level"));
}

TEST_F(PersistentManagerTest, LoadingAMemoryFileAgainReplacesTheOpenOne)
{
    // The two names differ only in case and so share one stream index; the second load must take
    // over that entry, which the value 4 and the stream count of 1 both show.
    ASSERT_TRUE(LoadMemoryFile("bundle", WriteAssetFile({{1, 3, 0, 0}})));
    ASSERT_TRUE(LoadMemoryFile("Bundle", WriteAssetFile({{1, 4, 0, 0}})));
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID("bundle", 1);
    LoadedAsset* asset = static_cast<LoadedAsset*>(Object::FindObjectByID(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 4);
    EXPECT_EQ(m_Manager->GetStreamCount(), 1u);
}

TEST_F(PersistentManagerTest, PreallocatedLoadGivesRangeIdsThatAreNotPersistent)
{
    const std::string path = WriteFile("level0", {{1, 1, 0, 5}, {2, 2, 0, 0}, {5, 5, 0, 0}});
    // Each range id is a base plus twice the path id. From 10010 the base is 10012, so path ids 1,
    // 2 and 5 give 10014, 10016 and 10022. Gaps between path ids leave unused ids, and the counter
    // ends at the largest.
    m_Manager->GetRemapper().RaiseHighestInstanceID(10010);
    dynamic_array<int32_t> pathIDs;
    pathIDs.push_back(1);
    pathIDs.push_back(2);
    pathIDs.push_back(5);
    dynamic_array<InstanceID> ids;
    ASSERT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, 3, true, nullptr), 0);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], 10014);
    EXPECT_EQ(ids[1], 10016);
    EXPECT_EQ(ids[2], 10022);
    EXPECT_EQ(Counter(*m_Manager), 10022);
    m_Manager->IntegrateAllThreadedObjects();

    // Pointers inside the file took range ids too.
    EXPECT_EQ(Loaded(10014)->m_Ref.GetInstanceID(), 10022);
    for (InstanceID id : {10014, 10016, 10022})
    {
        int fileIndex;
        int32_t pathID;
        // The remapper holds no file location for range ids, which is why these objects do not
        // count as persistent.
        EXPECT_FALSE(m_Manager->GetRemapper().InstanceIDToFileLocation(id, fileIndex, pathID)) << id;
        ASSERT_NE(Loaded(id), nullptr);
        EXPECT_FALSE(Loaded(id)->IsPersistent());
    }
    // Detaching leaves them and their file alone.
    m_Manager->DetachObjectFromFile(10016, 1);
    EXPECT_EQ(m_Manager->GetClassIDFromPathAndFileID(path, 2), CLASS_Texture2D);
    // The ordinary ids continue after the range.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(path, 1), 10024);
}

TEST_F(PersistentManagerTest, PreallocationThatDoesNotFitIsRefused)
{
    const std::string path = WriteFile("level1", {{1, 1, 0, 0}, {4, 4, 0, 0}});
    struct Case
    {
        InstanceID counter;
        int32_t pathIDs[2];
        const char* message;
    };
    // Path id 4 needs an id 2 + 2 * 4 = 10 above the counter, and the first case leaves room for
    // only 5. The second case has a path id below zero, for which the range has no place.
    const Case cases[] = {
        {INT32_MAX - 5, {1, 4}, "would overflow the instance id range"},
        {10000, {-2, 4}, "negative path id -2"},
    };
    for (const Case& c : cases)
    {
        m_Manager->GetRemapper().RaiseHighestInstanceID(c.counter);
        // Read back from the remapper instead of taken from the case, so the check below holds
        // whatever value the raise left.
        const InstanceID before = Counter(*m_Manager);
        dynamic_array<int32_t> pathIDs;
        pathIDs.push_back(c.pathIDs[0]);
        pathIDs.push_back(c.pathIDs[1]);
        dynamic_array<InstanceID> ids;
        LogCapture log;
        EXPECT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, 2, true, nullptr), 1);
        EXPECT_TRUE(log.HasMessage(c.message)) << c.message;
        // A refused load leaves nothing behind: no queued objects, no moved counter and no open
        // range that a later load could pick ids from.
        EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
        EXPECT_EQ(Counter(*m_Manager), before);
        EXPECT_FALSE(m_Manager->GetRemapper().HasPreallocatedRange());
    }
    // More objects asked for than path ids given.
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> ids;
    LogCapture log;
    EXPECT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, 3, false, nullptr), 1);
    EXPECT_TRUE(log.HasMessage("Can't load 3 objects"));
}

TEST_F(PersistentManagerTest, DetachingAPersistentObjectForgetsItsLocation)
{
    const std::string path = WriteFile("assets", {{1, 1, 0, 0}, {2, 2, 0, 0}});
    const InstanceID first = m_Manager->GetInstanceIDFromPathAndFileID(path, 1);
    const InstanceID second = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    LoadedAsset* asset = static_cast<LoadedAsset*>(Object::FindObjectByID(first));
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->IsPersistent());

    // Mode 1 also marks the entry destroyed in its file.
    m_Manager->DetachObjectFromFile(first, 1);
    EXPECT_FALSE(asset->IsPersistent());
    EXPECT_EQ(m_Manager->GetClassIDFromPathAndFileID(path, 1), -1);
    // The location is free again after the detach, so asking for it hands out a new id; the old
    // one stays with the detached object.
    EXPECT_NE(m_Manager->GetInstanceIDFromPathAndFileID(path, 1), first);

    // Destroying goes through the same road (mode 0: the entry stays).
    LoadedAsset* other = static_cast<LoadedAsset*>(Object::FindObjectByID(second));
    ASSERT_NE(other, nullptr);
    DestroySingleObject(other);
    EXPECT_EQ(m_Manager->GetClassIDFromPathAndFileID(path, 2), CLASS_Texture2D);
    EXPECT_NE(m_Manager->GetInstanceIDFromPathAndFileID(path, 2), second);
}

// Repeated lookups return the one live instance, and the log holds a single PostLoad event however
// many ways the id is asked for.
TEST_F(PersistentManagerTest, MainThreadReadRegistersAndWakesOnce)
{
    const std::string path = WriteFile("assets", {{1, 7, 0, 0}});
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID(path, 1);
    Object* object = Object::FindObjectByID(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(id), object);
    EXPECT_EQ(Object::FindObjectByID(id), object);
    EXPECT_EQ(m_Manager->ReadAndActivateObject(id), object);
    const std::vector<AssetEvent> events = AssetEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mode, 1);
    EXPECT_EQ(LiveAssetsWithID(id), 1);
    // Ids of no file and runtime ids load nothing.
    EXPECT_EQ(m_Manager->ReadAndActivateObject(id + 200), nullptr);
    EXPECT_EQ(ReadObjectFromPersistentManager(-12), nullptr);
}

TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheObjectOrSaysWhyNot)
{
    const std::string path = WriteFile("assets", {{1, 7, 0, 0}});
    const InstanceID id = m_Manager->GetInstanceIDFromPathAndFileID(path, 1);
    LoadedAsset* asset = static_cast<LoadedAsset*>(Object::FindObjectByID(id));
    ASSERT_NE(asset, nullptr);
    // Changes the value in memory only, so that getting 7 back proves the reload read the file;
    // the object keeps its address and id.
    asset->m_Value = 99;
    EXPECT_TRUE(m_Manager->ReloadObjectFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 7);
    EXPECT_EQ(Loaded(id), asset);

    LoadedAsset* runtime = static_cast<LoadedAsset*>(
        Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(runtime, nullptr);
    {
        LogCapture log;
        EXPECT_FALSE(m_Manager->ReloadObjectFromDisk(runtime));
        EXPECT_TRUE(log.HasMessage("Trying to reload asset from disk that is not stored on disk"));
    }
    // Closing the stream first forces the reload to open the path again, and by then the file is
    // gone.
    m_Manager->UnloadStream(path);
    ASSERT_TRUE(DeleteFileOrDirectory(path));
    {
        LogCapture log;
        EXPECT_FALSE(m_Manager->ReloadObjectFromDisk(asset));
        EXPECT_TRUE(log.HasMessage("Trying to reload asset but can't find object on disk"));
    }
}

TEST_F(PersistentManagerTest, CorruptedFilesAreReportedEachTimeAndStayClosed)
{
    std::vector<uint8_t> bytes = WriteAssetFile({{1, 1, 0, 0}});
    // Half of a valid file: the start is genuine but the data ends too early.
    bytes.resize(bytes.size() / 2);
    const std::string path = m_Folder / "broken.assets";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    const std::string message = "Failed to read file '" + path + "' because it is corrupted.";
    LogCapture log;
    EXPECT_EQ(m_Manager->GetSerializedFile(path), nullptr);
    // The failure is not remembered: each attempt opens the file anew and logs again, giving two
    // messages here and a third from LoadFileCompletely.
    EXPECT_EQ(m_Manager->GetSerializedFile(path), nullptr);
    EXPECT_EQ(log.CountMessages(message), 2u);
    EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> ids;
    EXPECT_EQ(m_Manager->LoadFileCompletely(path, pathIDs, ids, -1, false, nullptr), 1);
    EXPECT_EQ(log.CountMessages(message), 3u);
    EXPECT_FALSE(LoadMemoryFile("broken-memory", bytes));
    // A failed memory load must not leave its name registered, or later lookups would find a
    // stream that never opened.
    EXPECT_FALSE(m_Manager->IsMemoryStreamNameLoaded("broken-memory"));

    // A file that does not exist stays closed without a message.
    log.Clear();
    EXPECT_EQ(m_Manager->GetSerializedFile(m_Folder / "absent.assets"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PersistentManagerTest, ObjectAvailabilityFollowsTheFileAndTheClass)
{
    const std::string path = WriteFile(
        "assets",
        {{1, 1, 0, 0}, {2, 2, 0, 0, CLASS_Texture2D, 1}, {3, 0, 0, 0, CLASS_Texture}, {4, 0, 0, 0, 200}});
    struct Case
    {
        int32_t pathID;
        bool available;
    };
    // Object 1 is plain, 2 is flagged destroyed in the file, and 9 has no entry. Objects 3 and 4
    // have intact entries, so it is their class ids that rule them out.
    const Case cases[] = {{1, true}, {2, false}, {3, false}, {4, false}, {9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->IsObjectAvailable(m_Manager->GetInstanceIDFromPathAndFileID(path, c.pathID)),
                  c.available)
            << c.pathID;
    EXPECT_FALSE(m_Manager->IsObjectAvailable(-24));
    // An id being loaded is available even before its file entry is known.
    m_Manager->AddThreadedObjectRecord(40000);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(40000));
}

TEST(LoadProgress, ScalesDoneByTotalAndClampsAtTotal)
{
    struct Case
    {
        int total;
        float scale;
        std::vector<int> steps;
        int done;
        float output;
    };
    // The output is done / total * scale: 2 of 4 at 0.9 gives 0.45, and 5 of 10 at 2.0 gives 1.0.
    // Steps of 3 and 3 stop at the total of 4. A total of 0 counts nothing and reports 1.0
    // whatever the scale, which avoids dividing by zero.
    const Case cases[] = {
        {4, 1.0f, {1}, 1, 0.25f}, {4, 0.9f, {1, 1}, 2, 0.45f}, {4, 1.0f, {3, 3}, 4, 1.0f},
        {0, 0.5f, {1}, 0, 1.0f},  {10, 2.0f, {5}, 5, 1.0f},    {3, 1.0f, {0}, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so an output that is never written fails, even in the case whose
        // only step is 0.
        float output = -1.0f;
        LoadProgress progress(&output, c.scale, c.total);
        for (int step : c.steps)
            progress.AddProgress(step);
        EXPECT_EQ(progress.currentItem, c.done) << c.total;
        EXPECT_FLOAT_EQ(output, c.output) << c.total;
    }
    // Without an output only the count moves.
    LoadProgress silent(nullptr, 1.0f, 2);
    silent.AddProgress(1);
    EXPECT_EQ(silent.currentItem, 1);
}
