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

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetHeight() const { return m_Height; }
    // Stores the height; with a physics scene the shape follows.
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction) { m_Direction = direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }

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
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_CapsuleCollider();
