/*
 * Holds the one table of manager pointers, the class id each slot accepts, and the flag that says
 * whether the world is playing. Pointer reads and writes by slot number pass the same range check,
 * which logs a bad slot and refuses it. InitializeManagerTable turns the slot names into class
 * ids; until then the ids are -1 and a slot takes a manager of whatever class.
 */
#include "Runtime/BaseClasses/ManagerTable.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kManagerTableFile = "Runtime/BaseClasses/ManagerTable";

// Indexed by slot, so the order must follow ManagerTable::Slot: entry 18, "SceneSettings", belongs
// to kSceneSettings.
const char* const kManagerClassNames[ManagerTable::kManagerCount] = {
    "PlayerSettings",        "InputManager",       "TagManager",      "AudioManager",
    "ScriptMapper",          "MonoManager",        "RenderManager",   "TimeManager",
    "AnimationManager",      "DelayedCallManager", "PhysicsManager",  "BuildSettings",
    "NotificationManager",   "QualitySettings",    "ResourceManager", "NetworkManager",
    "MasterServerInterface", "NavMeshLayers",      "SceneSettings",   "RenderSettings",
    "HaloManager",           "LightmapSettings",   "NavMeshSettings",
};

// Constant-initialised, so it is ready before any static constructor asks for it.
ManagerTable gManagerTable;
bool gIsWorldPlaying = true;

// The line is the caller's, so the log entry points at the accessor that was given the bad slot.
bool IsValidSlot(int slot, int line)
{
    if (slot >= 0 && slot < ManagerTable::kManagerCount)
        return true;
    LogMessageString(
        FormatString("Manager table slot %d is outside 0 to %d.", slot, ManagerTable::kManagerCount - 1), 0,
        kManagerTableFile, line, kLogModeError);
    return false;
}
} // namespace

const char* GetManagerClassName(int slot)
{
    // Tested here instead of through IsValidSlot, so a bad slot gets "" without a log entry.
    if (slot < 0 || slot >= ManagerTable::kManagerCount)
        return "";
    return kManagerClassNames[slot];
}

ManagerTable& GetManagerTable()
{
    return gManagerTable;
}

void InitializeManagerTable()
{
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        gManagerTable.classIDs[i] = -1;
    for (int i = 0; i < ManagerTable::kManagerCount; ++i)
        gManagerTable.classIDs[i] = Object::StringToClassID(kManagerClassNames[i]);
}

Object* GetManagerFromTable(int slot)
{
    if (!IsValidSlot(slot, __LINE__))
        return nullptr;
    return gManagerTable.managers[slot];
}

Object* GetManagerSlotPointer(int slot)
{
    return GetManagerFromTable(slot);
}

void SetManagerInTable(int slot, GameManager* manager)
{
    if (!IsValidSlot(slot, __LINE__))
        return;
    const int expected = gManagerTable.classIDs[slot];
    // Null skips the class test, so a slot can always be cleared. A refused manager leaves the
    // slot's previous pointer in place.
    if (manager != nullptr && expected != -1 && !Object::IsDerivedFrom(manager->GetClassID(), expected))
    {
        LogMessageString(
            FormatString("An object of class %d (%s) can't be stored in manager table slot %d, which "
                         "holds the %s.",
                         manager->GetClassID(), manager->GetClassName().c_str(), slot,
                         kManagerClassNames[slot]),
            0, kManagerTableFile, __LINE__, kLogModeError, manager->GetInstanceID());
        return;
    }
    // The previous pointer is overwritten, not deleted: the table does not own its managers.
    gManagerTable.managers[slot] = manager;
}

bool IsGameRunning()
{
    return gIsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    gIsWorldPlaying = playing;
}
