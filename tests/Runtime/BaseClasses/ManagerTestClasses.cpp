#include "tests/Runtime/BaseClasses/ManagerTestClasses.h"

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
    static bool done = false;
    if (done)
        return;
    done = true;
    // Subclasses before their bases: each registrar makes sure its base is there.
    Object::RegisterClassCallbacks(CLASS_TimeManager,
                                   &RegisterTestManager<TestTimeManager, CLASS_GlobalGameManager>, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_SceneSettings,
                                   &RegisterTestManager<TestSceneSettings, CLASS_LevelGameManager>, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_PhysicsManager,
                                   &RegisterTestManager<TestPhysicsManager, CLASS_GlobalGameManager>, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_DelayedCallManager,
                                   &RegisterTestManager<TestDelayedCallManager, CLASS_GlobalGameManager>,
                                   nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_RenderSettings,
                                   &RegisterTestManager<TestRenderSettings, CLASS_LevelGameManager>, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_LevelGameManager, &RegisterClass_LevelGameManager, nullptr, nullptr,
                                   nullptr);
    EnsureObjectTestClasses();
    // Builds the derivation table again in case the object test classes were set up before.
    Object::InitializeAllClasses();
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
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        SetManagerInTable(i, nullptr);
    SetIsWorldPlaying(true);
    ObjectLeakCheckTest::TearDown();
}
