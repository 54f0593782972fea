#pragma once
// Process-wide slots through which the core reaches optional modules without linking to them. A module
// stores itself when it is created and null when it is destroyed; the slots do not own what they hold.
// Written on the main thread; no locks.

// The navigation module's manager; the player loop calls Update once per frame while the slot is set.
class INavMeshManager
{
public:
    virtual void Update() = 0;

protected:
    // Never destroyed through the slot.
    ~INavMeshManager() = default;
};

// Extra height sources for the nav-mesh height query; nothing installs one, so the query skips it.
class IHeightSource;

INavMeshManager* GetNavMeshManagerInterface();
void SetNavMeshManagerInterface(INavMeshManager* manager);
// Always null here.
IHeightSource* GetHeightSourceInterface();
