#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

BoxCollider::BoxCollider(MemoryLabel label)
    : Collider(label), m_Size(Vector3f::one()), m_Center(Vector3f::zero())
{
}

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Size = Vector3f::one();
    m_Center = Vector3f::zero();
    // Without a box to fit (no renderer or mesh, or an empty mesh) the unit box stays.
    AABB box;
    if (!GetObjectBounds(box))
        return;
    m_Size = box.GetExtent() * 2.0f;
    m_Center = box.GetCenter();
}

int BoxCollider::GetClassID() const
{
    return CLASS_BoxCollider;
}

void BoxCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_BoxCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_BoxCollider, CLASS_Collider, "BoxCollider",
                          static_cast<int>(sizeof(BoxCollider)), &ProduceObject<BoxCollider>, false);
}
