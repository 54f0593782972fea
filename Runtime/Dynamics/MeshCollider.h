#pragma once
// A collider of a mesh's shape; convex or not. Reset takes the mesh of the game object's mesh filter.
// The mesh is held by reference and stays owned by its file or creator; the collider is on the mesh's
// user list while it names it. Main thread only.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

class MeshCollider : public Collider
{
public:
    explicit MeshCollider(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    // Joins the loaded mesh's user list.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Mesh shapes are not made yet: the collider keeps its settings only.
    void Create(Halvo::Component*) override {}
    void ScaleChanged() override {}
    bool ComputeLocalPose(Transform&, Transform&, physkit::Pose&) override { return false; }
    void PlaceStaticShape() override {}
    physkit::CCDSkeleton* CreateCCDSkeleton(float) override { return nullptr; }

    // Null when none is set or the mesh no longer exists.
    Mesh* GetSharedMesh() const;
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool IsMeshUser() const { return m_MeshUserNode.IsInList(); }
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex) { m_Convex = convex; }

    // Collider fields, then m_Convex and m_Mesh.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MeshCollider; }
    static const char* GetClassStringStatic() { return "MeshCollider"; }

private:
    void UpdateMeshUser();

    bool m_Convex;
    PPtr<Mesh> m_Mesh;
    ListNode<Object> m_MeshUserNode;
};

template <class TransferFunction> inline void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_MeshCollider();
