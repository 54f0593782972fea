#pragma once
// The physics manager: a global game manager (manager-table slot 10) that owns the physics world through
// the physics kit (External/PhysicsKit): the SDK, the main scene every active collider lives in and the
// scene that keeps inactive bodies. The player loop drives it through the GameManager hooks: one kit step
// per fixed step, poses written back parents first (the 64 depth lists), then the trigger, collision and
// joint-break messages (PhysicsReports.h). It answers the ray casts and the sphere overlap of scripts and
// the mouse dispatcher. Colliders (Collider.h) and physic materials (PhysicMaterial.h) own their kit
// objects; the manager owns the SDK and scenes. Rigid bodies join through the depth lists and the
// interpolation list, and are the user data of their kit actors.
//
// Main thread only, except that queries may run on job workers between steps (the raycast service).

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class Collider;
class PhysicMaterial;
class Rand;
namespace physkit
{
class Sdk;
class Scene;
struct MaterialDesc;
} // namespace physkit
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

class Transform;
namespace physkit
{
class Actor;
}

// What the fixed step needs of a rigid body; the rigid body class implements it and links a
// ListNode<PhysicsBody> into the depth list of its hierarchy depth.
class PhysicsBody
{
public:
    virtual physkit::Actor* GetKitActor() const = 0;
    virtual Transform* GetBodyTransform() const = 0;
    // The body follows its transform instead of the simulation (kinematic poses).
    virtual bool PoseFollowsTransform() const = 0;
    // 0 none, 1 interpolate, 2 extrapolate.
    virtual int GetInterpolationMode() const = 0;

protected:
    ~PhysicsBody() {}
};

// One interpolating rigid body: its pose at the last fixed step.
struct RigidbodyInterpolationRecord
{
    Vector3f position;
    Quaternionf rotation;
    PhysicsBody* body;
    bool skip;
    ListNode<RigidbodyInterpolationRecord> node;
};

// What the closest-hit query answers in place of the scene; tests install one.
typedef bool (*ClosestHitAnswer)(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit);

class PhysicsManager : public GlobalGameManager
{
public:
    enum
    {
        kDepthListCount = 64,
        kLayerCount = 32,
    };

    explicit PhysicsManager(MemoryLabel label);
    ~PhysicsManager() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The GameManager hooks the player loop and level loading call.
    void WriteBodyPosesToTransforms() override;
    // The frame hook after the late update (the visible skinned meshes' pass runs with the renderers);
    // keeps the smoothed frame delta.
    void PreRenderUpdate() override;
    void FinishFrame() { PreRenderUpdate(); }
    void SimulateFixedStep() override;
    void InterpolateBodies() override;
    void RecreateScene() override;
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override;
    void RefreshScene() override;

    // The closest shape on the mask's layers along the unit-direction ray within maxDistance (infinity
    // reaches as far as the kit's largest float); false when none or without a kit.
    bool RaycastClosest(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit);
    // Colliders whose shapes touch the sphere; valid until the next call.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& centre, float radius, int layerMask);
    // The body the collider's shape belongs to (the actor's user data), or null.
    Halvo::Component* GetAttachedBody(const Collider& collider) const;
    // Tests only: answers every closest-hit query instead of the scene; null restores the scene.
    static void SetClosestHitAnswerForTests(ClosestHitAnswer answer);

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix);
    // Bit j of entry i.
    bool GetLayersCollide(int i, int j) const;
    PPtr<PhysicMaterial> GetDefaultMaterialPPtr() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    // The resolved default material, or null.
    PhysicMaterial* GetDefaultMaterial() const { return m_DefaultMaterialObject; }
    // Loads kit material 0 from the default material, or the built-in values.
    void ApplyDefaultMaterial();
    void ApplyLayerMatrix();

    // Every collider class's "OnTransformChanged" delivery on or off.
    void SetTransformMessageEnabled(bool enabled);
    bool GetTransformMessageEnabled() const { return m_TransformMessagesEnabled; }
    // Links a body's node into the list of its hierarchy depth (63 at most).
    void AddRigidbodyAtDepth(int depth, LinkedListElement& node);
    LinkedList& GetDepthList(int depth) { return m_DepthLists[depth]; }
    LinkedList& GetInterpolationList() { return m_InterpolationList; }

    // The report lists (filled by the kit's reports inside the fetch, emptied by the dispatch).
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_TriggerRecords; }
    std::vector<Collision>& GetContactRecords() { return m_ContactRecords; }
    std::vector<BrokenJointRecord>& GetBrokenJoints() { return m_BrokenJoints; }
    // Replaces the scene's report objects with fresh ones; RemoveReports takes them out.
    void InstallReports();
    static void RemoveReports();
    // Triggers, then contacts, then joint breaks (immediate destruction forbidden by the caller).
    void DispatchReports();

    // The pre-render update's smoothing: the first value as is, then old * 0.99 + delta * 0.01.
    void SmoothFrameDelta(float frameDelta);
    float GetSmoothedFrameDelta() const { return m_SmoothedFrameDelta; }
    bool HasSmoothedFrameDelta() const { return m_HasSmoothedFrameDelta; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_PhysicsManager; }
    static const char* GetClassStringStatic() { return "PhysicsManager"; }

private:
    void SetDefaults();
    // A tuning value read from a file: refused with an error when not finite.
    static bool CheckFinite(float value, const char* name);

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;

    PhysicMaterial* m_DefaultMaterialObject;
    std::vector<int> m_ColliderClassIDs;
    std::vector<int> m_SilencedClassIDs;
    std::vector<TriggerRecord> m_TriggerRecords;
    std::vector<Collision> m_ContactRecords;
    std::vector<BrokenJointRecord> m_BrokenJoints;
    LinkedList m_InterpolationList;
    LinkedList m_DepthLists[kDepthListCount];
    std::vector<Collider*> m_OverlapResult;
    bool m_TransformMessagesEnabled;

    float m_SmoothedFrameDelta;
    bool m_HasSmoothedFrameDelta;
};

// The manager of slot 10, null when the slot is empty.
PhysicsManager* GetPhysicsManagerPtr();
// The kit's SDK and scenes; null when the kit did not start.
physkit::Sdk* GetPhysicsKitSdk();
physkit::Scene* GetPhysicsScene();
physkit::Scene* GetInactivePhysicsScene();

// The class start-up and shutdown hooks of the manager's class: the kit, the scenes, the raycast service.
void InitializePhysics();
void CleanupPhysics();

// The collider module's generator, reseeded with 1 after every replacing level load.
void ResetColliderRandomGenerator();
Rand& GetColliderRandomGenerator();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_PhysicsManager();
