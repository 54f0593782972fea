// Engine start-up from a Data folder written by the sample-data writer, its failure texts, the manager
// table check, and the shutdown: the quit message, the stopped preload thread and the destroyed objects.
// Every test starts an engine of its own: each runs in its own process.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Primitives.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
// A class id the engine's table leaves free.
const int kQuitProbeClassID = 212;

// Filled by the probes' static quit handler and destructor, neither of which can reach the test
// fixture, so it is global. The destructor may run late in the shutdown, long after the handler.
struct ProbeJournal
{
    // Game object names in the order the message arrived. A receiver told twice would appear
    // twice, so comparing the whole list checks order, activity and single delivery at once.
    std::vector<std::string> quitReceivers;
    // Counts every probe destructor, also of probes that never got the quit message.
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
        // Asks through the pointer getter because GetPreloadManager() makes an instance on first
        // use and would bring the manager back in the middle of the shutdown.
        if (GetPreloadManagerPtr() != nullptr)
            gJournal.preloadGoneAtDestruction = false;
    }
    int GetClassID() const override { return kQuitProbeClassID; }
    // The probe enters itself with no manager; it hears of the quit through the message callback
    // that InitializeClass registers.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static void OnQuit(Object* receiver, int, MessageData&)
    {
        // The cast holds because the callback is registered under the probe's own class id.
        QuitProbe* probe = static_cast<QuitProbe*>(receiver);
        gJournal.quitReceivers.push_back(probe->GetGameObject()->GetName());
        // Takes back the request while the shutdown is already sending its message. ShutdownPlayer
        // must still run to its end, which the quit scene checks.
        GetInputManager<InputManager>()->SetQuitRequested(false);
    }
    // Used twice: called directly so that the sample writer can make probes before any engine
    // start, and handed to RegisterClassCallbacks so that the engine's own registration includes
    // the probe as well.
    static void RegisterClassRecord()
    {
        // The base class goes first, since the record below names CLASS_Behaviour as the parent.
        RegisterClass_Behaviour();
        Object::RegisterClass(kQuitProbeClassID, CLASS_Behaviour, "QuitProbe", sizeof(QuitProbe),
                              &ProduceObject<QuitProbe>, false);
    }
    static void InitializeClass()
    {
        RegisterMessageCallback(kQuitProbeClassID, kApplicationQuit, &OnQuit, 0);
    }
};

// Holds a temporary folder with the data under "Data" and captures the log. Tests write the data,
// start the engine in one or two stages, and shut it down themselves; the fixture has no TearDown
// that would do it for them.
class PlayerStartupTest : public testing::Test
{
protected:
    std::string DataFolder() const { return m_Folder / "Data"; }

    // A failed ASSERT in a helper leaves only the helper. The calling test runs on and then fails
    // at its start-up check.
    void WriteData(SampleDataOptions options = SampleDataOptions())
    {
        ASSERT_TRUE(WriteSampleDataFolder(DataFolder(), options));
    }

    // Three game objects with a probe; "Asleep" is inactive.
    void WriteDataWithProbes()
    {
        // CreateGameObject below looks the component up by the name "QuitProbe", so the class
        // record has to exist before the data is written.
        QuitProbe::RegisterClassRecord();
        SampleDataOptions options;
        // Runs inside WriteSampleDataFolder. The lambda must return void because the ASSERT macros
        // in it expand to a plain return.
        options.addObjects = [](DataFolderWriter& writer, std::vector<Object*>& made)
        {
            for (const char* name : {"First", "Second", "Asleep"})
            {
                // The null pointer ends the list of component names. Two names give two
                // components, with the Transform at index 0 and the probe at index 1.
                Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "QuitProbe", nullptr);
                ASSERT_NE(gameObject, nullptr);
                ASSERT_EQ(gameObject->GetComponentCount(), 2);
                if (std::string(name) == "Asleep")
                    gameObject->SetActive(false);
                made.push_back(gameObject);
                // The game object and its two components are serialized as separate objects, so
                // all three have to be handed over; adding the game object alone would not add its
                // parts here.
                writer.AddSceneObject(0, *gameObject);
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(0));
                writer.AddSceneObject(0, *gameObject->GetComponentAtIndex(1));
            }
        };
        WriteData(options);
        // Reset only after the writing: a probe of the writer that is destroyed by then has
        // already counted itself, and would spoil the expected number of three.
        gJournal = ProbeJournal();
        // The engine's class list comes next; the probe joins it.
        Object::RegisterClassCallbacks(kQuitProbeClassID, &QuitProbe::RegisterClassRecord,
                                       &QuitProbe::InitializeClass, nullptr, nullptr);
    }

    bool StartNoGraphics() { return PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()); }
    // The second stage is tried only if the first succeeded, so a failed preload is not followed
    // by a graphics start.
    bool StartAll() { return StartNoGraphics() && PlayerInitEngineGraphics(); }

    // The quit probes' scene from start to shutdown.
    void QuitReachesEveryActiveGameObjectOnce()
    {
        WriteDataWithProbes();
        ASSERT_TRUE(StartAll());
        StartFirstLevel();
        PlayerLoop();
        PlayerLoop();
        // Ordinary frames must not deliver the quit message; everything recorded below therefore
        // comes from the shutdown.
        EXPECT_TRUE(gJournal.quitReceivers.empty());

        EXPECT_TRUE(ShutdownPlayer());
        // The handlers withdrew the request; the shutdown went on regardless.
        EXPECT_EQ(gJournal.quitReceivers, (std::vector<std::string>{"First", "Second"}));
        // Three against two receivers: the inactive "Asleep" misses the message but is destroyed
        // with the others.
        EXPECT_EQ(gJournal.destroyed, 3);
        // The flag starts out true and is only ever cleared by a destructor, so it proves
        // something only together with the count above, which shows that destructors ran. The
        // order matters because a loading thread still at work could touch objects that are being
        // destroyed.
        EXPECT_TRUE(gJournal.preloadGoneAtDestruction);
        EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
        EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
        EXPECT_EQ(GetPlayerPause(), kPausedWhileInactive);
        EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
        EXPECT_TRUE(IsPlayerShutDown());

        // The platform's terminate after the quit.
        EXPECT_TRUE(ShutdownPlayer());
        // A repeated shutdown reports success again but sends nothing: the list still has two
        // entries, not four.
        EXPECT_EQ(gJournal.quitReceivers.size(), 2u);
    }

    // Declared before the log, so it is destroyed after it: the capture ends while the folder
    // still exists.
    TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(PlayerStartupTest, WithoutMainDataStartUpFails)
{
    // Passes the empty temporary folder itself as the data folder, so the folder exists and just
    // the mainData file is absent.
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Folder.Path(), m_Folder.Path()));
    EXPECT_EQ(m_Log.Console(), "No mainData file was found, quitting player!\n");
    // This failure comes back without a persistent manager, unlike the preload failures below,
    // after which the tests call ShutdownPlayer.
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
}

// One way to spoil a single manager slot of mainData, with the text the start-up must give for it.
struct PreloadCase
{
    // Becomes the end of the generated test name, so it may hold letters, digits and underscores
    // only.
    const char* name;
    int slot;
    // -1: the slot is left out; otherwise the class written there instead.
    int writtenClass;
    // The line after the failure, with <file> for the file's full path.
    const char* reason;
};

// Joins the start-up fixture with the parameter interface, so that every case gets a fresh folder
// and log capture.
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
    // Drops anything logged while the data was written; the console is compared as a whole below.
    m_Log.Clear();

    EXPECT_FALSE(StartNoGraphics());
    std::string reason = param.reason;
    reason.replace(reason.find("<file>"), 6, DataFolder() + "/mainData");
    EXPECT_EQ(m_Log.Console(),
              "PlayerInitEngineNoGraphics settings: Could not preload global game manager #" +
                  std::to_string(param.slot) + "\n" + reason + "\n");
    // Holds for the wrong-class cases too: a TimeManager found in the InputManager's place must
    // not end up in that slot.
    EXPECT_EQ(GetManagerFromTable(param.slot), nullptr);
    // A start that failed halfway must still be possible to shut down.
    EXPECT_TRUE(ShutdownPlayer());
}

// A manager's local id in mainData is its slot plus one: slot 0 has id 1, slot 11 has id 12. The
// first three cases leave the object out, the last two put a TimeManager in its place.
INSTANTIATE_TEST_SUITE_P(Slots, PreloadFailureTest,
                         testing::Values(PreloadCase{"NoPlayerSettings", 0, -1,
                                                     "Global game manager #0 (PlayerSettings): the file "
                                                     "'<file>' holds no object at local id 1."},
                                         PreloadCase{"NoBuildSettings", 11, -1,
                                                     "Global game manager #11 (BuildSettings): the file "
                                                     "'<file>' holds no object at local id 12."},
                                         PreloadCase{"NoQualitySettings", 13, -1,
                                                     "Global game manager #13 (QualitySettings): the file "
                                                     "'<file>' holds no object at local id 14."},
                                         PreloadCase{"TimeManagerAsInputManager", 1, CLASS_TimeManager,
                                                     "Global game manager #1 (InputManager): the object at "
                                                     "local id 2 of '<file>' is a TimeManager."},
                                         PreloadCase{"TimeManagerAsRenderManager", 6, CLASS_TimeManager,
                                                     "Global game manager #6 (RenderManager): the object at "
                                                     "local id 7 of '<file>' is a TimeManager."}),
                         [](const testing::TestParamInfo<PreloadCase>& info) { return info.param.name; });

TEST_F(PlayerStartupTest, AMainDataThatIsNoSerializedFileNamesTheFile)
{
    const std::string garbage = "not a serialized file, only some words";
    // The sample writer is not used here, so the folder has to be made by hand before the file can
    // be written.
    ASSERT_TRUE(CreateDirectoryRecursive(DataFolder()));
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), garbage.size(), DataFolder() + "/mainData"));

    EXPECT_FALSE(StartNoGraphics());
    // The reader says what is wrong with the file first; the preload failure and its reason come last.
    const std::string console = m_Log.Console();
    const std::string tail = "PlayerInitEngineNoGraphics settings: Could not preload global game manager #0\n"
                             "Global game manager #0 (PlayerSettings): the file '" +
                             DataFolder() + "/mainData' could not be opened as a serialized file.\n";
    // Guards the subtraction below: both sizes are unsigned, so a console shorter than the tail
    // would wrap round to a huge start position and make substr throw.
    ASSERT_GE(console.size(), tail.size()) << console;
    EXPECT_EQ(console.substr(console.size() - tail.size()), tail) << console;
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, ManagerOfAnotherClassInTheFileFailsTheGraphicsStart)
{
    SampleDataOptions options;
    options.replacedSlots[ManagerTable::kAudioManager] = CLASS_TimeManager;
    WriteData(options);
    // The first stage succeeds although the audio slot is spoiled, so the wrong class comes to
    // light only in the graphics stage.
    ASSERT_TRUE(StartNoGraphics());
    m_Log.Clear();

    EXPECT_FALSE(PlayerInitEngineGraphics());
    // The version line is printed before the managers are loaded, so it appears even in a failing
    // start. The slot number 3 is kAudioManager.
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
    // Called on top of a finished StartAll. It must succeed without a second version line, which
    // the exact console text below would show.
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(m_Log.Console(), "Initialize engine version: 4.0.0f7\n");

    for (int slot : {ManagerTable::kTagManager, ManagerTable::kTimeManager})
    {
        Object* manager = GetManagerFromTable(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetClassName(), GetManagerClassName(slot));
        // These two were made at start-up because the file lacks them, so they belong to no file.
        // The InputManager, checked further down, was read from mainData and is persistent.
        EXPECT_FALSE(manager->IsPersistent());
    }
    // The default tag manager is named after its class.
    EXPECT_STREQ(GetManagerFromTable(ManagerTable::kTagManager)->GetName(), "TagManager");
    EXPECT_TRUE(GetManagerFromTable(ManagerTable::kInputManager)->IsPersistent());
    // Classes this build lacks leave their slots empty without a complaint.
    for (int slot : {ManagerTable::kMonoManager, ManagerTable::kNetworkManager, ManagerTable::kNavMeshLayers})
        EXPECT_EQ(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_EQ(CheckManagerTable(), "");

    // Runtime ids continue below the global managers' range.
    Object* made = Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(made, nullptr);
    // Runtime ids are negative and count downwards, so "below the range" means less than or equal.
    EXPECT_LE(made->GetInstanceID(), -10002);
    ASSERT_NE(GetSharedHiddenTransform(), nullptr);
    EXPECT_EQ(GetSharedHiddenTransform()->GetHideFlags(), 13);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, CheckManagerTableNamesDoubleAndMissingManagers)
{
    WriteData();
    ASSERT_TRUE(StartAll());

    // Joins the TimeManager already loaded from mainData, which makes two of the kind.
    Object* extra = Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(extra, nullptr);
    // Each of the findings seen here begins with a space, which is why the start-up failure in the
    // next test shows two spaces after its colon.
    EXPECT_EQ(CheckManagerTable(), " Too many instances of TimeManager");
    // With two candidates the slot is left empty instead of holding either of them.
    EXPECT_EQ(GetManagerFromTable(ManagerTable::kTimeManager), nullptr);

    DestroySingleObject(extra);
    // Finds the loaded manager through its place in the file, slot plus one, instead of through
    // the table.
    Object* input = Object::FindLoadedObjectByID(
        GetPersistentManager().GetInstanceIDFromPathAndFileID("mainData", ManagerTable::kInputManager + 1));
    DestroySingleObject(input);
    // The exact text also shows that the complaint about the TimeManager went away with the extra
    // instance.
    EXPECT_EQ(CheckManagerTable(), " Missing InputManager");
    // The slot that was empty while there were two is filled again now that one is left.
    EXPECT_NE(GetManagerFromTable(ManagerTable::kTimeManager), nullptr);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, TwoManagersOfOneKindFailTheGraphicsStart)
{
    WriteData();
    ASSERT_TRUE(StartNoGraphics());
    // Made between the two stages, so the graphics stage meets this instance and the one from the
    // file. The same finding that CheckManagerTable returned above as text now stops the start.
    ASSERT_NE(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister), nullptr);
    m_Log.Clear();

    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_EQ(m_Log.Console(), "Initialize engine version: 4.0.0f7\n"
                               "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Too many instances of "
                               "TimeManager\n\n");
    EXPECT_TRUE(ShutdownPlayer());
}

// Failures inside the child of EXPECT_EXIT do not reach the parent's results, so HasFailure is
// turned into exit code 1, which ExitedWithCode(0) rejects. _exit ends the child without running
// destructors or exit handlers, so cleaning up the fixture stays with the parent.
TEST_F(PlayerStartupTest, QuitReachesEveryActiveGameObjectOnceThenEverythingGoes)
{
    // An engine started and shut down before in this process took the message identifiers with it: the
    // scene runs in a process of its own.
    EXPECT_EXIT(
        {
            QuitReachesEveryActiveGameObjectOnce();
            _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerStartupTest, QuitBeforeAnythingIsLoadedIsHarmless)
{
    // No data was written and no engine started, so there is neither a receiver nor a screen to
    // tell.
    EXPECT_TRUE(SendQuitNotification());
    EXPECT_TRUE(ShutdownPlayer());
    EXPECT_TRUE(ShutdownPlayer());
}

// The quit gives the cursor back: shown, outside the window, unlocked, and no longer lockable.
TEST_F(PlayerStartupTest, TheQuitGivesTheCursorBack)
{
    WriteData();
    ASSERT_TRUE(StartAll());
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    // Set to the opposite of what the quit must leave behind; otherwise the check below could pass
    // without anything having happened.
    screen->SetCursorInWindow(true);
    ASSERT_TRUE(screen->GetAllowCursorLock());
    // Sends only the notification. After a full ShutdownPlayer the screen manager is gone, as the
    // last check shows, and its state could not be read.
    EXPECT_TRUE(SendQuitNotification());
    EXPECT_FALSE(screen->GetCursorInWindow());
    EXPECT_FALSE(screen->GetAllowCursorLock());
    EXPECT_FALSE(screen->GetLockCursor());
    EXPECT_TRUE(screen->GetShowCursor());
    EXPECT_TRUE(ShutdownPlayer());
    EXPECT_EQ(GetScreenManager(), nullptr);
}

TEST_F(PlayerStartupTest, RunInBackgroundResumesAPausedPlayer)
{
    WriteData();
    ASSERT_TRUE(StartAll());
    SetPlayerPause(kPausedWhileInactive);
    ASSERT_EQ(GetPlayerPause(), kPausedWhileInactive);

    // Switching the setting off must leave the pause alone. This shows that the resume further
    // down comes from switching it on, not from any call of the setter.
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPausedWhileInactive);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kNotPaused);
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, BuiltinResourcesLoadByNameFromTheDataFolder)
{
    WriteData();
    ASSERT_TRUE(StartAll());
    StartFirstLevel();
    m_Log.Clear();

    // The level's references into the file resolve to the objects the names find.
    Halvo::GameObject* cube = nullptr;
    // The search runs before the primitives below are made. The loop has no break, so if several
    // objects were called "Cube" the last one would be taken.
    dynamic_array<Object*> gameObjects;
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
    for (Object* object : gameObjects)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(object);
        if (std::string(gameObject->GetName()) == "Cube")
            cube = gameObject;
    }
    ASSERT_NE(cube, nullptr);
    MeshFilter* filter = static_cast<MeshFilter*>(cube->FindComponentDerivedFrom(CLASS_MeshFilter));
    ASSERT_NE(filter, nullptr);
    // Compares pointers: the level's reference and the lookup by name must lead to one and the
    // same loaded mesh, not to two copies.
    EXPECT_EQ(filter->GetSharedMesh(),
              ResourceManager::GetResource(GetResourceManager(), CLASS_Mesh, "Cube.fbx"));

    // The primitives take their meshes from the built-in resources file beside mainData.
    const struct
    {
        int type;
        const char* mesh;
        // Full height of the mesh in its own space; zero stands for the flat plane.
        float height;
    } kPrimitiveMeshes[] = {{kPrimitiveSphere, "New-Sphere", 1.0f},
                            {kPrimitiveCapsule, "New-Capsule", 2.0f},
                            {kPrimitiveCylinder, "New-Cylinder", 2.0f},
                            {kPrimitiveCube, "Cube", 1.0f},
                            {kPrimitivePlane, "New-Plane", 0.0f}};
    for (const auto& c : kPrimitiveMeshes)
    {
        Halvo::GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr) << c.mesh;
        MeshFilter* filter = static_cast<MeshFilter*>(primitive->FindComponentDerivedFrom(CLASS_MeshFilter));
        ASSERT_NE(filter, nullptr) << c.mesh;
        Mesh* mesh = filter->GetSharedMesh();
        ASSERT_NE(mesh, nullptr) << c.mesh;
        EXPECT_STREQ(mesh->GetName(), c.mesh);
        EXPECT_TRUE(mesh->IsPersistent()) << c.mesh;
        // Without this an empty mesh could pass as the plane, whose expected height is zero.
        ASSERT_GT(mesh->GetVertexCount(), 0u) << c.mesh;
        // The extent is half the size, hence the doubling: a capsule with an extent of 1 on the y
        // axis gives the expected 2.
        EXPECT_NEAR(mesh->GetLocalAABB().GetExtent().y * 2.0f, c.height, 1e-5f) << c.mesh;
    }

    Halvo::Material* font = DynamicObjectCast<Halvo::Material>(
        ResourceManager::GetResource(GetResourceManager(), CLASS_Material, "Font.mat"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetShader(), nullptr);
    EXPECT_STREQ(font->GetShader()->GetName(), "Font");
    // The built-in dynamic font comes with its texture and material, and draws from its embedded face.
    Font* arial = GetBuiltinResource<Font>("Arial.ttf");
    ASSERT_NE(arial, nullptr);
    EXPECT_TRUE(arial->IsDynamic());
    EXPECT_EQ(arial->GetFontSize(), 16);
    EXPECT_GT(arial->GetLineSpacingValue(), 16.0f);
    EXPECT_EQ(arial->GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    // One name stands for three resources here. "Arial.ttf" is a font, a texture or a material
    // depending on the class asked for.
    EXPECT_EQ(arial->GetTexture(), ResourceManager::GetResource(GetResourceManager(), CLASS_Texture2D, "Arial.ttf"));
    ASSERT_NE(arial->GetTexture(), nullptr);
    EXPECT_EQ(arial->GetTexture()->GetDataWidth(), 256);
    EXPECT_EQ(arial->GetTileSize(), 128u);
    Halvo::Material* arialMaterial = arial->GetDefaultMaterial();
    ASSERT_NE(arialMaterial, nullptr);
    EXPECT_EQ(arialMaterial, ResourceManager::GetResource(GetResourceManager(), CLASS_Material, "Arial.ttf"));
    ASSERT_NE(arialMaterial->GetShader(), nullptr);
    EXPECT_STREQ(arialMaterial->GetShader()->GetName(), "Font");
    // The outputs start at zero, so a call that returned data without filling them would fail the
    // checks after it.
    unsigned glyphWidth = 0, glyphRows = 0;
    int glyphPitch = 0;
    Rectf glyphRect;
    float glyphAdvance = 0.0f;
    EXPECT_NE(arial->RenderGlyph('A', 0, 0, glyphWidth, glyphRows, glyphPitch, glyphRect, glyphAdvance), nullptr);
    // The product is positive only if both the width and the row count are above zero.
    EXPECT_GT(glyphWidth * glyphRows, 0u);
    EXPECT_GT(glyphAdvance, 0.0f);
    // The built-in diffuse material keeps what the writer saved for its shader's properties.
    Halvo::Material* diffuse = DynamicObjectCast<Halvo::Material>(
        ResourceManager::GetResource(GetResourceManager(), CLASS_Material, "Default-Diffuse.mat"));
    ASSERT_NE(diffuse, nullptr);
    Object* diffuseShader =
        ResourceManager::GetResource(GetResourceManager(), CLASS_Shader, "Normal-Diffuse.shader");
    ASSERT_NE(diffuseShader, nullptr);
    EXPECT_EQ(diffuse->GetShaderInstanceID(), diffuseShader->GetInstanceID());
    const Halvo::SavedProperties& saved = diffuse->GetSavedProperties();
    // Exactly one entry: the material must not have picked up properties beyond the saved colour.
    ASSERT_EQ(saved.colors.size(), 1u);
    EXPECT_EQ(saved.colors.at(Glazework::PropertyNameToID("_Color")), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(saved.texEnvs.size(), 1u);
    const Halvo::SavedTexEnv& mainTex = saved.texEnvs.at(Glazework::PropertyNameToID("_MainTex"));
    EXPECT_EQ(mainTex.scale, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(mainTex.offset, Vector2f(0.0f, 0.0f));
    // The texture slot was saved with its scale and offset but refers to no texture.
    EXPECT_TRUE(mainTex.texture.IsNull());

    // The default spot cookie: square, so spot lights keep it.
    Texture2D* soft = DynamicObjectCast<Texture2D>(
        ResourceManager::GetResource(GetResourceManager(), CLASS_Texture2D, "Soft.psd"));
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetDataWidth(), 32);
    EXPECT_EQ(soft->GetDataHeight(), 32);
    // Covers everything since the log was cleared after the level start: none of the lookups or
    // primitives may have logged a complaint.
    EXPECT_EQ(m_Log.Console(), "");

    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, WithoutTheBuiltinResourcesFileANameIsReportedMissing)
{
    SampleDataOptions options;
    // Start-up has to succeed without this file; its absence shows only when a resource is asked
    // for by name.
    options.builtinResources = false;
    WriteData(options);
    ASSERT_TRUE(StartAll());
    m_Log.Clear();

    Halvo::GameObject* cube = CreatePrimitive(kPrimitiveCube);
    // The primitive is still made, with its mesh filter in place but no mesh in it.
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(static_cast<MeshFilter*>(cube->FindComponentDerivedFrom(CLASS_MeshFilter))->GetSharedMesh(),
              nullptr);
    EXPECT_TRUE(m_Log.HasMessage("The resource Cube.fbx could not be loaded from the resource file!"));
    EXPECT_TRUE(ShutdownPlayer());
}

TEST_F(PlayerStartupTest, QualityLevelsReachTheTextureSettingsAndTheScreen)
{
    WriteData();
    // The stored preference picks "Fastest" over the file's "Good": no anisotropy, one mip level dropped.
    PlayerPrefs::SetInt("HalvoGraphicsQuality", 0);
    // Both settings get values that "Fastest" does not have, so the checks after the start prove
    // that the level was applied.
    TextureSettings::SetAnisotropicMode(TextureSettings::kAnisoForceEnabled, false);
    Texture::SetGlobalMipLimit(0, false);
    ASSERT_TRUE(StartAll());
    // The start has already read the preference, so it can go now instead of outlasting the test.
    PlayerPrefs::DeleteKey("HalvoGraphicsQuality");

    QualitySettings* quality = GetQualitySettings();
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetCurrentIndex(), 0);
    EXPECT_EQ(TextureSettings::GetAnisotropicMode(), TextureSettings::kAnisoDisabled);
    EXPECT_EQ(Texture::GetGlobalMipLimit(), 1);

    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    // Gives the screen a known size, so that the rebuild request below can be told to keep it.
    screen->SetCurrentResolution(800, 600);
    // Coming from "Beautiful" (anti-aliasing 2) the surface must be rebuilt at its current size.
    quality->ApplyCurrentLevel(4, true);
    // Applying the level only files a request; the change happens in ApplyPendingRequests. The
    // request exists although 800 by 600 is already the current size, because the anti-aliasing
    // differs.
    ASSERT_TRUE(screen->HasPendingResolution());
    EXPECT_EQ(screen->GetRequestedWidth(), 800);
    EXPECT_EQ(screen->GetRequestedHeight(), 600);
    screen->ApplyPendingRequests();
    EXPECT_FALSE(screen->HasPendingResolution());
    // Coming from "Fast" (same anti-aliasing and vertical sync) it is left alone.
    quality->ApplyCurrentLevel(1, true);
    EXPECT_FALSE(screen->HasPendingResolution());
    // The LOD group manager takes the level's bias and maximum LOD level.
    ASSERT_NE(GetLODGroupManagerPtr(), nullptr);
    EXPECT_FLOAT_EQ(GetLODGroupManagerPtr()->GetLODBias(), quality->GetCurrent().lodBias);
    EXPECT_EQ(GetLODGroupManagerPtr()->GetMaximumLODLevel(),
              static_cast<uint32_t>(quality->GetCurrent().maximumLODLevel));

    EXPECT_TRUE(ShutdownPlayer());
    // The services go with the screen manager.
    EXPECT_EQ(GetQualitySettingsServices().requestResolution, nullptr);
    EXPECT_EQ(GetQualitySettingsServices().setAnisotropicMode, nullptr);
}

// Works without the fixture: only the engine's class registration is needed, no data folder and no
// managers loaded from a file.
TEST(RegisterAllEngineClassesTest, RegistersThePlayersClassesUnderTheirIds)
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
        // Below kFirstLevelManager three named slots lack a class; from there on it is the other
        // way round, and only four named slots have one.
        const bool absent =
            slot == ManagerTable::kMonoManager ||
            slot == ManagerTable::kNetworkManager || slot == ManagerTable::kNavMeshLayers ||
            (slot >= ManagerTable::kFirstLevelManager && slot != ManagerTable::kLightmapSettings &&
             slot != ManagerTable::kSceneSettings && slot != ManagerTable::kRenderSettings &&
             slot != ManagerTable::kHaloManager);
        // Compares in both directions: a slot that should have a class but lacks it fails, and so
        // does one that gained a class while still listed as absent.
        EXPECT_EQ(table.classIDs[slot] == -1, absent) << GetManagerClassName(slot);
    }
    // Pairs with InitializeEngine above, since no player was started that ShutdownPlayer could
    // take down.
    TearDownEngine();
}
} // namespace

namespace
{
// A texture loaded from the level's file whose CPU copy went with its upload comes back from the file when
// the device asks for every texture again, keeping the sampler settings it had.
TEST_F(PlayerStartupTest, AnUnreadableLoadedTextureReuploadsFromItsFile)
{
    WriteData();
    ASSERT_TRUE(StartAll());
    StartFirstLevel();
    Texture2D* checker = nullptr;
    dynamic_array<Object*> textures;
    Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
    for (Object* object : textures)
        if (std::string(object->GetName()) == GetSampleTexturedQuad().textureResource)
            checker = static_cast<Texture2D*>(object);
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(checker->IsPersistent());
    // The copy has to be there at first, or its absence after the upload would prove nothing.
    ASSERT_TRUE(checker->HasCPUCopy());
    uint8_t expected[4];
    GetSampleQuadTexel(1, 1, expected);
    // Kept to show after the reload that the same object was refilled in place and not replaced by
    // a new one.
    const InstanceID id = checker->GetInstanceID();

    // A device to upload to (this start-up makes none).
    HeadlessGfxDevice device(64, 64);
    // The headless device lives on this function's stack, so the previous one is remembered and
    // put back before the shutdown and before the local goes away.
    GfxDevice* previous = GetGraphicsDevice();
    SetGraphicsDevice(&device);
    // Marks the texture as not needed by the CPU, so that the upload that follows gives up its
    // copy.
    checker->SetIsReadable(false);
    EXPECT_FALSE(checker->UploadToGfxDevice(false));
    EXPECT_FALSE(checker->HasCPUCopy());
    // Changes the setting in memory only. If the reload took the sampler settings from the file
    // along with the pixels, this value would be lost.
    checker->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    // With no CPU copy left the pixels can come only from the file, so this reads the texture in
    // again before uploading it.
    Texture::ReuploadAllTextures();

    ASSERT_EQ(checker, Object::FindLoadedObjectByID(id));
    ASSERT_TRUE(checker->HasCPUCopy());
    EXPECT_EQ(TextureSettings::kWrapClamp, checker->GetSettings().m_WrapMode);
    // Bytes become fractions of 255, so a channel of 51 is expected as 0.2. Alpha is expected to
    // be fully opaque and expected[3] is not used.
    EXPECT_EQ(ColorRGBAf(expected[0] / 255.0f, expected[1] / 255.0f, expected[2] / 255.0f, 1.0f),
              checker->GetPixel(0, 1, 1));
    EXPECT_TRUE(checker->IsUploaded());
    SetGraphicsDevice(previous);
    EXPECT_TRUE(ShutdownPlayer());
}
} // namespace
