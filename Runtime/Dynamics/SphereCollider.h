#pragma once
// A sphere collider: its radius and centre in the game object's space. Main thread only.

#include "Runtime/Dynamics/Collider.h"
#include "core-math/Vector3.h"

class SphereCollider : public Collider
{
public:
    explicit SphereCollider(MemoryLabel label);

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
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // max(1e-5, |radius x the largest absolute world scale|).
    float GetWorldRadius() const;

    // Collider fields, then m_Radius and m_Center.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_SphereCollider; }
    static const char* GetClassStringStatic() { return "SphereCollider"; }

private:
    float m_Radius;
    Vector3f m_Center;
};

template <class TransferFunction> inline void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Center, "m_Center");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_SphereCollider();
