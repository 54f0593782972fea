/*
 * Gives the manager base classes their defaults: hooks that do nothing, names taken from the
 * class, type-tree roots and registration. The destructor clears the table slots that point at the
 * dying manager, so a later GetGameManager finds null there instead of a dangling pointer.
 * Registration runs from base to derived.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

GameManager::~GameManager()
{
    // A manager may sit in several slots; none may keep pointing at it.
    ManagerTable& table = GetManagerTable();
    Object* self = this;
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
    {
        if (table.managers[i] == self)
            table.managers[i] = nullptr;
    }
}

int GameManager::GetClassID() const
{
    return CLASS_GameManager;
}

void GameManager::WriteBodyPosesToTransforms() {}

void GameManager::PreRenderUpdate() {}

void GameManager::SimulateFixedStep() {}

void GameManager::InterpolateBodies() {}

void GameManager::RecreateScene() {}

// The default reports a free path, so a manager that does not override this blocks no ray.
bool GameManager::RaycastAny(const Ray&, float, int)
{
    return false;
}

void GameManager::RefreshScene() {}

void GameManager::ResetNetworkState() {}

void GameManager::NetworkUpdate() {}

int GlobalGameManager::GetClassID() const
{
    return CLASS_GlobalGameManager;
}

const char* GlobalGameManager::GetName() const
{
    return GetClassName().c_str();
}

int LevelGameManager::GetClassID() const
{
    return CLASS_LevelGameManager;
}

const char* LevelGameManager::GetName() const
{
    return GetClassName().c_str();
}

GameManager* GetGameManager(int slot)
{
    // Only game managers are ever stored (SetManagerInTable takes nothing else).
    return static_cast<GameManager*>(GetManagerFromTable(slot));
}

void GlobalGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    // The root gets this fixed type name even for a derived manager that inherits the method.
    TransferTypeTreeRoot(*this, transfer, "GlobalGameManager");
}

// Level managers share the type name of their common base.
void LevelGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, "GameManager");
}

void RegisterClass_GameManager()
{
    if (Object::ClassIDToRecord(CLASS_Object) == nullptr)
        RegisterClass_Object();
    Object::RegisterClass(CLASS_GameManager, CLASS_Object, "GameManager",
                          static_cast<int>(sizeof(GameManager)), &ProduceAbstractObject, true);
}

void RegisterClass_GlobalGameManager()
{
    // With nothing registered yet, this pulls in the whole chain: Object, then GameManager, then
    // GlobalGameManager.
    if (Object::ClassIDToRecord(CLASS_GameManager) == nullptr)
        RegisterClass_GameManager();
    Object::RegisterClass(CLASS_GlobalGameManager, CLASS_GameManager, "GlobalGameManager",
                          static_cast<int>(sizeof(GlobalGameManager)), &ProduceAbstractObject, true);
}

void RegisterClass_LevelGameManager()
{
    // The base may already be there from registering the global managers; then only this class is
    // added.
    if (Object::ClassIDToRecord(CLASS_GameManager) == nullptr)
        RegisterClass_GameManager();
    Object::RegisterClass(CLASS_LevelGameManager, CLASS_GameManager, "LevelGameManager",
                          static_cast<int>(sizeof(LevelGameManager)), &ProduceAbstractObject, true);
}
