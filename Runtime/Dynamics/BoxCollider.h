#pragma once
// A box collider: its size and centre in the game object's space, scaled by the transform's world scale.
// Reset fits the box to the bounds of the game object's mesh when there is one. Main thread only.

#include "Runtime/Dynamics/Collider.h"
#include "core-math/Vector3.h"

class BoxCollider : public Collider
{
public:
    explicit BoxCollider(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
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

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // |size x lossy world scale x 0.5| per axis.
    Vector3f GetWorldExtents() const;

    // Collider fields, then m_Size and m_Center.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_BoxCollider; }
    static const char* GetClassStringStatic() { return "BoxCollider"; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
};

template <class TransferFunction> inline void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_BoxCollider();
