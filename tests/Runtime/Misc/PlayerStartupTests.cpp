// Engine start-up from a Data folder written by the sample-data writer, its failure texts, the manager
// table check, and the shutdown: the quit message, the stopped preload thread and the destroyed objects.
// Every test starts an engine of its own: each runs in its own process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
// A class id the engine's table leaves free.
const int kQuitProbeClassID = 212;

struct ProbeJournal
{
    std::vector<std::string> quitReceivers;
    int destroyed = 0;
    // Whether the preload manager was already gone when a probe was destroyed.
    bool preloadGoneAtDestruction = true;
};
ProbeJournal gJournal;

// Records OnApplicationQuit and its own destruction; withdraws the quit request like a script may.
class QuitProbe : public Behaviour
{
public:
    explicit QuitProbe(MemoryLabel label) : Behaviour(label) {}
    ~QuitProbe() override
    {
        ++gJournal.destroyed;
        if (GetPreloadManagerPtr() != nullptr)
            gJournal.preloadGoneAtDestruction = false;
    }
    int GetClassID() const override { return kQuitProbeClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static void OnQuit(Object* receiver, int, MessageData&)
    {
        QuitProbe* probe = static_cast<QuitProbe*>(receiver);
        gJournal.quitReceivers.push_back(probe->GetGameObject()->GetName());
        GetInputManager<InputManager>()->SetQuitRequested(false);
    }
    static void RegisterClassRecord()
    {
        RegisterClass_Behaviour();
        Object::RegisterClass(kQuitProbeClassID, CLASS_Behaviour, "QuitProbe", sizeof(QuitProbe),
                              &ProduceObject<QuitProbe>, false);
    }
    static void InitializeClass()
    {
        RegisterMessageCallback(kQuitProbeClassID, kApplicationQuit, &OnQuit, 0);
    }
};

class PlayerStartupTest : public testing::Test
{
protected:
    std::string DataFolder() const { return m_Folder / "Data"; }

    void WriteData(SampleDataOptions options = SampleDataOptions())
    {
        ASSERT_TRUE(WriteSampleDataFolder(DataFolder(), options));
    }

    // Three game objects with a probe; "Asleep" is inactive.
    void WriteDataWithProbes()
    {
        QuitProbe::RegisterClassRecord();
        SampleDataOptions options;
        options.addObjects = [](DataFolderWriter& writer, std::vector<Object*>& made)
        {
            for (const char* name : {"First", "Second", "Asleep"})
            {
                Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "QuitProbe", nullptr);
                ASSERT_NE(gameObject, nullptr);
                ASSERT_EQ(gameObject->GetComponentCount(), 2);
                if (std::string(name) == "Asleep")
                    gameObject->SetActive(false);
                made.push_back(gameObject);
                writer.AddSceneObject(0, *gameObject);
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(0));
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(1));
            }
        };
        WriteData(options);
        gJournal = ProbeJournal();
        // The engine's class list comes next; the probe joins it.
        Object::RegisterClassCallbacks(kQuitProbeClassID, &QuitProbe::RegisterClassRecord,
                                       &QuitProbe::InitializeClass, nullptr, nullptr);
    }

    bool StartNoGraphics() { return PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()); }
    bool StartAll() { return StartNoGraphics() && PlayerInitEngineGraphics(); }

    TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(PlayerStartupTest, WithoutMainDataStartUpFails)
{
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Folder.Path(), m_Folder.Path()));
    EXPECT_EQ(m_Log.Console(), "No mainData file was found, quitting player!\n");
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
}

struct PreloadCase
{
    const char* name;
    int slot;
    // -1: the slot is left out; otherwise the class written there instead.
    int writtenClass;
};

class PreloadFailureTest : public PlayerStartupTest, public testing::WithParamInterface<PreloadCase>
{
};

TEST_P(PreloadFailureTest, NamesTheSlot)
{
    const PreloadCase& param = GetParam();
    SampleDataOptions options;
    if (param.writtenClass == -1)
        options.omittedSlots.insert(param.slot);
    else
        options.replacedSlots[param.slot] = param.writtenClass;
    WriteData(options);
    m_Log.Clear();

    EXPECT_FALSE(StartNoGraphics());
    EXPECT_EQ(m_Log.Console(),
              "PlayerInitEngineNoGraphics settings: Could not preload global game manager #" +
                  std::to_string(param.slot) + "\n");
    EXPECT_EQ(GetManagerFromTable(param.slot), nullptr);
    EXPECT_TRUE(ShutdownPlayer());
}

INSTANTIATE_TEST_SUITE_P(Slots, PreloadFailureTest,
                         testing::Values(PreloadCase{"NoPlayerSettings", 0, -1},
                                         PreloadCase{"NoBuildSettings", 11, -1},
                                         PreloadCase{"NoQualitySettings", 13, -1},
                                         PreloadCase{"TimeManagerAsInputManager", 1, CLASS_TimeManager},
                                         PreloadCase{"TimeManagerAsRenderManager", 6, CLASS_TimeManager}),
                         [](const testing::TestParamInfo<PreloadCase>& info) { return info.param.name; });

TEST_F(PlayerStartupTest, ManagerOfAnotherClassInTheFileFailsTheGraphicsStart)
{
    SampleDataOptions options;
    options.replacedSlots[ManagerTable::kAudioManager] = CLASS_TimeManager;
    WriteData(options);
    ASSERT_TRUE(StartNoGraphics());
    m_Log.Clear();

    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_EQ(m_Log.Console(), "Initialize engine version: 4.0.0f7\n"
                               "PlayerInitEngineGraphics: Could not load global game manager #3\n\n");
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, MissingManagersAreMadeAndTheVersionPrintsOnce)
{
    SampleDataOptions options;
    options.omittedSlots = {ManagerTable::kTagManager, ManagerTable::kTimeManager};
    WriteData(options);
    m_Log.Clear();

    ASSERT_TRUE(StartAll());
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(m_Log.Console(), "Initialize engine version: 4.0.0f7\n");

    for (int slot : {ManagerTable::kTagManager, ManagerTable::kTimeManager})
    {
        Object* manager = GetManagerFromTable(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetClassName(), GetManagerClassName(slot));
        EXPECT_FALSE(manager->IsPersistent());
    }
    // The default tag manager is named after its class.
    EXPECT_STREQ(GetManagerFromTable(ManagerTable::kTagManager)->GetName(), "TagManager");
    EXPECT_TRUE(GetManagerFromTable(ManagerTable::kInputManager)->IsPersistent());
    // Classes this build lacks leave their slots empty without a complaint.
    for (int slot : {ManagerTable::kScriptMapper, ManagerTable::kMonoManager, ManagerTable::kNetworkManager,
                     ManagerTable::kNavMeshLayers})
        EXPECT_EQ(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_EQ(CheckManagerTable(), "");

    // Runtime ids continue below the global managers' range.
    Object* made = Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(made, nullptr);
    EXPECT_LE(made->GetInstanceID(), -10002);
    ASSERT_NE(GetSharedHiddenTransform(), nullptr);
    EXPECT_EQ(GetSharedHiddenTransform()->GetHideFlags(), 13);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, CheckManagerTableNamesDoubleAndMissingManagers)
{
    WriteData();
    ASSERT_TRUE(StartAll());

    Object* extra = Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(CheckManagerTable(), " Too many instances of TimeManager");
    EXPECT_EQ(GetManagerFromTable(ManagerTable::kTimeManager), nullptr);

    DestroySingleObject(extra);
    Object* input = Object::FindLoadedObjectByID(
        GetPersistentManager().GetInstanceIDFromPathAndFileID("mainData", ManagerTable::kInputManager + 1));
    DestroySingleObject(input);
    EXPECT_EQ(CheckManagerTable(), " Missing InputManager");
    EXPECT_NE(GetManagerFromTable(ManagerTable::kTimeManager), nullptr);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, TwoManagersOfOneKindFailTheGraphicsStart)
{
    WriteData();
    ASSERT_TRUE(StartNoGraphics());
    ASSERT_NE(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister), nullptr);
    m_Log.Clear();

    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_EQ(m_Log.Console(), "Initialize engine version: 4.0.0f7\n"
                               "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Too many instances of "
                               "TimeManager\n\n");
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, QuitReachesEveryActiveGameObjectOnceThenEverythingGoes)
{
    WriteDataWithProbes();
    ASSERT_TRUE(StartAll());
    StartFirstLevel();
    PlayerLoop();
    PlayerLoop();
    EXPECT_TRUE(gJournal.quitReceivers.empty());

    EXPECT_TRUE(ShutdownPlayer());
    // The handlers withdrew the request; the shutdown went on regardless.
    EXPECT_EQ(gJournal.quitReceivers, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(gJournal.destroyed, 3);
    EXPECT_TRUE(gJournal.preloadGoneAtDestruction);
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPlayerPause(), kPausedWhileInactive);
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
    EXPECT_TRUE(IsPlayerShutDown());

    // The platform's terminate after the quit.
    EXPECT_TRUE(ShutdownPlayer());
    EXPECT_EQ(gJournal.quitReceivers.size(), 2u);
}

TEST_F(PlayerStartupTest, QuitBeforeAnythingIsLoadedIsHarmless)
{
    EXPECT_TRUE(SendQuitNotification());
    EXPECT_TRUE(ShutdownPlayer());
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, RunInBackgroundResumesAPausedPlayer)
{
    WriteData();
    ASSERT_TRUE(StartAll());
    SetPlayerPause(kPausedWhileInactive);
    ASSERT_EQ(GetPlayerPause(), kPausedWhileInactive);

    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPausedWhileInactive);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kNotPaused);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST(RegisterAllClassesTest, RegistersThePlayersClassesUnderTheirIds)
{
    LogCapture log;
    ASSERT_TRUE(InitializeEngine());
    EXPECT_EQ(Object::GetMaximumClassID(), kMaximumPlayerClassID);
    EXPECT_FALSE(log.HasMessage("Predefined maximum classID is too low"));

    const int classes[] = {CLASS_Object,           CLASS_GameObject,
                           CLASS_Component,        CLASS_Behaviour,
                           CLASS_Transform,        CLASS_Camera,
                           CLASS_MeshRenderer,     CLASS_Texture2D,
                           CLASS_Shader,           CLASS_Material,
                           CLASS_RenderTexture,    CLASS_PreloadData,
                           CLASS_LightmapSettings, CLASS_MasterServerInterface};
    for (int classID : classes)
        EXPECT_NE(Object::ClassIDToRecord(classID), nullptr) << classID;
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_MeshRenderer, CLASS_Component));

    // Every global manager slot of this build has its class; the others stay -1.
    const ManagerTable& table = GetManagerTable();
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
    {
        const bool absent =
            slot == ManagerTable::kScriptMapper || slot == ManagerTable::kMonoManager ||
            slot == ManagerTable::kNetworkManager || slot == ManagerTable::kNavMeshLayers ||
            (slot >= ManagerTable::kFirstLevelManager && slot != ManagerTable::kLightmapSettings);
        EXPECT_EQ(table.classIDs[slot] == -1, absent) << GetManagerClassName(slot);
    }
    TearDownEngine();
}
} // namespace
