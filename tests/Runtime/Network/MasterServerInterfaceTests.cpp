/*
 * Checks that a MasterServerInterface put into its manager table slot is reached by the typed
 * accessor and by the generic GameManager pointer, and that the network calls arrive in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "tests/ManagerTest.h"

namespace
{
class MasterServerInterfaceTest : public ManagerTest
{
protected:
    MasterServerInterfaceTest()
        : ManagerTest({{CLASS_MasterServerInterface, &RegisterClass_MasterServerInterface}},
                      ClassStage::kInitialized)
    {
    }
};

TEST_F(MasterServerInterfaceTest, NetworkHooksThroughTheSlot)
{
    Object* object = MakeManager<Object>(CLASS_MasterServerInterface);
    MasterServerInterface* server = DynamicObjectCast<MasterServerInterface>(object);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_MasterServerInterface, CLASS_GlobalGameManager));
    SetManagerInTable(ManagerTable::kMasterServerInterface, server);
    ASSERT_EQ(GetMasterServerInterfacePtr(), server);

    // The recorder must exist before the calls it is to see; Stop hands them out in call order.
    ServiceCallRecorder calls;
    GameManager* manager = GetGameManager(ManagerTable::kMasterServerInterface);
    manager->NetworkUpdate();
    manager->ResetNetworkState();
    EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"MasterServerInterface::NetworkUpdate",
                                                      "MasterServerInterface::ResetNetworkState"}));
    // Destroying the manager has to empty its slot too, or the accessor would return a dangling
    // pointer.
    DestroySingleObject(server);
    EXPECT_EQ(GetMasterServerInterfacePtr(), nullptr);
}
} // namespace
