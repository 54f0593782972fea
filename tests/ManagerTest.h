#pragma once
// A fixture for the tests of the global managers and the neighbouring-service stand-ins.

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "tests/ClassRegistration.h"
#include "tests/ServiceCallRecorder.h"

// Registers the game-manager bases (Object, GameManager, GlobalGameManager) with the suite's classes
// before each test and fills the manager table; the managers a test makes are destroyed after it, the last
// made first, unless the test destroyed them itself.
class ManagerTest : public testing::Test
{
protected:
    explicit ManagerTest(std::initializer_list<TestClass> classes,
                         ClassStage stage = ClassStage::kRegistered);

    // SetUp fills the manager table; TearDown destroys the managers still alive.
    void SetUp() override;
    void TearDown() override;

    // Null (and the test failed) when the class makes no object; with a slot (ManagerTable) the manager
    // also goes into the manager table.
    template <class T> T* MakeManager(int classID, int slot = -1)
    {
        return static_cast<T*>(CreateManager(classID, slot));
    }

    // The class's record (its name, its base, concrete) and the manager's own class id and name.
    static void ExpectRegisteredManager(const Object& manager, int classID, const char* name,
                                        int baseClassID);

private:
    Object* CreateManager(int classID, int slot);

    std::vector<InstanceID> m_Made;
};
