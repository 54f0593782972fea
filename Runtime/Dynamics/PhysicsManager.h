#pragma once
// The physics manager: a global game manager (manager-table slot 10) that the player loop drives through
// the GameManager hooks. There is no physics scene yet: the steps only report themselves, the ray test
// hits nothing, and the pre-render update keeps the smoothed frame delta that deformable simulation will
// read. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class Collider;
class Rand;
namespace Halvo
{
class Component;
}

// The closest hit of a ray query.
struct RaycastHitRecord
{
    Vector3f point;
    Vector3f normal;
    int faceIndex;
    float distance;
    Vector2f barycentric;
    Collider* collider;
};

// What the closest-hit query answers in place of the scene; tests install one.
typedef bool (*ClosestHitAnswer)(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit);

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

    // The GameManager hooks the player loop and level loading call.
    // First fixed step of a frame: awake bodies' poses to their transforms.
    void WriteBodyPosesToTransforms() override;
    // The pre-render update with the time manager's frame delta (only reported without a time manager).
    void PreRenderUpdate() override;
    // One fixed step of simulation, then the contact, trigger and joint-break messages.
    void SimulateFixedStep() override;
    // After the fixed-step loop: body poses between the fixed steps.
    void InterpolateBodies() override;
    // After a level's old objects were destroyed: a new scene when the old one holds nothing.
    void RecreateScene() override;
    // Nothing is hit: there are no shapes.
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override;
    // The closest shape on the mask's layers along the unit-direction ray within maxDistance; false when
    // none. No shapes yet: nothing is hit unless a test installed an answer.
    bool RaycastClosest(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit);
    // The body the collider belongs to; none exist yet.
    Halvo::Component* GetAttachedBody(const Collider& collider) const;
    // Tests only: answers every closest-hit query instead of the scene; null restores the scene.
    static void SetClosestHitAnswerForTests(ClosestHitAnswer answer);
    // While the time scale is about zero: scene queries up to date without advancing time.
    void RefreshScene() override;

    // The pre-render update's smoothing: the first value as is, then old * 0.99 + delta * 0.01.
    void SmoothFrameDelta(float frameDelta);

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
