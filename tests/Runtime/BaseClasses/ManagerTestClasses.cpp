#include "tests/Runtime/BaseClasses/ManagerTestClasses.h"

#include "tests/ClassRegistration.h"

namespace
{
template <class T, int kBaseClassID> void RegisterTestManager()
{
    if (Object::ClassIDToRecord(kBaseClassID) == nullptr)
    {
        if (kBaseClassID == CLASS_GlobalGameManager)
            RegisterClass_GlobalGameManager();
        else
            RegisterClass_LevelGameManager();
    }
    Object::RegisterClass(T::GetClassIDStatic(), kBaseClassID, GetClassNameForID(T::GetClassIDStatic()),
                          static_cast<int>(sizeof(T)), &ProduceObject<T>, false);
}
} // namespace

void EnsureManagerTestClasses()
{
    // Subclasses before their bases: each registrar makes sure its base is there.
    RegisterTestClasses(
        {{CLASS_TimeManager, &RegisterTestManager<TestTimeManager, CLASS_GlobalGameManager>},
         {CLASS_SceneSettings, &RegisterTestManager<TestSceneSettings, CLASS_LevelGameManager>},
         {CLASS_PhysicsManager, &RegisterTestManager<TestPhysicsManager, CLASS_GlobalGameManager>},
         {CLASS_DelayedCallManager, &RegisterTestManager<TestDelayedCallManager, CLASS_GlobalGameManager>},
         {CLASS_RenderSettings, &RegisterTestManager<TestRenderSettings, CLASS_LevelGameManager>},
         {CLASS_GameManager, &RegisterClass_GameManager},
         {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
         {CLASS_LevelGameManager, &RegisterClass_LevelGameManager}});
    EnsureObjectTestClasses();
}

void ManagerTableTest::SetUp()
{
    EnsureManagerTestClasses();
    ObjectLeakCheckTest::SetUp();
    InitializeManagerTable();
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        SetManagerInTable(i, nullptr);
}

void ManagerTableTest::TearDown()
{
    // Slots are emptied before the base fixture finishes, so no pointer to a test's manager
    // reaches the next test.
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        SetManagerInTable(i, nullptr);
    SetIsWorldPlaying(true);
    ObjectLeakCheckTest::TearDown();
}
