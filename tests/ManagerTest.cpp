/*
 * Makes the global managers a test asks for and takes them down again. The constructor registers
 * the classes, SetUp fills the manager table, and CreateManager makes objects and notes their
 * instance ids, which TearDown walks backwards. Classes must therefore be registered before a
 * manager of theirs can be made.
 */
#include "tests/ManagerTest.h"

#include "Runtime/BaseClasses/ManagerTable.h"

ManagerTest::ManagerTest(std::initializer_list<TestClass> classes, ClassStage stage)
{
    // The three bases go in front of the suite's own classes, which derive from them.
    std::vector<TestClass> all = {{CLASS_Object, &RegisterClass_Object},
                                  {CLASS_GameManager, &RegisterClass_GameManager},
                                  {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager}};
    all.insert(all.end(), classes.begin(), classes.end());
    RegisterTestClassList(all, stage);
}

void ManagerTest::SetUp()
{
    InitializeManagerTable();
}

void ManagerTest::TearDown()
{
    // Ids are kept instead of pointers because a test may have destroyed a manager itself, and a
    // kept pointer would then dangle.
    for (std::vector<InstanceID>::reverse_iterator it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroySingleObject(Object::FindLoadedObjectByID(*it));
    m_Made.clear();
}

Object* ManagerTest::CreateManager(int classID, int slot)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
    if (object == nullptr)
    {
        ADD_FAILURE() << "Class id " << classID << " made no object.";
        return nullptr;
    }
    // Noted before the cast below, so an object that turns out to be no game manager is still
    // destroyed.
    m_Made.push_back(object->GetInstanceID());
    if (slot >= 0)
    {
        GameManager* manager = DynamicObjectCast<GameManager>(object);
        EXPECT_NE(manager, nullptr) << "class id " << classID << " is no game manager";
        SetManagerInTable(slot, manager);
    }
    return object;
}

void ManagerTest::ExpectRegisteredManager(const Object& manager, int classID, const char* name,
                                          int baseClassID)
{
    const ClassRecord* record = Object::ClassIDToRecord(classID);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->className, name);
    EXPECT_EQ(Object::GetSuperClassID(classID), baseClassID);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_EQ(manager.GetClassID(), classID);
    EXPECT_STREQ(manager.GetName(), name);
}
