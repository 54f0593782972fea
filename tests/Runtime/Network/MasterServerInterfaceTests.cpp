#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Network/MasterServerInterface.h"

namespace
{
std::vector<std::string> gCalls;

void Record(const char* name)
{
    gCalls.push_back(name);
}

TEST(MasterServerInterfaceTest, NetworkHooksThroughTheSlot)
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_MasterServerInterface, &RegisterClass_MasterServerInterface, nullptr,
                                   nullptr, nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();

    Object* object =
        Object::CreateByClassID(CLASS_MasterServerInterface, 0, kMemBaseObject, CreateAndRegister);
    MasterServerInterface* server = DynamicObjectCast<MasterServerInterface>(object);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(Object::IsDerivedFrom(CLASS_MasterServerInterface, CLASS_GlobalGameManager));
    SetManagerInTable(ManagerTable::kMasterServerInterface, server);
    ASSERT_EQ(GetMasterServerInterfacePtr(), server);

    gCalls.clear();
    SetServiceCallObserver(&Record);
    GameManager* manager = GetGameManager(ManagerTable::kMasterServerInterface);
    manager->NetworkUpdate();
    manager->ResetNetworkState();
    SetServiceCallObserver(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"MasterServerInterface::NetworkUpdate",
                                                "MasterServerInterface::ResetNetworkState"}));
    DestroySingleObject(server);
    EXPECT_EQ(GetMasterServerInterfacePtr(), nullptr);
}
} // namespace
