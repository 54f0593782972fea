#pragma once
// The character controller: an upright capsule that scripts move by displacements (Move) and animators by
// root motion. It slides along what it touches, climbs steps up to m_StepOffset, refuses slopes steeper
// than m_SlopeLimit and reports each touched shape with "OnControllerColliderHit". It is a collider whose
// shape is the kit controller's own (External/PhysicsKit), so ray casts, triggers and the layer matrix
// treat it like any other; it never joins a rigid body. Only the component part and its own fields are
// stored (no material, trigger or enabled flag). Main thread only.

#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "core-math/Vector3.h"

struct RootMotionData;
namespace physkit
{
class Controller;
class ControllerManager;
} // namespace physkit

// One touched shape of a move, as "OnControllerColliderHit" reports it.
struct ControllerColliderHitRecord
{
    class CharacterController* controller;
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Builds the managed hit object handed to scripts (the scripting layer installs it); null without one.
typedef void* (*ControllerColliderHitConverter)(const ControllerColliderHitRecord& hit);
void SetControllerColliderHitConverter(ControllerColliderHitConverter converter);

class CharacterController : public Collider
{
public:
    explicit CharacterController(MemoryLabel label);
    ~CharacterController() override;

    int GetClassID() const override;
    void Reset() override;
    // Fits the capsule to the game object's bounds (radius 0.5, height 2 without them).
    void ApplyReset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The kit controller, made anew (the body to ignore is not used).
    void Create(Halvo::Component* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    bool ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out) override;
    void TransformChanged(int changeFlags) override;
    void PlaceStaticShape() override;
    physkit::CCDSkeleton* CreateCCDSkeleton(float scale) override;
    AABB GetBounds() override;

    // Moves by the displacement (world units); sends "OnControllerColliderHit" per touched shape and
    // answers the collision flags (1 sides, 2 above, 4 below); 0 without a kit controller.
    int Move(const Vector3f& motion);
    bool IsGrounded() const { return (m_CollisionFlags & 4) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    float GetFallSpeed() const { return m_FallSpeed; }
    // Root motion: gravity accumulates in the fall speed, blended into y by the gravity weight.
    void ApplyRootMotion(RootMotionData& motion);

    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }

    // The kit's slope limit: the cosine of m_SlopeLimit, 0 (no limit) from 90 degrees on.
    float GetKitSlopeLimit() const;
    // The world radius (at least 1e-5) and straight height (at least 1e-5) from the lossy scale.
    float GetWorldRadius() const;
    float GetWorldHeight() const;
    physkit::Controller* GetKitController() const { return m_Controller; }
    // The hit being sent while "OnControllerColliderHit" is delivered, else null.
    static const ControllerColliderHitRecord* GetDispatchingHit();

    // The kit controller is gone with the manager (shutdown): forget it without releasing.
    void ForgetKitController();

    // The Component part, then m_Height, m_Radius, m_SlopeLimit, m_StepOffset, m_SkinWidth,
    // m_MinMoveDistance and m_Center.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_CharacterController; }
    static const char* GetClassStringStatic() { return "CharacterController"; }
    // Registers "OnAnimatorMoveBuiltin".
    static void InitializeClass();

private:
    Vector3f GetWorldCenter() const;
    void ApplyDimensions();

    physkit::Controller* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    float m_FallSpeed;
    Vector3f m_Velocity;
    int m_CollisionFlags;
};

template <class TransferFunction> inline void CharacterController::Transfer(TransferFunction& transfer)
{
    // The collider's own fields are not stored for this class.
    Component::Transfer(transfer);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 2048);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 2048);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 2048);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", 0x200000);
}

// The kit's controller manager, started with the physics kit and released before its scenes.
void InitializeCharacterControllerManager();
void CleanupCharacterControllerManager();
physkit::ControllerManager* GetCharacterControllerManager();

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_CharacterController();
