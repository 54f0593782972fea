#pragma once
// A capsule collider: radius, height along its axis (0 x, 1 y, 2 z) and centre in the game object's
// space. Main thread only.

#include "Runtime/Dynamics/Collider.h"
#include "core-math/Vector3.h"

class CapsuleCollider : public Collider
{
public:
    explicit CapsuleCollider(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void Create(Halvo::Component* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out) override;
    void TransformChanged(int changeFlags) override;
    void PlaceStaticShape() override;
    physkit::CCDSkeleton* CreateCCDSkeleton(float scale) override;
    AABB GetBounds() override;
    void PostLoad(int mode) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The world radius (at least 1e-5) and the straight part between the cap centres (at least 1e-5),
    // measured on the x/z and y scale axes whatever the direction.
    float GetWorldRadius() const;
    float GetWorldHeight() const;
    // The turn that lays the kit's Y capsule along m_Direction.
    Quaternionf GetDirectionTurn() const;

    // Collider fields, then m_Radius, m_Height, m_Direction and m_Center.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_CapsuleCollider; }
    static const char* GetClassStringStatic() { return "CapsuleCollider"; }

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

template <class TransferFunction> inline void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_CapsuleCollider();
