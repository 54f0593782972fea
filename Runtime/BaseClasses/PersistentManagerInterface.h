#pragma once
// What the object model needs of the persistent manager: loading objects that are not in memory,
// translating file locations and detaching objects from their files. The persistent manager installs
// itself at start-up; until then ids that are not in memory answer null and locations answer 0.

#include <cstdint>

class Object;

// The installed manager must outlive its installation.
class PersistentManagerInterface
{
public:
    virtual ~PersistentManagerInterface() {}
    // Main thread: the loaded object of a positive id, read from its file when needed; null when unknown.
    virtual Object* ReadObject(int32_t instanceID) = 0;
    // Any other thread: the same, safe against the main thread.
    virtual Object* ReadObjectThreaded(int32_t instanceID) = 0;
    virtual int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) = 0;
    virtual void InstanceIDToFileLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
    // The id leaves the file mapping; the object stays in memory as a run-time object.
    virtual void MakeObjectUnpersistent(int32_t instanceID) = 0;
    // The id is being loaded, or names a file entry whose class can be made; false when unknown.
    virtual bool IsObjectAvailable(int32_t instanceID)
    {
        (void)instanceID;
        return false;
    }
};

// Null removes the installed manager.
void SetPersistentManagerInterface(PersistentManagerInterface* manager);
PersistentManagerInterface* GetPersistentManagerInterface();
