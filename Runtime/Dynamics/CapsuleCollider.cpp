#include "Runtime/Dynamics/CapsuleCollider.h"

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
