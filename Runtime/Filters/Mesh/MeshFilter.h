#pragma once
// The component that names the mesh a game object shows. Main thread only. The mesh is held by
// reference: it stays owned by its file or creator, and GetSharedMesh answers null once it is gone.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Mesh;

class MeshFilter : public Halvo::Component
{
public:
    explicit MeshFilter(MemoryLabel label) : Component(label) {}

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Null when none is set or the mesh no longer exists.
    Mesh* GetSharedMesh() const;
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    // An empty reference clears the mesh. The mesh renderer of the game object draws whatever mesh its
    // filter names, so it needs no copy of its own.
    void SetSharedMesh(PPtr<Mesh> mesh);

    // m_Mesh after Component's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MeshFilter; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }

private:
    PPtr<Mesh> m_Mesh;
};

template <class TransferFunction> inline void MeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

// Registers Component (and its bases) first when they are missing.
void RegisterClass_MeshFilter();

// Hands a filter's new mesh to the renderer of its game object. The renderers above the meshes fill it
// when the mesh renderer class registers; until then no renderer exists to be told.
typedef void (*MeshFilterMeshChangedFunc)(Halvo::GameObject& gameObject, PPtr<Mesh> mesh);
void SetMeshFilterMeshChangedFunc(MeshFilterMeshChangedFunc func);
MeshFilterMeshChangedFunc GetMeshFilterMeshChangedFunc();
