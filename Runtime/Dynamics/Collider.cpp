#include "Runtime/Dynamics/Collider.h"

#include "Runtime/Camera/ObjectBounds.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

Collider::Collider(MemoryLabel label) : Component(label), m_IsTrigger(false), m_Enabled(true) {}

int Collider::GetClassID() const
{
    return CLASS_Collider;
}

void Collider::Reset()
{
    Component::Reset();
    m_IsTrigger = false;
    m_Enabled = true;
}

void Collider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

MeshFilter* Collider::FindMeshFilter() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return DynamicObjectCast<MeshFilter>(gameObject->FindComponentDerivedFrom(CLASS_MeshFilter));
}

void RegisterClass_Collider()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Collider, CLASS_Component, "Collider", static_cast<int>(sizeof(Collider)),
                          &ProduceAbstractObject, true);
}

bool Collider::GetObjectBounds(AABB& out) const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !GetObjectBoundsForCollider(*gameObject, out))
        return false;
    const Vector3f& e = out.GetExtent();
    return e.x != 0.0f || e.y != 0.0f || e.z != 0.0f;
}
