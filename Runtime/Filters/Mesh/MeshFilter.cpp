#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
MeshFilterMeshChangedFunc gMeshChanged = nullptr;
} // namespace

int MeshFilter::GetClassID() const
{
    return CLASS_MeshFilter;
}

void MeshFilter::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh.Get();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gMeshChanged != nullptr)
        gMeshChanged(*gameObject, mesh);
}

void SetMeshFilterMeshChangedFunc(MeshFilterMeshChangedFunc func)
{
    gMeshChanged = func;
}

MeshFilterMeshChangedFunc GetMeshFilterMeshChangedFunc()
{
    return gMeshChanged;
}

void RegisterClass_MeshFilter()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter",
                          static_cast<int>(sizeof(MeshFilter)), &ProduceObject<MeshFilter>, false);
    // Old data named the mesh reference differently.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
}
