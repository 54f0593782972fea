#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

MeshCollider::MeshCollider(MemoryLabel label) : Collider(label), m_Convex(false), m_MeshUserNode(this) {}

void MeshCollider::Reset()
{
    Collider::Reset();
    m_Convex = false;
    MeshFilter* filter = FindMeshFilter();
    SetSharedMesh(filter != nullptr ? filter->GetSharedMeshReference() : PPtr<Mesh>());
}

void MeshCollider::PostLoad(int mode)
{
    Collider::PostLoad(mode);
    UpdateMeshUser();
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateMeshUser();
}

void MeshCollider::UpdateMeshUser()
{
    m_MeshUserNode.RemoveFromList();
    if (Mesh* mesh = m_Mesh.GetInstanceID() != 0 ? m_Mesh.Get() : nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

Mesh* MeshCollider::GetSharedMesh() const
{
    return m_Mesh.Get();
}

int MeshCollider::GetClassID() const
{
    return CLASS_MeshCollider;
}

void MeshCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MeshCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MeshCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void MeshCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_MeshCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_MeshCollider, CLASS_Collider, "MeshCollider",
                          static_cast<int>(sizeof(MeshCollider)), &ProduceObject<MeshCollider>, false);
}
