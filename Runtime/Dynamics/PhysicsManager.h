#pragma once
// The physics manager: a global game manager (manager-table slot 10) that the player loop drives through
// the GameManager hooks. There is no physics scene yet: the steps only report themselves, the ray test
// hits nothing, and the pre-render update keeps the smoothed frame delta that deformable simulation will
// read. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"

class Rand;

class PhysicsManager : public GlobalGameManager
{
public:
    explicit PhysicsManager(MemoryLabel label);
    ~PhysicsManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The hooks, each passing on to the step named after it.
    void BeginFixedSteps() override;
    // The pre-render update with the time manager's frame delta (nothing without a time manager).
    void BeforeRendering() override;
    void FixedStep() override;
    void EndFixedSteps() override;
    void LevelObjectsDestroyed() override;
    // Nothing is hit: there are no shapes.
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override;
    void TimeScaleZeroUpdate() override;

    // First fixed step of a frame: awake bodies' poses to their transforms.
    void WriteBodyPosesToTransforms();
    // Keeps the smoothed delta: the first value as is, then old * 0.99 + delta * 0.01.
    void PreRenderUpdate(float frameDelta);
    // One fixed step of simulation, then the contact, trigger and joint-break messages.
    void SimulateFixedStep();
    // After the fixed-step loop: body poses between the fixed steps.
    void InterpolateBodies();
    // After a level's old objects were destroyed: a new scene when the old one holds nothing.
    void RecreateScene();
    // Scene queries up to date without advancing time.
    void RefreshScene();

    float GetSmoothedFrameDelta() const { return m_SmoothedFrameDelta; }
    bool HasSmoothedFrameDelta() const { return m_HasSmoothedFrameDelta; }

    // No fields of its own yet.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_PhysicsManager; }
    static const char* GetClassStringStatic() { return "PhysicsManager"; }

private:
    float m_SmoothedFrameDelta;
    bool m_HasSmoothedFrameDelta;
};

template <class TransferFunction> inline void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 10, null when the slot is empty.
PhysicsManager* GetPhysicsManagerPtr();

// The collider module's generator, reseeded with 1 after every replacing level load.
void ResetColliderRandomGenerator();
Rand& GetColliderRandomGenerator();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_PhysicsManager();
