#pragma once
// Stand-in managers for the manager-table and game-manager tests, registered under the ids of the
// engine managers whose slots they fill, and a fixture that leaves the table as it found it.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

// Keeps every hook as GlobalGameManager has it.
class TestTimeManager : public GlobalGameManager
{
public:
    explicit TestTimeManager(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return CLASS_TimeManager; }
    static int GetClassIDStatic() { return CLASS_TimeManager; }
};

class TestDelayedCallManager : public GlobalGameManager
{
public:
    explicit TestDelayedCallManager(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return CLASS_DelayedCallManager; }
    static int GetClassIDStatic() { return CLASS_DelayedCallManager; }
};

// Overrides every hook and records which one ran.
class TestPhysicsManager : public GlobalGameManager
{
public:
    explicit TestPhysicsManager(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return CLASS_PhysicsManager; }
    static int GetClassIDStatic() { return CLASS_PhysicsManager; }

    void WriteBodyPosesToTransforms() override { calls.push_back("WriteBodyPosesToTransforms"); }
    void PreRenderUpdate() override { calls.push_back("PreRenderUpdate"); }
    void SimulateFixedStep() override { calls.push_back("SimulateFixedStep"); }
    void InterpolateBodies() override { calls.push_back("InterpolateBodies"); }
    void RecreateScene() override { calls.push_back("RecreateScene"); }
    bool RaycastAny(const Ray&, float maxDistance, int layerMask) override
    {
        calls.push_back("RaycastAny");
        return maxDistance > 0.0f && layerMask != 0;
    }
    void RefreshScene() override { calls.push_back("RefreshScene"); }
    void ResetNetworkState() override { calls.push_back("ResetNetworkState"); }
    void NetworkUpdate() override { calls.push_back("NetworkUpdate"); }

    std::vector<std::string> calls;
};

class TestSceneSettings : public LevelGameManager
{
public:
    explicit TestSceneSettings(MemoryLabel label) : LevelGameManager(label) {}
    int GetClassID() const override { return CLASS_SceneSettings; }
    static int GetClassIDStatic() { return CLASS_SceneSettings; }
};

class TestRenderSettings : public LevelGameManager
{
public:
    explicit TestRenderSettings(MemoryLabel label) : LevelGameManager(label) {}
    int GetClassID() const override { return CLASS_RenderSettings; }
    static int GetClassIDStatic() { return CLASS_RenderSettings; }
};

// Registers the game-manager bases, the stand-ins above and the object test classes, once per process.
void EnsureManagerTestClasses();

// A freshly initialised, empty manager table for each test; emptied again afterwards.
class ManagerTableTest : public ObjectLeakCheckTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
