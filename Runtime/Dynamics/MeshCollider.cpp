/*
 * Builds a collider shape from a mesh asset, using either the kit mesh shared through the asset or
 * a private one cooked for this collider. Create makes that choice and records it in m_SharedMesh,
 * and Cleanup reads it to decide whether the kit mesh is released with the shape. m_MeshInUse
 * holds the instance ID the last Create worked from, so a reference changed by loading can be
 * noticed. The collider also links itself into its mesh's user list, and a mesh deletion message
 * makes it drop the shape.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// Any of these scale types makes Create cook a private mesh instead of using the shared one.
const int kScaleTransformTypes = kTransformTypeUniformScale | kTransformTypeNonUniformScale |
                                 kTransformTypeOddNegativeScale;

void OnMeshDeletedMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->OnMeshDeleted();
}

// A mesh may have submeshes that are all empty, so the index counts are checked rather than the
// number of submeshes.
bool HasTriangles(const Mesh& mesh)
{
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
        if (mesh.GetSubMesh(s).indexCount != 0)
            return true;
    return false;
}

// The kit has separate release calls for convex and triangle meshes, so the mesh itself is asked
// which kind it is.
void ReleaseKitMesh(physkit::Mesh* kitMesh)
{
    if (kitMesh == nullptr)
        return;
    if (kitMesh->isConvex())
        GetPhysicsSDK().releaseConvexMesh(kitMesh);
    else
        GetPhysicsSDK().releaseTriangleMesh(kitMesh);
}
} // namespace

MeshCollider::MeshCollider(MemoryLabel label)
    : Collider(label), m_SmoothSphereCollisions(false), m_Convex(false), m_SharedMesh(false), m_MeshInUse(0),
      m_MeshUserNode(this)
{
}

// After this the base destructor finds m_Shape null and has nothing left to release.
MeshCollider::~MeshCollider()
{
    // The base destructor would release the shape but not a private kit mesh.
    MeshCollider::Cleanup();
}

void MeshCollider::Reset()
{
    Collider::Reset();
    MeshFilter* filter = FindMeshFilter();
    // The filter's mesh is taken only when no mesh is set, so a mesh already chosen survives a
    // reset.
    if (filter != nullptr && m_Mesh.IsNull())
    {
        const PPtr<Mesh> mesh = filter->GetSharedMeshReference();
        const bool changed = mesh != m_Mesh;
        m_Mesh = mesh;
        UpdateMeshUser();
        if (changed && ShouldHaveShape())
            Create(nullptr);
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

// Compares the loaded fields with what the live shape was built from and rebuilds on a difference.
// The shape is tested again after the first Create, since that may have ended without one.
void MeshCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        if (m_Convex != (m_Shape->getType() == physkit::kShapeConvexMesh))
            Create(nullptr);
        if (m_Shape != nullptr &&
            m_SmoothSphereCollisions != ((m_Shape->getMeshFlags() & physkit::kMeshSmoothSphereCollisions) != 0))
            Create(nullptr);
        // The reference equals itself here, so it is the comparison with m_MeshInUse that detects
        // a newly loaded mesh.
        SetSharedMesh(m_Mesh);
    }
    UpdateMeshUser();
    Collider::PostLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Both tests are needed: if loading set m_Mesh to ID 7 while the shape was built from 5, the
    // references match but the IDs do not, and the shape is rebuilt.
    if (mesh == m_Mesh && mesh.GetInstanceID() == m_MeshInUse)
        return;
    m_Mesh = mesh;
    UpdateMeshUser();
    if (ShouldHaveShape())
        Create(nullptr);
}

// Without a shape the flag is only stored; the next Create reads it.
void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

// The node is unlinked first, so the collider is never left in the list of a mesh it no longer
// uses.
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

physkit::Mesh* MeshCollider::GetKitMesh() const
{
    return m_Shape != nullptr ? m_Shape->getMesh() : nullptr;
}

void MeshCollider::Create(Halvo::Component* ignoreRigidbody)
{
    // This must come before m_SharedMesh is changed below, because Cleanup uses the old value to
    // decide whether the old kit mesh is released.
    Cleanup();
    Mesh* mesh = m_Mesh.GetInstanceID() != 0 ? m_Mesh.Get() : nullptr;
    if (mesh == nullptr)
    {
        m_MeshInUse = 0;
        return;
    }
    // Recorded before the early returns, so an empty mesh still counts as handled.
    m_MeshInUse = mesh->GetInstanceID();
    // An empty mesh has nothing to collide with: no shape, and nothing to report.
    if (mesh->GetVertexCount() == 0 || !HasTriangles(*mesh) || GetPhysicsScene() == nullptr)
        return;
    Transform* transform = GetOwnTransform();
    Matrix4x4f scale;
    const int type = transform != nullptr ? transform->GetWorldScaleMatrix(scale) : 0;
    physkit::Mesh* kitMesh;
    // The shared kit mesh serves only colliders without scale. A scaled transform, or a collision
    // mesh that asks for a recook, gets a mesh cooked with this collider's scale matrix.
    if ((type & kScaleTransformTypes) != 0 || mesh->GetCollisionMesh().GetNeedsRecook())
    {
        m_SharedMesh = false;
        kitMesh = CreatePhysicsMesh(*mesh, m_Convex, scale, type);
    }
    else
    {
        m_SharedMesh = true;
        kitMesh = m_Convex ? mesh->GetSharedConvexMesh() : mesh->GetSharedTriangleMesh();
    }
    if (kitMesh == nullptr)
        return;
    UpdateMeshUser();
    CreateShapeOnMesh(*kitMesh, ignoreRigidbody);
    // A private mesh lives exactly as long as the shape.
    if (m_Shape == nullptr && !m_SharedMesh)
        ReleaseKitMesh(kitMesh);
}

void MeshCollider::CreateShapeOnMesh(physkit::Mesh& kitMesh, Halvo::Component* ignoreRigidbody)
{
    physkit::ShapeDesc desc;
    // The shape type follows the kit mesh actually obtained, so the two cannot disagree.
    desc.type = kitMesh.isConvex() ? physkit::kShapeConvexMesh : physkit::kShapeTriangleMesh;
    desc.mesh = &kitMesh;
    desc.meshFlags = m_SmoothSphereCollisions ? static_cast<uint32_t>(physkit::kMeshSmoothSphereCollisions) : 0u;
    CreateShape(desc, true, ignoreRigidbody);
}

// The kit mesh is fetched before the shape goes and released after it, so no live shape refers to
// a released mesh. A shared mesh is left alone.
void MeshCollider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    physkit::Mesh* kitMesh = m_Shape->getMesh();
    Collider::Cleanup();
    if (!m_SharedMesh)
        ReleaseKitMesh(kitMesh);
}

// Clearing m_MeshInUse means that setting the same non-null reference again is not taken for
// unchanged.
void MeshCollider::OnMeshDeleted()
{
    Cleanup();
    m_MeshUserNode.RemoveFromList();
    m_MeshInUse = 0;
}

// The scale is cooked into the mesh, so a new scale needs a new shape and not just an update.
void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

bool MeshCollider::ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out)
{
    // On the body's own object the pose is exactly the identity, free of the rounding that the
    // general calculation could bring.
    if (&own == &body)
    {
        out.position = Vector3f(0, 0, 0);
        out.rotation = Quaternionf(0, 0, 0, 1);
        return true;
    }
    return ComputeRelativePose(own, body, Vector3f(0, 0, 0), out);
}

void MeshCollider::TransformChanged(int changeFlags)
{
    // The base call may rebuild the shape on another body and may end without one, so m_Shape is
    // tested only afterwards. A collider still without a shape gets a new attempt here.
    Collider::TransformChanged(changeFlags);
    if (m_Shape == nullptr)
    {
        if (ShouldHaveShape())
            Create(nullptr);
        return;
    }
    UpdatePoseAfterTransformChange(changeFlags);
}

// The mesh has no centre offset of its own, so the shape sits at the transform's origin.
void MeshCollider::PlaceStaticShape()
{
    PlaceCenteredShape(Vector3f(0, 0, 0), Quaternionf());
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

void MeshCollider::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kDidModifyMeshDelete.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_MeshCollider, kDidModifyMeshDelete, &OnMeshDeletedMessage, 0);
}

void RegisterClass_MeshCollider()
{
    // Registering the parent here when it is missing lets the classes be registered in either
    // order.
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_MeshCollider, CLASS_Collider, "MeshCollider",
                          static_cast<int>(sizeof(MeshCollider)), &ProduceObject<MeshCollider>, false);
}
