/*
 * Exercises the process-wide table of 23 manager slots. Managers are created through the class
 * registry, stored by slot number, and read back by number or through typed accessors. A slot with
 * a known class id takes only managers of that class, while a slot marked -1 takes any manager.
 * The table does not own what it holds: tests destroy their managers themselves, and destruction
 * empties the slots that still point to them.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/ManagerTestClasses.h"

namespace
{
// The cast is unchecked, so T has to be the class registered under classID. A failed creation
// comes through as null.
template <class T> T* CreateManager(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

TEST(ManagerTableStaticTest, StartsEmptyWithUnknownClasses)
{
    // A local table shows what the constructor alone sets up, whatever the shared table holds at
    // the time.
    const ManagerTable table;
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
    {
        EXPECT_EQ(table.managers[i], nullptr) << "slot " << i;
        EXPECT_EQ(table.classIDs[i], -1) << "slot " << i;
    }
}

TEST_F(ManagerTableTest, SlotsExpectTheirClassesByName)
{
    struct Case
    {
        int slot;
        const char* name;
        int classID; // -1 for a class the tests leave unregistered
    };
    const Case cases[] = {
        {0, "PlayerSettings", -1},
        {1, "InputManager", -1},
        {2, "TagManager", -1},
        {3, "AudioManager", -1},
        {4, "ScriptMapper", -1},
        {5, "MonoManager", -1},
        {6, "RenderManager", -1},
        {7, "TimeManager", CLASS_TimeManager},
        {8, "AnimationManager", -1},
        {9, "DelayedCallManager", CLASS_DelayedCallManager},
        {10, "PhysicsManager", CLASS_PhysicsManager},
        {11, "BuildSettings", -1},
        {12, "NotificationManager", -1},
        {13, "QualitySettings", -1},
        {14, "ResourceManager", -1},
        {15, "NetworkManager", -1},
        {16, "MasterServerInterface", -1},
        {17, "NavMeshLayers", -1},
        {18, "SceneSettings", CLASS_SceneSettings},
        {19, "RenderSettings", CLASS_RenderSettings},
        {20, "HaloManager", -1},
        {21, "LightmapSettings", -1},
        {22, "NavMeshSettings", -1},
    };
    // A slot added to the table without a row here stops the test, so the rows can't fall behind
    // the slot count.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), static_cast<size_t>(ManagerTable::kManagerCount));
    for (const Case& c : cases)
    {
        // A slot keeps its name even when its class is not registered; only the class id then
        // reads -1.
        EXPECT_STREQ(GetManagerClassName(c.slot), c.name);
        EXPECT_EQ(GetManagerTable().classIDs[c.slot], c.classID) << c.name;
    }
    // Slots on either side of the valid range 0 to 22 give an empty string and not null, so the
    // result can still be read as text.
    EXPECT_STREQ(GetManagerClassName(-1), "");
    EXPECT_STREQ(GetManagerClassName(23), "");

    // Initialisation starts from -1 every time: a stale id does not survive.
    GetManagerTable().classIDs[0] = 77;
    // Slot 0 suits this check because its class is unregistered: there is no id to write over the
    // 77, so the -1 must come from the reset itself.
    InitializeManagerTable();
    EXPECT_EQ(GetManagerTable().classIDs[0], -1);
}

TEST_F(ManagerTableTest, EmptySlotsReadNull)
{
    // Three ways of reading a slot by number have to agree that an empty one is null, and none of
    // them may create a manager on demand.
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
    {
        EXPECT_EQ(GetManagerFromTable(i), nullptr) << "slot " << i;
        EXPECT_EQ(GetManagerSlotPointer(i), nullptr) << "slot " << i;
        EXPECT_EQ(GetGameManager(i), nullptr) << "slot " << i;
    }
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), nullptr);
    EXPECT_EQ(GetSceneSettings<TestSceneSettings>(), nullptr);
}

TEST_F(ManagerTableTest, TypedAccessorsReadTheirSlots)
{
    // Slot classes unknown, so one class of manager may fill every slot.
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        GetManagerTable().classIDs[i] = -1;
    TestTimeManager* managers[ManagerTable::kManagerCount];
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
    {
        // A different object goes into each slot, so an accessor that reads the wrong slot returns
        // the wrong pointer and fails the comparison.
        managers[i] = CreateManager<TestTimeManager>(CLASS_TimeManager);
        ASSERT_NE(managers[i], nullptr);
        SetManagerInTable(i, managers[i]);
    }

    // Instantiating each accessor for GameManager gives them all one signature, which lets a
    // single table hold their addresses.
    typedef GameManager* (*Accessor)();
    struct Case
    {
        const char* name;
        Accessor accessor;
        int slot;
    };
    // Slots 15, 16, 17 and 22 have no row here. The loop over slot numbers further down covers
    // them.
    const Case cases[] = {
        {"GetPlayerSettings", &GetPlayerSettings<GameManager>, 0},
        {"GetInputManager", &GetInputManager<GameManager>, 1},
        {"GetTagManager", &GetTagManager<GameManager>, 2},
        {"GetAudioManager", &GetAudioManager<GameManager>, 3},
        {"GetScriptMapper", &GetScriptMapper<GameManager>, 4},
        {"GetMonoManager", &GetMonoManager<GameManager>, 5},
        {"GetRenderManager", &GetRenderManager<GameManager>, 6},
        {"GetTimeManager", &GetTimeManager<GameManager>, 7},
        {"GetAnimationManager", &GetAnimationManager<GameManager>, 8},
        {"GetDelayedCallManager", &GetDelayedCallManager<GameManager>, 9},
        {"GetPhysicsManager", &GetPhysicsManager<GameManager>, 10},
        {"GetBuildSettings", &GetBuildSettings<GameManager>, 11},
        {"GetNotificationManager", &GetNotificationManager<GameManager>, 12},
        {"GetQualitySettings", &GetQualitySettings<GameManager>, 13},
        {"GetResourceManagerFromTable", &GetResourceManagerFromTable<GameManager>, 14},
        {"GetSceneSettings", &GetSceneSettings<GameManager>, 18},
        {"GetRenderSettings", &GetRenderSettings<GameManager>, 19},
        {"GetHaloManager", &GetHaloManager<GameManager>, 20},
        {"GetLightmapSettings", &GetLightmapSettings<GameManager>, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accessor(), managers[c.slot]) << c.name;
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
    {
        EXPECT_EQ(GetManagerFromTable(i), managers[i]);
        EXPECT_EQ(GetGameManager(i), managers[i]);
    }
    // The typed form hands back the derived class itself.
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), managers[7]);

    // The slots are not cleared by hand first, because the loop after this one checks that
    // destruction alone emptied all 23.
    for (TestTimeManager* manager : managers)
        DestroySingleObject(manager);
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        EXPECT_EQ(GetManagerFromTable(i), nullptr) << "slot " << i;
}

TEST_F(ManagerTableTest, NullClearsASlot)
{
    TestTimeManager* time = CreateManager<TestTimeManager>(CLASS_TimeManager);
    SetManagerInTable(ManagerTable::kTimeManager, time);
    ASSERT_EQ(GetTimeManager<TestTimeManager>(), time);
    // Null passes the class check that a typed slot applies to managers. It only empties the slot:
    // the manager lives on and still has to be destroyed below.
    SetManagerInTable(ManagerTable::kTimeManager, nullptr);
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), nullptr);
    DestroySingleObject(time);
}

TEST_F(ManagerTableTest, ManagerOfAnotherClassIsRefused)
{
    TestTimeManager* time = CreateManager<TestTimeManager>(CLASS_TimeManager);
    TestSceneSettings* scene = CreateManager<TestSceneSettings>(CLASS_SceneSettings);
    SetManagerInTable(ManagerTable::kTimeManager, time);
    {
        // The capture covers only the refused call, so exactly one entry is expected.
        LogCapture capture;
        SetManagerInTable(ManagerTable::kTimeManager, scene);
        // This must stop the test on failure, since the lines after it index the first entry.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(
            capture.Entries()[0].message,
            "An object of class 29 (SceneSettings) can't be stored in manager table slot 7, which holds "
            "the TimeManager.");
        EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
        EXPECT_NE(capture.Console().find("Runtime/BaseClasses/ManagerTable"), std::string::npos);
    }
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), time) << "the refused manager must not replace the slot";

    // A slot whose class this build lacks takes whatever its loader puts there.
    SetManagerInTable(ManagerTable::kNetworkManager, scene);
    // Slot 15 has class id -1 in these tests, so there is nothing to compare the manager with and
    // a SceneSettings object is accepted.
    EXPECT_EQ(GetGameManager(ManagerTable::kNetworkManager), scene);

    DestroySingleObject(time);
    DestroySingleObject(scene);
}

TEST_F(ManagerTableTest, SlotsOutsideTheTableAreRefused)
{
    TestTimeManager* time = CreateManager<TestTimeManager>(CLASS_TimeManager);
    LogCapture capture;
    // The values are one below the range, one past its end and one far outside it.
    const int slots[] = {-1, 23, 1000};
    for (int slot : slots)
    {
        SetManagerInTable(slot, time);
        EXPECT_EQ(GetManagerFromTable(slot), nullptr);
        EXPECT_EQ(GetGameManager(slot), nullptr);
    }
    // Each slot goes through one store and two reads, and each call logs once, which makes three
    // messages per slot.
    EXPECT_EQ(capture.CountMessages("Manager table slot 23 is outside 0 to 22."), 3u);
    EXPECT_EQ(capture.CountMessages("Manager table slot -1 is outside 0 to 22."), 3u);
    // A refused store must not land in some other slot, so the whole table is checked.
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        EXPECT_EQ(GetManagerFromTable(i), nullptr) << "slot " << i;
    DestroySingleObject(time);
}

TEST_F(ManagerTableTest, DestroyedManagerEmptiesEverySlotItHeld)
{
    TestDelayedCallManager* calls = CreateManager<TestDelayedCallManager>(CLASS_DelayedCallManager);
    TestTimeManager* time = CreateManager<TestTimeManager>(CLASS_TimeManager);
    SetManagerInTable(ManagerTable::kDelayedCallManager, calls);
    // One manager may sit in two slots. The second is possible because the network slot's class is
    // unknown here and so is not checked.
    SetManagerInTable(ManagerTable::kNetworkManager, calls);
    SetManagerInTable(ManagerTable::kTimeManager, time);

    // Destruction has to look through the whole table for this pointer. Clearing only the slot
    // that belongs to the manager's class would leave the network slot pointing to freed memory.
    DestroySingleObject(calls);
    EXPECT_EQ(GetGameManager(ManagerTable::kDelayedCallManager), nullptr);
    EXPECT_EQ(GetGameManager(ManagerTable::kNetworkManager), nullptr);
    EXPECT_EQ(GetDelayedCallManager<TestDelayedCallManager>(), nullptr);
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), time) << "other managers keep their slots";
    DestroySingleObject(time);
    EXPECT_EQ(GetGameManager(ManagerTable::kTimeManager), nullptr);
}

TEST_F(ManagerTableTest, LevelLoadReplacesLevelManagersAndKeepsGlobalOnes)
{
    TestTimeManager* time = CreateManager<TestTimeManager>(CLASS_TimeManager);
    TestSceneSettings* oldScene = CreateManager<TestSceneSettings>(CLASS_SceneSettings);
    TestRenderSettings* oldRender = CreateManager<TestRenderSettings>(CLASS_RenderSettings);
    SetManagerInTable(ManagerTable::kTimeManager, time);
    SetManagerInTable(ManagerTable::kSceneSettings, oldScene);
    SetManagerInTable(ManagerTable::kRenderSettings, oldRender);

    // The next level's managers take the slots; the old ones are destroyed afterwards.
    TestSceneSettings* newScene = CreateManager<TestSceneSettings>(CLASS_SceneSettings);
    TestRenderSettings* newRender = CreateManager<TestRenderSettings>(CLASS_RenderSettings);
    // Storing over an occupied slot replaces the pointer and leaves the old manager alive, so no
    // clearing step is needed in between.
    SetManagerInTable(ManagerTable::kSceneSettings, newScene);
    SetManagerInTable(ManagerTable::kRenderSettings, newRender);
    // By now the slots hold the new managers. Destruction must compare pointers and not classes:
    // old and new share a class, so clearing by class would throw out the new SceneSettings as
    // well.
    DestroySingleObject(oldScene);
    DestroySingleObject(oldRender);

    EXPECT_EQ(GetSceneSettings<TestSceneSettings>(), newScene) << "an old manager clears only its own slots";
    EXPECT_EQ(GetRenderSettings<TestRenderSettings>(), newRender);
    EXPECT_EQ(GetTimeManager<TestTimeManager>(), time);

    DestroySingleObject(newScene);
    DestroySingleObject(newRender);
    DestroySingleObject(time);
}

// The flag is on before anything sets it, and it is shared by the process, so the test leaves it
// on at the end.
TEST_F(ManagerTableTest, WorldPlaysForTheWholeRun)
{
    EXPECT_TRUE(IsGameRunning());
    SetIsWorldPlaying(false);
    EXPECT_FALSE(IsGameRunning());
    SetIsWorldPlaying(true);
    EXPECT_TRUE(IsGameRunning());
}
} // namespace
