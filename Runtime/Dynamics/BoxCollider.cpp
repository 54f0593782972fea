/*
 * Keeps a box's size and centre in local units and mirrors them into a physics shape whose
 * dimensions are in world units. Every change of size or scale goes through GetWorldExtents to the
 * shape, while changes of the centre go through the pose code. The shape may be absent: setters
 * then just store the value, and Create builds the shape from the stored fields.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"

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
    // The extent is half the box's size, hence the doubling: bounds from -1 to 3 on x give extent
    // 2, size 4 and centre 1.
    m_Size = box.GetExtent() * 2.0f;
    m_Center = box.GetCenter();
}

void BoxCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Values read into a collider that already has a shape reach it here, dimensions first,
        // then the placement from the centre.
        m_Shape->setDimensions(GetWorldExtents());
        PlaceStaticShape();
    }
    Collider::PostLoad(mode);
}

Vector3f BoxCollider::GetWorldExtents() const
{
    // Abs keeps the half extents non-negative under mirrored scales: size (2, 1, 4) with scale (1,
    // -3, 0.5) gives (1, 1.5, 1).
    return Abs(Scale(m_Size, GetWorldScale()) * 0.5f);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape != nullptr)
    {
        m_Shape->setDimensions(GetWorldExtents());
        RigidbodyMassChanged();
    }
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // The centre is stored before this call because the pose methods read m_Center. The flags have
    // the top bit set, so they are negative as an int and need the cast.
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void BoxCollider::Create(Halvo::Component* ignoreRigidbody)
{
    // Cleanup comes first so that a repeated Create does not build on the earlier shape. The
    // description carries no centre; that enters through ComputeLocalPose and PlaceStaticShape.
    Cleanup();
    physkit::ShapeDesc desc;
    desc.type = physkit::kShapeBox;
    desc.halfExtents = GetWorldExtents();
    CreateShape(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
    {
        // The scale is baked into the shape's dimensions, so a new scale means computing them
        // again although m_Size is unchanged.
        m_Shape->setDimensions(GetWorldExtents());
        RigidbodyMassChanged();
    }
}

bool BoxCollider::ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out)
{
    return ComputeRelativePose(own, body, m_Center, out);
}

void BoxCollider::TransformChanged(int changeFlags)
{
    Collider::TransformChanged(changeFlags);
    UpdatePoseAfterTransformChange(changeFlags);
}

void BoxCollider::PlaceStaticShape()
{
    PlaceCenteredShape(m_Center, Quaternionf());
}

physkit::CCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    if (sdk == nullptr)
        return nullptr;
    // The corners lie around the origin; m_Center is not added.
    const Vector3f e = GetWorldExtents() * scale;
    // Corner i: x + for i < 4, y - for i in {0, 1, 4, 5}, z - for even i.
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i < 4 ? e.x : -e.x, (i & 2) == 0 ? -e.y : e.y, (i & 1) == 0 ? -e.z : e.z);
    // Two triangles for each side, starting with x + (corners 0 to 3). All share one winding: for
    // a, b, c the cross product (b - a) x (c - a) points into the box. Keep that when editing the
    // indices.
    static const uint32_t kTriangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                          4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return sdk->createCCDSkeleton(corners, 8, kTriangles, 12);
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
    // The base class needs its record before this class names it as parent.
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_BoxCollider, CLASS_Collider, "BoxCollider",
                          static_cast<int>(sizeof(BoxCollider)), &ProduceObject<BoxCollider>, false);
}
