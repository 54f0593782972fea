/*
 * Checks the manager base classes: how they are registered, which class ID and name they report,
 * and that their hooks have no effect until a subclass overrides them. Test managers are created
 * through the class registry by ID, placed in the manager table and then called through
 * GameManager pointers. One test needs an empty registry and therefore does its checks in a child
 * process. Objects created through the registry are destroyed at the end of the test that made
 * them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "tests/Runtime/BaseClasses/ManagerTestClasses.h"

namespace
{
// The hooks ignore the ray by default; the stand-in physics manager only passes it on.
const Ray& AnyRay()
{
    // Static, so the returned reference stays valid after the call.
    alignas(float) static const float kOriginAndDirection[6] = {0, 0, 0, 0, 0, 1};
    return *reinterpret_cast<const Ray*>(kOriginAndDirection);
}

class GameManagerTest : public ManagerTableTest
{
};

TEST_F(GameManagerTest, BasesAreRegisteredAbstract)
{
    struct Case
    {
        int classID;
        const char* name;
        int superClassID;
    };
    // Each row is checked in both directions, from ID to record and from name back to ID. The
    // level and global bases are siblings under GameManager, which itself sits directly under
    // Object.
    const Case cases[] = {
        {CLASS_GameManager, "GameManager", CLASS_Object},
        {CLASS_GlobalGameManager, "GlobalGameManager", CLASS_GameManager},
        {CLASS_LevelGameManager, "LevelGameManager", CLASS_GameManager},
    };
    for (const Case& c : cases)
    {
        const ClassRecord* record = Object::ClassIDToRecord(c.classID);
        // Ends the test here on a missing record, because the next lines dereference it.
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->className, c.name);
        EXPECT_EQ(Object::GetSuperClassID(c.classID), c.superClassID) << c.name;
        EXPECT_TRUE(record->isAbstract) << c.name;
        EXPECT_EQ(Object::StringToClassID(c.name), c.classID);
        // An abstract class is known to the registry but can't be created from it, so the result
        // is null.
        EXPECT_EQ(Object::CreateByClassID(c.classID, 0, kMemBaseObject, CreateAndRegister), nullptr)
            << c.name;
    }
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_TimeManager, CLASS_GameManager));
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_SceneSettings, CLASS_LevelGameManager));
    // Scene settings belong to the level branch, and sharing GameManager as an ancestor does not
    // make them global managers.
    EXPECT_FALSE(Object::IsDerivedFrom(CLASS_SceneSettings, CLASS_GlobalGameManager));
    EXPECT_FALSE(Object::IsDerivedFrom(CLASS_GameManager, CLASS_EditorExtension));
}

TEST(GameManagerRegistrationTest, RegistrarsAddTheirMissingBasesFirst)
{
    // Needs a registry that has never seen these classes: a freshly started copy of this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the level registrar is called at first, and its record must lead to GameManager and
    // from there to Object. The global registrar then runs with GameManager already present and
    // must link to that same record instead of a second one. The child reports through its exit
    // code, 0 when all checks hold and 1 otherwise, and _exit ends it at once without running exit
    // handlers or static destructors.
    EXPECT_EXIT(
        {
            const bool emptyBefore = Object::ClassIDToRecord(CLASS_Object) == nullptr &&
                                     Object::ClassIDToRecord(CLASS_GameManager) == nullptr;
            RegisterClass_LevelGameManager();
            const ClassRecord* level = Object::ClassIDToRecord(CLASS_LevelGameManager);
            const ClassRecord* manager = Object::ClassIDToRecord(CLASS_GameManager);
            const bool chained = level != nullptr && manager != nullptr && level->base == manager &&
                                 manager->base == Object::ClassIDToRecord(CLASS_Object) &&
                                 manager->base != nullptr;
            RegisterClass_GlobalGameManager();
            const ClassRecord* global = Object::ClassIDToRecord(CLASS_GlobalGameManager);
            const bool globalChained = global != nullptr && global->base == manager;
            _exit(emptyBefore && chained && globalChained ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(GameManagerTest, ClassIDsAndNames)
{
    // Bare subclasses keep the base classes' answers.
    struct BareManager : GameManager
    {
        BareManager() : GameManager(kMemBaseObject) {}
    } bare;
    struct BareGlobal : GlobalGameManager
    {
        BareGlobal() : GlobalGameManager(kMemBaseObject) {}
    } bareGlobal;
    struct BareLevel : LevelGameManager
    {
        BareLevel() : LevelGameManager(kMemBaseObject) {}
    } bareLevel;
    // These objects are built directly on the stack, since the registry refuses to create the
    // abstract bases.
    EXPECT_EQ(bare.GetClassID(), CLASS_GameManager);
    EXPECT_EQ(bareGlobal.GetClassID(), CLASS_GlobalGameManager);
    EXPECT_EQ(bareLevel.GetClassID(), CLASS_LevelGameManager);
    EXPECT_STREQ(bare.GetName(), "");
    EXPECT_STREQ(bareGlobal.GetName(), "GlobalGameManager");
    EXPECT_STREQ(bareLevel.GetName(), "LevelGameManager");

    // Managers are named after their own class, and renaming them changes nothing.
    TestTimeManager* time = static_cast<TestTimeManager*>(
        Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    // The unchecked cast depends on the registry producing the test class for this ID, as do the
    // other casts of created managers in these tests.
    TestSceneSettings* scene = static_cast<TestSceneSettings*>(
        Object::CreateByClassID(CLASS_SceneSettings, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(scene, nullptr);
    time->SetName("Clock");
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(scene->GetName(), "SceneSettings");
    DestroySingleObject(time);
    DestroySingleObject(scene);
}

TEST_F(GameManagerTest, HooksDoNothingUnlessOverridden)
{
    TestTimeManager* time = static_cast<TestTimeManager*>(
        Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    TestPhysicsManager* physics = static_cast<TestPhysicsManager*>(
        Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    // Both slots are filled before any lookup, because the calls below reach the managers only
    // through the table.
    SetManagerInTable(ManagerTable::kTimeManager, time);
    SetManagerInTable(ManagerTable::kPhysicsManager, physics);

    const float kInfinity = std::numeric_limits<float>::infinity();
    // A default manager answers every hook without effect; the raycast finds nothing.
    GameManager* plain = GetGameManager(ManagerTable::kTimeManager);
    plain->WriteBodyPosesToTransforms();
    plain->PreRenderUpdate();
    plain->SimulateFixedStep();
    plain->InterpolateBodies();
    plain->RecreateScene();
    plain->RefreshScene();
    plain->ResetNetworkState();
    plain->NetworkUpdate();
    // Even an infinite second argument and a last argument with all bits set find nothing, so the
    // answer comes from the default hook and not from a narrow query.
    EXPECT_FALSE(plain->RaycastAny(AnyRay(), kInfinity, ~0));
    EXPECT_FALSE(plain->RaycastAny(AnyRay(), 10.0f, 1));

    // The player loop reaches an overriding manager through the table's base pointer.
    GameManager* overriding = GetGameManager(ManagerTable::kPhysicsManager);
    // The manager records its calls in order, so this sequence and the expected list below have to
    // change together.
    overriding->WriteBodyPosesToTransforms();
    overriding->SimulateFixedStep();
    overriding->InterpolateBodies();
    overriding->PreRenderUpdate();
    overriding->RecreateScene();
    overriding->RefreshScene();
    overriding->ResetNetworkState();
    overriding->NetworkUpdate();
    // The answer follows the last argument, true for 1 and false for 0, which shows that it
    // reaches the override. Both calls are recorded, hence the two RaycastAny entries at the end
    // of the list.
    EXPECT_TRUE(overriding->RaycastAny(AnyRay(), kInfinity, 1));
    EXPECT_FALSE(overriding->RaycastAny(AnyRay(), kInfinity, 0));
    EXPECT_EQ(physics->calls, (std::vector<std::string>{"WriteBodyPosesToTransforms", "SimulateFixedStep",
                                                        "InterpolateBodies", "PreRenderUpdate",
                                                        "RecreateScene", "RefreshScene", "ResetNetworkState",
                                                        "NetworkUpdate", "RaycastAny", "RaycastAny"}));

    DestroySingleObject(time);
    DestroySingleObject(physics);
}
} // namespace
