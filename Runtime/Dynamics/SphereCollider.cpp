#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

SphereCollider::SphereCollider(MemoryLabel label)
    : Collider(label), m_Radius(0.5f), m_Center(Vector3f::zero())
{
}

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero();
    AABB box;
    if (!GetObjectBounds(box))
        return;
    const Vector3f& e = box.GetExtent();
    m_Radius = std::max(e.x, std::max(e.y, e.z));
    m_Center = box.GetCenter();
}

int SphereCollider::GetClassID() const
{
    return CLASS_SphereCollider;
}

void SphereCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_SphereCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_SphereCollider, CLASS_Collider, "SphereCollider",
                          static_cast<int>(sizeof(SphereCollider)), &ProduceObject<SphereCollider>, false);
}
