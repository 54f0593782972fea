// A Data folder written from objects in memory loads back through the persistent manager: every file at
// its name, managers at slot + 1, the preload list at local id 1 and pointers that cross files.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
void EnsureClasses()
{
    // Objects are created by class id below and come back from disk as these classes, so a test
    // that writes another class has to add its registration here.
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_TextAsset, &RegisterClass_PreloadData,
                         &RegisterClass_BuildSettings});
}

// Gives each test an empty-handed writer setting: the temporary folder serves as the project
// folder, so Load can pass bare names such as mainData. The fixture keeps hold of what it creates
// and what it loads, and TearDown destroys both.
class DataFolderWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        m_PreviousProjectFolder = GetProjectFolder();
        SetProjectFolder(m_Folder.Path());
    }
    void TearDown() override
    {
        // The source objects go first, then the manager, then the loaded objects, and the project
        // folder is restored last. Tests must not destroy an object from NewText or NewPreload
        // themselves, as the raw pointer kept here would dangle.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Manager.reset();
        // Loaded objects are kept by instance id and looked up again here, so no pointer from Load
        // has to stay valid until now.
        for (InstanceID id : m_Loaded)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
        SetProjectFolder(m_PreviousProjectFolder);
    }

    // The returned reference stays usable until TearDown, which destroys the object through
    // m_Made.
    TextAsset& NewText(const char* text)
    {
        TextAsset* asset = static_cast<TextAsset*>(
            Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister));
        asset->SetScriptText(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        m_Made.push_back(asset);
        return *asset;
    }
    PreloadData& NewPreload()
    {
        PreloadData* data = static_cast<PreloadData*>(
            Object::CreateByClassID(CLASS_PreloadData, 0, kMemBaseObject, CreateAndRegister));
        m_Made.push_back(data);
        return *data;
    }

    // Reads every object of the file and makes it live; answers path id -> object.
    std::map<int32_t, Object*> Load(const std::string& name)
    {
        // One manager serves all Load calls of a test. Instance ids from different files can
        // therefore be compared, as when a pointer in level0 is matched with an object of
        // sharedassets1.assets.
        if (!m_Manager)
        {
            m_Manager.reset(new PathNamePersistentManager(2));
            // As the player's start-up maps it.
            m_Manager->SetPathRemap(kBuiltinResourcesPath, DataFolderBuiltinResourcesPath(m_Folder.Path()));
        }
        dynamic_array<int32_t> pathIDs;
        dynamic_array<InstanceID> ids;
        // Zero is the success result. A failure is recorded but does not stop the test, so callers
        // check the size of the map.
        EXPECT_EQ(m_Manager->LoadFileCompletely(name, pathIDs, ids, -1, false, nullptr), 0) << name;
        // Integration has to come before the lookups below, which find objects by instance id once
        // they are live.
        m_Manager->IntegrateAllThreadedObjects();
        std::map<int32_t, Object*> objects;
        // The two arrays run in parallel: pathIDs[i] is the local id in the file of the object
        // whose instance id is ids[i].
        for (size_t i = 0; i < ids.size(); ++i)
        {
            m_Loaded.push_back(ids[i]);
            objects[pathIDs[i]] = Object::FindLoadedObjectByID(ids[i]);
        }
        return objects;
    }

    TempFolder m_Folder;
    std::string m_PreviousProjectFolder;
    std::vector<Object*> m_Made;
    std::vector<InstanceID> m_Loaded;
    // Empty until the first Load, so a test that loads nothing creates no manager.
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};

// Level 0 is mainData, which shifts the other levels down by one: level 3 is level2. Shared assets
// keep their index, so the assets of level 1, in file level0, are in sharedassets1.assets.
TEST(DataFolderWriterNames, FollowThePlayersNaming)
{
    EXPECT_EQ(DataFolderLevelFileName(0), "mainData");
    EXPECT_EQ(DataFolderLevelFileName(1), "level0");
    EXPECT_EQ(DataFolderLevelFileName(3), "level2");
    EXPECT_EQ(DataFolderSharedAssetsFileName(0), "sharedassets0.assets");
    EXPECT_EQ(DataFolderSharedAssetsFileName(2), "sharedassets2.assets");
    EXPECT_EQ(DataFolderBuiltinResourcesFileName(), "halvo default resources");
    EXPECT_EQ(DataFolderBuiltinResourcesPath("/app/Data"), "/app/Data/halvo default resources");
}

TEST_F(DataFolderWriterTest, FilesLoadBackWithTheirIdsAndCrossFileReferences)
{
    TextAsset& shared = NewText("shared");
    TextAsset& notPreloaded = NewText("later");
    TextAsset& builtin = NewText("builtin");
    PreloadData& sceneObject = NewPreload();
    sceneObject.AddAsset(PPtr<Object>(&shared));
    sceneObject.AddAsset(PPtr<Object>(&builtin));
    TextAsset& firstScene = NewText("first");

    DataFolderWriter writer;
    // Slot 11 becomes local id 12 in mainData, where the loaded settings are looked up below.
    ASSERT_TRUE(
        writer.AddGlobalManagerData(11, CLASS_BuildSettings, WriteBuildSettingsData({"A.scene", "B.scene"})));
    // The 23 manager slots, 0 to 22, reserve local ids 1 to 23 of mainData even when most are
    // empty, so its first scene object gets 24. A later level has no managers and starts at 1.
    EXPECT_EQ(writer.AddSceneObject(0, firstScene), 24);
    EXPECT_EQ(writer.AddSceneObject(1, sceneObject), 1);
    // Local id 1 belongs to the preload list, so assets count from 2.
    EXPECT_EQ(writer.AddSharedAsset(1, shared), 2);
    // The false argument keeps the asset out of the preload list, yet it is still written and
    // takes the next id.
    EXPECT_EQ(writer.AddSharedAsset(1, notPreloaded, false), 3);
    ASSERT_TRUE(writer.AddBuiltinResource(builtin, 12000));
    std::string file;
    int32_t pathID = 0;
    // The location is known as soon as an object is added, before Write.
    ASSERT_TRUE(writer.GetLocation(shared, &file, &pathID));
    EXPECT_EQ(file, "sharedassets1.assets");
    EXPECT_EQ(pathID, 2);
    ASSERT_TRUE(writer.Write(m_Folder.Path()));

    for (const char* name : {"mainData", "level0", "sharedassets1.assets", "halvo default resources"})
        EXPECT_TRUE(IsFileCreated(m_Folder / name)) << name;
    // Nothing under the reference name: the player looks for the file beside mainData.
    EXPECT_FALSE(IsFileCreated(m_Folder / "Library/halvo default resources"));

    std::map<int32_t, Object*> mainData = Load("mainData");
    // The build settings at 12 and the scene object at 24; empty manager slots write nothing. The
    // size is checked before indexing because operator[] would add an entry for a missing id.
    ASSERT_EQ(mainData.size(), 2u);
    BuildSettings* settings = DynamicObjectCast<BuildSettings>(mainData[12]);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetLevels(), (std::vector<std::string>{"A.scene", "B.scene"}));
    TextAsset* loadedFirst = DynamicObjectCast<TextAsset>(mainData[24]);
    ASSERT_NE(loadedFirst, nullptr);
    EXPECT_EQ(loadedFirst->GetScript(), "first");

    std::map<int32_t, Object*> assets = Load("sharedassets1.assets");
    // The preload list plus two text assets.
    ASSERT_EQ(assets.size(), 3u);
    PreloadData* preload = DynamicObjectCast<PreloadData>(assets[1]);
    ASSERT_NE(preload, nullptr);
    // One entry for two assets: the one added with false is missing from the list.
    ASSERT_EQ(preload->GetAssets().size(), 1u);
    EXPECT_EQ(preload->GetAssets()[0].GetInstanceID(), assets[2]->GetInstanceID());

    std::map<int32_t, Object*> level = Load("level0");
    ASSERT_EQ(level.size(), 1u);
    PreloadData* loadedScene = DynamicObjectCast<PreloadData>(level[1]);
    ASSERT_NE(loadedScene, nullptr);
    ASSERT_EQ(loadedScene->GetAssets().size(), 2u);
    // The first pointer crosses into the shared assets; the second into the built-in resources.
    EXPECT_EQ(loadedScene->GetAssets()[0].GetInstanceID(), assets[2]->GetInstanceID());
    // The lookup uses the reference name that pointers carry. The path remap set in Load leads it
    // to the file beside mainData.
    EXPECT_EQ(loadedScene->GetAssets()[1].GetInstanceID(),
              m_Manager->GetInstanceIDFromPathAndFileID("Library/halvo default resources", 12000));
    // Load was not called for the built-in resources, so it is this Get that brings the object in
    // through the pointer.
    TextAsset* loadedBuiltin = DynamicObjectCast<TextAsset>(loadedScene->GetAssets()[1].Get());
    ASSERT_NE(loadedBuiltin, nullptr);
    // Load did not record this object, so its id is added by hand for TearDown to destroy it.
    m_Loaded.push_back(loadedBuiltin->GetInstanceID());
    EXPECT_EQ(loadedBuiltin->GetScript(), "builtin");
}

TEST_F(DataFolderWriterTest, SharedAssetsWithoutPreloadDataAndNullForObjectsNotAdded)
{
    TextAsset& asset = NewText("a");
    TextAsset& stranger = NewText("not written");
    PreloadData& holder = NewPreload();
    // The stranger is deliberately not given to the writer, so the pointer has no file or local id
    // to refer to.
    holder.AddAsset(PPtr<Object>(&stranger));

    DataFolderWriter writer;
    writer.OmitPreloadData(2);
    // Omitting the preload list does not move the ids: 1 stays unused and the first asset is still
    // 2.
    EXPECT_EQ(writer.AddSharedAsset(2, asset), 2);
    EXPECT_EQ(writer.AddSharedAsset(2, holder), 3);
    ASSERT_TRUE(writer.Write(m_Folder.Path()));

    std::map<int32_t, Object*> assets = Load("sharedassets2.assets");
    // count is used instead of operator[], which would insert the very id being tested for.
    EXPECT_EQ(assets.count(1), 0u);
    PreloadData* loaded = DynamicObjectCast<PreloadData>(assets[3]);
    ASSERT_NE(loaded, nullptr);
    // The entry survives as a null pointer; the list is not shortened.
    ASSERT_EQ(loaded->GetAssets().size(), 1u);
    EXPECT_TRUE(loaded->GetAssets()[0].IsNull());
}

TEST_F(DataFolderWriterTest, RefusesWhatCannotBeWritten)
{
    TextAsset& asset = NewText("a");
    TextAsset& other = NewText("b");
    DataFolderWriter writer;
    LogCapture log;
    EXPECT_FALSE(writer.AddGlobalManager(asset, 23));
    EXPECT_FALSE(writer.AddGlobalManager(asset, -1));
    // Slot 0 takes local id 1 of mainData, which sets up the clash two calls further on.
    EXPECT_TRUE(writer.AddGlobalManager(asset, 0));
    EXPECT_EQ(writer.AddSceneObject(0, asset), 0);        // added twice
    EXPECT_EQ(writer.AddObject("mainData", other, 1), 0); // id of slot 0 is taken
    EXPECT_EQ(writer.AddSceneObject(-1, other), 0);
    EXPECT_FALSE(writer.AddBuiltinResource(other, 0));
    // Six refusals: two bad manager slots, the second add of the same object, the taken id, the
    // negative level and local id 0. The accepted call logs no such message.
    EXPECT_EQ(log.CountMessages("Data folder not written: "), 6u);
    EXPECT_TRUE(log.HasMessage("manager slot 23 is outside 0 to 22."));
    EXPECT_TRUE(log.HasMessage("local id 1 of 'mainData' is taken or invalid."));
}

TEST_F(DataFolderWriterTest, OneFileBuildsAloneAsInTheWholeFolder)
{
    TextAsset& first = NewText("first");
    TextAsset& second = NewText("second");
    TextAsset& scene = NewText("scene");
    TextAsset& builtin = NewText("builtin");
    DataFolderWriter writer;
    ASSERT_TRUE(writer.AddGlobalManagerData(11, CLASS_BuildSettings, WriteBuildSettingsData({"A.scene"})));
    EXPECT_NE(writer.AddSceneObject(0, first), 0);
    EXPECT_NE(writer.AddSceneObject(0, second), 0);
    EXPECT_NE(writer.AddSceneObject(1, scene), 0);
    ASSERT_TRUE(writer.AddBuiltinResource(builtin, 12000));

    struct Expected
    {
        const char* file;
        size_t objects;
    };
    // mainData holds the build settings and two scene objects, which makes 3, and 5 objects over
    // the three files. No shared asset was added, so Build yields no shared assets file.
    const Expected expected[] = {{"mainData", 3}, {"level0", 1}, {"halvo default resources", 1}};
    std::map<std::string, std::vector<uint8_t>> files;
    ASSERT_TRUE(writer.Build(files));
    ASSERT_EQ(files.size(), 3u);
    for (const Expected& file : expected)
    {
        EXPECT_EQ(writer.GetObjectCount(file.file), file.objects) << file.file;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.BuildFile(file.file, bytes)) << file.file;
        // Building a file alone must give the same bytes as building the folder, so either route
        // can stand in for the other.
        EXPECT_EQ(bytes, files[file.file]) << file.file;
    }
    EXPECT_EQ(writer.GetObjectCount(), 5u);

    LogCapture log;
    // Starts with one byte so that the emptiness check below proves that a failed build clears the
    // output.
    std::vector<uint8_t> bytes(1);
    EXPECT_EQ(writer.GetObjectCount("level5"), 0u);
    EXPECT_FALSE(writer.BuildFile("level5", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(log.HasMessage("'level5' holds no object."));
}
} // namespace
