#pragma once
// A rigid body: puts the colliders of its game object and of its descendants under the simulation. It owns
// one dynamic kit actor from its first post-load on; the actor lives in the main scene while the game
// object is active and is parked (with its whole state) in the inactive-body scene otherwise. Colliders
// attach their shapes to the actor of the nearest active body at or above them. The manager writes the
// simulated pose back to the transform after each fixed step, parents first (the depth lists), and
// interpolates or extrapolates between steps when asked; transform changes and root motion reach the
// body through "OnTransformChanged" and "OnAnimatorMoveBuiltin". Main thread only.
//
// Without a physics kit (or when the kit refuses the actor) the body has no actor: setters and forces do
// nothing and the getters answer defaults.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

struct RootMotionData;
namespace physkit
{
class Actor;
}

class Rigidbody : public Halvo::Component, public PhysicsBody
{
public:
    explicit Rigidbody(MemoryLabel label);
    // Releases the actor without re-attaching colliders and leaves the depth list.
    ~Rigidbody() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int mode) override;

    // PhysicsBody.
    physkit::Actor* GetKitActor() const override { return m_Actor; }
    Transform* GetBodyTransform() const override;
    bool PoseFollowsTransform() const override { return m_PoseFollowsTransform; }
    int GetInterpolationMode() const override { return m_Interpolate; }

    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    // The kit's kinematic flag (false without an actor).
    bool GetIsKinematic() const;
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int mode);
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // Body-local; centre of mass and inertia stop following the shapes.
    void SetCenterOfMass(const Vector3f& center);
    bool HasAutomaticMassDistribution() const { return m_AutomaticMassDistribution; }
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    void MovePosition(const Vector3f& position);
    // The quaternion is normalised first (a zero one turns into the identity).
    void MoveRotation(const Quaternionf& rotation);
    bool IsSleeping() const;

    void UpdateMassDistribution();
    void CreateActor(bool inMainScene);
    void ReleaseActor(bool reattachColliders);
    void SetPoseFromTransform();
    void TransformChanged(int changeFlags);
    void ApplyRootMotion(RootMotionData& motion);
    // The closest point of the shapes' world bounds to point, and its squared distance.
    Vector3f ClosestPointOnBounds(const Vector3f& point, float& squaredDistance) const;

    bool IsInMainScene() const { return m_InMainScene; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_Interpolation; }
    bool IsInDepthList() const { return m_DepthNode.IsInList(); }
    float GetStoredMass() const { return m_Mass; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Rigidbody; }
    static const char* GetClassStringStatic() { return "Rigidbody"; }
    // The message handlers and the audio source's velocity hook.
    static void InitializeClass();

private:
    void UpdateInterpolationRecord();
    void ApplyConstraints(int constraints);

    ListNode<PhysicsBody> m_DepthNode;
    physkit::Actor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_AutomaticMassDistribution;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    uint8_t m_Interpolate;
    bool m_PoseFollowsTransform;
    RigidbodyInterpolationRecord* m_Interpolation;
};

template <class TransferFunction> inline void Rigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

// Registers Component (and its bases) first when they are missing.
void RegisterClass_Rigidbody();
