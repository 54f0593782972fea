#pragma once
// A collider of a mesh's shape: the exact triangle mesh or its convex hull. The mesh is cooked into a kit
// mesh: an unscaled collider shares the one the mesh caches per kind, a collider under a scaled
// transform (or on a mesh changed since it cooked) cooks a private one with the scale baked in and
// releases it with its shape. A collider without a mesh, or on an empty one, has no shape and reports
// nothing. Reset takes the mesh of the game object's mesh filter. The mesh is held by reference and stays
// owned by its file or creator; the collider is on the mesh's user list while it names it, so the mesh's
// deletion ("OnDidModifyMeshDelete") releases the shape first. Main thread only.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
namespace physkit
{
class Mesh;
}

class MeshCollider : public Collider
{
public:
    explicit MeshCollider(MemoryLabel label);
    ~MeshCollider() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void Create(Halvo::Component* ignoreRigidbody) override;
    // Cooks again with the new scale.
    void ScaleChanged() override;
    // Releases the shape, and the private kit mesh with it.
    void Cleanup() override;
    // The shape's pose is the transform's: no centre.
    bool ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out) override;
    void TransformChanged(int changeFlags) override;
    void PlaceStaticShape() override;
    // None: a mesh gives no skeleton.
    physkit::CCDSkeleton* CreateCCDSkeleton(float) override { return nullptr; }

    // Null when none is set or the mesh no longer exists.
    Mesh* GetSharedMesh() const;
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    // Stores it when it differs from the mesh in use and, when active, builds the shape.
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool IsMeshUser() const { return m_MeshUserNode.IsInList(); }
    bool GetConvex() const { return m_Convex; }
    // Rebuilds an existing shape as the other kind.
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth; }
    // True while the kit mesh in use is the mesh's shared one.
    bool SharesMesh() const { return m_SharedMesh; }
    // The kit mesh of the shape, or null.
    physkit::Mesh* GetKitMesh() const;

    // Collider fields, then m_SmoothSphereCollisions, m_Convex and m_Mesh.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MeshCollider; }
    static const char* GetClassStringStatic() { return "MeshCollider"; }
    // Registers "OnDidModifyMeshDelete".
    static void InitializeClass();
    // The mesh is going away: the shape goes first.
    void OnMeshDeleted();

private:
    void UpdateMeshUser();
    // Step 6 of creation: a shape on the kit mesh.
    void CreateShapeOnMesh(physkit::Mesh& kitMesh, Halvo::Component* ignoreRigidbody);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedMesh;
    PPtr<Mesh> m_Mesh;
    InstanceID m_MeshInUse;
    ListNode<Object> m_MeshUserNode;
};

template <class TransferFunction> inline void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

// Registers Collider (and its bases) first when they are missing.
void RegisterClass_MeshCollider();
