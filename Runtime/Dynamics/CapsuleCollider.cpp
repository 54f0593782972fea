#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

CapsuleCollider::CapsuleCollider(MemoryLabel label)
    : Collider(label), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(Vector3f::zero())
{
}

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero();
    AABB box;
    if (!GetObjectBounds(box))
        return;
    // Along the longest axis; the radius covers the wider of the other two.
    const Vector3f& e = box.GetExtent();
    m_Direction = e.x > e.y && e.x > e.z ? 0 : (e.z > e.y ? 2 : 1);
    const float a = (&e.x)[(m_Direction + 1) % 3];
    const float b = (&e.x)[(m_Direction + 2) % 3];
    m_Radius = std::max(a, b);
    m_Height = (&e.x)[m_Direction] * 2.0f;
    m_Center = box.GetCenter();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
}

int CapsuleCollider::GetClassID() const
{
    return CLASS_CapsuleCollider;
}

void CapsuleCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_CapsuleCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_CapsuleCollider, CLASS_Collider, "CapsuleCollider",
                          static_cast<int>(sizeof(CapsuleCollider)), &ProduceObject<CapsuleCollider>, false);
}
