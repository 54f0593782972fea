/*
 * Keeps a physics-kit sphere shape in step with a radius and centre stored in the object's own
 * space. Create builds the shape from those fields; the setters, ScaleChanged, TransformChanged
 * and PostLoad then update an existing shape in place, and do no shape work of their own while
 * m_Shape is null. The size given to the kit goes through GetWorldRadius, so a change of field or
 * scale must push its result again.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

SphereCollider::SphereCollider(MemoryLabel label)
    : Collider(label), m_Radius(0.5f), m_Center(Vector3f::zero())
{
}

// Fits the sphere to the object's bounds when it has any, else leaves radius 0.5 at the origin.
// The largest half-size becomes the radius: extents (1, 2, 0.5) give 2, so the box's corners may
// stick out of the sphere.
void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero();
    AABB box;
    if (!GetObjectBounds(box))
        return;
    const Vector3f& e = box.GetExtent();
    m_Radius = std::max(e.x, std::max(e.y, e.z));
    m_Center = box.GetCenter();
}

// A sphere can't be stretched, so one axis sets the size: radius 0.5 at scale (1, 3, 2) gives 1.5.
// The 1e-5 floor keeps a zero radius or scale from yielding an empty shape. The floor must stay
// the first argument of std::max, which returns it when the product is NaN.
float SphereCollider::GetWorldRadius() const
{
    const Vector3f s = GetWorldScale();
    return std::max(1e-5f, std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))));
}

void SphereCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetWorldRadius());
        PlaceStaticShape();
    }
    Collider::PostLoad(mode);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetWorldRadius());
        // The mass properties depend on the collider's size, so the body must hear of a new
        // radius.
        RigidbodyMassChanged();
    }
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // A moved centre takes the same path as a moved transform, so the pose is worked out in one
    // place.
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void SphereCollider::Create(Halvo::Component* ignoreRigidbody)
{
    Cleanup();
    physkit::ShapeDesc desc;
    desc.type = physkit::kShapeSphere;
    desc.radius = GetWorldRadius();
    // The floor would hide a NaN radius: keep it for the kit to refuse.
    if (std::isnan(m_Radius))
        desc.radius = m_Radius;
    CreateShape(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetWorldRadius());
        RigidbodyMassChanged();
    }
}

bool SphereCollider::ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out)
{
    return ComputeRelativePose(own, body, m_Center, out);
}

void SphereCollider::TransformChanged(int changeFlags)
{
    Collider::TransformChanged(changeFlags);
    UpdatePoseAfterTransformChange(changeFlags);
}

void SphereCollider::PlaceStaticShape()
{
    PlaceCenteredShape(m_Center, Quaternionf());
}

// A sphere reaches equally far along each axis however it is turned, so only the centre goes
// through the transform and the box needs no rotation.
AABB SphereCollider::GetBounds()
{
    Transform* transform = GetOwnTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const float r = GetWorldRadius();
    return AABB(transform->TransformPointUpHierarchy(m_Center), Vector3f(r, r, r));
}

// Approximates the sphere by an octahedron whose six corners lie scale times the world radius from
// the shape's origin; m_Center isn't added.
physkit::CCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    if (sdk == nullptr)
        return nullptr;
    const float a = GetWorldRadius() * scale;
    const Vector3f vertices[6] = {Vector3f(0, -a, 0), Vector3f(-a, 0, 0), Vector3f(0, 0, -a),
                                  Vector3f(a, 0, 0),  Vector3f(0, 0, a),  Vector3f(0, a, 0)};
    // Corner 0 is the bottom, 5 the top and 1 to 4 the ring between. Four triangles fan around
    // each pole, all wound to face outward; reordering the corners means rewriting these indices.
    static const uint32_t kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return sdk->createCCDSkeleton(vertices, 6, kTriangles, 8);
}

int SphereCollider::GetClassID() const
{
    return CLASS_SphereCollider;
}

void SphereCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void SphereCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_SphereCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_SphereCollider, CLASS_Collider, "SphereCollider",
                          static_cast<int>(sizeof(SphereCollider)), &ProduceObject<SphereCollider>, false);
}
