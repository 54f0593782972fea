// Level loading end to end: Data folders written with the Data-folder writer are loaded through the real
// persistent manager and the preload thread, by name and by index, replacing, additive and as the first
// level, and the old scene, the managers and the loaded objects are checked afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Rand.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
using Halvo::Component;
using Halvo::GameObject;

// "OnLevelWasLoaded 1 Name", "ShiftLightmapIndex 2 Name".
std::vector<std::string>& Messages()
{
    // The list outlives the single test, so SetUp clears it. Tests that load several times clear
    // it themselves where they need only the later messages.
    static std::vector<std::string> messages;
    return messages;
}

// Records the level messages its game object receives; stored as the engine's MeshFilter (no fields of
// its own) and, for script components, as MonoBehaviour.
class RecorderComponent : public Component
{
public:
    // One C++ class is registered under two class ids, so the id is handed in by the factory
    // instead of being fixed in the class.
    RecorderComponent(MemoryLabel label, int classID) : Component(label), m_ClassID(classID) {}
    int GetClassID() const override { return m_ClassID; }

private:
    int m_ClassID;
};

// Factory given to RegisterClass. Its signature receives no class id, so the id is a template
// argument, and each instantiation is a separate function that builds a recorder with its own id.
// The object is constructed in place in storage allocated under the label the caller passes.
template <int kClassID> Object* ProduceRecorder(MemoryLabel label, ObjectCreationMode)
{
    void* storage = AllocateAlignedWithLabel(sizeof(RecorderComponent), alignof(RecorderComponent), label,
                                             kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) RecorderComponent(label, kClassID);
}

// Callback for both recorded messages. It turns the message name, its integer and the owner's name
// into one line, such as "OnLevelWasLoaded 1 Keeper". The receiver must be a component attached to
// a game object, because the name is read through the owner without a null check.
void RecordMessage(Object* receiver, int messageIndex, MessageData& data)
{
    Component& component = *static_cast<Component*>(receiver);
    Messages().push_back(std::string(GetMessageHandler().GetMessageName(messageIndex)) + " " +
                         std::to_string(data.GetInt()) + " " + component.GetGameObjectPtr()->GetName());
}

// The built-in "Terrain" script is a MonoScript of the built-in resources file.
class TestMonoScript : public TextAsset
{
public:
    explicit TestMonoScript(MemoryLabel label) : TextAsset(label) {}
    int GetClassID() const override { return CLASS_MonoScript; }
};

// Every script component runs the script it was given in m_Scripts (none by default).
class TestScriptHost : public ScriptComponentHost
{
public:
    Object* FindScriptByClassName(const char*) override { return nullptr; }
    Object* FindScriptByClass(ScriptingClass*) override { return nullptr; }
    // Decides by the owner's name: a component whose game object is listed in terrainOwners gets
    // terrainScript, any other gets null. An unattached component has no name to look up and gets
    // null as well.
    Object* GetScript(Component& component) override
    {
        return component.GetGameObjectPtr() != nullptr &&
                       terrainOwners.count(component.GetGameObjectPtr()->GetName())
                   ? terrainScript
                   : nullptr;
    }
    void SetScript(Component&, Object*) override {}
    ScriptDescription DescribeScript(Object&) override { return ScriptDescription(); }
    void GetRequiredComponentTypes(ScriptingClass*, std::vector<ScriptingClass*>&) override {}
    bool IsComponentOfType(Component&, ScriptingClass*) override { return false; }
    const char* GetEngineClassName(ScriptingClass*) override { return nullptr; }
    bool IsBeingDestroyed(Component&) override { return false; }

    // Borrowed, not owned: the test sets it to the script object it has loaded from the built-in
    // resources.
    Object* terrainScript = nullptr;
    std::set<std::string> terrainOwners;
};

// Recorder components and a script asset under the engine ids of the mesh filter and the scripts.
void RegisterClass_Recorders()
{
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter", sizeof(RecorderComponent),
                          &ProduceRecorder<CLASS_MeshFilter>, false);
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Component, "MonoBehaviour", sizeof(RecorderComponent),
                          &ProduceRecorder<CLASS_MonoBehaviour>, false);
    Object::RegisterClass(CLASS_MonoScript, CLASS_TextAsset, "MonoScript", sizeof(TestMonoScript),
                          &ProduceObject<TestMonoScript>, false);
}

void EnsureClasses()
{
    // Registration changes state shared by the whole test process, while SetUp runs for each test,
    // so every call after the first returns at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_EditorExtension, &RegisterClass_NamedObject,
                         &RegisterClass_GameObject, &RegisterClass_Component, &RegisterClass_Transform,
                         &RegisterClass_GameManager, &RegisterClass_GlobalGameManager,
                         &RegisterClass_LevelGameManager, &RegisterClass_BuildSettings,
                         &RegisterClass_PreloadData, &RegisterClass_TextAsset, &RegisterClass_Renderer,
                         &RegisterClass_MeshRenderer, &RegisterClass_LightmapSettings,
                         &RegisterClass_PhysicsManager, &RegisterClass_Recorders});
    InitializeManagerTable();
    GetMessageHandler().BuildMessageTable();
    // The two ids listen to different messages. Every object from MakeGameObject carries one mesh
    // filter recorder and so reports a level load once; an added MonoBehaviour recorder doesn't
    // double that line, as it reports just the lightmap shift.
    RegisterMessageCallback(CLASS_MeshFilter, kLevelWasLoaded, &RecordMessage, ParameterTypeInt);
    RegisterMessageCallback(CLASS_MonoBehaviour, kShiftLightmapIndex, &RecordMessage, ParameterTypeInt);
    BuildMessageHandlers();
}

// The position is the build index. Index 0 is stored in mainData and index n in level(n-1), so
// Forest, index 1, is in "level0" and Lake, index 3, in "level2".
const std::vector<std::string> kLevels = {"Assets/Menu.scene", "Assets/Levels/Forest.scene",
                                          "Assets/Cave.scene", "Assets/Lake.scene"};

class LevelLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClasses();
        ASSERT_FALSE(m_Folder.Path().empty());
        // The project folder is global, so the old one is kept here and put back by TearDown.
        m_PreviousProjectFolder = GetProjectFolder();
        SetProjectFolder(m_Folder.Path());
        m_Manager.reset(new PathNamePersistentManager(2));
        m_Manager->SetPathRemap(kBuiltinResourcesPath, DataFolderBuiltinResourcesPath(m_Folder.Path()));
        ClearDontDestroyOnLoadList();
        // Starting from -1 lets a test tell whether a load has set the level index.
        SetLoadedLevelIndex(-1);
        Messages().clear();
        // All four names go into the build settings of every test, even when the test writes files
        // for just some of the levels. The unknown-level test uses this with Cave, which is listed
        // but has no file.
        m_Writer.AddGlobalManagerData(ManagerTable::kBuildSettings, CLASS_BuildSettings,
                                      WriteBuildSettingsData(kLevels));
    }

    void TearDown() override
    {
        // The preload manager goes first, so no load is still under way while the objects below
        // are deleted.
        DestroyPreloadManager();
        SetScriptComponentHost(nullptr);
        CleanupBuiltinResources();
        // The objects are gathered into a list before the first deletion, so the search isn't
        // walking the live objects while they disappear. As with the deletions in WriteDataFolder,
        // the object mutex is held around the whole loop.
        dynamic_array<Object*> everything;
        Object::FindObjectsOfType(CLASS_Object, &everything, false);
        LockObjectMutex();
        for (Object* object : everything)
            DeleteObjectNow(object);
        UnlockObjectMutex();
        // Deleting a manager has to empty its table slot as well. A slot that still holds a
        // pointer here would carry a deleted manager into the next test.
        for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
            EXPECT_EQ(GetManagerFromTable(slot), nullptr);
        m_Manager.reset();
        ClearDontDestroyOnLoadList();
        SetProjectFolder(m_PreviousProjectFolder);
    }

    // Creates the object through the class registry. The cast isn't checked, so T must be the
    // registered class or one of its bases: New<Component>(CLASS_MeshFilter) really yields a
    // RecorderComponent.
    template <class T> T& New(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        object->Reset();
        return *object;
    }

    // An active game object with a transform and a recorder, under parent when given.
    GameObject& MakeGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = New<GameObject>(CLASS_GameObject);
        gameObject.SetName(name);
        Transform& transform = New<Transform>(CLASS_Transform);
        gameObject.AttachComponent(transform);
        gameObject.AttachComponent(New<Component>(CLASS_MeshFilter));
        if (parent != nullptr)
        {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used
            // in a function that returns a reference.
            EXPECT_TRUE(transform.SetParent(parent->GetTransformPtr()));
        }
        // Activation comes last, when the transform, the recorder and the parent are in place.
        gameObject.Activate();
        return gameObject;
    }

    // Call this before AddToLevel, which writes the components the object has at that moment; a
    // renderer attached later would be absent from the level's file.
    MeshRenderer& AddRenderer(GameObject& gameObject, int lightmapIndex)
    {
        MeshRenderer& renderer = New<MeshRenderer>(CLASS_MeshRenderer);
        renderer.SetLightmapIndex(lightmapIndex);
        gameObject.AttachComponent(renderer);
        return renderer;
    }

    // The lightmaps are default-constructed, as the tests look just at their number and the mode.
    // The settings aren't put in the manager table here; a test that wants them to be the current
    // ones calls SetManagerInTable.
    LightmapSettings& MakeLightmaps(int count, int mode)
    {
        LightmapSettings& settings = New<LightmapSettings>(CLASS_LightmapSettings);
        settings.SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(count)));
        settings.SetLightmapsMode(mode);
        return settings;
    }

    // Adds a game object and its components to the level's file; the object goes once the folder is written.
    void AddToLevel(int levelIndex, GameObject& gameObject)
    {
        m_Writer.AddSceneObject(levelIndex, gameObject);
        // Components are objects of their own in the file, so each is added next to its game
        // object. Just the game object is remembered in m_Written, since WriteDataFolder reaches
        // the components through it.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            m_Writer.AddSceneObject(levelIndex, *gameObject.GetComponentAtIndex(i));
        m_Written.push_back(&gameObject);
    }
    // The overload is chosen by the static type. A game object passed as a plain Object& would end
    // up here and be written without its components.
    void AddToLevel(int levelIndex, Object& object)
    {
        m_Writer.AddSceneObject(levelIndex, object);
        m_Written.push_back(&object);
    }
    void AddAsset(int levelIndex, Object& asset, bool preload)
    {
        m_Writer.AddSharedAsset(levelIndex, asset, preload);
        m_Written.push_back(&asset);
    }

    // Writes the folder, drops the objects it was made of and puts the stored build settings in place.
    void WriteDataFolder()
    {
        // ASSERT leaves this helper, not the calling test, so after a failed write the test goes
        // on with the failure already recorded.
        ASSERT_TRUE(m_Writer.Write(m_Folder.Path()));
        // The originals must go before any load: otherwise Find and Count would see them beside
        // the loaded copies. References a test still holds to objects it added are dangling from
        // here on, so tests look objects up again by name or id.
        LockObjectMutex();
        for (Object* object : m_Written)
        {
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    DeleteObjectNow(gameObject->GetComponentAtIndex(i));
            DeleteObjectNow(object);
        }
        UnlockObjectMutex();
        m_Written.clear();
        // The file id is the table slot plus one. The settings are read back from mainData instead
        // of being built by hand, so level names resolve against what the writer stored.
        Object* settings = m_Manager->ReadAndActivateObject(
            m_Manager->GetInstanceIDFromPathAndFileID("mainData", ManagerTable::kBuildSettings + 1));
        ASSERT_NE(DynamicObjectCast<BuildSettings>(settings), nullptr);
        SetManagerInTable(ManagerTable::kBuildSettings, static_cast<GameManager*>(settings));
    }

    // Loads synchronously through the preload thread; answers the finished operation (the test's reference).
    PreloadLevelOperation* Load(const std::string& name, int index, bool additive)
    {
        // The last argument asks for completion at once, which is why the single FrameUpdate below
        // is expected to finish the load. Null comes back when the level can't be resolved; then
        // nothing is stored and no frame is run.
        PreloadLevelOperation* operation = LoadLevelAsync(name, index, additive, true);
        if (operation == nullptr)
            return nullptr;
        m_Operations.emplace_back(operation);
        GetPreloadManager().FrameUpdate();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_EQ(operation->ReadProgress(), 1.0f);
        return operation;
    }

    // Returns the first game object with this name, or null. The tests give the objects they look
    // up distinct names, because the search order isn't something to rely on.
    static GameObject* Find(const char* name)
    {
        dynamic_array<Object*> gameObjects;
        Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, true);
        for (Object* object : gameObjects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }
    static int Count(int classID)
    {
        dynamic_array<Object*> objects;
        Object::FindObjectsOfType(classID, &objects, false);
        return static_cast<int>(objects.size());
    }

    // Lets unique_ptr give back the test's reference with Release instead of deleting the
    // operation.
    struct OperationRelease
    {
        void operator()(PreloadLevelOperation* operation) const { operation->Release(); }
    };

    TempFolder m_Folder;
    std::string m_PreviousProjectFolder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    DataFolderWriter m_Writer;
    // Originals waiting for deletion by WriteDataFolder. An object handed to the writer directly
    // has to be added here by hand.
    std::vector<Object*> m_Written;
    // The operations stay valid to the end of the test, even after a later load, because their
    // references are given back when the fixture is destroyed, after TearDown.
    std::vector<std::unique_ptr<PreloadLevelOperation, OperationRelease>> m_Operations;
};

// "depth name type" per node, in visit order.
void FlattenTree(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // A parent is written before its children, so the depths are enough to recover the nesting: "2
    // Array Array" after "1 m_Name string" is a child of m_Name.
    out.push_back(std::to_string(depth) + " " + node.m_Name + " " + node.m_Type);
    for (const TypeTree& child : node.m_Children)
        FlattenTree(child, depth + 1, out);
}

TEST_F(LevelLoadingTest, PreloadDataStoresItsNameThenItsAssetPointers)
{
    PreloadData& data = New<PreloadData>(CLASS_PreloadData);
    TypeTree tree;
    GenerateTypeTree(data, tree, 0);
    std::vector<std::string> nodes;
    FlattenTree(tree, 0, nodes);
    // The whole list is compared, so a renamed, reordered or retyped field fails. The string and
    // the vector both unfold into an Array with a size and a data node, and each asset pointer
    // into two 32-bit integers.
    EXPECT_EQ(nodes, (std::vector<std::string>{"0 Base PreloadData", "1 m_Name string", "2 Array Array",
                                               "3 size SInt32", "3 data char", "1 m_Assets vector",
                                               "2 Array Array", "3 size SInt32", "3 data PPtr<Object>",
                                               "4 m_FileID SInt32", "4 m_PathID SInt32"}));
}

TEST_F(LevelLoadingTest, NamesAndIndicesResolveToTheLevelAndSharedAssetFiles)
{
    AddToLevel(0, MakeGameObject("Menu"));
    AddToLevel(1, MakeGameObject("Forest"));
    AddToLevel(3, MakeGameObject("Lake"));
    WriteDataFolder();

    // A case gives either an index with an empty name or a name with index -1. Cave is left out
    // because no file is written for it.
    struct Case
    {
        const char* name;
        int index;
        const char* levelPath;
        const char* assetPath;
        int outIndex;
    } cases[] = {
        {"", 0, "mainData", "sharedassets0.assets", 0},
        {"", 1, "level0", "sharedassets1.assets", 1},
        {"", 3, "level2", "sharedassets3.assets", 3},
        {"Menu", -1, "mainData", "sharedassets0.assets", 0},
        // Directory and extension removed, case ignored.
        {"fOREST", -1, "level0", "sharedassets1.assets", 1},
        {"lake", -1, "level2", "sharedassets3.assets", 3},
    };
    for (const Case& c : cases)
    {
        // The outputs start with values no case expects, so an output that is left untouched
        // fails.
        std::string levelPath = "stale", assetPath = "stale";
        int outIndex = 99;
        EXPECT_TRUE(ResolveLevelFiles(c.name, c.index, levelPath, assetPath, outIndex)) << c.name << c.index;
        EXPECT_EQ(levelPath, c.levelPath);
        EXPECT_EQ(assetPath, c.assetPath);
        EXPECT_EQ(outIndex, c.outIndex);
    }

    // The count comes from the four build settings entries, not from the three level files written
    // above. Valid indices are therefore 0 to 3, and 4 is the first one past the end.
    EXPECT_EQ(GetLevelCount(), 4);
    EXPECT_TRUE(CanStreamedLevelBeLoaded(0));
    EXPECT_TRUE(CanStreamedLevelBeLoaded(3));
    EXPECT_FALSE(CanStreamedLevelBeLoaded(4));
    EXPECT_FALSE(CanStreamedLevelBeLoaded(-1));
}

TEST_F(LevelLoadingTest, UnknownLevelsLogTheBuildSettingsErrorAndQueueNothing)
{
    AddToLevel(0, MakeGameObject("Menu"));
    WriteDataFolder();

    // The message shows the name and index as requested, except for Cave: its name is found, so
    // the build index 2 appears instead of -1.
    struct Case
    {
        const char* name;
        int index;
        const char* shown;
    } cases[] = {
        {"Nowhere", -1, "Level 'Nowhere' (-1)"},
        // With its extension the name matches nothing.
        {"Menu.scene", -1, "Level 'Menu.scene' (-1)"},
        {"", 4, "Level '' (4)"},
        {"", -7, "Level '' (-7)"},
        // In the build settings, but its file is not in the data folder.
        {"Cave", -1, "Level 'Cave' (2)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::string levelPath, assetPath;
        // Starting from 5 shows that a failed lookup resets the index to -1.
        int outIndex = 5;
        EXPECT_FALSE(ResolveLevelFiles(c.name, c.index, levelPath, assetPath, outIndex));
        EXPECT_TRUE(levelPath.empty() && assetPath.empty());
        EXPECT_EQ(outIndex, -1);
        EXPECT_EQ(LoadLevelAsync(c.name, c.index, false, true), nullptr);
        // Two entries, because the direct lookup and LoadLevelAsync each report the failure once.
        // The text is checked on the first.
        ASSERT_EQ(log.Entries().size(), 2u) << c.name;
        EXPECT_EQ(
            log.Entries()[0].message,
            std::string(c.shown) +
                " couldn't be loaded because it has not been added to the build settings.\nTo add a level "
                "to the build settings use the menu File->Build Settings...");
    }
    // With nothing queued the manager need not exist, so the pointer is tested before the manager
    // is asked.
    EXPECT_TRUE(GetPreloadManagerPtr() == nullptr || !GetPreloadManager().IsBusy());
}

TEST_F(LevelLoadingTest, AStreamedLevelWinsOverTheBuildSettingsLevelOfTheSameName)
{
    AddToLevel(1, MakeGameObject("Forest"));
    WriteDataFolder();
    std::vector<uint8_t> bytes;
    {
        // "level0" holds Forest, build index 1. Its bytes are registered below as an in-memory
        // stream, so the same level can be reached by file and by stream.
        const int64_t length = GetFileLength(m_Folder / "level0");
        ASSERT_GT(length, 0);
        bytes.resize(static_cast<size_t>(length));
        ASSERT_TRUE(ReadFromFile(m_Folder / "level0", bytes.data(), bytes.size()));
    }
    uint8_t* blocks[] = {bytes.data()};
    ASSERT_TRUE(m_Manager->LoadFromMemory("BuildPlayer-Forest", blocks, 0, bytes.size()));

    EXPECT_TRUE(CanStreamedLevelBeLoaded("Forest"));
    EXPECT_FALSE(CanStreamedLevelBeLoaded("forest2"));
    std::string levelPath, assetPath;
    int outIndex = 3;
    ASSERT_TRUE(ResolveLevelFiles("Forest", -1, levelPath, assetPath, outIndex));
    EXPECT_EQ(levelPath, "BuildPlayer-Forest");
    EXPECT_EQ(assetPath, "BuildPlayer-Forest.sharedAssets");
    // A streamed level has no build index, so the 3 from above must turn into -1. Loading it below
    // leaves the loaded level index at -1 for the same reason.
    EXPECT_EQ(outIndex, -1);
    // By index the build settings answer.
    ASSERT_TRUE(ResolveLevelFiles("Forest", 1, levelPath, assetPath, outIndex));
    EXPECT_EQ(levelPath, "level0");

    // The streamed level loads from memory, and its file stays open afterwards.
    ASSERT_NE(Load("Forest", -1, false), nullptr);
    EXPECT_NE(Find("Forest"), nullptr);
    EXPECT_EQ(GetLoadedLevelIndex(), -1);
    EXPECT_TRUE(m_Manager->IsStreamLoaded("BuildPlayer-Forest"));
    m_Manager->UnloadStream("BuildPlayer-Forest");
}

TEST_F(LevelLoadingTest, ReplacingLoadDestroysTheOldSceneButKeepsWhatDontDestroyOnLoadNames)
{
    GameObject& forest = MakeGameObject("ForestRoot");
    AddToLevel(1, forest);
    AddToLevel(1, MakeGameObject("ForestChild", &forest));
    GameObject& inactive = MakeGameObject("ForestSleeper");
    // Done before AddToLevel, so the object is stored inactive and must come back without
    // receiving the level message.
    inactive.SetActive(false);
    AddToLevel(1, inactive);
    WriteDataFolder();

    // The old scene is created after WriteDataFolder, so it is neither written to the level nor
    // deleted with the originals.
    GameObject& oldRoot = MakeGameObject("OldRoot");
    MakeGameObject("OldChild", &oldRoot);
    GameObject& keeper = MakeGameObject("Keeper");
    MakeGameObject("KeeperChild", &keeper);
    GameObject& loner = MakeGameObject("Loner");
    DontDestroyOnLoad(&keeper);
    DontDestroyOnLoad(&keeper);
    DontDestroyOnLoad(&loner);
    DontDestroyOnLoad(nullptr);
    // The list keeps duplicates and ignores null: Keeper twice and Loner once make 3.
    EXPECT_EQ(GetDontDestroyOnLoadList().size(), 3u);

    PreloadLevelOperation* operation = Load("Forest", -1, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetLevelIndex(), 1);
    EXPECT_EQ(Find("OldRoot"), nullptr);
    EXPECT_EQ(Find("OldChild"), nullptr);
    ASSERT_NE(Find("Keeper"), nullptr);
    // KeeperChild was never listed itself; it survives because its parent is.
    ASSERT_NE(Find("KeeperChild"), nullptr);
    EXPECT_EQ(Find("Keeper")->GetHideFlags() & 4, 0);
    EXPECT_EQ(Find("KeeperChild")->GetHideFlags() & 4, 0);
    GameObject* loadedRoot = Find("ForestRoot");
    ASSERT_NE(loadedRoot, nullptr);
    ASSERT_NE(Find("ForestChild"), nullptr);
    EXPECT_EQ(Find("ForestChild")->GetTransformPtr()->GetParent(), loadedRoot->GetTransformPtr());
    EXPECT_FALSE(loadedRoot->IsPersistent());
    EXPECT_TRUE(loadedRoot->IsActive());
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Forest");

    // Every active game object hears of the level, the survivors too; the inactive one does not.
    std::vector<std::string> heard = Messages();
    // Sorted because the order in which objects hear the message isn't part of what is checked.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"OnLevelWasLoaded 1 ForestChild", "OnLevelWasLoaded 1 ForestRoot",
                                        "OnLevelWasLoaded 1 Keeper", "OnLevelWasLoaded 1 KeeperChild",
                                        "OnLevelWasLoaded 1 Loner"}));

    // Entries of destroyed objects are dropped at the next replacing load; both entries of a live one stay.
    DestroyObjectChecked(Find("Loner"));
    Messages().clear();
    ASSERT_NE(Load("", 1, false), nullptr);
    // Of the 3 entries Loner's is dropped, which leaves the two for Keeper.
    EXPECT_EQ(GetDontDestroyOnLoadList().size(), 2u);
    EXPECT_NE(Find("Keeper"), nullptr);
    EXPECT_EQ(Count(CLASS_GameObject), 5); // Keeper, KeeperChild and the level's three
    DestroyObjectChecked(Find("Keeper"));
    ASSERT_NE(Load("", 1, false), nullptr);
    EXPECT_TRUE(GetDontDestroyOnLoadList().empty());
    // Destroying Keeper takes KeeperChild with it, so of the 5 objects the level's three remain,
    // read anew by this load.
    EXPECT_EQ(Count(CLASS_GameObject), 3);
}

// The hook is a plain function without arguments, so it reports to the test through these globals.
// The old root is kept by id: a lookup by id gives null for a destroyed object, where a stored
// pointer would dangle.
InstanceID gOldRootID = 0;
int gBeforeReplaceCalls = 0;
bool gOldSceneStoodBeforeReplace = false;
void NoteBeforeReplace()
{
    ++gBeforeReplaceCalls;
    gOldSceneStoodBeforeReplace = Object::FindLoadedObjectByID(gOldRootID) != nullptr;
}

TEST_F(LevelLoadingTest, ThePlatformClosesItsViewsBeforeTheOldSceneGoes)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    WriteDataFolder();
    gOldRootID = MakeGameObject("OldRoot").GetInstanceID();
    gBeforeReplaceCalls = 0;
    SetBeforeLevelReplaceFunction(&NoteBeforeReplace);
    ASSERT_NE(Load("Forest", -1, false), nullptr);
    // The hook is global, so it is removed before other tests load levels.
    SetBeforeLevelReplaceFunction(nullptr);
    EXPECT_EQ(gBeforeReplaceCalls, 1);
    EXPECT_TRUE(gOldSceneStoodBeforeReplace);
    EXPECT_EQ(Find("OldRoot"), nullptr);
}

TEST_F(LevelLoadingTest, AdditiveLoadKeepsTheSceneTheManagersAndTheLevelIndex)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    // The level's own lightmap settings have no lightmaps: nothing shifts, and the object still goes.
    AddToLevel(1, MakeLightmaps(0, LightmapSettings::kDualLightmapsMode));
    GameObject& lit = MakeGameObject("Lit");
    AddRenderer(lit, 1);
    AddToLevel(1, lit);
    WriteDataFolder();

    // With 2 current lightmaps a shift would move Lit from 1 to 3. The level brings none, so Lit
    // must stay at 1, and the differing modes must not be reported either.
    LightmapSettings& current = MakeLightmaps(2, LightmapSettings::kSingleLightmapsMode);
    SetManagerInTable(ManagerTable::kLightmapSettings, &current);
    MakeGameObject("OldRoot");
    SetLoadedLevelIndex(0);

    LogCapture log;
    ASSERT_NE(Load("Forest", -1, true), nullptr);
    EXPECT_NE(Find("OldRoot"), nullptr);
    EXPECT_NE(Find("ForestRoot"), nullptr);
    // An additive load sends no OnLevelWasLoaded, neither to the old objects nor to the new ones.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_EQ(GetManagerFromTable(ManagerTable::kLightmapSettings), &current);
    // The settings object read from the level is destroyed after the merge, so the current one is
    // the only one left.
    EXPECT_EQ(Count(CLASS_LightmapSettings), 1);
    EXPECT_EQ(current.GetLightmaps().size(), 2u);
    ASSERT_NE(Find("Lit"), nullptr);
    EXPECT_EQ(Find("Lit")->FindComponentDerivedFrom(CLASS_Renderer) != nullptr, true);
    EXPECT_EQ(
        static_cast<Renderer*>(Find("Lit")->FindComponentDerivedFrom(CLASS_Renderer))->GetLightmapIndex(), 1);
    EXPECT_FALSE(log.HasMessage("different lightmaps mode"));
}

TEST_F(LevelLoadingTest, AdditiveLoadShiftsTheLoadedLightmapIndicesAndTellsTerrains)
{
    AddToLevel(2, MakeLightmaps(1, LightmapSettings::kDualLightmapsMode));
    GameObject& lit = MakeGameObject("Lit");
    AddRenderer(lit, 0);
    AddToLevel(2, lit);
    GameObject& unlit = MakeGameObject("Unlit");
    AddRenderer(unlit, -1);
    AddToLevel(2, unlit);
    GameObject& terrain = MakeGameObject("Terrain");
    terrain.AttachComponent(New<Component>(CLASS_MonoBehaviour));
    AddToLevel(2, terrain);
    // A second script component whose script isn't the terrain script. It must stay out of the
    // recorded messages, which shows that the script decides and not the component's class.
    GameObject& script = MakeGameObject("OtherScript");
    script.AttachComponent(New<Component>(CLASS_MonoBehaviour));
    AddToLevel(2, script);
    TestMonoScript& terrainScript = New<TestMonoScript>(CLASS_MonoScript);
    m_Writer.AddBuiltinResource(terrainScript, 12000);
    // AddBuiltinResource is called on the writer directly, so the original is listed here by hand
    // to be deleted with the others.
    m_Written.push_back(&terrainScript);
    // Level 2's file must be in the data folder for the name to resolve.
    WriteDataFolder();

    InitializeBuiltinResources();
    TestScriptHost host;
    // The host needs the script loaded from the written resources file. The original behind
    // terrainScript was deleted by WriteDataFolder and must not be used any more.
    host.terrainScript = ResourceManager::GetResource(GetResourceManager(), CLASS_MonoScript, "Terrain");
    ASSERT_NE(host.terrainScript, nullptr);
    host.terrainOwners.insert("Terrain");
    SetScriptComponentHost(&host);

    LightmapSettings& current = MakeLightmaps(2, LightmapSettings::kSingleLightmapsMode);
    SetManagerInTable(ManagerTable::kLightmapSettings, &current);

    LogCapture log;
    ASSERT_NE(Load("Cave", -1, true), nullptr);
    EXPECT_TRUE(
        log.HasMessage("The loaded level has a different lightmaps mode than the current one. Current: "
                       "Single Lightmaps. Loaded: Dual Lightmaps. Will use: Single Lightmaps."));
    // The level's lightmaps are appended: 2 current plus 1 loaded make 3. Loaded indices move up
    // by the old count, so Lit goes from 0 to 2, while Unlit's -1 stays because it refers to no
    // lightmap.
    EXPECT_EQ(current.GetLightmaps().size(), 3u);
    EXPECT_EQ(current.GetLightmapsMode(), LightmapSettings::kSingleLightmapsMode);
    EXPECT_EQ(Count(CLASS_LightmapSettings), 1);
    EXPECT_EQ(
        static_cast<Renderer*>(Find("Lit")->FindComponentDerivedFrom(CLASS_Renderer))->GetLightmapIndex(), 2);
    EXPECT_EQ(
        static_cast<Renderer*>(Find("Unlit")->FindComponentDerivedFrom(CLASS_Renderer))->GetLightmapIndex(),
        -1);
    // The message carries the shift, 2, and not the terrain's new index.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ShiftLightmapIndex 2 Terrain"}));
    // The host is a local variable, so it is unregistered before it goes out of scope.
    SetScriptComponentHost(nullptr);
}

TEST_F(LevelLoadingTest, ReplacingLoadRebuildsTheLevelManagers)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    // Two settings objects with 1 and 2 lightmaps in one level. Which of them ends up in the table
    // isn't fixed, so the test asks just for a non-empty list.
    AddToLevel(2, MakeLightmaps(1, LightmapSettings::kSingleLightmapsMode));
    AddToLevel(2, MakeLightmaps(2, LightmapSettings::kSingleLightmapsMode));
    WriteDataFolder();

    LightmapSettings& before = MakeLightmaps(4, LightmapSettings::kSingleLightmapsMode);
    // The id is taken before the load, since the reference is no longer usable once the object is
    // destroyed.
    const InstanceID beforeID = before.GetInstanceID();
    SetManagerInTable(ManagerTable::kLightmapSettings, &before);
    GameManager* buildSettings = GetGameManager(ManagerTable::kBuildSettings);

    // A level without lightmap settings gets fresh defaults; the old level's settings are gone.
    ASSERT_NE(Load("Forest", -1, false), nullptr);
    EXPECT_EQ(Object::FindLoadedObjectByID(beforeID), nullptr);
    LightmapSettings* fresh = GetLightmapSettings<LightmapSettings>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetLightmaps().empty());
    EXPECT_STREQ(fresh->GetName(), "LightmapSettings");
    // Build settings are a global manager, so a level load must leave the very same object in the
    // table.
    EXPECT_EQ(GetGameManager(ManagerTable::kBuildSettings), buildSettings);

    // Two of a kind: the error names the class, and one of them is used.
    LogCapture log;
    ASSERT_NE(Load("Cave", -1, false), nullptr);
    EXPECT_EQ(log.CountMessages("Multiple managers are loaded of type: LightmapSettings"), 1u);
    ASSERT_NE(GetLightmapSettings<LightmapSettings>(), nullptr);
    EXPECT_NE(GetLightmapSettings<LightmapSettings>(), fresh);
    EXPECT_FALSE(GetLightmapSettings<LightmapSettings>()->GetLightmaps().empty());
}

TEST_F(LevelLoadingTest, RebuildManagerTableUsesTheLowestAddressAndCreatesWhatIsMissing)
{
    LightmapSettings& a = MakeLightmaps(1, 0);
    LightmapSettings& b = MakeLightmaps(2, 0);
    // Creation order doesn't determine addresses, so the expected winner is computed instead of
    // assuming a.
    LightmapSettings* lowest = std::min(&a, &b);
    AwakeQueue queue;
    LogCapture log;
    RebuildManagerTable(queue);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Multiple managers are loaded of type: LightmapSettings");
    EXPECT_EQ(GetLightmapSettings<LightmapSettings>(), lowest);

    DestroySingleObject(&a);
    DestroySingleObject(&b);
    // Destroying the managers has emptied the slot, so the next rebuild has something to create.
    EXPECT_EQ(GetLightmapSettings<LightmapSettings>(), nullptr);
    RebuildManagerTable(queue);
    ASSERT_NE(GetLightmapSettings<LightmapSettings>(), nullptr);
    // Build settings are registered too: a missing one is created with its defaults.
    ASSERT_NE(GetBuildSettings<BuildSettings>(), nullptr);
    // The default settings have 1 level, unlike the 4 in kLevels; this test writes no data folder,
    // so they can't come from a file.
    EXPECT_EQ(GetBuildSettings<BuildSettings>()->GetLevelCount(), 1);
}

TEST_F(LevelLoadingTest, PreloadDataNamesTheAssetsReadBeforeTheLevel)
{
    GameObject& root = MakeGameObject("ForestRoot");
    AddToLevel(1, root);
    TextAsset& first = New<TextAsset>(CLASS_TextAsset);
    TextAsset& second = New<TextAsset>(CLASS_TextAsset);
    TextAsset& notListed = New<TextAsset>(CLASS_TextAsset);
    // The order of these calls sets the file ids. The preload list itself takes id 1, so first,
    // notListed and second get 2, 3 and 4, and the list must name 2 and 4 in that order.
    AddAsset(1, first, true);
    AddAsset(1, notListed, false);
    AddAsset(1, second, true);
    AddToLevel(2, MakeGameObject("CaveRoot"));
    m_Writer.OmitPreloadData(2);
    // The asset still gives level 2 a shared assets file, so it is the list that is lacking and
    // not the whole file.
    AddAsset(2, New<TextAsset>(CLASS_TextAsset), false);
    WriteDataFolder();

    PreloadLevelOperation* operation = Load("Forest", -1, false);
    ASSERT_NE(operation, nullptr);
    const dynamic_array<InstanceID>& preloaded = operation->GetPreloadList();
    ASSERT_EQ(preloaded.size(), 2u);
    EXPECT_EQ(preloaded[0], m_Manager->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 2));
    EXPECT_EQ(preloaded[1], m_Manager->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 4));

    // Without a preload list nothing is preloaded and the level still loads.
    operation = Load("Cave", -1, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->GetPreloadList().empty());
    EXPECT_NE(Find("CaveRoot"), nullptr);
    EXPECT_EQ(Find("ForestRoot"), nullptr);
}

TEST_F(LevelLoadingTest, EveryReplacingLoadRestartsTheModuleRandomGenerators)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    WriteDataFolder();

    // Paired by position with seeds: the collider generator restarts from 1, the particle animator
    // from 2, the two ellipsoid emitters from 3 and 4, and the particle emitter from 5.
    Rand* generators[] = {&GetColliderRandomGenerator(), &GetParticleAnimatorRandom(),
                          &GetEllipsoidParticleEmitterRandom(0), &GetEllipsoidParticleEmitterRandom(1),
                          &GetParticleEmitterRandom()};
    const uint32_t seeds[] = {1, 2, 3, 4, 5};
    // The second round shows that each replacing load restarts the generators, not just the first.
    for (int load = 0; load < 2; ++load)
    {
        // Seven draws move each generator away from its start. After the load its next three
        // values must equal those of a new Rand with the same seed.
        for (Rand* generator : generators)
            for (int i = 0; i < 7; ++i)
                generator->Get();
        ASSERT_NE(Load("Forest", -1, false), nullptr);
        for (int g = 0; g < 5; ++g)
        {
            Rand expected(seeds[g]);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(generators[g]->Get(), expected.Get()) << "generator " << g << " load " << load;
        }
    }
}

TEST_F(LevelLoadingTest, FirstLevelReplacesTheDefaultLevelManagersWithoutALevelMessage)
{
    AddToLevel(0, MakeGameObject("MenuRoot"));
    AddToLevel(0, MakeLightmaps(3, LightmapSettings::kDualLightmapsMode));
    WriteDataFolder();

    LightmapSettings& defaults = MakeLightmaps(0, 0);
    const InstanceID defaultsID = defaults.GetInstanceID();
    SetManagerInTable(ManagerTable::kLightmapSettings, &defaults);
    GameManager* buildSettings = GetGameManager(ManagerTable::kBuildSettings);
    SetLoadedLevelIndex(0);

    // Queued directly with its files and mode instead of through LoadLevelAsync, as Load has no
    // argument for the first-scene mode. The test therefore stores the reference and runs the
    // frame itself.
    PreloadLevelOperation* operation =
        QueueLevelOperation("mainData", "sharedassets0.assets", 0, kFirstScene, true);
    m_Operations.emplace_back(operation);
    GetPreloadManager().FrameUpdate();
    ASSERT_TRUE(operation->IsFinished());

    EXPECT_NE(Find("MenuRoot"), nullptr);
    EXPECT_TRUE(Find("MenuRoot")->IsActive());
    EXPECT_EQ(Object::FindLoadedObjectByID(defaultsID), nullptr);
    ASSERT_NE(GetLightmapSettings<LightmapSettings>(), nullptr);
    EXPECT_EQ(GetLightmapSettings<LightmapSettings>()->GetLightmaps().size(), 3u);
    // The global managers of mainData are not read again by the level.
    EXPECT_EQ(GetGameManager(ManagerTable::kBuildSettings), buildSettings);
    EXPECT_EQ(Count(CLASS_BuildSettings), 1);
    EXPECT_TRUE(Messages().empty());
    // The index is still the 0 set before the load.
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
}

TEST_F(LevelLoadingTest, ReloadingTheFirstLevelReadsEachObjectOnce)
{
    AddToLevel(0, MakeGameObject("MenuRoot"));
    TextAsset& listed = New<TextAsset>(CLASS_TextAsset);
    AddAsset(0, listed, true);
    WriteDataFolder();
    SetLoadedLevelIndex(0);

    PreloadLevelOperation* first = QueueLevelOperation("mainData", "sharedassets0.assets", 0, kFirstScene, true);
    m_Operations.emplace_back(first);
    GetPreloadManager().FrameUpdate();
    ASSERT_TRUE(first->IsFinished());
    // File id 1 of the shared assets file is the preload list itself, not the listed asset.
    const InstanceID preloadID = m_Manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    ASSERT_NE(Object::FindLoadedObjectByID(preloadID), nullptr);

    // The shared assets' preload list is still live: the reload reads its list from it, and no object is
    // read a second time under an id that is taken.
    LogCapture log;
    PreloadLevelOperation* reload = Load("", 0, false);
    ASSERT_NE(reload, nullptr);
    // An id that is read twice would be logged, so any log entry at all fails the test.
    for (const LogCapture::Entry& entry : log.Entries())
        ADD_FAILURE() << entry.message;
    ASSERT_EQ(reload->GetPreloadList().size(), 1u);
    EXPECT_EQ(reload->GetPreloadList()[0], first->GetPreloadList()[0]);
    // Zero is accepted too: the list may be dropped after use, but there must not be a second one.
    EXPECT_LE(Count(CLASS_PreloadData), 1);
    ASSERT_NE(Find("MenuRoot"), nullptr);
    EXPECT_TRUE(Find("MenuRoot")->IsActive());
    // One line, from the reload; the first-scene load before it sends no level message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLevelWasLoaded 0 MenuRoot"}));
}

TEST_F(LevelLoadingTest, TheOldSceneStaysUntilTheOperationMayActivate)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    WriteDataFolder();
    MakeGameObject("OldRoot");

    PreloadLevelOperation* operation = LoadLevelAsync("Forest", -1, false, false);
    ASSERT_NE(operation, nullptr);
    m_Operations.emplace_back(operation);
    EXPECT_FALSE(operation->MustCompleteNow());
    EXPECT_TRUE(operation->NeedsMainThreadStep());
    // Set before the first frame runs, so the operation can't reach activation in between.
    operation->SetMayActivate(false);
    PreloadManager& preload = GetPreloadManager();
    // Frames go on while the loading thread reads; it then waits for permission to integrate.
    const std::chrono::steady_clock::time_point giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop is bounded by 60 seconds, so a loading thread that never gets there fails the next
    // assertion instead of hanging the run.
    while (!preload.IsAwaitingMainThreadStep() && std::chrono::steady_clock::now() < giveUp)
    {
        preload.FrameUpdate();
        std::this_thread::yield();
    }
    ASSERT_TRUE(preload.IsAwaitingMainThreadStep());
    // Further frames without permission must change nothing: progress stays at 0.9, the old scene
    // is in place and no loaded object can be found.
    for (int frame = 0; frame < 3; ++frame)
        preload.FrameUpdate();
    EXPECT_FALSE(operation->IsFinished());
    EXPECT_FLOAT_EQ(operation->ReadProgress(), 0.9f);
    EXPECT_NE(Find("OldRoot"), nullptr);
    EXPECT_EQ(Find("ForestRoot"), nullptr);
    EXPECT_TRUE(Messages().empty());

    operation->SetMayActivate(true);
    // Reading is already done, so one frame is enough to swap the scenes and send the message.
    preload.FrameUpdate();
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(Find("OldRoot"), nullptr);
    EXPECT_NE(Find("ForestRoot"), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLevelWasLoaded 1 ForestRoot"}));
}

std::vector<std::string>& ServiceCalls()
{
    // A static list, because the observer lambda captures nothing and can't reach a local of the
    // test.
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(LevelLoadingTest, ReplacingLoadRunsTheEngineServicesInOrder)
{
    AddToLevel(1, MakeGameObject("ForestRoot"));
    WriteDataFolder();
    // The expected calls include one on the physics manager and one on the graphics device, so
    // both are put in place before the load.
    SetManagerInTable(ManagerTable::kPhysicsManager, &New<PhysicsManager>(CLASS_PhysicsManager));
    HeadlessGfxDevice device(4, 4);
    SetGraphicsDevice(&device);
    ServiceCalls().clear();
    SetServiceCallObserver([](const char* name) { ServiceCalls().push_back(name); });
    ASSERT_NE(Load("Forest", -1, false), nullptr);
    // The observer and the device are taken out again before the local device goes out of scope
    // and TearDown destroys the scene.
    SetServiceCallObserver(nullptr);
    SetGraphicsDevice(nullptr);

    // The vectors are compared whole, so a call that is missing, repeated, added or out of order
    // fails.
    EXPECT_EQ(ServiceCalls(),
              (std::vector<std::string>{"Culler::FlushAll", "PhysicsManager::RecreateScene",
                                        "TextMeshGenerator2::Flush", "RenderTexture::ReleaseAll",
                                        "GfxDevice::InvalidateState", "ParticleSystem::BeginUpdateAll",
                                        "ParticleSystem::EndUpdateAll", "ParticleEmitter::UpdateAllEmitters",
                                        "RenderManager::UpdateAllRenderers", "ResetColliderRandomGenerator",
                                        "ResetParticleRandomGenerators"}));
}
} // namespace
