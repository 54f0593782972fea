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

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }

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
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_SphereCollider();
