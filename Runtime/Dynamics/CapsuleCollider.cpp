/*
 * Keeps a physics capsule in step with a stored radius, height, direction and centre. The sizes
 * reach the kit shape as world values from GetWorldRadius and GetWorldHeight, while direction and
 * centre belong to the pose, which ComputeLocalPose works out relative to a body and
 * PlaceStaticShape sets for a static shape. Until Create has made a shape, the setters just store
 * their value and Create reads it later. Afterwards they also push the change into the live shape.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

CapsuleCollider::CapsuleCollider(MemoryLabel label)
    : Collider(label), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(Vector3f::zero())
{
}

// The defaults are set first because they stand when the object has no bounds.
void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero();
    AABB box;
    if (!GetObjectBounds(box))
        return;
    // Upright whatever the bounds' shape: the radius covers the wider of x and z.
    const Vector3f& e = box.GetExtent();
    m_Radius = std::max(e.x, e.z);
    // Extents are half sizes, so y is doubled. Bounds with extents (2, 0.5, 1) give radius 2 and
    // height 1. The caps then use up the whole height, and GetWorldHeight ends at its floor.
    m_Height = e.y * 2.0f;
    m_Center = box.GetCenter();
}

float CapsuleCollider::GetWorldRadius() const
{
    const Vector3f s = GetWorldScale();
    // The floor has to be the first argument: std::max returns that one when the comparison is
    // false, so a NaN radius comes out as 1e-5. This is why Create tests the raw fields for NaN.
    return std::max(1e-5f, std::fabs(m_Radius * std::max(s.x, s.z)));
}

float CapsuleCollider::GetWorldHeight() const
{
    const Vector3f s = GetWorldScale();
    const float r = std::fabs(m_Radius * std::max(s.x, s.z));
    // m_Height spans the whole capsule, so both caps are taken off to leave the straight part. At
    // unit scale radius 0.5 and height 2 leave 1, while the default height 1 leaves 0 and is
    // raised to 1e-5.
    return std::max(1e-5f, std::max(1e-5f, std::fabs(s.y * m_Height)) - 2.0f * r);
}

// Quaternion arguments run x, y, z, w. Any direction other than 0 or 2 falls through to the Y
// case.
Quaternionf CapsuleCollider::GetDirectionTurn() const
{
    const float h = std::sqrt(0.5f);
    if (m_Direction == 0)
        return Quaternionf(0, 0, h, h); // a quarter turn about Z
    if (m_Direction == 2)
        return Quaternionf(h, 0, 0, h); // a quarter turn about X
    return Quaternionf(1, 0, 0, 0);     // a half turn about X: still along Y
}

void CapsuleCollider::PostLoad(int mode)
{
    // A shape that already exists takes the loaded fields here, as it was built from the earlier
    // ones.
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetWorldRadius());
        m_Shape->setHeight(GetWorldHeight());
        TransformChanged(static_cast<int>(0x80000000u));
    }
    Collider::PostLoad(mode);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetWorldRadius());
        RigidbodyMassChanged();
    }
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetWorldHeight());
        RigidbodyMassChanged();
    }
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    // The direction changes no size, so the pose alone is refreshed.
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void CapsuleCollider::Create(Halvo::Component* ignoreRigidbody)
{
    Cleanup();
    physkit::ShapeDesc desc;
    desc.type = physkit::kShapeCapsule;
    desc.radius = GetWorldRadius();
    desc.height = GetWorldHeight();
    // A NaN size passes the floors above (max ignores it): keep it for the kit to refuse.
    if (std::isnan(m_Radius) || std::isnan(m_Height))
        desc.radius = m_Radius * m_Height;
    CreateShape(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
    {
        // Both sizes are pushed because the straight part depends on x and z scale too, through
        // the radius it subtracts.
        m_Shape->setRadius(GetWorldRadius());
        m_Shape->setHeight(GetWorldHeight());
        RigidbodyMassChanged();
    }
}

bool CapsuleCollider::ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out)
{
    if (!ComputeRelativePose(own, body, m_Center, out))
        return false;
    // Multiplying on the right turns the capsule in its own frame first, before the relative
    // rotation is applied.
    out.rotation = out.rotation * GetDirectionTurn();
    return true;
}

void CapsuleCollider::TransformChanged(int changeFlags)
{
    Collider::TransformChanged(changeFlags);
    UpdatePoseAfterTransformChange(changeFlags);
}

void CapsuleCollider::PlaceStaticShape()
{
    PlaceCenteredShape(m_Center, GetDirectionTurn());
}

AABB CapsuleCollider::GetBounds()
{
    Transform* transform = GetOwnTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const Vector3f centre = transform->TransformPointUpHierarchy(m_Center);
    const Vector3f axis = RotateVectorByQuat(transform->GetRotation() * GetDirectionTurn(), Vector3f(0, 1, 0));
    // The box of a capsule is the box of its inner segment grown by the radius on each axis. An
    // upright one with straight part 1 and radius 0.5 gets half sizes (0.5, 1, 0.5). Abs makes the
    // sign of the axis irrelevant.
    const Vector3f half = Abs(axis * (GetWorldHeight() * 0.5f));
    const float r = GetWorldRadius();
    return AABB(centre, half + Vector3f(r, r, r));
}

physkit::CCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    if (sdk == nullptr)
        return nullptr;
    const float a = GetWorldRadius() * scale;
    const float h = GetWorldHeight() * scale;
    // Vertex 0 is the bottom pole, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the top
    // pole. They run along Y, without the direction turn.
    const Vector3f vertices[10] = {Vector3f(0, -(a + h), 0), Vector3f(-a, -h, 0), Vector3f(0, -h, -a),
                                   Vector3f(a, -h, 0),       Vector3f(0, -h, a),  Vector3f(-a, h, 0),
                                   Vector3f(0, h, -a),       Vector3f(a, h, 0),   Vector3f(0, h, a),
                                   Vector3f(0, h + a, 0)};
    // Four triangles close the bottom, eight form the sides and four close the top, which makes
    // the 16 passed below. The indices depend on the vertex order above.
    static const uint32_t kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                          3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return sdk->createCCDSkeleton(vertices, 10, kTriangles, 16);
}

int CapsuleCollider::GetClassID() const
{
    return CLASS_CapsuleCollider;
}

void CapsuleCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void CapsuleCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_CapsuleCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_CapsuleCollider, CLASS_Collider, "CapsuleCollider",
                          static_cast<int>(sizeof(CapsuleCollider)), &ProduceObject<CapsuleCollider>, false);
}
